/*
 * Turns the backend's device URIs into a spooler port name and the target that port is bound to,
 * and lists the printers that CUPS offers. USB URIs map onto usblp node numbers, socket URIs onto
 * "IP_" ports, and simulator URIs onto the default simulator port or a numbered USBSIM port.
 * FindDevices reads the IEEE 1284 IDs that sysfs shows for usblp nodes, and DeviceLine formats
 * each result as a line of the backend's listing.
 */
#include "tools/cups/device_uri.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "base/utf16.h"
#include "platform/ports/port_table.h"
#include "platform/ports/port_target.h"
#include "setup/registration.h"
#include "tools/cups/ppd.h"

namespace marvo::cups {
namespace {

constexpr std::string_view kUsbPrefix = "marvo://usb/dev/usb/lp";
constexpr std::string_view kSocketPrefix = "marvo://socket/";
constexpr std::string_view kSimPrefix = "marvo://sim";

// Rejects empty text, trailing characters, overflow and numbers above 998, so N+1 always fits
// three digits (lp998 gives USB999).
std::optional<unsigned> LpNumber(std::string_view digits) {
  unsigned n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || n > 998) return std::nullopt;
  return n;
}

// The fields of an IEEE 1284 device ID ("KEY:value;"), keys in upper case.
std::string IdField(const std::string& id, std::initializer_list<std::string_view> keys) {
  // Splits the ID at ';' and each item at its first ':'. Only leading spaces are trimmed from the
  // key before it is upper-cased, and the value is returned untouched. "MFG:Olvane;MDL:Marvo;"
  // with {"MDL","MODEL"} gives "Marvo"; a missing key gives "".
  size_t start = 0;
  while (start < id.size()) {
    const size_t end = std::min(id.find(';', start), id.size());
    const std::string item = id.substr(start, end - start);
    const size_t colon = item.find(':');
    if (colon != std::string::npos) {
      std::string key = item.substr(0, colon);
      key.erase(0, key.find_first_not_of(' '));
      std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
      if (std::find(keys.begin(), keys.end(), key) != keys.end()) return item.substr(colon + 1);
    }
    start = end + 1;
  }
  return {};
}

// Strips double quotes and control characters, so a value cannot end its quoted field or the
// listing line early.
std::string Quoted(std::string text) {
  std::erase(text, '"');
  std::erase_if(text, [](unsigned char c) { return c < 0x20; });
  return "\"" + text + "\"";
}

}  // namespace

std::optional<DevicePort> ParseDeviceUri(const std::string& uri, std::string* why) {
  const auto fail = [&](const std::string& reason) -> std::optional<DevicePort> {
    *why = "the device URI " + uri + " " + reason;
    return std::nullopt;
  };
  if (uri.starts_with(kUsbPrefix)) {
    // Only the usblp nodes: the URI never makes the backend open another file.
    const auto n = LpNumber(std::string_view(uri).substr(kUsbPrefix.size()));
    if (!n) return fail("names no USB printer device (marvo://usb/dev/usb/lpN)");
    char port[8];
    std::snprintf(port, sizeof port, "USB%03u", *n + 1);
    return DevicePort{Utf8ToUtf16(port), "usb:" + uri.substr(std::string_view("marvo://usb").size())};
  }
  if (uri.starts_with(kSocketPrefix)) {
    const std::string address = uri.substr(kSocketPrefix.size());
    std::string error;
    const std::string target = "socket://" + address;
    if (address.empty() || address.find('/') != std::string::npos || !ports::ParsePortTarget(target, &error)) {
      return fail("names no printer address (marvo://socket/HOST[:PORT])" + (error.empty() ? "" : ": " + error));
    }
    return DevicePort{u"IP_" + Utf8ToUtf16(address), target};
  }
  // The bare simulator URI, with or without a slash, gets an empty target, so the backend binds no
  // port for it.
  if (uri == kSimPrefix || uri == std::string(kSimPrefix) + "/") {
    return DevicePort{std::u16string(registration::kSimulatorPort), ""};
  }
  if (uri.starts_with(std::string(kSimPrefix) + "/")) {
    const std::string socket = uri.substr(kSimPrefix.size());
    if (socket.find("/../") != std::string::npos || socket.ends_with("/..")) return fail("has a path that climbs");
    // A simulator stands in for a USB printer, so its port is a USB one ("USBSIM002") that the
    // language monitor reads status on and the status monitor follows, as for a real one. The
    // default simulator keeps USBSIM001.
    const std::string target = "sim:" + socket;
    const auto port = ports::NumberedPortFor(u"USBSIM", 2, target);
    if (!port) return fail("finds no free simulator port (USBSIM002 to USBSIM999 are all bound)");
    return DevicePort{*port, target};
  }
  return fail("is not one of marvo://usb/dev/usb/lpN, marvo://socket/HOST[:PORT], marvo://sim[/PATH]");
}

std::vector<FoundDevice> FindDevices(const std::filesystem::path& sys) {
  std::vector<FoundDevice> found;
  std::error_code ec;
  std::vector<std::filesystem::path> nodes;
  // A missing usbmisc folder only sets ec, so the loop sees no nodes and only the simulator is
  // listed.
  for (const auto& entry : std::filesystem::directory_iterator(sys / "class/usbmisc", ec)) {
    if (entry.path().filename().string().starts_with("lp")) nodes.push_back(entry.path());
  }
  // Paths are sorted as strings, so lp10 comes before lp2.
  std::sort(nodes.begin(), nodes.end());
  for (const auto& node : nodes) {
    std::ifstream in(node / "device/ieee1284_id");
    std::string id;
    std::getline(in, id);
    // A node without a readable ID reads as "" and is skipped; the maker and model must match
    // exactly, including case.
    if (IdField(id, {"MFG", "MANUFACTURER"}) != "Olvane" || IdField(id, {"MDL", "MODEL"}) != "Marvo") continue;
    const std::string name = node.filename().string();
    found.push_back({"marvo://usb/dev/usb/" + name, "Olvane Marvo", "Olvane Marvo (USB " + name + ")", id});
  }
  found.push_back({"marvo://sim", "Olvane Marvo", "Olvane Marvo printer simulator", kPrinterDeviceId});
  return found;
}

std::string DeviceLine(const FoundDevice& device) {
  return "direct " + device.uri + " " + Quoted(device.makeModel) + " " + Quoted(device.info) + " " +
         Quoted(device.deviceId) + " \"\"";
}

}  // namespace marvo::cups
