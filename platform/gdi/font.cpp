// Fonts through fontconfig and FreeType, and the layout of a line of text into glyph images.
#include "platform/gdi/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <strings.h>
#include <unordered_map>

#include "platform/gdi/engine.h"

namespace marvo::gdi {
namespace {

// Faces documents name most, and the installed fonts with the same metrics.
struct Substitute {
  const char* face;
  const char* family;
};
// Open consults this table only when fontconfig answers a face with a family of another name;
// faces are compared without regard to case, and an entry replaces that answer only if its family
// is itself found.
constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
};

// One fontconfig answer: the font file, the face index inside it (0 when the pattern gives none),
// and the family name the match reports.
struct Match {
  std::string file;
  int index = 0;
  std::string family;
};

// Builds a pattern of family, weight, slant and scalability, lets the configuration and defaults
// fill it in, and takes the best match. True only when the match names both a file and a family;
// `out` is left untouched otherwise.
bool FindFont(const std::string& family, const FontSpec& request, Match* out) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // The request uses the OpenType weight scale, so it is clamped into 1..1000 before conversion; a
  // weight of 0 becomes 1.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp<int>(request.weight, 1, 1000)));
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  FcChar8* found = nullptr;
  int index = 0;
  const bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                  FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  // The strings point into `match`, so they are copied into the std::string fields before the
  // pattern is destroyed.
  if (ok) *out = {reinterpret_cast<const char*>(file), index, reinterpret_cast<const char*>(found)};
  FcPatternDestroy(match);
  return ok;
}

// Gives each opened font its own iUniq, starting at 1; atomic so concurrent Open calls never share
// a value.
std::atomic<ULONG> g_nextFontUniq{1};

// Keeps a run's layout alive while the run is registered, with the offset the run moved it by.
struct RunRecord {
  std::shared_ptr<const GlyphLayout> layout;
  POINTL offset;
};
std::mutex g_runsMutex;
// Maps each live TextRun's STROBJ address to its record; read and changed only under g_runsMutex.
std::unordered_map<const STROBJ*, RunRecord>& Runs() {
  static std::unordered_map<const STROBJ*, RunRecord> runs;
  return runs;
}

// A bar along the baseline (underline, strike-out) as a glyph image: from the baseline origin
// `base` over `length` pixels in direction (c, -s), between `from` and `to` pixels below it.
GlyphImage Bar(double baseX, double baseY, double c, double s, double length, double from, double to) {
  // The bar's corners: its rectangle runs along the baseline (c, -s) from 0 to `length` and
  // perpendicular to it (s, c) from `from` to `to`. Unrotated (c 1, s 0) at base (10, 20) with
  // length 5, from 2, to 3: xs {10, 10, 15, 15}, ys {22, 23, 22, 23}.
  const double xs[] = {baseX + s * from, baseX + s * to, baseX + c * length + s * from, baseX + c * length + s * to};
  const double ys[] = {baseY + c * from, baseY + c * to, baseY - s * length + c * from, baseY - s * length + c * to};
  const LONG left = static_cast<LONG>(std::floor(*std::min_element(xs, xs + 4)));
  const LONG top = static_cast<LONG>(std::floor(*std::min_element(ys, ys + 4)));
  // The +1 keeps the box wide enough after rounding; in the example, width 6 and height 2.
  const LONG width = static_cast<LONG>(std::ceil(*std::max_element(xs, xs + 4))) - left + 1;
  const LONG height = static_cast<LONG>(std::ceil(*std::max_element(ys, ys + 4))) - top + 1;
  GlyphImage bar{{left, top}, width, height, (width + 7) / 8, {}};
  bar.bits.assign(static_cast<size_t>(bar.pitch) * height, 0);
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      // The pixel's centre in the bar's own axes: along the baseline and below it.
      const double px = left + x + 0.5 - baseX, py = top + y + 0.5 - baseY;
      // Rotates the pixel centre back into bar axes. In the example only row 0 has below = 2.5
      // inside [2, 3), and columns 0..4 lie inside [0, 5), so the bar is 5 pixels by 1.
      const double along = px * c - py * s, below = px * s + py * c;
      if (along >= 0 && along < length && below >= from && below < to) {
        bar.bits[static_cast<size_t>(y) * bar.pitch + x / 8] |= static_cast<BYTE>(0x80 >> (x & 7));
      }
    }
  }
  return bar;
}

