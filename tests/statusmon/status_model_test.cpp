// The status model: what each status shows, the text table and the job fields.
#include <gtest/gtest.h>

#include <fstream>

#include "base/utf16.h"
#include "lm/exchange/exchange_file.h"
#include "platform/known_folders.h"
#include "platform/profile.h"
#include "platform/spooler/spooler.h"
#include "statusmon/model/job_fields.h"
#include "statusmon/model/sm_texts.h"
#include "statusmon/model/status_table.h"
#include "support/temp_root.h"

namespace marvo::statusmon {
namespace {

namespace ex = exchange;

// Copies the row's pictures into a vector so they can be compared against a brace list.
std::vector<int> Pictures(const DisplayRow& row) { return {row.pictures.begin(), row.pictures.end()}; }

// Helpers that write a translated text table or exchange keys before the model reads them.
class StatusModel : public test::RootTest {
 protected:
  // A translated text table in the installed SMData folder.
  std::filesystem::path InstallTable() {
    // Only the first SmData folder is used. The folder is created, but the file is left for the
    // caller to fill through profile::Write.
    const auto folder = SmDataFolders().front();
    std::filesystem::create_directories(folder);
    return folder / "Marvosm.dat";
  }
  // Values go into the job information section of the exchange file.
  static void SetExchange(const char* key, const std::string& value) {
    ASSERT_TRUE(ex::EnsureFolders());
    ASSERT_TRUE(ex::FileAccess().WriteKey(ex::kJobInformation, key, value));
  }
};

TEST_F(StatusModel, ReadyShowsTwoFramesAndLeavesOnlyDeleteEnabled) {
  // The cases here pair message 0x00800020 with {32, 128} (code, then value), so the high half is
  // the value and the low half the code. Here that gives code 0x40 = 64 and value 0x83 = 131.
  const StatusValue ready = StatusValue::FromMessage(0x00830040);
  ASSERT_TRUE(IsDisplayable(ready.code));
  const DisplayRow row = RowOf(ready);
  EXPECT_EQ(row.statusText, u"Ready");
  EXPECT_EQ(row.adviceText, u"Printer ready");
  EXPECT_EQ(Pictures(row), (std::vector<int>{414, 415}));
  // Ready cycles through both of its pictures, so its frame count equals its picture count.
  EXPECT_EQ(FrameCount(ready), 2);
  EXPECT_EQ(ButtonsOf(ready.code).goEnabled, false);
  EXPECT_EQ(ButtonsOf(ready.code).deleteEnabled, true);
  EXPECT_EQ(SpoolerStatusOf(ready), 0u);
}

TEST_F(StatusModel, RowsOfTheTable) {
  struct Case {
    uint32_t message;
    std::u16string status, advice;
    std::vector<int> pictures;
    int frames;
  };
  // For a combination the table lacks, the status text prints the code as four hex digits and the
  // advice prints the value as two. For example, 0x00210021 gives 0x0021 and 0x21, and 0x00000002
  // gives 0x0002 and 0x00.
  const Case cases[] = {
      {0x00800040, u"Warm up...", u"Warm up, Please wait", {360, 361, 362}, 3},  // 128 reads as warm-up
      {0x00810040, u"Sleeping", u"Printer can recover from sleep mode by any job", {356, 357, 358, 413}, 4},
      {0x00840040, u"Printing", u"Printing", {364, 365, 366, 417}, 4},
      {0x00890040, u"Internal Error", u"Please contact Customer Service", {350}, 1},
      {0x008B0040, u"Paused", u"Cancel paused status in spool", {432, 433}, 2},
      {0x00800020, u"Out Of Paper", u"Please load paper in the tray as the icon indicates", {373, 374, 375}, 3},
      {0x00820021, u"Intra Jam", u"Remove jammed paper and printing again", {424, 425, 436, 437, 354, 426, 427}, 7},
      {0x0000007D, u"Duplex Printing",
       u"Please load the paper in the tray as the icon indicates,then click <Continue> button on the interface",
       {397, 398, 399, 400, 429}, 5},
      {0x0081007E, u"Power off or Cable Problem", u"Check the power supply", {401, 411, 412}, 3},
      {0x00000030, u"Data Transfer Error", u"Please restart printer and print docment again", {428}, 1},
      {0x00830001, u"Internal Error(No.2", u"Please contact Customer Service", {350}, 1},
      // Combinations the table does not list show their codes.
      {0x00210021, u"e_printer_status = 0x0021", u"e_ValueCode = 0x21", {415}, 1},
      {0x00000002, u"e_printer_status = 0x0002", u"e_ValueCode = 0x00", {415}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.message));
    // Normalised runs before RowOf here, so the expected texts are those of the normalised status.
    const StatusValue status = StatusValue::FromMessage(c.message).Normalised();
    const DisplayRow row = RowOf(status);
    // Comparing as UTF-8 makes a failure print readable text.
    EXPECT_EQ(Utf16ToUtf8(row.statusText), Utf16ToUtf8(c.status));
    EXPECT_EQ(Utf16ToUtf8(row.adviceText), Utf16ToUtf8(c.advice));
    EXPECT_EQ(Pictures(row), c.pictures);
    EXPECT_EQ(FrameCount(status), c.frames);
  }
}

// Every status the language monitor posts for what the printer (or the simulator) reports, and
// those the program posts itself, shows words: none falls back to its codes.
TEST_F(StatusModel, EveryStatusThePrinterCanSendHasWords) {
  const uint32_t messages[] = {
      0x00820040, 0x00830040, 0x00840040, 0x00850040,  // warm-up, ready, printing, sleep
      0x00860040,                                      // the opening state of a program a person starts
      0x00890040, 0x008A0040,                          // the error state bytes, alone
      0x008B0040,                                      // paused in the spooler
      0x00800005, 0x00800006, 0x00810006, 0x00820007,  // cover, cartridge, cartridge life
      0x00800020, 0x00810021, 0x00820021, 0x00830021,  // paper out, the three jams
      0x00800023, 0x00810001,                          // paper mismatch, an engine error
      0x00000030, 0x00810070, 0x00000075, 0x0000007D,  // time-out, busy, cancelled, turn-over
      0x0000007E, 0x0000007F,                          // offline, bidirectional off
  };
  // These messages are looked up without Normalised, and each must come from the table rather than
  // from the code fallback.
  for (const uint32_t message : messages) {
    SCOPED_TRACE(message);
    const StatusValue status = StatusValue::FromMessage(message);
    ASSERT_TRUE(IsDisplayable(status.code));
    const DisplayRow row = RowOf(status);
    // keepTexts false means the row brings its own texts instead of leaving the previous ones on
    // screen.
    EXPECT_FALSE(row.keepTexts);
    EXPECT_FALSE(row.statusText.empty());
    EXPECT_FALSE(row.adviceText.empty());
    EXPECT_EQ(row.statusText.find(u"e_printer_status"), std::u16string::npos) << Utf16ToUtf8(row.statusText);
    EXPECT_EQ(row.adviceText.find(u"e_ValueCode"), std::u16string::npos) << Utf16ToUtf8(row.adviceText);
    EXPECT_FALSE(row.pictures.empty());
  }
  // The opening state reads as Ready but has one still picture, where plain ready has 414 and 415.
  const DisplayRow opening = RowOf(StatusValue::FromMessage(0x00860040));
  EXPECT_EQ(opening.statusText, u"Ready");
  EXPECT_EQ(Pictures(opening), std::vector<int>{414});
}

TEST_F(StatusModel, AnEngineErrorOutsideItsNumbersKeepsTheTextsShown) {
  // Value 140 lies outside the engine error's numbers. The row therefore asks to keep the shown
  // texts and only sets picture 350.
  const DisplayRow row = RowOf({1, 140});
  EXPECT_TRUE(row.keepTexts);
  EXPECT_EQ(Pictures(row), std::vector<int>{350});
}

TEST_F(StatusModel, OnlyTheDisplayableStatusesChangeTheWindow) {
  // Codes 9 and 113 fall between displayable ones, while 0 and 128 lie beyond the listed ends.
  for (uint16_t code : {1, 8, 32, 36, 48, 64, 112, 117, 125, 126, 127}) EXPECT_TRUE(IsDisplayable(code)) << code;
  for (uint16_t code : {0, 9, 31, 37, 113, 115, 123, 124, 128}) EXPECT_FALSE(IsDisplayable(code)) << code;
}

TEST_F(StatusModel, ButtonsAndSpoolerStatusByStatus) {
  EXPECT_EQ(ButtonsOf(125).goEnabled, true);
  EXPECT_EQ(ButtonsOf(125).deleteEnabled, false);
  EXPECT_EQ(ButtonsOf(35).goEnabled, true);
  EXPECT_EQ(ButtonsOf(35).deleteEnabled, true);
  EXPECT_EQ(ButtonsOf(32).goEnabled, false);
  // An empty optional means the status gives no setting for that button. Codes 113 and 9 are both
  // ones IsDisplayable rejects.
  EXPECT_FALSE(ButtonsOf(113).goEnabled.has_value());
  EXPECT_FALSE(ButtonsOf(8 + 1).deleteEnabled.has_value());

  // A status can map to a spooler flag, to 0 as with code 125, or to nothing as with 117 and 113.
  // Code 64 alone does not decide the flag: value 130 gives warming up and 139 gives paused.
  EXPECT_EQ(SpoolerStatusOf({32, 128}), PRINTER_STATUS_PAPER_OUT);
  EXPECT_EQ(SpoolerStatusOf({126, 0}), PRINTER_STATUS_ERROR);
  EXPECT_EQ(SpoolerStatusOf({64, 130}), PRINTER_STATUS_WARMING_UP);
  EXPECT_EQ(SpoolerStatusOf({64, 139}), PRINTER_STATUS_PAUSED);
  EXPECT_EQ(SpoolerStatusOf({33, 131}), PRINTER_STATUS_PAPER_JAM);
  EXPECT_EQ(SpoolerStatusOf({125, 0}), 0u);
  EXPECT_FALSE(SpoolerStatusOf({117, 0}).has_value());
  EXPECT_FALSE(SpoolerStatusOf({113, 3}).has_value());
}

TEST_F(StatusModel, ATranslatedTableGivesTheTextsWithItsLineBreaks) {
  const auto file = InstallTable();
  ASSERT_TRUE(profile::Write(file, u"StringName", u"STATUS_N_ERROR_PAPER_OUT", u"Kein Papier"));
  // The table holds a backslash followed by n, and RowOf turns that pair into a real line break.
  ASSERT_TRUE(profile::Write(file, u"StringName", u"RESUME_N_ERROR_PAPER_OUT", u"1. Fach öffnen\\n2. Papier einlegen"));
  ASSERT_TRUE(profile::Write(file, u"StringName", u"STATUS_N_STATUS_SC_2", u"Motorfehler 2"));
  // A translated "none" text whose other conversions are plain text.
  ASSERT_TRUE(profile::Write(file, u"StringName", u"STATUS_N_ERROR_NONE", u"%s %n Status 0x%04x"));
  ASSERT_TRUE(profile::Write(file, u"BitMapName", u"IDB_BITMAP_GOU", u"weiter.bmp"));

  const DisplayRow paperOut = RowOf({32, 128});
  EXPECT_EQ(paperOut.statusText, u"Kein Papier");
  EXPECT_EQ(paperOut.adviceText, u"1. Fach öffnen\n2. Papier einlegen");
  EXPECT_EQ(RowOf({1, 131}).statusText, u"Motorfehler 2");
  // Only the hex conversion receives the code, so 0x%04x of 2 becomes 0x0002 while %s and %n stay
  // as written.
  EXPECT_EQ(RowOf({2, 0}).statusText, u"%s %n Status 0x0002");
  // {64, 131} is ready, and its key is absent from this table, so the built-in text is used.
  EXPECT_EQ(RowOf({64, 131}).statusText, u"Ready") << "a key the table lacks reads its default";
  // Bitmap names resolve beside the table file. A key the table lacks falls back to its default
  // file name in that same folder.
  EXPECT_EQ(BitmapFile(u"IDB_BITMAP_GOU"), file.parent_path() / "weiter.bmp");
  EXPECT_EQ(BitmapFile(u"IDB_BITMAP_GOD"), file.parent_path() / "gof.bmp");
}

TEST_F(StatusModel, TheDefaultTableHoldsEveryKeyAndReadsBackAsTheDefaults) {
  const auto file = InstallTable();
  // WriteDefaultTable writes every default string so each one reads back unchanged.
  ASSERT_TRUE(WriteDefaultTable(file));
  for (const auto& entry : StringDefaults()) {
    const auto value = profile::Read(file, u"StringName", entry.key);
    ASSERT_TRUE(value) << Utf16ToUtf8(entry.key);
    EXPECT_EQ(*value, entry.text);
  }
  // Bitmap entries are checked by count only.
  EXPECT_EQ(profile::KeyNames(file, u"BitMapName").size(), BitmapDefaults().size());
  EXPECT_EQ(profile::Read(file, u"IconName", u"IDI_MARVOSM"), u"Marvosm.png");
  std::ifstream in(file, std::ios::binary);
  // The first two bytes are the UTF-16 little-endian byte order mark, so the table is written as
  // UTF-16.
  EXPECT_EQ(in.get(), 0xFF);
  EXPECT_EQ(in.get(), 0xFE);
}

TEST_F(StatusModel, PaperNamesByTheirCodes) {
  // Size codes are not one unbroken range. 145 and 147 have names while 146 between them reads
  // Unknown, and 157 lies past the last named size, 156. Media 137 reads "Unknow" as spelled.
  EXPECT_EQ(PaperSizeText(146), u"Unknown");
  EXPECT_EQ(PaperSizeText(129), u"A4");
  EXPECT_EQ(PaperSizeText(145), u"big 32K");
  EXPECT_EQ(PaperSizeText(147), u"A6");
  EXPECT_EQ(PaperSizeText(156), u"B6");
  EXPECT_EQ(PaperSizeText(157), u"Unknown");
  EXPECT_EQ(PaperMediaText(128), u"Plain");
  EXPECT_EQ(PaperMediaText(136), u"Label");
  EXPECT_EQ(PaperMediaText(137), u"Unknow");

  // The keys are the table's: a translation of size 147 is TEST_PAGE_PT_19.
  const auto file = InstallTable();
  ASSERT_TRUE(profile::Write(file, u"StringName", u"TEST_PAGE_PT_19", u"A6 quer"));
  // A translated entry in the table replaces the built-in paper name.
  EXPECT_EQ(PaperSizeText(147), u"A6 quer");
}

TEST_F(StatusModel, JobFieldsFollowTheCurrentJob) {
  SetExchange(ex::key::kPageNumber, "2");
  SetExchange(ex::key::kPaperSize, "129");
  SetExchange(ex::key::kPaperType, "130");
  SetExchange(ex::key::kTonerRemain, "80");
  SetExchange(ex::key::kCurrentPrintName, "Olvane Marvo");
  ex::FileAccess exchange;

  // CurrentJob picks the job marked JOB_STATUS_PRINTING over an earlier waiting one. With none
  // printing, it takes the first, as the last check shows.
  const std::vector<QueuedJob> queue = {{0, u"Waiting"}, {JOB_STATUS_PRINTING, u"Report"}};
  const auto job = CurrentJob(queue);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->document, u"Report");
  // With value 132, the exchange's page, size 129 and type 130 become "2", "A4" and "Thick". The
  // toner value gains a percent sign, and the printer name passes through.
  EXPECT_EQ(ReadJobFields(exchange, job, {64, 132}),
            (JobFields{u"2", u"A4", u"Thick", u"Report", u"80%", u"Olvane Marvo"}));
  // Warming up or paused, the job's paper is not known yet.
  EXPECT_EQ(ReadJobFields(exchange, job, {64, 128}),
            (JobFields{u"None", u"None", u"None", u"Report", u"80%", u"Olvane Marvo"}));
  // The renderer's settings jobs print nothing of the user's.
  EXPECT_EQ(ReadJobFields(exchange, QueuedJob{0, u"Set sleep time"}, {64, 132}).jobName, u"None");
  // With no job, only the toner and printer name still come from the exchange.
  EXPECT_EQ(ReadJobFields(exchange, std::nullopt, {64, 132}),
            (JobFields{u"None", u"None", u"None", u"None", u"80%", u"Olvane Marvo"}));
  EXPECT_EQ(CurrentJob(std::vector<QueuedJob>{{0, u"First"}, {0, u"Second"}})->document, u"First");
}

TEST_F(StatusModel, TheCartridgeStateOfAnOpenCover) {
  // Bits 0x8 and 0x4 choose the usage text and the low two bits choose the capacity: 0 gives 2K, 1
  // gives 6K, 2 gives 10K and 3 gives empty. With both 0x8 and 0x4 set, the expired text wins.
  EXPECT_EQ(CartridgeOf(0x8 | 0x4 | 2).usage, u"Cartridge Life Expired");
  EXPECT_EQ(CartridgeOf(0x4 | 1).usage, u"Cartridge Used");
  EXPECT_EQ(CartridgeOf(0x4 | 1).capacity, u"6K");
  EXPECT_EQ(CartridgeOf(0).usage, u"New Cartridge");
  EXPECT_EQ(CartridgeOf(0).capacity, u"2K");
  EXPECT_EQ(CartridgeOf(2).capacity, u"10K");
  EXPECT_EQ(CartridgeOf(3).capacity, u"");
}

}  // namespace
}  // namespace marvo::statusmon
