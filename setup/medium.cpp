#include "setup/medium.h"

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

}  // namespace marvo::setup
