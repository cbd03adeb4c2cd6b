/*
 * Locates deliverables on the installation medium and computes run-time search paths for them.
 * Medium maps each deliverable to the language folder, the root or the binaries folder. RunPath
 * takes the medium-relative entry from a fixed medium and the installed ones from
 * install::InstalledFiles, then joins the distinct $ORIGIN entries with colons.
 */
#include "setup/medium.h"

#include <algorithm>

#include "common/install_family.h"

namespace marvo::setup {

std::filesystem::path Medium::Binaries() const { return root / install::kMediumBinaries; }

std::filesystem::path Medium::InfFile() const { return root / install::kMarvo.infFile; }

std::filesystem::path Medium::File(install::Deliverable deliverable) const {
  using install::Deliverable;
  const auto name = install::FileName(deliverable);
  switch (deliverable) {
    case Deliverable::MarvouiHelp:
    case Deliverable::MarvouiTexts: return LanguageFolder() / install::kUiData / name;
    case Deliverable::MarvosmTexts: return LanguageFolder() / install::kSmData / name;
    case Deliverable::UnSetupTexts: return LanguageFolder() / install::kUnSetupData / name;
    case Deliverable::Setup:
    case Deliverable::Autorun: return root / name;
    default: return Binaries() / name;
  }
}

std::string RunPath(install::Deliverable deliverable, const std::vector<install::Deliverable>& needed) {
  namespace fs = std::filesystem;
  // Only relative paths are kept, so any root serves here, and no language is needed.
  const Medium medium{"/medium", ""};
  std::vector<std::string> entries;
  const auto add = [&](const fs::path& from, const fs::path& libraries) {
    const fs::path relative = libraries.lexically_relative(from);
    // A file lying in the libraries' folder gives "." and so "$ORIGIN"; one two levels below it
    // gives "$ORIGIN/../..".
    const std::string entry = relative == "." ? "$ORIGIN" : "$ORIGIN/" + relative.generic_string();
    // Duplicates are dropped but first-seen order is kept, so the medium's entry always comes
    // first.
    if (std::find(entries.begin(), entries.end(), entry) == entries.end()) entries.push_back(entry);
  };
  add(medium.File(deliverable).parent_path(), medium.Binaries());
  for (const fs::path& file : install::InstalledFiles(deliverable)) {
    for (const install::Deliverable library : needed) {
      const auto places = install::InstalledFiles(library);
      // A library with no installed place adds nothing, and only its first place is used.
      if (!places.empty()) add(file.parent_path(), places.front().parent_path());
    }
  }
  std::string path;
  for (const std::string& entry : entries) path += (path.empty() ? "" : ":") + entry;
  return path;
}

}  // namespace marvo::setup
