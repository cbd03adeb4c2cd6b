// marvo print and marvo sleep-time through the built programs: what comes out of the stream is
// what went in, every option combination makes a stream the decoder accepts, bad values print
// nothing, and jobs without -o wait in the printer's queue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "base/utf16.h"
#include "common/install_layout.h"
#include "platform/known_folders.h"
#include "platform/profile.h"
#include "platform/spooler/spooler.h"
#include "support/pbm.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened reads as an empty string, so the
// comparisons below then fail on the content rather than throwing.
std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first page's JBIG data of a job stream as a whole image entity for jbgtopbm: the stream
// carries the stripes only, the header's sizes travel in the data start record (0B 12 44 ...).
std::string FirstPageAsBie(const std::string& stream) {
  // Only the first occurrence is used, so for a stream of several pages this is the first page's
  // record; a stream without one gives an empty entity, which jbgtopbm then refuses.
  const size_t record = stream.find(std::string("\x0B\x12\x44", 3));
  if (record == std::string::npos) return {};
  // Reads two bytes at `at` past the record's start, low byte first; for example the bytes 0x40
  // 0x13 give 0x1340, that is 4928.
  const auto u16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(stream[record + at]) |
                                 static_cast<uint8_t>(stream[record + at + 1]) << 8);
  };
  // The offsets are counted from the record's first byte, so 7 means the byte seven places after
  // the 0x0B.
  const uint32_t height = u16(7), lineWidth = u16(9), stripe = u16(11);
  // The stripes follow the 18 bytes of the record.
  const size_t data = record + 18;
  // The stripes end where this escape sequence begins; if it is absent, `end` is npos and the
  // substr below takes everything up to the end of the stream.
  const size_t end = stream.find(std::string("\x1B\xFF-12345X", 9), data);
  // A JBIG header is 20 bytes; zero-filled, so every field not set below stays 0. Byte 2 is the
  // number of bit planes, here one.
  std::string bie(20, '\0');
  bie[2] = 1;
  // The header's 32-bit fields are big-endian, the reverse of the stream's records: i = 0 takes
  // bits 24..31. A line width of 4928 (0x1340) thus becomes 00 00 13 40 at bytes 4 to 7.
  for (int i = 0; i < 4; ++i) {
    bie[4 + i] = static_cast<char>(lineWidth >> (24 - 8 * i));
    bie[8 + i] = static_cast<char>(height >> (24 - 8 * i));
    bie[12 + i] = static_cast<char>(stripe >> (24 - 8 * i));
  }
  bie[19] = 0x48;  // the encoder's options: two-line template, typical prediction
  // Header and stripes together make the whole image entity that jbgtopbm reads.
  return bie + stream.substr(data, end - data);
}

// Each test works inside its own temporary root, so output names such as job.prn never clash
// between tests.
class PrintTest : public RootTest {
 protected:
  fs::path Path(const std::string& name) const { return root_.Path() / name; }

  // Takes `args` by value so it can add "print" in front and "-o OUTPUT" at the end; callers pass
  // only options and input files.
  ProgramResult Print(std::vector<std::string> args, const fs::path& output) {
    args.insert(args.begin(), "print");
    args.push_back("-o");
    args.push_back(output.string());
    return RunProgram("marvo", args);
  }
};

