#pragma once
// What the printer can do, as applications and the spooler ask it (DrvDeviceCapabilities): papers
// and their sizes and names, bins, resolutions, copies, and the fields of the settings record.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/spooler/spooler.h"

namespace marvo::pi {

// How a capability's answer comes: only as the returned value, or also as a list written into the
// caller's buffer.
enum class CapabilityOutput {
  None,     // the value alone
  Words,    // one u16 per item (paper codes, bin codes)
  Pairs,    // two i32 per item (paper sizes in 0.1 mm, resolutions in dots per inch)
  Names24,  // one 24-character zero-terminated slot per item (bin names)
  Names64,  // one 64-character zero-terminated slot per item (paper names)
  Zero,     // one zero u16 (the file dependencies: none)
};

struct Capability {
  uint16_t number;
  std::string_view name;
  CapabilityOutput output;
};

inline constexpr std::array<Capability, 24> kCapabilities = {{
    {1, "DC_FIELDS", CapabilityOutput::None},
    {2, "DC_PAPERS", CapabilityOutput::Words},
    {3, "DC_PAPERSIZE", CapabilityOutput::Pairs},
    {4, "DC_MINEXTENT", CapabilityOutput::None},
    {5, "DC_MAXEXTENT", CapabilityOutput::None},
    {6, "DC_BINS", CapabilityOutput::Words},
    {7, "DC_DUPLEX", CapabilityOutput::None},
    {8, "DC_SIZE", CapabilityOutput::None},
    {9, "DC_EXTRA", CapabilityOutput::None},
    {10, "DC_VERSION", CapabilityOutput::None},
    {11, "DC_DRIVER", CapabilityOutput::None},
    {12, "DC_BINNAMES", CapabilityOutput::Names24},
    {13, "DC_ENUMRESOLUTIONS", CapabilityOutput::Pairs},
    {14, "DC_FILEDEPENDENCIES", CapabilityOutput::Zero},
    {15, "DC_TRUETYPE", CapabilityOutput::None},
    {16, "DC_PAPERNAMES", CapabilityOutput::Names64},
    {17, "DC_ORIENTATION", CapabilityOutput::None},
    {18, "DC_COPIES", CapabilityOutput::None},
    {22, "DC_COLLATE", CapabilityOutput::None},
    {26, "DC_PRINTRATE", CapabilityOutput::None},
    {27, "DC_PRINTRATEUNIT", CapabilityOutput::None},
    {29, "DC_MEDIAREADY", CapabilityOutput::Names64},
    {30, "DC_STAPLE", CapabilityOutput::None},
    {32, "DC_COLORDEVICE", CapabilityOutput::None},
}};

// The capability with this number or name (names compare exactly); nothing for an unknown one.
std::optional<Capability> FindCapability(uint16_t number);
std::optional<Capability> FindCapability(std::string_view name);

struct CapabilityAnswer {
  int32_t value = -1;          // what the entry point returns: a count, a value, 0 or -1
  std::vector<uint8_t> output;  // what it writes into the caller's buffer; empty when nothing
};

// Answers a capability for a settings record made of the defaults for `deviceName` merged with
// `record` (when given). `withOutput` says whether the caller gave a buffer: without one the lists
// are only counted (and paper names not loaded). -1 for an unknown capability, a record that cannot
// be merged, or a paper list that cannot be built; 0 for names with a buffer when the printer's
// resource library cannot be loaded.
CapabilityAnswer DeviceCapability(HANDLE printer, std::u16string_view deviceName, uint16_t capability,
                                  bool withOutput, std::optional<std::span<const uint8_t>> record);

}  // namespace marvo::pi
