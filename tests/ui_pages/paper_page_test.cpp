// The Paper page and the custom paper dialog through their dialog models, on a printer whose custom
// papers the test reads back from the printer's store.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/utf16.h"
#include "common/custom_paper_store.h"
#include "pi/custom_papers.h"
#include "platform/spooler/identity.h"
#include "ui/paper/paper_controls.h"
#include "ui_pages/sheet_fixture.h"

namespace marvo::ui {
namespace {

using dialog::Answer;
using dialog::Dialog;
using dialog::PropertySheet;
using namespace paper;

// The Paper page's position among the sheet's tabs, as Choose takes it.
constexpr int kPaperIndex = 1;  // Basic, Paper, ...
// Indexes into the size list. The built-in papers fill the first kBuiltIns entries, and stored
// custom papers follow them in store order.
constexpr int kLetter = 0, kA4 = 1, kA5 = 2, kExecutive = 7, kBuiltIns = 24;
// Indexes into the medium list.
constexpr int kPlain = 0, kThick = 1, kTransparency = 3;

class PaperPage : public test::SheetTest {
 protected:
  // One test puts a country setting in the environment. Removing it here keeps it out of later
  // tests in the same process.
  void TearDown() override {
    unsetenv("MARVO_COUNTRY");
    SheetTest::TearDown();
  }

  // Opens the sheet on the Paper page, lets `act` work there and closes it with OK (true when
  // the sheet closed).
  bool OnPaperPage(const std::function<void(Dialog&)>& act) {
    // Stays false when an assertion inside the sheet fails, because ASSERT_* returns only from the
    // lambda.
    bool closed = false;
    Show([&](PropertySheet& sheet) {
      ASSERT_TRUE(sheet.Choose(kPaperIndex));
      Dialog& page = sheet.ActiveDialog();
      // 512 is the Paper page's dialog number. A mismatch stops the test before `act` runs on the
      // wrong page.
      ASSERT_EQ(page.Id(), 512);
      act(page);
      closed = sheet.Ok();
    });
    return closed;
  }
  // Opens the custom paper dialog from the Paper page and lets `act` work in it.
  void InCustomDialog(const std::function<void(Dialog&)>& act, const std::function<void(Dialog&)>& after = {}) {
    // Runs when the page opens a modal dialog, and 503 is the custom paper dialog. Unless `act`
    // has already ended it, the dialog closes with OK, so tests go through the OK path by default.
    front.modal = [&](Dialog& d) {
      ASSERT_EQ(d.Id(), 503);
      act(d);
      if (!d.Ended()) d.UserClick(dialog::IDOK);
    };
    // `after` sees the page once the modal dialog has returned, and before the sheet's OK writes
    // the record.
    OnPaperPage([&](Dialog& page) {
      page.UserClick(kCustomButton);
      if (after) after(page);
    });
  }