TEST_F(PrintTest, PbmOfThePrintableSizeComesBackBitForBit) {
  // The printable area at 600 dpi, as the first page of a tiny image shows it.
  WritePbm(Path("dot.pbm"), {1, 1, {0x80}});
  // A one-dot image gives a page of the printable area's size in pixels; the later page is built
  // to exactly that size so nothing is scaled or cropped.
  ASSERT_EQ(Print({Path("dot.pbm").string()}, Path("probe.prn")).exitCode, 0);
  ASSERT_EQ(RunProgram("marvo", {"decode", Path("probe.prn").string(), "--pages", Path("probe").string()}).exitCode, 0);
  const Bitmap probe = ReadPbm(Path("probe") / "page-001.pbm");
  // A width above 4000 rules out a page far smaller than the printable area at this resolution.
  ASSERT_GT(probe.width, 4000);
  // Integer halves pick the centre pixel; for a width of 4961 that is column 2480.
  EXPECT_TRUE(probe.Black((probe.width - 1) / 2, (probe.height - 1) / 2));  // the dot is centred

  // The same byte count as the probe, so rows keep the probe's byte padding; all bits start white.
  Bitmap page{probe.width, probe.height, std::vector<uint8_t>(probe.bits.size())};
  // A fixed seed makes the noise, and so any failure, the same on every run.
  std::mt19937 random(7);
  for (size_t i = 0; i < page.bits.size(); ++i) {
    // Noise in the top third, stripes below, a solid bottom edge: every kind of run.
    const size_t line = i / ((page.width + 7) / 8);
    page.bits[i] = line < static_cast<size_t>(page.height / 3) ? static_cast<uint8_t>(random())
                   : line + 40 > static_cast<size_t>(page.height) ? 0xFF
                                                                  : static_cast<uint8_t>(line % 7 ? 0x0F : 0xF0);
  }
  WritePbm(Path("page.pbm"), page);
  const auto printed = Print({Path("page.pbm").string()}, Path("job.prn"));
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  // The progress line on standard error shows a single page was rendered.
  EXPECT_NE(printed.err.find("page 1 of 1 rendered"), std::string::npos) << printed.err;

  // Decoding writes one PBM per page into the folder, numbered from page-001.pbm.
  const auto decoded = RunProgram("marvo", {"decode", Path("job.prn").string(), "--pages", Path("pages").string()});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
  const Bitmap back = ReadPbm(Path("pages") / "page-001.pbm");
  EXPECT_EQ(back.width, page.width);
  EXPECT_EQ(back.height, page.height);
  // Bit-for-bit equality: the encoding must be lossless for noise, stripes and solid runs alike.
  EXPECT_TRUE(back.bits == page.bits) << "the decoded page differs from the input";

  // An independent decoder agrees.
  std::ofstream(Path("page.jbg"), std::ios::binary) << FirstPageAsBie(Contents(Path("job.prn")));
  // The paths are single-quoted so that spaces in the temporary root do not split the shell's
  // arguments.
  const std::string command = "jbgtopbm '" + Path("page.jbg").string() + "' '" + Path("jbig.pbm").string() + "'";
  // std::system returns 0 only when the shell ran jbgtopbm and it exited with 0.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(ReadPbm(Path("jbig.pbm")).bits == page.bits) << "jbgtopbm decodes another page";
}

TEST_F(PrintTest, JbigKitsEncoderMakesTheSamePages) {
  const auto printed = Print({MARVO_SAMPLE_PDF}, Path("ours.prn"));
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  // Set just before the second print and removed right after it, so only the second run picks the
  // other encoder.
  setenv("MARVO_JBIG_ENCODER", "jbigkit", 1);
  const auto printedByJbigKit = Print({MARVO_SAMPLE_PDF}, Path("jbigkit.prn"));
  unsetenv("MARVO_JBIG_ENCODER");
  ASSERT_EQ(printedByJbigKit.exitCode, 0) << printedByJbigKit.err;
  // From the first page's data start record on: the job header before it carries the date.
  const std::string ours = Contents(Path("ours.prn")), theirs = Contents(Path("jbigkit.prn"));
  const std::string dataStart("\x0B\x12\x44", 3);
  ASSERT_NE(ours.find(dataStart), std::string::npos);
  // The two streams must match byte for byte from the first data start record to their ends.
  EXPECT_TRUE(ours.substr(ours.find(dataStart)) == theirs.substr(theirs.find(dataStart)));
}

// One combination of options the sample document is printed with, and the resolution its pages
// must come out at.
struct Combination {
  // Passed to print before the sample document; "START" stands for the path of a settings record
  // made by the test.
  std::vector<std::string> options;
  // Expected in the decoder's output as "DPI x DPI dpi".
  int dpi;
};

