#pragma once
// Lays out the relay and a stand-in status monitor as an installation would, side by side in
// ROOT/bin with the libraries reachable as ROOT/lib, so the relay finds "Marvosm" beside itself.
#include <filesystem>

#include "support/run_program.h"

namespace marvo::test {

inline void InstallRelayWithStandInMonitor(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  fs::create_directories(root / "bin");
  fs::create_directory_symlink(fs::path(BinPath("MarvoRelay")).parent_path().parent_path() / "lib", root / "lib");
  fs::copy_file(BinPath("MarvoRelay"), root / "bin/MarvoRelay");
  fs::copy_file(BinPath("marvo_test_status_monitor"), root / "bin/Marvosm");
}

}  // namespace marvo::test
