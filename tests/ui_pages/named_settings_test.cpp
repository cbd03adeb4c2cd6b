// Named settings through the "Current settings" group of the Basic page: saving, the refusals and
// their messages, loading (which keeps the printer's device options), deleting, and where each
// user's settings are kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/utf16.h"
#include "platform/known_folders.h"
#include "platform/spooler/identity.h"
#include "platform/spooler/registry.h"
#include "ui/basic/basic_controls.h"
#include "ui/named_settings/named_settings_panel.h"
#include "ui/paper/paper_controls.h"
#include "ui/ui_text.h"
#include "ui_pages/sheet_fixture.h"

namespace marvo::ui {
namespace {

using dialog::Answer;
using dialog::Dialog;
using dialog::PropertySheet;

// The name listed for the factory entry, always first in the combo.
constexpr char16_t kFactory[] = u"Factory Default";

class NamedSettingsGroup : public test::SheetTest {
 protected:
  // Machine-wide store of named settings under the printer's key.
  std::u16string MachineKey() const {
    return std::u16string(spooler::kPrintersKey) + u"\\" + test::kTestPrinter + u"\\PrinterDriverData\\CurrentSetting";
  }
  // Per-user store, under Software in the user's hive.
  std::u16string UserKey() const {
    return std::u16string(u"Software\\") + test::kTestPrinter + u"\\PrinterDriverData\\CurrentSetting";
  }
  // Stores a record under a name in the machine store, as an administrator's Save does (after the
  // factory entry, which the first sheet ever opened stores first).
  void StoreMachine(std::u16string_view name, const PrintSettings& record) {
    // On the first store the factory entry is written first, so later names follow it in the combo
    // as they would on a machine where the sheet has been opened.
    if (!registry::KeyExists(registry::Hive::Machine, MachineKey())) Put(kFactory, FactoryRecord(record, true));
    Put(name, record);
  }
  void Put(std::u16string_view name, const PrintSettings& record) {
    // Writes the record's raw bytes through the spooler under PrinterDriverData\CurrentSetting.
    ASSERT_EQ(spooler::SetPrinterData(Printer(), u"PrinterDriverData\\CurrentSetting", name,
                                      registry::BinaryValue(BytesOf(record))),
              ERROR_SUCCESS);
  }
  // Always ends with Cancel. Any record change seen afterwards comes from the named-settings
  // actions themselves.
  void OnPage(const std::function<void(Dialog&)>& act) {
    Show([&](PropertySheet& sheet) {
      act(sheet.ActiveDialog());
      sheet.Cancel();
    });
  }
  static void SaveAs(Dialog& page, std::u16string_view name) {
    // Clearing first makes the typed name replace the combo's text. The click must be handled for
    // the test to go on.
    page.UserType(kNamedSettingsCombo, u"");
    page.UserType(kNamedSettingsCombo, name);
    ASSERT_TRUE(page.UserClick(kNamedSettingsButton));
  }
  // Message-box texts in the order they were shown.
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> texts;
    for (const auto& box : front.boxes) texts.push_back(box.text);
    return texts;
  }
};

TEST_F(NamedSettingsGroup, ARecordStillNamedDefaultSetShowsFactoryDefault) {
  OnPage([](Dialog& page) {
    // A fresh record lists only the factory entry. Its Delete is disabled, and names are limited
    // to 63 characters.
    EXPECT_EQ(page.Get(kNamedSettingsCombo).items, std::vector<std::u16string>{kFactory});
    EXPECT_EQ(page.Selection(kNamedSettingsCombo), 0);
    EXPECT_EQ(page.Text(kNamedSettingsCombo), kFactory);
    EXPECT_EQ(page.Text(kNamedSettingsButton), u"Delete");
    EXPECT_FALSE(page.Enabled(kNamedSettingsButton));
    EXPECT_EQ(page.Get(kNamedSettingsCombo).textLimit, 63u);
  });
  // Opening the sheet stored the factory entry in the machine store.
  EXPECT_TRUE(registry::KeyExists(registry::Hive::Machine, MachineKey()));  // the factory entry was stored
}

TEST_F(NamedSettingsGroup, SavingStoresTheRecordAndListsItsName) {
  OnPage([&](Dialog& page) {
    page.UserType(basic::kCopies, u"4");
    // Blanks alone do not count as a name.
    page.UserType(kNamedSettingsCombo, u"   ");
    EXPECT_FALSE(page.Enabled(kNamedSettingsButton));  // blanks only
    SaveAs(page, u"Office");
    // The saved name is added after the factory entry and selected, and its button becomes Delete.
    EXPECT_EQ(page.Get(kNamedSettingsCombo).items, (std::vector<std::u16string>{kFactory, u"Office"}));
    EXPECT_EQ(page.Selection(kNamedSettingsCombo), 1);
    EXPECT_EQ(page.Text(kNamedSettingsButton), u"Delete");
    EXPECT_TRUE(page.Enabled(kNamedSettingsButton));
  });
  // The record takes the saved name even though the sheet was cancelled.
  EXPECT_EQ(Record().priv.settingsName.Text(), u"Office");
  registry::Value stored;
  ASSERT_EQ(registry::QueryValue(registry::Hive::Machine, MachineKey(), u"Office", stored), ERROR_SUCCESS);
  EXPECT_EQ(test::RecordOf(stored.data).dm.dmCopies, 4);
  EXPECT_TRUE(front.boxes.empty());
}

TEST_F(NamedSettingsGroup, RefusedNamesSayWhyAndSaveNothing) {
  // 49 names plus the factory entry make 50, and the 50 entries fill the list.
  for (int i = 1; i < 50; ++i) StoreMachine(u"Set " + Utf8ToUtf16(std::to_string(i)), Record());
  OnPage([&](Dialog& page) {
    ASSERT_EQ(page.ItemCount(kNamedSettingsCombo), 50);
    // The factory name in other letter case is refused. Because it then matches the factory entry,
    // the button shows Delete, disabled.
    SaveAs(page, u"factory DEFAULT");  // the factory name in other letter case
    EXPECT_EQ(page.Text(kNamedSettingsButton), u"Delete");
    EXPECT_FALSE(page.Enabled(kNamedSettingsButton));
    SaveAs(page, u"Untitled");
    // Untitled and a 51st name are refused too. Each refusal has its own message, and nothing is
    // stored.
    SaveAs(page, u"The 51st");
  });
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{UiText(u"CFGNAME_WARNING_MSG1"), UiText(u"CFGNAME_WARNING_MSG0"),
                                                  UiText(u"CFGNAME_WARNING_MSG5")}));
  EXPECT_EQ(front.boxes[2].caption, u"Current settings");
  registry::Value value;
  EXPECT_EQ(registry::QueryValue(registry::Hive::Machine, MachineKey(), u"The 51st", value), ERROR_FILE_NOT_FOUND);
}

