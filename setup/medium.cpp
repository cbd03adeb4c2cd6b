#include "setup/medium.h"

#include "common/install_family.h"

namespace marvo::setup {

std::filesystem::path Medium::Binaries() const { return root / install::kMediumBinaries; }

std::filesystem::path Medium::InfFile() const { return root / install::kMarvo.infFile; }

std::filesystem::path Medium::File(install::Deliverable deliverable) const {
  const auto name = install::FileName(deliverable);
  if (deliverable == install::Deliverable::MarvouiHelp || deliverable == install::Deliverable::MarvouiTexts) {
    return LanguageFolder() / install::kUiData / name;
  }
  return Binaries() / name;
}

}  // namespace marvo::setup
