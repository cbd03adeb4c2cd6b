#pragma once
#include <cstdint>

namespace marvo::driver {

// The minutes the sleep time record carries, from the "Sleep Time" key of the settings command
// file: the settings page stores a choice code there, not minutes. 0 when the key is missing.
uint8_t SleepTimeMinutes();

}  // namespace marvo::driver
