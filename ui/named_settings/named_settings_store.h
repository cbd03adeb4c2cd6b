#pragma once
// Where named settings are kept: whole settings records stored under the setting's name.
//   machine store: the printer's data key "PrinterDriverData\CurrentSetting" (written and deleted
//                  through the spooler, read through the machine registry), seen by every user;
//   user store:    "Software\<printer>\PrinterDriverData\CurrentSetting" of the user's registry;
//   fallback file: "DM1.tmp" in the user's temporary folder, the factory record of a user who can
//                  create no machine store.
// Failures are told to the user in the message boxes the settings pages have always shown
// ("Internal Trace MESSAGE", "Error"), through the `say` service.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/print_settings.h"
#include "platform/spooler/spooler.h"

namespace marvo::ui {

// Shows a message box with a caption and a text.
using Say = std::function<void(std::u16string_view caption, std::u16string_view text)>;

inline constexpr std::u16string_view kCurrentSettingKey = u"PrinterDriverData\\CurrentSetting";

enum class Store { Machine, User, FallbackFile };

class NamedSettingsStore {
 public:
  // For the printer behind `printer` (a handle the sheets were opened with).
  NamedSettingsStore(HANDLE printer, Say say);

  // Whether the user may administer the printer (open it with administer access).
  bool Administrator() const { return administrator_; }
  const std::u16string& PrinterName() const { return printerName_; }

  // Makes sure the factory record is stored where this user's list finds it: the machine store
  // (administrators write it when missing; other users create it when the machine store does not
  // exist and they may), else the fallback file. Which store holds it; nothing (after telling the
  // user) when it cannot be stored anywhere.
  std::optional<Store> EnsureFactory(std::u16string_view factoryName, const PrintSettings& factory);
  // Opens or creates the user store's key; false (after telling the user) when it cannot.
  bool EnsureUserKey();

  // The names of the machine store (through the spooler, else the registry) and the user store, in
  // the order their values were first written.
  std::vector<std::u16string> MachineNames() const;
  std::vector<std::u16string> UserNames() const;

  // Reads a stored record: a whole settings record of this driver. Nothing (after telling the user
  // why) when it is missing, unreadable or not such a record.
  std::optional<PrintSettings> Read(Store store, std::u16string_view name);
  // Stores (or overwrites) and deletes a named record; false after telling the user.
  bool Write(Store store, std::u16string_view name, const PrintSettings& record);
  bool Delete(Store store, std::u16string_view name);

  std::filesystem::path FallbackFile() const;

 private:
  std::u16string MachinePath() const;
  std::u16string UserPath() const;
  void Failed(std::u16string_view call, uint32_t error, uint32_t result);
  void Trace(std::u16string_view text);

  HANDLE printer_;
  Say say_;
  std::u16string printerName_;
  bool administrator_ = false;
};

}  // namespace marvo::ui
