#pragma once
// UTF-16 strings as the record formats and the Windows-shaped interfaces carry them, and their
// conversion to and from UTF-8, which is what Linux files, terminals and command lines speak.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace marvo {

using WCHAR = char16_t;

// UTF-8 -> UTF-16. Invalid bytes become U+FFFD, so outside text never aborts a conversion.
std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-16 -> UTF-8. Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// Whether the bytes are well-formed UTF-8 (outside text that is refused rather than repaired).
bool IsValidUtf8(std::string_view utf8);

// The text of a fixed, zero-terminated array: up to the first zero, or the whole array.
std::u16string_view FixedText(std::span<const WCHAR> field);
// Copies text into a fixed array: cut to the array's size minus one, the rest zero-filled.
void SetFixedText(std::span<WCHAR> field, std::u16string_view text);

// Case-insensitive comparison of UTF-16 text (ASCII and Latin-1 letters fold; the rest compare as is),
// as the profile files and registry compare their names.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace marvo
