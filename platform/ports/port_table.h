#pragma once
// The machine's port table: which target (see port_target.h) each port name is bound to. Port names
// compare without case. Kept in "ports.ini" beside the spool folder, which only the spooler's owner
// may change, because a target decides where print data goes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvo::ports {

std::filesystem::path PortTableFile();
// The target text bound to a port, or nothing when the port is unknown.
std::optional<std::string> PortTargetText(std::u16string_view portName);
// Binds a port to a target (checked first); false with the last error set when the target is not
// valid or the table can't be written.
bool SetPortTarget(std::u16string_view portName, std::string_view target);
bool DeletePortTarget(std::u16string_view portName);
// The port named `prefix` and three digits (from `first` to 999) that is bound to `target`, else the
// first such port bound to nothing; nothing when all are taken. Devices that have no number of
// their own get their ports this way, as the USB monitor numbers the USB ports ("USB001").
std::optional<std::u16string> NumberedPortFor(std::u16string_view prefix, unsigned first, std::string_view target);

}  // namespace marvo::ports
