// The printer events: the shared data folder and its files, the relay's start at logon and in the
// logged-on session, their removal, and the spooler sending the events when printers come and go.
#include "pi/printer_events.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "common/install_layout.h"
#include "common/printer_handle.h"
#include "platform/known_folders.h"
#include "platform/profile.h"
#include "platform/spooler/registry.h"
#include "platform_spooler/spooler_fixture.h"

namespace marvo::pi {
namespace {
namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"Marvo upstairs";

// Reads the whole file as bytes, so the UTF-16 contents and the byte-order mark come back
// unchanged.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  // lstat reads a symlink's own mode instead of its target's. The mask 07777 keeps the permission,
  // sticky, setuid and setgid bits.
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

std::optional<std::u16string> RunValue() {
  registry::Value value;
  // nullopt means the Run value is absent from the machine hive.
  if (registry::QueryValue(registry::Hive::Machine, kRunKey, kRunValue, value) != ERROR_SUCCESS) return std::nullopt;
  return registry::AsString(value);
}

fs::path Folder() { return install::SharedDataFolder(); }
fs::path WatermarkList() { return Folder() / install::kWatermarkListFile; }
// The autostart entry lives in the common startup folder, so it applies to every user's logon.
fs::path AutostartEntry() { return platform::KnownFolder(platform::Folder::CommonStartup) / kAutostartEntry; }

class PrinterEvents : public test::SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    // Added through the spooler, which already sends "initialised": start each test from a bare
    // folder and an empty Run key, as before any printer.
    printer_ = PrinterHandle(Add(kPrinter));
    ASSERT_TRUE(printer_);
    // Removing the folder's parent, the Run value and the autostart entry undoes what adding the
    // printer already did.
    fs::remove_all(Folder().parent_path());
    registry::DeleteValue(registry::Hive::Machine, kRunKey, kRunValue);
    fs::remove(AutostartEntry());
  }

  // Every event goes to kPrinter with this fixture's session services.
  bool Event(int32_t event) { return PrinterEvent(kPrinter, event, session_); }

  // The user the session lookup reports as logged on. nullopt means nobody.
  std::optional<uid_t> loggedOn_;
  // Each start request is recorded as a (user, program) pair, whether or not it works.
  std::vector<std::pair<uid_t, fs::path>> started_;
  bool startWorks_ = true;
  SessionServices session_{[this] { return loggedOn_; },
                           [this](uid_t user, const fs::path& program) {
                             started_.emplace_back(user, program);
                             if (!startWorks_) SetLastError(ERROR_SERVICE_NOT_ACTIVE);
                             return startWorks_;
                           }};
  PrinterHandle printer_;
};

TEST_F(PrinterEvents, InitialiseMakesTheSharedFolderAndFilesEveryUserMayWrite) {
  ASSERT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  // 01777 is the sticky bit with full access for all, so any user may add files but not remove
  // other users' files. The folder itself gets 0777 and the files 0666.
  EXPECT_EQ(ModeOf(Folder().parent_path()), 01777u);
  EXPECT_EQ(ModeOf(Folder()), 0777u);
  EXPECT_EQ(ModeOf(Folder() / install::kSettingsCommandFile), 0666u);
  EXPECT_EQ(ModeOf(WatermarkList()), 0666u);
  // The settings command file is created empty.
  EXPECT_EQ(fs::file_size(Folder() / install::kSettingsCommandFile), 0u);

  // The default list: UTF-16 with its byte-order mark, sections in the order written.
  const std::string bytes = Slurp(WatermarkList());
  ASSERT_GE(bytes.size(), 2u);
  // FF FE is the little-endian byte-order mark.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(profile::SectionNames(WatermarkList()),
            (std::vector<std::u16string>{u"Watermarks", u"OverlayFiles", u"Item0", u"Item1", u"Item2"}));
  EXPECT_EQ(profile::Read(WatermarkList(), u"Watermarks", u"NumberOfItems"), u"3");
  EXPECT_EQ(profile::Read(WatermarkList(), u"OverlayFiles", u"NumberOfItems"), u"1");
  EXPECT_EQ(profile::Read(WatermarkList(), u"Item0", u"Name"), u"(none)");
  EXPECT_EQ(profile::Read(WatermarkList(), u"Item0", u"Watermark"), u"");
  // The watermark text is one line of fields separated by '|'.
  EXPECT_EQ(profile::Read(WatermarkList(), u"Item2", u"Watermark"), u"|0|Confidential|25|Arial|72|0|0|0|0|3|45");
  EXPECT_EQ(profile::KeyNames(WatermarkList(), u"Item1"), (std::vector<std::u16string>{u"Name", u"Watermark"}));
}

