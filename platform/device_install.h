#pragma once
// Device installation: the system's store of setup information files and the binding of a USB
// printer to its driver.
//
// The store is the Windows folder's "inf" folder: a file handed to it is kept there as "oemN.inf".
// The binding of a plug-and-play printer is, on Linux, what makes its device usable by the print
// path: a udev rule that gives the print group ("lp") access to the printer's usblp node and its
// USB device (for the vendor requests). The rule is written into the udev rules folder: the system's
// (/etc/udev/rules.d, and udev is told to reload) for root without $MARVO_ROOT, else a folder below
// the root folder, where tests and trial installs look at it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marvo::platform {

// Copies the setup information file into the store unless an identical copy is there already; the
// stored copy's path (the existing one when identical), nothing with the last error set.
std::optional<std::filesystem::path> CopyOemInf(const std::filesystem::path& source);
// The store's "oem*.inf" files, in name order.
std::vector<std::filesystem::path> OemInfs();
// Removes a stored file and its precompiled companion ("oemN.PNF").
bool UninstallOemInf(const std::filesystem::path& stored);

std::filesystem::path UdevRulesFolder();
// Writes the rule "70-<name>.rules" for the printer with these USB ids; false with the last error
// set when it cannot be written.
bool BindUsbPrinter(const std::string& name, uint16_t vendorId, uint16_t productId);
// The rule's path (whether or not it exists).
std::filesystem::path UsbPrinterRule(const std::string& name);

}  // namespace marvo::platform
