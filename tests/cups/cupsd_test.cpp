// Whole jobs through a private CUPS scheduler: `marvo cups install` makes the queue on the printer
// simulator, and documents printed with CUPS's own commands come out of the simulator as `marvo
// print` would print them, with the printer's state shown in CUPS, its waits ended by `marvo
// continue`, cancels aborted on the printer, any user printing, and the queue shared over IPP.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <thread>

#include "private_cupsd.h"
#include "stream_pages.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

namespace fs = std::filesystem;

constexpr char kQueue[] = "Olvane_Marvo";

class CupsdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenForCups(root_.Path());
    programs_ = ProgramsForCups(root_.Path());
    // Where every user may read it, as a document a user prints.
    fs::copy_file(MARVO_SAMPLE_PDF, sample_);
    OpenForCups(sample_);
  }

  // A built program, where CUPS's user can run it too.
  std::string Program(const char* name) const { return (programs_ / name).string(); }

  // The scheduler, the simulator (with the given faults) and the queue installed on it.
  void Start(const std::vector<std::string>& simArgs = {}) {
    cupsd_ = std::make_unique<PrivateCupsd>(root_.Path() / "cupsd", root_.Path());
    fs::create_directories(root_.Path() / "sim");
    OpenForCups(root_.Path() / "sim");
    sim_ = std::make_unique<SimProcess>(root_.Path() / "sim", simArgs);
    // The backend reaches the simulator as CUPS's user.
    fs::permissions(root_.Path() / "sim/printer.sock", fs::perms::all, fs::perm_options::add);
    setenv("CUPS_SERVER", cupsd_->Server().c_str(), 1);
    setenv("CUPS_SERVERROOT", cupsd_->ServerRoot().c_str(), 1);
    const ProgramResult installed =
        RunProgram(Program("marvo"), {"cups", "install", "--device", "marvo://sim" + (root_.Path() / "sim/printer.sock").string()});
    ASSERT_EQ(installed.exitCode, 0) << installed.err << cupsd_->ErrorLog();
  }

  void TearDown() override {
    unsetenv("CUPS_SERVER");
    unsetenv("CUPS_SERVERROOT");
  }

  // Prints with lp; the job's id.
  std::string Lp(const std::vector<std::string>& args, const std::string& asUser = "") {
    const ProgramResult printed = cupsd_->Client("lp", args, asUser);
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    std::smatch id;
    std::regex_search(printed.out, id, std::regex(R"(request id is (\S+))"));
    return id.size() > 1 ? id[1].str() : "";
  }

  // The pages the simulator printed, in order.
  std::vector<fs::path> SimPages() const {
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(root_.Path() / "sim/pages")) pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    return pages;
  }

  // The pages marvo print makes of the document, decoded into PBM files.
  std::vector<fs::path> MarvoPrintPages(const std::string& document, const std::vector<std::string>& options) {
    const fs::path out = root_.Path() / "direct.prn", pages = root_.Path() / "direct";
    std::vector<std::string> args = {"print", "-o", out.string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(document);
    EXPECT_EQ(RunProgram(Program("marvo"), args).exitCode, 0);
    EXPECT_EQ(RunProgram(Program("marvo"), {"decode", out.string(), "--pages", pages.string()}).exitCode, 0);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(pages)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  bool Completed(const std::string& job) const { return cupsd_->WaitForStatus({"-W", "completed", "-o", kQueue}, job); }

  TempRoot root_;
  std::unique_ptr<PrivateCupsd> cupsd_;
  std::unique_ptr<SimProcess> sim_;
  fs::path programs_;
  const std::string sample_ = (root_.Path() / "sample.pdf").string();
};

TEST_F(CupsdTest, APdfPrintsAllItsPagesAsMarvoPrintPrintsThem) {
  Start();
  const std::string job = Lp({"-d", kQueue, sample_});
  ASSERT_TRUE(Completed(job)) << cupsd_->ErrorLog();
  ASSERT_TRUE(sim_->WaitForLog("job-end pages=4")) << sim_->Log();
  const auto printed = SimPages();
  const auto expected = MarvoPrintPages(sample_, {"--paper", "A4"});
  ASSERT_EQ(printed.size(), 4u);
  ASSERT_EQ(expected.size(), 4u);
  for (size_t i = 0; i < printed.size(); ++i) EXPECT_EQ(FileText(printed[i]), FileText(expected[i])) << "page " << i + 1;
}

TEST_F(CupsdTest, AnImageAndPlainTextPrintThroughCupsConverters) {
  Start();
  const fs::path image = root_.Path() / "ramp.pgm", text = root_.Path() / "note.txt";
  {
    std::ofstream pgm(image, std::ios::binary);
    pgm << "P5\n256 64\n255\n";
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 256; ++x) pgm.put(static_cast<char>(x));
  }
  std::ofstream(text) << "Printed from every application.\n";
  const fs::path png = root_.Path() / "ramp.png";
  const ProgramResult converted = RunProgram("/usr/bin/pnmtopng", {}, image.string());
  ASSERT_EQ(converted.exitCode, 0) << converted.err;
  std::ofstream(png, std::ios::binary) << converted.out;
  OpenForCups(png);
  OpenForCups(text);
  const std::string imageJob = Lp({"-d", kQueue, png.string()});
  ASSERT_TRUE(Completed(imageJob)) << cupsd_->ErrorLog();
  const std::string textJob = Lp({"-d", kQueue, text.string()});
  ASSERT_TRUE(Completed(textJob)) << cupsd_->ErrorLog();
  ASSERT_TRUE(sim_->WaitForLog("page-printed page=1 file=" + (root_.Path() / "sim/pages/page-002.pbm").string()));
  const std::string log = cupsd_->ErrorLog();
  EXPECT_NE(log.find("Started filter " + (root_.Path() / "cupsd/bin/filter/imagetoraster").string()), std::string::npos);
  EXPECT_NE(log.find("Started filter " + (root_.Path() / "cupsd/bin/filter/texttopdf").string()), std::string::npos);
  for (const fs::path& page : SimPages()) {
    const std::string pbm = FileText(page);
    EXPECT_NE(pbm.find_first_not_of('\0', pbm.find('\n', 3) + 1), std::string::npos) << page << " is blank";
  }
}

