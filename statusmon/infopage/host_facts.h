#pragma once
// What the information page says about the computer: the system and its word size, the language
// of its locale named in that language, the processor, and the driver version of the installed
// package.
#include <filesystem>
#include <string>
#include <string_view>

namespace marvo::statusmon {

// The distribution and kernel, as "/etc/os-release" and uname name them, followed by " 64Bit" or
// " 32Bit": "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 64Bit".
std::string OsVersion();
// From the pieces: the os-release file's text and uname's release and machine.
std::string OsVersionOf(std::string_view osRelease, std::string_view kernel, std::string_view machine);

// The language of the system's locale (LC_ALL, else LC_MESSAGES, else LANG) in its own words:
// "English", "Deutsch", "Français", ...; English for the C and POSIX locales.
std::string OsLanguage();
std::string LanguageOfLocale(std::string_view locale);

// The processor's name from "/proc/cpuinfo" ("model name", or on other machines "Hardware" or
// "Processor"), leading blanks removed; the machine's architecture when it names none.
std::string CpuName();
std::string CpuNameOf(std::string_view cpuinfo, std::string_view machine);

// The driver version of the installed package: among the "oem*.inf" files of the Windows
// directory's "inf" folder, the one whose [Olvane] "Olvane Marvo" names this printer's model
// gives the text after the comma of its [Version] "DriverVer". Empty when none does.
std::string InstalledDriverVersion(const std::filesystem::path& infFolder);

}  // namespace marvo::statusmon
