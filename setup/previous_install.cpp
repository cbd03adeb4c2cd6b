/*
 * Works out what an earlier installation left on the machine and acts on it, by repairing it,
 * opening the uninstall hint, or rolling it back. CheckPreviousInstallation looks at the
 * uninstaller in the system directory, the status monitor's file, the restart and install markers
 * below the system data folder's UnSetupData, and whether a printer uses the family's driver.
 * Repair and OpenUninstallHint copy from the medium's language folder. Rollback removes the
 * printer, the drivers, the monitor, the stored information files and the copied files in turn,
 * taking the spooler names from the uninstaller's texts on the medium.
 */
#include "setup/previous_install.h"

#include <system_error>

#include "common/install_family.h"
#include "common/text_table.h"
#include "platform/device_install.h"
#include "platform/ipc/process.h"
#include "platform/known_folders.h"
#include "platform/ports/port_table.h"
#include "platform/profile.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_setup.h"
#include "setup/file_ops.h"
#include "setup/printer_setup.h"

namespace marvo::setup {
namespace fs = std::filesystem;
using install::Deliverable;
using install::kMarvo;
using platform::Folder;
using platform::KnownFolder;

namespace {

fs::path UnSetupFolder() { return install::SystemDataFolder() / install::kUnSetupData; }
fs::path SystemFile(Deliverable d) { return KnownFolder(Folder::System) / install::FileName(d); }

// An error while checking, such as a folder that cannot be read, counts as absent instead of
// throwing.
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// The stored information files whose model line is the family's.
std::vector<fs::path> FamilyInfs() {
  std::vector<fs::path> found;
  for (const fs::path& inf : platform::OemInfs()) {
    // The model value is compared exactly, case included, with the family's value.
    if (profile::Read(inf, kMarvo.modelSection, kMarvo.modelKey) == std::u16string(kMarvo.modelValue)) {
      found.push_back(inf);
    }
  }
  return found;
}

// The uninstaller, with the platform's libraries it runs on.
bool CopyUninstaller(const Medium& medium) {
  bool copied = true;
  // The copy is written before `&& copied`, so a failed copy never short-circuits the later ones:
  // every library is tried.
  for (Deliverable d : install::kPlatformLibraries) copied = CopyOverwriting(medium.File(d), SystemFile(d)) && copied;
  // The uninstaller itself is copied last; the result is false if any one of the copies failed.
  return CopyOverwriting(medium.File(Deliverable::Marvouis), SystemFile(Deliverable::Marvouis)) && copied;
}

}  // namespace

bool RestartPending() { return Exists(UnSetupFolder() / install::kRestartMarker); }

Previous CheckPreviousInstallation() {
  const bool uninstaller = Exists(SystemFile(Deliverable::Marvouis));
  const bool others = Exists(SystemFile(Deliverable::Marvosm)) || RestartPending() ||
                      Exists(UnSetupFolder() / install::kInstallMarker);
  const auto printer = PrinterOfDriver();
  // PrinterExists enumerates again and answers yes when that list cannot be read, so such a
  // failure counts as a present printer.
  const bool printerPresent = printer && PrinterExists(*printer);
  // Without the uninstaller, a present printer gives Repair and anything else gives Fresh. With
  // the uninstaller, a printer, the status monitor file, a pending restart or an install marker
  // gives Hint. The uninstaller alone, with none of these, still gives Fresh.
  if (!uninstaller) return printerPresent ? Previous::Repair : Previous::Fresh;
  return printerPresent || others ? Previous::Hint : Previous::Fresh;
}

void Repair(const Medium& medium) {
  // The progress callback always answers true; a repair shows no progress.
  const auto noProgress = [] { return true; };
  for (std::string_view sub : {install::kUiData, install::kSmData, install::kUnSetupData}) {
    CreateFolders(install::SystemDataFolder() / sub);
    CopyTree(medium.LanguageFolder() / sub, install::SystemDataFolder() / sub, noProgress);
  }
  SetNormalAttributes(UnSetupFolder() / install::FileName(Deliverable::UnSetupTexts));
  CopyUninstaller(medium);
  const SetupTexts texts = medium.Texts();
  // A failing step is retried once, and the retry's result is not checked, so Repair reports
  // nothing to its caller.
  if (!CreateShortcuts(texts)) CreateShortcuts(texts);
  if (!WriteUninstallEntry()) WriteUninstallEntry();
}

HintKind OpenUninstallHint(const Medium& medium) {
  CreateFolders(UnSetupFolder());
  // Only UnSetupData is refreshed here, unlike the three folders Repair copies.
  CopyTree(medium.LanguageFolder() / install::kUnSetupData, UnSetupFolder(), [] { return true; });
  const auto printer = PrinterOfDriver();
  // A present printer comes first: the uninstaller is copied and the printer hint chosen even when
  // a restart is pending. Nothing is copied only when there is no printer and a restart is
  // pending.
  if (printer && PrinterExists(*printer)) {
    CopyUninstaller(medium);
    return HintKind::PrinterInstalled;
  }
  if (!RestartPending()) {
    CopyUninstaller(medium);
    return HintKind::FilesRemain;
  }
  return HintKind::RestartPending;
}

std::u16string_view HintTextKey(HintKind kind) {
  switch (kind) {
    case HintKind::PrinterInstalled: return u"IDC_STATIC_HINT_ONE";
    case HintKind::FilesRemain: return u"IDC_UNINSTALL_HINT_ONE";
    case HintKind::RestartPending: return u"IDC_RESTART_HINT";
  }
  // A value outside the three kinds gets an empty key.
  return u"";
}

bool StartUninstaller() {
  // The marker is written before the start, and its write result is ignored; only whether the
  // program started decides the return.
  profile::Write(UnSetupFolder() / install::kStartedBySetupMarker, u"Marvo", u"flagName", u"flag");
  return platform::StartProgram(SystemFile(Deliverable::Marvouis), {}).has_value();
}

void Rollback(const Medium& medium, const CommandRunner& run) {
  // The four names are read from the uninstaller's texts on the medium, as the uninstaller has them.
  text::TextTable unsetup;
  unsetup.size = 1024;
  // The table is read from the medium's copy below "Olvane/Marvo", not the installed one. A key
  // missing there falls back to the installer's built-in default for the same key.
  unsetup.places = [root = medium.root] {
    return std::vector<fs::path>{root / "Olvane/Marvo" / install::kUnSetupData / install::FileName(Deliverable::UnSetupTexts)};
  };
  const auto text = [&](std::u16string_view key) {
    return text::Lookup(unsetup, u"StringName", key, text::DefaultText(SetupTextDefaults(), key));
  };

  if (PrinterExists(kMarvo.displayName)) {
    HANDLE printer = nullptr;
    const PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterW(std::u16string(kMarvo.displayName).c_str(), &printer, &all)) {
      // The printer's information is read before DeletePrinter, because the port name comes from
      // it. The port's target is removed only when that read succeeded.
      const auto info = spooler::GetPrinterInfo2(printer);
      DeletePrinter(printer);
      ClosePrinter(printer);
      if (info) ports::DeletePortTarget(info->portName);
    }
  }
  // The family's driver is deleted under both environment names the texts give.
  for (std::u16string_view environment : {u"IDD_vers1", u"IDD_vers2"}) {
    spooler::DeleteDriver(text(environment), kMarvo.displayName);
  }
  spooler::DeleteMonitor(text(u"IDD_PMname2"));
  for (const fs::path& inf : FamilyInfs()) platform::UninstallOemInf(inf);
  // The status monitor's processes are ended before the file deletions that follow.
  platform::EndProcesses(std::string(install::FileName(Deliverable::Marvosm)));

