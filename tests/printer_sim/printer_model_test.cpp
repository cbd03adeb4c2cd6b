// The simulated printer's engine, faults and status records, driven with its own clock readings.
#include "printer_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/file_size_limit.h"
#include "support/temp_root.h"

#include "common/status_record.h"

namespace marvo::sim {
namespace {

using Clock = Printer::Clock;
using namespace std::chrono_literals;

// 32 pixels wide with 32-pixel lines is 4 bytes a line, so the two lines take the 8 bitmap bytes.
jobstream::Page SmallPage() {
  jobstream::Page page;
  page.width = page.lineWidth = 32;
  page.height = 2;
  page.bitmap = {0xFF, 0, 0, 0, 0, 0, 0, 0x01};
  page.setup = jobstream::PageSetup{1, 0, 600, 600, 15, 0, 1, 0, 0, 1};
  return page;
}

// The state byte and the job memory byte of a status record.
std::pair<uint8_t, uint8_t> StateAndMemory(const std::vector<uint8_t>& record) {
  // Memory stays 0 when the record has no job-memory item; record.at(2) throws on a record shorter
  // than three bytes.
  uint8_t memory = 0;
  for (const auto& item : status_record::Items(record)) {
    if (item.tag == status_record::tag::kJobMemory) memory = item.payload[0];
  }
  return {record.at(2), memory};
}

class PrinterModel : public ::testing::Test {
 protected:
  std::FILE* logFile = std::tmpfile();
  // The log goes to an anonymous temporary file that the C library removes when it is closed.
  EventLog log{logFile};
};

TEST_F(PrinterModel, PrintsAtSixteenPagesAMinuteAndFillsItsMemory) {
  // The second and third members are the fault plans and the page directory, as the later tests
  // fill them; both are empty here.
  Printer printer({true, {}, {}}, log);
  printer.JobStarted();
  // Run is given the times to act on rather than reading the clock itself, so the test sets time
  // exactly from t0.
  const auto t0 = Clock::now();
  EXPECT_EQ(StateAndMemory(printer.StatusRecord()), std::make_pair(uint8_t{0x83}, uint8_t{0x80}));
  printer.PageReceived(SmallPage());
  // Run returns when it next needs running: the page received just before t0 ends at t0 +
  // kPageTime.
  EXPECT_EQ(printer.Run(t0), t0 + Printer::kPageTime);
  printer.PageReceived(SmallPage());
  printer.PageReceived(SmallPage());
  // With three pages in, the state byte reads 0x84 and the memory byte 0x81, against 0x83 and 0x80
  // before any page.
  EXPECT_EQ(StateAndMemory(printer.StatusRecord()), std::make_pair(uint8_t{0x84}, uint8_t{0x81}));
  // Running 1 ms early changes nothing and returns the same deadline.
  EXPECT_EQ(printer.Run(t0 + Printer::kPageTime - 1ms), t0 + Printer::kPageTime);
  const auto t1 = t0 + Printer::kPageTime;
  // At t1 the first page ends and the second starts in the same call, so the next deadline is a
  // full kPageTime later.
  EXPECT_EQ(printer.Run(t1), t1 + Printer::kPageTime) << "the next page starts as one ends";
  EXPECT_EQ(StateAndMemory(printer.StatusRecord()), std::make_pair(uint8_t{0x84}, uint8_t{0x81}));
  printer.Run(t1 + Printer::kPageTime);
  EXPECT_EQ(StateAndMemory(printer.StatusRecord()), std::make_pair(uint8_t{0x84}, uint8_t{0x82}));
  // After the third page Run returns an empty value, and the record is back to 0x83 and 0x80.
  EXPECT_FALSE(printer.Run(t1 + 2 * Printer::kPageTime));
  EXPECT_EQ(StateAndMemory(printer.StatusRecord()), std::make_pair(uint8_t{0x83}, uint8_t{0x80}));
}

TEST_F(PrinterModel, FaultsStopThePrinterUntilCleared) {
  struct Case {
    const char* plan;
    std::vector<uint8_t> item;  // what the record carries while the fault lasts
    uint8_t state;
    bool printsMeanwhile;
  };
  // Each case gives the bytes at offsets 3 and 4 during the fault. Only toner-low keeps the state
  // at 0x83 and lets the page print, so its memory byte goes back to 0x80.
  const Case cases[] = {
      {"paper-out@1", {0x20, 0x80}, 0x89, false},   {"jam@1", {0x21, 0x83}, 0x89, false},
      {"cover-open@1", {0x05, 0x80}, 0x89, false},  {"paper-mismatch@1", {0x23, 0x80}, 0x89, false},
      {"toner-low@1", {0x07, 0x81}, 0x83, true},
  };
  for (const auto& c : cases) {
    std::string error;
    // Fault plans use the same "name@page" text as the simulator's --fault arguments in the other
    // tests.
    Printer printer({false, *ParseFaultPlans(c.plan, &error), {}}, log);
    printer.JobStarted();
    printer.PageReceived(SmallPage());
    printer.Run(Clock::now());
    const auto record = printer.StatusRecord();
    EXPECT_EQ(record[2], c.state) << c.plan;
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 3, record.begin() + 5), c.item) << c.plan;
    // Memory back at 0x80 means the page left memory, i.e. it printed even though the fault was
    // showing.
    EXPECT_EQ(StateAndMemory(record).second == 0x80, c.printsMeanwhile) << c.plan;
    printer.ClearFault();
    printer.Run(Clock::now());
    // After ClearFault one more Run prints the held page and the record shows the idle values
    // again.
    EXPECT_EQ(StateAndMemory(printer.StatusRecord()), std::make_pair(uint8_t{0x83}, uint8_t{0x80})) << c.plan;
  }
}

