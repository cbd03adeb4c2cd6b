// The application's drawing calls on a printer device context, printed band by band through the
// test rendering library.
#include "platform/gdi/drawing_calls.h"

#include "base/utf16.h"
#include "tests/platform_gdi/test_driver_fixture.h"

namespace marvo::test {
namespace {

// Page size in pixels the tests expect from the library; At indexes pages row by row with the
// width.
constexpr LONG kWidth = 200, kHeight = 150;

// Each Print makes its own device context, document and single page, so tests can compare whole
// pages byte for byte.
class DrawingCalls : public TestDriverTest {
 protected:
  // Prints one page drawn by `draw` with the configuration and returns its black counts.
  std::vector<uint8_t> Print(const TestDriverConfig& config, const std::function<void(HDC)>& draw) {
    // The settings vector stays alive across CreateDCW, which reads it as a DEVMODEW.
    const auto settings = TestSettings(config);
    const std::u16string library = Utf8ToUtf16(MARVO_TEST_DRIVER);
    HDC dc = CreateDCW(library.c_str(), u"Marvo", nullptr, reinterpret_cast<const DEVMODEW*>(settings.data()));
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return {};
    // Clears the pages of earlier prints in the same test, so the size check at the end sees only
    // this one.
    log_->pages.clear();
    DOCINFOW info{sizeof(DOCINFOW), u"Drawing", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &info), 0);
    EXPECT_GT(StartPage(dc), 0);
    draw(dc);
    EXPECT_GT(EndPage(dc), 0) << GetLastError();
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    // Anything but exactly one page comes back empty, which callers catch with
    // ASSERT_FALSE(page.empty()).
    return log_->pages.size() == 1 ? log_->pages[0] : std::vector<uint8_t>{};
  }
  std::vector<uint8_t> Print(const std::function<void(HDC)>& draw) { return Print(TestDriverConfig{}, draw); }
};

// Row-major lookup: for example (33, 10) is index 10 * 200 + 33 = 2033. The row is widened to
// size_t before the multiplication.
int At(const std::vector<uint8_t>& page, LONG x, LONG y) { return page[static_cast<size_t>(y) * kWidth + x]; }

// Counts the nonzero pixels of the half-open rectangle: left and top are inclusive, right and
// bottom exclusive.
int BlackIn(const std::vector<uint8_t>& page, const RECTL& r) {
  int n = 0;
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) n += At(page, x, y) != 0;
  }
  return n;
}

// A page of every kind of drawing, much of it across the band boundaries at 70 and 140.
void DrawEverything(HDC dc) {
  HPEN dashed = CreatePen(PS_DASH, 3, RGB(0, 0, 0));
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Rectangle(dc, 5, 60, 30, 80);
  SelectObject(dc, dashed);
  SelectObject(dc, grey);
  Ellipse(dc, 40, 40, 120, 100);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, hatch);
  const POINT star[] = {{150, 20}, {170, 90}, {125, 45}, {180, 45}, {130, 90}};
  // WINDING also fills the star's inner pentagon, which ALTERNATE would leave hollow.
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star, 5);
  const POINT bezier[] = {{10, 140}, {60, 60}, {120, 149}, {190, 100}};
  PolyBezier(dc, bezier, 4);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 199, 149);
  // Escapement and orientation of 450 tenths tilt the text by 45 degrees. The negative height asks
  // for a character height of 24.
  HFONT font = CreateFontW(-24, 0, 450, 450, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 60, 120, u"Marvo", 5);
  // The previous font is put back so that the created font is no longer selected when it is
  // deleted below.
  SelectObject(dc, previous);
  SelectObject(dc, hatch);
  // PATINVERT XORs the hatch onto the page where the hatch meets the star and the bezier.
  PatBlt(dc, 150, 100, 40, 45, PATINVERT);
  for (HGDIOBJ o : {HGDIOBJ(dashed), HGDIOBJ(grey), HGDIOBJ(hatch), HGDIOBJ(font)}) DeleteObject(o);
}

