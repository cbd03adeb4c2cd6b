// The engine's path, line, paint and text services on 1-bit bitmaps.
#include <gtest/gtest.h>

#include "platform/gdi/engine.h"
#include "platform/gdi/font.h"
#include "platform/gdi/path.h"
#include "tests/platform_gdi/engine_fixture.h"

namespace marvo::test {
namespace {

using gdi::Bitmap;
using gdi::Brush;
using gdi::FixOf;
using gdi::Path;
using VectorTest = EngineTest;

// Appends a closed rectangle from whole-pixel corners. The default order goes top-left, top-right,
// bottom-right, bottom-left, which is clockwise with y pointing down. The other order visits the
// same corners in reverse, giving the opposite winding for fill rules.
void AddRect(Path& p, LONG l, LONG t, LONG r, LONG b, bool clockwise = true) {
  p.MoveTo({FixOf(l), FixOf(t)});
  if (clockwise) {
    p.LineTo({FixOf(r), FixOf(t)});
    p.LineTo({FixOf(r), FixOf(b)});
    p.LineTo({FixOf(l), FixOf(b)});
  } else {
    p.LineTo({FixOf(l), FixOf(b)});
    p.LineTo({FixOf(r), FixOf(b)});
    p.LineTo({FixOf(r), FixOf(t)});
  }
  p.CloseFigure();
}

TEST_F(VectorTest, PathIsEnumeratedAsRunsWithBounds) {
  Path p;
  p.MoveTo({0, 0});
  p.LineTo({160, 0});
  p.BezierTo({160, 16}, {16, 160}, {0, 160});
  p.CloseFigure();
  // The move and the line form the first run. The Bezier's three control points form the second,
  // which also carries the end-of-subpath and close flags.
  const auto runs = gdi::RunsOf(p.Obj());
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].flags, PD_BEGINSUBPATH);
  EXPECT_EQ(runs[0].points.size(), 2u);
  EXPECT_EQ(runs[1].flags, PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE);
  EXPECT_EQ(runs[1].points.size(), 3u);
  // Curves are counted per segment: the line and the Bezier make 2.
  EXPECT_EQ(p.Obj()->cCurves, 2u);
  RECTFX b;
  // The bounds come back in the same raw FIX units that the points were given in.
  PATHOBJ_vGetBounds(p.Obj(), &b);
  EXPECT_EQ(b.xRight, 160);
  EXPECT_EQ(b.yBottom, 160);
}

