// Path objects and their enumeration. A path is kept as runs: each run is a start point (for the
// first run of a figure) followed by line ends or Bezier triples.
#include "platform/gdi/path.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace marvo::gdi {
namespace {

struct PathRecord {
  std::unique_ptr<PATHOBJ> obj;
  std::vector<PathRun> runs;
  bool figureOpen = false;  // the last run belongs to a figure that is not ended
  size_t cursor = 0;
};

std::mutex g_mutex;
std::unordered_map<const PATHOBJ*, PathRecord>& Paths() {
  static std::unordered_map<const PATHOBJ*, PathRecord> paths;
  return paths;
}

// The record of a live path; the caller holds g_mutex.
PathRecord* Find(const PATHOBJ* path) {
  const auto it = Paths().find(path);
  return it == Paths().end() ? nullptr : &it->second;
}

void EndFigure(PathRecord& r, bool close) {
  if (!r.figureOpen) return;
  r.runs.back().flags |= PD_ENDSUBPATH | (close ? PD_CLOSEFIGURE : 0);
  r.figureOpen = false;
}

// Appends points to the current figure in a run of the given kind.
void Append(PathRecord& r, bool bezier, std::initializer_list<POINTFIX> points) {
  if (!r.figureOpen) {
    // A drawing call without a start point starts at the last point (or the origin).
    POINTFIX start{0, 0};
    if (!r.runs.empty()) start = r.runs.back().points.back();
    r.runs.push_back({PD_BEGINSUBPATH, {start}});
    r.figureOpen = true;
  }
  PathRun& last = r.runs.back();
  const bool lastIsBezier = last.flags & PD_BEZIERS;
  const bool lastIsStartOnly = (last.flags & PD_BEGINSUBPATH) && last.points.size() == 1;
  if (lastIsStartOnly) {
    if (bezier) last.flags |= PD_BEZIERS;
  } else if (lastIsBezier != bezier) {
    r.runs.push_back({bezier ? PD_BEZIERS : 0, {}});
  }
  r.runs.back().points.insert(r.runs.back().points.end(), points);
  r.obj->cCurves += bezier ? 1 : static_cast<ULONG>(points.size());
  if (bezier) r.obj->fl |= PO_BEZIERS;
}

template <class F>
void WithRecord(const PATHOBJ* path, F f) {
  std::lock_guard lock(g_mutex);
  if (PathRecord* r = Find(path)) f(*r);
}

}  // namespace

Path::Path() {
  auto obj = std::make_unique<PATHOBJ>();
  obj_ = obj.get();
  std::lock_guard lock(g_mutex);
  Paths()[obj_] = PathRecord{std::move(obj), {}, false, 0};
}

Path::~Path() {
  std::lock_guard lock(g_mutex);
  Paths().erase(obj_);
}

void Path::MoveTo(POINTFIX p) {
  WithRecord(obj_, [&](PathRecord& r) {
    EndFigure(r, false);
    r.runs.push_back({PD_BEGINSUBPATH, {p}});
    r.figureOpen = true;
  });
}

void Path::LineTo(POINTFIX p) {
  WithRecord(obj_, [&](PathRecord& r) { Append(r, false, {p}); });
}

void Path::BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end) {
  WithRecord(obj_, [&](PathRecord& r) { Append(r, true, {c1, c2, end}); });
}

void Path::CloseFigure() {
  WithRecord(obj_, [&](PathRecord& r) { EndFigure(r, true); });
}

bool Path::Empty() const {
  bool empty = true;
  WithRecord(obj_, [&](PathRecord& r) { empty = r.runs.empty(); });
  return empty;
}

void Path::CopyMoved(LONG dx, LONG dy, Path& into) const {
  std::vector<PathRun> runs;
  bool open = false;
  FLONG fl = 0;
  ULONG curves = 0;
  WithRecord(obj_, [&](PathRecord& r) {
    runs = r.runs;
    open = r.figureOpen;
    fl = r.obj->fl;
    curves = r.obj->cCurves;
  });
  for (PathRun& run : runs) {
    for (POINTFIX& p : run.points) p = {p.x + FixOf(dx), p.y + FixOf(dy)};
  }
  WithRecord(into.obj_, [&](PathRecord& r) {
    r.runs = std::move(runs);
    r.figureOpen = open;
    r.obj->fl = fl;
    r.obj->cCurves = curves;
  });
}

std::vector<PathRun> RunsOf(PATHOBJ* path) {
  std::vector<PathRun> runs;
  PATHOBJ_vEnumStart(path);
  PATHDATA data{};
  for (bool more = true; more;) {
    more = PATHOBJ_bEnum(path, &data);
    if (data.count > 0) runs.push_back({data.flags, {data.pptfx, data.pptfx + data.count}});
  }
  return runs;
}

}  // namespace marvo::gdi

extern "C" {

void PATHOBJ_vEnumStart(PATHOBJ* path) {
  marvo::gdi::WithRecord(path, [](marvo::gdi::PathRecord& r) { r.cursor = 0; });
}

BOOL PATHOBJ_bEnum(PATHOBJ* path, PATHDATA* data) {
  if (!data) return 0;
  *data = {};
  BOOL more = 0;
  marvo::gdi::WithRecord(path, [&](marvo::gdi::PathRecord& r) {
    if (r.cursor >= r.runs.size()) return;
    marvo::gdi::PathRun& run = r.runs[r.cursor++];
    // A figure still open when the path is read ends with its last run.
    const bool ends = r.cursor == r.runs.size() && r.figureOpen;
    data->flags = run.flags | (ends ? PD_ENDSUBPATH : 0);
    data->count = static_cast<ULONG>(run.points.size());
    data->pptfx = run.points.data();
    more = r.cursor < r.runs.size();
  });
  return more;
}

void PATHOBJ_vGetBounds(PATHOBJ* path, RECTFX* bounds) {
  if (!bounds) return;
  *bounds = {0, 0, 0, 0};
  bool first = true;
  marvo::gdi::WithRecord(path, [&](marvo::gdi::PathRecord& r) {
    for (const marvo::gdi::PathRun& run : r.runs) {
      for (const POINTFIX& p : run.points) {
        if (first) {
          *bounds = {p.x, p.y, p.x, p.y};
          first = false;
        }
        bounds->xLeft = std::min(bounds->xLeft, p.x);
        bounds->yTop = std::min(bounds->yTop, p.y);
        bounds->xRight = std::max(bounds->xRight, p.x);
        bounds->yBottom = std::max(bounds->yBottom, p.y);
      }
    }
  });
}

}  // extern "C"
