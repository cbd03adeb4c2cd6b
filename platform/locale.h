#pragma once
// The user's country, as the locale names it, for the choices that depend on where the user lives
// (metric or inch papers and units).
#include <cstdint>
#include <optional>
#include <string_view>

namespace marvo::platform {

// The international calling code of the user's country (1 for the North American numbering plan,
// 44 for the United Kingdom, 49 for Germany, ...), which is how the Windows country setting numbers
// countries. $MARVO_COUNTRY (a number) overrides it. Otherwise the territory of the paper locale,
// chosen as the C library chooses it: LC_ALL, else LC_PAPER, else LANG ("en_GB.UTF-8" -> GB; an
// empty variable counts as unset). Nothing for the "C" or "POSIX" locale, an unset locale, or a
// territory without a single calling code.
std::optional<int> UserCountryCode();

// The calling code of a locale name such as "de_DE.UTF-8" or "sr_RS@latin"; nothing when it names
// no known territory.
std::optional<int> CountryCodeOfLocale(std::string_view locale);

// The system's user-interface language as the platform numbers languages (0x0409 English (United
// States), 0x0407 German, 0x0804 Chinese (PRC), ...): from the messages locale, chosen as the C
// library chooses it (LC_ALL, else LC_MESSAGES, else LANG). English (0x0409) for the "C" and
// "POSIX" locales, an unset locale and a language not in the table.
uint16_t SystemDefaultLangId();
// The same for a locale name such as "de_AT.UTF-8".
uint16_t LangIdOfLocale(std::string_view locale);

}  // namespace marvo::platform