TEST_F(NamedSettingsGroup, OverwritingAsksFirst) {
  PrintSettings old = Record();
  old.dm.dmCopies = 2;
  StoreMachine(u"Office", old);
  // Answers are used in order: the first overwrite prompt gets No, the second Yes.
  front.answers = {Answer::No, Answer::Yes};
  OnPage([&](Dialog& page) {
    page.UserType(basic::kCopies, u"7");
    SaveAs(page, u"Office");  // No
    SaveAs(page, u"Office");  // Yes
  });
  ASSERT_EQ(front.boxes.size(), 2u);
  // The prompt is captioned with the name and offers Yes and No. Only the Yes save, with 7 copies,
  // reaches the store.
  EXPECT_EQ(front.boxes[0].caption, u"Office");
  EXPECT_EQ(front.boxes[0].text, UiText(u"CFGNAME_WARNING_MSG2"));
  EXPECT_EQ(front.boxes[0].buttons, dialog::Buttons::YesNo);
  registry::Value stored;
  registry::QueryValue(registry::Hive::Machine, MachineKey(), u"Office", stored);
  EXPECT_EQ(test::RecordOf(stored.data).dm.dmCopies, 7);
}

TEST_F(NamedSettingsGroup, LoadingReplacesTheRecordButKeepsTheDeviceOptions) {
  PrintSettings saved = Record();
  saved.dm.dmCopies = 2;
  saved.dm.dmOrientation = 2;
  saved.priv.deviceOptions[4].value = 4;
  StoreMachine(u"Two copies", saved);
  // The loaded record has device option 4 set to 4, but the current printer's 3 must survive
  // loading.
  Record().priv.deviceOptions[4].value = 3;
  OnPage([&](Dialog& page) {
    page.UserSelect(kNamedSettingsCombo, 1);
    // Selecting the entry at once refreshes the page controls from the loaded record.
    EXPECT_EQ(page.Text(basic::kCopies), u"2");  // the page shows the loaded record
    EXPECT_TRUE(page.Checked(basic::kLandscape));
    EXPECT_EQ(page.Text(kNamedSettingsButton), u"Delete");
    EXPECT_TRUE(page.Enabled(kNamedSettingsButton));
  });
  EXPECT_EQ(Record().dm.dmCopies, 2);
  EXPECT_EQ(Record().priv.deviceOptions[4].value, 3);
  EXPECT_EQ(Record().priv.settingsName.Text(), u"Two copies");
}

