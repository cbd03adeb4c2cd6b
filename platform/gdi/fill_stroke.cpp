// Paths, lines and paint on 1-bit bitmaps. Fills and geometric (wide) lines are rasterized by
// Cairo; cosmetic lines are one pixel wide and stepped pixel by pixel as the printer-driver
// interface defines them (the last pixel of each line left out, dashes counted in pixels).
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/coverage.h"
#include "platform/gdi/path.h"
#include "platform/gdi/pixels.h"

namespace marvo::gdi {
namespace {

using detail::DrawCoverage;
using detail::MarkPixel;
using detail::PaintWithCairo;

// Sets the thread's last error and returns false, so failing paths can end with a single `return
// Fail(...)`.
bool Fail(uint32_t error) {
  SetLastError(error);
  return false;
}

// FIX values are 28.4 fixed point. Px gives exact pixels, and Round gives the nearest pixel with
// halves rounded up: 24 (1.5 px) gives 2, 23 gives 1, and -24 gives -1.
double Px(FIX v) { return v / 16.0; }
LONG Round(FIX v) { return (v + 8) >> 4; }

// Replays the path runs into Cairo's current path. A run without PD_BEGINSUBPATH carries on from
// Cairo's current point. Bezier runs take control points in threes, and any one or two left over
// are dropped. A figure is closed only when its last run has both PD_ENDSUBPATH and
// PD_CLOSEFIGURE.
void AddToCairo(cairo_t* cr, const std::vector<PathRun>& runs) {
  for (const PathRun& run : runs) {
    const auto& p = run.points;
    size_t i = 0;
    if (run.flags & PD_BEGINSUBPATH) {
      cairo_move_to(cr, Px(p[0].x), Px(p[0].y));
      i = 1;
    }
    if (run.flags & PD_BEZIERS) {
      for (; i + 3 <= p.size(); i += 3) {
        cairo_curve_to(cr, Px(p[i].x), Px(p[i].y), Px(p[i + 1].x), Px(p[i + 1].y), Px(p[i + 2].x), Px(p[i + 2].y));
      }
    } else {
      for (; i < p.size(); ++i) cairo_line_to(cr, Px(p[i].x), Px(p[i].y));
    }
    if ((run.flags & PD_ENDSUBPATH) && (run.flags & PD_CLOSEFIGURE)) cairo_close_path(cr);
  }
}

// Shifting by 4 floors each FIX edge to a pixel, and the +1 makes right and bottom exclusive. For
// example, xLeft 40 (2.5 px) and xRight 72 (4.5 px) with grow 1 give columns [1, 6).
RECTL BoundsOf(PATHOBJ* path, LONG grow) {
  RECTFX b;
  PATHOBJ_vGetBounds(path, &b);
  return {(b.xLeft >> 4) - grow, (b.yTop >> 4) - grow, (b.xRight >> 4) + 1 + grow, (b.yBottom >> 4) + 1 + grow};
}

// ---- Cosmetic lines ----

// The figures of a path as pixel polylines, curves flattened.
struct Polyline {
  // Pixel vertices in drawing order. The first vertex is where the figure starts.
  std::vector<POINTL> points;
  // Set when the figure's last run both ends it and closes it; StrokeCosmetic then adds the
  // segment back to the start.
  bool closed = false;
};

// Pushes the curve's points after `a` but not `a` itself, which the caller already holds. Points
// are computed in FIX units and only then rounded to pixels.
void FlattenBezier(POINTFIX a, POINTFIX b, POINTFIX c, POINTFIX d, std::vector<POINTL>& out) {
  const double length = std::hypot(Px(b.x - a.x), Px(b.y - a.y)) + std::hypot(Px(c.x - b.x), Px(c.y - b.y)) +
                        std::hypot(Px(d.x - c.x), Px(d.y - c.y));
  // About one point for every 2 pixels of control-polygon length, kept between 1 and 1024. A
  // 10-pixel polygon gives 5 points, at t = 0.2, 0.4, 0.6, 0.8 and 1.0.
  const int steps = std::clamp(static_cast<int>(length / 2), 1, 1024);
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps, u = 1 - t;
    const double x = u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x;
    const double y = u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y;
    out.push_back({Round(static_cast<FIX>(std::lround(x))), Round(static_cast<FIX>(std::lround(y)))});
  }
}

// `last` carries the previous run's end point across runs, so a curve run that continues a figure
// starts from the right place. A first run without PD_BEGINSUBPATH starts its figure at (0, 0).
std::vector<Polyline> PolylinesOf(const std::vector<PathRun>& runs) {
  std::vector<Polyline> lines;
  POINTFIX last{0, 0};
  for (const PathRun& run : runs) {
    const auto& p = run.points;
    size_t i = 0;
    if ((run.flags & PD_BEGINSUBPATH) || lines.empty()) {
      lines.push_back({});
      if (run.flags & PD_BEGINSUBPATH) {
        last = p[0];
        i = 1;
      }
      lines.back().points.push_back({Round(last.x), Round(last.y)});
    }
    auto& out = lines.back().points;
    if (run.flags & PD_BEZIERS) {
      for (; i + 3 <= p.size(); i += 3) {
        FlattenBezier(last, p[i], p[i + 1], p[i + 2], out);
        last = p[i + 2];
      }
    } else {
      for (; i < p.size(); ++i) {
        out.push_back({Round(p[i].x), Round(p[i].y)});
        last = p[i];
      }
    }
    if ((run.flags & PD_ENDSUBPATH) && (run.flags & PD_CLOSEFIGURE)) lines.back().closed = true;
  }
  return lines;
}

// Which pixels along a cosmetic line are drawn: the dash lengths, on first (off first with
// LA_STARTGAP), counted on across lines; everything when the line is not styled.
class Style {
 public:
  // With no line attributes, or an unstyled line, dashes_ stays empty and every pixel is drawn.
  // Dash lengths below 1 count as 1, so the pattern always advances.
  explicit Style(const LINEATTRS* line) {
    if (!line) return;
    if (line->fl & LA_ALTERNATE) {
      dashes_ = {1, 1};
    } else if ((line->fl & LA_STYLED) && line->pstyle && line->cstyle > 0) {
      for (ULONG i = 0; i < line->cstyle; ++i) dashes_.push_back(std::max<LONG>(1, line->pstyle[i].l));
    }
    gapFirst_ = line->fl & LA_STARTGAP;
  }
  // Returns whether the current pixel is on, then advances. Even entries are on, unless gapFirst_
  // flips that. An odd dash count runs through the list twice so on and off keep alternating. For
  // example, {2, 1, 1} gives 2 on, 1 off, 1 on, 2 off, 1 on, 1 off.
  bool Next() {
    if (dashes_.empty()) return true;
    const bool on = (index_ % 2 == 0) != gapFirst_;
    if (++done_ >= dashes_[index_ % dashes_.size()]) {
      done_ = 0;
      index_ = (index_ + 1) % (dashes_.size() % 2 ? 2 * dashes_.size() : dashes_.size());
    }
    return on;
  }
  // Moves on by n pixels.
  void Skip(int64_t n) {
    // Reduces n modulo one full cycle first, so a skip of billions of pixels costs at most one
    // pass over the cycle. For example, with {3, 2} at the start, Skip(12) leaves 2 pixels into
    // the first dash.
    if (dashes_.empty() || n <= 0) return;
    const size_t cycle = dashes_.size() % 2 ? 2 * dashes_.size() : dashes_.size();
    int64_t length = 0;
    for (size_t i = 0; i < cycle; ++i) length += dashes_[i % dashes_.size()];
    n %= length;
    while (n > 0) {
      const int64_t left = dashes_[index_ % dashes_.size()] - done_;
      if (n < left) {
        done_ += static_cast<LONG>(n);
        return;
      }
      n -= left;
      done_ = 0;
      index_ = (index_ + 1) % cycle;
    }
  }

