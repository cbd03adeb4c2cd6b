/*
 * Looks up a program's texts by section and key in the first profile file that exists among a
 * table's places, falling back to a built-in default. Each result is cut to the table's size, and
 * optionally to a caller's buffer. The cut never leaves a lone high surrogate at the end.
 * Backslash-n pairs are expanded only after the cut.
 */
#include "text_table.h"

#include <algorithm>
#include <system_error>

#include "base/utf16.h"
#include "common/install_layout.h"
#include "platform/profile.h"

namespace marvo::text {
namespace fs = std::filesystem;
using install::Deliverable;

namespace {

// The first `limit` characters, without leaving half of a surrogate pair at the end.
std::u16string_view Cut(std::u16string_view text, size_t limit) {
  // A text that already fits is returned whole, so a limit of 0 on an empty text gives an empty
  // view.
  if (text.size() <= limit) return text;
  // Dropping a trailing high surrogate keeps pairs whole: with limit 3 and text[2] == 0xD83D, the
  // result has 2 characters.
  if (limit > 0 && text[limit - 1] >= 0xD800 && text[limit - 1] <= 0xDBFF) --limit;
  return text.substr(0, limit);
}

std::u16string ExpandLineBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a backslash followed by n is replaced; a trailing lone backslash is kept. For example,
    // "a\nb" written as 4 characters becomes 3.
    if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
      out += u'\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::u16string_view DefaultText(std::span<const TextDefault> defaults, std::u16string_view key) {
  // A linear search in which the first matching entry wins when keys repeat.
  const auto it = std::find_if(defaults.begin(), defaults.end(),
                               [&](const TextDefault& entry) { return EqualsNoCase(entry.key, key); });
  return it == defaults.end() ? std::u16string_view() : it->text;
}

std::u16string Lookup(const TextTable& table, std::u16string_view section, std::u16string_view key,
                      std::u16string_view defaultText) {
  std::optional<std::u16string> found;
  // places() is called on every lookup, and only the first existing file is read, even when it
  // lacks the key; later places are not tried then.
  for (const fs::path& place : table.places()) {
    std::error_code error;
    // A failed existence check counts as a missing file, so that place is skipped.
    if (!fs::exists(place, error)) continue;
    found = profile::Read(place, section, key);
    break;
  }
  // Leaves room for the terminator: a size of 255 allows 254 characters, and a size of 0 gives an
  // empty text.
  const size_t limit = table.size == 0 ? 0 : table.size - 1;
  const std::u16string_view text = Cut(found ? std::u16string_view(*found) : defaultText, limit);
  // Expanding after the cut can only shorten the text, so the limit still holds.
  return table.lineBreaks ? ExpandLineBreaks(text) : std::u16string(text);
}

size_t Lookup(const TextTable& table, std::u16string_view section, std::u16string_view key,
              std::u16string_view defaultText, std::span<char16_t> out) {
  // An empty buffer has no room even for the terminator.
  if (out.empty()) return 0;
  const std::u16string text = Lookup(table, section, key, defaultText);
  // The second cut fits the caller's buffer: a 10-character buffer keeps at most 9 characters of a
  // 254-character text.
  const std::u16string_view fitted = Cut(text, out.size() - 1);
  SetFixedText(out, fitted);
  return fitted.size();
}

const TextTable& MarvouiTexts() {
  // The table is built once, on first use; its places lambda still runs on every lookup.
  static const TextTable table{[] { return install::InstalledFiles(Deliverable::MarvouiTexts); }, kMarvouiTextSize};
  return table;
}

const TextTable& MarvopiTexts() {
  // Two candidates, in order: the first installed file, then the same file name in the product
  // program folder.
  static const TextTable table{[] {
                                 return std::vector<fs::path>{
                                     install::InstalledFiles(Deliverable::MarvouiTexts).front(),
                                     install::ProductProgramFolder() / install::FileName(Deliverable::MarvouiTexts)};
                               },
                               kMarvopiTextSize};
  return table;
}

}  // namespace marvo::text