TEST_F(DrawingCalls, BandedDrawingEqualsOnePassAndLandsOnce) {
  TestDriverConfig whole;
  whole.noBanding = 1;
  // The unbanded print is the reference that every band layout must match byte for byte.
  const auto reference = Print(whole, DrawEverything);
  ASSERT_EQ(reference.size(), static_cast<size_t>(kWidth * kHeight));
  EXPECT_GT(BlackIn(reference, {0, 0, kWidth, kHeight}), 3000);
  // The page holds per-pixel counts, so a maximum of 1 shows that no pixel was drawn twice across
  // bands.
  EXPECT_EQ(*std::max_element(reference.begin(), reference.end()), 1);
  for (const TestDriverConfig& config : BandLayouts()) {
    // Reset for each layout, so the next check sees only this print's count.
    log_->vector = 0;
    EXPECT_EQ(Print(config, DrawEverything), reference)
        << "hooked " << config.hooked << " vertical " << config.vertical << " backwards " << config.backwards;
    EXPECT_EQ(log_->vector > 0, config.hooked == 1) << "the library's hooks draw when it hooks them";
  }
}

TEST_F(DrawingCalls, RectangleCoversExactlyItsPixels) {
  const auto page = Print([](HDC dc) {
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(Rectangle(dc, 40, 45, 60, 85));  // across the band boundary at 70
  });
  ASSERT_FALSE(page.empty());
  // 20 x 40 = 800, since the right and bottom edges are exclusive. The whole-page count shows
  // nothing spilled past the band boundary at 70.
  EXPECT_EQ(BlackIn(page, {40, 45, 60, 85}), 20 * 40);
  EXPECT_EQ(BlackIn(page, {0, 0, kWidth, kHeight}), 20 * 40);
}

TEST_F(DrawingCalls, EllipseFillsItsBox) {
  const auto page = Print([](HDC dc) {
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(Ellipse(dc, 20, 50, 80, 90));
  });
  ASSERT_FALSE(page.empty());
  const int ink = BlackIn(page, {0, 0, kWidth, kHeight});
  EXPECT_EQ(BlackIn(page, {20, 50, 80, 90}), ink);
  // Area of a 60 x 40 ellipse: pi / 4 * 2400 ≈ 1885, with 60 pixels of slack for the rounding
  // along the edge.
  EXPECT_NEAR(ink, 3.14159 / 4 * 60 * 40, 60);
  EXPECT_EQ(At(page, 50, 70), 1);
  // (21, 51) lies just inside the box's corner but outside the ellipse.
  EXPECT_EQ(At(page, 21, 51), 0);
  // On the middle rows 69 and 70, both column 20 and column 79 are black, 2 + 2 = 4.
  EXPECT_EQ(BlackIn(page, {20, 69, 21, 71}) + BlackIn(page, {79, 69, 80, 71}), 4) << "it touches its sides";
}

TEST_F(DrawingCalls, HatchesRunOnAcrossBands) {
  const auto page = Print([](HDC dc) {
    SelectObject(dc, CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0)));
    PatBlt(dc, 10, 10, 50, 130, PATCOPY);
  });
  ASSERT_FALSE(page.empty());
  // The horizontal hatch blackens rows where y is a multiple of 8, counted from the page and not
  // from the band. Row 72, for example, falls just past the boundary at 70.
  for (LONG y = 10; y < 140; ++y) EXPECT_EQ(At(page, 33, y), y % 8 == 0 ? 1 : 0) << y;
}

TEST_F(DrawingCalls, HatchBackgroundFollowsTheBackgroundMode) {
  for (int mode : {TRANSPARENT, OPAQUE}) {
    const auto page = Print([&](HDC dc) {
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      Rectangle(dc, 10, 10, 90, 90);
      SelectObject(dc, GetStockObject(NULL_PEN));
      SelectObject(dc, CreateHatchBrush(HS_HORIZONTAL, RGB(255, 255, 255)));  // white lines
      SetBkMode(dc, mode);
      SetBkColor(dc, RGB(255, 255, 255));
      // With a null pen the fill stops one pixel short of the right and bottom edges, so 20..81
      // covers rows and columns 20 to 80 exclusive, as the loop checks.
      Rectangle(dc, 20, 20, 81, 81);
    });
    ASSERT_FALSE(page.empty());
    for (LONG y = 20; y < 80; ++y) {
      // Transparent: the black shows between the white lines; opaque: all white.
      EXPECT_EQ(At(page, 50, y), mode == TRANSPARENT && y % 8 != 0 ? 1 : 0) << mode << " " << y;
    }
  }
}

