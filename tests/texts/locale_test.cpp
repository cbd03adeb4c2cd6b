/*
 * Checks how platform::UserCountryCode picks a country number from the environment. LC_ALL comes
 * before LC_PAPER, which comes before LANG. Codeset and modifier suffixes do not change the
 * result. C, POSIX and unknown locales give no number. A numeric MARVO_COUNTRY overrides the
 * locale, but a non-numeric or negative one is ignored.
 */
#include "platform/locale.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

namespace marvo {
namespace {

// One environment to set and the country number expected from it. A null field means the variable
// is unset.
struct Case {
  const char* lcAll;
  const char* lcPaper;
  const char* lang;
  const char* country;  // MARVO_COUNTRY
  std::optional<int> expected;
};

// Setting or clearing each variable on every case keeps one case's values from leaking into the
// next.
void Set(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

// With LC_ALL "C" and LC_PAPER set, no number comes back: a C locale in the winning variable ends
// the search rather than passing on to LC_PAPER.
TEST(UserCountryCode, FollowsTheLocaleOfPaperSizes) {
  const Case cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", nullptr, 1},
      {nullptr, nullptr, "en_CA.UTF-8", nullptr, 1},
      {nullptr, nullptr, "en_GB.UTF-8", nullptr, 44},
      {nullptr, nullptr, "de_DE.UTF-8", nullptr, 49},
      {nullptr, nullptr, "zh_CN.GB18030", nullptr, 86},
      {nullptr, nullptr, "es_MX", nullptr, 52},
      {nullptr, nullptr, "es_EC.UTF-8", nullptr, 593},
      {nullptr, nullptr, "sr_RS@latin", nullptr, 381},
      {nullptr, nullptr, "ru_RU.UTF-8", nullptr, 7},
      {nullptr, nullptr, "C", nullptr, std::nullopt},
      {nullptr, nullptr, "C.UTF-8", nullptr, std::nullopt},
      {nullptr, nullptr, "POSIX", nullptr, std::nullopt},
      {nullptr, nullptr, "eo", nullptr, std::nullopt},
      {nullptr, nullptr, "en_XX.UTF-8", nullptr, std::nullopt},
      {nullptr, nullptr, nullptr, nullptr, std::nullopt},
      {nullptr, "de_DE.UTF-8", "en_US.UTF-8", nullptr, 49},      // the paper category wins over LANG
      {"en_GB.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", nullptr, 44},  // LC_ALL wins over both
      {"", "de_DE.UTF-8", "en_US.UTF-8", nullptr, 49},             // an empty variable is unset
      {"C", "de_DE.UTF-8", nullptr, nullptr, std::nullopt},
      {nullptr, nullptr, "de_DE.UTF-8", "81", 81},               // the override
      {nullptr, nullptr, nullptr, "44", 44},
      {nullptr, nullptr, "de_DE.UTF-8", "abc", 49},              // a bad override is ignored
      {nullptr, nullptr, "de_DE.UTF-8", "-1", 49},
  };
  for (const Case& c : cases) {
    Set("LC_ALL", c.lcAll);
    Set("LC_PAPER", c.lcPaper);
    Set("LANG", c.lang);
    Set("MARVO_COUNTRY", c.country);
    EXPECT_EQ(platform::UserCountryCode(), c.expected)
        << "LC_ALL=" << (c.lcAll ? c.lcAll : "-") << " LC_PAPER=" << (c.lcPaper ? c.lcPaper : "-")
        << " LANG=" << (c.lang ? c.lang : "-") << " MARVO_COUNTRY=" << (c.country ? c.country : "-");
  }
}

}  // namespace
}  // namespace marvo
