/*
 * Keeps setup information files in the Windows folder's "inf" store and writes udev rules that
 * bind a USB printer. CopyOemInf compares contents against the stored "oem*" files from OemInfs
 * before taking the first free number. UdevRulesFolder picks the system folder only under
 * SystemRules, and BindUsbPrinter reloads udev only in that case too.
 */
#include "platform/device_install.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/last_error.h"
#include "platform/known_folders.h"

namespace marvo::platform {
namespace fs = std::filesystem;
namespace {

// Creates the folder on each call and ignores any failure; iterating a folder that is still
// missing then yields no entries.
fs::path Store() {
  fs::path folder = KnownFolder(Folder::Windows) / "inf";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

// The whole file as raw bytes; a file that cannot be opened reads as an empty string.
std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// True only for an effective user of root with $MARVO_ROOT unset.
bool SystemRules() { return !std::getenv("MARVO_ROOT") && geteuid() == 0; }

}  // namespace

std::vector<fs::path> OemInfs() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Store(), ec)) {
    std::string name = entry.path().filename().string();
    // Only the name is lowercased, so "OEM3.INF" matches; the stored path keeps its own case.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.starts_with("oem") && name.ends_with(".inf")) files.push_back(entry.path());
  }
  // The order compares paths by character, so "oem10.inf" comes before "oem2.inf".
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<fs::path> CopyOemInf(const fs::path& source) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  const std::string wanted = Contents(source);
  // A byte-for-byte match with a stored file returns that file, so handing over the same source
  // twice never makes a second copy.
  for (const fs::path& stored : OemInfs()) {
    if (Contents(stored) == wanted) return stored;
  }
  // Tries oem0.inf upward to oem9999.inf and takes the first name that is not in use; a failed
  // copy ends the search with ERROR_WRITE_FAULT.
  for (int n = 0; n < 10000; ++n) {
    const fs::path target = Store() / ("oem" + std::to_string(n) + ".inf");
    if (fs::exists(target, ec)) continue;
    if (!fs::copy_file(source, target, ec)) break;
    return target;
  }
  SetLastError(ERROR_WRITE_FAULT);
  return std::nullopt;
}

bool UninstallOemInf(const fs::path& stored) {
  std::error_code ec;
  fs::path companion = stored;
  // replace_extension changes `companion` in place, which is why `stored` is copied first; a
  // missing .PNF is ignored.
  fs::remove(companion.replace_extension(".PNF"), ec);
  // remove gives false both for a missing file and for an error, and both are reported as
  // ERROR_FILE_NOT_FOUND.
  if (!fs::remove(stored, ec)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  return true;
}

fs::path UdevRulesFolder() { return SystemRules() ? fs::path("/etc/udev/rules.d") : Root() / "etc/udev/rules.d"; }

fs::path UsbPrinterRule(const std::string& name) { return UdevRulesFolder() / ("70-" + name + ".rules"); }

bool BindUsbPrinter(const std::string& name, uint16_t vendorId, uint16_t productId) {
  char ids[64];
  // %04x writes four lowercase hex digits, e.g. vendor 0x1A2B becomes "1a2b".
  std::snprintf(ids, sizeof ids, "ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\"", vendorId, productId);
  std::error_code ec;
  fs::create_directories(UdevRulesFolder(), ec);
  const fs::path rule = UsbPrinterRule(name);
  {
    // Truncation replaces any earlier rule written for the same name.
    std::ofstream out(rule, std::ios::trunc);
    out << "# The " << name << " printer: its usblp node for print data and its USB device for the\n"
        << "# vendor requests and the device ID belong to the print group.\n"
        << "SUBSYSTEM==\"usbmisc\", KERNEL==\"lp*\", " << ids << ", GROUP=\"lp\", MODE=\"0660\"\n"
        << "SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", " << ids << ", GROUP=\"lp\", MODE=\"0660\"\n";
    // The stream's state also reflects a failed open, so a file that could not be created fails
    // here too.
    if (!out.flush()) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
  }
  // udev reads its rules again and applies them to the devices present; a printer plugged in
  // later gets them as it appears.
  if (SystemRules()) {
    // The command's exit status is ignored: once the rule is written the call returns true.
    [[maybe_unused]] const int reloaded = std::system("udevadm control --reload && udevadm trigger --subsystem-match=usbmisc --subsystem-match=usb");
  }
  return true;
}

}  // namespace marvo::platform
