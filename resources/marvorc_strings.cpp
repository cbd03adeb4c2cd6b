// The string table of the printer's resource library: the display names of the built-in papers
// (read into 32-character buffers, so at most 31 characters each) and the layout-conflict messages
// with their caption (read into 64 and 256 characters).
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/resources.h"

namespace {

struct Entry {
  uint32_t id;
  std::u16string_view text;
};

constexpr auto kStrings = std::to_array<Entry>({
    {1202, u"Letter"},
    {1203, u"A4"},
    {1204, u"Legal"},
    {1205, u"A5"},
    {1206, u"JIS B5"},
    {1211, u"Japanese Postcard"},
    {1214, u"Big 32K"},
    {1215, u"Big 16K"},
    {1218, u"Executive"},
    {1219, u"Statement"},
    {1220, u"Monarch Envelope"},
    {1221, u"DL Envelope"},
    {1222, u"C5 Envelope"},
    {1223, u"No. 10 Envelope"},
    {1225, u"A6"},
    {1226, u"ISO B5"},
    {1239, u"32K"},
    {1240, u"16K"},
    {1248, u"Folio"},
    {1249, u"Oficio"},
    {1250, u"C6 Envelope"},
    {1251, u"ZL Envelope"},
    {1252, u"B6 Envelope"},
    {1253, u"B6"},

    {2008, u"Layout settings conflict"},
    {2010,
     u"Several pages per sheet, poster printing and duplex layout cannot be combined. "
     u"Please choose only one of them."},
    {2011,
     u"Several pages per sheet and poster printing print at a scale of 100 percent. "
     u"Please set the scale to 100 or choose 1 page per sheet."},
    {2012, u"Duplex layout prints at a scale of 100 percent. Please set the scale to 100 or turn off duplex layout."},
    {2023, u"Duplex layout needs two-sided printing. Please turn on two-sided printing or turn off duplex layout."},
});

constexpr bool Valid() {
  for (size_t i = 0; i < kStrings.size(); ++i) {
    if (i > 0 && kStrings[i - 1].id >= kStrings[i].id) return false;          // sorted for bisection
    if (kStrings[i].id < 2000 && kStrings[i].text.size() > 31) return false;  // paper names
    if (kStrings[i].id == 2008 && kStrings[i].text.size() > 63) return false;  // caption
    if (kStrings[i].text.size() > 255) return false;                            // messages
  }
  return true;
}
static_assert(Valid(), "strings sorted by identifier and short enough for the buffers they are read into");

}  // namespace

extern "C" __attribute__((visibility("default"))) const char16_t* MarvoResourceString(uint32_t id) {
  const auto it = std::lower_bound(kStrings.begin(), kStrings.end(), id,
                                   [](const Entry& entry, uint32_t wanted) { return entry.id < wanted; });
  // Every text is a zero-terminated literal, so its view's data is a C string.
  return it != kStrings.end() && it->id == id ? it->text.data() : nullptr;
}

static_assert(std::is_same_v<decltype(&MarvoResourceString), ResourceStringEntry>);
