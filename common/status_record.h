#pragma once
// The printer's status record, as the printer sends it and the language monitor, the printer
// simulator and the tests read and build it: 0x7F, then items (a tag byte and a payload whose size
// the tag fixes) up to a 0x00 tag; the first item is the printer state (tag 0x40). Numbers travel in
// 7-bit groups, lowest group first. This file knows the layout; what the monitor makes of a record
// is in the monitor.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace marvo::status_record {

inline constexpr size_t kSize = 64;  // the most a status read returns
inline constexpr uint8_t kStart = 0x7F;
inline constexpr uint8_t kEnd = 0x00;

namespace tag {
// Tags 0x01 to 0x3F are errors: the tag is the error code, its one payload byte the detail, except
// 0x30, which has none.
constexpr uint8_t kFirstError = 0x01;
constexpr uint8_t kLastError = 0x3F;
constexpr uint8_t kNoDetailError = 0x30;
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
constexpr uint8_t kJobMemoryInUse = 0x82;  // neither empty nor full
// The second byte of a tray item that reports the tray.
constexpr uint8_t kTrayReported = 0x81;
// Error 7 with this detail is the toner-low warning, not an error.
constexpr uint8_t kTonerLowCode = 7;
constexpr uint8_t kTonerLowDetail = 0x81;

size_t PayloadSize(uint8_t tag);

struct Item {
  uint8_t tag = 0;
  std::span<const uint8_t> payload;
};
// The items from byte 1 up to the end tag; a truncated last item is left out.
std::vector<Item> Items(std::span<const uint8_t> record);

// The value of 7-bit groups, lowest first; groups beyond the value's 32 bits are dropped.
uint32_t SevenBitGroups(std::span<const uint8_t> bytes);

// A record built item by item, as the printer sends it: Builder(state::kReady).Error(33, 0x83)
// .Number(tag::kPage, 3, 2).Bytes().
class Builder {
 public:
  explicit Builder(uint8_t printerState);
  Builder& Item(uint8_t tag, std::initializer_list<uint8_t> payload);
  Builder& Item(uint8_t tag, std::span<const uint8_t> payload);
  Builder& Error(uint8_t code, uint8_t detail) { return Item(code, {detail}); }
  // `value` in `groups` 7-bit groups, lowest first.
  Builder& Number(uint8_t tag, uint32_t value, int groups);
  // The record with its end tag.
  std::vector<uint8_t> Bytes() const;

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace marvo::status_record
