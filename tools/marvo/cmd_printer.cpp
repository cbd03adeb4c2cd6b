// marvo printer add|remove: puts a printer of the Olvane Marvo driver on a device, or takes one
// away, through the spooler (which runs the driver's printer events). Both need a print
// administrator. The port is bound to the device here, as the port monitor binds the ports it
// makes; a port bound elsewhere and used by another printer is never taken over.
#include <iostream>

#include "base/error_text.h"
#include "base/last_error.h"
#include "base/utf16.h"
#include "command.h"
#include "devices.h"
#include "platform/ports/port_table.h"
#include "platform/spooler/identity.h"
#include "platform/spooler/spooler.h"
#include "setup/registration.h"

namespace marvo::cli {
namespace {

// The settings of both sub-commands: `name` is the printer that add creates or remove deletes, and
// `device` is the text given to --device, which only add reads and parses with ParseDevice.
struct Options {
  std::string name;
  std::string device;
};

// Used both when the caller's identity fails the administrator check and when the spooler answers
// ERROR_ACCESS_DENIED, so the two cases read the same and name the group that grants the right.
std::string AdminOnly(const std::string& what) {
  return "only a print administrator (root or a member of the group " + platform::PrintAdminGroupName() +
         ") may " + what;
}

// The printer other than `name` using `port`, if any.
std::optional<std::string> OtherUser(std::u16string_view port, const std::string& name) {
  // A failed enumeration counts as no printers, so no other user is found. Names are compared
  // ignoring case, so re-adding a printer under its own name, in any case, is not a conflict with
  // itself.
  for (const auto& p : spooler::EnumPrinterInfo2().value_or(std::vector<spooler::PrinterInfo2>{})) {
    if (EqualsNoCase(p.portName, port) && !EqualsNoCase(p.printerName, Utf8ToUtf16(name))) {
      return Utf16ToUtf8(p.printerName);
    }
  }
  return std::nullopt;
}

// Binds the device's port to its target; the binding it had is given back to restore on failure.
bool BindPort(const Device& device, const std::string& name, std::optional<std::string>* before, std::string* why) {
  *before = ports::PortTargetText(device.portName);
  const std::string port = Utf16ToUtf8(device.portName);
  // Nothing to do when the device carries no target or the port already points at it.
  if (device.target.empty() || *before == device.target) return true;
  if (*before) {
    if (const auto user = OtherUser(device.portName, name)) {
      *why = "the port " + port + " of " + device.device + " is bound to " + **before + " for the printer \"" + *user +
             "\"";
      return false;
    }
  }
  if (ports::SetPortTarget(device.portName, device.target)) return true;
  *why = "cannot bind the port " + port + " to " + device.target + " in " + ports::PortTableFile().string() + ": " +
         LastErrorText();
  return false;
}

std::string AddFailure(const Options& o) {
  // Reads the last error, so it must run straight after AddNamedPrinter fails, before any other
  // call can overwrite that error.
  switch (GetLastError()) {
    case ERROR_PRINTER_ALREADY_EXISTS:
      return "a printer named \"" + o.name + "\" exists already (marvo printer remove " + o.name + " first)";
    case ERROR_INVALID_PRINTER_NAME:
      return "\"" + o.name + "\" cannot name a printer: it takes 1 to 220 characters without \\ , or !";
    case ERROR_ACCESS_DENIED:
      return AdminOnly("add printers");
    default:
      return "cannot add the printer \"" + o.name + "\": " + LastErrorText();
  }
}

// The steps run in order: parse the device (a usage error), check the caller is an administrator,
// register the driver, bind the port, then add the printer. A failure at any step stops the rest.
int Add(const Options& o) {
  std::string why;
  const auto device = ParseDevice(o.device, &why);
  if (!device) throw UsageError(why);
  if (!platform::IsPrintAdministrator(platform::CallerIdentity())) return Fail(AdminOnly("add printers"));
  if (!registration::RegisterDriver()) return Fail("cannot register the printer driver: " + LastErrorText());
  std::optional<std::string> before;
  if (!BindPort(*device, o.name, &before, &why)) return Fail(why);
  if (!registration::AddNamedPrinter(Utf8ToUtf16(o.name), device->portName)) {
    // The message is taken before the port is restored, because the restoring calls may change the
    // last error.
    const std::string failure = AddFailure(o);
    // Only a binding this command changed is undone: the old target is put back, or the port's
    // entry is deleted when it had none.
    if (before != ports::PortTargetText(device->portName)) {
      before ? ports::SetPortTarget(device->portName, *before) : ports::DeletePortTarget(device->portName);
    }
    return Fail(failure);
  }
  std::cerr << "marvo: printer \"" << o.name << "\" added on " << device->device << " (port "
            << Utf16ToUtf8(device->portName) << ")\n";
  // "usb:" is four characters, so "usb:/dev/usb/lp0" checks the path "/dev/usb/lp0". A missing
  // device is only a note; the printer stays added and the command still returns 0.
  if (device->target.starts_with("usb:") && !std::filesystem::exists(device->target.substr(4))) {
    std::cerr << "marvo: note: " << device->target.substr(4)
              << " is not there now; its jobs wait until the printer is plugged in and switched on\n";
  }
  return 0;
}

int Remove(const Options& o) {
  // Full access is asked for because deleting needs it; ERROR_ACCESS_DENIED here means the caller
  // is not a print administrator.
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(Utf8ToUtf16(o.name).c_str(), &printer, &defaults)) {
    if (GetLastError() == ERROR_ACCESS_DENIED) return Fail(AdminOnly("remove printers"));
    if (GetLastError() == ERROR_INVALID_PRINTER_NAME) {
      return Fail("there is no printer \"" + o.name + "\" (see marvo printers)");
    }
    return Fail("cannot open the printer \"" + o.name + "\": " + LastErrorText());
  }
  // Only a queue known to hold jobs stops the removal; if the jobs cannot be listed, the deletion
  // is still tried. The handle is closed on every path.
  const auto jobs = spooler::EnumJobs(printer);
  if (jobs && !jobs->empty()) {
    ClosePrinter(printer);
    return Fail("the printer \"" + o.name + "\" has " + std::to_string(jobs->size()) +
                " job(s) in its queue; cancel them first (marvo jobs --printer \"" + o.name + "\")");
  }
  const bool removed = DeletePrinter(printer);
  // The error text is taken before ClosePrinter, which could overwrite the last error.
  const std::string why = LastErrorText();
  ClosePrinter(printer);
  if (!removed) return Fail("cannot remove the printer \"" + o.name + "\": " + why);
  std::cerr << "marvo: printer \"" << o.name << "\" removed\n";
  return 0;
}

Action Define(CLI::App& command) {
  auto o = std::make_shared<Options>();
  command.require_subcommand(1);
  CLI::App* add = command.add_subcommand("add", "add a printer on a device (see marvo devices)");
  add->add_option("NAME", o->name, "the new printer's name")->required();
  add->add_option("--device", o->device,
                  "where the printer is: usb:/dev/usb/lpN, socket://HOST[:PORT], sim or sim:PATH")
      ->required()
      ->type_name("DEVICE");
  CLI::App* remove = command.add_subcommand("remove", "remove a printer and its settings");
  remove->add_option("NAME", o->name, "the printer to remove")->required();
  // require_subcommand(1) guarantees exactly one sub-command, so when add was not parsed it is
  // remove.
  return [o, add] { return add->parsed() ? Add(*o) : Remove(*o); };
}

const Registrar reg({"printer", "add a printer on a device, or remove one", &Define});

}  // namespace
}  // namespace marvo::cli
