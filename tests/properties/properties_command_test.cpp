// End-to-end runs of `marvo properties` driven by scripts, and of `marvo papers` and
// `marvo capabilities`, with the output records read back by `marvo settings show`.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/install_layout.h"
#include "common/print_settings.h"
#include "platform/profile.h"
#include "platform/known_folders.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::RunProgram;

class PropertiesCommand : public test::RootTest {
 protected:
  void SetUp() override {
    const fs::path folder = platform::KnownFolder(platform::Folder::PrinterDriver) / "3";
    fs::create_directories(folder);
    // The resource library from the build tree is copied into the driver folder that marvo looks
    // in.
    fs::copy_file(fs::path(MARVO_BIN_DIR) / "../lib/libMarvorc.so", folder / "libMarvorc.so");
  }
  std::string File(const std::string& name) const { return (root_.Path() / name).string(); }
  // Runs a script on the document pages, writing the output record to out.bin.
  test::ProgramResult Script(const std::string& script, std::vector<std::string> extra = {}) {
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before marvo reads it.
    std::ofstream(File("script.txt")) << script;
    std::vector<std::string> args = {"properties", "--script", File("script.txt"), "--out", File("out.bin")};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram("marvo", args);
  }
  // settings show prints the record in out.bin as key=value lines, which the tests search as plain
  // text.
  std::string Shown() { return RunProgram("marvo", {"settings", "show", File("out.bin")}).out; }
  static std::vector<Json> Lines(const std::string& out) {
    std::vector<Json> lines;
    std::istringstream in(out);
    // Each line of stdout must be one JSON object; any other line makes Json::parse throw, and the
    // test fails.
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
  }
};

TEST_F(PropertiesCommand, OkWritesTheOutputRecordThatSettingsShowReads) {
  const auto run = Script("set 110 1500\ncheck 112 1\ncheck 530 1\nok\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = Lines(run.out);
  // Four script actions give five lines: the first describes the opened dialog and the last
  // reports how it closed.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["dialog"], 500);
  // The 1500 typed into control 110 is expected to end up as 999, both on the page and as
  // dmCopies.
  EXPECT_EQ(lines[1]["controls"]["110"]["text"], "999");
  EXPECT_EQ(lines[4]["closed"]["sheet"], "ok");
  const std::string shown = Shown();
  for (const char* line : {"dmCopies=999\n", "dmCollate=1\n", "dmPrintQuality=1200\n", "settingsName=Untitled\n"}) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
  }
}