  // Adds a paper straight to the printer's store. Store sizes are 100 times the record's: a width
  // of 80000 becomes 800 in the record and 80.0 mm on the label. In these tests the first stored
  // paper gets code 272 and the second 273.
  void StorePaper(const std::u16string& name, uint32_t width, uint32_t length) {
    CustomPaperExchange paper{};
    paper.name.Set(name);
    paper.width = width;
    paper.length = length;
    uint32_t code = 0;
    ASSERT_TRUE(pi::AddCustomPaper(Printer(), paper, code));
  }
  // A store that cannot be read counts as empty.
  std::vector<CustomPaperRecord> Stored() { return ReadCustomPapers(Printer()).value_or(std::vector<CustomPaperRecord>{}); }
};

// Inch sizes show two decimals and metric sizes one, each after a leading space.
TEST_F(PaperPage, TheSizeLabelShowsInchesOrMillimetres) {
  const struct {
    int entry;
    std::u16string label;
  } cases[] = {{kLetter, u" 8.50 x 11.00 inch"}, {kA4, u" 210.0 x 297.0 mm"}, {kExecutive, u" 7.25 x 10.50 inch"}};
  OnPaperPage([&](Dialog& page) {
    for (const auto& c : cases) {
      page.UserSelect(kSize, c.entry);
      EXPECT_EQ(page.Text(kSizeLabel), c.label) << c.entry;
    }
  });
}

// The record's feed edge is shown only for A5. Other sizes show Short, greyed out, while the
// stored value is left as it is.
TEST_F(PaperPage, OnlyA5IsFedLongEdgeFirst) {
  // 9 is the code the page shows as A4.
  Record().dm.dmPaperSize = 9;
  Record().priv.feedEdge = 1;  // on A4 the box still shows Short
  OnPaperPage([&](Dialog& page) {
    EXPECT_EQ(page.Selection(kSize), kA4);
    EXPECT_EQ(page.Selection(kFeedEdge), 0);
    EXPECT_FALSE(page.Enabled(kFeedEdge));
    page.UserSelect(kSize, kA5);
    EXPECT_EQ(page.Selection(kFeedEdge), 1);
    EXPECT_TRUE(page.Enabled(kFeedEdge));
  });
  // Choosing A5 writes its code, 11, and its portrait size in tenths of a millimetre: 148.0 by
  // 210.0 mm.
  EXPECT_EQ(Record().dm.dmPaperSize, 11);
  EXPECT_EQ(Record().dm.dmPaperWidth, 1480);
  EXPECT_EQ(Record().dm.dmPaperLength, 2100);
  EXPECT_EQ(Record().priv.feedEdge, 1u);

  // The second opening starts from the record the first one left, so Long is shown again.
  OnPaperPage([&](Dialog& page) {
    EXPECT_EQ(page.Selection(kFeedEdge), 1);
    page.UserSelect(kFeedEdge, 0);
    page.UserSelect(kSize, kA4);
    EXPECT_EQ(page.Selection(kFeedEdge), 0);
    EXPECT_FALSE(page.Enabled(kFeedEdge));
  });
  EXPECT_EQ(Record().dm.dmPaperSize, 9);
  // The feed edge was set to Short before leaving A5, so it is saved as 0.
  EXPECT_EQ(Record().priv.feedEdge, 0u);
}

// A code outside the list selects Letter for display. The record changes only when the user picks
// a size.
TEST_F(PaperPage, AnUnknownCodeShowsLetterAndStaysUntilASizeIsPicked) {
  Record().dm.dmPaperSize = 280;
  OnPaperPage([&](Dialog& page) {
    EXPECT_EQ(page.Selection(kSize), kLetter);
    EXPECT_EQ(page.Text(kSizeLabel), u" 8.50 x 11.00 inch");
  });
  EXPECT_EQ(Record().dm.dmPaperSize, 280);
}

// The second stored paper gets code 273, so that code selects it at index kBuiltIns + 1. Its
// 218000 by 300000 shows as 218.0 x 300.0 mm.
TEST_F(PaperPage, CustomPapersFollowTheBuiltInsAndGoIntoTheRecordWithTheirName) {
  StorePaper(u"Receipt", 80000, 200000);
  StorePaper(u"Wide", 218000, 300000);
  Record().dm.dmPaperSize = 273;  // Wide
  OnPaperPage([&](Dialog& page) {
    ASSERT_EQ(page.ItemCount(kSize), kBuiltIns + 2);
    EXPECT_EQ(page.Item(kSize, kBuiltIns), u"Receipt");
    EXPECT_EQ(page.Selection(kSize), kBuiltIns + 1);
    EXPECT_EQ(page.Text(kSizeLabel), u" 218.0 x 300.0 mm");
    page.UserSelect(kSize, kBuiltIns);
  });
  // Receipt's store values divided by 100 give 800 by 2000 tenths of a millimetre.
  EXPECT_EQ(Record().dm.dmPaperSize, 272);
  EXPECT_EQ(Record().dm.dmPaperWidth, 800);
  EXPECT_EQ(Record().dm.dmPaperLength, 2000);
  EXPECT_EQ(Record().dm.dmFormName.Text(), u"Receipt");

  OnPaperPage([&](Dialog& page) { page.UserSelect(kSize, kA4); });
  // Choosing a built-in paper clears the form name.
  EXPECT_EQ(Record().dm.dmFormName.Text(), u"");
}

// Thick paper refuses manual duplex. While duplex is ticked, transparency is refused and the
// medium goes back to Plain, and each refusal shows a box.
TEST_F(PaperPage, MediumAndManualDuplexRefuseTheirConflicts) {
  OnPaperPage([&](Dialog& page) {
    page.UserSelect(kMedium, kThick);
    page.UserCheck(kManualDuplex, true);  // thick paper is not turned over by hand
    EXPECT_FALSE(page.Checked(kManualDuplex));
    page.UserSelect(kMedium, kPlain);
    page.UserCheck(kManualDuplex, true);
    page.UserSelect(kMedium, kTransparency);
    EXPECT_EQ(page.Selection(kMedium), kPlain);
  });
  // Each refusal shows one box, and the second box is the transparency refusal.
  ASSERT_EQ(front.boxes.size(), 2u);
  EXPECT_EQ(front.boxes[1].text, u"Duplex printing does not support thick and transparencys");
  // Manual duplex is stored as 5, and the kept Plain medium as 1.
  EXPECT_EQ(Record().dm.dmDuplex, 5);
  EXPECT_EQ(Record().dm.dmMediaType, 1u);

  // With poster printing on, the page still opens with duplex ticked from the record. Only a new
  // tick is refused.
  Record().priv.poster = 1;
  front.boxes.clear();
  OnPaperPage([&](Dialog& page) {
    EXPECT_TRUE(page.Checked(kManualDuplex));
    page.UserCheck(kManualDuplex, false);
    page.UserCheck(kManualDuplex, true);
    EXPECT_FALSE(page.Checked(kManualDuplex));
  });
  ASSERT_EQ(front.boxes.size(), 1u);
  EXPECT_EQ(front.boxes[0].text, u"Poster printing conflict with manual duplex printing");
  // The refused tick leaves duplex off in the record.
  EXPECT_EQ(Record().dm.dmDuplex, 0);
}

// OK is refused once while poster and manual duplex are both on. The box is unticked at that
// point, so the second OK goes through.
TEST_F(PaperPage, PosterWithManualDuplexKeepsTheUserOnThePageOnce) {
  Record().priv.poster = 1;
  Record().dm.dmDuplex = 5;
  Show([&](PropertySheet& sheet) {
    ASSERT_TRUE(sheet.Choose(kPaperIndex));
    Dialog& page = sheet.ActiveDialog();
    EXPECT_TRUE(page.Checked(kManualDuplex));
    EXPECT_FALSE(sheet.Ok());  // refused, with the box unticked
    EXPECT_FALSE(page.Checked(kManualDuplex));
    EXPECT_TRUE(sheet.Ok());
  });
  ASSERT_EQ(front.boxes.size(), 1u);
  EXPECT_EQ(front.boxes[0].text, u"Poster printing conflict with manual duplex printing");
  EXPECT_EQ(Record().dm.dmDuplex, 0);
}

// Save needs a name that is not blank and matches no built-in paper name exactly. The match keeps
// case, so "a4" is allowed, and blanks around a name do not block it.
TEST_F(PaperPage, SaveIsOnlyForNamesThatAreNoBuiltInPaper) {
  InCustomDialog([](Dialog& d) {
    // A new dialog starts as Untitled with the A4 size, in tenths of a millimetre.
    EXPECT_EQ(d.Text(kCustomName), u"Untitled");
    EXPECT_EQ(d.Text(kCustomWidth), u"2100");
    EXPECT_EQ(d.Text(kCustomLength), u"2970");
    EXPECT_TRUE(d.Enabled(kCustomSave));
    EXPECT_FALSE(d.Enabled(kCustomDelete));
    for (const auto& [name, allowed] : {std::pair(u"A4", false), std::pair(u"   ", false), std::pair(u"Legal", false),
                                        std::pair(u" Receipt ", true), std::pair(u"a4", true)}) {
      d.UserType(kCustomName, name);
      EXPECT_EQ(d.Enabled(kCustomSave), allowed) << Utf16ToUtf8(name);
    }
  });
}

// Leaving a size field clamps it: 5000 falls to the 2180 maximum, an empty length rises to 1480,
// and two spin steps make 1482. The name is saved without its surrounding blanks and becomes the
// list's first entry.
TEST_F(PaperPage, ASavedPaperIsStoredClampedAndChosen) {
  InCustomDialog([](Dialog& d) {
    d.UserType(kCustomName, u" Wide ");
    d.UserType(kCustomWidth, u"5000");
    d.UserLeave(kCustomWidth);
    EXPECT_EQ(d.Text(kCustomWidth), u"2180");
    d.UserType(kCustomLength, u"");
    d.UserLeave(kCustomLength);
    EXPECT_EQ(d.Text(kCustomLength), u"1480");
    d.UserSpin(kCustomLengthArrows, 2);
    d.UserClick(kCustomSave);
    EXPECT_EQ(d.Selection(kCustomName), 0);
    EXPECT_TRUE(d.Enabled(kCustomDelete));
    d.UserClick(dialog::IDOK);
  });
  // The store keeps 100 times the dialog's numbers, so 2180 becomes 218000 and 1482 becomes
  // 148200.
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, u"Wide");
  EXPECT_EQ(stored[0].customWidth, 218000u);
  EXPECT_EQ(stored[0].customLength, 148200u);
  // Closing with OK chooses the saved paper. It is the first paper in the store, so its code is
  // 272.
  EXPECT_EQ(Record().dm.dmPaperSize, 272);
  EXPECT_EQ(Record().dm.dmPaperWidth, 2180);
  EXPECT_EQ(Record().dm.dmPaperLength, 1482);
  EXPECT_EQ(Record().dm.dmFormName.Text(), u"Wide");
}

// The store holds at most 20 papers. A further save shows a box and leaves both the list and the
// store as they were.
TEST_F(PaperPage, TheTwentyFirstCustomPaperIsRefused) {
  for (int i = 0; i < 20; ++i) StorePaper(u"Paper " + Utf8ToUtf16(std::to_string(i)), 100000, 200000);
  InCustomDialog([](Dialog& d) {
    EXPECT_EQ(d.ItemCount(kCustomName), 20);
    d.UserType(kCustomName, u"One more");
    d.UserClick(kCustomSave);
    EXPECT_EQ(d.ItemCount(kCustomName), 20);
  });
  ASSERT_EQ(front.boxes.size(), 1u);
  EXPECT_EQ(front.boxes[0].text, u"You have reached the maximum number of custom papers.");
  EXPECT_EQ(Stored().size(), 20u);
}

// The front end uses its answers in order: the first Save is declined and changes nothing, and the
// second overwrites.
TEST_F(PaperPage, SavingAListedNameAsksBeforeOverwriting) {
  StorePaper(u"Receipt", 80000, 200000);
  front.answers = {Answer::No, Answer::Yes};
  InCustomDialog([](Dialog& d) {
    d.UserSelect(kCustomName, 0);
    EXPECT_EQ(d.Text(kCustomWidth), u"800");
    EXPECT_TRUE(d.Enabled(kCustomDelete));
    d.UserType(kCustomWidth, u"900");
    d.UserClick(kCustomSave);  // No
    d.UserClick(kCustomSave);  // Yes
    EXPECT_FALSE(d.Enabled(kCustomDelete));
  });
  ASSERT_EQ(front.boxes.size(), 2u);
  EXPECT_EQ(front.boxes[0].text, u"The current custom paper already exists, Overwrite?");
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  // The overwrite keeps the paper's code, 272, and stores 900 as 90000.
  EXPECT_EQ(stored[0].customWidth, 90000u);
  EXPECT_EQ(stored[0].code, 272u);
  EXPECT_EQ(Record().dm.dmPaperWidth, 900);  // closing with it selected chooses it
}

// Deleting moves to the entry before the deleted one. Index 1 is Two the first time, and Three
// once Two is gone.
TEST_F(PaperPage, DeletingChoosesThePreviousPaperAndTheLastLeavesUntitled) {
  StorePaper(u"One", 100000, 200000);
  StorePaper(u"Two", 110000, 210000);
  StorePaper(u"Three", 120000, 220000);
  InCustomDialog([](Dialog& d) {
    d.UserSelect(kCustomName, 1);
    d.UserClick(kCustomDelete);
    EXPECT_EQ(d.Text(kCustomName), u"One");
    EXPECT_EQ(d.Text(kCustomWidth), u"1000");
    d.UserType(kCustomName, u"Three");
    EXPECT_FALSE(d.Enabled(kCustomDelete));  // a typed name is deleted only when chosen from the list
    d.UserSelect(kCustomName, 1);
    d.UserClick(kCustomDelete);
  });
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, u"One");
  // The dialog closed on One, so the record names it.
  EXPECT_EQ(Record().dm.dmFormName.Text(), u"One");