TEST_F(CupsdTest, JobOptionsReachTheStream) {
  Start();
  // A second queue with the same PPD writes what the filter makes into a file.
  const fs::path capture = root_.Path() / "capture.prn";
  ASSERT_EQ(cupsd_->Client("lpadmin", {"-p", "Capture", "-E", "-v", "file://" + capture.string(), "-m",
                                       "olvane-marvo.ppd"}).exitCode, 0);
  const std::string job = Lp({"-d", "Capture", "-o", "PageSize=A5", "-o", "Resolution=300dpi", "-o", "number-up=2",
                              "-o", "WatermarkText=Draft", "-o", "sides=two-sided-long-edge", sample_});
  ASSERT_TRUE(cupsd_->WaitForStatus({"-W", "completed", "-o", "Capture"}, job)) << cupsd_->ErrorLog();
  const StreamPages stream = ReadStream(capture);
  ASSERT_EQ(stream.pages.size(), 2u);  // four pages, two a sheet
  EXPECT_EQ(stream.pages[0].setup->xDpi, 300);
  EXPECT_EQ(stream.pages[0].setup->paperCode, 6);  // A5
  EXPECT_TRUE(stream.HasFrame(0xB0));              // the manual duplex's pause
  const fs::path direct = root_.Path() / "direct.prn";
  ASSERT_EQ(RunProgram(Program("marvo"), {"print", "-o", direct.string(), "--document-name", "sample.pdf", "--paper", "A5",
                                 "--resolution", "300", "--nup", "2", "--watermark-text", "Draft", "--duplex", "manual",
                                 sample_}).exitCode, 0);
  EXPECT_EQ(FileBytes(capture), FileBytes(direct));
}

TEST_F(CupsdTest, PaperOutShowsAsAPrinterStateReasonAndTheJobCompletesWhenCleared) {
  Start({"--fault", "paper-out@2"});
  const std::string job = Lp({"-d", kQueue, sample_});
  ASSERT_TRUE(cupsd_->WaitForStatus({"-l", "-p", kQueue}, "media-empty-error")) << cupsd_->ErrorLog();
  EXPECT_TRUE(cupsd_->WaitForStatus({"-l", "-p", kQueue}, "Out of paper"));
  sim_->Signal(SIGUSR1);  // paper loaded
  ASSERT_TRUE(Completed(job)) << cupsd_->ErrorLog();
  EXPECT_TRUE(sim_->WaitForLog("job-end pages=4"));
  EXPECT_EQ(SimPages().size(), 4u);
  EXPECT_TRUE(cupsd_->WaitForStatus({"-l", "-p", kQueue}, "Alerts: none"));
}

TEST_F(CupsdTest, AManualDuplexJobHoldsWithAMessageUntilAUserRunsMarvoContinue) {
  Start();
  const std::string job = Lp({"-d", kQueue, "-o", "ManualDuplex=True", sample_});
  ASSERT_TRUE(cupsd_->WaitForStatus({"-l", "-p", kQueue}, "run 'marvo continue'")) << cupsd_->ErrorLog();
  EXPECT_TRUE(cupsd_->WaitForStatus({"-l", "-p", kQueue}, "media-needed-error"));
  EXPECT_EQ(SimPages().size(), 2u);  // the fronts
  EXPECT_EQ(cupsd_->Client("lpstat", {"-W", "completed", "-o", kQueue}).out.find(job), std::string::npos);
  // A desktop user's GO reaches the print service's job.
  const ProgramResult go = RunAs("nobody", Program("marvo"), {"continue"});
  ASSERT_EQ(go.exitCode, 0) << go.err;
  ASSERT_TRUE(Completed(job)) << cupsd_->ErrorLog();
  EXPECT_TRUE(sim_->WaitForLog("job-end pages=4"));
}