TEST_F(PropertiesCommand, ApplyThenCancelKeepsTheAppliedRecordAndCancelAloneWritesNothing) {
  // A lone cancel must still exit with 0, yet leave no output record behind.
  ASSERT_EQ(Script("cancel\n").exitCode, 0);
  EXPECT_FALSE(fs::exists(File("out.bin")));
  // The apply writes copies=12; the later 40 is then dropped by cancel, so the record keeps 12.
  const auto run = Script("set 110 12\napply\nset 110 40\ncancel\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(Shown().find("dmCopies=12\n"), std::string::npos);
}

TEST_F(PropertiesCommand, TheInputRecordIsWhatThePagesOpenWith) {
  PrintSettings in;
  InitDefaults(in, u"Olvane Marvo");
  in.dm.dmCopies = 7;
  in.dm.dmPrintQuality = 300;
  // The raw bytes of the struct serve as the input record, kRecordSize bytes long.
  std::ofstream(File("in.bin"), std::ios::binary).write(reinterpret_cast<const char*>(&in), kRecordSize);
  const auto run = Script("ok\n", {"--in", File("in.bin")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Lines(run.out)[0]["controls"]["110"]["text"], "7");
  EXPECT_EQ(Lines(run.out)[0]["controls"]["529"]["checked"], true);  // 300 dpi is shown as 600
  EXPECT_NE(Shown().find("dmPrintQuality=600\n"), std::string::npos);
}

TEST_F(PropertiesCommand, WithoutOutTheResultBecomesThePrintersDefault) {
  std::ofstream(File("script.txt")) << "set 110 3\nok\n";
  // With no --out, the chosen settings become the printer's default, so the next run opens with
  // copies 3 even without --in.
  ASSERT_EQ(RunProgram("marvo", {"properties", "--script", File("script.txt")}).exitCode, 0);
  const auto again = Script("cancel\n");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(Lines(again.out)[0]["controls"]["110"]["text"], "3");
}

TEST_F(PropertiesCommand, RefusalsSayWhyAndWriteNothing) {
  std::ofstream(File("short.bin")) << "not a record";
  const struct {
    std::string script;
    std::vector<std::string> extra;
    int exitCode;
    std::string message;
  } cases[] = {
      {"set 110 5\napply\nfrob\nok\n", {}, 2, "line 3: unknown action 'frob'"},
      {"click 4242\n", {}, 2, "line 1: dialog 500 has no control 4242"},
      {"ok\n", {"--in", File("short.bin")}, 1, "are too few for a settings record"},
      {"ok\n", {"--in", File("missing.bin")}, 1, "missing.bin"},
      {"ok\n", {"--device", "--printer", "Olvane Marvo"}, 2, "usage"},
  };
  for (const auto& c : cases) {
    const auto run = Script(c.script, c.extra);
    // Script errors and usage errors exit with 2, while unreadable input records exit with 1.
    EXPECT_EQ(run.exitCode, c.exitCode) << c.script;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // No case may leave an output record, because every refusal happens before anything is
    // written.
    EXPECT_FALSE(fs::exists(File("out.bin"))) << c.script;
  }
  // A damaged resource library (a missing one is taken from the build tree, as marvo runs there).
  std::ofstream(platform::KnownFolder(platform::Folder::PrinterDriver) / "3" / "libMarvorc.so") << "not a library";
  // The library has been overwritten with text, so marvo must refuse with exit code 1 rather than
  // fall back to the build tree.
  const auto run = Script("ok\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("libMarvorc.so is not installed"), std::string::npos) << run.err;
}

TEST_F(PropertiesCommand, PapersAreAddedListedChangedAndDeleted) {
  const auto added = RunProgram("marvo", {"papers", "add", "Index card", "1270", "2032"});
  ASSERT_EQ(added.exitCode, 0) << added.err;
  // The first custom paper is expected to get code 272, printed alone on stdout.
  EXPECT_EQ(added.out, "272\n");
  ASSERT_EQ(RunProgram("marvo", {"papers", "update", "Index card", "1300", "2000"}).exitCode, 0);
  const auto listed = RunProgram("marvo", {"papers", "list", "--json"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_EQ(Json::parse(listed.out),
            Json::parse(R"([{"code":272,"name":"Index card","width":1300,"length":2000}])"));
  const auto capabilities = RunProgram("marvo", {"capabilities", "--json", "DC_PAPERS"});
  ASSERT_EQ(capabilities.exitCode, 0) << capabilities.err;
  const Json papers = Json::parse(capabilities.out)["DC_PAPERS"];
  // 25 papers, with the new one last at index 24, means 24 entries come before the custom paper.
  EXPECT_EQ(papers["value"], 25);
  EXPECT_EQ(papers["items"][24], 272);
  ASSERT_EQ(RunProgram("marvo", {"papers", "delete", "Index card"}).exitCode, 0);
  // Once its only custom paper is deleted, the plain list prints nothing at all.
  EXPECT_EQ(RunProgram("marvo", {"papers", "list"}).out, "");

  const struct {
    std::vector<std::string> args;
    std::string message;
  } refused[] = {
      {{"papers", "add", "Wide", "5000", "2000"}, "the width '5000' must be a whole number from 750 to 2180"},
      {{"papers", "add", "A4", "2100", "2970"}, "'A4' is the name of a built-in paper"},
      {{"papers", "add", std::string(32, 'x'), "1000", "2000"}, "is longer than 31 characters"},
      {{"papers", "delete", "Nothing"}, "has no custom paper named 'Nothing'"},
      {{"capabilities", "DC_NOTHING"}, "unknown capability 'DC_NOTHING'"},
  };
  for (const auto& r : refused) {
    const auto run = RunProgram("marvo", r.args);
    EXPECT_EQ(run.exitCode, 1) << r.message;
    EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace marvo

namespace marvo {
namespace {

// A binary PBM's pixels (1 = black).
struct Sheet {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;
  // Each row takes (width+7)/8 bytes, and bit 7 of each byte is the leftmost pixel. For width 10,
  // pixel (9, 1) is byte 1*2+1 = 3, shifted right by 7-1 = 6.
  bool Black(int x, int y) const { return (bits[static_cast<size_t>(y) * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1; }
};

Sheet ReadSheet(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  Sheet s;
  in >> magic >> s.width >> s.height;
  // This skips the single whitespace byte that separates the header from the pixel data.
  in.get();
  s.bits.resize(static_cast<size_t>((s.width + 7) / 8) * s.height);
  in.read(reinterpret_cast<char*>(s.bits.data()), static_cast<std::streamsize>(s.bits.size()));
  return s;
}

// Black runs along row `y` between x0 and x1: a dashed line is cut into many short runs.
int Runs(const Sheet& s, int y, int x0, int x1) {
  int runs = 0;
  // A run is counted where a black pixel follows a non-black one, so x0 must be at least 1 for x-1
  // to stay on the sheet.
  for (int x = x0; x < x1; ++x) runs += s.Black(x, y) && !s.Black(x - 1, y);
  return runs;
}

TEST_F(PropertiesCommand, APaperSavedInTheCustomPaperDialogIsStoredAndChosen) {
  // The Paper page, its Self-defining button, then dialog 503: name, width (clamped), Save, OK.
  const auto run = Script("page 512\nclick 102\nset 260 Wide\nset 152 5000\nclick 156\nok\nok\n");
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  const auto lines = Lines(run.out);
  const auto dialog = std::find_if(lines.begin(), lines.end(), [](const Json& l) { return l.value("dialog", 0) == 503; });
  ASSERT_NE(dialog, lines.end()) << run.out;
  // The dialog's name field opens as "Untitled", before the script's set changes it to Wide.
  EXPECT_EQ((*dialog)["controls"]["260"]["text"], "Untitled");
  const auto listed = RunProgram("marvo", {"papers", "list", "--json"});
  // The width of 5000 is stored as 2180, the top of the allowed width range; the length stays at
  // 2970.
  EXPECT_EQ(Json::parse(listed.out), Json::parse(R"([{"code":272,"name":"Wide","width":2180,"length":2970}])"));
  const std::string shown = Shown();
  for (const char* line : {"dmPaperSize=272\n", "dmPaperWidth=2180\n", "dmFormName=Wide\n"}) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
  }
}

TEST_F(PropertiesCommand, FourPagesWithADashedBorderAndTheConfidentialWatermarkPrintAsChosen) {
  // The watermark list a new printer gets.
  const fs::path list = install::SharedDataFolder() / install::kWatermarkListFile;
  fs::create_directories(list.parent_path());
  profile::Write(list, u"Watermarks", u"NumberOfItems", u"3");
  profile::Write(list, u"Item1", u"Name", u"Watermark");
  profile::Write(list, u"Item1", u"Watermark", u"|0|Watermark|25|Arial|72|0|0|0|0|3|45");
  profile::Write(list, u"Item2", u"Name", u"Confidential");
  profile::Write(list, u"Item2", u"Watermark", u"|0|Confidential|25|Arial|72|0|0|0|0|3|45");

  const auto run = Script("page 506\nselect 243 2\nselect 252 2\npage 513\nselect 173 2\nok\n");
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  const std::string shown = Shown();
  for (const char* line : {"pagesPerSheet=4\n", "borderStyle=2\n", "textWatermark.name=Confidential\n"}) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
  }

  // Five blank pages: whatever is black on the sheets is the layout's borders and the watermark.
  std::vector<std::string> print = {"print", "--settings", File("out.bin"), "-o", File("job.prn")};
  for (int i = 1; i <= 5; ++i) {
    // Each page is a binary PGM of 200 by 280 pixels, with all 56000 bytes at 255, which is white.
    std::ofstream(File("blank" + std::to_string(i) + ".pgm"), std::ios::binary) << "P5\n200 280\n255\n" << std::string(200 * 280, '\xFF');
    print.push_back(File("blank" + std::to_string(i) + ".pgm"));
  }
  const auto printed = RunProgram("marvo", print);
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  const auto decoded = RunProgram("marvo", {"decode", File("job.prn"), "--pages", File("sheets")});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
  ASSERT_TRUE(fs::exists(root_.Path() / "sheets" / "page-002.pbm"));
  // Five pages at four to a sheet fill exactly two sheets: four on the first and one on the
  // second.
  EXPECT_FALSE(fs::exists(root_.Path() / "sheets" / "page-003.pbm")) << "five pages at four a sheet fill two sheets";

  const Sheet first = ReadSheet(root_.Path() / "sheets" / "page-001.pbm");
  // Each quarter of the first sheet holds a framed page: a dashed line crosses a row near its top.
  for (const auto [qx, qy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
    // Each quarter starts at half the sheet's width or height; for a width of W, x0 is either 0 or
    // W/2.
    const int x0 = qx * first.width / 2, y0 = qy * first.height / 2;
    int dashedRows = 0;
    // A row counts as dashed when more than 20 black runs start in it, since a solid or empty row
    // gives at most a few. Starting at x0+1 keeps each x-1 inside the quarter.
    for (int y = y0; y < y0 + first.height / 2; ++y) dashedRows += Runs(first, y, x0 + 1, x0 + first.width / 2) > 20;
    EXPECT_GT(dashedRows, 0) << "no dashed border in quarter " << qx << ',' << qy;
  }
  // The watermark: grey text dithered in the middle of each page, far from the borders.
  int inked = 0;
  // The area from 1/8 to 3/8 of the sheet is centred on the middle of the top-left quarter, which
  // holds the first page, well away from its border.
  for (int y = first.height / 8; y < first.height * 3 / 8; ++y) {
    for (int x = first.width / 8; x < first.width * 3 / 8; ++x) inked += first.Black(x, y);
  }
  // More than 100 black pixels there means the dithered watermark was printed.
  EXPECT_GT(inked, 100) << "no watermark inside the first page";
}

}  // namespace
}  // namespace marvo
