// The Basic page through its dialog model: what it shows for a record, what each control stores,
// its previews, the About dialog and what Apply tells the renderer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/install_layout.h"
#include "platform/profile.h"
#include "ui/basic/basic_controls.h"
#include "ui/basic/collation_preview.h"
#include "ui/preview/page_preview.h"
#include "ui/sheets/about_dialog.h"
#include "ui/sheets/settings_page.h"
#include "ui_pages/sheet_fixture.h"

namespace marvo::ui {
namespace {

using dialog::Dialog;
using dialog::PropertySheet;
using namespace basic;

// Fixture over SheetTest: Record() is the settings record the sheet reads when it opens and gets
// back after OK, and Show runs a callback while the property sheet is open.
class BasicPage : public test::SheetTest {
 protected:
  // Opens the sheet, lets `act` work on the Basic page and closes it with OK.
  void OnBasicPage(const std::function<void(Dialog&)>& act) {
    Show([&](PropertySheet& sheet) {
      Dialog& page = sheet.ActiveDialog();
      // An ASSERT inside the lambda only returns from the lambda. So if another page is active,
      // neither act nor Ok runs.
      ASSERT_EQ(page.Id(), 500);
      act(page);
      sheet.Ok();
    });
  }
};

TEST_F(BasicPage, CopiesAreKeptWithinOneTo999) {
  // Traced from the cases: a record arriving with 0 copies shows and stores 1. "1500" is held to
  // 999. Empty text and "-4" give 1. "12a" falls back to the arriving 3.
  const struct {
    int16_t arriving;
    const char16_t* typed;  // null: nothing typed
    std::u16string shown;   // after the field is left
    int16_t stored;
  } cases[] = {
      {0, nullptr, u"1", 1},   {3, u"1500", u"999", 999}, {3, u"", u"1", 1},
      {3, u"12a", u"3", 3},    {3, u"-4", u"1", 1},        {3, u"25", u"25", 25},
  };
  for (const auto& c : cases) {
    // Set before each Show so the page reads this value when it opens.
    Record().dm.dmCopies = c.arriving;
    OnBasicPage([&](Dialog& page) {
      if (c.typed) {
        page.UserType(kCopies, c.typed);
        page.UserLeave(kCopies);
      }
      EXPECT_EQ(page.Text(kCopies), c.shown) << c.arriving;
      // The arrows control's position must match the field after it is left, not only the text.
      EXPECT_EQ(page.Position(kCopiesArrows), c.stored);
    });
    // OK writes the clamped value back into the record.
    EXPECT_EQ(Record().dm.dmCopies, c.stored) << c.arriving;
  }
}

TEST_F(BasicPage, ShowsAndStoresTheRecordsChoices) {
  Record().dm.dmOrientation = 2;
  Record().dm.dmCollate = 1;
  Record().dm.dmPrintQuality = 300;  // not offered: shown and stored as 600
  OnBasicPage([&](Dialog& page) {
    EXPECT_TRUE(page.Checked(kLandscape));
    EXPECT_TRUE(page.Checked(kCollate));
    EXPECT_FALSE(page.Checked(kReverse));
    EXPECT_TRUE(page.Checked(kDpi600));
    // A limit of three characters matches the largest count, 999.
    EXPECT_EQ(page.Get(kCopies).textLimit, 3u);
    page.UserCheck(kPortrait, true);
    page.UserCheck(kReverse, true);
    page.UserCheck(kDpi1200, true);
  });
  // Choosing portrait stores orientation 1. Reverse goes into the private part as 1. Choosing 1200
  // sets both print quality and Y resolution to 1200.
  EXPECT_EQ(Record().dm.dmOrientation, 1);
  EXPECT_EQ(Record().priv.reverseOrder, 1u);
  EXPECT_EQ(Record().dm.dmPrintQuality, 1200);
  EXPECT_EQ(Record().dm.dmYResolution, 1200);
}

TEST_F(BasicPage, AFreeOrUnknownPaperBecomesTheLocalesPaper) {
  // The locale comes from MARVO_COUNTRY and is overwritten on each pass. Paper 256 becomes 9 for
  // "49" and 1 for "1".
  for (auto [country, expected] : {std::pair("49", 9), std::pair("1", 1)}) {
    setenv("MARVO_COUNTRY", country, 1);
    Record().dm.dmPaperSize = 256;
    OnBasicPage([](Dialog&) {});
    EXPECT_EQ(Record().dm.dmPaperSize, expected) << country;
  }
  Record().dm.dmPaperSize = 280;  // a custom code the pages accept stays
  OnBasicPage([](Dialog&) {});
  EXPECT_EQ(Record().dm.dmPaperSize, 280);
  // Unset so later tests do not inherit the country.
  unsetenv("MARVO_COUNTRY");
}

// Uses Show directly rather than OnBasicPage because this test ends with Cancel.
TEST_F(BasicPage, AChangeMarksTheSheetChangedAndTheRecordUntitled) {
  Show([&](PropertySheet& sheet) {
    Dialog& page = sheet.ActiveDialog();
    // Apply stays disabled until a control changes.
    EXPECT_FALSE(sheet.ApplyEnabled());
    page.UserCheck(kCollate, true);
    EXPECT_TRUE(sheet.ApplyEnabled());
    // The same change also turns control 521 to "Untitled", relabels 262 "Save" and renames the
    // record itself.
    EXPECT_EQ(page.Text(521), u"Untitled");
    EXPECT_EQ(page.Text(262), u"Save");
    EXPECT_EQ(Record().priv.settingsName.Text(), u"Untitled");
    sheet.Cancel();
  });
  // After Cancel the context holds kNothingToApply, so the change leaves nothing to apply.
  EXPECT_EQ(Context().changed, kNothingToApply);
}

TEST_F(BasicPage, TheCollationPreviewFollowsCollateAndReverse) {
  // The expected picture is drawn from the installed marvorc, so it must load.
  const auto marvorc = install::LoadMarvorc();
  ASSERT_TRUE(marvorc);
  OnBasicPage([&](Dialog& page) {
    for (bool collate : {false, true}) {
      for (bool reverse : {false, true}) {
        page.UserCheck(kCollate, collate);
        page.UserCheck(kReverse, reverse);
        const auto& shown = page.Get(kCollationPreview).picture;
        // For each of the four collate/reverse pairs, the control must hold exactly what
        // DrawCollationPreview draws at the control's pixel size.
        EXPECT_EQ(shown, DrawCollationPreview(*marvorc, collate, reverse, page.PixelSizeOf(kCollationPreview)));
        // At least one pixel is left transparent white, so the mask does cut the picture.
        EXPECT_NE(std::count(shown.pixels.begin(), shown.pixels.end(), dialog::kTransparentWhite), 0);
      }
    }
  });
  const struct {
    bool collate, reverse;
    uint32_t mask, image;
  } cases[] = {{true, true, 4003, 4001}, {true, false, 4003, 4010}, {false, true, 4004, 4002}, {false, false, 4004, 4005}};
  for (const auto& c : cases) {
    // The mask depends only on collate (4003 when set, 4004 when clear). The image differs for
    // each pair.
    const CollationPictures p = CollationPicturesFor(c.collate, c.reverse);
    EXPECT_EQ(std::pair(p.mask, p.image), std::pair(c.mask, c.image));
  }
}

TEST_F(BasicPage, ThePagePreviewIsTheSheetTurnedAsTheSettingsTurnIt) {
  PrintSettings r;
  InitDefaults(r, u"", false);  // Letter
  // Letter is 98 by 128. Landscape swaps it, and two pages per sheet swap it back.
  EXPECT_EQ(PreviewPageSize(r), (dialog::Size{98, 128}));
  r.dm.dmOrientation = 2;
  EXPECT_EQ(PreviewPageSize(r), (dialog::Size{128, 98}));
  r.priv.pagesPerSheet = 2;  // the sheet turns once more
  EXPECT_EQ(PreviewPageSize(r), (dialog::Size{98, 128}));
  InitDefaults(r, u"", true);  // A4: the length is held to 130
  EXPECT_EQ(PreviewPageSize(r), (dialog::Size{96, 130}));
  // In a 150 by 150 image the 96-wide sheet starts at x = 75 - 48 = 27. Its 130 rows start at y =
  // 75 - 65 = 10.
  const auto image = DrawPagePreview(r, {150, 150});
  EXPECT_EQ(image.At(75 - 48, 75), dialog::kOpaqueBlack);  // the outline
  // One pixel in from the outline, at (28, 11), is blank sheet.
  EXPECT_EQ(image.At(75 - 47, 75 - 64), dialog::kOpaqueWhite);
  // Outside the sheet the image stays transparent.
  EXPECT_EQ(image.At(0, 0), dialog::kTransparentWhite);
}

TEST_F(BasicPage, TheAboutButtonOpensTheAboutDialog) {
  std::u16string title, firstText;
  // front.modal runs for each modal dialog opened. It records the title and the OK button's text,
  // then clicks OK to close the dialog.
  front.modal = [&](Dialog& about) {
    title = about.Title();
    firstText = about.Get(dialog::IDOK).text;
    about.UserClick(dialog::IDOK);
  };
  OnBasicPage([](Dialog& page) {
    EXPECT_FALSE(page.Get(kAboutButton).picture.Empty());  // its bitmap
    page.UserClick(kAboutButton);
  });
  // Exactly one modal dialog was shown, and it was the About dialog.
  EXPECT_EQ(front.modalDialogs, std::vector<int>{kAboutDialog});
  EXPECT_EQ(title, u"About");
  EXPECT_EQ(firstText, u"OK");
}

TEST_F(BasicPage, ApplyTellsTheRendererTheCollation) {
  Show([&](PropertySheet& sheet) {
    sheet.ActiveDialog().UserCheck(kCollate, true);
    sheet.Apply();
    // Apply writes Collate=1 into the shared settings command file's section at once, before the
    // sheet closes.
    EXPECT_EQ(profile::Read(install::SharedDataFolder() / install::kSettingsCommandFile, install::kSettingsCommandSection, u"Collate"), u"1");
    EXPECT_EQ(Context().changed, kApplyPressed);
    // Unchecking after Apply and then cancelling must not rewrite the file.
    sheet.ActiveDialog().UserCheck(kCollate, false);
    sheet.Cancel();
  });
  // Cancel keeps what Apply wrote.
  EXPECT_EQ(profile::Read(install::SharedDataFolder() / install::kSettingsCommandFile, install::kSettingsCommandSection, u"Collate"), u"1");
  // Output() holds the record Apply handed back, with collate set.
  EXPECT_EQ(test::RecordOf(Output()).dm.dmCollate, 1);
}

}  // namespace
}  // namespace marvo::ui