// gtest finds this overload by argument-dependent lookup and uses it to name the parameter in
// failure messages, so they show the options instead of raw bytes.
void PrintTo(const Combination& combination, std::ostream* out) {
  for (const auto& option : combination.options) *out << option << ' ';
}

class CombinationTest : public PrintTest, public ::testing::WithParamInterface<Combination> {};

TEST_P(CombinationTest, SampleDocumentMakesAStreamTheDecoderAccepts) {
  std::vector<std::string> args = GetParam().options;
  // Only combinations that name --settings get a freshly written defaults record, and "START" is
  // swapped for its path.
  if (std::find(args.begin(), args.end(), "--settings") != args.end()) {
    ASSERT_EQ(RunProgram("marvo", {"settings", "defaults", "-o", Path("start.rec").string()}).exitCode, 0);
    std::replace(args.begin(), args.end(), std::string("START"), Path("start.rec").string());
  }
  args.push_back(MARVO_SAMPLE_PDF);
  const auto printed = Print(args, Path("job.prn"));
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  const auto decoded = RunProgram("marvo", {"decode", Path("job.prn").string()});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err << decoded.out;
  const std::string dpi = std::to_string(GetParam().dpi);
  // The first combination has no options and expects 600, which makes it a check of the default
  // resolution.
  EXPECT_NE(decoded.out.find(dpi + " x " + dpi + " dpi"), std::string::npos) << decoded.out;
  EXPECT_NE(decoded.out.find("job end: print job"), std::string::npos) << decoded.out;
}

// Each combination runs as its own test case; a failure names it through PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Options, CombinationTest,
    ::testing::Values(
        Combination{{}, 600},
        Combination{{"--resolution", "300", "--orientation", "landscape"}, 300},
        Combination{{"--resolution", "300", "--paper", "Letter", "--copies", "3", "--collate"}, 300},
        Combination{{"--resolution", "300", "--paper", "11", "--reverse", "--copies", "2"}, 300},
        Combination{{"--resolution", "300", "--width", "1000", "--length", "1500"}, 300},
        Combination{{"--resolution", "300", "--duplex", "manual", "--orientation", "landscape"}, 300},
        Combination{{"--resolution", "300", "--duplex", "long", "--media", "thick", "--source", "tray1"}, 300},
        Combination{{"--resolution", "300", "--scale", "50", "--density", "0", "--toner-save"}, 300},
        Combination{{"--resolution", "300", "--scale", "200", "--density", "4"}, 300},
        Combination{{"--resolution", "300", "--negative", "--mirror", "--rotate180"}, 300},
        Combination{{"--resolution", "300", "--poster"}, 300},
        Combination{{"--resolution", "300", "--watermark-text", "DRAFT", "--watermark-first-page", "--watermark-at",
                     "10,90", "--watermark-font", "Liberation Sans", "--watermark-size", "48", "--watermark-angle",
                     "-30", "--watermark-darkness", "40", "--watermark-style", "bold-italic"},
                    300},
        Combination{{"--resolution", "300", "--settings", "START", "--document-name", "From a record"}, 300},
        Combination{{"--resolution", "1200", "--paper", "A5", "--copies", "2", "--collate"}, 1200}));

// N-up sheets.
INSTANTIATE_TEST_SUITE_P(
    Nup, CombinationTest,
    ::testing::Values(
        Combination{{"--resolution", "300", "--nup", "4", "--order", "down-left", "--border", "dashed"}, 300},
        Combination{{"--resolution", "300", "--nup", "2", "--border", "solid", "--orientation", "landscape"}, 300},
        Combination{{"--resolution", "300", "--nup", "9", "--order", "left-down"}, 300}));

struct BadOption {
  std::vector<std::string> options;
  // Matched as a substring of standard error, so it can be the whole message or just its
  // distinctive part.
  std::string said;  // part of the error message
};

void PrintTo(const BadOption& bad, std::ostream* out) {
  for (const auto& option : bad.options) *out << option << ' ';
}