  // The page's custom paper deleted and none left: the locale's paper.
  setenv("MARVO_COUNTRY", "49", 1);
  // Deleting the page's only custom paper falls back to Untitled with the locale's size. The page
  // then drops its custom entries, selects A4 and writes code 9 with no form name.
  InCustomDialog(
      [](Dialog& d) {
        EXPECT_EQ(d.Text(kCustomName), u"One");
        d.UserClick(kCustomDelete);
        EXPECT_EQ(d.Text(kCustomName), u"Untitled");
        EXPECT_EQ(d.Text(kCustomLength), u"2970");
        EXPECT_FALSE(d.Enabled(kCustomDelete));
      },
      [](Dialog& page) {
        EXPECT_EQ(page.ItemCount(kSize), kBuiltIns);
        EXPECT_EQ(page.Selection(kSize), kA4);
      });
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(Record().dm.dmPaperSize, 9);
  EXPECT_EQ(Record().dm.dmFormName.Text(), u"");
}

// Closing the dialog without a stored paper selected leaves the page's size alone. A built-in
// paper chosen afterwards is written, and code 1 is shown as Letter and kept.
TEST_F(PaperPage, ClosingWithoutAPaperKeepsTheBuiltInChosen) {
  StorePaper(u"Receipt", 80000, 200000);
  InCustomDialog([](Dialog& d) { d.UserType(kCustomName, u"Not saved"); },
                 [](Dialog& page) { page.UserSelect(kSize, kA5); });
  EXPECT_EQ(Record().dm.dmPaperSize, 11);
  Record().dm.dmPaperSize = 1;
  InCustomDialog([](Dialog& d) { d.UserType(kCustomName, u"Not saved"); },
                 [](Dialog& page) { EXPECT_EQ(page.Selection(kSize), kLetter); });
  EXPECT_EQ(Record().dm.dmPaperSize, 1);
  EXPECT_EQ(Stored().size(), 1u);
}

