/*
 * Maps device texts to spooler ports. FindDevices lists the USB printers found now, then the
 * simulator. ParseDevice tries, in order, an exact match on a present USB printer's port target,
 * the bare word "sim", and then the three prefixed forms.
 */
#include "devices.h"

#include <cstdio>

#include "base/utf16.h"
#include "setup/registration.h"
#include "tools/cups/device_uri.h"

namespace marvo::cli {
namespace {

// The port name is "USB" and a three-digit port number, 1 when the printer has none: port number 2
// gives "USB002".
Device OfUsbPrinter(const platform::UsbPrinter& printer) {
  Device d{printer.portTarget, u"", printer.portTarget, printer};
  char port[16];
  std::snprintf(port, sizeof port, "USB%03u", printer.portNumber.value_or(1));
  d.portName = Utf8ToUtf16(port);
  return d;
}

// The forms a device takes, each with the print service's device URI naming the same place, whose
// parser checks it.
struct Form {
  std::string_view prefix, uriPrefix, usage;
};
Device Simulator() { return {"sim", std::u16string(registration::kSimulatorPort), "", std::nullopt}; }

constexpr Form kForms[] = {
    {"usb:/", "marvo://usb/", "usb:/dev/usb/lpN, a USB printer's device node"},
    {"socket://", "marvo://socket/", "socket://HOST[:PORT], a printer's address"},
    {"sim:/", "marvo://sim/", "sim:PATH, a printer simulator's socket without \"..\""},
};

}  // namespace

std::vector<Device> FindDevices() {
  std::vector<Device> devices;
  for (const platform::UsbPrinter& printer : platform::EnumUsbPrinters()) devices.push_back(OfUsbPrinter(printer));
  devices.push_back(Simulator());
  return devices;
}

std::optional<Device> ParseDevice(const std::string& text, std::string* why) {
  for (const platform::UsbPrinter& printer : platform::EnumUsbPrinters()) {
    if (printer.portTarget == text) return OfUsbPrinter(printer);
  }
  if (text == "sim") return Simulator();
  for (const Form& form : kForms) {
    if (!text.starts_with(form.prefix)) continue;
    std::string ignored;
    const auto port = cups::ParseDeviceUri(std::string(form.uriPrefix) + text.substr(form.prefix.size()), &ignored);
    if (port) return Device{text, port->portName, port->target, std::nullopt};
    *why = "the device " + text + " is not " + std::string(form.usage);
    return std::nullopt;
  }
  *why = "the device " + text + " is not one of usb:/dev/usb/lpN, socket://HOST[:PORT], sim, sim:PATH";
  return std::nullopt;
}

}  // namespace marvo::cli
