#pragma once
// What the installer does once the files are in place: finding the printer on USB, creating it on
// the USB port and binding its device, the Start-menu entries, the uninstall entry, the default
// printer, and the marker of a finished installation.
#include <optional>
#include <string>

#include "setup/setup_texts.h"

namespace marvo::setup {

struct UsbPort {
  std::u16string port;     // "USB001"
  std::string target;      // where the port's data go ("usb:/dev/usb/lp0", "sim:PATH")
};
// The first of the first four present USB printers with the family's vendor and product ids;
// nothing when none matches. A device whose interface path goes through the DOT4 stack, or whose
// port number cannot be read, gets "USB001".
std::optional<UsbPort> DetectUsbPort();

// The name of the first local printer that uses the family's driver; nothing when there is none.
std::optional<std::u16string> PrinterOfDriver();
// Whether a printer of that name exists; a list that cannot be read answers yes.
bool PrinterExists(std::u16string_view name);

// Binds the port to the printer's device, adds the printer "Olvane Marvo" on it and binds the
// plug-and-play device (the udev rule). The results are not acted on: whether the printer exists
// afterwards tells.
void CreateUsbPrinter(const UsbPort& port);

// The Start-menu entries (help, status monitor, uninstaller) and the uninstall entry; false when
// one could not be written. Each is tried twice by those who must insist.
bool CreateShortcuts(const SetupTexts& texts);
bool WriteUninstallEntry();
// The folder the Start-menu entries go in: the value "Common Programs" of the shell folders (key
// `IDC_hkey`), else the known folder, followed by "Olvane" and "Olvane Marvo".
std::filesystem::path ShortcutFolder(const SetupTexts& texts);

// The user's default printer, as the language page finds it and the completion page restores it.
class DefaultPrinterKeeper {
 public:
  void Remember();  // the language page opens
  void Restore() const;  // the completion page opens
  // Done: the family's printer becomes the default when asked, else the default is kept.
  void Finish(bool setFamilyPrinterAsDefault) const;

 private:
  std::optional<std::u16string> remembered_;
};

// Writes "Install.txt": an installation finished.
bool WriteInstallMarker();

}  // namespace marvo::setup
