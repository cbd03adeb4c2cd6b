// The whole life of an installation on a fresh root: the installer from the medium finds the
// printer simulator as the USB printer and installs everything, the marvo command prints on that
// printer, the uninstaller deletes the printer and schedules the files, and a restart removes them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/utf16.h"
#include "common/install_family.h"
#include "common/install_layout.h"
#include "medium_fixture.h"
#include "platform/device_install.h"
#include "platform/known_folders.h"
#include "platform/pending_deletions.h"
#include "platform/ports/port_table.h"
#include "platform/profile.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_setup.h"
#include "setup/boot_unit.h"

namespace marvo {
namespace {

namespace fs = std::filesystem;
using install::Deliverable;
using platform::Folder;
using platform::KnownFolder;

bool IsElf(const fs::path& file) {
  char magic[4] = {};
  std::ifstream in(file, std::ios::binary);
  return in.read(magic, sizeof magic) && std::string_view(magic, 4) == "\x7f" "ELF";
}

// Every program and library below the root finds the platform's libraries below the root as well,
// with search paths relative to its own folder (none names the build tree or any other folder).
// Answers what is wrong, one line each, and counts the files it looked at.
std::vector<std::string> LibrariesOutsideTheRoot(const fs::path& root, int* looked) {
  std::vector<std::string> wrong;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_symlink() || !entry.is_regular_file() || !IsElf(entry.path())) continue;
    ++*looked;
    const std::string file = entry.path().string();
    const std::string dynamic = test::RunProgram("/usr/bin/readelf", {"-d", file}).out;
    if (const size_t at = dynamic.find("runpath: ["); at != std::string::npos) {
      std::istringstream runpath(dynamic.substr(at + 10, dynamic.find(']', at) - at - 10));
      for (std::string folder; std::getline(runpath, folder, ':');) {
        if (!folder.starts_with("$ORIGIN")) wrong.push_back(file + " searches " + folder);
      }
    }
    std::istringstream resolved(test::RunProgram("/usr/bin/ldd", {file}).out);
    for (std::string line; std::getline(resolved, line);) {
      if (line.find("libmarvo_") == std::string::npos && line.find("libMarvo") == std::string::npos) continue;
      const size_t arrow = line.find("=> ");
      const std::string found = arrow == std::string::npos ? "" : line.substr(arrow + 3, line.find(" (") - arrow - 3);
      if (!found.starts_with(root.string() + "/")) wrong.push_back(file + ": " + line);
    }
  }
  return wrong;
}

class EndToEndTest : public test::MediumTest {
 protected:
  // The system's own folders exist before anything is installed, as they do on a machine.
  void CreateSystemFolders() {
    for (Folder f : {Folder::CommonAppData, Folder::Windows, Folder::System, Folder::PrinterDriver, Folder::PrintProcessor,
                     Folder::Spool, Folder::ProgramFiles, Folder::CommonPrograms}) {
      KnownFolder(f);
    }
    platform::DriverVersionFolder();
    fs::create_directories(platform::UdevRulesFolder());
    fs::create_directories(setup::SystemdUnitFolder());
    fs::create_directories(KnownFolder(Folder::Windows) / "inf");
  }
  bool KeyExists(std::u16string_view path) { return registry::KeyExists(registry::Hive::Machine, path); }
  std::u16string DriverKey() {
    return std::u16string(spooler::kEnvironmentsKey) + u"\\Windows x64\\Drivers\\Version-3\\Olvane Marvo";
  }
};

