/*
 * Maps one item of the printer's status record to the key, text and once flag the monitor stores
 * in [Job Information]. Multi-byte numbers come from status_record's SevenBitGroups. The local
 * helpers Format, Version and Printable shape the text.
 */
#include "lm/monitor/stored_item.h"

#include <algorithm>
#include <cstdio>

#include "lm/exchange/exchange_file.h"

namespace marvo::lm {
namespace {

namespace tag = status_record::tag;
using status_record::SevenBitGroups;

// The text is cut at 63 characters by snprintf.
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

std::optional<StoredItem> DecodeStoredItem(const status_record::Item& item) {
  namespace key = exchange::key;
  const auto p = item.payload;
  switch (item.tag) {
    case tag::kLifeCounter: return StoredItem{key::kLifeCounter, std::to_string(SevenBitGroups(p)), false};
    case tag::kTray1:
      // A tray item counts only when its second byte equals kTrayReported; otherwise nothing is
      // stored for it.
      if (p[1] != status_record::kTrayReported) return std::nullopt;
      return StoredItem{key::kTray1, std::to_string(p[0]), true};
    case tag::kEngineCount: {
      // The low 21 bits come from three 7-bit groups, and bits 4-6 of the fourth byte add bits
      // 21-23.
      const uint32_t count = SevenBitGroups(p.first(3)) | (static_cast<uint32_t>((p[3] >> 4) & 0x07) << 21);
      return StoredItem{key::kEngineCount, std::to_string(count), false};
    }
    case tag::kFirmwareVersion: return StoredItem{key::kFirmwareVer, Version(p), true};
    case tag::kMemorySize: return StoredItem{key::kMemSize, Format("%uMB", SevenBitGroups(p)), true};
    case tag::kProductDate: {
      const unsigned day = p[0] & 0x1F, month = p[1] & 0x0F, year = p[2] & 0x1F;
      // Example: day 1, month 2, year 3 gives 3*512 + 2*32 + 1 = 1601.
      return StoredItem{key::kProductDate, std::to_string(year * 512 + month * 32 + day), true};
    }
    case tag::kProductBatch: return StoredItem{key::kProductBatchNumber, std::to_string(SevenBitGroups(p)), true};
    case tag::kEngineFirmware: return StoredItem{key::kEngineFwNumber, Version(p), true};
    case tag::kTonerRemain:
      // The masked byte may be up to 127; std::min caps the stored percentage at 100.
      return StoredItem{key::kTonerRemain, std::to_string(std::min(p[0] & 0x7F, 100)), false};
    case tag::kSerialNumber: {
      std::string text{Printable(p[0]), Printable(p[1])};
      text += std::to_string(p[2]);
      text += Printable(p[3]);
      // The last four payload bytes form the number, zero-padded to six digits, e.g. 7 becomes
      // "000007".
      text += Format("%06u", SevenBitGroups(p.subspan(4, 4)));
      return StoredItem{key::kPrinterSerialNumber, text, true};
    }
    case tag::kLifeMax: return StoredItem{key::kLifeMax, std::to_string(p[0] & 0x7F), true};
    default: return std::nullopt;
  }
}

}  // namespace marvo::lm
