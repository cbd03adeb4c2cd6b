#pragma once
// Puts a deliverable from the build tree where the installer would, for tests of what finds it
// installed. Needs marvo_install_layout.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/install_layout.h"

namespace marvo::test {

inline void InstallFromBuild(install::Deliverable deliverable) {
  namespace fs = std::filesystem;
  const auto built = install::BuildTreeFile(deliverable);
  ASSERT_TRUE(built && fs::exists(*built)) << install::FileName(deliverable) << " is not built";
  for (const fs::path& place : install::InstalledFiles(deliverable)) {
    fs::create_directories(place.parent_path());
    fs::copy_file(*built, place, fs::copy_options::overwrite_existing);
  }
}

}  // namespace marvo::test