TEST_F(EndToEndTest, InstallPrintUninstallAndRestartLeaveNothingBehind) {
  CreateSystemFolders();
  const auto before = Snapshot();
  StartSimulator();

  // Install: the completion page comes straight after the worker, as the printer is on USB.
  const auto setup = RunSetup(test::kInstallScript + "click 1056\n");
  ASSERT_EQ(setup.exitCode, 1) << setup.err << setup.out;
  EXPECT_NE(setup.out.find("{\"closed\":{\"dialog\":186"), std::string::npos) << setup.out;
  // Every deliverable in every place the layout gives it (the installer and the launcher have none).
  for (const Deliverable d : install::AllDeliverables()) {
    for (const fs::path& place : install::InstalledFiles(d)) EXPECT_TRUE(fs::exists(place)) << place;
  }
  // The medium and what was installed from it run on their own libraries, wherever the build is.
  int elfFiles = 0;
  EXPECT_EQ(LibrariesOutsideTheRoot(root_.Path(), &elfFiles), std::vector<std::string>{});
  EXPECT_GE(elfFiles, 2 * 21) << "the medium's programs and libraries, and their installed copies";
  // The driver's files were in the driver directory's root only for the registration.
  EXPECT_FALSE(fs::exists(KnownFolder(Folder::PrinterDriver) / "libMarvodr.so"));

  const auto printers = spooler::EnumPrinterInfo2();
  ASSERT_TRUE(printers && printers->size() == 1);
  EXPECT_EQ(printers->front().printerName, u"Olvane Marvo");
  EXPECT_EQ(printers->front().portName, u"USB001");
  EXPECT_EQ(printers->front().printProcessor, u"Olvane Marvo Processor");
  EXPECT_TRUE(ports::PortTargetText(u"USB001").value_or("").starts_with("sim:"));
  const auto monitors = spooler::EnumMonitors();
  ASSERT_TRUE(monitors);
  EXPECT_EQ(*monitors, std::vector<std::u16string>{u"Olvane Marvo Language Monitor"});
  EXPECT_EQ(spooler::EnumPrintProcessors(u"")->size(), 1u);
  EXPECT_EQ(spooler::DefaultPrinter(), u"Olvane Marvo");

  const fs::path shortcuts = KnownFolder(Folder::CommonPrograms) / "Olvane/Olvane Marvo";
  for (const char* entry : {"Help file.desktop", "printer moniter.desktop", "Uninstall.desktop"}) {
    EXPECT_TRUE(fs::exists(shortcuts / entry)) << entry;
  }
  registry::Value version;
  ASSERT_EQ(registry::QueryValue(registry::Hive::Machine, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Olvane Marvo",
                                 u"DisplayVersion", version),
            ERROR_SUCCESS);
  EXPECT_EQ(registry::AsString(version), u"3.1.4.1");
  const fs::path unsetup = install::SystemDataFolder() / "UnSetupData";
  EXPECT_EQ(profile::Read(unsetup / "Install.txt", u"installFlag", u"flagName"),
            u"Finished the Olvane Marvo driver Installation！");
  EXPECT_TRUE(fs::exists(platform::UsbPrinterRule("olvane-marvo")));
  EXPECT_TRUE(fs::exists(setup::PendingDeletionsUnitFile()));
  EXPECT_EQ(platform::OemInfs().size(), 1u);

  // Print with the installed marvo command on the installed printer: the simulator on the USB port
  // prints the pages.
  const fs::path document = fs::path(test::BinPath("marvo")).parent_path().parent_path() / "share/sample.pdf";
  const auto print = test::RunProgram((install::ProductProgramFolder() / "marvo").string(),
                                      {"print", "--printer", "Olvane Marvo", document.string()});
  ASSERT_EQ(print.exitCode, 0) << print.err;
  EXPECT_TRUE(fs::exists(Pages() / "page-001.pbm"));

  // Uninstall, declining the restart: the printer goes at once, the files wait for the restart.
  const auto removal = RunUninstaller("click 1\nwait\nclick 1121\n");
  ASSERT_EQ(removal.exitCode, 1) << removal.err << removal.out;
  EXPECT_TRUE(spooler::EnumPrinterInfo2()->empty());
  EXPECT_FALSE(KeyExists(DriverKey()));
  EXPECT_FALSE(KeyExists(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Olvane Marvo"));
  EXPECT_TRUE(spooler::EnumMonitors()->empty());
  EXPECT_TRUE(fs::exists(KnownFolder(Folder::System) / "Marvouis"));
  EXPECT_TRUE(fs::exists(unsetup / "restartFlag.txt"));

  // Before the restart, the installer sends the user to restart first and copies nothing.
  const auto again = RunSetup(std::string(test::kToInstallScript) + "click 1121\n");
  EXPECT_NE(again.out.find("Driver uninstall hasn't finished"), std::string::npos) << again.out;

  StopSimulator();
  // The restart: the boot-time unit runs the uninstaller to carry out the list.
  setenv("MARVO_BOOT_ID", "boot-2", 1);
  const auto boot = test::RunProgram((KnownFolder(Folder::System) / "Marvouis").string(), {"--carry-out-pending-deletions"});
  EXPECT_EQ(boot.exitCode, 0) << boot.err;
  EXPECT_TRUE(platform::PendingDeletions().empty());
  EXPECT_FALSE(ports::PortTargetText(u"USB001"));
  auto after = Snapshot();
  after.erase("Windows/System32/spool/ports.ini");  // the port monitor's table, without the printer's port now
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace marvo