RECTL Union(const RECTL& a, const RECTL& b) {
  // An empty side yields the other one unchanged, so an empty starting value adds no area to the
  // bounds.
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

// Each font owns its own FreeType library. The face is freed before the library it was created in.
struct Font::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

std::shared_ptr<Font> Font::Open(const FontSpec& request, std::string* error) {
  const auto fail = [&](std::string message) -> std::shared_ptr<Font> {
    if (error) *error = std::move(message);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  };
  // Zero has no meaning under either sign convention of FontSpec::height, so it is refused before
  // any lookup.
  if (request.height == 0) return fail("a font needs a height");
  Match match;
  if (!FindFont(request.face, request, &match)) return fail("no font found for \"" + request.face + "\"");
  if (strcasecmp(match.family.c_str(), request.face.c_str()) != 0) {
    for (const Substitute& s : kSubstitutes) {
      Match metric;
      if (strcasecmp(s.face, request.face.c_str()) == 0 && FindFont(s.family, request, &metric)) match = metric;
    }
  }
  // The constructor is private, which rules out make_shared. On any later failure this object is
  // dropped and Face frees whatever was created.
  std::shared_ptr<Font> font(new Font());
  font->request_ = request;
  font->family_ = match.family;
  font->face_ = std::make_unique<Face>();
  FT_Face& face = font->face_->face;
  if (FT_Init_FreeType(&font->face_->library) != 0 ||
      FT_New_Face(font->face_->library, match.file.c_str(), match.index, &face) != 0) {
    return fail("cannot open the font file " + match.file);
  }
  const LONG h = std::abs(request.height);
  FT_UInt pixels = static_cast<FT_UInt>(h);
  // A positive height is the cell, ascent plus descent, and the em is scaled to fit it. With h 20,
  // 2048 units per em, ascender 1854 and descender -434, the span is 2288 and pixels = lround(20 *
  // 2048 / 2288) = 18. At least 1 pixel is kept.
  if (request.height > 0 && face->units_per_EM > 0 && face->ascender - face->descender > 0) {
    // A cell height: the em is the part of it the face's ascent and descent leave.
    pixels = static_cast<FT_UInt>(
        std::max<int64_t>(1, std::lround(static_cast<double>(h) * face->units_per_EM / (face->ascender - face->descender))));
  }
  if (FT_Set_Pixel_Sizes(face, 0, pixels) != 0) return fail("the font " + match.file + " has no size " + std::to_string(h));
  font->obj_.iUniq = g_nextFontUniq++;
  font->obj_.flFontType = FO_TYPE_TRUETYPE;
  // max_advance is 26.6 fixed point; the shift drops the fraction.
  font->obj_.cxMax = static_cast<ULONG>(face->size->metrics.max_advance >> 6);
  // Points back to this Font without owning it, so a hook holding the FONTOBJ can reach it.
  font->obj_.pvProducer = font.get();
  return font;
}

Font::~Font() = default;

// Uses no transform, so the advances stay unrotated. Glyphs that fail to load add nothing. The
// 26.6 sum is rounded once, to the nearest pixel, by adding 32 before the shift.
SIZEL Font::Extent(const std::u16string& text) const {
  std::lock_guard lock(mutex_);
  FT_Face face = face_->face;
  FT_Set_Transform(face, nullptr, nullptr);
  int64_t advance = 0;
  for (char16_t c : text) {
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0) {
      advance += face->glyph->advance.x;
    }
  }
  const auto& m = face->size->metrics;
  return {static_cast<LONG>((advance + 32) >> 6), static_cast<LONG>((m.ascender - m.descender + 32) >> 6)};
}

