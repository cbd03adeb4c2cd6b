#pragma once
// The device context's vector drawing as display-list commands: paths stroked and filled with a
// pen and a brush, one-pixel lines, text and pattern blocks. Each command keeps what it needs in
// page coordinates and, per band, moves it into the band, cuts it to the band and the context's
// clip, and makes the band's brushes.
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/display_list.h"
#include "platform/gdi/font.h"
#include "platform/gdi/path.h"

namespace marvo::gdi {

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;

struct PenSpec {
  int style = PS_SOLID;
  LONG width = 0;             // pixels; 0 and 1 draw one-pixel (cosmetic) lines
  uint32_t rgb = 0x000000;    // 0x00RRGGBB
  std::vector<LONG> dashes;   // dash lengths in pixels for the dashed styles, on first
  bool Null() const { return style == PS_NULL; }
  bool Cosmetic() const { return width <= 1; }
};

struct BrushSpec {
  enum class Kind { Null, Solid, Hatch, Pattern };
  Kind kind = Kind::Solid;
  uint32_t rgb = 0xFFFFFF;                   // solid or hatch line colour (0x00RRGGBB)
  ULONG hatch = 0;                           // hatch style 0..5
  uint32_t backgroundRgb = 0xFFFFFF;         // between the hatch lines
  std::shared_ptr<const Bitmap> pattern;     // 1-bit pattern
  bool Null() const { return kind == Kind::Null; }
  // The brush for one band's surface; null (last error set) when it cannot be made.
  std::unique_ptr<Brush> Make(SURFOBJ* target) const;
};

// The clip of the device context: page rectangles that do not overlap; none means the page.
using ClipRegion = std::optional<std::vector<RECTL>>;

// A path stroked with a pen, filled with a brush, or both.
class PathCommand : public DrawCommand {
 public:
  PathCommand(std::shared_ptr<const Path> path, PenSpec pen, BrushSpec brush, FLONG fillMode, MIX mix,
              ClipRegion clip);
  bool Draw(BandTarget& band) const override;

 private:
  std::shared_ptr<const Path> path_;
  PenSpec pen_;
  BrushSpec brush_;
  FLONG fillMode_;
  MIX mix_;
  ClipRegion clip_;
  RECTL bounds_;
};

// A solid one-pixel line up to, not including, `to`.
class LineCommand : public DrawCommand {
 public:
  LineCommand(POINTL from, POINTL to, uint32_t rgb, MIX mix, ClipRegion clip)
      : from_(from), to_(to), rgb_(rgb), mix_(mix), clip_(std::move(clip)) {}
  bool Draw(BandTarget& band) const override;

 private:
  POINTL from_, to_;
  uint32_t rgb_;
  MIX mix_;
  ClipRegion clip_;
};

// A line of laid-out text in a colour, on its cells' background when `background` is given.
class TextCommand : public DrawCommand {
 public:
  TextCommand(std::shared_ptr<Font> font, std::shared_ptr<const GlyphLayout> layout, uint32_t rgb,
              std::optional<uint32_t> background, ClipRegion clip)
      : font_(std::move(font)), layout_(std::move(layout)), rgb_(rgb), background_(background),
        clip_(std::move(clip)) {}
  bool Draw(BandTarget& band) const override;

 private:
  std::shared_ptr<Font> font_;
  std::shared_ptr<const GlyphLayout> layout_;
  uint32_t rgb_;
  std::optional<uint32_t> background_;
  ClipRegion clip_;
};

// A raster operation of a brush and the destination over a page rectangle.
class PatBltCommand : public DrawCommand {
 public:
  PatBltCommand(const RECTL& rect, BrushSpec brush, ROP4 rop4, ClipRegion clip)
      : rect_(rect), brush_(std::move(brush)), rop4_(rop4), clip_(std::move(clip)) {}
  bool Draw(BandTarget& band) const override;

 private:
  RECTL rect_;
  BrushSpec brush_;
  ROP4 rop4_;
  ClipRegion clip_;
};

}  // namespace marvo::gdi
