#pragma once
// The devices a printer can be added on, as `marvo devices` lists them and `marvo printer add
// --device` takes them:
//   usb:/dev/usb/lpN       a USB printer (the usblp device node)
//   socket://HOST[:PORT]   a printer on a raw TCP port (9100 by default)
//   sim                    the printer simulator this machine starts when a job needs it
//   sim:PATH               a printer simulator listening on the Unix socket PATH
#include <optional>
#include <string>
#include <vector>

#include "platform/usb_printers.h"

namespace marvo::cli {

struct Device {
  std::string device;       // as --device takes it
  std::u16string portName;  // the spooler's port it is reached through
  std::string target;       // the port target the port is bound to; empty for the default simulator
  std::optional<platform::UsbPrinter> usb;  // a USB printer found on this machine
};

// The USB printers present now (real ones, then announced simulators), then the printer simulator.
std::vector<Device> FindDevices();

// The port of a device text, or nothing with the reason in *why. A USB printer present now keeps
// the port number it is known by, as the installer names its port.
std::optional<Device> ParseDevice(const std::string& text, std::string* why);

}  // namespace marvo::cli
