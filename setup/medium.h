#pragma once
// The installation medium, as the installer finds it beside itself: the setup information file,
// the binaries folder with every deliverable (under the names they are built with) and one folder
// per offered language.
#include <filesystem>
#include <string>
#include <vector>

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

// Where a program or library finds the libraries of the system it links (`needed`: the platform's
// own, the settings pages' ...), as a run-time search path relative to its own folder
// ("$ORIGIN:$ORIGIN/../../../.."): first from its place on the medium, where they all lie in the
// binaries folder, then from every place it is installed in to where each of them is installed.
// The medium's copies carry it, and so the installed copies: neither depends on the tree they were
// built in.
std::string RunPath(install::Deliverable deliverable, const std::vector<install::Deliverable>& needed);

}  // namespace marvo::setup
