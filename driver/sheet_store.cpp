/*
 * Keeps a sheet's bands in one byte vector plus a size record per band, so Release can turn or
 * mirror all bits at once and slice them back out in arrival order. A drop stays set through later
 * Add calls until Release clears it and reports false.
 */
#include "driver/sheet_store.h"

#include <new>

#include "driver/band_ops.h"

namespace marvo::driver {

bool SheetStore::Add(const BandRecord& band) {
  // Computed in size_t so lines times lineBytes cannot wrap in 32 bits.
  const size_t bytes = size_t{band.lines} * band.lineBytes;
  if (dropped_ || bytes > band.bits.size() || chunks_.size() >= kSheetStoreChunks ||
      data_.size() + bytes > kSheetStoreBytes) {
    Clear();
    dropped_ = true;
    return false;
  }
  try {
    data_.insert(data_.end(), band.bits.begin(), band.bits.begin() + static_cast<ptrdiff_t>(bytes));
    chunks_.push_back({band.width, band.lines, band.lineBytes});
  } catch (const std::bad_alloc&) {
    Clear();
    dropped_ = true;
    return false;
  }
  return true;
}

bool SheetStore::Release(bool turn, bool mirror, const Receiver& handOn) {
  if (dropped_) {
    Clear();
    return false;
  }
  if (turn) Turn180(data_);
  if (mirror && !chunks_.empty()) MirrorLines(data_, chunks_.front().lineBytes);
  bool ok = true;
  size_t at = 0;
  for (const Chunk& c : chunks_) {
    const size_t bytes = size_t{c.lines} * c.lineBytes;
    ok = handOn({c.width, c.lines, c.lineBytes, std::span<uint8_t>(data_).subspan(at, bytes)}) && ok;
    at += bytes;
  }
  Clear();
  return ok;
}

void SheetStore::Clear() {
  data_ = {};
  chunks_.clear();
  dropped_ = false;
}

}  // namespace marvo::driver
