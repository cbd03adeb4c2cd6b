#pragma once
// Fonts and laid-out text for the engine's text service. A font is a FreeType face found through
// fontconfig; a face name that is not installed falls back to a metric-compatible one. Text is
// laid out once, in page pixels, as 1-bit glyph images; a text run hands such a layout to the
// text hooks as a STROBJ, moved to the band being drawn.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/ddi.h"

namespace marvo::gdi {

struct FontSpec {
  std::string face;         // family name, UTF-8
  LONG height = 0;          // pixels: below 0 the character (em) height, above 0 the cell height
  LONG weight = 400;        // 700 is bold
  bool italic = false;
  LONG escapement = 0;      // angle of the baseline, tenths of a degree counter-clockwise
  bool underline = false;
  bool strikeOut = false;
};

// One glyph as rendered: its 1-bit image (rows of `pitch` bytes, leftmost pixel in the top bit)
// and where its top-left pixel lands on the page.
struct GlyphImage {
  POINTL at;
  LONG width;
  LONG height;
  LONG pitch;
  std::vector<BYTE> bits;
};

struct GlyphLayout {
  std::u16string text;
  std::vector<GLYPHPOS> positions;  // baseline origins on the page
  std::vector<GlyphImage> glyphs;
  RECTL cell;                       // bounds of the (rotated) text cells
  RECTL ink;                        // bounds of the glyph images
};

class Font {
 public:
  // Null, with `error` saying why, when no font can be found or opened.
  static std::shared_ptr<Font> Open(const FontSpec& request, std::string* error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The family and style actually used, e.g. "Liberation Sans" for "Arial".
  const std::string& Family() const { return family_; }
  const FontSpec& Request() const { return request_; }
  FONTOBJ* Obj() { return &obj_; }

  // Advance width and cell height (ascent + descent) of the text, unrotated.
  SIZEL Extent(const std::u16string& text) const;
  // Pixels from the cell's top to the baseline.
  LONG Ascent() const;
  // The text with its cell's top-left corner (the start of the rotated cell's top edge) at `at`.
  std::shared_ptr<const GlyphLayout> Layout(const std::u16string& text, POINTL at) const;

 private:
  Font() = default;

  FontSpec request_;
  std::string family_;
  struct Face;
  std::unique_ptr<Face> face_;
  mutable std::mutex mutex_;  // the FreeType face is used by one call at a time
  FONTOBJ obj_{};
};

// A laid-out text moved by (dx, dy) pixels, as the STROBJ the text hooks receive.
class TextRun {
 public:
  TextRun(std::shared_ptr<const GlyphLayout> layout, LONG dx, LONG dy);
  ~TextRun();
  TextRun(const TextRun&) = delete;
  TextRun& operator=(const TextRun&) = delete;

  STROBJ* Obj() { return &obj_; }

 private:
  STROBJ obj_{};
  std::vector<GLYPHPOS> positions_;
  std::u16string text_;
};

// The layout and offset behind a text run's STROBJ; false for a STROBJ the engine did not make.
bool FindTextRun(const STROBJ* text, std::shared_ptr<const GlyphLayout>* layout, POINTL* offset);

}  // namespace marvo::gdi
