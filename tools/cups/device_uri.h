#pragma once
// The backend's device URIs and the printers it finds. A URI names where the printer is; the
// backend binds a port of the print service's spooler to it and sends the job there:
//   marvo://usb/dev/usb/lpN        a USB printer (the usblp device node)
//   marvo://socket/HOST[:PORT]     a printer on a raw TCP port (9100 by default)
//   marvo://sim                    the print service's own printer simulator, started when needed
//   marvo://sim/PATH               a printer simulator listening on the Unix socket PATH
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marvo::cups {

struct DevicePort {
  // The spooler's port: "USB001" for USB and "USBSIM002" for a simulator (numbered in the port
  // table by its socket), so the monitor reads status as from USB.
  std::u16string portName;
  std::string target;       // the port target it is bound to; empty for the default simulator's port
};

// The port of a device URI, or nothing with the reason in *why.
std::optional<DevicePort> ParseDeviceUri(const std::string& uri, std::string* why);

struct FoundDevice {
  std::string uri;
  std::string makeModel;  // "Olvane Marvo"
  std::string info;       // what a person picks it by
  std::string deviceId;   // the IEEE 1284 device ID, by which CUPS chooses the PPD
};

// The Olvane Marvo printers on USB (by the device IDs the usblp driver shows in sysfs below `sys`),
// then the printer simulator.
std::vector<FoundDevice> FindDevices(const std::filesystem::path& sys = "/sys");

// One line of a backend's device listing: class, URI, make and model, info, device ID, location.
std::string DeviceLine(const FoundDevice& device);

}  // namespace marvo::cups
