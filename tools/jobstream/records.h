#pragma once
// What each control frame of the job stream is called and which fields its payload holds.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marvo::jobstream {

// "page setup record", ...; "record 0x.." for a command the stream does not use.
std::string RecordLabel(uint8_t command);

// The named payload fields of a whole frame (little-endian, unsigned).
std::vector<std::pair<std::string, int64_t>> DecodeFields(std::span<const uint8_t> frame);

// A text element as a person reads it: ESC as <ESC>, line ends as \r and \n.
std::string PrintableText(std::string_view text);

}  // namespace marvo::jobstream
