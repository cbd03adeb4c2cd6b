/*
 * Converts exchange-file values to and from text. The printer name is stored as fixed four-digit
 * hex groups ended by "0000", and the document name as unpadded hex groups. Paper codes are turned
 * into display names. ReadPrinterName reads through profile::Read and retries while the value does
 * not yet look whole.
 */
#include "lm/exchange/exchange_codec.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <thread>

#include "platform/profile.h"
#include "lm/exchange/exchange_file.h"

namespace marvo::exchange {

// "P1" gives "0050-0031-0000".
std::string EncodePrinterName(std::u16string_view name, HexCase hexCase) {
  const char* format = hexCase == HexCase::Upper ? "%04X-" : "%04x-";
  std::string out;
  out.reserve(name.size() * 5 + 4);
  char group[8];
  for (char16_t unit : name) {
    // An 8-byte buffer holds the longest group, "FFFF-", and its terminator.
    std::snprintf(group, sizeof group, format, static_cast<unsigned>(unit));
    out += group;
  }
  return out + "0000";
}

namespace {
// The value of hexadecimal digits of either case (no sign, no prefix); nothing for anything else.
std::optional<unsigned> ParseHex(std::string_view digits) {
  unsigned value = 0;
  if (digits.empty()) return std::nullopt;
  // Base 16 accepts either case; the end check rejects trailing characters.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}
}  // namespace

std::optional<std::u16string> DecodePrinterName(std::string_view value) {
  // The shortest length taken is 19 (three groups and "0000"), so names of one or two code units
  // decode as nothing.
  if (value.size() <= 17 || !value.ends_with("0000")) return std::nullopt;
  const size_t groups = (value.size() - 4) / 5;
  // The length must be whole groups plus the terminator: 19 gives 3 groups, while 20 is refused.
  if (groups * 5 + 4 != value.size()) return std::nullopt;
  std::u16string name;
  for (size_t i = 0; i < groups; ++i) {
    const std::string_view group = value.substr(i * 5, 5);
    // A group is parsed only when its fifth character is a hyphen; four hex digits always fit a
    // char16_t.
    const auto unit = group[4] == '-' ? ParseHex(group.substr(0, 4)) : std::nullopt;
    if (!unit) return std::nullopt;
    name += static_cast<char16_t>(*unit);
  }
  return name;
}

std::optional<std::u16string> ReadPrinterName(const std::filesystem::path& file) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Only the second and third reads are preceded by a 50 ms pause.
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto value = profile::Read(file, Utf8ToUtf16(kPrinterInformation), Utf8ToUtf16(key::kPrinterName));
    if (!value) continue;
    const std::string text = Utf16ToUtf8(*value);
    // A missing or unfinished value is retried. A value that looks whole is decoded once and its
    // result is returned, even when decoding fails.
    if (text.size() > 17 && text.ends_with("0000")) return DecodePrinterName(text);
  }
  return std::nullopt;
}

std::string EncodeDocName(std::u16string_view name) {
  std::string out;
  char group[8];
  for (char16_t unit : name) {
    // No padding: "Ab" gives "41-62-".
    std::snprintf(group, sizeof group, "%X-", static_cast<unsigned>(unit));
    out += group;
  }
  return out;
}

std::optional<std::u16string> DecodeDocName(std::string_view value) {
  std::u16string name;
  while (!value.empty()) {
    // Without a further hyphen, the rest of the value is the last group.
    const size_t hyphen = value.find('-');
    const std::string_view digits = value.substr(0, hyphen);
    // An empty group (as in "--") or one of more than four digits makes the whole value fail.
    const auto unit = digits.size() <= 4 ? ParseHex(digits) : std::nullopt;
    if (!unit) return std::nullopt;
    // A zero unit ends the name and any later groups are ignored, so "0000-" reads as empty.
    if (*unit == 0) break;
    name += static_cast<char16_t>(*unit);
    if (hyphen == std::string_view::npos) break;
    value.remove_prefix(hyphen + 1);
  }
  return name;
}

std::string_view PaperSizeName(int code) {
  static constexpr std::array<std::string_view, 29> kNames = {
      "Custom",  "A4",        "Letter", "Legal-13", "Legal",       "JIS B5",      "Enve.Monarch",
      "Enve.DL", "Enve.C5",   "Enve.Com-10", "Youkei Size4", "A5", "Postcard",   "Choukei Size3",
      "16K",     "big16K",    "32K",    "big 32K",  "",            "A6",          "ISO B5",
      "Executive", "Folio",   "Oficio", "Statement", "C6 Env",     "ZL",          "B6 Env",
      "B6"};
  // Codes map to the table at code - 128; 146 lands on the empty entry and is reported as
  // "Unknown" instead.
  if (code < 128 || code > 156 || code == 146) return "Unknown";
  return kNames[static_cast<size_t>(code - 128)];
}

std::string_view PaperTypeName(int code) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "Plain", "Transparency", "Thick", "Envelope", "Card Stock", "Preprinted", "Recycled", "Vellum", "Label"};
  if (code < 128 || code > 136) return "Unknow";
  return kNames[static_cast<size_t>(code - 128)];
}

}  // namespace marvo::exchange
