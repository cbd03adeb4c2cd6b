/*
 * Finds the family's printer on USB, creates it and binds its device. Also writes the Start-menu
 * desktop entries, the uninstall registry entry and the installation marker, and manages the
 * default printer. Printer lookups read the spooler's printer list on every call. Desktop entries
 * take their names and descriptions from the installer texts and point at programs in the system
 * directory or at the help below the language folder. DefaultPrinterKeeper holds the default
 * printer from Remember until Restore and Finish, so Remember must run first for the remembered
 * name to count.
 */
#include "setup/printer_setup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <thread>

#include "base/utf16.h"
#include "common/install_family.h"
#include "platform/device_install.h"
#include "platform/known_folders.h"
#include "platform/ports/port_table.h"
#include "platform/profile.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_setup.h"
#include "platform/usb_printers.h"
#include "setup/file_ops.h"
#include "setup/registration.h"

namespace marvo::setup {
namespace fs = std::filesystem;
using install::kMarvo;
using platform::Folder;
using platform::KnownFolder;

namespace {

// Only the first four enumerated printers are examined, whether they match or not.
constexpr size_t kMaxDevices = 4;

// Four uppercase hex digits padded with zeros, the form compared with the instance id: 0x04b8
// gives "04B8".
std::string Hex4(uint16_t value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// The four characters after `tag` in an instance id.
std::string IdAfter(const std::string& instanceId, std::string_view tag) {
  const size_t at = instanceId.find(tag);
  // An absent tag gives an empty string, which never equals the four digits Hex4 yields. A tag
  // near the end yields fewer than four characters.
  return at == std::string::npos ? std::string() : instanceId.substr(at + tag.size(), 4);
}

std::string PathOfFile(Folder folder, install::Deliverable d) {
  return (KnownFolder(folder) / install::FileName(d)).string();
}

// A key of the desktop entry's text: the link's name without its leading "\" and ".lnk".
std::string EntryName(std::u16string link) {
  // For example, "\Help.lnk" becomes "Help", and so does "Help.LNK", because the suffix is
  // compared without case. A name that is just ".lnk" stays unchanged, since the size must exceed
  // four.
  if (!link.empty() && link.front() == u'\\') link.erase(0, 1);
  if (link.size() > 4 && EqualsNoCase(std::u16string_view(link).substr(link.size() - 4), u".lnk")) link.resize(link.size() - 4);
  return Utf16ToUtf8(link);
}

bool WriteDesktopEntry(const fs::path& file, const std::string& name, const std::string& comment,
                       const fs::path& target, bool program) {
  std::ofstream out(file, std::ios::trunc);
  out << "[Desktop Entry]\nType=Application\nName=" << name << "\nComment=" << comment << "\n";
  // Exec quotes its argument as the desktop entry format asks: the path is ours, never a user's text.
  out << "Exec=" << (program ? "" : "xdg-open ") << '"' << target.string() << "\"\n";
  out << "Terminal=false\nCategories=Settings;HardwareSettings;Printing;\n";
  return static_cast<bool>(out.flush());
}

}  // namespace

std::optional<UsbPort> DetectUsbPort() {
  const auto printers = platform::EnumUsbPrinters();
  for (size_t i = 0; i < std::min(printers.size(), kMaxDevices); ++i) {
    const platform::UsbPrinter& p = printers[i];
    if (IdAfter(p.instanceId, "VID_") != Hex4(kMarvo.usbVendorId) ||
        IdAfter(p.instanceId, "PID_") != Hex4(kMarvo.usbProductId)) {
      continue;
    }
    // The interface path is cut to 260 characters and its backslashes are turned into '#' before
    // the case-sensitive DOT4 test, so "\dot4\" is found as "#dot4#".
    std::string path = p.interfacePath.substr(0, 260);
    std::replace(path.begin(), path.end(), '\\', '#');
    // "USB001" stays when the path goes through DOT4 or no port number was read; otherwise port 5
    // gives "USB005", and 1234 gives "USB1234". The target is the device's own in every case.
    UsbPort port{u"USB001", p.portTarget};
    if (path.find("#dot4#") == std::string::npos && p.portNumber) {
      char name[16];
      std::snprintf(name, sizeof name, "USB%03u", *p.portNumber);
      port.port = Utf8ToUtf16(name);
    }
    return port;
  }
  return std::nullopt;
}

std::optional<std::u16string> PrinterOfDriver() {
  const auto printers = spooler::EnumPrinterInfo2();
  // A list that cannot be read gives nothing, the same answer as no printer found.
  if (!printers) return std::nullopt;
  for (const auto& p : *printers) {
    // The first printer in enumeration order whose driver name matches the family's display name,
    // case ignored, wins.
    if (EqualsNoCase(p.driverName, kMarvo.displayName)) return p.printerName;
  }
  return std::nullopt;
}

bool PrinterExists(std::u16string_view name) {
  const auto printers = spooler::EnumPrinterInfo2();
  if (!printers) return true;
  return std::any_of(printers->begin(), printers->end(),
                     [&](const spooler::PrinterInfo2& p) { return EqualsNoCase(p.printerName, name); });
}

void CreateUsbPrinter(const UsbPort& port) {
  // The USB port monitor makes a port for every printer it finds; here the installer binds the
  // port name to the device the printer was found on.
  ports::SetPortTarget(port.port, port.target);
  spooler::PrinterInfo2 info;
  info.printerName = kMarvo.displayName;
  info.portName = port.port;
  info.driverName = kMarvo.displayName;
  info.printProcessor = kMarvo.processorName;
  if (const HANDLE printer = spooler::AddPrinter(info)) ClosePrinter(printer);
  // A fixed 300 ms pause follows the add before the device is bound; it does not wait on any
  // condition.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  platform::BindUsbPrinter(std::string(kMarvo.deviceRuleName), kMarvo.usbVendorId, kMarvo.usbProductId);
}

fs::path ShortcutFolder(const SetupTexts& texts) {
  registry::Value value;
  fs::path programs = KnownFolder(Folder::CommonPrograms);
  if (registry::QueryValue(registry::Hive::Machine, texts(u"IDC_hkey"), u"Common Programs", value) == ERROR_SUCCESS) {
    // The registry value replaces the known folder only when it is read, is a string and is not
    // empty.
    if (const auto text = registry::AsString(value); text && !text->empty()) programs = Utf16ToUtf8(*text);
  }
  return programs / "Olvane" / Utf16ToUtf8(kMarvo.displayName);
}

bool CreateShortcuts(const SetupTexts& texts) {
  const fs::path folder = ShortcutFolder(texts);
  // No entry is written when the folder cannot be made.
  if (!CreateFolders(folder)) return false;
  const fs::path help = install::LanguageFolder() / install::kUiData / install::FileName(install::Deliverable::MarvouiHelp) / "index.html";
  struct Entry {
    std::u16string_view link, description;
    fs::path target;
    bool program;
  };
  const Entry entries[] = {
      {u"IDC_Help", u"IDC_hlpSetDesc1", help, false},
      {u"IDC_chDirfile", u"IDC_SetDescp1", PathOfFile(Folder::System, install::Deliverable::Marvosm), true},
      {u"IDC_uninstall", u"ID_uninstalldescp1", PathOfFile(Folder::System, install::Deliverable::Marvouis), true},
  };
  bool ok = true;
  for (const Entry& e : entries) {
    const std::string name = EntryName(texts(e.link));
    // Every entry is attempted even after one fails, and the result is false if any of them
    // failed.
    ok = WriteDesktopEntry(folder / (name + ".desktop"), name, Utf16ToUtf8(texts(e.description)), e.target, e.program) && ok;
  }
  return ok;
}

bool WriteUninstallEntry() {
  // The key is the uninstall key, a backslash, and the display name.
  const std::u16string key = std::u16string(install::kUninstallKey) + u"\\" + std::u16string(kMarvo.displayName);
  const fs::path system = KnownFolder(Folder::System);
  const std::pair<std::u16string_view, std::u16string> values[] = {
      {u"DisplayName", std::u16string(kMarvo.displayName)},
      {u"UninstallString", Utf8ToUtf16(PathOfFile(Folder::System, install::Deliverable::Marvouis))},
      {u"DisplayIcon", Utf8ToUtf16((install::SystemDataFolder() / install::kUnSetupData / install::kUninstallIcon).string())},
      {u"Publisher", std::u16string(kMarvo.publisher)},
      {u"DisplayVersion", std::u16string(kMarvo.uninstallVersion)},
      {u"URLInfoAbout", std::u16string(kMarvo.webAddress)},
  };
  for (const auto& [name, text] : values) {
    // Stops at the first value that cannot be set and leaves the earlier ones written; a retry
    // writes them all again.
    if (registry::SetValue(registry::Hive::Machine, key, name, registry::StringValue(text)) != ERROR_SUCCESS) return false;
  }
  return true;
}

void DefaultPrinterKeeper::Remember() { remembered_ = spooler::DefaultPrinter(); }

void DefaultPrinterKeeper::Restore() const {
  if (remembered_) spooler::SetDefaultPrinter(*remembered_);
}

void DefaultPrinterKeeper::Finish(bool setFamilyPrinterAsDefault) const {
  // Without the request, a remembered default means the current default is set once more and kept.
  if (!setFamilyPrinterAsDefault && remembered_) {
    if (const auto current = spooler::DefaultPrinter()) spooler::SetDefaultPrinter(*current);
    return;
  }
  // Also reached without the request when nothing was remembered. Either way the family's printer
  // becomes the default if one exists, and otherwise the default is unchanged.
  if (const auto printer = PrinterOfDriver()) spooler::SetDefaultPrinter(*printer);
}

bool WriteInstallMarker() {
  const fs::path folder = install::SystemDataFolder() / install::kUnSetupData;
  // The folder's creation result is ignored; only the write's result is returned.
  CreateFolders(folder);
  return profile::Write(folder / install::kInstallMarker, u"installFlag", u"flagName",
                        u"Finished the Olvane Marvo driver Installation！");
}

}  // namespace marvo::setup