TEST_F(PrinterModel, ContinueEndsOnlyAPaperMismatch) {
  std::string error;
  Printer printer({false, *ParseFaultPlans("jam@1,paper-mismatch@2", &error), {}}, log);
  printer.JobStarted();
  printer.PageReceived(SmallPage());
  printer.PageReceived(SmallPage());
  printer.Run(Clock::now());
  // Continue during the jam leaves the state at 0x89.
  printer.Continue();
  EXPECT_EQ(printer.StatusRecord()[2], 0x89) << "a jam needs the operator";
  printer.ClearFault();
  printer.Run(Clock::now());
  // Clearing the jam lets page 1 print, and page 2 then raises the mismatch, seen as 0x23 at
  // offset 3.
  EXPECT_EQ(printer.StatusRecord()[3], 0x23);
  printer.Continue();
  printer.Run(Clock::now());
  EXPECT_EQ(StateAndMemory(printer.StatusRecord()), std::make_pair(uint8_t{0x83}, uint8_t{0x80}));
}

TEST_F(PrinterModel, APrinterCancelOrSilenceLastsAsLongAsItShould) {
  std::string error;
  Printer printer({false, *ParseFaultPlans("cancel@1,no-answer@2", &error), {}}, log);
  printer.JobStarted();
  printer.PageReceived(SmallPage());
  printer.Run(Clock::now());
  // The cancel shows as state 0x86, and the printer discards the rest of the job until JobEnded.
  EXPECT_EQ(printer.StatusRecord()[2], 0x86);
  EXPECT_TRUE(printer.DiscardingJob());
  printer.JobEnded();
  EXPECT_FALSE(printer.DiscardingJob());
  printer.JobStarted();
  printer.PageReceived(SmallPage());
  // The second job sends two pages so that the no-answer plan for page 2 is reached.
  printer.PageReceived(SmallPage());
  printer.Run(Clock::now());
  EXPECT_FALSE(printer.Answering());
  printer.ClearFault();
  // Answering comes back as soon as ClearFault is called, with no Run in between.
  EXPECT_TRUE(printer.Answering());
}

