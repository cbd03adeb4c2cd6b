// The property-sheet host: when pages are made, left, applied, reset and released, and the host
// entry point's reasons and result.
#include "platform/dialog/property_sheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/last_error.h"
#include "platform/dialog/front_end.h"
#include "platform/dialog/sheet_host.h"
#include "platform_dialog/sheet_fixture.h"

namespace marvo::dialog {
namespace {

using test::kFirstPage;
using test::kSecondPage;
using test::LoggedPage;
using test::PageLog;
using ::testing::ElementsAre;

// Two-page sheet with an Apply button, opened in the constructor. Each test therefore starts with
// page A made and active and with the opening events already in the log.
class Sheet : public ::testing::Test {
 protected:
  Sheet() {
    sheet->AddPage(LoggedPage(log, kFirstPage, "A"));
    sheet->AddPage(LoggedPage(log, kSecondPage, "B"));
    sheet->Open();
  }
  // log is declared before sheet, so it is destroyed after it. The pages and release callbacks
  // still write into log while the sheet is being destroyed.
  PageLog log;
  std::unique_ptr<PropertySheet> sheet = std::make_unique<PropertySheet>(u"Title", true);
};

TEST_F(Sheet, PagesAreMadeWhenFirstChosenAndLeftBeforeTheNextIsShown) {
  // Both pages are created at open, but only A, the page shown, is initialised. B gets its init on
  // the first Choose(1).
  EXPECT_THAT(log.events, ElementsAre("A created", "B created", "A init", "A set active"));
  log.events.clear();
  EXPECT_TRUE(sheet->Choose(1));
  EXPECT_TRUE(sheet->Choose(0));
  // The old page hears kill active before the next one is set active. Coming back to A gives no
  // second init.
  EXPECT_THAT(log.events, ElementsAre("A kill active", "B init", "B set active", "B kill active", "A set active"));
}

TEST_F(Sheet, APageThatKeepsTheUserStaysActive) {
  log.stay = true;
  // With stay set, OnKillActive returns true, which keeps the user on A. The switch is refused,
  // and Ok fails too, since it must leave the active page first.
  EXPECT_FALSE(sheet->Choose(1));
  EXPECT_EQ(sheet->ActiveIndex(), 0u);
  EXPECT_FALSE(sheet->Ok());
  EXPECT_FALSE(sheet->Closed());
}

TEST_F(Sheet, ChangesEnableApplyUntilApplied) {
  EXPECT_FALSE(sheet->ApplyEnabled());
  // The click reaches LoggingPage::OnNotify, which calls SheetChanged, and that enables Apply.
  sheet->ActiveDialog().UserCheck(test::kPageBox, true);
  EXPECT_TRUE(sheet->ApplyEnabled());
  log.events.clear();
  // Apply first leaves the active page (kill active) and then applies it with closing false.
  EXPECT_TRUE(sheet->Apply());
  // Only the page made so far is applied; the sheet stays open.
  EXPECT_THAT(log.events, ElementsAre("A kill active", "A apply"));
  EXPECT_FALSE(sheet->ApplyEnabled());
  EXPECT_FALSE(sheet->Closed());
}

TEST_F(Sheet, OkAppliesEveryMadePageAsClosing) {
  sheet->Choose(1);
  log.events.clear();
  EXPECT_TRUE(sheet->Ok());
  // B, the active page, is left first. Then every made page is applied with closing true, in page
  // order.
  EXPECT_THAT(log.events, ElementsAre("B kill active", "A apply closing", "B apply closing"));
  EXPECT_EQ(sheet->End(), SheetEnd::Ok);
}

TEST_F(Sheet, APageRefusingToApplyIsShownAndTheSheetStaysOpen) {
  sheet->Choose(1);
  log.refuseApply = true;
  // Both pages read the one shared log, so both refuse. A is applied first and is the one brought
  // to the front (index 0).
  EXPECT_FALSE(sheet->Ok());
  EXPECT_EQ(sheet->ActiveIndex(), 0u);
  EXPECT_FALSE(sheet->Closed());
}

TEST_F(Sheet, CancelResetsTheMadePagesAndReleaseComesAfterTheDialogsAreGone) {
  log.events.clear();
  // Only A is reset: B was created at open but never shown, so it has no dialog to reset.
  sheet->Cancel();
  EXPECT_EQ(sheet->End(), SheetEnd::Cancel);
  // Destroying the sheet removes A's page logic ("gone") before the release callbacks run for A
  // and then B.
  sheet.reset();
  EXPECT_THAT(log.events, ElementsAre("A reset", "A gone", "A released", "B released"));
}

TEST_F(Sheet, DeletingAPageReleasesItAtOnce) {
  // The second argument false makes a sheet without an Apply button; that is why Apply fails at
  // the end.
  PropertySheet other(u"", false);
  const uintptr_t page = other.AddPage(LoggedPage(log, kFirstPage, "C"));
  // A PageSpec with no layout and no create function is refused with handle 0.
  EXPECT_EQ(other.AddPage(PageSpec{}), 0u);  // no layout, no logic
  EXPECT_TRUE(other.DeletePage(page));
  // The page is already gone, so a second delete with its handle fails.
  EXPECT_FALSE(other.DeletePage(page));
  EXPECT_EQ(log.events.back(), "C released");
  EXPECT_FALSE(other.Apply());  // no Apply button
}

// ---- the host entry point ----

class SheetFront : public FrontEnd {
 public:
  // Answers every message box with the default of its buttons and ends every modal dialog with
  // IDCANCEL at once, so nothing waits for a user.
  Answer ShowMessageBox(const MessageBoxSpec& box, Dialog*) override { return DefaultAnswer(box.buttons); }
  void RunModal(Dialog& d, Dialog*) override { d.EndDialog(IDCANCEL); }
  // Records the title and the Apply button the host gave the sheet, then lets the test act through
  // press. With press unset the sheet returns untouched.
  void RunSheet(PropertySheet& s) override {
    shownTitle = s.Title();
    hadApply = s.HasApplyButton();
    if (press) press(s);
  }
  std::function<void(PropertySheet&)> press;
  std::u16string shownTitle;
  bool hadApply = false;
};

// Everything Routine records or is told to do. Routine is passed as a bare function, so it reaches
// this record through g_routine.
struct RoutineLog {
  std::vector<uint32_t> reasons;
  PageLog pages;
  bool failInit = false;
  uint32_t headerFlags = 0;
  SheetService service = nullptr;  // kept from Initialise
  SheetHandle sheet = nullptr;
};
RoutineLog* g_routine = nullptr;

// Sheet routine handed to CommonPropertySheetUIW. It records each reason and adds one logged page
// on Initialise through the service it was given. It answers the header request with headerFlags
// and copies a requested result into info->result.
intptr_t Routine(SheetInfo* info, intptr_t param) {
  g_routine->reasons.push_back(info->reason);
  switch (info->reason) {
    case kSheetInitialise: {
      if (g_routine->failInit) {
        SetLastError(ERROR_ACCESS_DENIED);
        // Returning -1 with the last error set makes the host call fail with kSheetError and with
        // this same error.
        return -1;
      }
      g_routine->service = info->service;
      g_routine->sheet = info->sheet;
      const PageSpec spec = LoggedPage(g_routine->pages, kFirstPage, "A");
      // Nonzero from kServiceAddPage means the page was added; Routine turns that into 1 and any
      // failure into -1.
      return info->service(info->sheet, kServiceAddPage, reinterpret_cast<intptr_t>(&spec), 0) != 0 ? 1 : -1;
    }
    case kSheetGetHeader:
      reinterpret_cast<SheetHeader*>(param)->flags = g_routine->headerFlags;
      return 1;
    case kSheetSetResult:
      // param points at the result record. The value put in info->result is what the host later
      // writes to the caller's result (5 in the first Host test).
      info->result = reinterpret_cast<SheetResultInfo*>(param)->result;
      return 1;
    default:
      return 1;
  }
}

class Host : public ::testing::Test {
 protected:
  // Routine reads g_routine, so each test points it at its own record and clears it again on
  // teardown.
  Host() { g_routine = &routine; }
  ~Host() override { g_routine = nullptr; }
  RoutineLog routine;
  SheetFront front;
};

TEST_F(Host, RunsTheReasonsInOrderAndHandsBackTheResultSet) {
  ScopedFrontEnd scoped(front);
  // A page asks for a result (as an Apply does), then the user cancels: the result stands.
  front.press = [&](PropertySheet& s) {
    // Asking the kept service for result 5 brings kSheetSetResult back into Routine, which stores
    // the 5.
    routine.service(routine.sheet, kServiceSetResult, 0, 5);
    s.Cancel();
  };
  uint32_t result = 0;
  const SheetOwner owner{u"Printer Preferences"};
  // Cancelling gives kSheetCancel, yet the result set before the cancel still reaches result.
  EXPECT_EQ(CommonPropertySheetUIW(&owner, &Routine, 0, &result), kSheetCancel);
  EXPECT_EQ(result, 5u);
  EXPECT_THAT(routine.reasons, ElementsAre(kSheetInitialise, kSheetGetHeader, kSheetSetResult, kSheetDestroy));
  EXPECT_EQ(front.shownTitle, u"Printer Preferences");
  // The header flags default to 0, which keeps the Apply button.
  EXPECT_TRUE(front.hadApply);
  // The page was released before the routine heard Destroy.
  EXPECT_EQ(routine.pages.events.back(), "A released");
}

TEST_F(Host, AHeaderWithoutApplyNowHidesApplyAndAnUnpressedSheetIsCancelled) {
  ScopedFrontEnd scoped(front);
  routine.headerFlags = kHeaderNoApplyNow;
  uint32_t result = 7;
  // With no press the sheet returns still open, which the host counts as a cancel. result is set
  // to 0, overwriting the 7.
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &Routine, 0, &result), kSheetCancel);
  EXPECT_FALSE(front.hadApply);
  EXPECT_EQ(result, 0u);
}

TEST_F(Host, FailuresComeBackAsErrorsWithTheirReason) {
  uint32_t result = 0;
  // ScopedFrontEnd is not yet in scope, so there is no front end. The call fails with
  // ERROR_NOT_SUPPORTED before Routine is reached.
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &Routine, 0, &result), kSheetError);  // no front end
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  ScopedFrontEnd scoped(front);
  routine.failInit = true;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &Routine, 0, &result), kSheetError);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);  // the routine's own reason
  // There is a single Initialise across both calls: the first call never reached Routine, and the
  // failed Initialise is followed by no Destroy.
  EXPECT_THAT(routine.reasons, ElementsAre(kSheetInitialise));
}

}  // namespace
}  // namespace marvo::dialog