TEST_F(DrawingCalls, PatternInvertTwiceRestoresThePage) {
  const auto rectOnly = Print([](HDC dc) {
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 20, 20, 120, 120);
  });
  const auto twice = Print([](HDC dc) {
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 20, 20, 120, 120);
    SelectObject(dc, CreateHatchBrush(HS_CROSS, RGB(0, 0, 0)));
    // XORing the same pattern twice cancels out, which leaves every pixel as the rectangle alone
    // drew it, both inside the rectangle and outside it.
    PatBlt(dc, 0, 0, 150, 130, PATINVERT);
    PatBlt(dc, 0, 0, 150, 130, PATINVERT);
  });
  ASSERT_FALSE(rectOnly.empty());
  EXPECT_EQ(twice, rectOnly);
}

TEST_F(DrawingCalls, ClipRegionCutsAndOverlapsDrawOnce) {
  const auto page = Print([](HDC dc) {
    HRGN a = CreateRectRgn(10, 10, 60, 60), b = CreateRectRgn(40, 40, 100, 100);
    // a becomes the union of the two overlapping squares, which is not a single rectangle.
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(SelectClipRgn(dc, a), COMPLEXREGION);
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 90, 150), COMPLEXREGION);
    // An inversion: a pixel in both rectangles drawn twice would come out white.
    PatBlt(dc, 0, 0, kWidth, kHeight, DSTINVERT);
    DeleteObject(a);
    DeleteObject(b);
  });
  ASSERT_FALSE(page.empty());
  // The union is 50 * 50 + 60 * 60 - 20 * 20 = 5700. Clipping at x 90 removes b's strip from 90 to
  // 100, 10 * 60 = 600, which leaves 5100.
  EXPECT_EQ(BlackIn(page, {0, 0, kWidth, kHeight}), 50 * 50 + 60 * 60 - 20 * 20 - 10 * 60);
  EXPECT_EQ(At(page, 50, 50), 1);
  // (95, 95) lies in b but right of the clip edge at 90.
  EXPECT_EQ(At(page, 95, 95), 0);
}

