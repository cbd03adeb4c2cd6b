/*
 * Splits a status record into tagged items and turns the items the monitor stores into
 * exchange-file text. PayloadSize fixes each tag's payload length, and StatusItems walks the
 * record with it. DecodeStoredItem formats an item's payload, with SevenBitGroups assembling
 * multi-byte numbers.
 */
#include "lm/monitor/status_record.h"

#include <algorithm>
#include <cstdio>

#include "lm/exchange/exchange_file.h"

namespace marvo::lm {
namespace {

// snprintf cuts the text at 63 characters; every format used here is far shorter.
std::string Format(const char* format, auto... values) {
  char text[64];
  std::snprintf(text, sizeof(text), format, values...);
  return text;
}

// "a.b.c.d" of the second byte's low and high nibble, then the first byte's.
std::string Version(std::span<const uint8_t> p) {
  return Format("%u.%u.%u.%u", p[1] & 0x0Fu, p[1] >> 4, p[0] & 0x0Fu, p[0] >> 4);
}

// A printer byte shown as a character; control bytes become '?' so that they cannot break the
// exchange file's lines.
char Printable(uint8_t b) { return b < 0x20 || b == 0x7F ? '?' : static_cast<char>(b); }

}  // namespace

size_t PayloadSize(uint8_t t) {
  // Tags 0x01 to 0x3F are error items with one detail byte, except 0x30, which carries none.
  if (t >= 0x01 && t <= tag::kLastError) return t == tag::kNoDetailError ? 0 : 1;
  switch (t) {
    case tag::kState: return 1;
    case tag::kLifeCounter: return 3;
    case tag::kTray1: return 2;
    case tag::kEngineCount: return 4;
    case tag::kFirmwareVersion: return 2;
    case tag::kMemorySize: return 2;
    case tag::kProductDate: return 3;
    case tag::kProductBatch: return 2;
    case tag::kEngineFirmware: return 2;
    case tag::kTonerRemain: return 1;
    case tag::kSerialNumber: return 8;
    case tag::kLifeMax: return 1;
    case 0x70: case 0x72: case tag::kJobMemory: case tag::kAfterPaper: return 1;
    case tag::kPage: case tag::kPaper: return 2;
    // An unknown tag has no payload, so the walk steps over it one byte at a time.
    default: return 0;
  }
}

std::vector<StatusItem> StatusItems(std::span<const uint8_t> record) {
  std::vector<StatusItem> items;
  // Starts at 1 to skip the 0x7F start byte, which is not checked here.
  size_t pos = 1;
  while (pos < record.size() && record[pos] != 0x00) {
    const uint8_t t = record[pos];
    const size_t size = PayloadSize(t);
    // A payload running past the end stops the walk, and the partial item is dropped.
    if (pos + 1 + size > record.size()) break;
    items.push_back({t, record.subspan(pos + 1, size)});
    pos += 1 + size;
  }
  return items;
}

uint32_t SevenBitGroups(std::span<const uint8_t> bytes) {
  uint32_t value = 0;
  // Bit 7 of each byte is dropped, and byte i fills bits 7i up. Example: {0x05, 0x01} gives 5 |
  // 1<<7 = 133. Callers here pass at most four bytes.
  for (size_t i = 0; i < bytes.size(); ++i) value |= static_cast<uint32_t>(bytes[i] & 0x7F) << (7 * i);
  return value;
}

std::optional<StoredItem> DecodeStoredItem(const StatusItem& item) {
  namespace key = exchange::key;
  // Each case indexes only within the payload size PayloadSize gives its tag.
  const auto p = item.payload;
  switch (item.tag) {
    case tag::kLifeCounter: return StoredItem{key::kLifeCounter, std::to_string(SevenBitGroups(p)), false};
    case tag::kTray1:
      // A tray item whose second byte is not 0x81 stores nothing.
      if (p[1] != 0x81) return std::nullopt;
      return StoredItem{key::kTray1, std::to_string(p[0]), true};
    case tag::kEngineCount: {
      // Three groups give bits 0-20, and bits 4-6 of the fourth byte become bits 21-23. Example:
      // p[3] = 0x30 adds 3 << 21 = 6291456.
      const uint32_t count = SevenBitGroups(p.first(3)) | (static_cast<uint32_t>((p[3] >> 4) & 0x07) << 21);
      return StoredItem{key::kEngineCount, std::to_string(count), false};
    }
    case tag::kFirmwareVersion: return StoredItem{key::kFirmwareVer, Version(p), true};
    case tag::kMemorySize: return StoredItem{key::kMemSize, Format("%uMB", SevenBitGroups(p)), true};
    case tag::kProductDate: {
      // The date packs as year*512 + month*32 + day. Example: day 15, month 6, year 23 gives 11776
      // + 192 + 15 = 11983.
      const unsigned day = p[0] & 0x1F, month = p[1] & 0x0F, year = p[2] & 0x1F;
      return StoredItem{key::kProductDate, std::to_string(year * 512 + month * 32 + day), true};
    }
    case tag::kProductBatch: return StoredItem{key::kProductBatchNumber, std::to_string(SevenBitGroups(p)), true};
    case tag::kEngineFirmware: return StoredItem{key::kEngineFwNumber, Version(p), true};
    case tag::kTonerRemain:
      // The 7-bit value can reach 127, so it is capped at 100.
      return StoredItem{key::kTonerRemain, std::to_string(std::min(p[0] & 0x7F, 100)), false};
    case tag::kSerialNumber: {
      // The text is two characters, the third byte in decimal, one character, then a six-digit
      // zero-padded number. Example: 'A', 'B', 3, 'C' and 42 give "AB3C000042".
      std::string text{Printable(p[0]), Printable(p[1])};
      text += std::to_string(p[2]);
      text += Printable(p[3]);
      text += Format("%06u", SevenBitGroups(p.subspan(4, 4)));
      return StoredItem{key::kPrinterSerialNumber, text, true};
    }
    case tag::kLifeMax: return StoredItem{key::kLifeMax, std::to_string(p[0] & 0x7F), true};
    default: return std::nullopt;
  }
}

}  // namespace marvo::lm
