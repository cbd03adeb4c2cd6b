// The Layout page through its dialog model, and the page preview it owns: the pictures it chooses,
// the effects, the scale and the borders, checked on the preview's pixels.
#include <gtest/gtest.h>

#include "common/print_settings.h"
#include "ui/layout/layout_controls.h"
#include "ui/preview/page_preview.h"
#include "ui/sheets/settings_page.h"
#include "ui/ui_pictures.h"
#include "ui_pages/sheet_fixture.h"

namespace marvo::ui {
namespace {

using dialog::Dialog;
using dialog::Image;
using dialog::PropertySheet;
using namespace layout;

constexpr int kLayoutIndex = 2;  // Basic, Paper, Layout, ...
// Positions in the pages-per-sheet list, as used with UserSelect and Selection.
constexpr int kFourPages = 2, kTwoPages = 1, kPoster = 4;

// Fixture that opens the sheet on its third tab. Unlike the Basic page, Layout must be chosen
// before it is active.
class LayoutPage : public test::SheetTest {
 protected:
  // Opens the sheet on the Layout page, lets `act` work there and closes it with OK (true when
  // the sheet closed).
  void OnLayoutPage(const std::function<void(Dialog&)>& act, bool expectClosed = true) {
    bool closed = false;
    Show([&](PropertySheet& sheet) {
      // Choose fails if the tab cannot be selected, which stops the test there.
      ASSERT_TRUE(sheet.Choose(kLayoutIndex));
      Dialog& page = sheet.ActiveDialog();
      ASSERT_EQ(page.Id(), 506);
      act(page);
      // Ok returns whether the sheet closed. A layout conflict keeps it open, as
      // AConflictKeepsTheUserOnThePage expects.
      closed = sheet.Ok();
    });
    EXPECT_EQ(closed, expectClosed);
  }
};

TEST_F(LayoutPage, NUpKeepsTheScaleAtOneHundredAndDisablesIt) {
  // Scale 150 is shown and editable while one page per sheet is chosen. Four pages force it to 100
  // and disable it, and page order becomes available.
  Record().dm.dmScale = 150;
  OnLayoutPage([&](Dialog& page) {
    EXPECT_TRUE(page.Enabled(kScale));
    EXPECT_TRUE(page.Enabled(kScaleBar));
    EXPECT_FALSE(page.Enabled(kOrder));
    EXPECT_EQ(page.Text(kScale), u"150");
    page.UserSelect(kPagesPerSheet, kFourPages);
    EXPECT_EQ(page.Text(kScale), u"100");
    EXPECT_FALSE(page.Enabled(kScale));
    EXPECT_FALSE(page.Enabled(kScaleBar));
    EXPECT_TRUE(page.Enabled(kOrder));
    EXPECT_TRUE(page.Enabled(kBorder));
  });
  EXPECT_EQ(Record().dm.dmScale, 100);
  EXPECT_EQ(Record().priv.pagesPerSheet, 4u);
  EXPECT_EQ(Record().priv.poster, 0u);
}

TEST_F(LayoutPage, NegativeNUpHasNoBorder) {
  Record().priv.pagesPerSheet = 2;
  Record().priv.borderStyle = 1;
  OnLayoutPage([&](Dialog& page) {
    EXPECT_EQ(page.Selection(kBorder), 1);
    // Negative clears the border choice to 0 and disables it. Unchecking re-enables the control,
    // and checking again before OK stores border 0.
    page.UserCheck(kNegative, true);
    EXPECT_EQ(page.Selection(kBorder), 0);
    EXPECT_FALSE(page.Enabled(kBorder));
    page.UserCheck(kNegative, false);
    EXPECT_TRUE(page.Enabled(kBorder));
    page.UserCheck(kNegative, true);
  });
  EXPECT_EQ(Record().priv.borderStyle, 0u);
  EXPECT_EQ(Record().priv.negative, 1u);
}

TEST_F(LayoutPage, PosterWithAWatermarkIsRefused) {
  // Any watermark name blocks poster. The selection snaps back to the first entry and scale stays
  // enabled.
  Record().priv.textWatermark.name.Set(u"Confidential");
  OnLayoutPage([&](Dialog& page) {
    page.UserSelect(kPagesPerSheet, kPoster);
    EXPECT_EQ(page.Selection(kPagesPerSheet), 0);
    EXPECT_TRUE(page.Enabled(kScale));
  });
  // front.boxes records each message box shown while the sheet was open.
  ASSERT_EQ(front.boxes.size(), 1u);
  EXPECT_EQ(front.boxes[0].text, u"Poster printing conflict with Watermark printing");
  EXPECT_EQ(Record().priv.poster, 0u);
  EXPECT_EQ(Record().priv.pagesPerSheet, 1u);
}

TEST_F(LayoutPage, PosterIsOnePagePerSheetAndHasNoOrderOrBorder) {
  // Poster disables order, border and scale. It is stored as poster 1 with one page per sheet.
  OnLayoutPage([&](Dialog& page) {
    page.UserSelect(kPagesPerSheet, kPoster);
    EXPECT_FALSE(page.Enabled(kOrder));
    EXPECT_FALSE(page.Enabled(kBorder));
    EXPECT_FALSE(page.Enabled(kScale));
  });
  EXPECT_TRUE(front.boxes.empty());
  EXPECT_EQ(Record().priv.poster, 1u);
  EXPECT_EQ(Record().priv.pagesPerSheet, 1u);
}

TEST_F(LayoutPage, NumbersAreClampedToTheirRanges) {
  // Traced from the cases: density lies in 0..4 and scale in 25..400. Out-of-range numbers clamp
  // to the nearer end. Empty text gives the minimum, and non-numeric text keeps the previous value
  // (density 2).
  const struct {
    int field;
    const char16_t* typed;
    std::u16string shown;  // after leaving the field
    int stored;
  } cases[] = {
      {kDensity, u"9", u"4", 4}, {kDensity, u"", u"0", 0}, {kDensity, u"x", u"2", 2},
      {kScale, u"10", u"25", 25}, {kScale, u"999", u"400", 400}, {kScale, u"", u"25", 25}, {kScale, u"250", u"250", 250},
  };
  for (const auto& c : cases) {
    // Reset on each pass, because the previous pass's OK wrote its result back.
    Record().priv.density = 2;
    Record().dm.dmScale = 100;
    OnLayoutPage([&](Dialog& page) {
      page.UserType(c.field, c.typed);
      page.UserLeave(c.field);
      EXPECT_EQ(page.Text(c.field), c.shown) << c.field << ' ' << c.stored;
    });
    EXPECT_EQ(c.field == kDensity ? int(Record().priv.density) : int(Record().dm.dmScale), c.stored);
  }
}

TEST_F(LayoutPage, TheScrollBarMovesTheScale) {
  OnLayoutPage([&](Dialog& page) {
    // Starting from 100, a page right then a line left leave 109. Left goes to the minimum, 25,
    // and Track stores the tracked position as is.
    page.UserScroll(kScaleBar, dialog::ScrollCode::PageRight, 0);
    page.UserScroll(kScaleBar, dialog::ScrollCode::LineLeft, 0);
    EXPECT_EQ(page.Text(kScale), u"109");
    page.UserScroll(kScaleBar, dialog::ScrollCode::Left, 0);
    EXPECT_EQ(page.Position(kScaleBar), 25);
    page.UserScroll(kScaleBar, dialog::ScrollCode::Track, 333);
  });
  EXPECT_EQ(Record().dm.dmScale, 333);
}

TEST_F(LayoutPage, AConflictKeepsTheUserOnThePage) {
  // Four pages with duplex layout 1 conflict. OK shows a box titled "Layout settings conflict" and
  // the sheet stays open, hence false.
  Record().priv.pagesPerSheet = 4;
  Record().priv.duplexLayout = 1;
  OnLayoutPage([&](Dialog&) {}, false);
  ASSERT_FALSE(front.boxes.empty());
  EXPECT_EQ(front.boxes[0].caption, u"Layout settings conflict");
}

TEST_F(LayoutPage, EffectsAreStoredAndRedrawThePreview) {
  OnLayoutPage([&](Dialog& page) {
    // Picture is copied, so it still holds the old preview after the effects redraw it.
    const Image before = page.Get(kPagePreview).picture;
    page.UserCheck(kMirror, true);
    page.UserCheck(kRotate180, true);
    page.UserCheck(kTonerSave, true);
    EXPECT_NE(page.Get(kPagePreview).picture, before);
    // The redrawn preview must equal a fresh DrawPagePreview of the record the controls have
    // already updated.
    EXPECT_EQ(page.Get(kPagePreview).picture, DrawPagePreview(Record(), page.PixelSizeOf(kPagePreview)));
  });
  EXPECT_EQ(Record().priv.mirror, 1u);
  EXPECT_EQ(Record().priv.rotate180, 1u);
  EXPECT_EQ(Record().priv.tonerSave, 1u);
}

// ---- the preview ----

PrintSettings Letter() {
  // The record InitDefaults gives with false, which has the 98 by 128 preview of Letter.
  PrintSettings r;
  InitDefaults(r, u"", false);
  return r;
}

TEST(PagePreview, ChoosesTheSheetPictureAndItsBorder) {
  const struct {
    int orientation;
    uint32_t pages, order, poster, rotate, mirror, border;
    uint16_t sheet;
    // nullopt means no border picture is chosen.
    std::optional<uint16_t> borderPicture;
  } cases[] = {
      {1, 1, 1, 0, 0, 0, 1, 1052, std::nullopt},  // one page has no border
      {2, 1, 1, 1, 1, 1, 0, 534, std::nullopt},
      {1, 2, 4, 0, 0, 0, 1, 1051, 580},
      {1, 2, 2, 0, 0, 0, 2, 1050, 583},
      {2, 2, 7, 0, 1, 1, 0, 523, std::nullopt},  // an odd order on a turned, mirrored sheet
      {1, 4, 3, 0, 0, 1, 2, 1072, 587},
      {2, 4, 0, 0, 1, 0, 1, 522, 585},  // any other order counts as 1
      {2, 9, 2, 0, 1, 0, 2, 526, 589},
      {1, 9, 4, 0, 1, 1, 1, 550, 592},
  };
  for (const auto& c : cases) {
    PrintSettings r = Letter();
    r.dm.dmOrientation = static_cast<int16_t>(c.orientation);
    r.priv.pagesPerSheet = c.pages;
    r.priv.pageOrder = c.order;
    r.priv.poster = c.poster;
    r.priv.rotate180 = c.rotate;
    r.priv.mirror = c.mirror;
    r.priv.borderStyle = c.border;
    // Each row fixes orientation, pages, order, poster, rotation, mirror and border together,
    // because the sheet picture depends on their combination.
    const PreviewPictures p = PreviewPicturesFor(r);
    EXPECT_EQ(p.sheet, c.sheet);
    EXPECT_EQ(p.border, c.borderPicture) << c.sheet;
    // Every picture the preview may choose is one the library holds, at its sheet's size.
    const auto picture = UiPicture(p.sheet);
    ASSERT_TRUE(picture) << p.sheet;
    // A border picture is laid over the sheet, so it must have the same dimensions.
    if (p.border) {
      EXPECT_EQ(UiPicture(*p.border)->Dimensions(), picture->Dimensions());
    }
  }
}

TEST(PagePreview, EffectsFollowTheDensity) {
  const uint32_t white = 0xFFFFFFFF, black = 0xFF000000, grey = 0xFF808080;
  const struct {
    uint32_t negative, tonerSave;
    int density;
    uint32_t white, black, grey;
  } cases[] = {
      {1, 0, 2, black, white, white},                    // negative
      {1, 1, 2, 0xFF969696, white, white},               // negative in the toner-save grey (150)
      {0, 1, 2, white, 0xFF969696, 0xFFB0B0B0},          // 150 + c x 105 / 512
      {0, 0, 0, white, 0xFF969696, 0xFFCACACA},          // faded by 150 of 255
      {0, 0, 4, white, black, grey},                     // darkest: as drawn
  };
  for (const auto& c : cases) {
    // A one-row image holding one white, one black and one grey pixel.
    Image picture({3, 1}, 0);
    picture.pixels = {white, black, grey};
    // Value-initialised, so only the three fields set below affect the effects.
    PrivateSettings s{};
    s.negative = c.negative;
    s.tonerSave = c.tonerSave;
    s.density = c.density;
    ApplyPreviewEffects(picture, s);
    // Toner-save trace: black (c = 0) gives 150, which is 0x96. Grey c = 128 gives 150 + 128 x 105
    // / 512 = 176, which is 0xB0. Negative with toner save turns white into that same 150.
    EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{c.white, c.black, c.grey})) << c.negative << c.tonerSave << c.density;
  }
}

