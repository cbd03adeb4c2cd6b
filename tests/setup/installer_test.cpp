// The installer's and the uninstaller's rules at their edges, run from a private copy of the medium.
#include <gtest/gtest.h>

#include "common/install_family.h"
#include "common/install_layout.h"
#include "common/language_table.h"
#include "medium_fixture.h"
#include "platform/known_folders.h"
#include "platform/pending_deletions.h"
#include "platform/profile.h"
#include "platform/spooler/spooler.h"
#include "platform/usb_printers.h"
#include "setup/printer_setup.h"
#include "setup/registration.h"

namespace marvo {
namespace {

namespace fs = std::filesystem;
using platform::Folder;
using platform::KnownFolder;

// Marvouis, the uninstaller, and Marvosm are looked for in the system folder, so their presence
// shows whether the installer copied or left them.
fs::path SystemFile(const char* name) { return KnownFolder(Folder::System) / name; }
// With an empty name the path ends in a separator, so its parent_path() is the UnSetupData folder
// itself, which is how the rerun test creates that folder.
fs::path UnSetupFile(const char* name) { return install::SystemDataFolder() / "UnSetupData" / name; }
// The driver library in the driver's version folder is taken as the sign that the driver files
// were copied.
bool HasDriverFiles() { return fs::exists(platform::DriverVersionFolder() / "libMarvodr.so"); }

class InstallerTest : public test::MediumTest {};

// The removed firmware must stop setup with exit code 1 and the file's name joined to its message,
// before any driver file, the status monitor or the driver registration exists.
TEST_F(InstallerTest, MissingFirmwareStopsBeforeAnythingIsCopied) {
  fs::remove(medium_ / "x64/Marvo/Marvofw.bin");
  const auto run = RunSetup(test::kInstallScript);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("\"text\":\"Marvofw.binNon-exist.\""), std::string::npos) << run.out;
  EXPECT_FALSE(HasDriverFiles());
  EXPECT_FALSE(fs::exists(SystemFile("Marvosm")));
  EXPECT_FALSE(registration::DriverRegistered());
}

TEST_F(InstallerTest, RerunAfterAFinishedInstallationShowsTheUninstallHintAndCopiesNothing) {
  fs::create_directories(UnSetupFile("").parent_path());
  std::ofstream(SystemFile("Marvouis")) << "uninstaller";
  profile::Write(UnSetupFile("Install.txt"), u"installFlag", u"flagName", u"done");
  const auto run = RunSetup(std::string(test::kToInstallScript) + "click 1121\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("Some Olvane Marvo installation files remain"), std::string::npos) << run.out;
  EXPECT_FALSE(HasDriverFiles());
  EXPECT_FALSE(fs::exists(SystemFile("Marvosm")));
}

// Without a printer on USB the wizard waits on the USB connection page; Exit there rolls back.
TEST_F(InstallerTest, OnlyTheUninstallerPresentGivesAFreshInstallationAndExitRollsItBack) {
  // With no Install.txt the run is a fresh installation, and rolling it back removes this
  // pre-existing uninstaller too.
  std::ofstream(SystemFile("Marvouis")) << "uninstaller";
  const auto run = RunSetup(test::kInstallScript + "click 1026\nanswer yes\nclick 1042\n");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.out.find("{\"dialog\":183"), std::string::npos) << run.out;
  EXPECT_FALSE(HasDriverFiles());
  EXPECT_FALSE(fs::exists(SystemFile("Marvouis")));
  EXPECT_FALSE(registration::DriverRegistered());
}

TEST_F(InstallerTest, ADriverRegisteredBeforeIsKeptAndItsRootFilesStay) {
  // The driver is registered before setup runs, so the installation meets an existing
  // registration.
  ASSERT_TRUE(registration::RegisterDriver());
  const auto run = RunSetup(test::kInstallScript);
  EXPECT_NE(run.out.find("{\"dialog\":183"), std::string::npos) << run.out;
  EXPECT_TRUE(HasDriverFiles());
  // The root copy in the PrinterDriver folder must survive as well as the version folder's copy.
  EXPECT_TRUE(fs::exists(KnownFolder(Folder::PrinterDriver) / "libMarvodr.so"));
}

// Each case's devices are announced in order, and the expected port is derived from the first one
// whose product is 0x2363.
TEST_F(InstallerTest, UsbDetectionTakesTheFirstMatchAmongTheFirstFourDevices) {
  struct Device {
    const char* name;
    uint16_t product;
    uint32_t port;
    bool dot4;
  };
  struct Case {
    const char* what;
    std::vector<Device> devices;
    std::optional<std::u16string> port;
  } cases[] = {
      {"first of two matches", {{"a", 0x1111, 2, false}, {"b", 0x2363, 3, false}, {"c", 0x2363, 5, false}}, u"USB003"},
      {"a DOT4 device gets USB001", {{"a", 0x2363, 7, true}}, u"USB001"},
      {"a fifth device is not looked at", {{"a", 1, 1, false}, {"b", 2, 1, false}, {"c", 3, 1, false}, {"d", 4, 1, false}, {"e", 0x2363, 4, false}},
       std::nullopt},
      {"no device", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty announcement folder so that devices from an earlier case are
    // not seen.
    fs::remove_all(platform::UsbAnnouncementFolder());
    for (const Device& d : c.devices) {
      // Every device carries the family's vendor id, so only the product, port and DOT4 flag
      // differ between cases.
      ASSERT_TRUE(platform::AnnounceUsbPrinter({d.name, install::kMarvo.usbVendorId, d.product, "S", d.port, d.dot4, "sim:/x"}));
    }
    const auto found = setup::DetectUsbPort();
    // In the first case "b" on port 3 is the first match, giving USB003, and "c" is never used; a
    // DOT4 device gets USB001 whatever its port.
    EXPECT_EQ(found ? std::optional(found->port) : std::nullopt, c.port) << c.what;
  }
}

// The system value is a Windows language id: 0x0407 German and 0x0C07 a German regional variant
// both give German, while 0x0411 falls back to English.
TEST(LanguageTest, TheFolderFollowsTheRequestThenTheSystemThenTheFirstPresent) {
  const std::vector<std::string> englishGerman = {"English", "German"}, frenchOnly = {"French"};
  struct Case {
    const std::vector<std::string>* present;
    uint16_t system;
    const char* requested;
    std::string expected;
  } cases[] = {
      {&englishGerman, 0x0407, "", "German"},
      {&englishGerman, 0x0C07, "", "German"},      // a regional variant
      {&englishGerman, 0x0411, "", "English"},     // Japanese is not on the medium
      {&englishGerman, 0x0407, "English", "English"},
      {&englishGerman, 0x040A, "", "English"},     // Spanish with the traditional sort maps to English
      {&frenchOnly, 0x0407, "", "French"},         // without the system's folder, the first present one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(languages::ChooseFolder(*c.present, c.system, c.requested), c.expected) << c.system << c.requested;
  }
  // With no language folder on the medium there is nothing to choose, and the result is empty.
  EXPECT_EQ(languages::ChooseFolder({}, 0x0409, ""), "");
}

// The language chooses the texts and the direction: Arabic, asked for or the system's, lays every
// page out mirrored with Arabic texts; German neither.
TEST_F(InstallerTest, ArabicLaysTheWizardOutMirroredWithArabicTexts) {
  struct Case {
    std::vector<std::string> language;  // the command line's first word
    const char* locale;                 // the system language
    const char* title;                  // the wizard's title
    bool mirrored;
  };
  const Case cases[] = {
      {{"Arabic"}, "C", "\"title\":\"معالج إعداد Olvane Marvo.\"", true},
      {{}, "ar_EG.UTF-8", "\"title\":\"معالج إعداد Olvane Marvo.\"", true},
      {{"German"}, "ar_EG.UTF-8", "\"title\":\"Olvane-Marvo-Installationsassistent\"", false},
  };
  for (const Case& c : cases) {
    // LC_ALL gives the started setup its system language; the tests that come after run without it
    // because of the unsetenv below.
    setenv("LC_ALL", c.locale, 1);
    std::vector<std::string> args = c.language;
    // The language words come first on the command line, then the script, which only clicks the
    // family's button.
    args.insert(args.end(), {"--script", Script("click 1132\n").string()});
    const auto run = test::RunProgram((medium_ / "setup").string(), args);
    EXPECT_NE(run.out.find("{\"dialog\":180"), std::string::npos) << c.locale << run.out << run.err;
    EXPECT_NE(run.out.find(c.title), std::string::npos) << c.locale << run.out;
    // The "rtl" layout must appear exactly when the case expects mirroring, so German asked for on
    // an Arabic system stays left to right.
    EXPECT_EQ(run.out.find("\"layout\":\"rtl\"") != std::string::npos, c.mirrored) << c.locale << run.out;
  }
  unsetenv("LC_ALL");
}

// The language list names the medium's languages in the wizard's current language, and again in
// the new one after a choice that takes effect in place.
TEST_F(InstallerTest, TheLanguageListNamesTheLanguagesInTheCurrentLanguage) {
  // Selection is an index into the medium's order English, Arabic, German; German therefore shows
  // as 2.
  const struct {
    const char* language;
    const char* script;
    const char* items;  // the list's entries as shown last, in the medium's order
  } cases[] = {
      {"English", "click 1132\n", R"("items":["English","Arabic","German"],"selection":0)"},
      {"German", "click 1132\n", R"("items":["Englisch","Arabisch","Deutsch"],"selection":2)"},
      {"Arabic", "click 1132\n", R"("items":["الإنجليزية","العربية","الألمانية"],"selection":1)"},
      {"English", "click 1132\nselect 1016 2\n", R"("items":["Englisch","Arabisch","Deutsch"],"selection":2)"},
  };
  for (const auto& c : cases) {
    const auto run = test::RunProgram((medium_ / "setup").string(), {c.language, "--script", Script(c.script).string()});
    // In the last case, selecting entry 2 in list 1016 switches to German in place, so the German
    // names must appear in the output.
    EXPECT_NE(run.out.rfind(c.items), std::string::npos) << c.language << ' ' << c.script << run.out << run.err;
  }
}

// The uninstaller after an installation on the simulator's USB port.
class UninstallerTest : public test::MediumTest {
 protected:
  // The simulator is started before setup runs, so the wizard finds a USB printer and the
  // installation completes.
  void SetUp() override {
    test::MediumTest::SetUp();
    StartSimulator();
    const auto run = RunSetup(test::kInstallScript + "click 1056\n");
    ASSERT_EQ(run.exitCode, 1) << run.err << run.out;
  }
};

TEST_F(UninstallerTest, TwoPrintersAreDeletedTwiceBeforeTheRestartAndAForeignFolderKeepsOlvane) {
  // A second printer on USB002 with the same driver, so the uninstaller must delete two printers.
  spooler::PrinterInfo2 second;
  second.printerName = u"Olvane Marvo (upstairs)";
  second.portName = u"USB002";
  second.driverName = u"Olvane Marvo";
  ASSERT_TRUE(ClosePrinter(spooler::AddPrinter(second)));
  // The folder sits under the Windows folder's Olvane folder but was not made by the installer;
  // its presence must keep Olvane from being deleted.
  const fs::path foreign = KnownFolder(Folder::Windows) / "Olvane/Other";
  fs::create_directories(foreign);

  // Running the uninstaller twice before a restart must each time leave no printer and leave the
  // restart flag in place.
  for (int run = 0; run < 2; ++run) {
    const auto removal = RunUninstaller("click 1\nwait\nclick 1121\n");
    EXPECT_EQ(removal.exitCode, 1) << removal.err;
    EXPECT_TRUE(spooler::EnumPrinterInfo2()->empty());
    EXPECT_TRUE(fs::exists(UnSetupFile("restartFlag.txt"))) << run;
  }
  // The fixture booted as boot-1; with a new boot id the deletions queued for the next start are
  // carried out.
  setenv("MARVO_BOOT_ID", "boot-2", 1);
  platform::CarryOutPendingDeletions();
  EXPECT_FALSE(fs::exists(SystemFile("Marvouis")));
  EXPECT_FALSE(fs::exists(install::LanguageFolder()));
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_FALSE(fs::exists(UnSetupFile("restartFlag.txt")));
}

// A job that is started but not ended stays in the queue while the uninstaller runs.
TEST_F(UninstallerTest, QueuedJobsKeepEverything) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Olvane Marvo", &printer, nullptr));
  const DOC_INFO_1W doc{u"waiting", nullptr, nullptr};
  ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<const uint8_t*>(&doc)), 0u);
  const auto removal = RunUninstaller("click 1\n");
  // The job is aborted only after the uninstaller has exited, so the queue was busy for the whole
  // run.
  AbortPrinter(printer);
  ClosePrinter(printer);
  EXPECT_EQ(removal.exitCode, 1);
  EXPECT_NE(removal.out.find("The printer is currently in use"), std::string::npos) << removal.out;
  EXPECT_EQ(spooler::EnumPrinterInfo2()->size(), 1u);
  // Refusing must also queue nothing for deletion at the next boot.
  EXPECT_TRUE(platform::PendingDeletions().empty());
}

}  // namespace
}  // namespace marvo
