// marvo devices: the devices a printer can be added on (marvo printer add --device): the USB
// printers present, with the ids they report, and the printer simulator; each with the printers
// already using it.
#include <iostream>

#include "base/utf16.h"
#include "command.h"
#include "common/install_family.h"
#include "devices.h"
#include "json.h"
#include "platform/ports/port_table.h"
#include "platform/spooler/spooler.h"

namespace marvo::cli {
namespace {

bool IsMarvo(const platform::UsbPrinter& usb) {
  return usb.vendorId == install::kMarvo.usbVendorId && usb.productId == install::kMarvo.usbProductId;
}

std::string Description(const Device& d) {
  if (!d.usb) return "the printer simulator";
  if (!IsMarvo(*d.usb)) return "a USB printer that is not an Olvane Marvo";
  return d.usb->portTarget.starts_with("sim:") ? "an Olvane Marvo (a simulator on USB)" : "an Olvane Marvo on USB";
}

// The printers on the device's port, or on a port bound to the device's target.
std::vector<std::string> UsersOf(const Device& d, const std::vector<spooler::PrinterInfo2>& printers) {
  std::vector<std::string> users;
  for (const auto& p : printers) {
    if (EqualsNoCase(p.portName, d.portName) || (!d.target.empty() && ports::PortTargetText(p.portName) == d.target)) {
      users.push_back(Utf16ToUtf8(p.printerName));
    }
  }
  return users;
}

int Run(bool json) {
  const auto devices = FindDevices();
  const auto printers = spooler::EnumPrinterInfo2().value_or(std::vector<spooler::PrinterInfo2>{});
  if (json) {
    Json list = Json::array();
    for (const Device& d : devices) {
      Json usb = nullptr;
      if (d.usb) {
        usb = {{"instanceId", d.usb->instanceId},
               {"vendorId", d.usb->vendorId},
               {"productId", d.usb->productId},
               {"serial", d.usb->serial},
               {"marvo", IsMarvo(*d.usb)}};
      }
      list.push_back({{"device", d.device},
                      {"port", Utf16ToUtf8(d.portName)},
                      {"description", Description(d)},
                      {"usb", usb},
                      {"printers", UsersOf(d, printers)}});
    }
    WriteJson(std::cout, list);
    return 0;
  }
  for (const Device& d : devices) {
    std::string users;
    for (const std::string& name : UsersOf(d, printers)) users += (users.empty() ? "" : ", ") + name;
    std::cout << d.device << '\t' << (d.usb ? d.usb->instanceId : "-") << '\t' << Description(d) << '\t'
              << (users.empty() ? "no printer" : "printer " + users) << '\n';
  }
  return 0;
}

Action Define(CLI::App& command) {
  auto json = std::make_shared<bool>(false);
  command.add_flag("--json", *json, "print the devices as JSON");
  return [json] { return Run(*json); };
}

const Registrar reg({"devices", "list the USB printers and the printer simulator a printer can be added on", &Define});

}  // namespace
}  // namespace marvo::cli
