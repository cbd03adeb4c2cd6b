// The installation medium as the build lays it out, listed against the install layout: every
// deliverable where the installer looks for it, and every language folder complete.
#include <gtest/gtest.h>

#include "base/utf16.h"
#include "common/install_family.h"
#include "common/install_layout.h"
#include "common/language_table.h"
#include "setup/medium.h"
#include "statusmon/model/sm_texts.h"
#include "printer_sim/sim_process.h"
#include "support/run_program.h"

namespace marvo {
namespace {

namespace fs = std::filesystem;
using install::Deliverable;

fs::path BuiltMedium() { return fs::path(test::BinPath("setup")).parent_path().parent_path() / "medium"; }

TEST(MediumTest, EveryDeliverableIsOnTheMediumInEveryLanguage) {
  const auto languages = languages::PresentFolders(BuiltMedium());
  EXPECT_EQ(languages, (std::vector<std::string>{"English", "Arabic", "German"}));
  for (const std::string& language : languages) {
    const setup::Medium medium{BuiltMedium(), language};
    for (const Deliverable d : install::AllDeliverables()) {
      const fs::path file = medium.File(d);
      EXPECT_TRUE(fs::exists(file)) << file;
    }
    EXPECT_TRUE(fs::exists(medium.InfFile()));
    EXPECT_TRUE(fs::exists(medium.LanguageFolder() / install::kSetupTextsFile));
    EXPECT_TRUE(fs::exists(medium.LanguageFolder() / install::kAgreementFile));
    EXPECT_TRUE(fs::exists(medium.LanguageFolder() / install::kUnSetupData / install::kUninstallIcon));
    EXPECT_TRUE(fs::is_directory(medium.LanguageFolder() / install::kAdobeFolder));
    // The included-documents page opens the guides.
    for (const char* guide : {"QuickSetupGuide.pdf", "UserGuide.pdf"}) {
      const fs::path pdf = medium.LanguageFolder() / install::kDocumentFolder / guide;
      EXPECT_GT(fs::exists(pdf) ? fs::file_size(pdf) : 0, 1000u) << pdf;
      EXPECT_EQ(test::FileText(pdf).substr(0, 5), "%PDF-") << pdf;
    }
    // The status monitor finds its skin beside its text table.
    for (const auto& bitmap : statusmon::BitmapDefaults()) {
      const fs::path picture = medium.LanguageFolder() / install::kSmData / Utf16ToUtf8(bitmap.text);
      EXPECT_TRUE(fs::exists(picture)) << picture;
    }
  }
}

}  // namespace
}  // namespace marvo