LONG Font::Ascent() const {
  std::lock_guard lock(mutex_);
  return static_cast<LONG>((face_->face->size->metrics.ascender + 32) >> 6);
}

std::shared_ptr<const GlyphLayout> Font::Layout(const std::u16string& text, POINTL at) const {
  // Taken before the lock: Extent locks mutex_ itself, and std::mutex cannot be locked twice by
  // one thread.
  const SIZEL extent = Extent(text);
  std::lock_guard lock(mutex_);
  FT_Face face = face_->face;
  auto layout = std::make_shared<GlyphLayout>();
  layout->text = text;
  // Tenths of a degree to radians; 900 gives pi / 2.
  const double angle = (request_.escapement % 3600) * std::numbers::pi / 1800;
  const double c = std::cos(angle), s = std::sin(angle);
  // 16.16 rotation by `angle`, counter-clockwise in FreeType's y-up space.
  FT_Matrix matrix{static_cast<FT_Fixed>(std::lround(c * 65536)), static_cast<FT_Fixed>(std::lround(-s * 65536)),
                   static_cast<FT_Fixed>(std::lround(s * 65536)), static_cast<FT_Fixed>(std::lround(c * 65536))};
  // The baseline lies one ascent below the cell's top edge, perpendicular to the baseline.
  const double ascent = face->size->metrics.ascender / 64.0;
  // Starts the pen one ascent along the perpendicular (s, c); at escapement 0 it sits at (at.x,
  // at.y + ascent).
  double penX = at.x + ascent * s, penY = at.y + ascent * c;
  // The rotated cell's corners.
  const double cornersX[] = {0, extent.cx * c, extent.cy * s, extent.cx * c + extent.cy * s};
  const double cornersY[] = {0, -extent.cx * s, extent.cy * c, -extent.cx * s + extent.cy * c};
  // Floor and ceil so the integer box contains the whole rotated cell.
  layout->cell = {at.x + static_cast<LONG>(std::floor(*std::min_element(cornersX, cornersX + 4))),
                  at.y + static_cast<LONG>(std::floor(*std::min_element(cornersY, cornersY + 4))),
                  at.x + static_cast<LONG>(std::ceil(*std::max_element(cornersX, cornersX + 4))),
                  at.y + static_cast<LONG>(std::ceil(*std::max_element(cornersY, cornersY + 4)))};
  layout->ink = {0, 0, 0, 0};
  const double startX = penX, startY = penY;
  for (char16_t ch : text) {
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    // The pen's fraction goes into FreeType's delta (y up), the whole pixels into the position.
    const double baseX = std::floor(penX), baseY = std::floor(penY);
    FT_Vector delta{static_cast<FT_Pos>(std::lround((penX - baseX) * 64)),
                    static_cast<FT_Pos>(std::lround(-(penY - baseY) * 64))};
    FT_Set_Transform(face, &matrix, &delta);
    // Pushed before loading, so there is one position per UTF-16 unit, while `glyphs` can hold
    // fewer images.
    layout->positions.push_back({index, nullptr, {static_cast<LONG>(baseX), static_cast<LONG>(baseY)}});
    // A glyph that fails to load also leaves the pen where it is.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) continue;
    FT_GlyphSlot slot = face->glyph;
    // Blank glyphs such as spaces give no image but still advance the pen.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0 && slot->bitmap.width > 0 && slot->bitmap.rows > 0 &&
        slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      const FT_Bitmap& b = slot->bitmap;
      // bitmap_top counts upward from the baseline, hence the subtraction in page coordinates.
      GlyphImage image{{static_cast<LONG>(baseX) + slot->bitmap_left, static_cast<LONG>(baseY) - slot->bitmap_top},
                       static_cast<LONG>(b.width), static_cast<LONG>(b.rows), std::abs(b.pitch), {}};
      for (unsigned row = 0; row < b.rows; ++row) {
        // A negative pitch means the rows are stored bottom-up, so they are read from the end to
        // give a top-down image.
        const unsigned char* line = b.pitch >= 0 ? b.buffer + row * b.pitch : b.buffer + (b.rows - 1 - row) * -b.pitch;
        image.bits.insert(image.bits.end(), line, line + image.pitch);
      }
      layout->ink = Union(layout->ink, {image.at.x, image.at.y, image.at.x + image.width, image.at.y + image.height});
      layout->glyphs.push_back(std::move(image));
    }
    // The advance is already rotated by the transform; its y is negated for the downward page
    // axis.
    penX += slot->advance.x / 64.0;
    penY -= slot->advance.y / 64.0;
  }
  // Leaves the face untransformed for the next call.
  FT_Set_Transform(face, nullptr, nullptr);
  // Underline and strike-out where the face puts them (sizes from font units to pixels).
  const auto pixels = [&](FT_Short units) { return FT_MulFix(units, face->size->metrics.y_scale) / 64.0; };
  const double thickness = std::max(1.0, std::round(pixels(face->underline_thickness)));
  std::vector<std::pair<double, double>> bars;
  if (request_.underline) {
    // underline_position is negative below the baseline; negated, it becomes pixels below.
    const double at = std::round(-pixels(face->underline_position));
    bars.emplace_back(at, at + thickness);
  }
  if (request_.strikeOut) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Without an OS/2 table the strike sits a quarter ascent above the baseline with the
    // underline's thickness.
    const double at = os2 ? pixels(os2->yStrikeoutPosition) : ascent / 4;
    const double size = os2 ? std::max(1.0, std::round(pixels(os2->yStrikeoutSize))) : thickness;
    // Bars are [from, to) pixels below the baseline, so a bar above the baseline has negative
    // bounds.
    bars.emplace_back(-std::round(at), -std::round(at) + size);
  }
  // The bars cover the whole distance the pen travelled along the rotated baseline.
  const double length = std::hypot(penX - startX, penY - startY);
  for (const auto& [from, to] : bars) {
    GlyphImage bar = Bar(startX, startY, c, s, length, from, to);
    layout->ink = Union(layout->ink, {bar.at.x, bar.at.y, bar.at.x + bar.width, bar.at.y + bar.height});
    layout->glyphs.push_back(std::move(bar));
  }
  return layout;
}