TEST_F(PrinterEvents, InitialisingAgainKeepsAUsedListAndRefillsANearlyEmptyOne) {
  ASSERT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  ASSERT_TRUE(profile::Write(WatermarkList(), u"Item1", u"Name", u"Draft"));
  const std::string used = Slurp(WatermarkList());
  // The used list is larger than kEmptyWatermarkListBytes, so the next initialise keeps it.
  ASSERT_GT(used.size(), kEmptyWatermarkListBytes);
  std::ofstream(Folder() / install::kSettingsCommandFile) << "[Settings Command]\nSleep Time=4\n";
  ASSERT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  // The list is kept byte for byte, and the settings file written in between keeps its key too.
  EXPECT_EQ(Slurp(WatermarkList()), used);
  EXPECT_EQ(profile::Read(Folder() / install::kSettingsCommandFile, u"Settings Command", u"Sleep Time"), u"4");

  // 40 bytes: the defaults go over its keys, its other keys stay.
  std::string small = "[Item1]\r\nName=Old\r\n[Mine]\r\nKey=kept\r\n";
  // Padding to 40 bytes keeps the file at or below the size treated as nearly empty.
  small.resize(40, ' ');
  std::ofstream(WatermarkList(), std::ios::binary) << small;
  ASSERT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  // The default Item1 name overwrites "Old", while the section Mine is left untouched.
  EXPECT_EQ(profile::Read(WatermarkList(), u"Item1", u"Name"), u"Watermark");
  EXPECT_EQ(profile::Read(WatermarkList(), u"Mine", u"Key"), u"kept");
  EXPECT_EQ(profile::Read(WatermarkList(), u"Watermarks", u"NumberOfItems"), u"3");
}

TEST_F(PrinterEvents, LinksPlantedInTheSharedFolderAreNeverFollowed) {
  const fs::path elsewhere = fs::path(getenv("MARVO_ROOT")) / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "victim") << "keep me";
  fs::create_directories(Folder());
  // Both file names are symlinks planted before initialise runs: one points to an existing file,
  // one to a file that does not exist yet.
  fs::create_symlink(elsewhere / "victim", WatermarkList());
  fs::create_symlink(elsewhere / "new", Folder() / install::kSettingsCommandFile);
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));  // folder and file failures do not stop the event
  // The existing target is not overwritten and the missing one is not created.
  EXPECT_EQ(Slurp(elsewhere / "victim"), "keep me");
  EXPECT_FALSE(fs::exists(elsewhere / "new"));

  // A link in the folder's own place: nothing is made behind it.
  fs::remove_all(Folder().parent_path());
  // The folder's parent is itself a symlink to elsewhere.
  fs::create_symlink(elsewhere, Folder().parent_path());
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  // Nothing named Marvo is created under the link's target.
  EXPECT_FALSE(fs::exists(elsewhere / "Marvo"));
}

TEST_F(PrinterEvents, InitialiseRegistersTheRelayAtLogonAndStartsItForTheLoggedOnUser) {
  // uid 1000 is reported as logged on, so initialise should also start the relay.
  loggedOn_ = 1000;
  ASSERT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  const fs::path relay = install::FileToUse(install::Deliverable::MarvoRelay);
  // The Run value holds the relay's path as UTF-16.
  EXPECT_EQ(RunValue(), Utf8ToUtf16(relay.string()));
  const std::string entry = Slurp(AutostartEntry());
  EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\n"), std::string::npos) << entry;
  // The program line holds the relay path in quotes, and the entry carries MARVO_ROOT as an
  // environment setting.
  EXPECT_NE(entry.find(" \"" + relay.string() + "\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\"MARVO_ROOT=" + std::string(getenv("MARVO_ROOT")) + "\""), std::string::npos) << entry;
  ASSERT_EQ(started_.size(), 1u);
  // The relay is started once, for uid 1000.
  EXPECT_EQ(started_[0], std::make_pair(uid_t{1000}, relay));

  // The print processor is named on the printer.
  const auto info = spooler::GetPrinterInfo2(printer_.get());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->printProcessor, u"Olvane Marvo Processor");
}

