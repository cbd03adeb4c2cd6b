#pragma once
// What the monitor stores in [Job Information] of the exchange file for an item of the printer's
// status record.
#include <optional>
#include <string>

#include "common/status_record.h"

namespace marvo::lm {

// The key, its text, and whether it is written once per job or with every record. Nothing for
// items that store nothing here (state, errors, page, paper, job memory, the rest) and for a tray
// item whose second byte is not 0x81.
struct StoredItem {
  const char* key;
  std::string text;
  bool once;
};
std::optional<StoredItem> DecodeStoredItem(const status_record::Item& item);

}  // namespace marvo::lm
