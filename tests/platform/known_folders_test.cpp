/*
 * Checks that each listed known folder resolves to an existing directory under the test root. It
 * also checks that JoinWinPath turns a backslash-separated relative path into components under a
 * base.
 */
#include "platform/known_folders.h"

#include "support/temp_root.h"

namespace marvo::platform {
namespace {

class KnownFoldersTest : public test::RootTest {};

TEST_F(KnownFoldersTest, FoldersLiveBelowTheRootAndExist) {
  for (Folder f : {Folder::CommonAppData, Folder::Windows, Folder::PrinterDriver, Folder::Templates, Folder::Temp}) {
    const auto path = KnownFolder(f);
    // rfind at position 0 is a prefix test: the path must begin with the root's path.
    EXPECT_EQ(path.string().rfind(root_.Path().string(), 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
  }
}

TEST_F(KnownFoldersTest, WindowsRelativePathsMapToSeparators) {
  EXPECT_EQ(JoinWinPath("/base", "\\Olvane\\Marvo"), std::filesystem::path("/base/Olvane/Marvo"));
  EXPECT_EQ(JoinWinPath("/base", "3\\Marvoui.dat"), std::filesystem::path("/base/3/Marvoui.dat"));
  // An empty relative part leaves the base unchanged.
  EXPECT_EQ(JoinWinPath("/base", ""), std::filesystem::path("/base"));
}

}  // namespace
}  // namespace marvo::platform
