/*
 * Converts text between UTF-8 and UTF-16 by decoding each input sequence to one code point and
 * re-encoding it with the matching Append helper. Malformed input turns into U+FFFD instead of
 * failing, and IsValidUtf8 relies on that. The fixed-array helpers and the case-insensitive
 * comparison work directly on UTF-16 units.
 */
#include "base/utf16.h"

#include <algorithm>

namespace marvo {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point's range picks the byte count; for example U+00E9 becomes 0xC3 (0xC0 | 0xE9 >> 6)
// then 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Code points above the BMP are split into a surrogate pair; for example U+1F600 minus 0x10000 is
// 0xF600, giving 0xD83D and then 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (cp >> 10));
    out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
  }
}

// Folds to upper case by subtracting 32; 0xFF is not folded.
char16_t FoldCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    const auto b = static_cast<unsigned char>(in[i]);
    // This is the number of continuation bytes the lead byte announces; -1 means a stray
    // continuation byte or a lead of 0xF8 or above.
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + extra >= in.size()) {  // a stray or truncated sequence
      AppendUtf16(out, kReplacement);
      ++i;
      continue;
    }
    // The mask keeps only the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one to three
    // continuation bytes.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(in[i + k]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // This rejects overlong forms (C0 80 decodes to 0, which is below 0x80), values past U+10FFFF
    // and surrogates. Only one byte is skipped, so the next byte is decoded afresh.
    if (!ok || cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      AppendUtf16(out, kReplacement);
      ++i;
      continue;
    }
    AppendUtf16(out, cp);
    i += extra + 1;
  }
  return out;
}

// A replacement re-encodes as EF BF BD rather than as the bad bytes, so any repair makes the round
// trip differ.
bool IsValidUtf8(std::string_view utf8) { return Utf16ToUtf8(Utf8ToUtf16(utf8)) == utf8; }

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    // Only a high surrogate directly followed by a low one is combined.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

// The view points into the field itself, so it must not outlive it.
std::u16string_view FixedText(std::span<const WCHAR> field) {
  const auto end = std::find(field.begin(), field.end(), u'\0');
  return {field.data(), static_cast<size_t>(end - field.begin())};
}

void SetFixedText(std::span<WCHAR> field, std::u16string_view text) {
  // This guard is needed because size() - 1 would wrap on an empty field.
  if (field.empty()) return;
  const size_t n = std::min(text.size(), field.size() - 1);
  std::copy_n(text.begin(), n, field.begin());
  std::fill(field.begin() + n, field.end(), u'\0');
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  // The sizes are checked first because std::equal with three iterators reads b over a's length.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

}  // namespace marvo
