/*
 * Reads and builds the status record: PayloadSize fixes each tag's payload length, Items walks the
 * bytes with it, SevenBitGroups decodes numbers, and Builder appends items after the start and
 * state bytes.
 */
#include "common/status_record.h"

namespace marvo::status_record {

size_t PayloadSize(uint8_t t) {
  // Every error tag has one detail byte except the no-detail error; unknown tags get size 0, so
  // Items steps over them as bare tags.
  if (t >= tag::kFirstError && t <= tag::kLastError) return t == tag::kNoDetailError ? 0 : 1;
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
    case 0x70:
    case 0x72:
    case tag::kJobMemory:
    case tag::kAfterPaper: return 1;
    case tag::kPage:
    case tag::kPaper: return 2;
    default: return 0;
  }
}

std::vector<Item> Items(std::span<const uint8_t> record) {
  std::vector<Item> items;
  // Starts at 1 to skip the start byte, which is not checked; the walk stops at the end tag, the
  // end of the bytes, or an item whose payload would run past them.
  size_t pos = 1;
  while (pos < record.size() && record[pos] != kEnd) {
    const uint8_t t = record[pos];
    const size_t size = PayloadSize(t);
    if (pos + 1 + size > record.size()) break;
    items.push_back({t, record.subspan(pos + 1, size)});
    pos += 1 + size;
  }
  return items;
}

uint32_t SevenBitGroups(std::span<const uint8_t> bytes) {
  uint32_t value = 0;
  // Groups past the 32 bits of the value would shift out of it (undefined): they are dropped.
  for (size_t i = 0; i < bytes.size() && 7 * i < 32; ++i) value |= static_cast<uint32_t>(bytes[i] & 0x7F) << (7 * i);
  return value;
}

Builder::Builder(uint8_t printerState) : bytes_{kStart, tag::kState, printerState} {}

Builder& Builder::Item(uint8_t t, std::initializer_list<uint8_t> payload) {
  return Item(t, std::span<const uint8_t>(payload.begin(), payload.size()));
}

Builder& Builder::Item(uint8_t t, std::span<const uint8_t> payload) {
  bytes_.push_back(t);
  bytes_.insert(bytes_.end(), payload.begin(), payload.end());
  return *this;
}

Builder& Builder::Number(uint8_t t, uint32_t value, int groups) {
  bytes_.push_back(t);
  // Bits of `value` beyond the asked groups are dropped: 300 in 2 groups gives 0x2C, 0x02.
  for (int i = 0; i < groups; ++i) bytes_.push_back(static_cast<uint8_t>((value >> (7 * i)) & 0x7F));
  return *this;
}

std::vector<uint8_t> Builder::Bytes() const {
  // Copies the bytes, so the builder can keep adding items after this call.
  std::vector<uint8_t> record = bytes_;
  record.push_back(kEnd);
  return record;
}

}  // namespace marvo::status_record
