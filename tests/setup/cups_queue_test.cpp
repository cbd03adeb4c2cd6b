// The printer's CUPS queue: the installer makes it where a CUPS scheduler runs (a private one here,
// on loopback) on the device it found the printer on, and the uninstaller removes it again.
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/install_layout.h"
#include "cups/private_cupsd.h"
#include "medium_fixture.h"
#include "setup/cups_queue.h"

namespace marvo {
namespace {

namespace fs = std::filesystem;

TEST(CupsQueueTest, APortTargetGivesTheBackendsDeviceUri) {
  const std::pair<const char*, const char*> cases[] = {
      {"usb:/dev/usb/lp0", "marvo://usb/dev/usb/lp0"},
      {"sim:/run/marvo/sim.sock", "marvo://sim/run/marvo/sim.sock"},
      {"sim:relative.sock", ""},  // not a path: the marvo command chooses
      {"tcp:printer:9100", ""},
      {"usb:", ""},
      {"", ""},
  };
  for (const auto& [target, uri] : cases) EXPECT_EQ(setup::CupsDeviceUri(target), uri) << target;
}

class CupsQueueInstallTest : public test::MediumTest {
 protected:
  void TearDown() override {
    cupsd_.reset();
    unsetenv("CUPS_SERVERROOT");
    MediumTest::TearDown();
  }
  // A private scheduler, where setup and the marvo command find it.
  bool StartCupsd() {
    if (::geteuid() != 0 || !fs::exists("/usr/sbin/cupsd")) return false;
    test::OpenForCups(root_.Path());
    cupsd_ = std::make_unique<test::PrivateCupsd>(root_.Path() / "cupsd", root_.Path());
    setenv("CUPS_SERVER", cupsd_->Server().c_str(), 1);
    setenv("CUPS_SERVERROOT", cupsd_->ServerRoot().c_str(), 1);
    return true;
  }
  std::unique_ptr<test::PrivateCupsd> cupsd_;
};

TEST_F(CupsQueueInstallTest, WithoutASchedulerNothingIsMadeAndNothingRuns) {
  std::string why;
  EXPECT_FALSE(setup::CupsSchedulerRuns());
  EXPECT_EQ(setup::CreateCupsQueue("sim:/x.sock", &why), setup::CupsQueue::NoScheduler);
  EXPECT_EQ(setup::RemoveCupsQueue(&why), setup::CupsQueue::NoScheduler);
}

TEST_F(CupsQueueInstallTest, SetupMakesTheQueueOnTheUsbPrinterAndTheUninstallerRemovesIt) {
  if (!StartCupsd()) GTEST_SKIP() << "needs root and cupsd";
  StartSimulator();

  const auto setup = RunSetup(test::kInstallScript + "click 1056\n");
  EXPECT_EQ(setup.exitCode, 1) << setup.err << setup.out;
  EXPECT_EQ(setup.out.find("CUPS queue could not be made"), std::string::npos) << setup.out;
  const fs::path marvo = install::ProductProgramFolder() / "marvo";
  EXPECT_TRUE(fs::exists(marvo));
  const auto queue = cupsd_->Client("lpstat", {"-v", "Olvane_Marvo"});
  EXPECT_NE(queue.out.find("marvo://sim" + (root_.Path() / "run/sim.sock").string()), std::string::npos)
      << queue.out << queue.err << cupsd_->ErrorLog();
  // The filter CUPS runs is the installed one.
  EXPECT_EQ(fs::read_symlink(root_.Path() / "cupsd/bin/filter/marvo"), install::ProductProgramFolder() / "marvo-cups-filter");

  const auto removal = RunUninstaller("click 1\nwait\nclick 1121\n");
  EXPECT_EQ(removal.exitCode, 1) << removal.err << removal.out;
  EXPECT_NE(cupsd_->Client("lpstat", {"-v", "Olvane_Marvo"}).exitCode, 0);
  EXPECT_FALSE(fs::exists(root_.Path() / "cupsd/bin/filter/marvo"));
  EXPECT_FALSE(fs::exists(root_.Path() / "cupsd/data/model/olvane-marvo.ppd"));
}

TEST_F(CupsQueueInstallTest, AQueueThatCannotBeMadeIsToldAndTheInstallationStands) {
  if (!StartCupsd()) GTEST_SKIP() << "needs root and cupsd";
  // Something not ours stands where the filter goes: the marvo command refuses to replace it.
  fs::remove(root_.Path() / "cupsd/bin/filter/marvo");
  std::ofstream(root_.Path() / "cupsd/bin/filter/marvo") << "another product's filter";
  StartSimulator();

  const auto setup = RunSetup(test::kInstallScript + "click 1056\n");
  EXPECT_EQ(setup.exitCode, 1) << setup.err;
  EXPECT_NE(setup.out.find("CUPS queue could not be made"), std::string::npos) << setup.out;
  EXPECT_NE(setup.out.find("is not a link of ours"), std::string::npos) << setup.out;
  EXPECT_NE(setup.out.find("{\"closed\":{\"dialog\":186"), std::string::npos) << setup.out;
  EXPECT_EQ(test::FileText(root_.Path() / "cupsd/bin/filter/marvo"), "another product's filter");
}

}  // namespace
}  // namespace marvo