TEST_F(NamedSettingsGroup, ThePaperPageShowsALoadedPaperOrTheLocalesForAnUnknownOne) {
  // Country "49" decides which paper stands in for one the printer lacks.
  setenv("MARVO_COUNTRY", "49", 1);
  PrintSettings a5 = Record();
  a5.dm.dmPaperSize = 11;
  a5.priv.feedEdge = 1;
  PrintSettings unknown = Record();
  unknown.dm.dmPaperSize = 280;  // a custom paper this printer does not have
  StoreMachine(u"A5 long", a5);
  StoreMachine(u"Lost paper", unknown);
  Record().dm.dmPaperSize = 1;
  Show([&](PropertySheet& sheet) {
    ASSERT_TRUE(sheet.Choose(1));
    Dialog& page = sheet.ActiveDialog();
    page.UserSelect(kNamedSettingsCombo, page.FindItem(kNamedSettingsCombo, u"A5 long"));
    // A5 selects size entry 2 and keeps its feed edge 1 enabled.
    EXPECT_EQ(page.Selection(paper::kSize), 2);
    EXPECT_EQ(page.Selection(paper::kFeedEdge), 1);
    EXPECT_TRUE(page.Enabled(paper::kFeedEdge));
    page.UserSelect(kNamedSettingsCombo, page.FindItem(kNamedSettingsCombo, u"Lost paper"));
    // The unknown paper shows entry 1 and disables feed edge, yet the record keeps 280 after OK.
    EXPECT_EQ(page.Selection(paper::kSize), 1);  // A4 in a metric country
    EXPECT_FALSE(page.Enabled(paper::kFeedEdge));
    sheet.Ok();
  });
  unsetenv("MARVO_COUNTRY");
  EXPECT_EQ(Record().dm.dmPaperSize, 280);  // until a size is picked
}

TEST_F(NamedSettingsGroup, AnUnreadableEntryIsDroppedAndTheFirstLoadedInstead) {
  StoreMachine(u"Broken", Record());
  // Three bytes cannot be a record, so loading "Broken" fails.
  const uint8_t junk[] = {1, 2, 3};
  ASSERT_EQ(spooler::SetPrinterData(Printer(), u"PrinterDriverData\\CurrentSetting", u"Broken",
                                    registry::BinaryValue(junk)),
            ERROR_SUCCESS);
  const PrintSettings before = Record();
  OnPage([&](Dialog& page) {
    page.UserSelect(kNamedSettingsCombo, 1);
    // The failed entry is removed from the combo and the factory record is loaded instead. Two
    // boxes result: the error text and an empty one.
    EXPECT_EQ(page.Get(kNamedSettingsCombo).items, std::vector<std::u16string>{kFactory});
    EXPECT_EQ(page.Text(kNamedSettingsCombo), kFactory);
  });
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"load config fail with other error", u""}));
  EXPECT_EQ(Record().priv.settingsName.Text(), kFactory);
}

