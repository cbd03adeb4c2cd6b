/*
 * Checks that ModuleFile maps a code address to the file holding it: this test program for its own
 * function, the platform shared library for KnownFolder, and an empty path for null.
 */
#include "platform/module_file.h"

#include <gtest/gtest.h>

#include "platform/known_folders.h"

namespace marvo::platform {
namespace {
namespace fs = std::filesystem;

void InThisProgram() {}

TEST(ModuleFile, NamesTheProgramOrTheLibraryThatHoldsTheCode) {
  // weakly_canonical normalises the build directory so the comparisons do not hinge on symlinks or
  // dot segments.
  const fs::path bin = fs::weakly_canonical(MARVO_BIN_DIR);
  EXPECT_EQ(ProgramFile(), bin / "platform_tests");
  EXPECT_EQ(ModuleFile(reinterpret_cast<const void*>(&InThisProgram)), ProgramFile());
  EXPECT_EQ(ModuleFile(reinterpret_cast<const void*>(&KnownFolder)), bin.parent_path() / "lib/libmarvo_platform.so");
  EXPECT_EQ(ModuleFile(nullptr), fs::path());
}

}  // namespace
}  // namespace marvo::platform
