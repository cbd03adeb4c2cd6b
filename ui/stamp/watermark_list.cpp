/*
 * Converts text watermark definitions to and from their "|"-separated string form and to the
 * settings record, and reads and writes both watermark lists through profile::Read and
 * profile::Write, one key at a time. Read rebuilds `texts` with the none entry first and fills
 * `bitmaps` slots by section number. WriteTexts always rewrites the fixed Item0 and then entries 1
 * onward; WriteBitmaps renumbers the filled slots without gaps and writes the count last.
 * BitmapBitsPerPixel checks a BMP file's header before it is accepted as a watermark.
 */
#include "ui/stamp/watermark_list.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/le.h"
#include "base/utf16.h"
#include "platform/profile.h"
#include "ui/ui_text.h"

namespace marvo::ui {
namespace {

constexpr std::u16string_view kTextSection = u"Watermarks";
constexpr std::u16string_view kBitmapSection = u"OverlayFiles";
constexpr std::u16string_view kCount = u"NumberOfItems";

std::u16string Cut(std::u16string_view text, size_t limit) { return std::u16string(text.substr(0, limit)); }

// The leading whole number of a field, as the C library reads one (0 when there is none).
int32_t Integer(const std::u16string& field) {
  // Example: "  -42px" gives -42, "abc" gives 0; digits saturate at INT32_MAX, so a long number
  // reads as 2147483647 or its negative.
  size_t i = 0;
  while (i < field.size() && field[i] == u' ') ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == u'-' || field[i] == u'+')) negative = field[i++] == u'-';
  int64_t value = 0;
  for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i) value = std::min<int64_t>(value * 10 + (field[i] - u'0'), INT32_MAX);
  return static_cast<int32_t>(negative ? -value : value);
}

std::u16string Number(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

int32_t ReadCount(const std::filesystem::path& file, std::u16string_view section) {
  const auto value = profile::Read(file, section, kCount);
  // A missing count reads as 1, meaning only the none entry; the count always includes that entry.
  const int32_t n = value ? Integer(*value) : 1;
  return std::clamp<int32_t>(n, 1, static_cast<int32_t>(kMaxWatermarks));
}

std::u16string Section(std::u16string_view prefix, size_t i) { return std::u16string(prefix) + Number(static_cast<int64_t>(i)); }

WatermarkDefinition NoneEntry() {
  WatermarkDefinition none;
  // The none entry's name comes from the UI text and its other fields keep the struct defaults.
  none.name = UiText(u"STAMP_TEXTWM_EMPTY_NAME");
  none.text.clear();
  return none;
}

}  // namespace

WatermarkDefinition ParseDefinition(std::u16string_view value) {
  std::vector<std::u16string> fields;
  // The loop runs one past the last separator so the final field is taken; for an empty string no
  // fields are found and every field reads as 0 or empty.
  for (size_t start = 0; start <= value.size();) {
    const size_t end = std::min(value.find(u'|', start), value.size());
    if (end > start) fields.emplace_back(value.substr(start, end - start));
    start = end + 1;
  }
  auto field = [&](size_t i) -> std::optional<std::u16string> {
    return i < fields.size() ? std::optional(fields[i]) : std::nullopt;
  };
  auto integer = [&](size_t i) { return field(i) ? Integer(*field(i)) : 0; };
  WatermarkDefinition d;
  d.reserved1 = integer(0);
  d.text = Cut(field(1).value_or(u""), 31);
  d.density = integer(2);
  d.face = Cut(field(3).value_or(u""), 33);
  // Example: "|0|Hi|25|Arial|500" gives size 288; without a fifth field the size is 0, not the
  // struct default of 72.
  d.size = field(4) ? std::clamp(integer(4), 12, 288) : 0;
  d.reserved6 = integer(5);
  d.reserved7 = std::clamp(integer(6), -10, 10);
  d.reserved8 = std::clamp(integer(7), -10, 10);
  d.style = integer(8);
  d.angleMode = integer(9);
  d.angle = integer(10) > 360 ? 0 : integer(10);
  return d;
}

std::u16string FormatDefinition(const WatermarkDefinition& d) {
  std::u16string out;
  // Each field is preceded by "|", so the text "Draft" with the other defaults becomes
  // "|0|Draft|25|Arial|72|0|0|0|0|3|45"; ParseDefinition skips the empty field before the leading
  // "|".
  for (const std::u16string& f : {Number(d.reserved1), d.text, Number(d.density), d.face, Number(d.size), Number(d.reserved6),
                                  Number(d.reserved7), Number(d.reserved8), Number(d.style), Number(d.angleMode), Number(d.angle)}) {
    out += u'|';
    out += f;
  }
  return out;
}