TEST_F(NamedSettingsGroup, DeletingRemovesTheEntryAndLeavesTheRecordUntitled) {
  StoreMachine(u"Office", Record());
  OnPage([&](Dialog& page) {
    page.UserSelect(kNamedSettingsCombo, 1);
    // Deleting the selected entry leaves only the factory entry. The text becomes Untitled and the
    // button Save.
    ASSERT_TRUE(page.UserClick(kNamedSettingsButton));
    EXPECT_EQ(page.ItemCount(kNamedSettingsCombo), 1);
    EXPECT_EQ(page.Text(kNamedSettingsCombo), u"Untitled");
    EXPECT_EQ(page.Text(kNamedSettingsButton), u"Save");
  });
  registry::Value value;
  EXPECT_EQ(registry::QueryValue(registry::Hive::Machine, MachineKey(), u"Office", value), ERROR_FILE_NOT_FOUND);
}

class OtherUser : public NamedSettingsGroup {
 protected:
  // The identity the OtherUser tests run the sheet as. The machine entries these tests store are
  // not that identity's to delete or overwrite.
  platform::Identity Someone() { return {4242, {4242}}; }
};

TEST_F(OtherUser, CannotOverwriteAMachineEntryAndSavesIntoTheirOwnStore) {
  StoreMachine(u"Office", Record());
  platform::ScopedIdentity user(Someone());
  OnPage([&](Dialog& page) {
    page.UserSelect(kNamedSettingsCombo, 1);
    // The machine entry's Delete is disabled for this identity.
    EXPECT_FALSE(page.Enabled(kNamedSettingsButton));  // a machine entry: not theirs to delete
    // Saving over the machine entry's name is refused with MSG3. "Mine" goes into the user's own
    // store as a full record of kRecordSize bytes.
    SaveAs(page, u"Office");
    SaveAs(page, u"Mine");
    EXPECT_TRUE(page.Enabled(kNamedSettingsButton));
  });
  ASSERT_EQ(front.boxes.size(), 1u);
  EXPECT_EQ(front.boxes[0].caption, u"Office");
  EXPECT_EQ(front.boxes[0].text, UiText(u"CFGNAME_WARNING_MSG3"));
  EXPECT_TRUE(registry::KeyExists(registry::Hive::User, UserKey()));
  registry::Value value;
  EXPECT_EQ(registry::QueryValue(registry::Hive::User, UserKey(), u"Mine", value), ERROR_SUCCESS);
  EXPECT_EQ(value.data.size(), kRecordSize);
}

TEST_F(OtherUser, WithoutAMachineStoreTheFactoryRecordGoesToTheFallbackFile) {
  platform::ScopedIdentity user(Someone());
  // With no machine store, this identity still lists the factory entry. Selecting it loads the
  // record from DM1.tmp in the temp folder, which resets copies from 9 to 1.
  OnPage([&](Dialog& page) {
    EXPECT_EQ(page.Item(kNamedSettingsCombo, 0), kFactory);
    page.UserType(basic::kCopies, u"9");
    page.UserSelect(kNamedSettingsCombo, 0);  // loads it from the file
    EXPECT_EQ(page.Text(basic::kCopies), u"1");
  });
  // The machine store is never created for this identity. The fallback file holds exactly one
  // record, and no message box was shown.
  EXPECT_FALSE(registry::KeyExists(registry::Hive::Machine, MachineKey()));
  EXPECT_EQ(std::filesystem::file_size(platform::KnownFolder(platform::Folder::Temp) / "DM1.tmp"), kRecordSize);
  EXPECT_TRUE(front.boxes.empty());
}

}  // namespace
}  // namespace marvo::ui
