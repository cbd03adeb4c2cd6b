/*
 * Lists USB printers from two sources: usblp devices found in sysfs and announcement files in a
 * folder below the root folder. Both sources pass their hex ids and serial to Describe, which
 * builds the instance id and the interface path. AnnounceUsbPrinter writes an announcement as
 * profile keys, and AnnouncedPrinters reads them back, skipping files without valid ids or a
 * target.
 */
#include "platform/usb_printers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "base/last_error.h"
#include "base/utf16.h"
#include "platform/known_folders.h"
#include "platform/profile.h"

namespace marvo::platform {
namespace fs = std::filesystem;
namespace {

constexpr std::u16string_view kSection = u"USB Printer";

std::string Hex4(uint16_t value) {
  char text[5];
  // The buffer holds four hex digits and the terminating zero, enough for any uint16_t: 0x4F9
  // gives "04F9".
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string ReadLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

UsbPrinter Describe(const std::string& vid, const std::string& pid, const std::string& serial, bool dot4) {
  UsbPrinter p;
  p.vendorId = static_cast<uint16_t>(std::strtoul(vid.c_str(), nullptr, 16));
  p.productId = static_cast<uint16_t>(std::strtoul(pid.c_str(), nullptr, 16));
  p.serial = serial;
  p.instanceId = "USB\\VID_" + vid + "&PID_" + pid + "\\" + serial;
  const std::string stack = dot4 ? "dot4#" : "";
  p.interfacePath = "\\\\?\\usb#" + stack + "vid_" + Lower(vid) + "&pid_" + Lower(pid) + "#" + Lower(serial) + "#" +
                    Lower(std::string(kUsbPrintInterfaceClass));
  return p;
}

fs::path SysfsRoot() {
  const char* root = std::getenv("MARVO_SYSFS_ROOT");
  // An empty MARVO_SYSFS_ROOT counts as unset.
  return root && *root ? fs::path(root) : fs::path("/sys");
}

// usblp devices: /sys/class/usbmisc/lpN links to the printer's USB interface, whose parent folder is
// the USB device with its ids and serial number.
std::vector<UsbPrinter> RealPrinters() {
  std::vector<std::pair<uint32_t, UsbPrinter>> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(SysfsRoot() / "class/usbmisc", ec)) {
    const std::string name = entry.path().filename().string();
    // A bare "lp" is skipped because strtoul on an empty tail would succeed with 0; "lpx" fails
    // the check below because end stops at 'x'.
    if (!name.starts_with("lp") || name.size() == 2) continue;
    char* end = nullptr;
    const unsigned long minor = std::strtoul(name.c_str() + 2, &end, 10);
    if (*end != '\0') continue;
    // canonical follows the device link to the USB interface folder, whose parent is the USB
    // device holding idVendor, idProduct and serial.
    const fs::path device = fs::canonical(entry.path() / "device", ec).parent_path();
    if (ec) continue;
    const std::string vid = ReadLine(device / "idVendor"), pid = ReadLine(device / "idProduct");
    if (vid.size() != 4 || pid.size() != 4) continue;
    std::string serial = ReadLine(device / "serial");
    // Without a serial attribute, the device folder's name is used as the serial.
    if (serial.empty()) serial = device.filename().string();
    UsbPrinter p = Describe(Upper(vid), Upper(pid), serial, false);
    // lp0 gets port number 1, which the header's "USB%03d" shows as USB001.
    p.portNumber = static_cast<uint32_t>(minor + 1);
    p.portTarget = "usb:/dev/usb/" + name;
    found.emplace_back(minor, std::move(p));
  }
  // Sorting by the parsed number puts lp2 before lp10, which a text sort would not; directory
  // order itself is unspecified.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<UsbPrinter> printers;
  for (auto& [minor, p] : found) printers.push_back(std::move(p));
  return printers;
}

std::vector<UsbPrinter> AnnouncedPrinters() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(UsbAnnouncementFolder(), ec)) {
    if (entry.path().extension() == ".device") files.push_back(entry.path());
  }
  // Path order is name order here, since every file shares the folder and the extension.
  std::sort(files.begin(), files.end());
  std::vector<UsbPrinter> printers;
  for (const fs::path& file : files) {
    auto read = [&](std::u16string_view key) {
      return Utf16ToUtf8(marvo::profile::Read(file, kSection, key).value_or(u""));
    };
    const std::string vid = read(u"VendorId"), pid = read(u"ProductId"), target = read(u"Target");
    // A file missing an id or the target is skipped; Target is written last, so a partly written
    // announcement is skipped as well.
    if (vid.size() != 4 || pid.size() != 4 || target.empty()) continue;
    const bool dot4 = read(u"Dot4") == "1";
    UsbPrinter p = Describe(vid, pid, read(u"Serial"), dot4);
    const unsigned long number = std::strtoul(read(u"PortNumber").c_str(), nullptr, 10);
    // DOT4 printers, and a PortNumber of 0 or one that does not parse, leave portNumber empty.
    if (!dot4 && number > 0) p.portNumber = static_cast<uint32_t>(number);
    p.portTarget = target;
    printers.push_back(std::move(p));
  }
  return printers;
}

}  // namespace

std::vector<UsbPrinter> EnumUsbPrinters() {
  std::vector<UsbPrinter> printers = RealPrinters();
  for (UsbPrinter& p : AnnouncedPrinters()) printers.push_back(std::move(p));
  return printers;
}

fs::path UsbAnnouncementFolder() { return Root() / "usb-devices"; }

bool AnnounceUsbPrinter(const UsbAnnouncement& a) {
  std::error_code ec;
  fs::create_directories(UsbAnnouncementFolder(), ec);
  const fs::path file = UsbAnnouncementFolder() / (a.name + ".device");
  // Removing the file first keeps keys from an earlier announcement of the same name from
  // lingering.
  fs::remove(file, ec);
  auto write = [&](std::u16string_view key, const std::string& value) {
    return marvo::profile::Write(file, kSection, key, Utf8ToUtf16(value));
  };
  // The writes stop at the first failure; because Target comes last, an incomplete file is never
  // listed.
  return write(u"VendorId", Hex4(a.vendorId)) && write(u"ProductId", Hex4(a.productId)) &&
         write(u"Serial", a.serial) && write(u"PortNumber", std::to_string(a.portNumber)) &&
         write(u"Dot4", a.dot4 ? "1" : "0") && write(u"Target", a.portTarget);
}

void WithdrawUsbPrinter(const std::string& name) {
  std::error_code ec;
  fs::remove(UsbAnnouncementFolder() / (name + ".device"), ec);
}

}  // namespace marvo::platform
