// End-to-end runs of `marvo settings`.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/le.h"
#include "common/print_settings.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo {
namespace {

using test::RunProgram;

// Each test runs the marvo program in a fresh root. SetUp sets MARVO_COUNTRY to 49, a code
// IsMetricLocale counts as metric, so defaults come out as A4 whatever the machine's locale.
class SettingsCommand : public test::RootTest {
 protected:
  void SetUp() override { setenv("MARVO_COUNTRY", "49", 1); }

  // An empty name gives the root folder itself, which the bad-files test uses.
  std::string File(const std::string& name) const { return (root_.Path() / name).string(); }

  // Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
  static std::vector<uint8_t> Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The stream is a temporary, so the file is closed before the next command reads it.
  static void Write(const std::string& file, std::span<const uint8_t> bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
};

// show prints one name=value line per field. Public fields come first, then the private part from
// its signature on. Numbers are in decimal, so dmSpecVersion 1025 is 0x0401 and dmFields 61187 is
// 0xEF03, and array entries are counted from 1.
constexpr const char* kDefaultsShown =
    "dmDeviceName=Olvane Marvo\ndmSpecVersion=1025\ndmDriverVersion=1280\ndmSize=220\ndmDriverExtra=988\n"
    "dmFields=61187\ndmOrientation=1\ndmPaperSize=9\ndmPaperLength=2970\ndmPaperWidth=2100\ndmScale=100\n"
    "dmCopies=1\ndmDefaultSource=7\ndmPrintQuality=600\ndmColor=1\ndmDuplex=0\ndmYResolution=600\n"
    "dmTTOption=1\ndmCollate=0\ndmFormName=\ndmNup=1\ndmMediaType=1\ndmDitherType=257\n"
    "signature=1447645776\nreverseOrder=0\npaperWidthTenthMm=2100\npaperLengthTenthMm=2970\n"
    "paperWidthHundredthIn=827\npaperLengthHundredthIn=1170\nreserved0=0\nwatermarkPages=1\n"
    "watermarkPlacement=0\nwatermarkX=50\nwatermarkY=50\nwatermarkKind=0\ntextWatermark.name=\n"
    "textWatermark.density=0\ntextWatermark.faceName=\ntextWatermark.fontSize=0\ntextWatermark.style=0\n"
    "textWatermark.angle=0\ntextWatermark.text=\nbitmapWatermarkPath=\nreserved1[1]=0\nreserved1[2]=0\n"
    "pagesPerSheet=1\npageOrder=1\nposter=0\nduplexLayout=0\ntonerSave=0\nnegative=0\n"
    "reserved2[1]=0\nreserved2[2]=0\nreserved2[3]=0\nreserved2[4]=0\n"
    "deviceOptions[1].id=1\ndeviceOptions[1].value=0\ndeviceOptions[2].id=2\ndeviceOptions[2].value=0\n"
    "deviceOptions[3].id=3\ndeviceOptions[3].value=0\ndeviceOptions[4].id=4\ndeviceOptions[4].value=0\n"
    "deviceOptions[5].id=5\ndeviceOptions[5].value=2\nborderStyle=0\ndensity=2\nsettingsName=DefaultSet\n"
    "mirror=0\nrotate180=0\nreserved3=0\nfeedEdge=0\nreserved4=0\n";

TEST_F(SettingsCommand, DefaultsWritesAWholeRecordThatShowPrints) {
  const auto made = RunProgram("marvo", {"settings", "defaults", "--device", "Olvane Marvo", "-o", File("d.bin")});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // 1208 bytes is the 220-byte public part plus the 988-byte private part.
  EXPECT_EQ(Read(File("d.bin")).size(), 1208u);
  const auto shown = RunProgram("marvo", {"settings", "show", File("d.bin")});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(shown.out, kDefaultsShown);
}

TEST_F(SettingsCommand, MergeTakesAHandMadeRecordAndChecksIt) {
  PrintSettings incoming;
  // The incoming record carries another device name and out-of-range values for duplex, pages per
  // sheet and watermarkY.
  InitDefaults(incoming, u"Other printer", true);
  incoming.dm.dmCopies = 5;
  incoming.dm.dmDuplex = 4;
  incoming.priv.pagesPerSheet = 3;
  incoming.priv.watermarkY = 150;
  incoming.priv.textWatermark.name.Set(u"Entwurf \u00e4");
  Write(File("in.bin"), BytesOf(incoming));
  // Made without --device, so current's device name is empty.
  ASSERT_EQ(RunProgram("marvo", {"settings", "defaults", "-o", File("cur.bin")}).exitCode, 0);

  const auto merged =
      RunProgram("marvo", {"settings", "merge", File("cur.bin"), File("in.bin"), "-o", File("out.bin")});
  ASSERT_EQ(merged.exitCode, 0) << merged.err;
  const auto shown = RunProgram("marvo", {"settings", "show", File("out.bin")}).out;
  // Copies pass, the three bad values come back as defaults, the non-ASCII watermark name prints
  // as UTF-8, and the device name stays current's empty one.
  for (const char* line : {"dmCopies=5\n", "dmDuplex=0\n", "pagesPerSheet=1\n", "watermarkY=50\n",
                           "textWatermark.name=Entwurf \xc3\xa4\n", "dmDeviceName=\n"}) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
  }
}

TEST_F(SettingsCommand, FailingMergeSaysWhyAndWritesNothing) {
  ASSERT_EQ(RunProgram("marvo", {"settings", "defaults", "-o", File("cur.bin")}).exitCode, 0);
  std::vector<uint8_t> unknown(100 + 32);
  le::PutU16(unknown, 68, 100);  // dmSize 100, dmSpecVersion 0: no known version
  // The second field written is 32, which with the 100 above accounts for all 132 bytes of the
  // file, so only the version is left to refuse.
  le::PutU16(unknown, 70, 32);
  Write(File("unknown.bin"), unknown);
  const auto r =
      RunProgram("marvo", {"settings", "merge", File("cur.bin"), File("unknown.bin"), "-o", File("out.bin")});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("version is unknown"), std::string::npos) << r.err;
  // A failed merge leaves no output file at all.
  EXPECT_FALSE(std::filesystem::exists(File("out.bin")));
}

