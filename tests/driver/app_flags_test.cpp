// Which application prints, from the windows the platform reports (injected here), and what each
// application's rules change in the device state.
#include <gtest/gtest.h>

#include "base/utf16.h"
#include "driver/app_flags.h"
#include "driver/settings_file.h"
#include "job_fixture.h"

namespace marvo::test {
namespace {

using driver::ActiveWindows;
using driver::WindowText;

class AppFlagsTest : public JobTest {
 protected:
  void TearDown() override { driver::SetActiveWindowQuery({}); }
  static void Windows(ActiveWindows windows) {
    driver::SetActiveWindowQuery([windows] { return windows; });
  }
  static WindowText Class(std::u16string name, std::u16string title = u"") { return {std::move(name), std::move(title)}; }
};

TEST_F(AppFlagsTest, ClassNamesGiveTheirFlags) {
  const std::vector<std::pair<std::u16string, uint32_t>> cases = {
      {u"Illustrator", 0x01}, {u"vwclass500", 0x03}, {u"PhotoShop", 0x02}, {u"Afx:40000:8:10003", 0x04},
      {u"afx:40000", 0x00},   {u"OpusApp", 0x08},    {u"Notepad", 0x20},   {u"XLMAIN", 0x10},
      {u"QWidget", 0x40},     {u"QWidgetX", 0x00},   {u"", 0x00},
  };
  for (const auto& [name, flags] : cases) EXPECT_EQ(driver::ClassFlags(name), flags) << Utf16ToUtf8(name);
}

TEST_F(AppFlagsTest, DetectionLooksAtActiveThenForegroundWindows) {
  // The active window and its parent are unknown; the foreground's parent is Word.
  Windows({Class(u"Edit"), Class(u"Frame"), std::nullopt, Class(u"OpusApp")});
  EXPECT_EQ(driver::DetectApplication(), driver::kAppWord);
  // The first match wins.
  Windows({Class(u"Notepad"), Class(u"XLMAIN"), std::nullopt, std::nullopt});
  EXPECT_EQ(driver::DetectApplication(), driver::kAppNotepad);
  // An MFC application is the business suite's configurator only by its title.
  Windows({Class(u"Afx:40000:8"), std::nullopt, Class(u"x", u"1С:Предприятие - Конфигуратор"), std::nullopt});
  EXPECT_EQ(driver::DetectApplication(), driver::kAppConfigurator);
  Windows({Class(u"Afx:40000:8", u"Other"), std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(driver::DetectApplication(), 0u);
  // Without an answer from the desktop nothing is detected.
  driver::SetActiveWindowQuery({});
  EXPECT_EQ(driver::DetectApplication(), 0u);
}

TEST_F(AppFlagsTest, SettingsFileKeepsTheApplicationForTheDocument) {
  Windows({Class(u"OpusApp"), std::nullopt, std::nullopt, std::nullopt});
  driver::StartApplicationFlags();
  EXPECT_EQ(driver::ReadSettingsKey(u"Application"), u"8");
  // A later device of the same document takes the stored value, whatever is active now.
  driver::Process().appFlags = 0;
  Windows({Class(u"Notepad"), std::nullopt, std::nullopt, std::nullopt});
  driver::StartApplicationFlags();
  EXPECT_EQ(driver::Process().appFlags, driver::kAppWord);
}

TEST_F(AppFlagsTest, NotepadTakesTheSleepTimeOncePerPage) {
  Windows({Class(u"Notepad"), std::nullopt, std::nullopt, std::nullopt});
  RecordingPrinter printer;
  const auto withCode = [](uint16_t code) {
    return SmallPageSettings([code](PrintSettings& r) { r.priv.deviceOptions[4].value = code; });
  };
  auto first = Enable(withCode(3), printer);
  EXPECT_EQ(first->sleepTimeCode, 3u);  // no page started yet: its own
  driver::StartDocument(*first, u"Doc");
  ASSERT_TRUE(driver::StartPage(*first));
  EXPECT_EQ(Enable(withCode(4), printer)->sleepTimeCode, 4u);  // the first after a page start sets it
  EXPECT_EQ(Enable(withCode(6), printer)->sleepTimeCode, 4u);  // the rest take it
}

TEST_F(AppFlagsTest, QtKeepsTheDuplexModeOfTheDocument) {
  Windows({Class(u"QWidget"), std::nullopt, std::nullopt, std::nullopt});
  RecordingPrinter printer;
  const auto withDuplex = [](int16_t duplex) {
    return SmallPageSettings([duplex](PrintSettings& r) { r.dm.dmDuplex = duplex; });
  };
  EXPECT_EQ(Enable(withDuplex(5), printer)->duplexMode, 5u);
  EXPECT_EQ(Enable(withDuplex(2), printer)->duplexMode, 5u);
  EXPECT_EQ(Enable(withDuplex(0), printer)->duplexMode, 0u);
}

TEST_F(AppFlagsTest, ConfiguratorTakesCopiesFromTheSettingsFile) {
  Windows({Class(u"Afx:40000:8", u"Конфигуратор"), std::nullopt, std::nullopt, std::nullopt});
  RecordingPrinter printer;
  const auto record = SmallPageSettings([](PrintSettings& r) {
    r.dm.dmCopies = 2;
    r.dm.dmDuplex = 5;
  });
  EXPECT_EQ(Enable(record, printer)->copies, 2u);
  EXPECT_EQ(driver::ReadSettingsKey(u"Copies"), u"2");
  ASSERT_TRUE(driver::WriteSettingsKey(u"Copies", u"4"));
  EXPECT_EQ(Enable(record, printer)->copies, 4u);
  // Without duplex the record's copies count.
  EXPECT_EQ(Enable(SmallPageSettings([](PrintSettings& r) { r.dm.dmCopies = 2; }), printer)->copies, 2u);
}

TEST_F(AppFlagsTest, PhotoShopAndIllustratorRefuseBrushRealization) {
  RecordingPrinter printer;
  for (const auto& [name, refuse] : std::vector<std::pair<std::u16string, bool>>{
           {u"PhotoShop", true}, {u"Illustrator", true}, {u"OpusApp", false}}) {
    driver::Process() = driver::ProcessState{};
    ASSERT_TRUE(driver::WriteSettingsKey(u"Application", u""));
    Windows({Class(name), std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(Enable(SmallPageSettings(), printer)->Has(driver::kRefuseBrushRealization), refuse);
  }
}

}  // namespace
}  // namespace marvo::test
