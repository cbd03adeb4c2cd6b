// The medium's translated text tables against the English ones: every section and key that English
// has, and no text left in English, apart from names and numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "base/utf16.h"
#include "common/language_table.h"
#include "platform/profile.h"
#include "support/run_program.h"

namespace marvo {
namespace {

namespace fs = std::filesystem;

fs::path BuiltMedium() { return fs::path(test::BinPath("setup")).parent_path().parent_path() / "medium"; }

// The tables a language folder translates.
const char* const kTables[] = {"SetupData/setup.dat", "UnSetupData/unsetup.dat", "SMData/Marvosm.dat",
                               "UIData/Marvoui.dat"};

// Keys whose values name something that no language translates: files, registry keys, the
// spooler's environments and monitor, the status codes' raw
// form, the driver's version.
const std::set<std::u16string> kNameKeys = {
    u"IDD_vers1", u"IDD_vers2", u"IDD_PMname2", u"IDC_hkey", u"IDD_HKEYroad", u"IDC_hlpfile1", u"IDC_exeFullPath1",
    u"IDC_deletpath1", u"STATUS_N_ERROR_NONE", u"RESUME_N_ERROR_NONE", u"DRIVER_VERSION"};
// Sections that only name files.
const std::set<std::u16string> kFileSections = {u"BitMapName", u"IconName"};
// Words a text may keep: the maker's and the product's names, standard paper sizes, and words that
// are spelled alike in the language.
const std::set<std::string> kNames = {"Olvane", "Marvo", "Windows", "USB", "CUPS", "Adobe", "Acrobat", "Reader",
                                      "Letter", "Legal", "Executive", "Folio", "Oficio", "Statement", "Youkei",
                                      "Choukei", "JIS", "ISO", "ZL", "Size", "OK", "CPU"};
const std::set<std::string> kSameInGerman = {"Installation", "Name", "Text"};

// Whether every word of the text is a name, a number or a word spelled alike in the language.
bool OnlyNames(std::string text, const std::string& language) {
  // An access key ("(&F)") is a letter of the text, not a word.
  for (size_t at; (at = text.find("(&")) != std::string::npos;) text.erase(at, 4);
  std::string word;
  const auto named = [&] {
    const bool number = word.find_first_of("0123456789") != std::string::npos;  // "10K", "A4"
    const bool ok = word.empty() || number || kNames.count(word) || (language == "German" && kSameInGerman.count(word));
    word.clear();
    return ok;
  };
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
    } else if (!named()) {
      return false;
    }
  }
  return named();
}

TEST(TranslationsTest, EachLanguageHasEveryEnglishKeyAndNoEnglishTextButNames) {
  const auto languages = languages::PresentFolders(BuiltMedium());
  ASSERT_GE(languages.size(), 3u);
  for (const std::string& language : languages) {
    if (language == "English") continue;
    for (const char* table : kTables) {
      const fs::path english = BuiltMedium() / "English" / table, translated = BuiltMedium() / language / table;
      const std::string where = language + "/" + table;
      ASSERT_EQ(profile::SectionNames(translated), profile::SectionNames(english)) << where;
      for (const std::u16string& section : profile::SectionNames(english)) {
        auto keys = profile::KeyNames(english, section), translatedKeys = profile::KeyNames(translated, section);
        std::sort(keys.begin(), keys.end());
        std::sort(translatedKeys.begin(), translatedKeys.end());
        EXPECT_EQ(translatedKeys, keys) << where << " [" << Utf16ToUtf8(section) << "]";
        if (kFileSections.count(section)) continue;
        for (const std::u16string& key : keys) {
          if (kNameKeys.count(key)) continue;
          const std::string text = Utf16ToUtf8(profile::Read(english, section, key).value_or(u""));
          const std::string translation = Utf16ToUtf8(profile::Read(translated, section, key).value_or(u""));
          EXPECT_TRUE(translation != text || OnlyNames(text, language)) << where << ": " << Utf16ToUtf8(key) << "=" << text;
        }
      }
    }
  }
}

}  // namespace
}  // namespace marvo