  const fs::path system = KnownFolder(Folder::System);
  const fs::path driverRoot = KnownFolder(Folder::PrinterDriver);
  const fs::path version = platform::DriverVersionFolder();
  auto remove = [](auto files, const fs::path& folder) {
    // Help and data files are deleted from both the driver version folder and the driver root.
    for (Deliverable d : files) DeleteTwice(folder / install::FileName(d));
  };
  remove(install::kSystemFiles, system);
  remove(std::array{Deliverable::MarvoRelay}, system);
  remove(install::kPlatformLibraries, system);
  remove(install::kDriverVersionFiles, version);
  remove(install::kHelpAndDataFiles, version);
  remove(install::kDriverRootFiles, driverRoot);
  remove(install::kHelpAndDataFiles, driverRoot);
  remove(std::array{Deliverable::Marvopro}, KnownFolder(Folder::PrintProcessor));
  remove(install::kProductProgramFiles, install::ProductProgramFolder());
  std::error_code ec;  // the product's program folders go when nothing else is in them
  // fs::remove fails into `ec` on a folder that is not empty, so such a folder is left in place.
  fs::remove(install::ProductProgramFolder(), ec);
  fs::remove(install::ProductProgramFolder().parent_path(), ec);
  // Only these subfolders of the language folder are deleted. The folder itself stays, and its
  // agreement file is removed at the end.
  for (std::string_view sub : {"Adobe", "Document", "SetupData", "SMData", "UIData", "UnSetupData"}) {
    DeleteTwice(install::LanguageFolder() / sub);
  }
  DeleteTwice(install::SystemDataFolder() / install::kSmData);
  DeleteTwice(UnSetupFolder());
  // Linux additions: the device rule and the agreement text the language folder's tree copy brought.
  DeleteTwice(platform::UsbPrinterRule(std::string(kMarvo.deviceRuleName)));
  RemovePendingDeletionsUnit(run);
  DeleteTwice(install::LanguageFolder() / install::kAgreementFile);
}

}  // namespace marvo::setup
