#pragma once
// Deleting files at the next restart, as the platform's MoveFileExW with
// MOVEFILE_DELAY_UNTIL_REBOOT does for files the spooler holds open. A scheduled path goes into a
// list below the root folder together with the id of the boot it was scheduled in. The list is
// carried out by the first program that calls CarryOutPendingDeletions in a later boot (a new boot
// id): files are deleted, folders only when empty by then, in the order they were scheduled. The
// boot id is the kernel's (/proc/sys/kernel/random/boot_id), or $MARVO_BOOT_ID when set, so that
// tests can play a restart.
#include <filesystem>
#include <string>
#include <vector>

namespace marvo::platform {

// Schedules the file or folder for deletion at the next restart; scheduling it again moves its one
// entry to the end. False with the last error set when the list cannot be written.
bool ScheduleDeletionAtRestart(const std::filesystem::path& path);
// The paths scheduled and not yet carried out.
std::vector<std::filesystem::path> PendingDeletions();
// After a restart: deletes what is scheduled and empties the list; before one, does nothing. The
// number of paths that were deleted.
size_t CarryOutPendingDeletions();
std::string BootId();
// The list's file (whether or not it exists).
std::filesystem::path PendingDeletionsFile();

}  // namespace marvo::platform
