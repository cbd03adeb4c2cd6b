#pragma once
// The printer's status record: 0x7F, then items (a tag byte and a payload whose size the tag
// fixes) up to a 0x00 tag; the first item is the printer state (tag 0x40). Numbers travel in 7-bit
// groups, lowest group first. This file knows the layout; what the monitor makes of a record
// (stores, posts, the error choice) is in the pacing code.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace marvo::lm {

constexpr size_t kStatusRecordSize = 64;
constexpr uint8_t kStatusRecordStart = 0x7F;

namespace tag {
constexpr uint8_t kState = 0x40;
constexpr uint8_t kLifeCounter = 0x41;
constexpr uint8_t kTray1 = 0x42;
constexpr uint8_t kEngineCount = 0x44;
constexpr uint8_t kFirmwareVersion = 0x45;
constexpr uint8_t kMemorySize = 0x46;
constexpr uint8_t kProductDate = 0x47;
constexpr uint8_t kProductBatch = 0x48;
constexpr uint8_t kEngineFirmware = 0x49;
constexpr uint8_t kTonerRemain = 0x50;
constexpr uint8_t kSerialNumber = 0x51;
constexpr uint8_t kLifeMax = 0x52;
constexpr uint8_t kPage = 0x71;
constexpr uint8_t kPaper = 0x73;
constexpr uint8_t kJobMemory = 0x74;
constexpr uint8_t kAfterPaper = 0x75;
constexpr uint8_t kLastError = 0x3F;
constexpr uint8_t kNoDetailError = 0x30;
}  // namespace tag

// Printer state bytes (payload of the state item).
namespace state {
constexpr uint8_t kWakeup = 0x82;
constexpr uint8_t kReady = 0x83;
constexpr uint8_t kPrinting = 0x84;
constexpr uint8_t kSleep = 0x85;
constexpr uint8_t kJobCancel = 0x86;
constexpr uint8_t kError = 0x89;
constexpr uint8_t kErrorAlt = 0x8A;
}  // namespace state

// Job memory item values.
constexpr uint8_t kJobMemoryEmpty = 0x80;
constexpr uint8_t kJobMemoryFull = 0x81;
// Error 7 with this detail is the toner-low warning, not an error.
constexpr uint8_t kTonerLowCode = 7;
constexpr uint8_t kTonerLowDetail = 0x81;

size_t PayloadSize(uint8_t tag);

struct StatusItem {
  uint8_t tag = 0;
  std::span<const uint8_t> payload;
};
// The items from byte 1 up to the end tag; a truncated last item is left out.
std::vector<StatusItem> StatusItems(std::span<const uint8_t> record);

uint32_t SevenBitGroups(std::span<const uint8_t> bytes);

// What an item stores in [Job Information]: the key, its text, and whether it is written once per
// job or with every record. Nothing for items that store nothing here (state, errors, page, paper,
// job memory, the rest) and for a tray item whose second byte is not 0x81.
struct StoredItem {
  const char* key;
  std::string text;
  bool once;
};
std::optional<StoredItem> DecodeStoredItem(const StatusItem& item);

}  // namespace marvo::lm
