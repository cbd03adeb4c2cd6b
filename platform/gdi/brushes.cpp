// Brush objects: solid colours and 1-bit patterns, and the driver's realized form of a pattern.
#include <mutex>
#include <unordered_map>

#include "platform/gdi/engine.h"
#include "platform/gdi/engine_state.h"

namespace marvo::gdi {
namespace {

struct BrushRecord {
  std::unique_ptr<BRUSHOBJ> obj;
  SURFOBJ* pattern = nullptr;  // null for a solid colour
  SURFOBJ* target = nullptr;   // the surface the brush draws on, for realization
  std::vector<std::byte> realized;
};

std::mutex g_mutex;
std::unordered_map<const BRUSHOBJ*, BrushRecord>& Brushes() {
  static std::unordered_map<const BRUSHOBJ*, BrushRecord> brushes;
  return brushes;
}

BRUSHOBJ* NewBrush(ULONG solid, SURFOBJ* pattern, SURFOBJ* target) {
  auto obj = std::make_unique<BRUSHOBJ>();
  obj->iSolidColor = solid;
  BRUSHOBJ* raw = obj.get();
  std::lock_guard lock(g_mutex);
  Brushes()[raw] = BrushRecord{std::move(obj), pattern, target, {}};
  return raw;
}

}  // namespace

Brush::Brush(ULONG solidIndex) : obj_(NewBrush(solidIndex, nullptr, nullptr)) {}
Brush::Brush(const Bitmap& pattern, SURFOBJ* target) : obj_(NewBrush(BRUSH_PATTERN, pattern.Obj(), target)) {}
Brush::~Brush() {
  std::lock_guard lock(g_mutex);
  Brushes().erase(obj_);
}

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
    it->second.realized.assign(size, std::byte{0});
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  brush->pvRbrush = it->second.realized.data();
  return brush->pvRbrush;
}

void* BRUSHOBJ_pvGetRbrush(BRUSHOBJ* brush) {
  if (!brush) return nullptr;
  if (brush->pvRbrush) return brush->pvRbrush;
  SURFOBJ* pattern = nullptr;
  SURFOBJ* target = nullptr;
  {
    std::lock_guard lock(marvo::gdi::g_mutex);
    const auto it = marvo::gdi::Brushes().find(brush);
    if (it == marvo::gdi::Brushes().end() || !it->second.pattern) return nullptr;
    pattern = it->second.pattern;
    target = it->second.target;
  }
  const auto* device = marvo::gdi::detail::DeviceFor(target);
  if (!device || !device->realize) return nullptr;
  // Hatch index 6 and above: a pattern brush (0..5 are the hatch styles).
  if (!device->realize(brush, target, pattern, nullptr, nullptr, 6)) return nullptr;
  return brush->pvRbrush;
}

}  // extern "C"
