/*
 * Maps locale names from the environment to two numbers the Windows-shaped code expects: a
 * country's international calling code and a language id. Both read the first non-empty variable
 * in the C library's order of precedence, each with its own list of variables, and parse the name
 * as language[_territory][.codeset][@modifier]. Calling codes come from a sorted table searched by
 * bisection, and its order is checked at compile time. Language ids come from a table scanned in
 * order, in which regional variants come before their language. Every function reads only the
 * environment and constant tables and keeps no state.
 */
#include "locale.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <string>

namespace marvo::platform {
namespace {

// Two letters plus the terminating zero, so code can be compared as a C string.
struct Territory {
  char code[3];  // ISO 3166-1 alpha-2
  int callingCode;
};

// Every ISO 3166 territory that is reached by a single international calling code, sorted by its
// two letters. The North American numbering plan's members all answer 1; territories that share
// a country's plan answer that country's code (Guernsey, Jersey and Man 44, Aland 358, ...).
constexpr std::array kTerritories = std::to_array<Territory>({
    {"AD", 376}, {"AE", 971}, {"AF", 93},  {"AG", 1},   {"AI", 1},   {"AL", 355}, {"AM", 374}, {"AO", 244},
    {"AR", 54},  {"AS", 1},   {"AT", 43},  {"AU", 61},  {"AW", 297}, {"AX", 358}, {"AZ", 994}, {"BA", 387},
    {"BB", 1},   {"BD", 880}, {"BE", 32},  {"BF", 226}, {"BG", 359}, {"BH", 973}, {"BI", 257}, {"BJ", 229},
    {"BL", 590}, {"BM", 1},   {"BN", 673}, {"BO", 591}, {"BQ", 599}, {"BR", 55},  {"BS", 1},   {"BT", 975},
    {"BW", 267}, {"BY", 375}, {"BZ", 501}, {"CA", 1},   {"CC", 61},  {"CD", 243}, {"CF", 236}, {"CG", 242},
    {"CH", 41},  {"CI", 225}, {"CK", 682}, {"CL", 56},  {"CM", 237}, {"CN", 86},  {"CO", 57},  {"CR", 506},
    {"CU", 53},  {"CV", 238}, {"CW", 599}, {"CX", 61},  {"CY", 357}, {"CZ", 420}, {"DE", 49},  {"DJ", 253},
    {"DK", 45},  {"DM", 1},   {"DO", 1},   {"DZ", 213}, {"EC", 593}, {"EE", 372}, {"EG", 20},  {"EH", 212},
    {"ER", 291}, {"ES", 34},  {"ET", 251}, {"FI", 358}, {"FJ", 679}, {"FK", 500}, {"FM", 691}, {"FO", 298},
    {"FR", 33},  {"GA", 241}, {"GB", 44},  {"GD", 1},   {"GE", 995}, {"GF", 594}, {"GG", 44},  {"GH", 233},
    {"GI", 350}, {"GL", 299}, {"GM", 220}, {"GN", 224}, {"GP", 590}, {"GQ", 240}, {"GR", 30},  {"GS", 500},
    {"GT", 502}, {"GU", 1},   {"GW", 245}, {"GY", 592}, {"HK", 852}, {"HN", 504}, {"HR", 385}, {"HT", 509},
    {"HU", 36},  {"ID", 62},  {"IE", 353}, {"IL", 972}, {"IM", 44},  {"IN", 91},  {"IO", 246}, {"IQ", 964},
    {"IR", 98},  {"IS", 354}, {"IT", 39},  {"JE", 44},  {"JM", 1},   {"JO", 962}, {"JP", 81},  {"KE", 254},
    {"KG", 996}, {"KH", 855}, {"KI", 686}, {"KM", 269}, {"KN", 1},   {"KP", 850}, {"KR", 82},  {"KW", 965},
    {"KY", 1},   {"KZ", 7},   {"LA", 856}, {"LB", 961}, {"LC", 1},   {"LI", 423}, {"LK", 94},  {"LR", 231},
    {"LS", 266}, {"LT", 370}, {"LU", 352}, {"LV", 371}, {"LY", 218}, {"MA", 212}, {"MC", 377}, {"MD", 373},
    {"ME", 382}, {"MF", 590}, {"MG", 261}, {"MH", 692}, {"MK", 389}, {"ML", 223}, {"MM", 95},  {"MN", 976},
    {"MO", 853}, {"MP", 1},   {"MQ", 596}, {"MR", 222}, {"MS", 1},   {"MT", 356}, {"MU", 230}, {"MV", 960},
    {"MW", 265}, {"MX", 52},  {"MY", 60},  {"MZ", 258}, {"NA", 264}, {"NC", 687}, {"NE", 227}, {"NF", 672},
    {"NG", 234}, {"NI", 505}, {"NL", 31},  {"NO", 47},  {"NP", 977}, {"NR", 674}, {"NU", 683}, {"NZ", 64},
    {"OM", 968}, {"PA", 507}, {"PE", 51},  {"PF", 689}, {"PG", 675}, {"PH", 63},  {"PK", 92},  {"PL", 48},
    {"PM", 508}, {"PN", 64},  {"PR", 1},   {"PS", 970}, {"PT", 351}, {"PW", 680}, {"PY", 595}, {"QA", 974},
    {"RE", 262}, {"RO", 40},  {"RS", 381}, {"RU", 7},   {"RW", 250}, {"SA", 966}, {"SB", 677}, {"SC", 248},
    {"SD", 249}, {"SE", 46},  {"SG", 65},  {"SH", 290}, {"SI", 386}, {"SJ", 47},  {"SK", 421}, {"SL", 232},
    {"SM", 378}, {"SN", 221}, {"SO", 252}, {"SR", 597}, {"SS", 211}, {"ST", 239}, {"SV", 503}, {"SX", 1},
    {"SY", 963}, {"SZ", 268}, {"TC", 1},   {"TD", 235}, {"TG", 228}, {"TH", 66},  {"TJ", 992}, {"TK", 690},
    {"TL", 670}, {"TM", 993}, {"TN", 216}, {"TO", 676}, {"TR", 90},  {"TT", 1},   {"TV", 688}, {"TW", 886},
    {"TZ", 255}, {"UA", 380}, {"UG", 256}, {"US", 1},   {"UY", 598}, {"UZ", 998}, {"VA", 39},  {"VC", 1},
    {"VE", 58},  {"VG", 1},   {"VI", 1},   {"VN", 84},  {"VU", 678}, {"WF", 681}, {"WS", 685}, {"YE", 967},
    {"YT", 262}, {"ZA", 27},  {"ZM", 260}, {"ZW", 263},
});

// The check is strictly ascending, so a repeated code fails it just as an unsorted pair does; it
// runs at compile time for the static_assert below.
constexpr bool SortedByCode() {
  for (size_t i = 1; i < kTerritories.size(); ++i)
    if (std::string_view(kTerritories[i - 1].code) >= std::string_view(kTerritories[i].code)) return false;
  return true;
}
static_assert(SortedByCode(), "the territory table is searched by bisection");

// Looks up a two-letter territory in any letter case. "gb" is upper-cased to "GB", lower_bound
// finds the first entry not below it, and that entry must match exactly, so "GX" lands on "GY" and
// yields nothing. Any length other than two, such as the "419" of "es_419", yields nothing without
// a search.
std::optional<int> CallingCode(std::string_view territory) {
  if (territory.size() != 2) return std::nullopt;
  std::string key(territory);
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
  const auto it = std::lower_bound(kTerritories.begin(), kTerritories.end(), key,
                                   [](const Territory& t, const std::string& k) { return t.code < k; });
  if (it == kTerritories.end() || it->code != key) return std::nullopt;
  return it->callingCode;
}

// A variable's value, or nothing when it is unset or empty (an empty locale variable is ignored).
std::optional<std::string_view> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

std::optional<int> CountryCodeOfLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  locale = locale.substr(0, locale.find_first_of(".@"));
  // Codeset and modifier are cut off first so they never reach the territory: "sr_RS@latin"
  // becomes "sr_RS", whose "RS" gives 381, while "C.UTF-8" becomes "C", which has no underscore
  // and gives nothing.
  const size_t underscore = locale.find('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  return CallingCode(locale.substr(underscore + 1));
}

std::optional<int> UserCountryCode() {
  // A forced value counts only when it parses to the very end and is positive: "44" gives 44,
  // while "44x", "0" or "-1" are ignored and the locale decides.
  if (const auto forced = Variable("MARVO_COUNTRY")) {
    int code = 0;
    const auto [end, error] = std::from_chars(forced->data(), forced->data() + forced->size(), code);
    if (error == std::errc() && end == forced->data() + forced->size() && code > 0) return code;
  }
  // Only the first set variable is consulted: if LC_ALL is "C", LANG is never read and the answer
  // is nothing.
  for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"})
    if (const auto locale = Variable(name)) return CountryCodeOfLocale(*locale);
  return std::nullopt;
}

namespace {

struct LangEntry {
  std::string_view locale;  // language, or language_TERRITORY for a regional variant
  uint16_t id;
};
// Regional variants first: the first entry whose name the locale starts with counts.
constexpr LangEntry kLanguages[] = {
    {"ar_SA", 0x0401}, {"ar_IQ", 0x0801}, {"ar_EG", 0x0C01}, {"ar_LY", 0x1001}, {"ar_DZ", 0x1401},
    {"ar_MA", 0x1801}, {"ar_TN", 0x1C01}, {"ar_OM", 0x2001}, {"ar_YE", 0x2401}, {"ar_SY", 0x2801},
    {"ar_JO", 0x2C01}, {"ar_LB", 0x3001}, {"ar_KW", 0x3401}, {"ar_AE", 0x3801}, {"ar_BH", 0x3C01},
    {"ar_QA", 0x4001}, {"ar", 0x0401},
    {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"zh_MO", 0x1404}, {"zh", 0x0804},
    {"cs", 0x0405}, {"da", 0x0406},
    {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"de", 0x0407},
    {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en", 0x0409},
    {"es_MX", 0x080A}, {"es_AR", 0x2C0A}, {"es_CO", 0x240A}, {"es_CL", 0x340A}, {"es", 0x0C0A},
    {"fi", 0x040B},
    {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr_LU", 0x140C}, {"fr", 0x040C},
    {"hu", 0x040E}, {"it_CH", 0x0810}, {"it", 0x0410}, {"ja", 0x0411}, {"nl_BE", 0x0813}, {"nl", 0x0413},
    {"nb", 0x0414}, {"no", 0x0414}, {"nn", 0x0814}, {"pl", 0x0415}, {"pt_PT", 0x0816}, {"pt", 0x0416},
    {"ru", 0x0419}, {"sk", 0x041B}, {"sv_FI", 0x081D}, {"sv", 0x041D}, {"tr", 0x041F},
};

}  // namespace

// Tries entries in table order and takes the first whose name is a prefix of the locale and ends
// where the locale's name part ends. "de_AT.UTF-8" passes over "de_CH", matches "de_AT" with
// ".UTF-8" left over, and gives 0x0C07. "fil_PH" has the prefix "fi", but the rest "l_PH" starts
// with a letter, so it is skipped and the fallback applies. Matching is case-sensitive.
uint16_t LangIdOfLocale(std::string_view locale) {
  for (const LangEntry& entry : kLanguages) {
    if (!locale.starts_with(entry.locale)) continue;
    const std::string_view rest = locale.substr(entry.locale.size());
    if (rest.empty() || rest[0] == '_' || rest[0] == '.' || rest[0] == '@') return entry.id;
  }
  return 0x0409;
}

// Unlike UserCountryCode, this reads LC_MESSAGES rather than LC_PAPER; an empty variable is passed
// over for the next one.
uint16_t SystemDefaultLangId() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return LangIdOfLocale(value);
  }
  return 0x0409;
}

}  // namespace marvo::platform