class BadOptionTest : public PrintTest, public ::testing::WithParamInterface<BadOption> {};

TEST_P(BadOptionTest, IsRefusedAndNothingIsPrinted) {
  std::vector<std::string> args = GetParam().options;
  args.push_back(MARVO_SAMPLE_PDF);
  // Output goes into an empty folder of its own, so any file left there, partial or whole, makes
  // the folder non-empty.
  fs::create_directory(Path("out"));
  const auto result = Print(args, Path("out") / "job.prn");
  // Any non-zero exit code is accepted; only the message and the empty folder are checked exactly.
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.err.find(GetParam().said), std::string::npos) << result.err;
  EXPECT_TRUE(fs::is_empty(Path("out"))) << "an output file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadOptionTest,
    ::testing::Values(BadOption{{"--resolution", "700"}, "--resolution: '700' is not allowed: it takes one of 300, 600, 1200"},
                      BadOption{{"--copies", "0"}, "--copies: '0' is not allowed: it takes a whole number from 1 to 999"},
                      BadOption{{"--paper", "Tabloid"}, "it takes a paper of the printer by name or code: Letter (1), A4 (9)"},
                      BadOption{{"--orientation", "sideways"}, "it takes one of portrait, landscape"},
                      BadOption{{"--duplex", "both"}, "it takes one of none, manual, long, short"},
                      BadOption{{"--scale", "10"}, "it takes a whole number from 25 to 400"},
                      BadOption{{"--width", "100", "--length", "2000"}, "--width: '100' is not allowed: it takes a whole number from 750 to 2180"},
                      BadOption{{"--width", "1000"}, "--width requires --length"},
                      BadOption{{"--paper", "A4", "--width", "1000", "--length", "2000"}, "excludes"},
                      BadOption{{"--nup", "3"}, "it takes one of 1, 2, 4, 9"},
                      BadOption{{"--watermark-at", "50"}, "--watermark-at: '50' is not allowed: it takes X,Y"},
                      BadOption{{"--watermark-darkness", "33"}, "it takes one of 20, 40"},
                      BadOption{{"--watermark-text", "a text much longer than thirty-one characters"},
                                "it takes a text of 1 to 31 characters"},
                      BadOption{{"--watermark-text", "A", "--watermark-bitmap", MARVO_SAMPLE_PDF}, "excludes"},
                      BadOption{{"--watermark-bitmap", "/no/such.bmp"}, "/no/such.bmp"},
                      BadOption{{"--settings", "/no/such.rec"}, "/no/such.rec"},
                      BadOption{{"--printer", "Nobody's printer"}, "cannot open the printer \"Nobody's printer\""},
                      BadOption{{"--frobnicate"}, "--frobnicate"},
                      BadOption{{"/no/such/file.pdf"}, "/no/such/file.pdf"}));

TEST_F(PrintTest, AFreeSizeReachesTheStreamsCustomSizeRecord) {
  WritePbm(Path("dot.pbm"), {1, 1, {0x80}});
  const auto printed =
      Print({"--resolution", "300", "--width", "1000", "--length", "1500", Path("dot.pbm").string()}, Path("job.prn"));
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  const auto decoded = RunProgram("marvo", {"decode", Path("job.prn").string()});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
  // 100 x 150 mm at 300 dpi, on the printer's custom paper code.
  EXPECT_NE(decoded.out.find("page setup record paper=255 "), std::string::npos) << decoded.out;
  // 150 mm is 5.906 inches, times 300 gives 1771.65, expected as 1771: the height is truncated,
  // not rounded; 100 mm gives 1181.1, expected as 1181.
  EXPECT_NE(decoded.out.find("custom size record paperWidth=1181 paperHeight=1771 "), std::string::npos)
      << decoded.out;
}

