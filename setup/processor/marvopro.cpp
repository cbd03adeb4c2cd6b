// Marvopro: the print processor the printer names. The printer's jobs are already in the printer's
// own language when they reach the spooler, so the processor's whole work is the spooler's standard
// processing of raw data; what it tells the spooler is which data types it takes: "RAW".
#include <cstdint>
#include <cstring>

#include "base/last_error.h"

namespace {

struct DATATYPES_INFO_1W {
  char16_t* pName;
};

constexpr char16_t kRaw[] = u"RAW";

}  // namespace

// Level 1: one DATATYPES_INFO_1W record followed by its name, in the caller's buffer; with a buffer
// too small, ERROR_INSUFFICIENT_BUFFER and the size needed.
extern "C" __attribute__((visibility("default"))) bool EnumPrintProcessorDatatypesW(
    const char16_t* /*name*/, const char16_t* /*processorName*/, uint32_t level, uint8_t* buffer, uint32_t size,
    uint32_t* needed, uint32_t* returned) {
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return false;
  }
  const uint32_t required = sizeof(DATATYPES_INFO_1W) + sizeof(kRaw);
  if (needed) *needed = required;
  if (returned) *returned = 0;
  if (!buffer || size < required) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  auto* record = reinterpret_cast<DATATYPES_INFO_1W*>(buffer);
  char16_t* text = reinterpret_cast<char16_t*>(buffer + sizeof(DATATYPES_INFO_1W));
  std::memcpy(text, kRaw, sizeof(kRaw));
  record->pName = text;
  if (returned) *returned = 1;
  return true;
}
