/*
 * Implements GDI-style object, state and drawing calls on top of a device context's drawing state
 * and display list. Pens, brushes, fonts and regions live in a mutex-guarded table whose handles
 * are the addresses of their records. SelectObject copies the shared object into the DrawingState,
 * so a selected object stays alive after DeleteObject erases its handle. Shape, line, text and
 * PatBlt calls read the current pen, brush, mix, clip, fill mode and colours, then record one
 * command each. Inside a BeginPath/EndPath bracket, shapes only extend the state's path, which
 * FillPath, StrokePath or StrokeAndFillPath record afterwards. SaveDC and RestoreDC push and pop
 * whole DrawingState copies.
 */
#include "platform/gdi/drawing_calls.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <variant>

#include "base/utf16.h"

namespace {

using marvo::gdi::BrushSpec;
using marvo::gdi::ClipRegion;
using marvo::gdi::DeviceContext;
using marvo::gdi::DrawingState;
using marvo::gdi::FixOf;
using marvo::gdi::LogicalFont;
using marvo::gdi::Path;
using marvo::gdi::PenSpec;

struct Region {
  // An empty list is NULLREGION, one rectangle SIMPLEREGION, more COMPLEXREGION, as KindOf counts
  // them.
  std::vector<RECTL> rects;  // not overlapping
};

using GdiObject = std::variant<std::shared_ptr<const PenSpec>, std::shared_ptr<const BrushSpec>,
                               std::shared_ptr<LogicalFont>, std::shared_ptr<Region>>;
struct ObjectRecord {
  GdiObject object;
  // Stock records are the ones DeleteObject leaves in the table.
  bool stock = false;
};

// Guards the object table: AddObject, FindObject, HandleOf and DeleteObject each take it around
// their table access.
std::mutex g_mutex;
std::unordered_map<HGDIOBJ, std::unique_ptr<ObjectRecord>>& Objects() {
  static std::unordered_map<HGDIOBJ, std::unique_ptr<ObjectRecord>> objects;
  return objects;
}

HGDIOBJ AddObject(GdiObject object, bool stock = false) {
  auto record = std::make_unique<ObjectRecord>(ObjectRecord{std::move(object), stock});
  // The record's heap address doubles as the handle, so no counter is needed and the handle stays
  // distinct while the record lives.
  const auto handle = reinterpret_cast<HGDIOBJ>(record.get());
  std::lock_guard lock(g_mutex);
  Objects().emplace(handle, std::move(record));
  return handle;
}

const GdiObject* FindObject(HGDIOBJ handle) {
  std::lock_guard lock(g_mutex);
  const auto it = Objects().find(handle);
  if (it == Objects().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The pointer is into the record, which stays in place until DeleteObject erases it.
  return &it->second->object;
}

// COLORREF holds 0x00BBGGRR, so red and blue swap: RGB(255,0,0) = 0x0000FF becomes 0xFF0000;
// ColourRefOf undoes this.
uint32_t RgbOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
COLORREF ColourRefOf(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// ---- Stock objects and defaults ----

std::shared_ptr<const BrushSpec> SolidBrush(uint32_t rgb) {
  auto brush = std::make_shared<BrushSpec>();
  brush->rgb = rgb;
  return brush;
}

std::shared_ptr<const PenSpec> SolidPen(int style, uint32_t rgb) {
  auto pen = std::make_shared<PenSpec>();
  pen->style = style;
  pen->rgb = rgb;
  return pen;
}

std::shared_ptr<LogicalFont> DefaultFont() {
  auto font = std::make_shared<LogicalFont>();
  font->request.face = "Arial";
  return font;
}

const std::vector<HGDIOBJ>& StockObjects() {
  // Built once on first use. Indices with no object stay null, and GetStockObject rejects them.
  static const std::vector<HGDIOBJ> stock = [] {
    auto nullBrush = std::make_shared<BrushSpec>();
    nullBrush->kind = BrushSpec::Kind::Null;
    std::vector<HGDIOBJ> objects(DEFAULT_GUI_FONT + 1, nullptr);
    objects[WHITE_BRUSH] = AddObject(SolidBrush(0xFFFFFF), true);
    objects[LTGRAY_BRUSH] = AddObject(SolidBrush(0xC0C0C0), true);
    objects[GRAY_BRUSH] = AddObject(SolidBrush(0x808080), true);
    objects[DKGRAY_BRUSH] = AddObject(SolidBrush(0x404040), true);
    objects[BLACK_BRUSH] = AddObject(SolidBrush(0x000000), true);
    objects[NULL_BRUSH] = AddObject(std::shared_ptr<const BrushSpec>(nullBrush), true);
    objects[WHITE_PEN] = AddObject(SolidPen(PS_SOLID, 0xFFFFFF), true);
    objects[BLACK_PEN] = AddObject(SolidPen(PS_SOLID, 0x000000), true);
    objects[NULL_PEN] = AddObject(SolidPen(PS_NULL, 0x000000), true);
    objects[DEFAULT_GUI_FONT] = AddObject(DefaultFont(), true);
    return objects;
  }();
  return stock;
}

// Only for filled stock indices; DeleteObject leaves stock records in place, so the lookup finds
// them.
const GdiObject& Stock(int index) { return *FindObject(StockObjects()[index]); }

const PenSpec& PenOf(const DrawingState& s) {
  // A state with no pen selected draws with the stock black pen.
  return s.pen ? *s.pen : *std::get<std::shared_ptr<const PenSpec>>(Stock(BLACK_PEN));
}
// The selected brush as it draws now: a hatch's background is the background colour.
BrushSpec BrushOf(const DrawingState& s) {
  BrushSpec brush = s.brush ? *s.brush : *std::get<std::shared_ptr<const BrushSpec>>(Stock(WHITE_BRUSH));
  // The copy takes the current background colour, so a hatch selected before SetBkColor still uses
  // the later colour.
  brush.backgroundRgb = s.backgroundRgb;
  return brush;
}

// The mix of shapes: the binary operation, kept off a hatch's background in transparent mode.
MIX MixOf(const DrawingState& s) {
  const bool hatch = s.brush && s.brush->kind == BrushSpec::Kind::Hatch;
  // MIX keeps the foreground rop2 in the low byte and the background rop2 in the next. In
  // transparent mode a hatch's gaps get R2_NOP and stay untouched.
  return s.rop2 | ((hatch && !s.opaqueBackground ? R2_NOP : s.rop2) << 8);
}
std::shared_ptr<LogicalFont> FontOf(const DrawingState& s) {
  return s.font ? s.font : std::get<std::shared_ptr<LogicalFont>>(Stock(DEFAULT_GUI_FONT));
}

// The handle of a selected object, or of the stock object standing for the default.
template <class T>
HGDIOBJ HandleOf(const std::shared_ptr<T>& selected, int stockIndex) {
  // Finds the handle by pointer identity in a linear scan; with nothing selected, the stock
  // default's handle is reported.
  if (selected) {
    std::lock_guard lock(g_mutex);
    for (const auto& [handle, record] : Objects()) {
      const auto* held = std::get_if<std::shared_ptr<T>>(&record->object);
      if (held && *held == selected) return handle;
    }
  }
  return StockObjects()[stockIndex];
}

// ---- Device contexts ----

DrawingState* StateOf(HDC dc) {
  DeviceContext* c = DeviceContextOf(dc);
  return c ? &c->Drawing().current : nullptr;
}

// Vertical resolution, clamped to at least 1.
LONG Dpi(const DeviceContext& c) { return std::max<LONG>(1, static_cast<LONG>(c.Caps().ulLogPixelsY)); }

// The pen with its dash lengths for the device: the classic dash shapes in units of the pen's
// width, or of a 96th of an inch for thin pens, so dashes look alike at any resolution.
PenSpec PenForDevice(const PenSpec& pen, LONG dpi) {
  PenSpec p = pen;
  // Example: a 0-width dashed pen at 300 dpi gets unit (300+48)/96 = 3 and dashes {18,6}; a 5-wide
  // pen at 96 dpi gets unit 5 and dashes {30,10}.
  const LONG unit = std::max<LONG>({1, pen.width, (dpi + 48) / 96});
  std::vector<LONG> shape;
  switch (pen.style) {
    case PS_DASH: shape = {6, 2}; break;
    case PS_DOT: shape = {1, 1}; break;
    case PS_DASHDOT: shape = {3, 2, 1, 2}; break;
    case PS_DASHDOTDOT: shape = {3, 1, 1, 1, 1, 1}; break;
    default: break;
  }
  // Solid and null pens end with no dashes, which PathCommand draws as an unstyled line.
  p.dashes.clear();
  for (LONG d : shape) p.dashes.push_back(d * unit);
  return p;
}

BOOL Record(DeviceContext& c, std::unique_ptr<marvo::gdi::DrawCommand> command) {
  return c.Record(std::move(command)) ? 1 : 0;
}

// Strokes (and fills) a shape's path, or adds it to the open path bracket.
BOOL DrawShape(HDC dc, const std::function<void(Path&)>& build, bool fill) {
  DeviceContext* c = DeviceContextOf(dc);
  if (!c) return 0;
  DrawingState& s = c->Drawing().current;
  // Inside a path bracket the shape only extends the open path and nothing is recorded, whether or
  // not it fills.
  if (s.buildingPath) {
    build(*s.path);
    return 1;
  }
  auto path = std::make_shared<Path>();
  build(*path);
  BrushSpec brush = BrushOf(s);
  // Open shapes keep the pen but drop the fill.
  if (!fill) brush.kind = BrushSpec::Kind::Null;
  return Record(*c, std::make_unique<marvo::gdi::PathCommand>(path, PenForDevice(PenOf(s), Dpi(*c)), brush,
                                                               s.fillMode, MixOf(s), s.clip));
}

POINTFIX Fix(LONG x, LONG y) { return {FixOf(x), FixOf(y)}; }

// Rejects a null point array or too few points, setting ERROR_INVALID_PARAMETER.
bool ValidPoints(const POINT* points, int count, int minimum) {
  if (!points || count < minimum) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// The box of a rectangle or ellipse: GDI's shapes cover [left, right) x [top, bottom), so
// their outline runs through the last pixels inside.
RECTL Box(int left, int top, int right, int bottom) {
  // Example: Rectangle(10,10,0,5) gives box {0,5,9,9}, so the outline's right and bottom edges
  // fall on pixel 9.
  return {std::min(left, right), std::min(top, bottom), std::max(left, right) - 1, std::max(top, bottom) - 1};
}

// ---- Regions ----

std::vector<RECTL> Subtract(const RECTL& a, const RECTL& b) {
  const RECTL i = marvo::gdi::Intersect(a, b);
  if (marvo::gdi::IsEmpty(i)) return {a};
  std::vector<RECTL> out;
  // Top and bottom bands span a's full width, and the left and right pieces fill the rows of the
  // intersection. For a={0,0,10,10} and b={2,2,5,5} the pieces are {0,0,10,2}, {0,5,10,10},
  // {0,2,2,5} and {5,2,10,5}.
  const RECTL pieces[] = {{a.left, a.top, a.right, i.top},
                          {a.left, i.bottom, a.right, a.bottom},
                          {a.left, i.top, i.left, i.bottom},
                          {i.right, i.top, a.right, i.bottom}};
  for (const RECTL& p : pieces) {
    if (!marvo::gdi::IsEmpty(p)) out.push_back(p);
  }
  return out;
}

std::vector<RECTL> Union(std::vector<RECTL> a, const std::vector<RECTL>& b) {
  for (const RECTL& r : b) {
    // Each new rectangle is cut by every rectangle already in `a`, including earlier ones from
    // `b`. Only the leftovers are appended, so non-overlapping input gives non-overlapping output.
    std::vector<RECTL> rest{r};
    for (const RECTL& existing : a) {
      std::vector<RECTL> next;
      for (const RECTL& piece : rest) {
        for (const RECTL& p : Subtract(piece, existing)) next.push_back(p);
      }
      rest = std::move(next);
    }
    a.insert(a.end(), rest.begin(), rest.end());
  }
  return a;
}

std::vector<RECTL> IntersectAll(const std::vector<RECTL>& a, const std::vector<RECTL>& b) {
  // Pairwise intersections: the cost is the product of the sizes, and pieces from non-overlapping
  // inputs do not overlap each other.
  std::vector<RECTL> out;
  for (const RECTL& x : a) {
    for (const RECTL& y : b) {
      const RECTL i = marvo::gdi::Intersect(x, y);
      if (!marvo::gdi::IsEmpty(i)) out.push_back(i);
    }
  }
  return out;
}

int KindOf(const std::vector<RECTL>& rects) {
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::shared_ptr<Region> RegionOf(HRGN handle) {
  const GdiObject* object = FindObject(handle);
  const auto* region = object ? std::get_if<std::shared_ptr<Region>>(object) : nullptr;
  // FindObject already sets the error for an unknown handle; a handle of another kind gets the
  // same error here.
  if (object && !region) SetLastError(ERROR_INVALID_HANDLE);
  return region ? *region : nullptr;
}

}  // namespace

std::shared_ptr<marvo::gdi::Font> marvo::gdi::LogicalFont::At(LONG dpi, std::string* error) {
  std::lock_guard lock(mutex_);
  // Opened fonts are cached per dpi under the font's own mutex; a failed open is not cached, so
  // the next call retries.
  if (auto it = opened_.find(dpi); it != opened_.end()) return it->second;
  FontSpec resolved = request;
  // An unset height becomes 12 points at this dpi, as a negative height: at 96 dpi, -(1152+36)/72
  // = -16.
  if (resolved.height == 0) resolved.height = -(12 * dpi + 36) / 72;
  auto font = Font::Open(resolved, error);
  if (font) opened_[dpi] = font;
  return font;
}

// ---- Objects ----

HPEN CreatePen(int style, int width, COLORREF colour) {
  if (style < PS_SOLID || style > PS_NULL || width < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pen = std::make_shared<PenSpec>();
  pen->style = style;
  pen->width = width;
  pen->rgb = RgbOf(colour);
  return AddObject(std::shared_ptr<const PenSpec>(pen));
}

HBRUSH CreateSolidBrush(COLORREF colour) { return AddObject(SolidBrush(RgbOf(colour))); }

HBRUSH CreateHatchBrush(int style, COLORREF colour) {
  if (style < static_cast<int>(HS_HORIZONTAL) || style > static_cast<int>(HS_DIAGCROSS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto brush = std::make_shared<BrushSpec>();
  brush->kind = BrushSpec::Kind::Hatch;
  brush->hatch = static_cast<ULONG>(style);
  brush->rgb = RgbOf(colour);
  return AddObject(std::shared_ptr<const BrushSpec>(brush));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  // The bitmap is copied into a new 1-bit surface, so later drawing into it does not change the
  // brush; once locked, the source is unlocked whether or not the copy works.
  SURFOBJ* so = EngLockSurface(bitmap);
  if (!so) return nullptr;
  auto copy = std::make_shared<marvo::gdi::Bitmap>(so->sizlBitmap, BMF_1BPP);
  RECTL whole{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
  POINTL origin{0, 0};
  const bool copied = copy->Valid() && EngCopyBits(copy->Obj(), so, nullptr, nullptr, &whole, &origin);
  EngUnlockSurface(so);
  if (!copied) return nullptr;
  auto brush = std::make_shared<BrushSpec>();
  brush->kind = BrushSpec::Kind::Pattern;
  brush->pattern = std::move(copy);
  return AddObject(std::shared_ptr<const BrushSpec>(brush));
}

HFONT CreateFontW(int height, int, int escapement, int, int weight, DWORD italic, DWORD underline, DWORD strikeOut,
                  DWORD, DWORD, DWORD, DWORD, DWORD, const WCHAR* face) {
  auto font = std::make_shared<LogicalFont>();
  // A null or empty face name falls back to Arial.
  font->request.face = face && *face ? marvo::Utf16ToUtf8(face) : "Arial";
  font->request.height = height;
  font->request.weight = weight > 0 ? weight : FW_NORMAL;
  font->request.italic = italic != 0;
  font->request.underline = underline != 0;
  font->request.strikeOut = strikeOut != 0;
  // Escapement in tenths of a degree, folded into 0..3599: -900 becomes 2700.
  font->request.escapement = ((escapement % 3600) + 3600) % 3600;
  return AddObject(font);
}

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= static_cast<int>(StockObjects().size()) || !StockObjects()[index]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return StockObjects()[index];
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DrawingState* s = StateOf(dc);
  // An unknown context or handle returns null and changes nothing.
  const GdiObject* found = s ? FindObject(object) : nullptr;
  if (!found) return nullptr;
  if (const auto* pen = std::get_if<std::shared_ptr<const PenSpec>>(found)) {
    // The previous handle is looked up before the state is overwritten, because HandleOf searches
    // by the selected pointer.
    HGDIOBJ previous = HandleOf(s->pen, BLACK_PEN);
    s->pen = *pen;
    return previous;
  }
  if (const auto* brush = std::get_if<std::shared_ptr<const BrushSpec>>(found)) {
    HGDIOBJ previous = HandleOf(s->brush, WHITE_BRUSH);
    s->brush = *brush;
    return previous;
  }
  if (const auto* font = std::get_if<std::shared_ptr<LogicalFont>>(found)) {
    HGDIOBJ previous = HandleOf(s->font, DEFAULT_GUI_FONT);
    s->font = *font;
    return previous;
  }
  // A region: selects a copy as the clip and returns the region's kind.
  return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(dc, object)));
}

BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard lock(g_mutex);
  const auto it = Objects().find(object);
  if (it == Objects().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Stock objects stay; device contexts keep what they have selected.
  if (!it->second->stock) Objects().erase(it);
  return 1;
}

// ---- Regions and clipping ----

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto region = std::make_shared<Region>();
  // Corners may come in any order; an empty rectangle leaves the region empty.
  const RECTL r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  if (!marvo::gdi::IsEmpty(r)) region->rects.push_back(r);
  return AddObject(region);
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  const auto target = RegionOf(dst), first = RegionOf(a);
  // RGN_COPY reads only `a`, so `b` is not looked up.
  const auto second = mode == RGN_COPY ? first : RegionOf(b);
  if (!target || !first || !second) return RGN_ERROR;
  switch (mode) {
    // `dst` may be `a` or `b`: each result is built fully before it is assigned.
    case RGN_AND: target->rects = IntersectAll(first->rects, second->rects); break;
    case RGN_OR: target->rects = Union(first->rects, second->rects); break;
    case RGN_COPY: target->rects = first->rects; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return RGN_ERROR;
  }
  return KindOf(target->rects);
}

int SelectClipRgn(HDC dc, HRGN region) {
  DrawingState* s = StateOf(dc);
  if (!s) return RGN_ERROR;
  if (!region) {
    // A null region removes the clip, so the whole page can be drawn on again.
    s->clip.reset();
    return SIMPLEREGION;
  }
  const auto r = RegionOf(region);
  if (!r) return RGN_ERROR;
  // The clip is a copy of the rectangles, so later CombineRgn calls on the region do not change
  // it.
  s->clip = r->rects;
  return KindOf(r->rects);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  DrawingState* s = StateOf(dc);
  if (!s) return RGN_ERROR;
  const RECTL r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  // With no clip the rectangle becomes the clip; with one, each clip rectangle is cut by it.
  s->clip = s->clip ? IntersectAll(*s->clip, {r}) : std::vector<RECTL>{r};
  // Without this, a context with no clip would keep an empty rectangle and report SIMPLEREGION.
  if (marvo::gdi::IsEmpty(r)) s->clip->clear();
  return KindOf(*s->clip);
}

// ---- Colours, modes and saved states ----

namespace {

COLORREF SetColour(HDC dc, uint32_t DrawingState::*field, COLORREF colour) {
  DrawingState* s = StateOf(dc);
  if (!s) return CLR_INVALID;
  // The member pointer picks the colour field; the old value goes back in COLORREF order.
  const COLORREF previous = ColourRefOf(s->*field);
  s->*field = RgbOf(colour);
  return previous;
}

// Sets a mode when `valid`, through `exchange` (which returns the previous mode); 0 on failure.
template <class F>
int SetMode(HDC dc, bool valid, F exchange) {
  DrawingState* s = StateOf(dc);
  if (!s) return 0;
  if (!valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The lambda changes the state and returns the previous mode in the API's own values.
  return exchange(*s);
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF colour) { return SetColour(dc, &DrawingState::textRgb, colour); }
COLORREF SetBkColor(HDC dc, COLORREF colour) { return SetColour(dc, &DrawingState::backgroundRgb, colour); }

int SetBkMode(HDC dc, int mode) {
  return SetMode(dc, mode == TRANSPARENT || mode == OPAQUE, [&](DrawingState& s) {
    // std::exchange yields the old flag, which maps back to OPAQUE or TRANSPARENT.
    return std::exchange(s.opaqueBackground, mode == OPAQUE) ? OPAQUE : TRANSPARENT;
  });
}

int SetPolyFillMode(HDC dc, int mode) {
  return SetMode(dc, mode == ALTERNATE || mode == WINDING, [&](DrawingState& s) {
    return std::exchange(s.fillMode, mode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE) == FP_WINDINGMODE
               ? WINDING
               : ALTERNATE;
  });
}

int SetROP2(HDC dc, int rop2) {
  // R2_BLACK to R2_WHITE is the range of binary raster codes; the old code is returned.
  return SetMode(dc, rop2 >= static_cast<int>(R2_BLACK) && rop2 <= static_cast<int>(R2_WHITE),
                 [&](DrawingState& s) { return static_cast<int>(std::exchange(s.rop2, static_cast<MIX>(rop2))); });
}

int SaveDC(HDC dc) {
  DeviceContext* c = DeviceContextOf(dc);
  if (!c) return 0;
  auto& stack = c->Drawing();
  // The whole state is copied, including selections, clip and path pointer; the result is the new
  // depth, counting from 1.
  stack.saved.push_back(stack.current);
  return static_cast<int>(stack.saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
  DeviceContext* c = DeviceContextOf(dc);
  if (!c) return 0;
  auto& stack = c->Drawing();
  const int depth = static_cast<int>(stack.saved.size());
  // Example: with three saved states, -1 restores level 3 and -3 restores level 1; positive values
  // are the depths SaveDC returned.
  const int level = saved < 0 ? depth + saved + 1 : saved;  // -1: the last saved state
  if (level < 1 || level > depth) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  stack.current = stack.saved[level - 1];
  // The restored entry and every later one are dropped.
  stack.saved.resize(level - 1);
  return 1;
}

// ---- Lines and shapes ----

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  DrawingState* s = StateOf(dc);
  if (!s) return 0;
  if (previous) *previous = s->position;
  s->position = {x, y};
  // Inside a path bracket the move is also added to the path.
  if (s->buildingPath) s->path->MoveTo(Fix(x, y));
  return 1;
}

BOOL LineTo(HDC dc, int x, int y) {
  DeviceContext* c = DeviceContextOf(dc);
  if (!c) return 0;
  DrawingState& s = c->Drawing().current;
  const POINTL from = s.position, to{x, y};
  BOOL drawn = 1;
  if (s.buildingPath) {
    s.path->LineTo(Fix(x, y));
  } else if (const PenSpec& pen = PenOf(s); pen.style == PS_SOLID && pen.Cosmetic()) {
    drawn = Record(*c, std::make_unique<marvo::gdi::LineCommand>(from, to, pen.rgb, s.rop2, s.clip));
  } else {
    drawn = DrawShape(dc, [&](Path& p) {
      p.MoveTo(Fix(from.x, from.y));
      p.LineTo(Fix(to.x, to.y));
    }, false);
  }
  // The current position moves only when the line was recorded or added to the path.
  if (drawn) s.position = to;
  return drawn;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  const RECTL b = Box(left, top, right, bottom);
  return DrawShape(dc, [&](Path& p) {
    p.MoveTo(Fix(b.left, b.top));
    p.LineTo(Fix(b.right, b.top));
    p.LineTo(Fix(b.right, b.bottom));
    p.LineTo(Fix(b.left, b.bottom));
    p.CloseFigure();
  }, true);
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  const RECTL b = Box(left, top, right, bottom);
  // Four cubic arcs; k places the control points so that each arc stays within 0.03 % of a
  // quarter circle.
  constexpr double k = 0.5522847498;
  // Centre and radii go straight to 28.4 fixed point: (left+right)/2 pixels times 16 is
  // (left+right)*8.
  const double cx = (b.left + b.right) * 8.0, cy = (b.top + b.bottom) * 8.0;
  const double rx = (b.right - b.left) * 8.0, ry = (b.bottom - b.top) * 8.0;
  // Rounds each control point to the nearest fixed-point unit.
  const auto at = [](double x, double y) { return POINTFIX{static_cast<FIX>(std::lround(x)), static_cast<FIX>(std::lround(y))}; };
  return DrawShape(dc, [&](Path& p) {
    p.MoveTo(at(cx + rx, cy));
    p.BezierTo(at(cx + rx, cy + k * ry), at(cx + k * rx, cy + ry), at(cx, cy + ry));
    p.BezierTo(at(cx - k * rx, cy + ry), at(cx - rx, cy + k * ry), at(cx - rx, cy));
    p.BezierTo(at(cx - rx, cy - k * ry), at(cx - k * rx, cy - ry), at(cx, cy - ry));
    p.BezierTo(at(cx + k * rx, cy - ry), at(cx + rx, cy - k * ry), at(cx + rx, cy));
    p.CloseFigure();
  }, true);
}

namespace {

// Lines through the points: a closed and filled polygon, or an open polyline.
BOOL DrawPolyline(HDC dc, const POINT* points, int count, bool polygon) {
  // Needs at least two points; a polygon is closed and filled, a polyline only stroked.
  if (!ValidPoints(points, count, 2)) return 0;
  return DrawShape(dc, [&](Path& p) {
    p.MoveTo(Fix(points[0].x, points[0].y));
    for (int i = 1; i < count; ++i) p.LineTo(Fix(points[i].x, points[i].y));
    if (polygon) p.CloseFigure();
  }, polygon);
}

}  // namespace

BOOL Polygon(HDC dc, const POINT* points, int count) { return DrawPolyline(dc, points, count, true); }
BOOL Polyline(HDC dc, const POINT* points, int count) { return DrawPolyline(dc, points, count, false); }

BOOL PolyBezier(HDC dc, const POINT* points, int count) {
  // Four points for the first curve and three for each one after: 4, 7, 10 and so on.
  if (!ValidPoints(points, count, 4) || (count - 1) % 3 != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return DrawShape(dc, [&](Path& p) {
    p.MoveTo(Fix(points[0].x, points[0].y));
    for (int i = 1; i + 2 < count; i += 3) {
      p.BezierTo(Fix(points[i].x, points[i].y), Fix(points[i + 1].x, points[i + 1].y),
                 Fix(points[i + 2].x, points[i + 2].y));
    }
  }, false);
}

// ---- Paths ----

BOOL BeginPath(HDC dc) {
  DrawingState* s = StateOf(dc);
  if (!s) return 0;
  // Starting a bracket discards any earlier path; the new path begins at the current position.
  s->path = std::make_shared<Path>();
  s->buildingPath = true;
  s->path->MoveTo(Fix(s->position.x, s->position.y));
  return 1;
}

namespace {

// The state of a device context with an open path bracket; null (last error set) otherwise.
DrawingState* BuildingPath(HDC dc) {
  DrawingState* s = StateOf(dc);
  if (s && !s->buildingPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return s;
}

}  // namespace

BOOL EndPath(HDC dc) {
  DrawingState* s = BuildingPath(dc);
  if (!s) return 0;
  // The finished path stays in the state until a path drawing call records it.
  s->buildingPath = false;
  return 1;
}

BOOL CloseFigure(HDC dc) {
  DrawingState* s = BuildingPath(dc);
  if (!s) return 0;
  s->path->CloseFigure();
  return 1;
}

BOOL AbortPath(HDC dc) {
  DrawingState* s = StateOf(dc);
  if (!s) return 0;
  // Drops the path whether or not a bracket is open.
  s->path.reset();
  s->buildingPath = false;
  return 1;
}

namespace {

// Draws the finished path bracket's path and discards it.
BOOL DrawPath(HDC dc, bool stroke, bool fill) {
  DeviceContext* c = DeviceContextOf(dc);
  if (!c) return 0;
  DrawingState& s = c->Drawing().current;
  // An open bracket fails, and so does a path already drawn or aborted.
  if (s.buildingPath || !s.path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  PenSpec pen = PenForDevice(PenOf(s), Dpi(*c));
  if (!stroke) pen.style = PS_NULL;
  BrushSpec brush = BrushOf(s);
  if (!fill) brush.kind = BrushSpec::Kind::Null;
  // The path leaves the state, so it is drawn once and a second call fails.
  std::shared_ptr<const Path> path = std::move(s.path);
  s.path.reset();
  return Record(*c, std::make_unique<marvo::gdi::PathCommand>(path, pen, brush, s.fillMode, MixOf(s), s.clip));
}

}  // namespace

BOOL FillPath(HDC dc) { return DrawPath(dc, false, true); }
BOOL StrokePath(HDC dc) { return DrawPath(dc, true, false); }
BOOL StrokeAndFillPath(HDC dc) { return DrawPath(dc, true, true); }

// ---- Text and pattern blocks ----

namespace {

std::shared_ptr<marvo::gdi::Font> SelectedFont(DeviceContext& c) {
  std::string error;
  // Opens the selected font at this context's dpi, or reuses it from the font's cache.
  auto font = FontOf(c.Drawing().current)->At(Dpi(c), &error);
  if (!font) SetLastError(ERROR_INVALID_PARAMETER);
  return font;
}

bool ValidText(const WCHAR* text, int count) {
  // A count of zero allows a null text pointer.
  if (count < 0 || (count > 0 && !text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

}  // namespace

UINT SetTextAlign(HDC dc, UINT align) {
  DrawingState* s = StateOf(dc);
  if (!s) return GDI_ERROR;
  // Keeps only the update-position, horizontal and vertical bits, and returns the flags set
  // before.
  return std::exchange(s->textAlign, align & (TA_UPDATECP | TA_CENTER | TA_BASELINE));
}

BOOL TextOutW(HDC dc, int x, int y, const WCHAR* text, int count) {
  DeviceContext* c = DeviceContextOf(dc);
  if (!c || !ValidText(text, count)) return 0;
  auto font = SelectedFont(*c);
  if (!font) return 0;
  DrawingState& s = c->Drawing().current;
  const std::u16string line(text, static_cast<size_t>(count));
  // The reference point's place in the text, along the (turned) baseline and down from the
  // cell's top; the layout wants the cell's top-left corner.
  const SIZEL extent = font->Extent(line);
  const UINT horizontal = s.textAlign & TA_CENTER, vertical = s.textAlign & TA_BASELINE;
  // Example: centred text 100 wide starts 50 back along the baseline; baseline alignment moves the
  // cell's top up by the ascent.
  const double along = horizontal == TA_CENTER ? extent.cx / 2.0 : horizontal == TA_RIGHT ? extent.cx : 0;
  const double down = vertical == TA_BASELINE ? font->Ascent() : vertical == TA_BOTTOM ? extent.cy : 0;
  const double angle = font->Request().escapement * std::numbers::pi / 1800;
  // With y growing downwards, the baseline runs along (cos, -sin) and the cell's downward side
  // along (sin, cos); topLeft steps back from the reference by both offsets.
  const double cs = std::cos(angle), sn = std::sin(angle);
  const POINTL reference = (s.textAlign & TA_UPDATECP) ? s.position : POINTL{x, y};
  const POINTL topLeft{static_cast<LONG>(std::lround(reference.x - along * cs - down * sn)),
                       static_cast<LONG>(std::lround(reference.y + along * sn - down * cs))};
  if (s.textAlign & TA_UPDATECP) {
    // The current position moves to the other end of the text (not at all when centred).
    const double step = horizontal == TA_LEFT ? extent.cx : horizontal == TA_RIGHT ? -extent.cx : 0;
    // Example: left-aligned text 100 wide at escapement 0 moves the position from x to x+100.
    s.position = {static_cast<LONG>(std::lround(reference.x + step * cs)),
                  static_cast<LONG>(std::lround(reference.y - step * sn))};
  }
  auto layout = font->Layout(line, topLeft);
  std::optional<uint32_t> background;
  // Transparent mode records no background, so only the glyphs are painted.
  if (s.opaqueBackground) background = s.backgroundRgb;
  return Record(*c, std::make_unique<marvo::gdi::TextCommand>(font, std::move(layout), s.textRgb, background, s.clip));
}

BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size) {
  DeviceContext* c = DeviceContextOf(dc);
  if (!c || !ValidText(text, count)) return 0;
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto font = SelectedFont(*c);
  if (!font) return 0;
  *size = font->Extent(std::u16string(text, static_cast<size_t>(count)));
  return 1;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  DeviceContext* c = DeviceContextOf(dc);
  if (!c) return 0;
  const DrawingState& s = c->Drawing().current;
  // The rop3 code sits in bits 16 to 23 of the ROP value.
  const uint8_t rop3 = static_cast<uint8_t>(rop >> 16);
  // A rop3's bits are indexed by pattern*4 + source*2 + dest. Shifting by 2 compares source 1 with
  // source 0, so any difference under mask 0x33 means the source matters.
  if ((((rop3 >> 2) ^ rop3) & 0x33) != 0) {  // a source has no place in a pattern block
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const BrushSpec brush = BrushOf(s);
  // Shifting by 4 compares pattern 1 with pattern 0 the same way: PATCOPY (0xF0) uses the pattern
  // and DSTINVERT (0x55) does not.
  const bool usesPattern = (((rop3 >> 4) ^ rop3) & 0x0F) != 0;
  if (usesPattern && brush.Null()) return 1;  // a null brush paints nothing
  // A negative width or height extends the block left of or above the given corner.
  const RECTL r{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height)};
  // The same rop3 serves as both foreground and background half of the ROP4.
  return Record(*c, std::make_unique<marvo::gdi::PatBltCommand>(r, brush, (ROP4{rop3} << 8) | rop3, s.clip));
}