TEST_F(CupsdTest, CancellingAPrintingJobAbortsItOnThePrinter) {
  Start({"--speed", "16ppm"});
  const std::string job = Lp({"-d", kQueue, sample_});
  ASSERT_TRUE(sim_->WaitForLog("page-received page=1", std::chrono::seconds(60))) << cupsd_->ErrorLog();
  // Cancelled once every page is rendered and the first is printing: the simulator, a process like
  // the others, then answers in time (a printer that does not answer makes the job end as offline).
  ASSERT_TRUE(WaitForFileText(root_.Path() / "cupsd/log/error_log", "PAGE: 4 1", std::chrono::seconds(60)));
  ASSERT_EQ(cupsd_->Client("cancel", {job}).exitCode, 0);
  EXPECT_TRUE(sim_->WaitForLog("job-cancelled by=host", std::chrono::seconds(30))) << sim_->Log() << cupsd_->ErrorLog();
  EXPECT_EQ(sim_->Log().find("job-end pages=4"), std::string::npos);
}

TEST_F(CupsdTest, AUserWhoIsNotRootPrintsThroughTheQueue) {
  Start();
  const std::string job = Lp({"-d", kQueue, sample_}, "nobody");
  ASSERT_FALSE(job.empty());
  ASSERT_TRUE(Completed(job)) << cupsd_->ErrorLog();
  EXPECT_TRUE(cupsd_->WaitForStatus({"-W", "completed", "-o", kQueue}, "nobody"));
  EXPECT_TRUE(sim_->WaitForLog("job-end pages=4"));
}

TEST_F(CupsdTest, ASecondSchedulerPrintsOnTheSharedQueueOverIpp) {
  Start();
  ASSERT_EQ(cupsd_->Client("lpadmin", {"-p", kQueue, "-o", "printer-is-shared=true"}).exitCode, 0);
  PrivateCupsd client(root_.Path() / "client", root_.Path());
  const std::string uri = "ipp://" + cupsd_->Server() + "/printers/" + kQueue;
  const ProgramResult added = client.Client("lpadmin", {"-p", "Office", "-E", "-v", uri, "-m", "everywhere"});
  ASSERT_EQ(added.exitCode, 0) << added.err << client.ErrorLog();
  ASSERT_EQ(client.Client("lp", {"-d", "Office", sample_}).exitCode, 0);
  EXPECT_TRUE(sim_->WaitForLog("job-end pages=4", std::chrono::seconds(120))) << client.ErrorLog() << cupsd_->ErrorLog();
  EXPECT_EQ(SimPages().size(), 4u);
}

TEST_F(CupsdTest, CupsFindsTheSimulatorAndRemoveTakesEverythingAway) {
  Start();
  const ProgramResult devices = cupsd_->Client("lpinfo", {"-v"});
  EXPECT_NE(devices.out.find("direct marvo://sim"), std::string::npos) << devices.out << devices.err;
  const ProgramResult removed = RunProgram(Program("marvo"), {"cups", "remove"});
  ASSERT_EQ(removed.exitCode, 0) << removed.err;
  EXPECT_NE(cupsd_->Client("lpstat", {"-p", kQueue}).exitCode, 0);
  EXPECT_FALSE(fs::exists(root_.Path() / "cupsd/bin/filter/marvo"));
  EXPECT_FALSE(fs::exists(root_.Path() / "cupsd/bin/backend/marvo"));
  EXPECT_FALSE(fs::exists(root_.Path() / "cupsd/data/model/olvane-marvo.ppd"));
  EXPECT_FALSE(fs::exists(root_.Path() / "cups"));
}

TEST_F(CupsdTest, AnInstallThatFailsTakesAwayWhatItPlaced) {
  // CUPS's folders as the private scheduler lays them out, but no scheduler answering: lpadmin fails.
  { PrivateCupsd stopped(root_.Path() / "cupsd", root_.Path()); }
  setenv("CUPS_SERVER", (root_.Path() / "nobody-listens.sock").c_str(), 1);
  setenv("CUPS_SERVERROOT", (root_.Path() / "cupsd/conf").c_str(), 1);
  const ProgramResult installed = RunProgram(Program("marvo"), {"cups", "install", "--device", "marvo://sim"});
  EXPECT_NE(installed.exitCode, 0);
  EXPECT_NE(installed.err.find("lpadmin failed"), std::string::npos) << installed.err;
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_.Path() / "cupsd/bin/filter/marvo")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_.Path() / "cupsd/bin/backend/marvo")));
  EXPECT_FALSE(fs::exists(root_.Path() / "cupsd/data/model/olvane-marvo.ppd"));
  EXPECT_FALSE(fs::exists(root_.Path() / "cups"));
}

}  // namespace
}  // namespace marvo::test
