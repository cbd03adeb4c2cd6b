#pragma once
// The status monitor's text table "Marvosm.dat", kept in the "SMData" folder: [StringName] holds the
// texts it shows (up to 3095 characters, where the two characters backslash and n make a line
// break), [BitMapName] the file names of its skin bitmaps (up to 255 characters, in the same
// folder) and [IconName] its icon. Every key has a built-in default, used when the file or the key
// is missing, so the table only translates.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_table.h"

namespace marvo::statusmon {

inline constexpr std::u16string_view kStringSection = u"StringName";
inline constexpr std::u16string_view kBitmapSection = u"BitMapName";
inline constexpr std::u16string_view kIconSection = u"IconName";
inline constexpr std::string_view kTextTableFile = "Marvosm.dat";
inline constexpr size_t kStringSize = 3096;
inline constexpr size_t kBitmapNameSize = 256;

// The SMData folders, most wanted first: "Olvane\Marvo\SMData" under the Windows directory, then
// the same relative path under the folder that holds the running program.
std::vector<std::filesystem::path> SmDataFolders();
// The first SMData folder that holds the text table; the installed folder when none does.
std::filesystem::path SmDataFolder();

// Every key of each section with its built-in default.
std::span<const text::TextDefault> StringDefaults();
std::span<const text::TextDefault> BitmapDefaults();
std::span<const text::TextDefault> IconDefaults();

// A text of [StringName] with its built-in default; `fallback` for a key the defaults do not hold
// (the keys made from a number, such as STATUS_N_STATUS_SC_2).
std::u16string Text(std::u16string_view key);
std::u16string Text(std::u16string_view key, std::u16string_view fallback);
// A skin bitmap's file in the SMData folder, by its [BitMapName] key.
std::filesystem::path BitmapFile(std::u16string_view key);

// The whole table with every default, as the installer lays it down (UTF-16LE with its byte-order
// mark, so that every language's texts fit).
bool WriteDefaultTable(const std::filesystem::path& file);

}  // namespace marvo::statusmon
