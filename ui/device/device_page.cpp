/*
 * Runs the printer's device page: it shows the option check boxes and the sleep time list, then
 * sends a newly chosen sleep time to the printer when the sheet is applied. Choosing a sleep time
 * stores its code in device option slot 4 and puts kPending in that slot's id. BeforeApply then
 * sees the flag, writes the settings command file and prints the "Set sleep time" document through
 * the injected DeviceServices. It clears the flag whatever the print returned. The page gets its
 * services from CreateDevicePage, either the system ones or ones a test passes in. The support
 * button opens the address from SupportAddress.
 */
#include "ui/device/device_page.h"

#include <algorithm>
#include <iterator>

#include "base/last_error.h"
#include "base/utf16.h"
#include "common/install_layout.h"
#include "common/print_settings.h"
#include "platform/dialog/front_end.h"
#include "platform/gdi/device_context.h"
#include "platform/ipc/system_actions.h"
#include "platform/profile.h"
#include "platform/spooler/registry.h"
#include "ui/device/device_controls.h"
#include "ui/sheets/settings_page.h"
#include "ui/ui_text.h"

namespace marvo::ui {
namespace {

using dialog::Dialog;
using dialog::Event;
using namespace device;

// Entry i is the text for kSleepTimeChoices[i]; the combo is filled in this order, so a selection
// index maps straight back to a choice.
constexpr std::u16string_view kSleepTimeTexts[] = {u"DEVICE_COMBO_SLEEPTIME_IMMEDIATELY", u"DEVICE_COMBO_SLEEPTIME_3",
                                                   u"DEVICE_COMBO_SLEEPTIME_5", u"DEVICE_COMBO_SLEEPTIME_15",
                                                   u"DEVICE_COMBO_SLEEPTIME_30"};
static_assert(std::size(kSleepTimeTexts) == std::size(kSleepTimeChoices));
// Box i shows device option slot i, whose id is i + 1 once it has been stored.
constexpr int kOptionBoxes[] = {kDuplexUnit, kTray3, kTray4};

constexpr size_t kSleepTimeSlot = 4;  // its id word is the "sleep time pending" flag
// The value put in the sleep time slot's id word to mark a change not yet sent to the printer.
constexpr uint16_t kPending = 1;

// Used whenever the machine setting is missing, is not text, or is not an http or https address.
constexpr char kBuiltInSupportAddress[] = "https://www.olvane.com/support";

class DevicePage : public SettingsPage {
 public:
  // context_ is kept for the sheet mode, which gates the sleep time list, and for the printer
  // handle, which gives the printer name.
  DevicePage(SheetContext& context, DeviceServices services)
      : SettingsPage(context, std::nullopt), context_(context), services_(std::move(services)) {}

 private:
  DeviceOption& SleepTime() { return Record().priv.deviceOptions[kSleepTimeSlot]; }

  // A box is set only when its slot's id is i + 1, so slots never written by StoreControls leave
  // the box as it is. The list is refilled on every load, with each choice's code as its item
  // data. A stored code that matches no choice selects the first entry.
  void LoadControls(Dialog& d, bool) override {
    for (size_t i = 0; i < std::size(kOptionBoxes); ++i) {
      const DeviceOption& option = Record().priv.deviceOptions[i];
      if (option.id == i + 1) d.SetChecked(kOptionBoxes[i], option.value == 1);
    }
    d.ClearItems(kSleepTime);
    for (size_t i = 0; i < std::size(kSleepTimeChoices); ++i) {
      d.AddItem(kSleepTime, UiText(kSleepTimeTexts[i]), kSleepTimeChoices[i].code);
    }
    const auto chosen = std::find_if(std::begin(kSleepTimeChoices), std::end(kSleepTimeChoices),
                                     [&](const SleepTimeChoice& c) { return c.code == SleepTime().value; });
    d.Select(kSleepTime, chosen == std::end(kSleepTimeChoices) ? 0 : static_cast<int>(chosen - std::begin(kSleepTimeChoices)));
    // Only someone who may change the printer sets its sleep time.
    d.Enable(kSleepTime, (context_.mode & kSheetWriteBack) != 0);
  }

  // This writes ids 1 to 3 and values 1 or 0, and it never touches the sleep time slot's id, so a
  // pending flag survives. A negative selection means nothing is chosen, and then the stored code
  // stays.
  void StoreControls(Dialog& d) override {
    for (size_t i = 0; i < std::size(kOptionBoxes); ++i) {
      Record().priv.deviceOptions[i].id = static_cast<uint16_t>(i + 1);
      Record().priv.deviceOptions[i].value = d.Checked(kOptionBoxes[i]) ? 1 : 0;
    }
    if (const int entry = d.Selection(kSleepTime); entry >= 0) SleepTime().value = kSleepTimeChoices[entry].code;
  }

