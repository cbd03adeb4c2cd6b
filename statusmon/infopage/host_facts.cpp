/*
 * Gathers what the information page says about this computer from system files, the environment
 * and uname. Each fact has a reader of the real source and an Of function that parses the text it
 * is given, so parsing can be run on any input. Missing files read as empty text, and the parsers
 * fall back to Linux, English, the machine name or an empty version rather than failing.
 */
#include "statusmon/infopage/host_facts.h"

#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/utf16.h"
#include "platform/profile.h"

namespace marvo::statusmon {
namespace fs = std::filesystem;

namespace {

// A missing or unreadable file yields no characters, so the result is an empty string.
std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Cuts leading blanks and tabs, and trailing blanks, tabs and carriage returns; "  a b\r" gives "a
// b", and an all-blank text gives an empty view.
std::string_view Trim(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

// The value of a "KEY=value" line, without its quotes.
std::string ShellValue(std::string_view text, std::string_view key) {
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    // Only a line beginning exactly with KEY= matches, so NAME does not match PRETTY_NAME=, and
    // the first matching line wins.
    if (line.rfind(std::string(key) + "=", 0) != 0) continue;
    std::string_view value = Trim(std::string_view(line).substr(key.size() + 1));
    // Quotes go only in matching pairs: "Demo OS" in double quotes becomes Demo OS, while 'x stays
    // as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return {};
}

// The match is by prefix, so aarch64_be counts as 64-bit; anything else, such as i686 or armv7l,
// counts as 32-bit.
bool Is64Bit(std::string_view machine) {
  for (std::string_view wide : {"x86_64", "aarch64", "ppc64", "s390x", "riscv64", "loongarch64", "mips64", "sparc64",
                                "ia64", "alpha"})
    if (machine.rfind(wide, 0) == 0) return true;
  return false;
}

utsname Uname() {
  utsname names{};
  uname(&names);
  return names;
}

// Languages by their ISO 639 code, each named in itself.
constexpr std::array<std::pair<std::string_view, std::string_view>, 32> kLanguages = {{
    {"ar", "العربية"},  {"bg", "Български"}, {"cs", "Čeština"},    {"da", "Dansk"},     {"de", "Deutsch"},
    {"el", "Ελληνικά"}, {"en", "English"},   {"es", "Español"},    {"et", "Eesti"},     {"fi", "Suomi"},
    {"fr", "Français"}, {"he", "עברית"},     {"hr", "Hrvatski"},   {"hu", "Magyar"},    {"it", "Italiano"},
    {"ja", "日本語"},   {"ko", "한국어"},    {"lt", "Lietuvių"},   {"lv", "Latviešu"},  {"nb", "Norsk bokmål"},
    {"nl", "Nederlands"}, {"pl", "Polski"},  {"pt", "Português"},  {"ro", "Română"},    {"ru", "Русский"},
    {"sk", "Slovenčina"}, {"sl", "Slovenščina"}, {"sr", "Српски"}, {"sv", "Svenska"},   {"th", "ไทย"},
    {"tr", "Türkçe"},   {"uk", "Українська"},
}};

}  // namespace

std::string OsVersionOf(std::string_view osRelease, std::string_view kernel, std::string_view machine) {
  // For example, PRETTY_NAME="Demo OS", kernel k1 and machine i686 give "Demo OS, Linux k1 32Bit".
  std::string system = ShellValue(osRelease, "PRETTY_NAME");
  if (system.empty()) system = ShellValue(osRelease, "NAME");
  if (system.empty()) system = "Linux";
  return system + ", Linux " + std::string(kernel) + (Is64Bit(machine) ? " 64Bit" : " 32Bit");
}

std::string OsVersion() {
  std::string osRelease = FileText("/etc/os-release");
  if (osRelease.empty()) osRelease = FileText("/usr/lib/os-release");
  const utsname names = Uname();
  return OsVersionOf(osRelease, names.release, names.machine);
}

std::string LanguageOfLocale(std::string_view locale) {
  // The code ends at the first underscore, dot or at-sign, so de_AT.UTF-8 gives de. C and POSIX
  // match no table entry and end as English.
  const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
  if (code == "zh") {
    // Chinese is named in the script its territory writes.
    const bool traditional = locale.find("_TW") != std::string_view::npos || locale.find("_HK") != std::string_view::npos;
    return traditional ? "繁體中文" : "简体中文";
  }
  if (code == "no" || code == "nn") return "Norsk";
  for (const auto& [iso, name] : kLanguages)
    if (iso == code) return std::string(name);
  return "English";
}

std::string OsLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return LanguageOfLocale(value);
  }
  return LanguageOfLocale("C");
}

std::string CpuNameOf(std::string_view cpuinfo, std::string_view machine) {
  // Keys are tried in this order over the whole text, so a model name line anywhere beats an
  // earlier Hardware line. A key must equal the whole trimmed text before the first colon, and
  // lines with empty values are passed over.
  for (std::string_view key : {"model name", "Hardware", "Processor", "cpu model", "cpu"}) {
    std::istringstream lines{std::string(cpuinfo)};
    for (std::string line; std::getline(lines, line);) {
      const size_t colon = line.find(':');
      if (colon == std::string::npos || Trim(std::string_view(line).substr(0, colon)) != key) continue;
      const std::string_view value = Trim(std::string_view(line).substr(colon + 1));
      if (!value.empty()) return std::string(value);
    }
  }
  return std::string(machine);
}

std::string CpuName() { return CpuNameOf(FileText("/proc/cpuinfo"), Uname().machine); }

std::string InstalledDriverVersion(const fs::path& infFolder) {
  std::error_code error;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(infFolder, error)) {
    const std::string name = entry.path().filename().string();
    std::string lower(name);
    // Matching uses a lowercased copy, so OEM12.INF counts while the original path is kept.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // More than seven characters are needed, so a bare oem.inf is left out.
    if (lower.rfind("oem", 0) == 0 && lower.size() > 7 && lower.compare(lower.size() - 4, 4, ".inf") == 0)
      files.push_back(entry.path());
  }
  // Paths compare character by character, so oem10.inf comes before oem2.inf, and the same file
  // wins on every run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const auto model = profile::Read(file, u"Olvane", u"Olvane Marvo");
    // The first file in that order that names this model decides, even when its DriverVer is
    // empty.
    if (!model || *model != u"MPDATA01,USBPRINT\\OlvaneMarvo2363") continue;
    const auto version = profile::Read(file, u"Version", u"DriverVer").value_or(u"");
    const size_t comma = version.find(u',');
    // Only the text after the first comma counts: DriverVer=a,1.2 gives 1.2, and a value without a
    // comma gives an empty version.
    return comma == std::u16string::npos ? std::string() : Utf16ToUtf8(version.substr(comma + 1));
  }
  return {};
}

}  // namespace marvo::statusmon