TEST_F(DrawingCalls, TextLandsInItsMeasuredBox) {
  SIZE extent{};
  const auto page = Print([&](HDC dc) {
    SelectObject(dc, CreateFontW(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Times New Roman"));
    EXPECT_TRUE(GetTextExtentPoint32W(dc, u"Quill", 5, &extent));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    EXPECT_TRUE(TextOutW(dc, 50, 55, u"Quill", 5));
  });
  ASSERT_FALSE(page.empty());
  // Drawn with the default top-left alignment at (50, 55), all of the text's ink must fall inside
  // the extent measured before drawing.
  const RECTL box{50, 55, 50 + extent.cx, 55 + extent.cy};
  const int inside = BlackIn(page, box);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(BlackIn(page, {0, 0, kWidth, kHeight}), inside);
}

TEST_F(DrawingCalls, TextAlignmentPlacesTheReferencePoint) {
  SIZE extent{};
  POINT after{};
  const auto page = Print([&](HDC dc) {
    SelectObject(dc, CreateFontW(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial"));
    SetBkMode(dc, TRANSPARENT);
    GetTextExtentPoint32W(dc, u"HOH", 3, &extent);
    // Centre and baseline alignment put (100, 60) at the middle of the string on its baseline.
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    TextOutW(dc, 100, 60, u"HOH", 3);
    // TA_UPDATECP alone means left and top alignment from the current position, so TextOutW's (0,
    // 0) is ignored.
    SetTextAlign(dc, TA_UPDATECP);
    MoveToEx(dc, 10, 100, nullptr);
    TextOutW(dc, 0, 0, u"HOH", 3);
    // MoveToEx returns the previous position, which is where the text left the current position.
    MoveToEx(dc, 0, 0, &after);
  });
  ASSERT_FALSE(page.empty());
  // Capitals stand on the baseline, centred on the reference point.
  const int top = BlackIn(page, {0, 0, kWidth, 100});
  // x from 100 - cx / 2 - 1 to 100 + cx / 2 + 1 and y from 30 to 61 frame the capitals above the
  // baseline at 60, with a pixel of slack on each side.
  EXPECT_EQ(BlackIn(page, {100 - extent.cx / 2 - 1, 30, 100 + extent.cx / 2 + 1, 61}), top);
  EXPECT_GT(BlackIn(page, {0, 59, kWidth, 62}), 0);
  EXPECT_EQ(BlackIn(page, {0, 61, kWidth, 100}), 0);
  const int left = BlackIn(page, {0, 0, 100, 100}), right = BlackIn(page, {100, 0, kWidth, 100});
  // The tolerance is 5% of the ink above row 100.
  EXPECT_NEAR(left, right, top / 20) << "symmetric text lands about symmetric";
  // With the current position, the text starts there and the position moves past it.
  EXPECT_EQ(after.x, 10 + extent.cx);
  EXPECT_EQ(after.y, 100);
  EXPECT_GT(BlackIn(page, {10, 100, 10 + extent.cx, 100 + extent.cy}), 100);
}

TEST_F(DrawingCalls, BadCallsAreRefused) {
  Print([](HDC dc) {
    const POINT three[] = {{0, 0}, {1, 1}, {2, 2}};
    // PolyBezier needs 3n + 1 points, so 3 points are refused.
    EXPECT_FALSE(PolyBezier(dc, three, 3));
    EXPECT_FALSE(Polygon(dc, nullptr, 3));
    EXPECT_FALSE(FillPath(dc));  // no path
    EXPECT_FALSE(SelectObject(dc, reinterpret_cast<HGDIOBJ>(&dc)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Hatch styles run from HS_HORIZONTAL to HS_DIAGCROSS, 0 to 5, so 9 is refused.
    EXPECT_EQ(CreateHatchBrush(9, 0), nullptr);
    // Nothing was saved, so there is no last state to restore.
    EXPECT_FALSE(RestoreDC(dc, -1));
    EXPECT_TRUE(BeginPath(dc));
    // Stroking needs EndPath first.
    EXPECT_FALSE(StrokePath(dc));  // the path is still open
    EXPECT_TRUE(AbortPath(dc));
  });
  // Outside Print, the fixture's own address stands in for no device context and is refused.
  EXPECT_FALSE(Rectangle(reinterpret_cast<HDC>(this), 0, 0, 1, 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(DrawingCalls, PathsAndSavedStates) {
  const auto page = Print([](HDC dc) {
    const int saved = SaveDC(dc);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    EXPECT_TRUE(BeginPath(dc));
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 50, 10);
    LineTo(dc, 50, 50);
    LineTo(dc, 10, 50);
    EXPECT_TRUE(CloseFigure(dc));
    EXPECT_TRUE(EndPath(dc));
    // The closed 40 x 40 figure is filled without a pen: 1600 pixels.
    EXPECT_TRUE(FillPath(dc));
    // Restoring the state saved before the selections brings back the default brush and pen.
    EXPECT_TRUE(RestoreDC(dc, saved));
    Rectangle(dc, 100, 100, 110, 110);  // the default white brush and black pen: an outline
  });
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(BlackIn(page, {10, 10, 50, 50}), 40 * 40);
  // A 10 x 10 outline one pixel wide: 100 - 8 * 8 = 36 pixels, with a white inside.
  EXPECT_EQ(BlackIn(page, {100, 100, 110, 110}), 36);
}

}  // namespace
}  // namespace marvo::test
