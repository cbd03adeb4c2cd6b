/*
 * Keeps the list of named print settings shown by the named settings panel. The list holds the
 * factory default when it lives in the fallback file, then machine entries, then the user's
 * entries unless the user is an administrator. It has no duplicates and at most kMaxNamedSettings
 * names. Prepare must run first: it loads the texts, makes sure the factory entry and user key
 * exist, and builds the list. Save, Delete and Load change the record and the store through store_
 * and ask the user through ask_. They also keep editText_, selected_, saves_ and buttonEnabled_ in
 * step for the panel. Changes are flagged to the other pages in marks_, which each page collects
 * with TakeMarks.
 */
#include "ui/named_settings/named_settings.h"

#include <algorithm>
#include <utility>

#include "base/utf16.h"
#include "common/paper_tables.h"
#include "ui/ui_text.h"

namespace marvo::ui {
namespace {

// Empty text and text made only of spaces both count as blank.
bool Blank(std::u16string_view text) { return text.find_first_not_of(u' ') == std::u16string_view::npos; }

}  // namespace

// Starts from a copy of current, so fields not reset here keep their current values. These include
// the settings name and the other device options. metric picks A4 over Letter.
PrintSettings FactoryRecord(const PrintSettings& current, bool metric) {
  PrintSettings r = current;
  DevMode& dm = r.dm;
  dm.dmOrientation = 1;
  dm.dmDuplex = 0;
  dm.dmCollate = 0;
  dm.dmDefaultSource = kBinAuto;
  dm.dmPaperSize = metric ? kPaperA4 : kPaperLetter;
  dm.dmPaperWidth = 0;
  dm.dmPaperLength = 0;
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmPrintQuality = 600;
  dm.dmYResolution = 600;
  dm.dmMediaType = 1;
  PrivateSettings& p = r.priv;
  p.reverseOrder = 0;
  p.pagesPerSheet = 1;
  p.pageOrder = 1;
  p.poster = 0;
  p.duplexLayout = 0;
  p.feedEdge = 0;
  p.watermarkKind = 0;
  p.watermarkPages = 1;
  p.watermarkPlacement = 0;
  p.watermarkX = 50;
  p.watermarkY = 50;
  p.bitmapWatermarkPath.Set(u"");
  p.textWatermark.name.Set(u"");
  p.textWatermark.text.Set(u"");
  p.tonerSave = 0;
  p.negative = 0;
  p.density = 2;
  p.mirror = 0;
  p.rotate180 = 0;
  // Slot 4 is the slot the device page uses for the sleep time.
  p.deviceOptions[4].value = 1;  // the sleep time code
  for (size_t i = 0; i < 3; ++i) p.reserved2[i] = 0;
  return r;
}

NamedSettings::NamedSettings(NamedSettingsStore store, Ask ask) : store_(std::move(store)), ask_(std::move(ask)) {}

bool NamedSettings::Prepare(PrintSettings& record, bool metric) {
  factory_ = UiText(u"CFGNAME_FACTORY_DEFAULT");
  untitled_ = UiText(u"CFGNAME_CURRENTSETTING_UNTITLED");
  saveText_ = UiText(u"CFGNAME_BUTTON_SAVE");
  deleteText_ = UiText(u"CFGNAME_BUTTON_DELETE");

  // If the factory entry cannot be ensured, false is returned with the list left as it was.
  const auto where = store_.EnsureFactory(factory_, FactoryRecord(record, metric));
  if (!where) return false;
  store_.EnsureUserKey();
  fallback_ = *where == Store::FallbackFile;
  names_.clear();
  // Skips duplicates and anything beyond kMaxNamedSettings.
  auto add = [&](std::u16string name) {
    if (names_.size() < kMaxNamedSettings && std::find(names_.begin(), names_.end(), name) == names_.end()) {
      names_.push_back(std::move(name));
    }
  };
  if (fallback_) add(factory_);
  for (auto& name : store_.MachineNames()) add(std::move(name));
  // Counts the factory entry, when present, together with the machine names, because both are
  // added before the user names.
  machineCount_ = static_cast<int>(names_.size());
  if (!store_.Administrator()) {
    for (auto& name : store_.UserNames()) add(std::move(name));
  }
  // A record still carrying the default settings name is shown under the factory default's text.
  if (record.priv.settingsName.Text() == DefaultSettingsName()) record.priv.settingsName.Set(factory_);
  SelectByName(record.priv.settingsName.Text());
  return true;
}

// A name not in the list leaves entry 0 selected with the name in the edit and the button in save
// mode.
void NamedSettings::SelectByName(std::u16string_view name) {
  const auto it = std::find(names_.begin(), names_.end(), name);
  if (it == names_.end()) {
    selected_ = 0;
    editText_ = std::u16string(name);
    saves_ = true;
    buttonEnabled_ = true;
    return;
  }
  ShowDelete(static_cast<int>(it - names_.begin()));
}

void NamedSettings::ShowDelete(int index) {
  selected_ = index;
  editText_ = names_[static_cast<size_t>(index)];
  saves_ = false;
  // The factory default and, for other users, the machine entries cannot be deleted.
  buttonEnabled_ = index != 0 && !EqualsNoCase(editText_, factory_) && (store_.Administrator() || !IsMachineEntry(index));
}

// The text is cut to kMaxSettingsNameChars. Any edit puts the button in save mode, enabled unless
// the text is blank.
void NamedSettings::EditChanged(std::u16string_view text) {
  editText_ = std::u16string(text.substr(0, kMaxSettingsNameChars));
  saves_ = true;
  buttonEnabled_ = !Blank(editText_);
}

void NamedSettings::MarkUntitled(PrintSettings& record) {
  editText_ = untitled_;
  record.priv.settingsName.Set(untitled_);
  saves_ = true;
  buttonEnabled_ = true;
}

void NamedSettings::Warn(std::u16string_view captionKey, std::u16string_view textKey) {
  ask_({UiText(captionKey), UiText(textKey), dialog::Buttons::Ok, dialog::Icon::Warning});
}

// The checks run in order: blank, the factory name (ignoring case), the untitled name (exact
// match), then either the overwrite rules for a listed name or the list limit for a new one. Each
// refusal returns false with nothing written.
bool NamedSettings::Save(PrintSettings& record, const std::function<void()>& writePending, int page) {
  const std::u16string name = editText_;
  if (Blank(name)) return false;
  if (EqualsNoCase(name, factory_)) {
    Warn(u"CFGNAME_WARNING_TITLE1", u"CFGNAME_WARNING_MSG1");
    saves_ = false;
    buttonEnabled_ = false;
    return false;
  }
  if (name == untitled_) {
    Warn(u"CFGNAME_WARNING_TITLE0", u"CFGNAME_WARNING_MSG0");
    return false;
  }
  // index equals names_.size() when the name is not listed.
  int index = static_cast<int>(std::find(names_.begin(), names_.end(), name) - names_.begin());
  const bool listed = index < static_cast<int>(names_.size());
  if (listed) {
    if (!store_.Administrator() && IsMachineEntry(index)) {
      ask_({name, UiText(u"CFGNAME_WARNING_MSG3"), dialog::Buttons::Ok, dialog::Icon::Warning});
      return false;
    }
    if (ask_({name, UiText(u"CFGNAME_WARNING_MSG2"), dialog::Buttons::YesNo, dialog::Icon::Question}) !=
        dialog::Answer::Yes) {
      return false;
    }
  } else if (names_.size() >= kMaxNamedSettings) {
    Warn(u"CFGNAME_WARNING_TITLE5", u"CFGNAME_WARNING_MSG5");
    return false;
  }
  // Pending control values go into the record before it is written. Administrators write machine
  // entries and others write their own. A failed write leaves the list and the record unchanged.
  writePending();
  if (!store_.Write(store_.Administrator() ? Store::Machine : Store::User, name, record)) return false;
  if (!listed) {
    // An administrator's list holds machine entries only, so a new one extends them.
    names_.push_back(name);
    if (store_.Administrator()) machineCount_ = static_cast<int>(names_.size());
  }
  record.priv.settingsName.Set(name);
  SelectByName(name);
  MarkOthers(page, kListChanged);
  return true;
}

// Works only in delete mode for a listed name. After a deletion the record becomes untitled and
// entry 0 is selected.
bool NamedSettings::Delete(PrintSettings& record, int page) {
  const auto it = std::find(names_.begin(), names_.end(), editText_);
  if (it == names_.end() || !buttonEnabled_) return false;
  const int index = static_cast<int>(it - names_.begin());
  if (!store_.Delete(store_.Administrator() ? Store::Machine : Store::User, editText_)) return false;
  Remove(index);
  MarkUntitled(record);
  selected_ = 0;
  MarkOthers(page, kListChanged);
  return true;
}

// machineCount_ drops with the entry so it still marks where the machine entries end.
void NamedSettings::Remove(int index) {
  names_.erase(names_.begin() + index);
  if (index < machineCount_) --machineCount_;
}

bool NamedSettings::Load(int index, PrintSettings& record, int page) {
  if (index < 0 || index >= static_cast<int>(names_.size())) return false;
  const std::u16string name = names_[static_cast<size_t>(index)];
  // Entry 0 is read from the fallback file when that is where the factory default lives.
  const Store store = fallback_ && index == 0 ? Store::FallbackFile : IsMachineEntry(index) ? Store::Machine : Store::User;
  auto loaded = store_.Read(store, name);
  if (!loaded) {
    Warn(u"CFGNAME_WARNING_TITLE2", u"CFGNAME_WARNING_MSG4");
    if (index == 0) {
      SelectByName(record.priv.settingsName.Text());
      return false;  // the first entry has no other to fall back on
    }
    // An unreadable entry is dropped and entry 0 is loaded instead. The recursion ends there
    // because a failure at index 0 returns.
    Remove(index);
    MarkOthers(page, kListChanged);
    return Load(0, record, page);
  }
  // The device options belong to the printer, not to the named setting.
  loaded->priv.deviceOptions = record.priv.deviceOptions;
  // The loaded settings are clamped before they replace the record.
  ClampPrivateSettings(loaded->priv);
  record = *loaded;
  record.priv.settingsName.Set(name);
  ShowDelete(index);
  MarkOthers(page, kSelectionChanged);
  return true;
}

// ORs the mark into every page but the caller, so marks from several changes add up until they are
// taken.
void NamedSettings::MarkOthers(int page, int mark) {
  for (int p = 0; p < static_cast<int>(kNamedSettingsPages); ++p) {
    if (p != page) marks_[p] |= mark;
  }
}

// Returns the page's marks and clears them; a page number out of range gets 0.
int NamedSettings::TakeMarks(int page) {
  if (page < 0 || page >= static_cast<int>(kNamedSettingsPages)) return 0;
  return std::exchange(marks_[page], 0);
}

}  // namespace marvo::ui
