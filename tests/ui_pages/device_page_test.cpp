// The device page: the sleep time it shows and sends (the settings command file and one "Set sleep
// time" document the renderer turns into a sleep-time job), its permission, and the support address.
#include <gtest/gtest.h>

#include "common/install_layout.h"
#include "platform/profile.h"
#include "platform/spooler/registry.h"
#include "sheet_fixture.h"
#include "support/run_program.h"
#include "ui/device/device_controls.h"
#include "ui/device/device_page.h"

namespace marvo::ui {
namespace {
namespace fs = std::filesystem;
using namespace device;

class DevicePage : public test::SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    Context().mode = kSheetDevice | kSheetWriteBack;
  }
  static fs::path SettingsFile() { return install::SharedDataFolder() / install::kSettingsCommandFile; }
  std::vector<spooler::JobInfo> Jobs() { return spooler::EnumJobs(Printer()).value_or(std::vector<spooler::JobInfo>{}); }
};

TEST_F(DevicePage, TheFactorySleepTimeShowsImmediatelyAndOkWithoutTouchingSendsNothing) {
  Record().priv.deviceOptions[4].value = 1;  // the factory default's code, which no entry has
  Show([](dialog::PropertySheet& sheet) {
    dialog::Dialog& page = sheet.ActiveDialog();
    EXPECT_EQ(page.Id(), kDeviceDialog);
    EXPECT_EQ(page.ItemCount(kSleepTime), 5);
    EXPECT_EQ(page.Selection(kSleepTime), 0);
    EXPECT_TRUE(page.Enabled(kSleepTime));
    EXPECT_FALSE(page.Shown(kDuplexUnit));
    sheet.Ok();
  });
  EXPECT_TRUE(Jobs().empty());
  EXPECT_FALSE(profile::Read(SettingsFile(), install::kSettingsCommandSection, u"Sleep Time"));
}

TEST_F(DevicePage, ThirtyMinutesOnOkWritesCodeFourAndPrintsOneSleepTimeJob) {
  Show([](dialog::PropertySheet& sheet) {
    dialog::Dialog& page = sheet.ActiveDialog();
    page.UserSelect(kSleepTime, 3);  // chosen twice before one OK: one document
    page.UserSelect(kSleepTime, 4);
    EXPECT_TRUE(sheet.ApplyEnabled());
    sheet.Ok();
  });
  EXPECT_EQ(profile::Read(SettingsFile(), install::kSettingsCommandSection, u"Sleep Time"), u"4");
  // The renderer clears the flag at the end of the document it sent.
  EXPECT_EQ(profile::Read(SettingsFile(), install::kSettingsCommandSection, u"Is Setting Sleep Time"), u"FALSE");
  EXPECT_EQ(Record().priv.deviceOptions[4].value, 4);
  EXPECT_EQ(Record().priv.deviceOptions[4].id, 0);  // no longer pending

  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].document, u"Set sleep time");
  // What the printer would receive: a sleep-time job carrying thirty minutes.
  const auto decoded = test::RunProgram("marvo", {"decode", jobs[0].spoolFile});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
  EXPECT_NE(decoded.out.find("@QUERY ENTER SETTIME=ST"), std::string::npos) << decoded.out;
  EXPECT_NE(decoded.out.find("sleep time record minutes=30"), std::string::npos) << decoded.out;
}

TEST_F(DevicePage, WithoutPermissionTheSleepTimeCannotBeChanged) {
  Context().mode = kSheetDevice;
  Show([](dialog::PropertySheet& sheet) {
    EXPECT_FALSE(sheet.ActiveDialog().Enabled(kSleepTime));
    sheet.Cancel();
  });
}

TEST_F(DevicePage, TheSupportAddressIsASettingAndOnlyAWebAddressCounts) {
  const std::string builtIn = SupportAddress();
  EXPECT_TRUE(builtIn.starts_with("https://")) << builtIn;
  const auto set = [](std::u16string_view address) {
    ASSERT_EQ(registry::SetValue(registry::Hive::Machine, u"SOFTWARE\\Olvane\\Marvo", u"SupportAddress",
                                 registry::StringValue(address)),
              ERROR_SUCCESS);
  };
  set(u"https://printers.example.org/help");
  EXPECT_EQ(SupportAddress(), "https://printers.example.org/help");
  set(u"--help");
  EXPECT_EQ(SupportAddress(), builtIn);
}

}  // namespace
}  // namespace marvo::ui
