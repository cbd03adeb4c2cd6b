#include "json.h"

#include <cstdio>

#include "base/utf16.h"

namespace marvo::cli {

std::string JsonString(std::u16string_view utf16) {
  std::string out = "\"";
  for (const char c : Utf16ToUtf8(utf16)) {
    if (c == '"' || c == '\\') {
      (out += '\\') += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonString(std::string_view utf8) { return JsonString(Utf8ToUtf16(utf8)); }

}  // namespace marvo::cli
