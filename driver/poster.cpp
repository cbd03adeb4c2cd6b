#include "driver/poster.h"

#include "driver/document.h"

namespace marvo::driver {

namespace {

// After the last band of a sheet: the page's next quarter starts as a page of its own, and the
// engine goes on drawing the same page for its bands.
bool NextPosterSheet(DeviceState& s, bool& started) {
  const uint32_t sheets = s.posterFactor * s.posterFactor;
  started = s.posterFactor > 1 && s.epPageCount % sheets != 0;
  return !started || BeginPage(s);
}

}  // namespace

void UsePosterHooks(DeviceState& s) { s.bandHooks.nextPosterSheet = NextPosterSheet; }

}  // namespace marvo::driver
