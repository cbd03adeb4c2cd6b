/*
 * Draws recorded display-list commands into one band of the page at a time. Each Draw first tests
 * the command's page bounds against the band's area. When they miss, or the clip leaves nothing
 * inside the band, it returns true without drawing. Otherwise it shifts its geometry by the band's
 * top-left corner, builds the band clip and makes brushes for the band's surface. It then hands
 * everything to a single BandTarget call, whose result it returns; a brush that cannot be made
 * returns false.
 */
#include "platform/gdi/draw_commands.h"

#include <algorithm>

namespace marvo::gdi {
namespace {

// Moves all four edges by the same offset, so width and height are kept; with negated band origins
// it turns page coordinates into band coordinates.
RECTL Moved(const RECTL& r, LONG dx, LONG dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The band's clip for a command: the band itself cut by the context's clip, in band
// coordinates; null when nothing of the clip lies in the band.
std::unique_ptr<Clip> BandClip(const BandTarget& band, const ClipRegion& clip) {
  const RECTL area = band.Area();
  // `whole` is the band itself at the origin, so with no context clip the command may paint
  // anywhere in the band.
  const RECTL whole{0, 0, area.right - area.left, area.bottom - area.top};
  if (!clip) return std::make_unique<Clip>(whole);
  std::vector<RECTL> rects;
  for (const RECTL& r : *clip) {
    // Example: band area {0,1000,800,1100} and clip rectangle {10,1050,20,1200} move to
    // {10,50,20,200}, which is cut to {10,50,20,100}.
    const RECTL in = Intersect(Moved(r, -area.left, -area.top), whole);
    if (!IsEmpty(in)) rects.push_back(in);
  }
  // Null tells each Draw to skip this band while still reporting success.
  if (rects.empty()) return nullptr;
  return rects.size() == 1 ? std::make_unique<Clip>(rects[0]) : std::make_unique<Clip>(rects);
}

// Both rectangles are in page coordinates; an empty intersection means the command cannot mark
// this band.
bool Touches(const BandTarget& band, const RECTL& bounds) { return !IsEmpty(Intersect(band.Area(), bounds)); }

}  // namespace

std::unique_ptr<Brush> BrushSpec::Make(SURFOBJ* target) const {
  // A Null kind falls out of the switch and fails with ERROR_INVALID_PARAMETER, so callers test
  // Null() before making a brush.
  switch (kind) {
    case Kind::Hatch: return Brush::OfHatch(hatch, rgb, backgroundRgb, target);
    case Kind::Pattern:
      // A pattern that is missing or not valid returns null here without reaching the error at the
      // end.
      if (!pattern || !pattern->Valid()) return nullptr;
      return std::make_unique<Brush>(*pattern, target);
    case Kind::Solid: return Brush::OfColour(rgb, target);
    case Kind::Null: break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

PathCommand::PathCommand(std::shared_ptr<const Path> path, PenSpec pen, BrushSpec brush, FLONG fillMode, MIX mix,
                         ClipRegion clip)
    : path_(std::move(path)), pen_(std::move(pen)), brush_(std::move(brush)), fillMode_(fillMode), mix_(mix),
      clip_(std::move(clip)) {
  RECTFX b;
  // The path's box is in 28.4 fixed point: shifting right by 4 floors to whole pixels, and the +1
  // on right and bottom makes the box exclusive.
  PATHOBJ_vGetBounds(path_->Obj(), &b);
  const LONG grow = (pen_.Null() ? 0 : pen_.width) + 2;  // miters of wide pens reach further
  // Example: a width-4 pen gives grow 6 and reach 30; a null pen gives 2; widths 0 and 1 give 2
  // and 3 with no widening.
  const LONG reach = pen_.width > 1 ? grow * 5 : grow;
  bounds_ = {(b.xLeft >> 4) - reach, (b.yTop >> 4) - reach, (b.xRight >> 4) + 1 + reach,
             (b.yBottom >> 4) + 1 + reach};
}

bool PathCommand::Draw(BandTarget& band) const {
  const bool stroke = !pen_.Null(), fill = !brush_.Null();
  // Neither stroke nor fill means there is nothing to draw, which counts as success.
  if ((!stroke && !fill) || !Touches(band, bounds_)) return true;
  const auto clip = BandClip(band, clip_);
  if (!clip) return true;
  const RECTL area = band.Area();
  Path moved;
  // The shared path stays in page coordinates; a moved copy is drawn, so the same command serves
  // every band.
  path_->CopyMoved(-area.left, -area.top, moved);

  std::vector<FLOAT_LONG> style;
  for (LONG d : pen_.dashes) {
    FLOAT_LONG v{};
    // FLOAT_LONG is a union: cosmetic pens take dash lengths as integers and geometric pens as
    // floats, matching the LA_GEOMETRIC flag set below.
    if (pen_.Cosmetic()) v.l = d; else v.e = static_cast<float>(d);
    style.push_back(v);
  }
  LINEATTRS line{};
  line.fl = (pen_.Cosmetic() ? 0 : LA_GEOMETRIC) | (style.empty() ? 0 : LA_STYLED);
  line.iJoin = JOIN_ROUND;
  line.iEndCap = ENDCAP_ROUND;
  // Cosmetic pens draw one pixel wide whatever their width; geometric pens use their width in
  // pixels.
  if (pen_.Cosmetic()) line.elWidth.l = 1; else line.elWidth.e = static_cast<float>(pen_.width);
  line.eMiterLimit = 10.0f;
  line.cstyle = static_cast<ULONG>(style.size());
  line.pstyle = style.empty() ? nullptr : style.data();

  std::unique_ptr<Brush> penBrush, fillBrush;
  // Brushes are made for this band's surface, so a failure on any band fails the command.
  if (stroke && !(penBrush = Brush::OfColour(pen_.rgb, band.Surface()))) return false;
  if (fill && !(fillBrush = brush_.Make(band.Surface()))) return false;
  if (stroke && fill) {
    return band.StrokeAndFillPath(moved.Obj(), clip->Obj(), penBrush->Obj(), &line, fillBrush->Obj(), mix_,
                                  fillMode_);
  }
  if (fill) return band.FillPath(moved.Obj(), clip->Obj(), fillBrush->Obj(), mix_, fillMode_);
  return band.StrokePath(moved.Obj(), clip->Obj(), penBrush->Obj(), &line, mix_);
}

bool LineCommand::Draw(BandTarget& band) const {
  // The +1 makes the box cover the end pixels: a line from (5,9) to (2,3) gives {2,3,6,10}.
  const RECTL bounds{std::min(from_.x, to_.x), std::min(from_.y, to_.y), std::max(from_.x, to_.x) + 1,
                     std::max(from_.y, to_.y) + 1};
  if (!Touches(band, bounds)) return true;
  const auto clip = BandClip(band, clip_);
  if (!clip) return true;
  const auto brush = Brush::OfColour(rgb_, band.Surface());
  if (!brush) return false;
  const RECTL area = band.Area();
  return band.LineTo(clip->Obj(), brush->Obj(), {from_.x - area.left, from_.y - area.top},
                     {to_.x - area.left, to_.y - area.top}, mix_);
}

bool TextCommand::Draw(BandTarget& band) const {
  const RECTL& ink = layout_->ink;
  const RECTL& cell = layout_->cell;
  // Ink can reach outside the cells, and the cells carry the opaque background, so the band test
  // uses the box around both.
  const RECTL bounds{std::min(ink.left, cell.left), std::min(ink.top, cell.top), std::max(ink.right, cell.right),
                     std::max(ink.bottom, cell.bottom)};
  if (!Touches(band, bounds)) return true;
  const auto clip = BandClip(band, clip_);
  if (!clip) return true;
  const RECTL area = band.Area();
  // The run is built from the shared layout, shifted into band coordinates.
  TextRun run(layout_, -area.left, -area.top);
  const auto fore = Brush::OfColour(rgb_, band.Surface());
  std::unique_ptr<Brush> opaque;
  // The opaque brush is made only when a background colour was recorded; without it, TextOut gets
  // no background rectangle and no background brush.
  if (!fore || (background_ && !(opaque = Brush::OfColour(*background_, band.Surface())))) return false;
  RECTL opaqueRect = run.Obj()->rclBkGround;
  return band.TextOut(run.Obj(), font_->Obj(), clip->Obj(), opaque ? &opaqueRect : nullptr, fore->Obj(),
                      opaque ? opaque->Obj() : nullptr, R2_COPYPEN);
}

bool PatBltCommand::Draw(BandTarget& band) const {
  if (!Touches(band, rect_)) return true;
  const auto clip = BandClip(band, clip_);
  if (!clip) return true;
  std::unique_ptr<Brush> brush;
  // A null brush is passed on as no brush instead of failing, so the band call still runs.
  if (!brush_.Null() && !(brush = brush_.Make(band.Surface()))) return false;
  const RECTL area = band.Area();
  return band.PatBlt(clip->Obj(), brush ? brush->Obj() : nullptr, Moved(rect_, -area.left, -area.top), rop4_);
}

}  // namespace marvo::gdi
