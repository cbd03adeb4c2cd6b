#pragma once
// Path objects: figures of lines and cubic Bezier curves in 28.4 fixed point, built by the host
// and handed to the path hooks, which read them back through PATHOBJ_bEnum.
#include <vector>

#include "platform/gdi/ddi.h"

namespace marvo::gdi {

constexpr FIX FixOf(LONG pixels) { return pixels * 16; }

class Path {
 public:
  Path();
  ~Path();
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  // Starts a new figure at p (an unfinished one stays open).
  void MoveTo(POINTFIX p);
  void LineTo(POINTFIX p);
  void BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end);
  // Closes the current figure back to its start.
  void CloseFigure();

  bool Empty() const;
  // The same figures moved by (dx, dy) pixels, on `into` (which must be empty).
  void CopyMoved(LONG dx, LONG dy, Path& into) const;
  PATHOBJ* Obj() const { return obj_; }

 private:
  PATHOBJ* obj_;
};

// The runs of a path object, as PATHOBJ_bEnum gives them.
struct PathRun {
  FLONG flags;
  std::vector<POINTFIX> points;
};
std::vector<PathRun> RunsOf(PATHOBJ* path);

}  // namespace marvo::gdi
