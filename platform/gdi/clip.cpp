// Clip regions: the engine's clip objects, their rectangles and their enumeration.
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/engine.h"

namespace marvo::gdi {
namespace {

// The engine's bookkeeping for one CLIPOBJ. The record owns the object, so erasing the entry frees
// it.
struct ClipRecord {
  std::unique_ptr<CLIPOBJ> obj;
  std::vector<RECTL> rects;  // the complex region's rectangles
  // CLIPOBJ_bEnum advances this through enumerated, the copy that CLIPOBJ_cEnumStart makes.
  size_t cursor = 0;         // next rectangle to enumerate
  std::vector<RECTL> enumerated;
};

std::mutex g_mutex;
// This counter starts at 1 so that new clips avoid iUniq 0, which means "do not cache". It is read
// and incremented only under g_mutex.
ULONG g_nextUniq = 1;
std::unordered_map<const CLIPOBJ*, ClipRecord>& Clips() {
  static std::unordered_map<const CLIPOBJ*, ClipRecord> clips;
  return clips;
}

// iUniq is assigned under the lock, so each clip created here gets a fresh value.
CLIPOBJ* NewClip(BYTE complexity, const RECTL& bounds, std::vector<RECTL> rects) {
  auto obj = std::make_unique<CLIPOBJ>();
  obj->rclBounds = bounds;
  obj->iDComplexity = complexity;
  obj->iFComplexity = FC_RECT;
  obj->iMode = TC_RECTANGLES;
  CLIPOBJ* raw = obj.get();
  std::lock_guard lock(g_mutex);
  obj->iUniq = g_nextUniq++;
  Clips()[raw] = ClipRecord{std::move(obj), std::move(rects), 0, {}};
  return raw;
}

// The rectangles a clip object stands for (its bounds unless it is complex).
std::vector<RECTL> RegionOf(const CLIPOBJ* clip) {
  // DC_TRIVIAL and DC_RECT clips read only their own fields and need no lock. A trivial clip from
  // EngCreateClip yields its all-zero bounds.
  if (clip->iDComplexity != DC_COMPLEX) return {clip->rclBounds};
  std::lock_guard lock(g_mutex);
  const auto it = Clips().find(clip);
  return it == Clips().end() ? std::vector<RECTL>{} : it->second.rects;
}

}  // namespace

// The result can be empty or inverted, so callers check it with IsEmpty. For example, {0,0,10,10}
// and {5,5,20,20} give {5,5,10,10}.
RECTL Intersect(const RECTL& a, const RECTL& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Returns the visible parts of target, without empty rectangles. The result is empty when nothing
// is visible.
std::vector<RECTL> ClipRects(const CLIPOBJ* clip, const RECTL& target) {
  std::vector<RECTL> out;
  if (!clip || clip->iDComplexity == DC_TRIVIAL) {
    if (!IsEmpty(target)) out.push_back(target);
    return out;
  }
  for (const RECTL& r : RegionOf(clip)) {
    const RECTL i = Intersect(r, target);
    if (!IsEmpty(i)) out.push_back(i);
  }
  return out;
}

Clip::Clip() : obj_(NewClip(DC_TRIVIAL, {0, 0, 0, 0}, {})) {}
Clip::Clip(const RECTL& rect) : obj_(NewClip(DC_RECT, rect, {})) {}
// The bounds are the union of the non-empty rectangles and stay {0,0,0,0} if there are none. For
// example, {0,0,4,4} and {10,2,12,8} give {0,0,12,8}. The list is stored as given, empty
// rectangles included.
Clip::Clip(const std::vector<RECTL>& rects) : obj_(nullptr) {
  RECTL bounds{0, 0, 0, 0};
  bool first = true;
  for (const RECTL& r : rects) {
    if (IsEmpty(r)) continue;
    bounds = first ? r
                   : RECTL{std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                           std::max(bounds.bottom, r.bottom)};
    first = false;
  }
  obj_ = NewClip(DC_COMPLEX, bounds, rects);
}
// EngDeleteClip erases the record, which frees the CLIPOBJ that obj_ points to.
Clip::~Clip() { EngDeleteClip(obj_); }

}  // namespace marvo::gdi

extern "C" {

CLIPOBJ* EngCreateClip() { return marvo::gdi::NewClip(DC_TRIVIAL, {0, 0, 0, 0}, {}); }

// Erasing a pointer that is not in the map does nothing.
void EngDeleteClip(CLIPOBJ* clip) {
  std::lock_guard lock(marvo::gdi::g_mutex);
  marvo::gdi::Clips().erase(clip);
}

ULONG CLIPOBJ_cEnumStart(CLIPOBJ* clip, BOOL, ULONG, ULONG, ULONG) {
  if (!clip) return 0;
  // RegionOf takes g_mutex itself, so it runs before the lock is taken here. Calling it again
  // restarts the enumeration from a fresh copy of the region.
  std::vector<RECTL> rects = marvo::gdi::RegionOf(clip);
  std::lock_guard lock(marvo::gdi::g_mutex);
  const auto it = marvo::gdi::Clips().find(clip);
  if (it == marvo::gdi::Clips().end()) return 0;
  it->second.enumerated = std::move(rects);
  it->second.cursor = 0;
  return static_cast<ULONG>(it->second.enumerated.size());
}

BOOL CLIPOBJ_bEnum(CLIPOBJ* clip, ULONG size, ULONG* buffer) {
  auto* out = reinterpret_cast<ENUMRECTS*>(buffer);
  // The buffer must hold the count and at least one rectangle.
  if (!clip || !buffer || size < sizeof(ULONG) + sizeof(RECTL)) return 0;
  // For example, size = sizeof(ENUMRECTS) = 4 + 8 × 16 = 132 gives room (132 − 4) / 16 = 8.
  const size_t room = (size - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
  std::lock_guard lock(marvo::gdi::g_mutex);
  const auto it = marvo::gdi::Clips().find(clip);
  if (it == marvo::gdi::Clips().end()) {
    out->c = 0;
    return 0;
  }
  auto& record = it->second;
  ULONG n = 0;
  while (n < room && record.cursor < record.enumerated.size()) out->arcl[n++] = record.enumerated[record.cursor++];
  out->c = n;
  // A call made after the enumeration has ended returns 0 with c = 0.
  return record.cursor < record.enumerated.size() ? 1 : 0;  // true while more follow
}

}  // extern "C"
