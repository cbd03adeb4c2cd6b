#pragma once
// JSON text for the commands' --json output.
#include <string>
#include <string_view>

namespace marvo::cli {

// A quoted JSON string of UTF-8 text: quotes, back-slashes and control characters are escaped, other
// characters pass as they are, and bytes that are not UTF-8 (say, from a damaged job stream) become
// U+FFFD so the output always parses.
std::string JsonString(std::string_view utf8);
std::string JsonString(std::u16string_view utf16);

}  // namespace marvo::cli
