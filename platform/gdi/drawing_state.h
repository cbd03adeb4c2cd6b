#pragma once
// What an application's device context draws with: the selected pen, brush and font, colours
// and modes, the current position, the clip region and the path being built; and the saved
// copies of all that (SaveDC).
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/draw_commands.h"

namespace marvo::gdi {

// A font as the application asked for it; opened (once per resolution) when text is drawn.
struct LogicalFont {
  FontSpec request;  // height 0: 12 points at the device's resolution
  // The font at `dpi`; null (with `error`) when none can be opened.
  std::shared_ptr<Font> At(LONG dpi, std::string* error);

 private:
  std::mutex mutex_;  // a font object may be selected into device contexts on several threads
  std::map<LONG, std::shared_ptr<Font>> opened_;  // by vertical resolution
};

struct DrawingState {
  // Null: the default objects (a black one-pixel pen, a white brush, 12-point Arial).
  std::shared_ptr<const PenSpec> pen;
  std::shared_ptr<const BrushSpec> brush;
  std::shared_ptr<LogicalFont> font;
  uint32_t textRgb = 0x000000;
  uint32_t backgroundRgb = 0xFFFFFF;
  bool opaqueBackground = true;  // text cells are filled with the background colour
  UINT textAlign = 0;            // TA_* flags of the drawing calls
  FLONG fillMode = FP_ALTERNATEMODE;
  MIX rop2 = R2_COPYPEN;
  POINTL position{0, 0};
  ClipRegion clip;
  std::shared_ptr<Path> path;  // the path bracket's path, while open or until used
  bool buildingPath = false;   // between BeginPath and EndPath
};

struct DrawingStack {
  DrawingState current;
  std::vector<DrawingState> saved;
};

}  // namespace marvo::gdi
