/*
 * Installs the printer from the medium. It checks that every required file exists, sizes the
 * progress bar from the language folders and copies the deliverables into the driver, processor,
 * system and program folders. It then copies the language data trees with cancellation, installs
 * the boot-time deletion unit and the setup information file, and registers with the spooler.
 * Single-file copies ignore failure; only the tree copies and the registration return a failing
 * Outcome, whose message box text comes from the medium's texts for the caller to show.
 */
#include "setup/install_files.h"

#include <iostream>
#include <span>
#include <string>
#include <system_error>

#include "base/utf16.h"
#include "common/install_family.h"
#include "platform/device_install.h"
#include "platform/known_folders.h"
#include "setup/file_ops.h"
#include "setup/registration.h"

namespace marvo::setup {
namespace fs = std::filesystem;
using install::Deliverable;
using platform::Folder;
using platform::KnownFolder;

namespace {

// Every entry of a folder, folders included, as a "*.*" search counts them.
int CountEntries(const fs::path& folder) {
  std::error_code ec;
  int count = 0;
  // increment(ec) ends the count at the first error, and a missing folder counts 0.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++count;
  return count;
}

Outcome Missing(const SetupTexts& texts, std::string_view name) {
  // The caption is empty, and the text is the file name followed by the NOT_EXIST_MSG text.
  return {false, dialog::MessageBoxSpec{u"", Utf8ToUtf16(std::string(name)) + texts(u"NOT_EXIST_MSG")}};
}

Outcome TreeFailure(const SetupTexts& texts, TreeCopy result) {
  // Only Cancelled and Failed reach here, and each gets its own caption and text.
  if (result == TreeCopy::Cancelled) return {false, dialog::MessageBoxSpec{texts(u"IDC_Dcl"), texts(u"IDC_Cancelled")}};
  return {false, dialog::MessageBoxSpec{texts(u"IDC_COPY_FAILED_CAPTION"), texts(u"IDC_COPY_FAILED")}};
}

}  // namespace

bool RegisterWithSpooler(bool* registered) {
  *registered = false;
  registration::RegisterProcessor();
  // The language monitor is registered only when its name is not yet known to the spooler.
  if (!registration::MonitorRegistered(install::kMarvo.monitorName)) registration::RegisterMonitor();
  // Without the system's USB port monitor the record is submitted once more, unchanged; nothing
  // else is done toward that monitor.
  if (!registration::MonitorRegistered(u"USB Monitor")) registration::RegisterMonitor();
  // A driver registered before returns true with *registered left false, so InstallFiles keeps the
  // copied driver-root files.
  if (registration::DriverRegistered()) return true;
  *registered = registration::RegisterDriver();
  return *registered;
}

Outcome InstallFiles(const Medium& medium, Progress& progress, const CommandRunner& run) {
  const SetupTexts texts = medium.Texts();
  // This system is of version code 4: the relay carries the monitor's requests into the session.
  for (auto files : {std::span<const Deliverable>(install::kRequiredFiles), std::span<const Deliverable>(install::kPlatformLibraries)}) {
    for (Deliverable d : files) {
      if (!fs::exists(medium.File(d))) return Missing(texts, install::FileName(d));
    }
  }
  if (!fs::exists(medium.InfFile())) return Missing(texts, "\\" + std::string(install::kMarvo.infFile));
  if (!fs::exists(medium.File(Deliverable::MarvoRelay))) return Missing(texts, install::FileName(Deliverable::MarvoRelay));

  const fs::path language = medium.LanguageFolder();
  // Worked example: 10 language entries, 7 in UIData (7 / 2 * 2 = 6, rounded down to even), 3 in
  // UnSetupData and 4 in SMData, plus 16 and 1, give 40, and the range set below is 41.
  const int total = CountEntries(language) + CountEntries(language / install::kUiData) / 2 * 2 +
                    CountEntries(language / install::kUnSetupData) + CountEntries(language / install::kSmData) + 16 + 1;
  progress.SetRange(total + 1);

  const fs::path driverRoot = KnownFolder(Folder::PrinterDriver);
  const fs::path versionFolder = platform::DriverVersionFolder();
  const fs::path system = KnownFolder(Folder::System);
  // `step` decides whether each copied file advances the bar. The print processor and the platform
  // libraries are copied without steps.
  auto copyInto = [&](auto files, const fs::path& folder, bool step) {
    for (Deliverable d : files) {
      CopyOverwriting(medium.File(d), folder / install::FileName(d));
      if (step) progress.StepIt();
    }
  };
  copyInto(install::kDriverRootFiles, driverRoot, true);
  copyInto(std::array{Deliverable::Marvopro}, KnownFolder(Folder::PrintProcessor), false);
  copyInto(install::kHelpAndDataFiles, driverRoot, true);
  copyInto(install::kDriverVersionFiles, versionFolder, true);
  copyInto(install::kHelpAndDataFiles, versionFolder, true);
  copyInto(install::kSystemFiles, system, true);
  copyInto(std::array{Deliverable::MarvoRelay}, system, true);
  copyInto(install::kPlatformLibraries, system, false);
  CreateFolders(install::ProductProgramFolder());
  copyInto(install::kProductProgramFiles, install::ProductProgramFolder(), true);

  const auto stepped = [&] {
    progress.StepIt();
    return !progress.Cancelled();
  };
  const fs::path systemData = install::SystemDataFolder();
  for (std::string_view sub : {install::kSmData, install::kUnSetupData}) {
    CreateFolders(systemData / sub);
    // Each tree copy steps once per copied file and stops when the user cancels. The first result
    // other than Done ends the install before the language folder, the unit and the registration.
    if (const TreeCopy result = CopyTree(language / sub, systemData / sub, stepped); result != TreeCopy::Done) {
      return TreeFailure(texts, result);
    }
  }
  SetNormalAttributes(systemData / install::kUnSetupData / install::FileName(Deliverable::UnSetupTexts));
  CreateFolders(install::LanguageFolder());
  if (const TreeCopy result = CopyTree(language, install::LanguageFolder(), stepped); result != TreeCopy::Done) {
    return TreeFailure(texts, result);
  }

  // Without the unit, a removal is still finished by the first of our programs after the restart.
  if (!InstallPendingDeletionsUnit(system / install::FileName(Deliverable::Marvouis), run)) {
    std::cerr << "setup: cannot install " << PendingDeletionsUnitFile().string()
              << "; files left for a restart are deleted when a Marvo program first starts after it\n";
  }
  platform::CopyOemInf(medium.InfFile());
  // Fills the bar to its end, whatever number of steps the copies actually made.
  progress.SetPosition(total + 1);

  bool registered = false;
  if (!RegisterWithSpooler(&registered)) {
    return {false, dialog::MessageBoxSpec{texts(u"IDC_Dcl"), texts(u"IDC_WARNUNSUC_ONE")}};
  }
  // The spooler has the driver now: its files in the driver directory's root were only there for
  // the registration. A driver registered before keeps the files where they were copied.
  if (registered) {
    // Deletes exactly the two lists that were copied into the driver root; the version folder
    // keeps its copies.
    for (Deliverable d : install::kDriverRootFiles) DeleteTwice(driverRoot / install::FileName(d));
    for (Deliverable d : install::kHelpAndDataFiles) DeleteTwice(driverRoot / install::FileName(d));
  }
  // A default Outcome means success, with ok true and no message.
  return {};
}

}  // namespace marvo::setup