// Whether the preview has a pixel darker than `limit` inside the sheet's outline, in the part of
// the sheet given as fractions of its size.
bool DarkInside(const Image& image, dialog::Size page, double x0, double y0, double x1, double y1, int limit) {
  // Assumes a 150 by 150 preview with the sheet centred on (75, 75).
  const int left = 75 - page.width / 2, top = 75 - page.height / 2;
  // The +1 and -2 skip the one-pixel outline, so the fractions are of the sheet's interior.
  for (int y = top + 1 + int(y0 * (page.height - 2)); y < top + 1 + int(y1 * (page.height - 2)); ++y) {
    for (int x = left + 1 + int(x0 * (page.width - 2)); x < left + 1 + int(x1 * (page.width - 2)); ++x) {
      // Tests the lowest byte, which for the grey pixels drawn here equals the grey level.
      if (int(image.At(x, y) & 0xFF) < limit) return true;
    }
  }
  return false;
}

TEST(PagePreview, TheLetterSheetIsOutlinedAndCentred) {
  const PrintSettings r = Letter();
  const Image image = DrawPagePreview(r, {150, 150});
  ASSERT_EQ(PreviewPageSize(r), (dialog::Size{98, 128}));
  // Left is 75 - 49 = 26 and top is 75 - 64 = 11. Columns 26 and 123 are the outline, and column
  // 25 is outside it.
  const int left = 75 - 49, top = 75 - 64;
  for (int y = top; y < top + 128; ++y) {
    EXPECT_EQ(image.At(left, y), dialog::kOpaqueBlack);
    EXPECT_EQ(image.At(left + 97, y), dialog::kOpaqueBlack);
    EXPECT_EQ(image.At(left - 1, y), dialog::kTransparentWhite);
  }
  EXPECT_EQ(image.At(left + 1, top + 1), dialog::kOpaqueWhite);
  EXPECT_TRUE(DarkInside(image, {98, 128}, 0.3, 0.4, 0.7, 0.8, 200));  // the page number
}

