#pragma once
// The installation medium, as the installer finds it beside itself: the setup information file,
// the binaries folder with every deliverable (under the names they are built with) and one folder
// per offered language.
#include <filesystem>
#include <string>

#include "common/install_layout.h"
#include "setup/setup_texts.h"

namespace marvo::setup {

struct Medium {
  std::filesystem::path root;  // the folder of the installer program
  std::string language;        // the current language folder's name, empty when there is none

  std::filesystem::path Binaries() const;
  std::filesystem::path InfFile() const;
  std::filesystem::path LanguageFolder() const { return root / language; }
  // A deliverable on the medium: the text tables and the help in the language folder's "UIData",
  // "SMData" and "UnSetupData", the installer and the launcher at the root, everything else in the
  // binaries folder.
  std::filesystem::path File(install::Deliverable deliverable) const;
  SetupTexts Texts() const { return SetupTexts(root, language); }
};

}  // namespace marvo::setup
