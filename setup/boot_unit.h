#pragma once
// The boot-time unit that carries out the deletions an uninstallation leaves for the restart
// (platform/pending_deletions.h) before the print service starts, so that the restart itself
// finishes a removal and not only the next start of one of our programs. The installer writes and
// enables it; the uninstaller schedules it with the files, so it goes when the list is carried out.
// It runs the uninstaller with --carry-out-pending-deletions.
//
// The unit goes into the system's unit folder (/etc/systemd/system) for root without $MARVO_ROOT,
// else into a folder below the root folder, where tests and trial installs look at it and which
// systemd never reads.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace marvo::setup {

inline constexpr std::string_view kPendingDeletionsUnit = "marvo-pending-deletions.service";
std::filesystem::path SystemdUnitFolder();
// The unit file, and the link that makes the boot pull it in (in its target's "wants" folder).
std::filesystem::path PendingDeletionsUnitFile();
std::filesystem::path PendingDeletionsUnitLink();
// The unit's text: a one-shot service that runs `uninstaller --carry-out-pending-deletions` when the
// list exists, with this process's root folder when one is set.
std::string PendingDeletionsUnitText(const std::filesystem::path& uninstaller);

// Runs a system command (an argument vector, no shell); true when it succeeded. Tests pass one that
// records the commands.
using CommandRunner = std::function<bool(const std::vector<std::string>&)>;
// The runner the programs use: runs the command when the unit folder is the system's, and does
// nothing (successfully) below a private root folder, whose units systemd never sees.
bool RunSystemCommand(const std::vector<std::string>& argv);
// Writes the unit and enables it ("systemctl enable"); false when the file cannot be written or
// enabling fails.
bool InstallPendingDeletionsUnit(const std::filesystem::path& uninstaller, const CommandRunner& run);
// Disables the unit and deletes it at once (an installation rolled back).
void RemovePendingDeletionsUnit(const CommandRunner& run);

}  // namespace marvo::setup
