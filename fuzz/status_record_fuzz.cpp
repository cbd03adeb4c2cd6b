// Reads arbitrary bytes as the printer's status record, as the language monitor does with what the
// port returns: its items, the numbers in 7-bit groups and the values kept in the exchange file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/status_record.h"
#include "lm/monitor/stored_item.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace sr = marvo::status_record;
  for (const sr::Item& item : sr::Items(std::span(data, size))) {
    if (item.payload.size() != sr::PayloadSize(item.tag)) __builtin_trap();  // an item is always whole
    (void)sr::SevenBitGroups(item.payload);
    (void)marvo::lm::DecodeStoredItem(item);
  }
  return 0;
}