TEST_F(PrinterEvents, NobodyLoggedOnIsNoFailureButAFailedStartIs) {
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  EXPECT_TRUE(started_.empty());
  // With nobody logged on nothing is started, yet the event succeeds and the Run value is still
  // written.
  EXPECT_TRUE(RunValue());

  loggedOn_ = 1000;
  startWorks_ = false;
  // A failed start makes the event fail, passing on the error set by the start.
  EXPECT_FALSE(Event(PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
}

TEST_F(PrinterEvents, AfterACacheRefreshInitialisingNoLongerTouchesTheRelay) {
  // The flag lives as long as the library: a child process keeps it from the other tests.
  const pid_t child = ::fork();
  if (child == 0) {
    loggedOn_ = 1000;
    // After CACHE_REFRESH, initialise still makes the watermark list but writes no Run value and
    // starts nothing.
    const bool ok = Event(PRINTER_EVENT_CACHE_REFRESH) && Event(PRINTER_EVENT_INITIALIZE) && !RunValue() &&
                    started_.empty() && fs::exists(WatermarkList());
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(PrinterEvents, DeleteRemovesTheFilesTheFoldersAndTheRelayRegistration) {
  ASSERT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  // An exchange file is added, so delete must also remove a file it did not create at initialise.
  std::ofstream(Folder() / install::kExchangeFile) << "[LM Printer Status]\n";
  ASSERT_TRUE(Event(PRINTER_EVENT_DELETE));
  // The whole parent folder is gone, so nothing remains to be listed.
  EXPECT_FALSE(fs::exists(Folder().parent_path()));
  EXPECT_FALSE(RunValue());
  EXPECT_FALSE(fs::exists(AutostartEntry()));
  // Nothing left to delete: the Run value is missing.
  EXPECT_FALSE(Event(PRINTER_EVENT_DELETE));
}

TEST_F(PrinterEvents, DeleteLeavesAFolderWithOtherFilesInPlace) {
  ASSERT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  std::ofstream(Folder() / "notes.txt") << "another program's";
  // Delete still succeeds when another program's file keeps the folder in place.
  EXPECT_TRUE(Event(PRINTER_EVENT_DELETE));
  EXPECT_TRUE(fs::exists(Folder() / "notes.txt"));
  // Only the driver's own files are removed.
  EXPECT_FALSE(fs::exists(WatermarkList()));
}

TEST_F(PrinterEvents, AnotherPrinterOfTheDriverKeepsTheSharedFilesAndTheRelay) {
  ASSERT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  // A second printer uses the same driver.
  const PrinterHandle second(Add(u"Marvo downstairs"));
  ASSERT_TRUE(second);
  // Deleting kPrinter succeeds but leaves the shared files and the Run value, since the other
  // printer still uses them.
  EXPECT_TRUE(Event(PRINTER_EVENT_DELETE));
  EXPECT_TRUE(fs::exists(WatermarkList()));
  EXPECT_TRUE(RunValue());
}

TEST_F(PrinterEvents, OtherEventsChangeNothing) {
  // 6 and 99 are numbers that match none of the named events.
  for (int32_t event : {PRINTER_EVENT_ADD_CONNECTION, PRINTER_EVENT_DELETE_CONNECTION, 6,
                        PRINTER_EVENT_ATTRIBUTES_CHANGED, 99}) {
    EXPECT_TRUE(Event(event)) << event;
  }
  // None of these events creates the shared folder or the Run value.
  EXPECT_FALSE(fs::exists(Folder().parent_path()));
  EXPECT_FALSE(RunValue());
}

TEST(DocumentEvents, TheTenKnownEventsSucceedAndOthersAreUnsupported) {
  // Each of events 1 through 10 answers 1.
  for (uint32_t event = 1; event <= 10; ++event) EXPECT_EQ(DocumentEvent(event), 1) << event;
  EXPECT_EQ(DocumentEvent(0), 0);
  EXPECT_EQ(DocumentEvent(11), 0);
  // 0x10005 is taken as its low 16 bits, 5, so it answers 1.
  EXPECT_EQ(DocumentEvent(0x10005), 1);  // taken as 16 bits
}

TEST_F(PrinterEvents, UpgradeOpensTheNamedPrinterAtLevelOneOnly) {
  char16_t name[] = u"Marvo upstairs";
  char16_t missing[] = u"No such printer";
  DRIVER_UPGRADE_INFO_1 info{name, nullptr};
  // Level 1 with an existing printer's name succeeds.
  EXPECT_TRUE(UpgradePrinter(1, &info));
  // The last error is reset so the next check shows that the level 2 call set it.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(UpgradePrinter(2, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A null info pointer fails.
  EXPECT_FALSE(UpgradePrinter(1, nullptr));
  info.pPrinterName = missing;
  EXPECT_FALSE(UpgradePrinter(1, &info));
  // A printer name that does not exist fails with invalid parameter.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Through the spooler: adding and deleting a printer runs the events of the driver's library.
TEST_F(PrinterEvents, TheSpoolerSendsTheEventsWhenPrintersComeAndGo) {
  {
    // The handle is closed at the end of this scope, so it is not held open during the deletes
    // below.
    const PrinterHandle added(Add(u"Marvo in the hall"));
    ASSERT_TRUE(added);
    // Adding the printer through the spooler already ran initialise.
    EXPECT_TRUE(fs::exists(WatermarkList()));
    EXPECT_TRUE(RunValue());
  }
  for (const char16_t* name : {u"Marvo in the hall", kPrinter}) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name, &printer, &all));
    // The first delete leaves the files in place because kPrinter still uses the driver.
    EXPECT_TRUE(DeletePrinter(printer));
    ClosePrinter(printer);
  }
  // The last printer of the driver took the files and the registration with it.
  EXPECT_FALSE(fs::exists(WatermarkList()));
  EXPECT_FALSE(RunValue());
}

}  // namespace
}  // namespace marvo::pi