// The store hook fails with access denied. The box shows the error text and its number, the list
// stays empty, and the record keeps A4.
TEST_F(PaperPage, APaperThePrinterRefusesIsNotListed) {
  Record().dm.dmPaperSize = 9;
  Context().addCustomPaper = [](HANDLE, CustomPaperExchange*, uint32_t*) -> int32_t {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  };
  InCustomDialog([](Dialog& d) {
    d.UserType(kCustomName, u"Receipt");
    d.UserClick(kCustomSave);
    EXPECT_EQ(d.ItemCount(kCustomName), 0);
  });
  ASSERT_EQ(front.boxes.size(), 1u);
  EXPECT_EQ(front.boxes[0].icon, dialog::Icon::Error);
  EXPECT_EQ(front.boxes[0].text, u"The custom paper could not be saved: access is denied (error 5).");
  EXPECT_EQ(Record().dm.dmPaperSize, 9);
}

// Under identity 54321 the custom paper button is greyed out, yet the stored paper is still read
// into the size list.
TEST_F(PaperPage, OnlyAnAdministratorKeepsCustomPapers) {
  StorePaper(u"Receipt", 80000, 200000);
  OnPaperPage([](Dialog& page) { EXPECT_TRUE(page.Enabled(kCustomButton)); });
  const platform::ScopedIdentity user(platform::Identity{54321, {54321}});
  OnPaperPage([](Dialog& page) {
    EXPECT_FALSE(page.Enabled(kCustomButton));
    EXPECT_EQ(page.ItemCount(kSize), kBuiltIns + 1);  // still listed and chosen
  });
}

// F1 on any control of the custom paper dialog opens its own topic.
TEST_F(PaperPage, HelpInTheCustomPaperDialogOpensItsTopic) {
  // Help pages exist only for 503 and 260.
  const test::HelpBrowser browser(root_.Path() / "bin", {503, 260});
  InCustomDialog([](Dialog& d) {
    d.UserHelp(kCustomName);
    d.UserHelp(kCustomWidth);
  });
  // Not the device page's topic that shares the name box's number.
  const std::string lines = browser.Opened(2);
  // Both requests must open the dialog's own page, and exactly two lines must have arrived.
  const std::string topic = "/Marvoui-help/503.html\n";
  const size_t first = lines.find(topic);
  ASSERT_NE(first, std::string::npos) << lines;
  EXPECT_NE(lines.find(topic, first + topic.size()), std::string::npos) << lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
}

}  // namespace
}  // namespace marvo::ui
