/*
 * Maps system language ids to the medium's language folders and picks the folder the programs use.
 * FolderOfLangId scans a fixed id table, PresentFolders probes the medium for each kFolders name,
 * and ChooseFolder combines the present list with the system id and a requested name.
 */
#include "common/language_table.h"

#include <algorithm>
#include <system_error>

namespace marvo::languages {
namespace {

// One folder and the language ids that map to it.
struct Mapping {
  std::string_view folder;
  std::initializer_list<uint16_t> ids;
};

// Lookup returns the folder of the first entry whose id list contains the id, so an id should
// appear under one entry only.
const Mapping kMappings[] = {
    {"Arabic", {0x0401, 0x0801, 0x0C01, 0x1001, 0x1401, 0x1801, 0x1C01, 0x2001, 0x2401, 0x2801, 0x2C01, 0x3001,
                0x3401, 0x3801, 0x3C01, 0x4001}},
    {"Simplified_Chinese", {0x0404, 0x0804, 0x0C04, 0x1004, 0x1404}},
    {"Czech", {0x0405}},
    {"Danish", {0x0406}},
    {"German", {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407}},
    // Spanish with the traditional sort (0x040A) is not listed: it maps to English.
    {"Spanish", {0x080A, 0x0C0A, 0x100A, 0x140A, 0x180A, 0x1C0A, 0x200A, 0x240A, 0x280A, 0x2C0A, 0x300A, 0x340A,
                 0x380A, 0x3C0A, 0x400A, 0x440A, 0x480A, 0x4C0A, 0x500A}},
    {"Finnish", {0x040B}},
    {"French", {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C, 0x180C}},
    {"Hungarian", {0x040E}},
    {"Italian", {0x0410, 0x0810}},
    {"Japanese", {0x0411}},
    {"Dutch", {0x0413, 0x0813}},
    {"Norwegian", {0x0414, 0x0814}},
    {"Polish", {0x0415}},
    {"Portuguese", {0x0416, 0x0816}},
    {"Russian", {0x0419}},
    {"Slovak", {0x041B}},
    {"Swedish", {0x041D, 0x081D}},
    {"Turkish", {0x041F}},
};

}  // namespace

// Linear scan of every entry's ids: 0x0C0C finds "French", while 0x040A is listed nowhere and
// falls through to "English".
std::string_view FolderOfLangId(uint16_t langId) {
  for (const Mapping& m : kMappings) {
    if (std::find(m.ids.begin(), m.ids.end(), langId) != m.ids.end()) return m.folder;
  }
  return "English";
}

std::vector<std::string> PresentFolders(const std::filesystem::path& medium) {
  std::vector<std::string> present;
  for (std::string_view folder : kFolders) {
    // The error_code overload makes a missing or unreadable path yield false instead of throwing,
    // so that folder is simply left out.
    std::error_code ec;
    if (std::filesystem::is_directory(medium / folder, ec)) present.emplace_back(folder);
  }
  return present;
}

std::string ChooseFolder(const std::vector<std::string>& present, uint16_t systemLangId, std::string_view requested) {
  const std::string_view system = FolderOfLangId(systemLangId);
  std::string current;
  for (std::string_view folder : kFolders) {
    if (std::find(present.begin(), present.end(), folder) == present.end()) continue;
    // The language the user asked for wins over the system's, wherever it stands in the order.
    if (folder == requested) return std::string(folder);
    // The system folder replaces `current` when reached; otherwise `current` keeps the first
    // present folder. With English, French and German present and system German: requested
    // "French" returns French at once, requested "" ends with German.
    if (folder == system || current.empty()) current = folder;
  }
  return current;
}

bool IsRightToLeft(std::string_view folder) { return folder == "Arabic"; }

}  // namespace marvo::languages
