// The information page's lines, its count codes and what it says about the host.
#include <gtest/gtest.h>

#include <fstream>

#include "base/utf16.h"
#include "platform/known_folders.h"
#include "statusmon/infopage/host_facts.h"
#include "statusmon/infopage/info_page.h"
#include "support/temp_root.h"

namespace marvo::statusmon {
namespace {

TEST(CountCode, HidesTheCounterBetweenTheClockAndTwoRandomBytes) {
  // EngineCount 41 at minute 5, second 7, millisecond 20: 7 + 20 + 5 + 42 = 74.
  const std::string code = CountCode(41, LocalTime{2024, 3, 9, 14, 5, 7, 20}, 0xAB, 0x0C);
  EXPECT_EQ(code, "AB" "05" "00004A" "07" "0C" "0014");
  EXPECT_EQ(code.size(), 18u);
  // The millisecond counts at most 1000.
  EXPECT_EQ(CountCode(0, LocalTime{2024, 1, 1, 0, 0, 0, 1500}, 0, 0).substr(14), "03E8");
}

// The expected heights are a quarter of the dpi for titles and a sixth for text, so 300 dpi gives
// 50.
TEST(InfoPage, TextHeightsFollowTheResolution) {
  EXPECT_EQ(TitleHeight(600), 150);
  EXPECT_EQ(TextHeight(600), 100);
  EXPECT_EQ(TitleHeight(1200), 300);
  EXPECT_EQ(TextHeight(1200), 200);
  EXPECT_EQ(TextHeight(300), 50) << "a 300 dpi page keeps the same size of print";
}

class InfoPageLinesTest : public test::RootTest {};

TEST_F(InfoPageLinesTest, LabelsAndValuesInPageOrder) {
  const InfoFacts facts{LocalTime{2024, 3, 9, 14, 5, 7, 20}, u"", u"USB001", u"Office", "Debian 12, Linux 6.1 64Bit",
                        "Deutsch", "AMD EPYC"};
  const std::map<std::string, std::string> stored = {
      {"FIRMWAREVER", "1.2.3.4"}, {"EngineCount", "41"}, {"TONERREMAIN", "80"}};
  // Keys missing from `stored` read as "0", and every random byte is 0x5A.
  const auto lines = InfoPageLines(
      facts, [&](const char* key) { return stored.count(key) ? stored.at(key) : std::string("0"); },
      [] { return uint8_t{0x5A}; });
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0].kind, InfoLine::Kind::Title);
  EXPECT_EQ(lines[0].label, u"Olvane infor page");
  EXPECT_EQ(lines[2].label, u"Date:");
  EXPECT_EQ(lines[2].value, u"2024-03-9 14:05:07");
  EXPECT_EQ(lines[5].value, u"3.1.2.17") << "no installed package names its version";
  EXPECT_EQ(lines[6].value, u"USB001");
  EXPECT_EQ(lines[8].value, u"Deutsch");
  EXPECT_EQ(lines[11].value, u"Office");
  EXPECT_EQ(lines[13].value, u"1.2.3.4");
  EXPECT_EQ(lines[14].value, u"0") << "a value the printer did not tell prints as 0";
  EXPECT_EQ(lines[16].label, u"Engine Information:");
  // Both random bytes come out as 5A; the rest is the same time and count as in the CountCode
  // test.
  EXPECT_EQ(lines[16].value, u"5A0500004A075A0014");
  EXPECT_EQ(lines[17].value, u"GDI");
  EXPECT_EQ(lines[20].value, u"80");
  EXPECT_EQ(lines[22].kind, InfoLine::Kind::Heading);
  EXPECT_EQ(lines[22].label, u"INFORMATION PAGE ENDING");
}

TEST(HostFacts, TheSystemItsLanguageAndItsProcessor) {
  // PRETTY_NAME wins over NAME, the kernel release follows "Linux", and x86_64 or aarch64 read as
  // 64Bit while armv7l reads as 32Bit.
  EXPECT_EQ(OsVersionOf("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "6.1.0-18-amd64",
                        "x86_64"),
            "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 64Bit");
  EXPECT_EQ(OsVersionOf("NAME=Alpine\n", "6.6.1", "armv7l"), "Alpine, Linux 6.6.1 32Bit");
  // Without an os-release text the system name falls back to "Linux".
  EXPECT_EQ(OsVersionOf("", "6.6.1", "aarch64"), "Linux, Linux 6.6.1 64Bit");

  // Only the language part of the locale chooses the name, except that zh_TW gives traditional
  // Chinese; C and POSIX give English.
  EXPECT_EQ(LanguageOfLocale("de_DE.UTF-8"), "Deutsch");
  EXPECT_EQ(LanguageOfLocale("fr_CA"), "Français");
  EXPECT_EQ(LanguageOfLocale("pl_PL.UTF-8"), "Polski");
  EXPECT_EQ(LanguageOfLocale("zh_TW.UTF-8"), "繁體中文");
  EXPECT_EQ(LanguageOfLocale("C.UTF-8"), "English");
  EXPECT_EQ(LanguageOfLocale("POSIX"), "English");

  // The spaces after the colon of "model name" are dropped.
  EXPECT_EQ(CpuNameOf("processor\t: 0\nmodel name\t:   Intel(R) Core(TM) i5-8250U\n", "x86_64"),
            "Intel(R) Core(TM) i5-8250U");
  // Without a "model name" line the machine name stands in for the processor.
  EXPECT_EQ(CpuNameOf("processor : 0\nBogoMIPS : 38.40\n", "aarch64"), "aarch64");
}

class InstalledDriverVersionTest : public test::RootTest {};

TEST_F(InstalledDriverVersionTest, ComesFromTheInformationFileOfThisPrintersModel) {
  const auto inf = platform::KnownFolder(platform::Folder::Windows) / "inf";
  std::filesystem::create_directories(inf);
  // An empty inf folder yields an empty version.
  EXPECT_EQ(InstalledDriverVersion(inf), "");
  // oem3 names the model but not with the 2363 hardware id, so its higher version is not taken.
  std::ofstream(inf / "oem3.inf") << "[Version]\nDriverVer=01/01/2020,9.9.9.9\n[Olvane]\nOlvane Marvo=OTHER\n";
  std::ofstream(inf / "oem7.inf") << "[Version]\nDriverVer=05/04/2024,3.2.0.1\n[Olvane]\n"
                                     "Olvane Marvo=MPDATA01,USBPRINT\\OlvaneMarvo2363\n";
  // other.inf names the same model and id at version 1.0, yet the expected result is oem7's
  // version.
  std::ofstream(inf / "other.inf") << "[Version]\nDriverVer=01/01/2020,1.0\n[Olvane]\n"
                                      "Olvane Marvo=MPDATA01,USBPRINT\\OlvaneMarvo2363\n";
  EXPECT_EQ(InstalledDriverVersion(inf), "3.2.0.1");
}

}  // namespace
}  // namespace marvo::statusmon
