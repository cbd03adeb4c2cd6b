#pragma once
// The installation medium's languages: which language folder a system language maps to, and which
// folder the installer programs use. Shared by the installer, the uninstaller and the launcher.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace marvo::languages {

// The language folders, in the order the installer looks for them on the medium.
inline constexpr std::array<std::string_view, 20> kFolders = {
    "English", "Arabic",  "Simplified_Chinese", "Czech",     "Danish",     "Dutch",   "Finnish",
    "French",  "German",  "Hungarian",          "Italian",   "Japanese",   "Norwegian", "Polish",
    "Portuguese", "Russian", "Slovak",          "Spanish",   "Swedish",    "Turkish"};

// The folder a system language id maps to; "English" for every id the table does not list.
std::string_view FolderOfLangId(uint16_t langId);

// The language folders present in `medium`, in the order above.
std::vector<std::string> PresentFolders(const std::filesystem::path& medium);

// The folder to use: `requested` (the first word of the command line, the language a restarted
// installer was asked for) when present; else, among the present folders in the order above, the
// system language's, or the first one. Empty when the medium holds no language folder (texts then
// fall back to their built-in defaults).
std::string ChooseFolder(const std::vector<std::string>& present, uint16_t systemLangId, std::string_view requested);

// Whether the language folder's language is written from right to left (Arabic): its dialogs are
// laid out mirrored.
bool IsRightToLeft(std::string_view folder);

}  // namespace marvo::languages