TEST(PagePreview, ASmallScaleShrinksThePageTowardsTheTopLeft) {
  PrintSettings r = Letter();
  // Density 4 draws content at full darkness, so a limit of 128 finds the page number. A scale of
  // 50 keeps all dark pixels within the top-left half, and the 0.55 bounds leave a margin around
  // it.
  r.priv.density = 4;
  r.dm.dmScale = 50;
  const Image image = DrawPagePreview(r, {150, 150});
  EXPECT_TRUE(DarkInside(image, {98, 128}, 0, 0, 0.5, 0.5, 128));
  EXPECT_FALSE(DarkInside(image, {98, 128}, 0.55, 0, 1, 1, 250));
  EXPECT_FALSE(DarkInside(image, {98, 128}, 0, 0.55, 1, 1, 250));
}

TEST(PagePreview, BordersAreDrawnInBlackOverTheFadedSheet) {
  PrintSettings r = Letter();
  r.priv.pagesPerSheet = 4;
  for (uint32_t border : {0u, 1u, 2u}) {
    r.priv.borderStyle = border;
    // Only the borders reach level 0. Without a border no pixel inside the sheet is that dark.
    EXPECT_EQ(DarkInside(DrawPagePreview(r, {150, 150}), {98, 128}, 0, 0, 1, 1, 1), border != 0) << border;
  }
}

}  // namespace
}  // namespace marvo::ui