TEST_F(SettingsCommand, BadFilesGetClearErrors) {
  ASSERT_EQ(RunProgram("marvo", {"settings", "defaults", "-o", File("d.bin")}).exitCode, 0);
  auto record = Read(File("d.bin"));
  // Three damaged copies of a good record: 40 bytes, 1000 bytes, and 1209 bytes with one extra
  // zero; show wants exactly the length the header gives.
  Write(File("short.bin"), std::span(record).first(40));
  Write(File("cut.bin"), std::span(record).first(1000));
  record.push_back(0);
  Write(File("long.bin"), record);
  const struct {
    std::string file;
    std::string says;
  } cases[] = {
      {"short.bin", "too few"},
      {"cut.bin", "holds 1000 bytes"},
      {"long.bin", "holds 1209 bytes"},
      {"missing.bin", "No such file"},
      {"", "folder"},
  };
  // Each bad input exits with 1, gives its reason on stderr and prints nothing on stdout.
  for (const auto& c : cases) {
    const auto r = RunProgram("marvo", {"settings", "show", File(c.file)});
    EXPECT_EQ(r.exitCode, 1) << c.file;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.file << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.file;
  }
  // A missing file argument exits with 2, apart from the 1 for bad files.
  EXPECT_EQ(RunProgram("marvo", {"settings", "show"}).exitCode, 2);
  // A damaged current record fails the merge too, and no output is written.
  EXPECT_EQ(RunProgram("marvo", {"settings", "merge", File("cut.bin"), File("d.bin"), "-o", File("o.bin")}).exitCode,
            1);
  EXPECT_FALSE(std::filesystem::exists(File("o.bin")));
}

TEST_F(SettingsCommand, ConvertToTheOldestFormatAndAskForTheDriverDefault) {
  ASSERT_EQ(RunProgram("marvo", {"settings", "defaults", "-o", File("d.bin")}).exitCode, 0);
  // Mode 2 turned the 1208-byte record into the oldest layout: 220 bytes, with dmSize 188 at
  // offset 68 and the signature starting the 32-byte private part at 188.
  const auto old = RunProgram("marvo", {"settings", "convert", File("d.bin"), "-o", File("old.bin"), "--mode", "2"});
  ASSERT_EQ(old.exitCode, 0) << old.err;
  const auto bytes = Read(File("old.bin"));
  ASSERT_EQ(bytes.size(), 220u);
  EXPECT_EQ(le::U16(bytes, 68), 188);
  EXPECT_EQ(std::memcmp(bytes.data() + 188, "PRIV", 4), 0);
  // show prints only the fields the file's layout holds.
  const auto shown = RunProgram("marvo", {"settings", "show", File("old.bin")});
  EXPECT_NE(shown.out.find("watermarkX=50\n"), std::string::npos);
  EXPECT_EQ(shown.out.find("watermarkY="), std::string::npos);  // not in the oldest private part

  const auto small =
      RunProgram("marvo", {"settings", "convert", "-o", File("def.bin"), "--mode", "4", "--size", "1000"});
  EXPECT_EQ(small.exitCode, 1);
  EXPECT_NE(small.err.find("needs 1208 bytes"), std::string::npos) << small.err;
  // Without --size the command fails because the test root has no printer named Olvane Marvo, and
  // the message names it.
  const auto noPrinter = RunProgram("marvo", {"settings", "convert", "-o", File("def.bin"), "--mode", "4"});
  EXPECT_EQ(noPrinter.exitCode, 1);
  EXPECT_NE(noPrinter.err.find("printer \"Olvane Marvo\": there is no such printer"), std::string::npos)
      << noPrinter.err;
  // Neither failed convert wrote the output file.
  EXPECT_FALSE(std::filesystem::exists(File("def.bin")));
}

}  // namespace
}  // namespace marvo
