#pragma once
// Poster printing: each logical page is drawn twice its size and printed on 2 x 2 sheets, one
// quarter each (top left, top right, bottom left, bottom right), every sheet a page of its own.
#include "driver/device_state.h"

namespace marvo::driver {

// Gives the band pipeline the poster's next-sheet step.
void UsePosterHooks(DeviceState& state);

}  // namespace marvo::driver
