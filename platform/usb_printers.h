#pragma once
// The USB printers present on this machine, as the platform's device-interface enumeration of
// printer-class USB devices answers them: the device's instance id ("USB\VID_xxxx&PID_yyyy\serial"),
// its interface path and the number of the USB port it is reached through ("USB%03d").
//
// Real printers come from sysfs: every usblp device (/sys/class/usbmisc/lpN) with the vendor and
// product id of its USB device; its port number is N + 1 and its data go through /dev/usb/lpN.
// The printer simulator may also present itself as a USB printer: it announces itself by a small
// file below the root folder while it runs (AnnounceUsbPrinter), so that installing and printing
// can be tried without the hardware.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marvo::platform {

// The printer class's device interface, as the platform names it.
inline constexpr std::string_view kUsbPrintInterfaceClass = "{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}";

struct UsbPrinter {
  std::string instanceId;     // "USB\VID_04F9&PID_0042\C5J123456"
  std::string interfacePath;  // "\\?\usb#vid_04f9&pid_0042#c5j123456#{28d78fad-...}"
  std::optional<uint32_t> portNumber;  // the "Port Number" of its device parameters, when it has one
  std::string portTarget;     // where its data go, as a port target ("usb:/dev/usb/lp0", "sim:PATH")
  uint16_t vendorId = 0;      // the ids of the instance id, as numbers
  uint16_t productId = 0;
  std::string serial;
};

// The printers present now: real ones in the order of their port numbers, then announced ones in
// the order of their names.
std::vector<UsbPrinter> EnumUsbPrinters();

// What a simulated printer says of itself.
struct UsbAnnouncement {
  std::string name;        // a file name: one announcement per name
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::string serial;
  uint32_t portNumber = 1;
  bool dot4 = false;       // reached through the IEEE 1284.4 (DOT4) stack: no port number is kept
  std::string portTarget;  // "sim:PATH"
};
// Announces a simulated USB printer until WithdrawUsbPrinter; false with the last error set when
// the announcement cannot be written.
bool AnnounceUsbPrinter(const UsbAnnouncement& announcement);
void WithdrawUsbPrinter(const std::string& name);
// The folder of the announcements (below the root folder); the sysfs root is $MARVO_SYSFS_ROOT
// when set (tests), else /sys.
std::filesystem::path UsbAnnouncementFolder();

}  // namespace marvo::platform
