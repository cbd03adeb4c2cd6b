#pragma once
// Text tables: every text a program shows is looked up by section and key in a profile (ini) file,
// with a built-in default for when the file or the key is missing, so that a program is translated
// by replacing its text file. The file is looked for in a list of places on every lookup, nothing
// is cached, and each text is cut to the size of the buffer the program reads it into.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marvo::text {

struct TextTable {
  // Where the file may be, most wanted first: the first that exists is read; when none exists every
  // text is its default.
  std::function<std::vector<std::filesystem::path>()> places;
  // Buffer size in characters, terminator included: texts and defaults are cut to size - 1.
  size_t size = 0;
  // The two characters backslash and n in a text become a line break (after the cut).
  bool lineBreaks = false;
};

// One key of a program's text table with its built-in default (empty for a key without one).
struct TextDefault {
  std::u16string_view key;
  std::u16string_view text;
};
// The default of a key in a program's table of defaults, keys compared without case (spaces
// included); empty for a key the table does not hold.
std::u16string_view DefaultText(std::span<const TextDefault> defaults, std::u16string_view key);

// The text of section/key, or the default when the file or the key is missing.
std::u16string Lookup(const TextTable& table, std::u16string_view section, std::u16string_view key,
                      std::u16string_view defaultText);
// The same into a caller's buffer, cut to the smaller of the buffer and the table's size and
// zero-terminated: the count of characters copied (0 for an empty buffer).
size_t Lookup(const TextTable& table, std::u16string_view section, std::u16string_view key,
              std::u16string_view defaultText, std::span<char16_t> out);

// "Marvoui.dat", the text file of the settings pages, and of the printer interface library's bin names.
inline constexpr std::u16string_view kMarvouiSection = u"STRING";
inline constexpr std::u16string_view kMarvopiSection = u"PI_STRING";
inline constexpr size_t kMarvouiTextSize = 255;
inline constexpr size_t kMarvopiTextSize = 24;

// The settings pages' table: "Marvoui.dat" where it is installed (the language folder's "UIData",
// then the driver version folder), 255 characters.
const TextTable& MarvouiTexts();
// The printer interface library's own reader of "Marvoui.dat": the same primary file, else the copy
// in the product folder under Program Files; 24 characters.
const TextTable& MarvopiTexts();

}  // namespace marvo::text
