#pragma once
// Which recorded page's dot count goes with the next replayed page. The page recorder keeps one
// count per stored page in storing order; the replay walks them forwards, backwards, or - for
// manual duplex - two at a time (one side of every sheet, then the other), once per copy.
#include <cstdint>
#include <vector>

namespace marvo::driver {

struct ReplayOrder {
  bool manualDuplex = false;
  bool reverse = false;
  bool collate = false;
  uint32_t copies = 1;  // the public copies count, for manual duplex
};

class ReplayCursor {
 public:
  ReplayCursor(std::vector<uint64_t> counts, ReplayOrder order);

  // The count of the next replayed page; 0 when nothing was recorded.
  uint64_t Next();

 private:
  uint64_t NextSingle();
  uint64_t NextManualDuplex();

  std::vector<uint64_t> counts_;
  ReplayOrder order_;
  int64_t forward_ = 0;
  int64_t backward_;
  bool upward_ = true;
  uint32_t copiesLeft_;
};

}  // namespace marvo::driver