  // The pending flag is set before SettingChanged so that the next Apply reaches BeforeApply with
  // it in place. The selection index indexes kSleepTimeChoices because the list was filled in that
  // order.
  void ControlChanged(Dialog& d, const dialog::Notification& n) override {
    if (n.id == kSleepTime && n.event == Event::SelectionChanged && d.Selection(kSleepTime) >= 0) {
      SleepTime().value = kSleepTimeChoices[d.Selection(kSleepTime)].code;
      SleepTime().id = kPending;
      SettingChanged(d);
    } else if (n.id == kSupportButton && n.event == Event::Clicked) {
      services_.openAddress(SupportAddress());
    }
  }

  // A new sleep time goes to the printer as the renderer expects it: the code in the settings
  // command file, flagged, and a document named "Set sleep time" that makes it send a settings job.
  void BeforeApply(Dialog& d) override {
    // Without a pending change the printer gets neither the command file entries nor the document.
    if (SleepTime().id != kPending) return;
    const auto file = install::SharedDataFolder() / install::kSettingsCommandFile;
    // The shared folder is created before the two profile writes, which go into a file inside it.
    // The code goes in as decimal text, with "Is Setting Sleep Time" set to TRUE beside it.
    install::EnsureSharedDataFolder();
    profile::Write(file, install::kSettingsCommandSection, u"Sleep Time", Utf8ToUtf16(std::to_string(SleepTime().value)));
    profile::Write(file, install::kSettingsCommandSection, u"Is Setting Sleep Time", u"TRUE");
    // Only the server-unavailable result produces a message; any other failure passes silently.
    if (services_.printSleepTimeDocument(PrinterName(), Record()) == RPC_S_SERVER_UNAVAILABLE) {
      d.MessageBox({u"告警", u"RPC服务器不可用，请打开spooler服务器", dialog::Buttons::Ok, dialog::Icon::Warning});
    }
    // The flag is cleared even when printing failed, so nothing is sent again until a new
    // selection is made.
    SleepTime().id = 0;
  }

  // Keeps only the part after the last backslash, so "\\host\Printer" gives "Printer". The result
  // is empty when the printer information cannot be read.
  std::u16string PrinterName() const {
    const auto info = spooler::GetPrinterInfo2(context_.printer);
    if (!info) return {};
    const size_t slash = info->printerName.rfind(u'\\');
    return slash == std::u16string::npos ? info->printerName : info->printerName.substr(slash + 1);
  }

  SheetContext& context_;
  DeviceServices services_;
};

uint32_t PrintSleepTimeDocument(const std::u16string& printerName, const PrintSettings& record) {
  HDC dc = CreateDCW(u"WINSPOOL", printerName.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(&record));
  if (!dc) return GetLastError();
  const DOCINFOW info{sizeof(DOCINFOW), u"Set sleep time", nullptr, nullptr, 0};
  // The && chain stops at the first step that fails. The last error is taken before AbortDoc so
  // that AbortDoc cannot overwrite it, and the DC is deleted on every path once it exists.
  const bool printed = StartDocW(dc, &info) > 0 && StartPage(dc) > 0 && EndPage(dc) > 0 && EndDoc(dc) > 0;
  const uint32_t error = printed ? ERROR_SUCCESS : GetLastError();
  if (!printed) AbortDoc(dc);
  DeleteDC(dc);
  return error;
}

}  // namespace

std::string SupportAddress() {
  registry::Value value;
  if (registry::QueryValue(registry::Hive::Machine, u"SOFTWARE\\Olvane\\Marvo", u"SupportAddress", value) == ERROR_SUCCESS) {
    if (const auto text = registry::AsString(value)) {
      const std::string address = Utf16ToUtf8(*text);
      if (address.starts_with("https://") || address.starts_with("http://")) return address;
    }
  }
  return kBuiltInSupportAddress;
}

// The system services: the real document print and the desktop opener, in the field order of
// DeviceServices.
DeviceServices SystemDeviceServices() { return {&PrintSleepTimeDocument, &platform::OpenWithDesktop}; }

// Same as the two-argument form with the system services; tests call that form with their own.
std::unique_ptr<dialog::PageLogic> CreateDevicePage(SheetContext& context) {
  return CreateDevicePage(context, SystemDeviceServices());
}
std::unique_ptr<dialog::PageLogic> CreateDevicePage(SheetContext& context, DeviceServices services) {
  return std::make_unique<DevicePage>(context, std::move(services));
}

}  // namespace marvo::ui
