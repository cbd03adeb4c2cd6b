// The settings pages speak the language the installer was run in: the installer copies that
// language's "UIData" into place, and the installed marvo command's pages read their texts from it.
#include <gtest/gtest.h>

#include "common/install_layout.h"
#include "medium_fixture.h"

namespace marvo {
namespace {

struct Language {
  const char* folder;  // the installer's command line
  const char* title;   // the first page's title
  const char* collate; // the label of the collate check box (112)
};

class InstalledLanguageTest : public test::MediumTest, public testing::WithParamInterface<Language> {};

TEST_P(InstalledLanguageTest, TheSettingsPagesShowTheInstalledLanguage) {
  StartSimulator();
  const auto setup = test::RunProgram((medium_ / "setup").string(),
                                      {GetParam().folder, "--script", Script(test::kInstallScript + "click 1056\n").string()});
  ASSERT_EQ(setup.exitCode, 1) << setup.err << setup.out;
  const auto pages = test::RunProgram((install::ProductProgramFolder() / "marvo").string(),
                                      {"properties", "--script", Script("cancel\n").string(), "--out",
                                       (root_.Path() / "out.bin").string()});
  ASSERT_EQ(pages.exitCode, 0) << pages.err;
  EXPECT_NE(pages.out.find(std::string("\"title\":\"") + GetParam().title + "\""), std::string::npos) << pages.out;
  EXPECT_NE(pages.out.find(std::string("\"112\":{\"kind\":\"checkbox\",\"text\":\"") + GetParam().collate + "\""),
            std::string::npos)
      << pages.out;
}

INSTANTIATE_TEST_SUITE_P(Languages, InstalledLanguageTest,
                         testing::Values(Language{"English", "Basic", "Collate"},
                                         Language{"German", "Allgemein", "Sortieren"},
                                         Language{"Arabic", "أساسي", "ترتيب النسخ"}),
                         [](const testing::TestParamInfo<Language>& info) { return std::string(info.param.folder); });

}  // namespace
}  // namespace marvo
