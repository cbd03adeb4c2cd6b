/*
 * Carries out the uninstaller's work. It finds the printers whose driver name matches the family's
 * display name and deletes them. It deletes registry keys at once, while installed files and
 * folders are only scheduled for deletion at the next restart. UnsetupTexts reads the
 * uninstaller's own text table and falls back to built-in defaults. ScheduleFile adds write
 * permission and asks the platform for deletion at restart; ScheduleTree, ScheduleIfAlone and
 * ScheduleList all go through it. RemoveInstallation drives a progress range of 23 and calls the
 * injected pause between steps.
 */
#include "unsetup/removal.h"

#include <array>
#include <iostream>
#include <system_error>

#include "base/utf16.h"
#include "common/install_family.h"
#include "platform/device_install.h"
#include "platform/ipc/process.h"
#include "platform/known_folders.h"
#include "platform/pending_deletions.h"
#include "platform/ports/port_table.h"
#include "platform/profile.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_setup.h"
#include "setup/boot_unit.h"
#include "setup/cups_queue.h"

namespace marvo::unsetup {
namespace fs = std::filesystem;
using install::Deliverable;
using install::kMarvo;
using platform::Folder;
using platform::KnownFolder;

namespace {

// Fallback texts for keys missing from the texts file; IDD_HKEYroad is not shown in any dialog but
// names the registry key that StartMenuFolder reads.
constexpr auto kDefaults = std::to_array<text::TextDefault>({
    {u"IDD_DLG_UNSETUP_ONE", u"Uninstall the Olvane driver"},
    {u"IDOK", u"OK(&O)"},
    {u"IDCANCEL", u"Exit(&E)"},
    {u"IDC_STATIC1_ONE", u"You are uninstalling the Olvane printer driver. Are you sure you want to carry out this operation?"},
    {u"IDC_STATIC2", u"'OK': Begin to delete related software;"},
    {u"IDC_STATIC3", u"'Exit': Do not carry out this operation, \\nand exit this wizard."},
    {u"IDC_ISADMIN_ONE", u"Insufficient permissions. You must have administrator rights\\nto uninstall the Olvand Marvo driver."},
    {u"IDC_ISADMIN_TIPS", u"Tips"},
    {u"IDC_STATIC4", u"The printer is currently in use and the Olvane driver can’t be deleted."},
    {u"IDD_COMPLETE", u"Tips"},
    {u"IDC_STATIC_TEXT_ONE",
     u"Close all open applications to prevent the loss of data and click Yes for the PC to restart after the driver is uninstalled. \\nYes= Restart immediately."},
    {u"IDC_OK", u"Yes(&Y)"},
    {u"IDC_CANCEL", u"No(&N)"},
    {u"IDC_STATIC_PROGRESS", u"Removing the Olvane Marvo printer driver, please wait…"},
    {u"IDD_HKEYroad", u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"},
    {u"IDD_vers1", u"Windows 4.0"},
    {u"IDD_vers2", u"Windows x64"},
    {u"IDD_PMname2", u"Olvane Marvo Language Monitor"},
});

fs::path UnSetupFolder() { return install::SystemDataFolder() / install::kUnSetupData; }

// Uses symlink_status, so a dangling link still counts as present, while any error counts as
// absent.
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Counts only direct entries; an unreadable folder counts 0, and an error part-way through stops
// with the count so far.
size_t EntryCount(const fs::path& folder) {
  std::error_code ec;
  size_t count = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++count;
  return count;
}

// Driver names are compared without case; if enumeration fails the list is empty, so nothing is
// deleted and nothing counts as busy.
std::vector<spooler::PrinterInfo2> FamilyPrinters() {
  std::vector<spooler::PrinterInfo2> found;
  if (const auto printers = spooler::EnumPrinterInfo2()) {
    for (const auto& p : *printers) {
      if (EqualsNoCase(p.driverName, kMarvo.displayName)) found.push_back(p);
    }
  }
  return found;
}

void DeleteKey(std::u16string_view parent, std::u16string_view sub) {
  if (!registry::KeyExists(registry::Hive::Machine, parent)) return;  // a parent that cannot be opened is skipped
  // The subkey is deleted together with its whole tree below the existing parent.
  registry::DeleteTree(registry::Hive::Machine, std::u16string(parent) + u"\\" + std::u16string(sub));
}

// Each listed entry costs one 500 ms pause and one progress step whether or not it exists; an
// entry that is a folder is scheduled as a tree.
void ScheduleList(auto files, const fs::path& folder, install::Progress& progress,
                  const std::function<void(int)>& pause) {
  for (Deliverable d : files) {
    const fs::path file = folder / install::FileName(d);
    if (fs::is_directory(file)) {
      ScheduleTree(file);
    } else {
      ScheduleFile(file);
    }
    pause(500);
    progress.StepIt();
  }
}

// The driver directory's folder named after the hardware id without its "USBPRINT\", in lower case.
fs::path HardwareIdFolder() {
  // For an id such as USBPRINT\ABC1 this yields abc1; with no backslash, find returns npos and
  // npos + 1 wraps to 0, so the whole id is kept.
  std::string id = Utf16ToUtf8(kMarvo.hardwareId.substr(kMarvo.hardwareId.find(u'\\') + 1));
  for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return KnownFolder(Folder::PrinterDriver) / id;
}

fs::path StartMenuFolder(const UnsetupTexts& texts) {
  registry::Value value;
  fs::path programs = KnownFolder(Folder::CommonPrograms);
  // The registry's Common Programs value replaces the known folder only when it reads as a
  // non-empty string.
  if (registry::QueryValue(registry::Hive::Machine, texts(u"IDD_HKEYroad"), u"Common Programs", value) == ERROR_SUCCESS) {
    if (const auto text = registry::AsString(value); text && !text->empty()) programs = Utf16ToUtf8(*text);
  }
  return programs;
}

}  // namespace

std::span<const text::TextDefault> UnsetupTextDefaults() { return kDefaults; }

UnsetupTexts::UnsetupTexts(fs::path programFolder) : folder_(std::move(programFolder)) {
  table_.size = 1024;
  table_.lineBreaks = true;
  // The lambda captures its own copy of the file path, so the table always searches that one file.
  table_.places = [file = File()] { return std::vector<fs::path>{file}; };
}

fs::path UnsetupTexts::File() const {
  return folder_ / "Olvane/Marvo" / install::kUnSetupData / install::FileName(Deliverable::UnSetupTexts);
}

std::u16string UnsetupTexts::operator()(std::u16string_view key) const {
  // Reads section StringName; an unknown key falls back to its built-in default, which is empty
  // when the key has none.
  return text::Lookup(table_, u"StringName", key, text::DefaultText(kDefaults, key));
}

bool StartedBySetup() { return Exists(UnSetupFolder() / install::kStartedBySetupMarker); }

void DeleteStartedBySetupMarker() {
  std::error_code ec;
  const fs::path marker = UnSetupFolder() / install::kStartedBySetupMarker;
  // A second removal is tried only when the first removed nothing, which includes a marker that
  // was never there.
  if (!fs::remove(marker, ec)) fs::remove(marker, ec);
}

void RefreshUnSetupData() {
  std::error_code ec;
  fs::create_directories(UnSetupFolder(), ec);
  // Errors land in ec and are not checked, so the copy and the permission change run even when the
  // step before failed.
  fs::copy(install::LanguageFolder() / install::kUnSetupData, UnSetupFolder(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  fs::permissions(UnSetupFolder() / install::FileName(Deliverable::UnSetupTexts), fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::add, ec);
}

bool PrinterBusy() {
  const auto printers = FamilyPrinters();
  // With no matching printer this is false, so removal goes ahead.
  return !printers.empty() && printers.front().jobs > 0;
}

void DeletePrinters() {
  // The default printer is read once beforehand, so each deleted printer is compared with the
  // default as it stood at the start.
  const auto defaultPrinter = spooler::DefaultPrinter();
  for (const auto& p : FamilyPrinters()) {
    HANDLE printer = nullptr;
    const PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // A printer that cannot be opened with full access is skipped, and its port and default
    // setting are skipped with it.
    if (!OpenPrinterW(p.printerName.c_str(), &printer, &all)) continue;
    DeletePrinter(printer);
    ClosePrinter(printer);
    ports::DeletePortTarget(p.portName);
    // The printer was the user's default: the setting would name a printer that is gone.
    if (defaultPrinter && EqualsNoCase(*defaultPrinter, p.printerName)) {
      registry::DeleteValue(registry::Hive::User, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", u"Device");
    }
  }
}

void ScheduleFile(const fs::path& file) {
  if (!Exists(file)) return;  // as the platform refuses to move a file that is not there
  std::error_code ec;
  // Owner read and write are added first; a failure here does not stop the scheduling.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  // A second request is made only when the first one reports failure.
  if (!platform::ScheduleDeletionAtRestart(file)) platform::ScheduleDeletionAtRestart(file);
}

void ScheduleTree(const fs::path& folder) {
  std::error_code ec;
  // Subfolders are walked before the folder itself is scheduled, so contents are queued ahead of
  // their folder; a link to a folder is scheduled as a file and not followed, and an unreadable
  // folder yields no entries but is still scheduled.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
      ScheduleTree(entry.path());
    } else {
      ScheduleFile(entry.path());
    }
  }
  if (Exists(folder)) ScheduleFile(folder);
}

void ScheduleIfAlone(const fs::path& folder) {
  // Our own folder still exists until the restart, so it counts as the one entry; for example, a
  // parent holding only Marvo counts 1 and is scheduled, but a sibling product's folder raises the
  // count to 2 and the parent stays.
  if (Exists(folder) && EntryCount(folder) <= 1) ScheduleFile(folder);
}

void RemoveInstallation(install::Progress& progress, const std::function<void(int)>& pause) {
  // The texts come from the system directory's copy and are used here only for the registry key
  // that holds the Start menu path.
  const UnsetupTexts texts(KnownFolder(Folder::System));
  const fs::path windows = KnownFolder(Folder::Windows), system = KnownFolder(Folder::System);
  const fs::path driverRoot = KnownFolder(Folder::PrinterDriver), version = platform::DriverVersionFolder();
  pause(100);
  // The first of the 23 steps is taken at once, and the end position is set explicitly at the
  // close, whatever lengths the file lists have.
  progress.SetRange(23);
  progress.StepIt();

  ScheduleList(install::kRemovedDriverRootFiles, driverRoot, progress, pause);
  pause(200);
  // The hardware id folder is scheduled as a tree without a progress step.
  ScheduleTree(HardwareIdFolder());
  ScheduleList(install::kRemovedDriverVersionFiles, version, progress, pause);

  const fs::path languageFolder = install::LanguageFolder();
  // The help entry is scheduled on its own first, then the whole language folder, and finally its
  // parent if nothing else sits there.
  ScheduleTree(languageFolder / install::kUiData / install::FileName(Deliverable::MarvouiHelp));
  pause(200);
  ScheduleTree(languageFolder);
  ScheduleIfAlone(languageFolder.parent_path());
  pause(200);
  ScheduleTree(install::SystemDataFolder() / install::kSmData);
  pause(200);

  // Only OEM INFs whose model key equals the family's model value exactly, with case, are
  // uninstalled.
  for (const fs::path& inf : platform::OemInfs()) {
    if (profile::Read(inf, kMarvo.modelSection, kMarvo.modelKey) == std::u16string(kMarvo.modelValue)) {
      platform::UninstallOemInf(inf);
    }
  }
  const fs::path processor = KnownFolder(Folder::PrintProcessor) / install::FileName(Deliverable::Marvopro);
  ScheduleFile(processor);

  // Within the Start menu's Olvane folder, the display-name subfolder goes as a tree, then Olvane
  // itself if it is left alone.
  const fs::path startMenu = StartMenuFolder(texts) / "Olvane";
  ScheduleTree(startMenu / Utf16ToUtf8(kMarvo.displayName));
  ScheduleIfAlone(startMenu);
  // The device binding goes with the driver.
  ScheduleFile(platform::UsbPrinterRule(std::string(kMarvo.deviceRuleName)));

  DeleteKey(install::kUninstallKey, kMarvo.displayName);
  // The Version-3 drivers key is built from the default environment's path under the environments
  // key.
  DeleteKey(std::u16string(spooler::kEnvironmentsKey) + u"\\" + std::u16string(spooler::kDefaultEnvironment) +
                u"\\Drivers\\Version-3",
            kMarvo.displayName);
  DeleteKey(spooler::kPrintersKey, kMarvo.displayName);
  DeleteKey(spooler::kMonitorsKey, kMarvo.monitorName);
  // The processor's registration goes with its library, under the name setup registered it by.
  spooler::DeletePrintProcessor(spooler::kDefaultEnvironment, kMarvo.processorName);

  ScheduleList(install::kRemovedSystemFiles, system, progress, pause);
  // Platform libraries are scheduled without pauses or progress steps.
  for (Deliverable d : install::kPlatformLibraries) ScheduleFile(system / install::FileName(d));
  // The Linux front ends: the CUPS queue goes at once (CUPS would go on offering a printer whose
  // programs are gone), their files with the rest at the restart.
  std::string why;
  // A CUPS failure is only reported on standard error; the removal carries on.
  if (setup::RemoveCupsQueue(&why) == setup::CupsQueue::Failed) std::cerr << "Marvouis: the CUPS queue stays: " << why << '\n';
  ScheduleTree(install::ProductProgramFolder());
  ScheduleIfAlone(install::ProductProgramFolder().parent_path());
  // The boot-time unit goes with the list it carries out.
  ScheduleFile(setup::PendingDeletionsUnitLink());
  ScheduleFile(setup::PendingDeletionsUnitFile());
  // The bar is set to the full range regardless of how many steps the lists took.
  progress.SetPosition(23);
  pause(1000);
}

void ScheduleSystemDataFolders() {
  // UnSetupData is scheduled before its parent data folder, then the data folder's parent if it is
  // left alone.
  ScheduleTree(UnSetupFolder());
  ScheduleTree(install::SystemDataFolder());
  ScheduleIfAlone(install::SystemDataFolder().parent_path());
}

void WriteRestartMarker() {
  // The restart marker is a profile file under UnSetupData, which is itself scheduled for
  // deletion.
  profile::Write(UnSetupFolder() / install::kRestartMarker, u"flagTips", u"flag",
                 u"The PC haven't been restarted after uninstallation.");
}

}  // namespace marvo::unsetup