void CopyToRecord(const WatermarkDefinition& d, bool none, TextWatermark& out) {
  out.name.Set(none ? u"" : d.name);
  out.text.Set(none ? u"" : d.text);
  // Numbers are narrowed to int16_t, so values outside its range do not survive the copy.
  out.density = static_cast<int16_t>(d.density);
  out.faceName.Set(d.face);
  out.fontSize = static_cast<int16_t>(d.size);
  out.style = static_cast<int16_t>(d.style);
  out.angle = static_cast<int16_t>(d.angle);
}

bool Names(const TextWatermark& r, const WatermarkDefinition& d) {
  // The reserved values and the angle mode are not compared, so definitions differing only there
  // match the same record.
  return r.name.Text() == d.name && r.text.Text() == d.text && int16_t{r.density} == d.density && r.faceName.Text() == d.face &&
         int16_t{r.fontSize} == d.size && int16_t{r.style} == d.style && int16_t{r.angle} == d.angle;
}

WatermarkList::WatermarkList(std::filesystem::path file) : file_(std::move(file)) {}

void WatermarkList::Read() {
  // Entry 0 is always rebuilt from the UI text; the file's own Item0 section is never read.
  texts = {NoneEntry()};
  const int32_t n = ReadCount(file_, kTextSection);
  // Sections Item1 to Item(n-1) are read; a missing section gives a definition parsed from an
  // empty string.
  for (int32_t i = 1; i < n; ++i) {
    const std::u16string section = Section(u"Item", static_cast<size_t>(i));
    WatermarkDefinition d = ParseDefinition(profile::Read(file_, section, u"Watermark").value_or(u""));
    d.name = Cut(profile::Read(file_, section, u"Name").value_or(u""), 31);
    texts.push_back(std::move(d));
  }
  // Clears every slot, so slots whose sections are missing or incomplete stay empty.
  bitmaps = {};
  const int32_t m = ReadCount(file_, kBitmapSection);
  for (int32_t i = 1; i < m; ++i) {
    const std::u16string section = Section(u"OverlayItem", static_cast<size_t>(i));
    const auto name = profile::Read(file_, section, u"Name");
    const auto path = profile::Read(file_, section, u"FullPathName");
    if (name && path && !name->empty() && !path->empty()) {
      // The slot index is the section number, so a skipped section leaves a gap that WriteBitmaps
      // later closes.
      bitmaps[static_cast<size_t>(i)] = BitmapWatermark{*name, std::filesystem::path(Utf16ToUtf8(Cut(*path, 259)))};
    }
  }
}

bool WatermarkList::WriteTexts() const {
  // Entries past the twentieth, none entry included, are not written.
  const size_t count = std::min(texts.size(), kMaxWatermarks);
  bool ok = profile::Write(file_, kTextSection, kCount, Number(static_cast<int64_t>(std::max<size_t>(count, 1))));
  // Item0 is rewritten with fixed values whatever entry 0 holds.
  ok = ok && profile::Write(file_, u"Item0", u"Name", u"(none)") && profile::Write(file_, u"Item0", u"Watermark", u"");
  // Writing stops at the first key that fails.
  for (size_t i = 1; ok && i < count; ++i) {
    const std::u16string section = Section(u"Item", i);
    ok = profile::Write(file_, section, u"Name", Cut(texts[i].name, 31)) &&
         profile::Write(file_, section, u"Watermark", Cut(FormatDefinition(texts[i]), 255));
  }
  return ok;
}

bool WatermarkList::WriteBitmaps() const {
  size_t written = 0;
  bool ok = true;
  // Filled slots are renumbered from 1: with slots 1 and 3 filled, OverlayItem1 and OverlayItem2
  // are written and the count is 3.
  for (size_t slot = 1; ok && slot < bitmaps.size(); ++slot) {
    if (!bitmaps[slot]) continue;
    const std::u16string section = Section(u"OverlayItem", ++written);
    ok = profile::Write(file_, section, u"Name", bitmaps[slot]->name) &&
         profile::Write(file_, section, u"FullPathName", Cut(Utf8ToUtf16(bitmaps[slot]->path.string()), 259));
  }
  return ok && profile::Write(file_, kBitmapSection, kCount, Number(static_cast<int64_t>(written + 1)));
}

std::optional<uint16_t> BitmapBitsPerPixel(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad() || bytes.size() <= 54 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  // The BMP header's file-size field at byte 2 must equal the bytes actually read; the bits per
  // pixel sit at byte 28.
  if (le::U32(bytes, 2) != bytes.size()) return std::nullopt;
  return le::U16(bytes, 28);
}

}  // namespace marvo::ui
