// Brush objects: solid colours and 1-bit patterns, and the driver's realized form of a pattern.
#include <algorithm>
#include <mutex>
#include <numeric>
#include <unordered_map>

#include "platform/gdi/engine.h"
#include "platform/gdi/engine_state.h"
#include "platform/gdi/halftone.h"

namespace marvo::gdi {
namespace {

// Hatch index given to the device's realization for a pattern brush (0..5 are hatch styles).
constexpr ULONG kPatternHatch = 6;

// The engine's bookkeeping for one BRUSHOBJ, keyed in the map by that object's address. The record
// owns the object through obj, so erasing the entry destroys the BRUSHOBJ that callers hold a
// pointer to.
struct BrushRecord {
  std::unique_ptr<BRUSHOBJ> obj;
  SURFOBJ* pattern = nullptr;  // null for a solid colour
  SURFOBJ* target = nullptr;   // the surface the brush draws on, for realization
  // BRUSHOBJ_pvAllocRbrush fills this storage and points pvRbrush into it. A later allocation for
  // the same brush replaces it, and erasing the record frees it.
  std::vector<std::byte> realized;
  // The record keeps the engine's bitmap alive here because pattern points at that bitmap's
  // SURFOBJ.
  std::shared_ptr<Bitmap> ownedPattern;  // the engine's own pattern (half-tone or hatch)
  // OfHatch stores its style here. HatchStyleOf reports a hatch only when the value is at most
  // HS_DIAGCROSS, so solid and caller-pattern brushes keep kPatternHatch.
  ULONG hatch = kPatternHatch;
  ULONG colours[2] = {0x000000, 0xFFFFFF};  // of the pattern's 0 and 1 bits, for realization
};

// Guards the brush map and every record in it. It is not recursive, so no code may call back into
// a locking function while holding it.
std::mutex g_mutex;
std::unordered_map<const BRUSHOBJ*, BrushRecord>& Brushes() {
  static std::unordered_map<const BRUSHOBJ*, BrushRecord> brushes;
  return brushes;
}

// Allocates and registers a brush and returns the pointer the record owns. The pointer stays valid
// until ~Brush erases the record.
BRUSHOBJ* NewBrush(ULONG solid, SURFOBJ* pattern, SURFOBJ* target, std::shared_ptr<Bitmap> owned = nullptr,
                   ULONG hatch = kPatternHatch, uint32_t black = 0x000000, uint32_t white = 0xFFFFFF) {
  auto obj = std::make_unique<BRUSHOBJ>();
  obj->iSolidColor = solid;
  BRUSHOBJ* raw = obj.get();
  std::lock_guard lock(g_mutex);
  Brushes()[raw] = BrushRecord{std::move(obj), pattern, target, {}, std::move(owned), hatch, {black, white}};
  return raw;
}

// A 1-bit pattern of `size` whose pixel (x, y) is black where `black(x, y)`.
template <class F>
std::shared_ptr<Bitmap> MakePattern(SIZEL size, F black) {
  // The pattern is expected to start all 0 (black), so the loop only sets the bits of white
  // pixels. For example, x = 10 sets bit 0x20 of byte 1.
  auto pattern = std::make_shared<Bitmap>(size, BMF_1BPP);
  if (!pattern->Valid()) return nullptr;
  for (LONG y = 0; y < size.cy; ++y) {
    for (LONG x = 0; x < size.cx; ++x) {
      if (!black(x, y)) pattern->Line(y)[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
    }
  }
  return pattern;
}

}  // namespace

namespace detail {

// The coordinates are positions inside one 8 x 8 cell. The default case covers HS_DIAGCROSS and
// any other style. For example, HS_BDIAGONAL marks (3, 4) because 3 + 4 = 7.
bool HatchPixel(ULONG style, LONG x, LONG y) {
  switch (style) {
    case HS_HORIZONTAL: return y == 0;
    case HS_VERTICAL: return x == 0;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 0 || y == 0;
    default: return x == y || x + y == 7;
  }
}

// Returns false for a pointer not in the map and for brushes whose hatch value marks them as
// non-hatch.
bool HatchStyleOf(const BRUSHOBJ* brush, ULONG* style) {
  std::lock_guard lock(g_mutex);
  const auto it = Brushes().find(brush);
  if (it == Brushes().end() || it->second.hatch > HS_DIAGCROSS) return false;
  *style = it->second.hatch;
  return true;
}

}  // namespace detail

// A solid brush has no pattern, so BRUSHOBJ_pvGetRbrush returns null for it.
Brush::Brush(ULONG solidIndex) : obj_(NewBrush(solidIndex, nullptr, nullptr)) {}
// The brush borrows the caller's bitmap without owning it, so that bitmap must outlive the brush.
Brush::Brush(const Bitmap& pattern, SURFOBJ* target) : obj_(NewBrush(BRUSH_PATTERN, pattern.Obj(), target)) {}

std::unique_ptr<Brush> Brush::OfColour(uint32_t rgb, SURFOBJ* target) {
  const uint8_t grey = GreyOf(rgb & 0xFFFFFF);
  // Pure black or white needs no screen: solid index 0 is black and 1 is white, following the
  // printer palette.
  if (grey == 0 || grey == 255) return std::unique_ptr<Brush>(new Brush(grey ? 1u : 0u));
  const Screen& screen = detail::ScreenFor(target);
  auto pattern = MakePattern({screen.width, screen.height}, [&](LONG x, LONG y) {
    // The tile is one screen cell. A pixel is black where its grey is below the threshold, so grey
    // 100 against threshold 128 gives black.
    return grey < screen.thresholds[static_cast<size_t>(y) * screen.width + x];
  });
  if (!pattern) return nullptr;
  SURFOBJ* bits = pattern->Obj();
  // The Adopt constructor wraps an object NewBrush has already registered, with the pattern now
  // owned by the record.
  return std::unique_ptr<Brush>(new Brush(Adopt{}, NewBrush(BRUSH_PATTERN, bits, target, std::move(pattern))));
}

std::unique_ptr<Brush> Brush::OfHatch(ULONG style, uint32_t lineRgb, uint32_t backgroundRgb, SURFOBJ* target) {
  if (style > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const uint8_t line = GreyOf(lineRgb & 0xFFFFFF), background = GreyOf(backgroundRgb & 0xFFFFFF);
  // Black and white hatches are the 8 x 8 cell itself; greys need a tile that both the cell and
  // the screen repeat in.
  const bool plain = (line == 0 || line == 255) && (background == 0 || background == 255);
  const Screen& screen = detail::ScreenFor(target);
  // The tile must hold whole copies of both the 8 x 8 cell and the screen. For example, a 6 x 6
  // screen gives lcm(8, 6) = 24, so the tile is 24 x 24.
  const SIZEL size = plain ? SIZEL{8, 8} : SIZEL{std::lcm(8, screen.width), std::lcm(8, screen.height)};
  auto pattern = MakePattern(size, [&](LONG x, LONG y) {
    const uint8_t grey = detail::HatchPixel(style, x % 8, y % 8) ? line : background;
    return grey < screen.thresholds[static_cast<size_t>(y % screen.height) * screen.width + x % screen.width];
  });
  if (!pattern) return nullptr;
  SURFOBJ* bits = pattern->Obj();
  return std::unique_ptr<Brush>(new Brush(
      Adopt{}, NewBrush(BRUSH_PATTERN, bits, target, std::move(pattern), style, lineRgb, backgroundRgb)));
}

// Erasing the record destroys the BRUSHOBJ, its realized storage and any owned pattern, so obj_
// must not be used afterwards.
Brush::~Brush() {
  std::lock_guard lock(g_mutex);
  Brushes().erase(obj_);
}

// Returns null both for unknown brushes and for solid ones.
SURFOBJ* BrushPattern(const BRUSHOBJ* brush) {
  std::lock_guard lock(g_mutex);
  const auto it = Brushes().find(brush);
  return it == Brushes().end() ? nullptr : it->second.pattern;
}

}  // namespace marvo::gdi

extern "C" {

void* BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* brush, ULONG size) {
  std::lock_guard lock(marvo::gdi::g_mutex);
  const auto it = marvo::gdi::Brushes().find(brush);
  if (it == marvo::gdi::Brushes().end() || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    // assign zero-fills the storage. It can throw, and the exception is caught so the C interface
    // reports ERROR_NOT_ENOUGH_MEMORY instead.
    it->second.realized.assign(size, std::byte{0});
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Storing the pointer lets BRUSHOBJ_pvGetRbrush return it afterwards without realizing the brush
  // again.
  brush->pvRbrush = it->second.realized.data();
  return brush->pvRbrush;
}

void* BRUSHOBJ_pvGetRbrush(BRUSHOBJ* brush) {
  if (!brush) return nullptr;
  // Once a brush has been realized, later calls return the same storage at once.
  if (brush->pvRbrush) return brush->pvRbrush;
  SURFOBJ* pattern = nullptr;
  SURFOBJ* target = nullptr;
  ULONG hatch = 0;
  ULONG colours[2];
  {
    std::lock_guard lock(marvo::gdi::g_mutex);
    const auto it = marvo::gdi::Brushes().find(brush);
    if (it == marvo::gdi::Brushes().end() || !it->second.pattern) return nullptr;
    pattern = it->second.pattern;
    target = it->second.target;
    hatch = it->second.hatch;
    std::copy(std::begin(it->second.colours), std::end(it->second.colours), colours);
  }
  const auto* device = marvo::gdi::detail::DeviceFor(target);
  if (!device || !device->realize) return nullptr;
  // The translation object is an XO_TABLE with 2 entries, mapping the pattern's 0 and 1 bits to
  // the brush's colours.
  XLATEOBJ xlate{0, XO_TABLE, 0, 0, 2, colours};
  if (!device->realize(brush, target, pattern, nullptr, &xlate, hatch)) return nullptr;
  // This is null if the driver reported success without allocating through BRUSHOBJ_pvAllocRbrush.
  return brush->pvRbrush;
}

}  // extern "C"