TEST_F(VectorTest, FilledRectangleCoversExactlyItsPixels) {
  Path p;
  AddRect(p, 10, 20, 30, 25);
  ASSERT_TRUE(EngFillPath(page_.Obj(), p.Obj(), nullptr, black_.Obj(), nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
  // Filling excludes the right and bottom edges, so [10, 30) x [20, 25) is entirely black and
  // nothing outside it is.
  EXPECT_EQ(BlackShare(page_, {10, 20, 30, 25}), 1.0);
  EXPECT_EQ(BlackOutside({10, 20, 30, 25}), 0);
}

TEST_F(VectorTest, WindingFillsWhatAlternateLeavesOpen) {
  // An inner square inside an outer one, both drawn the same way round.
  for (FLONG mode : {FP_ALTERNATEMODE, FP_WINDINGMODE}) {
    Fill(page_, 0xFF);
    Path p;
    AddRect(p, 10, 10, 60, 60);
    AddRect(p, 20, 20, 40, 40);
    ASSERT_TRUE(EngFillPath(page_.Obj(), p.Obj(), nullptr, black_.Obj(), nullptr, R2_COPYPEN, mode));
    EXPECT_EQ(BlackShare(page_, {20, 20, 40, 40}), mode == FP_WINDINGMODE ? 1.0 : 0.0);
    // The band between the two squares is filled under both rules.
    EXPECT_EQ(BlackShare(page_, {10, 10, 60, 20}), 1.0);
  }
  // Drawn the other way round, the inner square is a hole under either rule.
  Fill(page_, 0xFF);
  Path p;
  AddRect(p, 10, 10, 60, 60);
  // Reversing the inner square brings its winding count back to 0, so the winding rule also leaves
  // it empty.
  AddRect(p, 20, 20, 40, 40, false);
  ASSERT_TRUE(EngFillPath(page_.Obj(), p.Obj(), nullptr, black_.Obj(), nullptr, R2_COPYPEN, FP_WINDINGMODE));
  EXPECT_EQ(BlackShare(page_, {20, 20, 40, 40}), 0.0);
}

TEST_F(VectorTest, GreyFillHasTheScreensDensityAndFollowsTheBrushOrigin) {
  Path p;
  AddRect(p, 0, 0, 100, 100);
  auto grey = Brush::OfColour(0x808080, page_.Obj());
  ASSERT_NE(grey, nullptr);
  POINTL origin{1, 2};
  ASSERT_TRUE(EngFillPath(page_.Obj(), p.Obj(), nullptr, grey->Obj(), &origin, R2_COPYPEN, FP_ALTERNATEMODE));
  // 100 is a multiple of the 4-pixel screen, so whole cells are covered and mid-grey gives exactly
  // half black.
  EXPECT_DOUBLE_EQ(BlackShare(page_, {0, 0, 100, 100}), 0.5);
  for (LONG y = 0; y < 8; ++y) {
    for (LONG x = 0; x < 8; ++x) {
      // Looks up the threshold shifted by the brush origin, with +4 keeping the index
      // non-negative. For x = 0, y = 0 and origin (1, 2), that is row 2, column 3, index 11. A
      // pixel is black (0) when its threshold exceeds 128.
      const BYTE t = g_screen[((y - origin.y + 4) % 4) * 4 + (x - origin.x + 4) % 4];
      ASSERT_EQ(Pixel(page_, x, y), 128 < t ? 0 : 1) << x << "," << y;
    }
  }
  // Pure black and white stay solid.
  EXPECT_EQ(Brush::OfColour(0x000000, page_.Obj())->Obj()->iSolidColor, 0u);
  EXPECT_EQ(Brush::OfColour(0xFFFFFF, page_.Obj())->Obj()->iSolidColor, 1u);
}

// Rows blackened in column 50 by a horizontal line at y = 50.
int StrokeRows(const Bitmap& page) {
  int rows = 0;
  // Only column 50 is read, so the count measures the line's thickness, not its length.
  for (LONG y = 0; y < page.Height(); ++y) rows += Pixel(page, 50, y) == 0;
  return rows;
}

TEST_F(VectorTest, StrokeHasItsWidth) {
  for (int width = 1; width <= 7; ++width) {
    Fill(page_, 0xFF);
    Path p;
    p.MoveTo({FixOf(10), FixOf(50)});
    p.LineTo({FixOf(90), FixOf(50)});
    LINEATTRS line{};
    line.fl = LA_GEOMETRIC;
    line.iEndCap = ENDCAP_BUTT;
    line.elWidth.e = static_cast<float>(width);
    ASSERT_TRUE(EngStrokePath(page_.Obj(), p.Obj(), nullptr, nullptr, black_.Obj(), nullptr, &line, R2_COPYPEN));
    // A geometric horizontal stroke of width w covers exactly w rows, for both odd and even
    // widths.
    EXPECT_EQ(StrokeRows(page_), width) << width;
    EXPECT_EQ(Pixel(page_, 9, 50), 1) << "butt caps end at the end points";
    EXPECT_EQ(Pixel(page_, 10, 50), 0);
  }
}

TEST_F(VectorTest, CosmeticLinesLeaveTheirLastPixelOut) {
  // From (10, 10) to (20, 15) the line is x-major, so it takes one pixel per step along x. It
  // includes its start pixel and leaves out (20, 15).
  ASSERT_TRUE(EngLineTo(page_.Obj(), nullptr, black_.Obj(), 10, 10, 20, 15, nullptr, R2_COPYPEN));
  EXPECT_EQ(Pixel(page_, 10, 10), 0);
  EXPECT_EQ(Pixel(page_, 20, 15), 1);
  // 10 black pixels out of 10000 gives a share of 0.001.
  EXPECT_EQ(BlackShare(page_, {0, 0, 100, 100}) * 10000, 10);  // one pixel per step along x

  // A line from far off the page to far beyond it costs no more than the page.
  ASSERT_TRUE(EngLineTo(page_.Obj(), nullptr, black_.Obj(), INT32_MIN + 1, 60, INT32_MAX, 60, nullptr, R2_COPYPEN));
  EXPECT_EQ(BlackShare(page_, {0, 60, 100, 61}), 1.0);
  // Without a destination surface the call fails.
  EXPECT_FALSE(EngLineTo(nullptr, nullptr, black_.Obj(), 0, 0, 1, 1, nullptr, R2_COPYPEN));
}

TEST_F(VectorTest, DashesRunAlongTheLine) {
  struct Case {
    bool geometric;
    float width;
    LONG on, off;
    const char* seen;
  };
  // The cosmetic case uses pixels, 3 on and 2 off. The geometric case is 3 wide with 6 on and 4
  // off, in page units.
  const Case cases[] = {
      {false, 1, 3, 2, "###..###..###..###..###..###..###..###.."},  // pixels, last one left out
      {true, 3, 6, 4, "######....######....######....######...."},
  };
  for (const Case& c : cases) {
    Fill(page_, 0xFF);
    Path p;
    // 1000 is a whole number of both cycles (5 and 10), so x = 0 falls at the start of a cycle.
    p.MoveTo({FixOf(-1000), FixOf(30)});  // whole dash cycles before the page: the same phase
    p.LineTo({FixOf(40), FixOf(30)});
    FLOAT_LONG dashes[2];
    if (c.geometric) dashes[0].e = static_cast<float>(c.on), dashes[1].e = static_cast<float>(c.off);
    else dashes[0].l = c.on, dashes[1].l = c.off;
    // The fields in order are: flags, round join, butt caps, width set below, miter limit 10, two
    // style entries, the dash array, and a zero style state.
    LINEATTRS line{LA_STYLED | (c.geometric ? LA_GEOMETRIC : 0), JOIN_ROUND, ENDCAP_BUTT, {}, 10, 2, dashes, {}};
    // A cosmetic width is given as the integer 1 and a geometric width as a float.
    if (c.geometric) line.elWidth.e = c.width; else line.elWidth.l = 1;
    ASSERT_TRUE(EngStrokePath(page_.Obj(), p.Obj(), nullptr, nullptr, black_.Obj(), nullptr, &line, R2_COPYPEN));
    std::string seen;
    for (LONG x = 0; x < 40; ++x) seen += Pixel(page_, x, 30) ? '.' : '#';
    EXPECT_EQ(seen, c.seen) << c.geometric;
    // The line's end pixel at x = 40 stays white.
    EXPECT_EQ(Pixel(page_, 40, 30), 1);
  }
}

TEST_F(VectorTest, MixesCombineWithTheDestination) {
  Path p;
  AddRect(p, 0, 0, 50, 100);
  FillRandom(page_, 7);
  Bitmap before({100, 100}, BMF_1BPP);
  // Copies 16 bytes per row: 100 pixels take 13 bytes, padded to a 32-bit word.
  for (LONG y = 0; y < 100; ++y) std::copy(page_.Line(y), page_.Line(y) + 16, before.Line(y));
  // XOR with black inverts; twice restores.
  ASSERT_TRUE(EngFillPath(page_.Obj(), p.Obj(), nullptr, black_.Obj(), nullptr, R2_NOT, FP_ALTERNATEMODE));
  // The rectangle covers columns 0 to 49, so (3, 3) flips and (60, 3) keeps its value.
  EXPECT_NE(Pixel(page_, 3, 3), Pixel(before, 3, 3));
  EXPECT_EQ(Pixel(page_, 60, 3), Pixel(before, 60, 3));
  ASSERT_TRUE(EngFillPath(page_.Obj(), p.Obj(), nullptr, black_.Obj(), nullptr, R2_NOT, FP_ALTERNATEMODE));
  // Compares the 13 bytes that hold the 100 pixels.
  for (LONG y = 0; y < 100; ++y) ASSERT_TRUE(std::equal(page_.Line(y), page_.Line(y) + 13, before.Line(y)));
  // A mix of 0 is rejected with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(EngFillPath(page_.Obj(), p.Obj(), nullptr, black_.Obj(), nullptr, 0, FP_ALTERNATEMODE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(VectorTest, ClipCutsEveryPrimitive) {
  const RECTL inside{30, 30, 60, 60};
  // Two touching rectangles together cover exactly inside, so every primitive must cope with a
  // clip made of several rectangles.
  gdi::Clip clip(std::vector<RECTL>{{30, 30, 45, 60}, {45, 30, 60, 60}});
  gdi::FontSpec request{"Liberation Sans", -40, 700, false, 0};
  auto font = gdi::Font::Open(request, nullptr);
  ASSERT_NE(font, nullptr);
  gdi::TextRun text(font->Layout(u"WMW", {5, 20}), 0, 0);
  LINEATTRS wide{LA_GEOMETRIC, JOIN_ROUND, ENDCAP_ROUND, {}, 10, 0, nullptr, {}};
  wide.elWidth.e = 9;
  Path p;
  AddRect(p, 5, 5, 95, 95);
  Path diagonal;
  diagonal.MoveTo({0, 0});
  diagonal.LineTo({FixOf(99), FixOf(99)});
  using Draw = std::function<BOOL()>;
  // Each primitive reaches beyond inside, so the clip has to cut off its outer part and still let
  // ink through.
  const std::pair<const char*, Draw> primitives[] = {
      {"fill", [&] { return EngFillPath(page_.Obj(), p.Obj(), clip.Obj(), black_.Obj(), nullptr, R2_COPYPEN, 1); }},
      {"stroke", [&] {
         return EngStrokePath(page_.Obj(), diagonal.Obj(), clip.Obj(), nullptr, black_.Obj(), nullptr, &wide,
                            R2_COPYPEN);
       }},
      {"line", [&] { return EngLineTo(page_.Obj(), clip.Obj(), black_.Obj(), 0, 0, 99, 99, nullptr, R2_COPYPEN); }},
      {"paint", [&] { return EngPaint(page_.Obj(), clip.Obj(), black_.Obj(), nullptr, R2_COPYPEN); }},
      {"text", [&] {
         return EngTextOut(page_.Obj(), text.Obj(), font->Obj(), clip.Obj(), nullptr, nullptr, black_.Obj(), nullptr,
                           nullptr, R2_COPYPEN);
       }},
  };
  for (const auto& [name, draw] : primitives) {
    Fill(page_, 0xFF);
    ASSERT_TRUE(draw()) << name;
    EXPECT_EQ(BlackOutside(inside), 0) << name;
    EXPECT_GT(BlackShare(page_, inside), 0.0) << name;
  }
}

TEST_F(VectorTest, ArialFallsBackToLiberationSans) {
  const std::pair<const char*, const char*> faces[] = {
      {"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"}};
  for (const auto& [face, family] : faces) {
    auto font = gdi::Font::Open({face, -30, 400, false, 0}, nullptr);
    ASSERT_NE(font, nullptr) << face;
    // Each requested face opens as its Liberation family.
    EXPECT_EQ(font->Family(), family);
  }
  std::string error;
  // A height of 0 opens no font and fills in the error text.
  EXPECT_EQ(gdi::Font::Open({"Arial", 0, 400, false, 0}, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST_F(VectorTest, TextInksInsideItsCellOnly) {
  auto font = gdi::Font::Open({"Arial", -40, 400, false, 0}, nullptr);
  ASSERT_NE(font, nullptr);
  const SIZEL extent = font->Extent(u"Hello");
  auto layout = font->Layout(u"Hello", {10, 20});
  EXPECT_EQ(layout->cell.left, 10);
  EXPECT_EQ(layout->cell.top, 20);
  // The layout cell starts at the requested point and has the size Extent reports.
  EXPECT_EQ(layout->cell.right - layout->cell.left, extent.cx);
  EXPECT_EQ(layout->cell.bottom - layout->cell.top, extent.cy);
  EXPECT_GT(extent.cy, 40);  // the cell holds the em and the line's leading
  gdi::TextRun text(layout, 0, 0);
  ASSERT_TRUE(EngTextOut(page_.Obj(), text.Obj(), font->Obj(), nullptr, nullptr, nullptr, black_.Obj(), nullptr,
                         nullptr, R2_COPYPEN));
  // Nothing is drawn outside the cell.
  EXPECT_EQ(BlackOutside(layout->cell), 0);
  const RECTL ink = InkBounds();
  EXPECT_LT(ink.left, 15);                  // "H" starts near the left edge
  EXPECT_GT(ink.bottom - ink.top, 25);      // capitals about 0.7 em tall
  EXPECT_GT(BlackShare(page_, layout->cell), 0.05);
}

// The rows of the page that are black all the way from x = from to x = to.
std::vector<LONG> SolidRows(const Bitmap& page, LONG from, LONG to) {
  std::vector<LONG> rows;
  for (LONG y = 0; y < page.Height(); ++y) {
    bool solid = true;
    // A row counts only if every pixel in [from, to) is black.
    for (LONG x = from; x < to && solid; ++x) solid = Pixel(page, x, y) == 0;
    if (solid) rows.push_back(y);
  }
  return rows;
}

TEST_F(VectorTest, UnderlineAndStrikeOutRunAlongTheText) {
  // Thin letters with gaps between them: only a bar makes a row solid across them.
  for (const auto& [underline, strikeOut] : {std::pair{false, false}, {true, false}, {false, true}}) {
    Fill(page_, 0xFF);
    gdi::FontSpec request{"Arial", -40, 400, false, 0};
    request.underline = underline;
    request.strikeOut = strikeOut;
    auto font = gdi::Font::Open(request, nullptr);
    ASSERT_NE(font, nullptr);
    const SIZEL extent = font->Extent(u"iiii");
    auto layout = font->Layout(u"iiii", {10, 10});
    gdi::TextRun text(layout, 0, 0);
    ASSERT_TRUE(EngTextOut(page_.Obj(), text.Obj(), font->Obj(), nullptr, nullptr, nullptr, black_.Obj(), nullptr,
                           nullptr, R2_COPYPEN));
    // The range stops one pixel short of the cell at each end.
    const auto rows = SolidRows(page_, 11, 10 + extent.cx - 1);
    if (!underline && !strikeOut) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(rows.size(), 4u) << "a bar a few pixels thick";
    // The baseline is the y of the first glyph's position.
    const LONG baseline = layout->positions[0].ptl.y;
    if (underline) {
      // An underline lies at or below the baseline. A strike-out lies between 5 and 25 pixels
      // above it for this 40-pixel em.
      EXPECT_GE(rows.front(), baseline);
    } else {
      EXPECT_LT(rows.back(), baseline - 5);
      EXPECT_GT(rows.front(), baseline - 25);
    }
  }
}

TEST_F(VectorTest, TextTurnsWithItsEscapement) {
  // An escapement of 900 tenths of a degree turns the text by 90 degrees.
  auto font = gdi::Font::Open({"Arial", -30, 700, false, 900}, nullptr);
  ASSERT_NE(font, nullptr);
  auto layout = font->Layout(u"Turned", {10, 95});
  gdi::TextRun text(layout, 0, 0);
  ASSERT_TRUE(EngTextOut(page_.Obj(), text.Obj(), font->Obj(), nullptr, nullptr, nullptr, black_.Obj(), nullptr,
                         nullptr, R2_COPYPEN));
  const RECTL ink = InkBounds();
  EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left)) << "the text runs upwards";
  // Starting from (10, 95), the turned text rises from the baseline point and stays right of x =
  // 10.
  EXPECT_LE(ink.bottom, 95);
  EXPECT_GE(ink.left, 10);
  EXPECT_EQ(BlackOutside(layout->cell), 0);
}

TEST_F(VectorTest, EngineHatchesTileFromTheBrushOrigin) {
  auto hatch = Brush::OfHatch(gdi::HS_HORIZONTAL, 0x000000, 0xFFFFFF, page_.Obj());
  ASSERT_NE(hatch, nullptr);
  gdi::Clip clip(RECTL{0, 0, 40, 40});
  POINTL origin{0, 3};
  ASSERT_TRUE(EngPaint(page_.Obj(), clip.Obj(), hatch->Obj(), &origin, R2_COPYPEN));
  // Horizontal hatch lines fall every 8 rows starting from the origin's y of 3, giving rows 3, 11,
  // 19 and so on. Rows 0 to 2 give a non-zero negative remainder, so they stay white.
  for (LONG y = 0; y < 40; ++y) EXPECT_EQ(Pixel(page_, 17, y), (y - 3) % 8 == 0 ? 0 : 1) << y;
  // A hatch style that the brush does not accept yields no brush.
  EXPECT_EQ(Brush::OfHatch(6, 0, 0xFFFFFF, page_.Obj()), nullptr);

  // Grey lines on a black background: the lines half-toned, the rest solid.
  auto grey = Brush::OfHatch(gdi::HS_VERTICAL, 0x808080, 0x000000, page_.Obj());
  ASSERT_NE(grey, nullptr);
  // With no clip and no origin the whole page is painted, and the hatch lines are anchored at
  // column 0.
  ASSERT_TRUE(EngPaint(page_.Obj(), nullptr, grey->Obj(), nullptr, R2_COPYPEN));
  // Column 16 lies on a vertical line and is half-toned grey. Columns 17 to 23 are background and
  // solid black.
  EXPECT_DOUBLE_EQ(BlackShare(page_, {16, 0, 17, 96}), 0.5);
  EXPECT_EQ(BlackShare(page_, {17, 0, 24, 96}), 1.0);
}

}  // namespace
}  // namespace marvo::test
