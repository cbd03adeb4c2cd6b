#pragma once
// Pages through the page recorder: storing a page's raster as it is drawn, and replaying the
// stored pages at the document's end in the order collation, reverse order and duplex ask for.
#include <cstdint>
#include <vector>

#include "driver/device_state.h"

namespace marvo::driver {

// Gives the band pipeline the recorder as the receiver of recorded pages.
void UseRecorderHooks(DeviceState& state);

// Starts a recorded page: makes the recorder when the document has none yet.
bool BeginRecordedPage(DeviceState& state);

// One element of a replay: a stored page (1-based), an empty page, or the manual-duplex pause.
struct ReplayItem {
  enum Kind { Page, Blank, Pause } kind;
  uint32_t page = 0;
  uint32_t copies = 1;  // the copies the printer makes of it
  bool operator==(const ReplayItem&) const = default;
};

struct ReplayRequest {
  uint32_t pages = 0;  // stored pages to replay
  uint32_t copies = 1;
  bool collate = false;
  bool reverse = false;
  uint32_t duplexMode = 0;
};

// The replay of the stored pages, in order.
std::vector<ReplayItem> PlanReplay(const ReplayRequest& request);

// Replays the document's stored pages into the job stream and closes the recorder. False when a
// page could not be read or written in full.
bool ReplayRecordedPages(DeviceState& state);

}  // namespace marvo::driver
