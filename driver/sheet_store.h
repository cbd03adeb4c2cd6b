#pragma once
// The whole-sheet store: a composed N-up sheet that is to be turned by 180 degrees or mirrored is
// kept whole until its last line, then turned, mirrored and handed on in the chunks it came in.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "driver/band_hooks.h"

namespace marvo::driver {

inline constexpr size_t kSheetStoreBytes = 25165824;  // 24 MiB
inline constexpr size_t kSheetStoreChunks = 100;

class SheetStore {
 public:
  // Keeps a copy of the band. A band beyond the store's chunks or bytes drops the whole sheet
  // (false, and every later band of the sheet is refused too).
  bool Add(const BandRecord& band);

  // Ends the sheet: turns its bits as one string when `turn`, mirrors its lines when `mirror`,
  // then hands the chunks on in the order and sizes they arrived, and empties the store. False
  // when the sheet was dropped or a receiver failed.
  using Receiver = std::function<bool(const BandRecord&)>;
  bool Release(bool turn, bool mirror, const Receiver& handOn);

 private:
  struct Chunk {
    uint32_t width;
    uint32_t lines;
    uint32_t lineBytes;
  };
  void Clear();

  std::vector<uint8_t> data_;
  std::vector<Chunk> chunks_;
  bool dropped_ = false;
};

}  // namespace marvo::driver