// A record of the right size whose private part is not this driver's (here: garbage after a valid
// header) prints with the defaults, and says so.
TEST_F(PrintTest, ASettingsRecordWithoutThisDriversPartIsWarnedAbout) {
  ASSERT_EQ(RunProgram("marvo", {"settings", "defaults", "-o", Path("good.rec").string()}).exitCode, 0);
  std::string record;
  {
    std::ifstream in(Path("good.rec"), std::ios::binary);
    record.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The defaults record must have this exact size, since the garbage record below must have the
  // right size to get past the header.
  ASSERT_EQ(record.size(), 1208u);
  // Bytes before 220 keep the valid header. Each later byte becomes the low byte of i × 7; for
  // example i = 220 gives 1540, that is 0x604, stored as 0x04.
  for (size_t i = 220; i < record.size(); ++i) record[i] = static_cast<char>(i * 7);  // the private part
  std::ofstream(Path("garbage.rec"), std::ios::binary) << record;
  WritePbm(Path("dot.pbm"), {1, 1, {0x80}});
  const auto printed = Print({"--settings", Path("garbage.rec").string(), Path("dot.pbm").string()}, Path("job.prn"));
  EXPECT_EQ(printed.exitCode, 0) << printed.err;
  EXPECT_NE(printed.err.find("garbage.rec: the record holds no settings of this driver"), std::string::npos)
      << printed.err;
  const auto good = Print({"--settings", Path("good.rec").string(), Path("dot.pbm").string()}, Path("job2.prn"));
  // A record written by `settings defaults` prints without any warning, which shows the warning
  // above comes from the altered bytes.
  EXPECT_EQ(good.err.find("warning"), std::string::npos) << good.err;
}

TEST_F(PrintTest, JobWithoutOutputFileGoesThroughThePrintersQueue) {
  // Without -o the job goes to the printer's queue instead of a file.
  const auto printed = RunProgram("marvo", {"print", "--resolution", "300", "--document-name", "Queued", MARVO_SAMPLE_PDF});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  // Job number 1 is expected, so the queue must start empty in each test's root.
  EXPECT_NE(printed.err.find("job 1 \"Queued\" spooled on Olvane Marvo"), std::string::npos) << printed.err;

  // Whatever became of the job since, none of it is left half written.
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Olvane Marvo", &printer, nullptr));
  const auto jobs = spooler::EnumJobs(printer);
  // The handle is closed before the result is asserted, so a failed check cannot leave it open.
  ClosePrinter(printer);
  ASSERT_TRUE(jobs);
  for (const spooler::JobInfo& job : *jobs) {
    // No job still carries the spooling flag, so none was left half written.
    EXPECT_EQ(job.status & JOB_STATUS_SPOOLING, 0u);
    // Every job left must have counted all four pages of the sample.
    EXPECT_EQ(job.totalPages, 4u);
  }
}

TEST_F(PrintTest, SleepTimeJobCarriesTheMinutes) {
  // Seven minutes is refused with a non-zero exit.
  EXPECT_NE(RunProgram("marvo", {"sleep-time", "7"}).exitCode, 0);
  const auto sent = RunProgram("marvo", {"sleep-time", "15", "-o", Path("sleep.prn").string()});
  ASSERT_EQ(sent.exitCode, 0) << sent.err;
  const auto decoded = RunProgram("marvo", {"decode", Path("sleep.prn").string()});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
  EXPECT_NE(decoded.out.find("@QUERY ENTER SETTIME=ST"), std::string::npos) << decoded.out;
  EXPECT_NE(decoded.out.find("sleep time record minutes=15"), std::string::npos) << decoded.out;

  const fs::path settings = install::SharedDataFolder() / install::kSettingsCommandFile;
  // The shared settings file stores "3" for this job, not the 15 minutes given on the command
  // line.
  EXPECT_EQ(profile::Read(settings, u"Settings Command", u"Sleep Time"), u"3");
  // Sent: the renderer clears the flag at the end of the document.
  EXPECT_EQ(profile::Read(settings, u"Settings Command", u"Is Setting Sleep Time"), u"FALSE");
}

}  // namespace
}  // namespace marvo::test
