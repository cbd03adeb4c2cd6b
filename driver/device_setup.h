#pragma once
// Building a device state from the job's settings record, and what the device reports to the
// engine about itself.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "driver/device_state.h"
#include "platform/gdi/ddi.h"

namespace marvo::driver {

// Fills `state` from the job's record (merged over the factory defaults for `deviceName` and
// checked against the printer's papers) and the process's application flags. `caps` receives the
// device capabilities the engine is given.
void BuildDeviceState(DeviceState& state, std::optional<std::span<const uint8_t>> record,
                      std::u16string_view deviceName, HANDLE printer, GDIINFO& caps);

// The page recorder is used for the page when collated copies, reverse order, manual duplex or
// duplex copies ask for another order or repetitions.
bool PageNeedsRecorder(const DeviceState& state);

}  // namespace marvo::driver
