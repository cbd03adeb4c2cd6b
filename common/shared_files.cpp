/*
 * Builds the shared folder path under all users' application data, and the settings command file
 * inside it.
 */
#include "common/shared_files.h"

#include "platform/known_folders.h"

namespace marvo {

std::filesystem::path SharedDataFolder() {
  return platform::JoinWinPath(platform::KnownFolder(platform::Folder::CommonAppData), "\\Olvane\\Marvo");
}

std::filesystem::path SettingsCommandFile() { return SharedDataFolder() / "MarvoSettings.dat"; }

}  // namespace marvo
