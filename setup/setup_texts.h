#pragma once
// The installer's texts: section "StringName" of the current language folder's
// "SetupData\setup.dat" on the medium, by key, with a built-in English default; at most 1023
// characters, backslash-n becomes a line break.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "common/text_table.h"

namespace marvo::setup {

std::span<const text::TextDefault> SetupTextDefaults();

class SetupTexts {
 public:
  // The texts of a language folder on the medium; an empty folder name reads only the defaults.
  SetupTexts(std::filesystem::path medium, std::string language);
  std::u16string operator()(std::u16string_view key) const;
  const std::string& Language() const { return language_; }

 private:
  std::filesystem::path medium_;
  std::string language_;
  text::TextTable table_;
};

}  // namespace marvo::setup