// Positions and text are copied so that pgp and pwszOrg point into this run's own storage. They
// must not be resized once obj_ points at them.
TextRun::TextRun(std::shared_ptr<const GlyphLayout> layout, LONG dx, LONG dy)
    : positions_(layout->positions), text_(layout->text) {
  for (GLYPHPOS& p : positions_) p.ptl = {p.ptl.x + dx, p.ptl.y + dy};
  const RECTL& cell = layout->cell;
  obj_.cGlyphs = static_cast<ULONG>(positions_.size());
  obj_.rclBkGround = {cell.left + dx, cell.top + dy, cell.right + dx, cell.bottom + dy};
  obj_.pgp = positions_.data();
  obj_.pwszOrg = text_.data();
  std::lock_guard lock(g_runsMutex);
  // Keyed by obj_'s address, which stays fixed because the run cannot be copied. The destructor
  // removes the entry.
  Runs()[&obj_] = {std::move(layout), {dx, dy}};
}

TextRun::~TextRun() {
  std::lock_guard lock(g_runsMutex);
  Runs().erase(&obj_);
}

// The shared_ptr is copied under the lock, so the layout outlives a run destroyed afterwards. On
// false the outputs are untouched.
bool FindTextRun(const STROBJ* text, std::shared_ptr<const GlyphLayout>* layout, POINTL* offset) {
  std::lock_guard lock(g_runsMutex);
  const auto it = Runs().find(text);
  if (it == Runs().end()) return false;
  *layout = it->second.layout;
  *offset = it->second.offset;
  return true;
}

}  // namespace marvo::gdi
