#pragma once
// What the uninstaller does: its texts, the checks before anything is removed, deleting the
// printers, and the removal worker that schedules every installed file for deletion at the next
// restart and deletes the registry keys at once.
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "common/text_table.h"
#include "common/worker_progress.h"

namespace marvo::unsetup {

std::span<const text::TextDefault> UnsetupTextDefaults();

// The uninstaller's texts: "Olvane\Marvo\UnSetupData\unsetup.dat" below its own folder (the system
// directory), section "StringName".
class UnsetupTexts {
 public:
  explicit UnsetupTexts(std::filesystem::path programFolder);
  std::filesystem::path File() const;
  std::u16string operator()(std::u16string_view key) const;

 private:
  std::filesystem::path folder_;
  text::TextTable table_;
};

// Whether setup started the uninstaller ("Marvo.txt"); deleting that marker (tried twice).
bool StartedBySetup();
void DeleteStartedBySetupMarker();
// Started by the user: the system data folder's "UnSetupData" is refreshed from the copy that setup
// left below the Windows directory.
void RefreshUnSetupData();

// Whether the first printer that uses the driver has jobs; nothing is removed then.
bool PrinterBusy();
// Deletes every printer that uses the driver, with its port binding.
void DeletePrinters();

// Scheduled deletion of a file (normal attributes first, tried twice) and of a folder tree (its
// files, its subfolders' trees, then the folder).
void ScheduleFile(const std::filesystem::path& file);
void ScheduleTree(const std::filesystem::path& folder);
// Schedules the folder when it holds at most one entry (no other product's folder beside ours).
void ScheduleIfAlone(const std::filesystem::path& folder);

// The removal worker. `pause` waits the milliseconds between steps (the uninstaller's pacing,
// which lets the spooler let go of files; tests pass a pause that returns at once).
void RemoveInstallation(install::Progress& progress, const std::function<void(int milliseconds)>& pause);

// The restart dialog: opening it schedules the system data folder's trees; No writes the marker
// that a removal waits for a restart and schedules them again.
void ScheduleSystemDataFolders();
void WriteRestartMarker();

}  // namespace marvo::unsetup
