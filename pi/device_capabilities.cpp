/*
 * Answers the spooler's capability queries. DeviceCapability first builds a settings record from
 * the defaults for the device name and the cached locale, then merges the caller's record into it.
 * It then dispatches on the capability number. List answers are serialised little-endian through
 * Output, so each result carries both the returned count and the bytes for the caller's buffer.
 * Paper lists come from BuildPaperList; bins, resolutions and extents come from static tables.
 */
#include "pi/device_capabilities.h"

#include <algorithm>

#include "base/le.h"
#include "base/utf16.h"
#include "common/install_layout.h"
#include "common/paper_list.h"
#include "common/paper_tables.h"
#include "common/print_settings.h"
#include "common/text_table.h"
#include "pi/locale_choice.h"
#include "platform/resources.h"

namespace marvo::pi {
namespace {

// Bin names take 24 UTF-16 units per slot, which is 48 bytes for each enabled bin.
constexpr size_t kBinNameChars = 24;
// Paper names take 64 UTF-16 units per slot, which is 128 bytes for each paper.
constexpr size_t kPaperNameSlot = 64;

// Collects one capability's list as little-endian bytes; Take is called once at the end to hand
// the buffer to the answer.
class Output {
 public:
  void Word(uint16_t value) {
    bytes_.resize(bytes_.size() + 2);
    le::PutU16(bytes_, bytes_.size() - 2, value);
  }
  void Pair(int32_t a, int32_t b) {
    bytes_.resize(bytes_.size() + 8);
    le::PutI32(bytes_, bytes_.size() - 8, a);
    le::PutI32(bytes_, bytes_.size() - 4, b);
  }
  // A zero-terminated slot of `chars` characters, the text cut to chars - 1.
  void Text(std::u16string_view text, size_t chars) {
    // Example: with chars 4 and text "Tray1" it writes 'T','r','a',0, because at i = 3 the test i
    // + 1 < 4 fails. A shorter text is padded with zero words up to the full slot.
    for (size_t i = 0; i < chars; ++i) Word(i + 1 < chars && i < text.size() ? text[i] : 0);
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

CapabilityAnswer Answer(int32_t value) { return {value, {}}; }

CapabilityAnswer PaperAnswer(HANDLE printer, uint16_t capability, bool withOutput) {
  // Capabilities 16 and 29 both yield 64-unit name slots, so only these load paper names, and only
  // when a buffer was given.
  const bool names = capability == 16 || capability == 29;
  const auto list = BuildPaperList(printer, names && withOutput ? PaperNames::With : PaperNames::Without);
  // A list that cannot be built gives 0 when names were asked for with a buffer; every other case
  // gives -1.
  if (!list) return Answer(names && withOutput ? 0 : -1);
  const auto count = static_cast<int32_t>(list->size());
  if (!withOutput) return Answer(count);
  Output out;
  for (const PaperEntry& paper : *list) {
    if (capability == 2) out.Word(static_cast<uint16_t>(paper.code));
    // Sizes are divided by 100 to give the tenth-millimetre pairs that the Pairs output describes.
    if (capability == 3) out.Pair(static_cast<int32_t>(paper.width / 100), static_cast<int32_t>(paper.length / 100));
    if (names) out.Text(paper.name, kPaperNameSlot);
  }
  return {count, out.Take()};
}

CapabilityAnswer BinNames(bool withOutput) {
  // The count covers enabled bins only, and it is returned whether or not a buffer was given.
  const auto enabled = std::count_if(kBins.begin(), kBins.end(), [](const Bin& bin) { return bin.enabled; });
  if (!withOutput) return Answer(static_cast<int32_t>(enabled));
  // The names need the resource library; if it cannot be loaded the answer is 0 with no bytes.
  if (!install::LoadMarvorc()) return Answer(0);
  Output out;
  for (const Bin& bin : kBins) {
    if (!bin.enabled) continue;
    const std::u16string key = Utf8ToUtf16(bin.textKey);
    out.Text(text::Lookup(text::MarvopiTexts(), text::kMarvopiSection, key, u"tray"), kBinNameChars);
  }
  return {static_cast<int32_t>(enabled), out.Take()};
}

// Smallest (or largest) width and length over the built-in papers, in 0.1 mm: width in the low
// 16 bits, length in the high.
int32_t Extent(bool largest) {
  // pick receives a pointer to a member, finds both extremes in one pass, keeps the one asked for
  // and divides it by 10.
  auto pick = [&](auto member) {
    const auto [lo, hi] = std::minmax_element(kBuiltInPapers.begin(), kBuiltInPapers.end(),
                                              [&](const BuiltInPaper& a, const BuiltInPaper& b) { return a.*member < b.*member; });
    return ((largest ? *hi : *lo).*member) / 10;
  };
  // Example: width 2100 and length 2970 give 2100 | (2970 << 16) = 194,644,020.
  return static_cast<int32_t>(pick(&BuiltInPaper::width) | (pick(&BuiltInPaper::length) << 16));
}

}  // namespace

std::optional<Capability> FindCapability(uint16_t number) {
  const auto it = std::find_if(kCapabilities.begin(), kCapabilities.end(), [&](const Capability& c) { return c.number == number; });
  return it == kCapabilities.end() ? std::nullopt : std::optional(*it);
}

std::optional<Capability> FindCapability(std::string_view name) {
  const auto it = std::find_if(kCapabilities.begin(), kCapabilities.end(), [&](const Capability& c) { return c.name == name; });
  return it == kCapabilities.end() ? std::nullopt : std::optional(*it);
}

CapabilityAnswer DeviceCapability(HANDLE printer, std::u16string_view deviceName, uint16_t capability,
                                  bool withOutput, std::optional<std::span<const uint8_t>> record) {
  PrintSettings merged;
  InitDefaults(merged, deviceName, MetricLocale());
  // A record that fails to merge answers -1 before any capability is looked at.
  if (!MergeSettings(merged, record)) return Answer(-1);
  const DevMode& dm = merged.dm;
  switch (capability) {
    case 1: return Answer(static_cast<int32_t>(uint32_t{dm.dmFields}));
    case 2:
    case 3:
    case 16:
    // Every number listed in kCapabilities has a case in this switch; any other number falls to
    // the default and gets -1.
    case 29: return PaperAnswer(printer, capability, withOutput);
    case 4: return Answer(Extent(false));
    case 5: return Answer(Extent(true));
    // The codes are serialised even without a buffer; the bytes are simply dropped, so the count
    // is the same either way.
    case 6: {
      Output out;
      int32_t count = 0;
      for (const Bin& bin : kBins) {
        if (!bin.enabled) continue;
        out.Word(static_cast<uint16_t>(bin.code));
        ++count;
      }
      return {count, withOutput ? out.Take() : std::vector<uint8_t>{}};
    }
    case 7: return Answer(0);
    case 8: return Answer(dm.dmSize);
    case 9: return Answer(dm.dmDriverExtra);
    case 10: return Answer(dm.dmSpecVersion);
    case 11: return Answer(dm.dmDriverVersion);
    case 12: return BinNames(withOutput);
    case 13: {
      Output out;
      int32_t count = 0;
      for (const Resolution& r : kResolutions) {
        if (!r.enabled) continue;
        out.Pair(r.xDpi, r.yDpi);
        ++count;
      }
      return {count, withOutput ? out.Take() : std::vector<uint8_t>{}};
    }
    // File dependencies: the value is 0, and a buffer receives a single zero u16 (2 bytes).
    case 14: return {0, withOutput ? std::vector<uint8_t>(2, 0) : std::vector<uint8_t>{}};
    case 15: return Answer((dm.dmFields & DM_TTOPTION) ? 1 : 0);
    case 17: return Answer(270);
    case 18: return Answer(999);
    case 22: return Answer(1);
    case 26: return Answer(16);
    case 27: return Answer(1);
    case 30: return Answer(0);
    case 32: return Answer(0);
    default: return Answer(-1);
  }
}

}  // namespace marvo::pi