 private:
  // Dash lengths in pixels. An empty list means a solid line.
  std::vector<LONG> dashes_;
  bool gapFirst_ = false;
  // Position within the cycle; it can reach twice the list size for odd counts.
  size_t index_ = 0;
  // Pixels already taken from the current dash.
  LONG done_ = 0;
};

// Steps from a to b, leaving b out: one pixel for each step along the longer axis, the other
// axis rounded (halves towards a). Only the steps that can land in `limit` are taken, so a line
// far longer than the page costs no more than the page; the style still counts them all.
void StepLine(POINTL a, POINTL b, const RECTL& limit, Style& style, std::vector<POINTL>& out) {
  // The differences are 64-bit, so lines between extreme LONG coordinates cannot overflow.
  const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
  const int64_t n = std::max(std::abs(dx), std::abs(dy));
  // A zero-length line draws nothing and leaves the style where it was.
  if (n == 0) return;
  // Ties go to the x axis, so exact diagonals step along x.
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int64_t start = xMajor ? a.x : a.y, step = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const int64_t lo = xMajor ? limit.left : limit.top, hi = xMajor ? limit.right : limit.bottom;
  // Steps i with start + step * i in [lo, hi).
  const int64_t from = std::clamp<int64_t>(step > 0 ? lo - start : start - hi + 1, 0, n);
  // For example, a line stepping down from 50 with limit rows [0, 100) and n = 80 gives from 0 and
  // to 51, which covers major values 50 down to 0.
  const int64_t to = std::clamp<int64_t>(step > 0 ? hi - start : start - lo + 1, 0, n);
  const int64_t minor = xMajor ? dy : dx, minorStart = xMajor ? a.y : a.x;
  // Advances the dash pattern past the steps outside the limit, so dashes keep the same phase
  // whether or not the line is cut off.
  style.Skip(from);
  for (int64_t i = from; i < to; ++i) {
    // Computes i·|minor|/n with exact halves rounded towards a. With n = 4 and minor = 2, step 1
    // gives 0 and step 3 gives 1. The 128-bit product covers coordinates near the LONG limits.
    const __int128 offset = (static_cast<__int128>(2) * i * std::abs(minor) + n - 1) / (2 * n);
    const int64_t m = minorStart + (minor < 0 ? -static_cast<int64_t>(offset) : static_cast<int64_t>(offset));
    const int64_t major = start + step * i;
    const POINTL p = xMajor ? POINTL{static_cast<LONG>(major), static_cast<LONG>(m)}
                            : POINTL{static_cast<LONG>(m), static_cast<LONG>(major)};
    // Next is called for every step even when the pixel falls outside the limit, so the pattern
    // stays in step.
    if (style.Next() && p.y >= limit.top && p.y < limit.bottom && p.x >= limit.left && p.x < limit.right) {
      out.push_back(p);
    }
  }
  // Counts the steps past the limit, so the next line of the figure continues the pattern.
  style.Skip(n - std::max(from, to));
}

// An empty list draws nothing and succeeds. Otherwise the coverage bounds are the pixels' bounding
// box, with right and bottom exclusive.
bool DrawPixels(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, const POINTL* origin, MIX mix,
                const std::vector<POINTL>& pixels) {
  if (pixels.empty()) return true;
  RECTL bounds{pixels[0].x, pixels[0].y, pixels[0].x + 1, pixels[0].y + 1};
  for (const POINTL& p : pixels) {
    bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x + 1),
              std::max(bounds.bottom, p.y + 1)};
  }
  return DrawCoverage(so, clip, bounds, brush, origin, mix, [&](const RECTL& strip, const Bitmap& mask) {
    for (const POINTL& p : pixels) {
      // Marks the pixels whose row falls in the current strip, at strip-relative coordinates.
      if (p.y >= strip.top && p.y < strip.bottom) MarkPixel(mask, p.x - strip.left, p.y - strip.top);
    }
    return true;
  });
}

