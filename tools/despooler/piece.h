#pragma once
// Where to end a buffer of job data handed to the language monitor. The monitor finds control
// frames (0x0B, length 4..18, command, parameters, checksum) only inside one buffer, so a buffer
// that ends inside a frame would hide it and the monitor would not pause where the job asks it to.
#include <cstddef>
#include <cstdint>
#include <span>

namespace marvo::despooler {

// The length of the longest front part of `data` that ends in no frame cut in two: the whole of it
// when it is the end of the job (`last`) or when no frame can start in its last 17 bytes; otherwise
// it stops before the earliest 0x0B whose frame would run past the end. When cutting would leave
// nothing, the whole buffer goes (a buffer of nothing but frame starts is raster data, where the
// monitor looks for no frames).
size_t UncutLength(std::span<const uint8_t> data, bool last);

}  // namespace marvo::despooler
