// The rules every page follows: the conflicts checked at each moment and their messages, help by
// context number, and the library refusing to add pages it cannot serve.
#include <gtest/gtest.h>

#include "base/last_error.h"
#include "common/install_layout.h"
#include "platform/known_folders.h"
#include "ui/basic/basic_page.h"
#include "ui/device/device_page.h"
#include "ui/paper/paper_page.h"
#include "ui/named_settings/named_settings_panel.h"
#include "ui/sheets/conflict_rules.h"
#include "ui/sheets/help.h"
#include "ui/sheets/settings_page.h"
#include "ui/ui_text.h"
#include "ui_pages/sheet_fixture.h"

namespace marvo::ui {
namespace {

namespace fs = std::filesystem;
using C = SettingsConflict;

// Defaults for an empty name, then the test's changes. No printer or sheet is needed.
PrintSettings Settings(const std::function<void(PrintSettings&)>& edit) {
  PrintSettings r;
  InitDefaults(r, u"", true);
  edit(r);
  return r;
}

// A nullopt case means that moment finds no conflict in the record, even where a check at another
// moment would find one.
TEST(ConflictRules, EachMomentChecksItsConflictsInItsOrder) {
  // This record holds three conflicts at once, so the order in which a moment checks them decides
  // the answer.
  const auto posterDuplexScaled = Settings([](PrintSettings& r) {
    r.priv.poster = 1;
    r.dm.dmDuplex = 5;
    r.dm.dmScale = 80;
  });
  const auto nupScaledLayout = Settings([](PrintSettings& r) {
    r.priv.pagesPerSheet = 4;
    r.dm.dmScale = 80;
  });
  const auto thickDuplex = Settings([](PrintSettings& r) {
    r.dm.dmDuplex = 5;
    // 257 is a medium that DuplexWithMedium refuses together with duplex.
    r.dm.dmMediaType = 257;
  });
  const auto layoutOnly = Settings([](PrintSettings& r) { r.priv.duplexLayout = 1; });
  const auto posterWatermark = Settings([](PrintSettings& r) {
    r.priv.poster = 1;
    r.priv.textWatermark.name.Set(u"Draft");
  });
  const struct {
    CheckPoint point;
    const PrintSettings& record;
    std::optional<C> conflict;
  } cases[] = {
      {CheckPoint::DuplexTicked, posterDuplexScaled, C::PosterWithDuplex},
      {CheckPoint::DuplexTicked, thickDuplex, C::DuplexWithMedium},
      {CheckPoint::MediumChanged, posterDuplexScaled, std::nullopt},
      {CheckPoint::MediumChanged, thickDuplex, C::DuplexWithMedium},
      {CheckPoint::PosterChosen, posterWatermark, C::PosterWithWatermark},
      {CheckPoint::WatermarkChosen, posterDuplexScaled, std::nullopt},
      // Leaving the Layout page: N-up before poster, the poster's duplex before its scale.
      {CheckPoint::LeavingLayout, nupScaledLayout, C::NupWithScale},
      {CheckPoint::LeavingLayout, posterDuplexScaled, C::PosterWithDuplex},
      {CheckPoint::LeavingLayout, layoutOnly, C::DuplexLayoutWithoutDuplex},
      {CheckPoint::LeavingPaper, layoutOnly, C::DuplexLayoutWithoutDuplex},
      {CheckPoint::LeavingPaper, nupScaledLayout, std::nullopt},
  };
  // The index in the failure message identifies the failing case.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ConflictAt(cases[i].point, cases[i].record), cases[i].conflict) << i;
  }
}

class SheetRules : public test::SheetTest {};

// The N-up and duplex-layout messages are the resource library's strings, read with the given
// buffer sizes. PosterWithDuplex takes its caption and text from the built-in text table.
TEST_F(SheetRules, LayoutConflictsUseTheResourceLibrarysMessagesOthersTheTextTable) {
  const auto marvorc = install::LoadMarvorc();
  ASSERT_TRUE(marvorc);
  const auto scale = ConflictMessage(C::NupWithScale, *marvorc);
  EXPECT_EQ(scale.caption, marvorc->String(2008, 64));
  EXPECT_EQ(scale.text, marvorc->String(2011, 256));
  EXPECT_EQ(ConflictMessage(C::DuplexLayoutWithoutDuplex, *marvorc).text, marvorc->String(2023, 256));
  const auto duplex = ConflictMessage(C::PosterWithDuplex, *marvorc);
  EXPECT_EQ(duplex.caption, u"Settings conflict");
  EXPECT_EQ(duplex.text, u"Poster printing conflict with manual duplex printing");
}

// Each help request opens one address. Only context 2001 has a page, so the other two requests
// open the index, which makes three lines in all.
TEST_F(SheetRules, HelpOpensThePageOfTheContextNumberInTheBrowser) {
  const test::HelpBrowser browser(root_.Path() / "bin", {2001});
  Show([](dialog::PropertySheet& sheet) {
    sheet.ActiveDialog().UserHelp(521);  // the named-settings combo box: 2001
    sheet.ActiveDialog().UserHelp(110);  // no page of its own: the index
    sheet.Help();                        // the page: 500, no page either
    sheet.Cancel();
  });
  const std::string lines = browser.Opened(3);
  EXPECT_NE(lines.find("/Marvoui-help/2001.html\n"), std::string::npos) << lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3) << lines;
  const fs::path help = install::InstalledFiles(install::Deliverable::MarvouiHelp).front();
  // HelpPage falls back to the index when no file exists for the number.
  EXPECT_EQ(HelpPage(help, 500), help / "index.html");
}

// Uses the build tree's help folder. Controls without a number and group boxes have no topic.
// Named-settings controls share the page's base + 1, the preview uses base, and every other
// control uses its own number.
TEST(HelpPages, EveryControlOfTheBasicPaperAndDevicePagesAndTheCustomPaperDialogHasItsTopic) {
  const fs::path help = *install::BuildTreeFile(install::Deliverable::MarvouiHelp);
  ASSERT_TRUE(fs::is_regular_file(help / "index.html"));
  const struct {
    const dialog::DialogLayout& layout;
    int base;  // the page's topics for its named-settings group (base + 1) and its preview (base)
  } pages[] = {{BasicLayout(), 2000}, {PaperLayout(), 2100}, {DeviceLayout(), 0}};
  for (const auto& page : pages) {
    EXPECT_TRUE(fs::is_regular_file(help / (std::to_string(page.layout.id) + ".html"))) << page.layout.id;
    for (const auto& c : page.layout.controls) {
      if (c.id == dialog::kNoId || c.kind == dialog::ControlKind::Group) continue;
      const int context = NamedSettingsPanel::Owns(c.id) ? page.base + 1 : c.id == kPagePreview ? page.base : c.id;
      EXPECT_TRUE(fs::is_regular_file(help / (std::to_string(context) + ".html"))) << page.layout.id << ": " << c.id;
    }
  }
  EXPECT_TRUE(fs::is_regular_file(help / "503.html")) << "the custom paper dialog";
}

TEST_F(SheetRules, NoPagesWithoutTheResourceLibrary) {
  // With the resource library removed from the driver folder, building the pages fails. The host
  // reports a sheet error, the last error is module-not-found, and no UI state is left on the
  // context.
  fs::remove(platform::KnownFolder(platform::Folder::PrinterDriver) / "3" / "libMarvorc.so");
  EXPECT_EQ(Show([](dialog::PropertySheet&) { ADD_FAILURE() << "no sheet is shown"; }), dialog::kSheetError);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(Context().uiState, nullptr);
}

}  // namespace
}  // namespace marvo::ui
