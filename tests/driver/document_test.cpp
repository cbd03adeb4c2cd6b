// Documents and pages end to end through the device state: the order and copies of the pages in
// the stream, the recorder's file, the settings file's keys and the special documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/le.h"
#include "base/utf16.h"

#include "common/job_stream_format.h"
#include "driver/page_recorder.h"
#include "driver/recorded_pages.h"
#include "driver/settings_file.h"
#include "job_fixture.h"

namespace marvo::test {
namespace {

namespace js = jobstream;

// One page as the decoded stream carries it: which numbered page was drawn on it and the copies
// count in its setup record.
struct Sent {
  uint32_t number;  // the page drawn, 0 for an empty page
  uint16_t copies;
  bool operator==(const Sent&) const = default;
};
// Lets gtest print a mismatched page as number x copies, such as 2x1.
std::ostream& operator<<(std::ostream& out, const Sent& s) { return out << s.number << "x" << s.copies; }

// Blank pages count as number 0; any other page goes through NumberOf, and every decoded page must
// carry a setup record.
std::vector<Sent> SentPages(const JobOutput& out) {
  std::vector<Sent> sent;
  for (const auto& page : out.pages) sent.push_back({page.blank ? 0 : NumberOf(page), page.setup->copies});
  return sent;
}

// Each case prints that many numbered pages and expects the exact sequence sent; for duplex copies
// with three pages the sheets are {1, 2} and {3, blank}, each sheet sent twice as a front and back
// of one copy: 1, 2, 1, 2, 3, 0, 3, 0; manual duplex (mode 5) sends the fronts 1, 3 and then the
// backs 0, 2, and only mode 5 sets the pause record.
TEST_F(JobTest, PagesComeOutInTheOrderCopiesAndDuplexAskFor) {
  struct Case {
    const char* name;
    uint32_t pages;
    int16_t copies;
    int16_t collate;
    uint32_t reverse;
    int16_t duplex;
    std::vector<Sent> expected;
    bool pause;
  };
  const std::vector<Case> cases = {
      {"plain", 2, 1, 0, 0, 0, {{1, 1}, {2, 1}}, false},
      {"manual duplex", 3, 1, 0, 0, 5, {{1, 1}, {3, 1}, {0, 1}, {2, 1}}, true},
      {"reverse", 3, 1, 0, 1, 0, {{3, 1}, {2, 1}, {1, 1}}, false},
      {"collated copies", 2, 2, 1, 0, 0, {{1, 1}, {2, 1}, {1, 1}, {2, 1}}, false},
      {"uncollated copies", 2, 2, 0, 0, 0, {{1, 2}, {2, 2}}, false},
      {"duplex, odd pages", 3, 1, 0, 0, 2, {{1, 1}, {2, 1}, {3, 1}, {0, 1}}, false},
      {"duplex copies", 3, 2, 0, 0, 2, {{1, 1}, {2, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 1}, {3, 1}, {0, 1}}, false},
      {"manual duplex, reverse", 3, 1, 0, 1, 5, {{0, 1}, {2, 1}, {1, 1}, {3, 1}}, true},
      // The empty back of the last front goes out as often as the fronts of its pass.
      {"manual duplex, uncollated copies", 5, 3, 0, 0, 5, {{1, 3}, {3, 3}, {5, 3}, {0, 3}, {4, 3}, {2, 3}}, true},
      {"manual duplex, uncollated copies, reverse", 5, 3, 0, 1, 5,
       {{0, 3}, {4, 3}, {2, 3}, {1, 3}, {3, 3}, {5, 3}}, true},
      {"manual duplex, collated copies", 3, 2, 1, 0, 5,
       {{1, 1}, {3, 1}, {1, 1}, {3, 1}, {0, 1}, {2, 1}, {0, 1}, {2, 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh process state, so application flags or other process-wide
    // values left by the previous case cannot change its output.
    driver::Process() = driver::ProcessState{};
    RecordingPrinter printer;
    const auto record = SmallPageSettings([&](PrintSettings& r) {
      r.dm.dmCopies = c.copies;
      r.dm.dmCollate = c.collate;
      r.dm.dmDuplex = c.duplex;
      r.priv.reverseOrder = c.reverse;
    });
    auto s = Enable(record, printer);
    const JobOutput out = PrintDocument(*s, printer, c.pages);
    EXPECT_EQ(SentPages(out), c.expected);
    EXPECT_EQ(out.Has(js::kManualDuplexPause), c.pause);
    // The recorder's file is gone with the document.
    EXPECT_FALSE(s->recorder);
    // The check looks in the Templates known folder, so a recorder file left there by any case
    // fails it.
    const auto templates = platform::KnownFolder(platform::Folder::Templates);
    EXPECT_TRUE(!std::filesystem::exists(templates) || std::filesystem::is_empty(templates));
  }
}

// Reverse order sends page 2 before page 1, and each replayed page must keep its own page number
// and coverage rather than take those of the page last drawn.
TEST_F(JobTest, ReplayedPagesCarryTheirOwnCoverageAndPageNumbers) {
  RecordingPrinter printer;
  const auto record = SmallPageSettings([](PrintSettings& r) { r.priv.reverseOrder = 1; });
  auto s = Enable(record, printer);
  const JobOutput out = PrintDocument(*s, printer, 2);
  ASSERT_EQ(out.pages.size(), 2u);
  EXPECT_EQ(out.pages[0].setup->pageNumber, 2);
  EXPECT_EQ(out.pages[1].setup->pageNumber, 1);
  // Two lines of 1120 dots on page 2, one on page 1; A6 is narrow, so its coverage counts double.
  EXPECT_EQ(out.pages[0].coverage, 4);
  EXPECT_EQ(out.pages[1].coverage, 2);
}

// With reverse order a page is recorded, not sent; the page read back from the recorder must be
// complete and hold all 1696 lines of width 1120 in a single chunk, along with the descriptor
// values checked below.
TEST_F(JobTest, RecordedPagesAreStoredInTheRecorderLayout) {
  RecordingPrinter printer;
  auto s = Enable(SmallPageSettings([](PrintSettings& r) { r.priv.reverseOrder = 1; }), printer);
  driver::StartDocument(*s, u"Doc");
  ASSERT_TRUE(driver::StartPage(*s));
  ASSERT_TRUE(RenderPage(*s, NumberedPage(1120, 1696, 5)));
  ASSERT_TRUE(s->recorder);
  EXPECT_EQ(s->recorder->Path().filename().string().substr(0, 2), "pl");
  const auto page = s->recorder->ReadPage(0);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->complete);
  EXPECT_EQ(page->descriptor.resolutionIndex, 1u);
  EXPECT_EQ(page->descriptor.geometry.paperCode, 70);
  EXPECT_EQ(page->descriptor.width, 1120u);
  EXPECT_EQ(page->descriptor.height, 1696u);
  ASSERT_EQ(page->chunks.size(), 1u);
  EXPECT_EQ(page->chunks[0].header.lines, 1696u);
  EXPECT_EQ(page->chunks[0].header.lineWidth, 1120u);
  EXPECT_TRUE(printer.writes.empty());  // nothing goes out before the document ends
}

// 1001 pages cross the 500-page boundaries twice; pages 0, 499, 500 and 1000 are the first and
// last of each block, and each page's data of 1 + i % 7 bytes of value i, with i × 3 dots, tells
// neighbouring pages apart.
TEST(PageRecorder, IndexRunsOverBlocksOf500Pages) {
  TempRoot root;
  auto recorder = driver::PageRecorder::Create();
  ASSERT_TRUE(recorder);
  for (uint32_t i = 0; i < 1001; ++i) {
    ASSERT_TRUE(recorder->BeginPage());
    const std::vector<uint8_t> data(1 + i % 7, static_cast<uint8_t>(i));
    ASSERT_TRUE(recorder->AddChunk({1, 0, 32, 0}, data));
    driver::PageDescriptor d;
    d.height = i;
    ASSERT_TRUE(recorder->EndPage(d, i * 3));
  }
  for (uint32_t i : {0u, 499u, 500u, 1000u}) {
    const auto page = recorder->ReadPage(i);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->descriptor.height, i);
    ASSERT_EQ(page->chunks.size(), 1u);
    EXPECT_EQ(page->chunks[0].data, std::vector<uint8_t>(1 + i % 7, static_cast<uint8_t>(i)));
    EXPECT_EQ(recorder->PageDots(i), i * 3);
  }
  const auto path = recorder->Path();
  EXPECT_TRUE(std::filesystem::exists(path));
  // Destroying the recorder deletes its file.
  recorder.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Plain duplex (mode 2) without the recorder sends four pages for both three and four drawn pages:
// with three, the fourth is a blank back so the last sheet still gets its back side.
TEST_F(JobTest, DuplexWithoutRecorderGivesTheLastSheetABackSide) {
  for (const uint32_t pages : {3u, 4u}) {
    RecordingPrinter printer;
    auto s = Enable(SmallPageSettings([](PrintSettings& r) { r.dm.dmDuplex = 2; }), printer);
    const JobOutput out = PrintDocument(*s, printer, pages);
    ASSERT_EQ(out.pages.size(), 4u);
    EXPECT_EQ(out.pages.back().blank, pages == 3);
  }
}

// Once a page has started, a second StartDocument with another special name keeps the first job
// kind and leaves the state bits as they were.
TEST_F(JobTest, SecondStartDocChangesNothing) {
  RecordingPrinter printer;
  auto s = Enable(SmallPageSettings(), printer);
  driver::StartDocument(*s, u"Set sleep time");
  ASSERT_TRUE(driver::StartPage(*s));
  const uint32_t bits = s->stateBits;
  driver::StartDocument(*s, u"Marvo Query Status");
  EXPECT_EQ(s->jobKind, driver::JobKind::SleepTime);
  EXPECT_EQ(s->stateBits, bits);
}

// Key missing gives a record of 0 minutes, key "3" gives 15 minutes, and device option code 0
// sends no record even with key "6"; the record adds 7 bytes to the header, 57 against 50.
TEST_F(JobTest, SleepTimeJobTakesItsMinutesFromTheSettingsFile) {
  struct Case {
    const char16_t* key;  // null: no key
    uint16_t code;
    bool record;
    uint8_t minutes;
  };
  for (const Case c : {Case{nullptr, 2, true, 0}, Case{u"3", 2, true, 15}, Case{u"6", 0, false, 0}}) {
    if (c.key) {
      ASSERT_TRUE(driver::WriteSettingsKey(u"Sleep Time", c.key));
    }
    RecordingPrinter printer;
    auto s = Enable(SmallPageSettings([&](PrintSettings& r) { r.priv.deviceOptions[4].value = c.code; }), printer);
    PrintDocument(*s, printer, 1, u"Set sleep time");
    const auto& header = printer.writes.at(0);
    const std::vector<uint8_t> record = js::MakeFrame(js::kSleepTime, std::vector<uint8_t>{c.minutes});
    const bool carries = std::search(header.begin(), header.end(), record.begin(), record.end()) != header.end();
    EXPECT_EQ(carries, c.record) << "key " << (c.key ? "set" : "missing");
    EXPECT_EQ(header.size(), c.record ? 57u : 50u);
  }
  // A name that differs in case is an ordinary job.
  RecordingPrinter printer;
  auto s = Enable(SmallPageSettings(), printer);
  PrintDocument(*s, printer, 1, u"Set Sleep Time");
  EXPECT_EQ(printer.writes.at(0).size(), 119u);
}

// Enable stores Application "0" when no application is detected; after the document the sleep-time
// key reads FALSE, the Application and Copies keys are gone, and copies return to the record's 3
// even though they were set to 7.
TEST_F(JobTest, DocumentEndResetsTheSettingsFileAndTheProcess) {
  ASSERT_TRUE(driver::WriteSettingsKey(u"Is Setting Sleep Time", u"TRUE"));
  RecordingPrinter printer;
  auto s = Enable(SmallPageSettings([](PrintSettings& r) {
                    r.dm.dmCopies = 3;
                    r.dm.dmCollate = 1;
                  }),
                  printer);
  EXPECT_EQ(driver::ReadSettingsKey(u"Application"), u"0");
  s->copies = 7;  // as an escape may set them
  PrintDocument(*s, printer, 1);
  EXPECT_EQ(driver::ReadSettingsKey(u"Is Setting Sleep Time"), u"FALSE");
  EXPECT_FALSE(driver::ReadSettingsKey(u"Application"));
  EXPECT_FALSE(driver::ReadSettingsKey(u"Copies"));
  EXPECT_EQ(s->copies, 3u);
  EXPECT_EQ(s->epPageCount, 0u);
  EXPECT_FALSE(s->Has(driver::kInsideDocument));
}

// EndDocument with cancel set returns false, adds no writes after the rendered page, and clears
// the process's application flags.
TEST_F(JobTest, CancelledDocumentWritesNothingMore) {
  RecordingPrinter printer;
  auto s = Enable(SmallPageSettings(), printer);
  driver::StartDocument(*s, u"Doc");
  ASSERT_TRUE(driver::StartPage(*s));
  ASSERT_TRUE(RenderPage(*s, NumberedPage(1120, 1696, 1)));
  const size_t writes = printer.writes.size();
  driver::Process().appFlags = driver::kAppWord;
  EXPECT_FALSE(driver::EndDocument(*s, true));
  EXPECT_EQ(printer.writes.size(), writes);
  EXPECT_EQ(driver::Process().appFlags, 0u);  // the next job detects its own application
}

}  // namespace
}  // namespace marvo::test

namespace marvo::test {
namespace {

// The first device records page 1 of a reverse-order document; ResetDevice hands the open document
// and its page count to the second device, whose page 2 then goes out first, giving 2 then 1.
TEST_F(JobTest, DeviceResetCarriesTheDocumentToTheNewDevice) {
  RecordingPrinter printer;
  const auto record = SmallPageSettings([](PrintSettings& r) { r.priv.reverseOrder = 1; });
  auto first = Enable(record, printer);
  driver::StartDocument(*first, u"Doc");
  ASSERT_TRUE(driver::StartPage(*first));
  ASSERT_TRUE(RenderPage(*first, NumberedPage(1120, 1696, 1)));

  auto second = Enable(record, printer);
  driver::ResetDevice(*first, *second);
  EXPECT_TRUE(second->Has(driver::kInsideDocument));
  EXPECT_EQ(second->epPageCount, 1u);
  ASSERT_TRUE(driver::StartPage(*second));
  ASSERT_TRUE(RenderPage(*second, NumberedPage(1120, 1696, 2)));
  ASSERT_TRUE(driver::EndDocument(*second, false));
  EXPECT_EQ(SentPages(Decode(printer)), (std::vector<Sent>{{2, 1}, {1, 1}}));
}

}  // namespace
}  // namespace marvo::test

namespace marvo::test {
namespace {

// The 64-byte file has 'B' then the given byte, and a little-endian size at offset 2; it loads
// only when the pair is "BM" and the size field equals the file's 64 bytes, otherwise no watermark
// data is kept.
TEST_F(JobTest, BitmapWatermarkFileIsLoadedOnlyWhenItsHeaderFits) {
  const auto file = root_.Path() / "mark.bmp";
  const auto write = [&](uint32_t sizeField, char second) {
    std::vector<uint8_t> bmp(64, 0);
    bmp[0] = 'B';
    bmp[1] = static_cast<uint8_t>(second);
    le::PutU32(bmp, 2, sizeField);
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before StartDocument reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), 64);
  };
  struct Case {
    uint32_t sizeField;
    char second;
    bool loaded;
  };
  for (const Case c : {Case{64, 'M', true}, Case{65, 'M', false}, Case{64, 'A', false}}) {
    write(c.sizeField, c.second);
    RecordingPrinter printer;
    auto s = Enable(SmallPageSettings([&](PrintSettings& r) {
                      r.priv.watermarkKind = 1;
                      r.priv.bitmapWatermarkPath.Set(Utf8ToUtf16(file.string()));
                    }),
                    printer);
    driver::StartDocument(*s, u"Doc");
    EXPECT_EQ(s->bitmapWatermarkData.size(), c.loaded ? 64u : 0u) << c.sizeField << c.second;
  }
}

}  // namespace
}  // namespace marvo::test