TEST_F(PrinterModel, APageThatCannotBeWrittenStopsThePrinterAndLeavesNoPartOfIt) {
  test::TempRoot root;
  Printer printer({false, {}, root.Path()}, log);
  printer.JobStarted();
  printer.PageReceived(SmallPage());
  {
    // While this object is in scope files cannot grow past 10 bytes; the page file's 16 bytes are
    // the 8 bitmap bytes plus 8 bytes of P4 header.
    const test::FileSizeLimit full(10);  // the page file needs 16 bytes
    printer.Run(Clock::now());
  }
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "page-001.pbm"));
  // The directory must be empty, so no partial page file was left behind.
  EXPECT_TRUE(std::filesystem::is_empty(root.Path())) << "a part of the page was left";
  const auto record = printer.StatusRecord();
  EXPECT_EQ(StateAndMemory(record).first, status_record::state::kError);
  bool engineError = false;
  // The engine error is an item with tag 1 whose first payload byte is 0x81.
  for (const auto& item : status_record::Items(record)) engineError |= item.tag == 1 && item.payload[0] == 0x81;
  EXPECT_TRUE(engineError);

  // Room again: the page the printer kept comes out whole once the fault is cleared.
  printer.ClearFault();
  // The printer kept the page after the failed write, so this Run writes all 16 bytes of it.
  printer.Run(Clock::now());
  std::ifstream page(root.Path() / "page-001.pbm", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), 16u);
  EXPECT_EQ(StateAndMemory(printer.StatusRecord()), std::make_pair(uint8_t{0x83}, uint8_t{0x80}));
}

TEST_F(PrinterModel, ReportsThePaperByTheStatusRecordsSizeCodes) {
  struct Case {
    uint8_t streamCode;  // the page setup record's paper code
    uint8_t mediaCode;
    uint8_t size, type;  // what the paper item reports
  };
  const Case cases[] = {
      {0, 0, 130, 0x80},    // Letter, plain
      {1, 2, 129, 0x82},    // A4, thick
      {2, 0, 132, 0x80},    // Legal
      {6, 0, 139, 0x80},    // A5
      {24, 0, 147, 0x80},   // A6, past the code the printer leaves out
      {31, 8, 156, 0x88},   // B6, labels
      {255, 0, 128, 0x80},  // a custom size
  };
  for (const Case& c : cases) {
    Printer printer({false, {}, {}}, log);
    printer.JobStarted();
    jobstream::Page page = SmallPage();
    // setup is optional; SmallPage always sets it, so the arrow is valid here.
    page.setup->paperCode = c.streamCode;
    page.setup->mediaCode = c.mediaCode;
    printer.PageReceived(page);
    printer.Run(Clock::now());
    std::vector<uint8_t> paper;
    for (const auto& item : status_record::Items(printer.StatusRecord())) {
      // If the record had more than one paper item, the last one would win.
      if (item.tag == status_record::tag::kPaper) paper.assign(item.payload.begin(), item.payload.end());
    }
    // int{} prints the code as a number in the failure message rather than as a char.
    EXPECT_EQ(paper, (std::vector<uint8_t>{c.size, c.type})) << int{c.streamCode};
  }
}

TEST(FaultPlans, ParseAndRefuse) {
  std::string error;
  // A plan without "@page", like "toner-low", applies to page 1.
  const auto plans = ParseFaultPlans("paper-out@2,toner-low", &error);
  ASSERT_TRUE(plans);
  ASSERT_EQ(plans->size(), 2u);
  EXPECT_EQ((*plans)[0].fault, Fault::PaperOut);
  EXPECT_EQ((*plans)[0].page, 2u);
  EXPECT_EQ((*plans)[1].page, 1u);
  // Refused: an unknown fault name, an empty page, a non-numeric page, page 0 and a page as large
  // as 70000.
  for (const char* bad : {"smoke@1", "jam@", "jam@x", "jam@0", "jam@70000"}) {
    EXPECT_FALSE(ParseFaultPlans(bad, &error)) << bad;
    // Every refusal leaves a message in error.
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace marvo::sim
