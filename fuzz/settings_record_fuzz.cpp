// Takes arbitrary bytes as a print settings record coming in from outside (an application's, a
// job's, a file given to --settings): merged into the defaults, converted into a record of the size
// its own header asks for, and copied out in the shape of another. A merged record must come out
// valid: its private part in range, so that merging the record again leaves that part as it is.
// (The public part need not be a fixed point: a collate value out of range is reset to 0 without
// marking the field, and a second merge then marks it.)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "common/print_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace marvo;
  const std::span<const uint8_t> incoming(data, size);
  PrintSettings record;
  InitDefaults(record, u"Olvane Marvo", true);
  if (MergeSettings(record, incoming)) {
    PrintSettings again = record;
    if (!MergeSettings(again, BytesOf(record))) __builtin_trap();
    if (std::memcmp(&again.priv, &record.priv, sizeof record.priv) != 0) __builtin_trap();
  }
  // Converted into a buffer of the size its own header names, capped as a caller's buffer is.
  if (const auto header = ReadHeader(incoming)) {
    std::vector<uint8_t> out(std::min<size_t>(header->TotalSize(), 1 << 16));
    if (out.size() >= kHeaderSize) {
      WriteHeader(out, *header);
      (void)ConvertCopy(incoming, out);
    }
    std::vector<uint8_t> shaped(kRecordSize);
    (void)CopyOut(record, incoming, shaped);
  }
  return 0;
}