// One Style serves every segment of every figure, so dashes run on across joints and figures.
bool StrokeCosmetic(SURFOBJ* so, const std::vector<PathRun>& runs, CLIPOBJ* clip, BRUSHOBJ* brush,
                    const POINTL* origin, const LINEATTRS* line, MIX mix) {
  Style style(line);
  std::vector<POINTL> pixels;
  for (Polyline& figure : PolylinesOf(runs)) {
    if (figure.closed) figure.points.push_back(figure.points.front());
    for (size_t i = 1; i < figure.points.size(); ++i) {
      StepLine(figure.points[i - 1], figure.points[i], detail::DrawableArea(so, clip), style, pixels);
    }
  }
  // Set semantics: a pixel two lines cross is drawn once.
  std::sort(pixels.begin(), pixels.end(), [](POINTL a, POINTL b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  // The sort is by row then column, so equal pixels end up adjacent for unique.
  pixels.erase(std::unique(pixels.begin(), pixels.end(), [](POINTL a, POINTL b) { return a.x == b.x && a.y == b.y; }),
               pixels.end());
  return DrawPixels(so, clip, brush, origin, mix, pixels);
}

// ---- Geometric lines and fills ----

bool StrokeGeometric(SURFOBJ* so, PATHOBJ* path, const std::vector<PathRun>& runs, CLIPOBJ* clip, BRUSHOBJ* brush,
                     const POINTL* origin, const LINEATTRS& line, MIX mix) {
  // A wide line's margin is its full width, multiplied by the miter limit for miter joins, plus 2
  // pixels. A width of 4 with a limit of 10 gives 42 with miter joins and 6 otherwise.
  const double width = line.elWidth.e;
  const double miter = std::max(1.0f, line.eMiterLimit);
  const LONG grow = static_cast<LONG>(std::ceil(width * (line.iJoin == JOIN_MITER ? miter : 1.0))) + 2;
  std::vector<double> dashes;
  if ((line.fl & LA_STYLED) && line.pstyle) {
    // Negative dash lengths are treated as 0.
    for (ULONG i = 0; i < line.cstyle; ++i) dashes.push_back(std::max(0.0f, line.pstyle[i].e));
  }
  return DrawCoverage(so, clip, BoundsOf(path, grow), brush, origin, mix, [&](const RECTL& strip, const Bitmap& mask) {
    return PaintWithCairo(strip, mask, [&](cairo_t* cr) {
      cairo_set_line_width(cr, width);
      // End caps other than butt and square are drawn round, and joins other than miter and bevel
      // are drawn round.
      cairo_set_line_cap(cr, line.iEndCap == ENDCAP_BUTT     ? CAIRO_LINE_CAP_BUTT
                             : line.iEndCap == ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                             : CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, line.iJoin == JOIN_MITER   ? CAIRO_LINE_JOIN_MITER
                              : line.iJoin == JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                                         : CAIRO_LINE_JOIN_ROUND);
      cairo_set_miter_limit(cr, miter);
      if (!dashes.empty()) {
        // With LA_STARTGAP, the dash offset is the first dash's length, so the stroke begins in
        // the first gap.
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()),
                       (line.fl & LA_STARTGAP) ? dashes[0] : 0.0);
      }
      AddToCairo(cr, runs);
      cairo_stroke(cr);
    });
  });
}

