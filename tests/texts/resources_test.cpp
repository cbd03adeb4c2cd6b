// The resource library loader, with the printer's resource library installed where it is looked for
// and without it.
#include "platform/resources.h"

#include <fstream>

#include "base/last_error.h"
#include "common/install_layout.h"
#include "support/install_from_build.h"
#include "support/temp_root.h"

namespace marvo {
namespace {
namespace fs = std::filesystem;
using install::Deliverable;
using install::LoadMarvorc;
using platform::ResourceLibrary;
// Resource ids that must each load as a non-empty string into a 32-unit buffer.
constexpr uint32_t kPaperNameIds[] = {1202, 1203, 1204, 1205, 1206, 1211, 1214, 1215, 1218, 1219, 1220, 1221,
                                      1222, 1223, 1225, 1226, 1239, 1240, 1248, 1249, 1250, 1251, 1252, 1253};
// Ids whose texts must be longer than 10 units.
constexpr uint32_t kConflictIds[] = {2008, 2010, 2011, 2012, 2023};

// RootTest gives each test its own root, so Install copies into that test's tree only.
class ResourcesTest : public test::RootTest {
 protected:
  void Install() { test::InstallFromBuild(Deliverable::Marvorc); }
};

TEST_F(ResourcesTest, MissingLibraryFailsCleanly) {
  // Clearing the last error first shows that the failed load sets it.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(LoadMarvorc());
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(ResourcesTest, FilesThatAreNoResourceLibraryAreRefused) {
  const fs::path installed = install::InstalledFiles(Deliverable::Marvorc).front();
  fs::create_directories(installed.parent_path());
  std::ofstream(installed) << "not a library";
  EXPECT_FALSE(LoadMarvorc());
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
  // A real shared library without a string table.
  EXPECT_FALSE(ResourceLibrary::Load(*install::BuildTreeFile(Deliverable::Marvoui)));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
}

TEST_F(ResourcesTest, InstalledLibraryHoldsPaperNamesAndConflictMessages) {
  Install();
  const auto library = LoadMarvorc();
  ASSERT_TRUE(library) << GetLastError();
  for (uint32_t id : kPaperNameIds) {
    const auto name = library->String(id, 32);
    ASSERT_TRUE(name) << id;
    EXPECT_FALSE(name->empty()) << id;
  }
  EXPECT_EQ(library->String(1203, 32), u"A4");
  for (uint32_t id : kConflictIds) {
    // Id 2008 is read into a 64-unit buffer; the others get 256.
    const auto text = library->String(id, id == 2008 ? 64 : 256);
    ASSERT_TRUE(text) << id;
    EXPECT_GT(text->size(), 10u) << id;
  }
  // An id that lies among the present ones but is itself absent fails and names the missing
  // resource.
  EXPECT_FALSE(library->String(1207, 32));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(ResourcesTest, StringsAreCutToTheBuffer) {
  Install();
  const auto library = LoadMarvorc();
  ASSERT_TRUE(library);
  // A 6-unit buffer holds at most 5 characters and the terminator. A 1-unit buffer has room only
  // for the terminator, so the text comes back empty.
  EXPECT_EQ(library->String(1211, 6), u"Japan");
  EXPECT_EQ(library->String(1211, 1), u"");

  char16_t buffer[6];
  // The '#' fill shows where the terminator lands: the view stops after 5 characters.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(library->LoadString(1211, buffer), 5u);
  EXPECT_EQ(std::u16string_view(buffer), u"Japan");
  // A missing id returns 0 and still writes an empty string.
  EXPECT_EQ(library->LoadString(9999, buffer), 0u);
  EXPECT_EQ(buffer[0], u'\0');
  // An empty span returns 0, with no room even for the terminator.
  EXPECT_EQ(library->LoadString(1211, std::span<char16_t>()), 0u);
}

}  // namespace
}  // namespace marvo