bool IsGeometric(const LINEATTRS* line) { return line && (line->fl & LA_GEOMETRIC) && line->elWidth.e > 1.0f; }

bool Stroke(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, const POINTL* origin, const LINEATTRS* line,
            MIX mix) {
  if (!detail::IsDrawable1Bit(so) || !path || !brush) return Fail(ERROR_INVALID_PARAMETER);
  const std::vector<PathRun> runs = RunsOf(path);
  if (IsGeometric(line)) return StrokeGeometric(so, path, runs, clip, brush, origin, *line, mix);
  return StrokeCosmetic(so, runs, clip, brush, origin, line, mix);
}

// FP_WINDINGMODE selects the nonzero rule; anything else fills even-odd. The coverage bounds get a
// one-pixel margin around the path.
bool Fill(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, const POINTL* origin, MIX mix, FLONG options) {
  if (!path || !brush) return Fail(ERROR_INVALID_PARAMETER);
  const std::vector<PathRun> runs = RunsOf(path);
  const bool winding = options & FP_WINDINGMODE;
  return DrawCoverage(so, clip, BoundsOf(path, 1), brush, origin, mix, [&](const RECTL& strip, const Bitmap& mask) {
    return PaintWithCairo(strip, mask, [&](cairo_t* cr) {
      cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      AddToCairo(cr, runs);
      cairo_fill(cr);
    });
  });
}

}  // namespace
}  // namespace marvo::gdi

extern "C" {

// The transform is not used, because path coordinates are already device pixels.
BOOL EngStrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ*, BRUSHOBJ* brush, POINTL* brushOrigin,
                   LINEATTRS* line, MIX mix) {
  return marvo::gdi::Stroke(so, path, clip, brush, brushOrigin, line, mix) ? 1 : 0;
}

BOOL EngFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options) {
  return marvo::gdi::Fill(so, path, clip, brush, brushOrigin, mix, options) ? 1 : 0;
}

// Fills first so the outline lands on top of the fill. If the fill fails, the stroke is not drawn.
BOOL EngStrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ*, BRUSHOBJ* stroke, LINEATTRS* line,
                          BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) {
  return marvo::gdi::Fill(so, path, clip, fill, brushOrigin, mix, options) &&
                 marvo::gdi::Stroke(so, path, clip, stroke, brushOrigin, line, mix)
             ? 1
             : 0;
}

// Always a solid one-pixel line with (x2, y2) left out. The bounds rectangle is not used, and the
// brush is tiled from a null origin.
BOOL EngLineTo(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, RECTL*, MIX mix) {
  if (!marvo::gdi::detail::IsDrawable1Bit(so) || !brush) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  marvo::gdi::Style solid(nullptr);
  std::vector<POINTL> pixels;
  marvo::gdi::StepLine({x1, y1}, {x2, y2}, marvo::gdi::detail::DrawableArea(so, clip), solid, pixels);
  return marvo::gdi::DrawPixels(so, clip, brush, nullptr, mix, pixels) ? 1 : 0;
}

// The mask is set over the whole surface, so only the clip decides which pixels the brush paints.
BOOL EngPaint(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
  if (!marvo::gdi::detail::IsDrawable1Bit(so)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const RECTL whole{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
  return marvo::gdi::detail::DrawCoverage(so, clip, whole, brush, brushOrigin, mix,
                                          [](const RECTL&, const marvo::gdi::Bitmap& mask) {
                                            for (LONG y = 0; y < mask.Height(); ++y) {
                                              std::fill_n(mask.Line(y), mask.Obj()->lDelta, BYTE{0xFF});
                                            }
                                            return true;
                                          })
             ? 1
             : 0;
}

}  // extern "C"
