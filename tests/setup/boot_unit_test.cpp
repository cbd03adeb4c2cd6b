// The boot-time unit that carries out the deletions a removal left for the restart: its text, the
// commands that enable and disable it (recorded, never run: no test enables a unit on the machine).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/pending_deletions.h"
#include "setup/boot_unit.h"
#include "support/temp_root.h"

namespace marvo {
namespace {

namespace fs = std::filesystem;
using Commands = std::vector<std::vector<std::string>>;

// Reads the whole file into a string; a file that cannot be opened gives empty text.
std::string Text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class BootUnitTest : public test::RootTest {
 protected:
  // The runner records each argv and answers succeed without running anything. It captures this,
  // so it must not outlive the fixture.
  setup::CommandRunner Recorder(bool succeed = true) {
    return [this, succeed](const std::vector<std::string>& argv) {
      commands_.push_back(argv);
      return succeed;
    };
  }
  Commands commands_;
};

TEST_F(BootUnitTest, InstallingWritesTheUnitBelowTheRootAndEnablesItRemovingDisablesIt) {
  const fs::path uninstaller = root_.Path() / "Windows/System32/Marvouis";
  ASSERT_TRUE(setup::InstallPendingDeletionsUnit(uninstaller, Recorder()));
  const fs::path unit = root_.Path() / "etc/systemd/system/marvo-pending-deletions.service";
  EXPECT_EQ(setup::PendingDeletionsUnitFile(), unit);
  const std::string text = Text(unit);
  for (const std::string& line : std::vector<std::string>{
           "Type=oneshot", "ExecStart=\"" + uninstaller.string() + "\" --carry-out-pending-deletions",
        "ConditionPathExists=" + platform::PendingDeletionsFile().string(), "Environment=\"MARVO_ROOT=" + root_.Path().string() + "\"",
        "Before=cups.service", "WantedBy=multi-user.target"}) {
    // Each setting must be followed by a newline. A value cut short, or one with more text after
    // it on the same line, fails the check.
    EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << " in\n" << text;
  }
  // Installing records exactly one command, the enable.
  EXPECT_EQ(commands_, (Commands{{"systemctl", "enable", "marvo-pending-deletions.service"}}));

  setup::RemovePendingDeletionsUnit(Recorder());
  EXPECT_FALSE(fs::exists(unit));
  // The enable is still first in commands_, so only the last entry is checked for the disable.
  EXPECT_EQ(commands_.back(), (std::vector<std::string>{"systemctl", "disable", "marvo-pending-deletions.service"}));
}

TEST_F(BootUnitTest, AnEnableThatFailsIsReported) {
  // A runner that answers false makes the install report failure.
  EXPECT_FALSE(setup::InstallPendingDeletionsUnit(root_.Path() / "Marvouis", Recorder(false)));
}

TEST_F(BootUnitTest, PathsAreQuotedAsSystemdReadsThem) {
  // Spaces stay inside the quotes, % becomes %%, $ becomes $$, and a quote or a backslash gets a
  // backslash in front.
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/Olvane Marvo/Marvouis", "ExecStart=\"/opt/Olvane Marvo/Marvouis\""},
      {"/opt/100%/Marvouis", "ExecStart=\"/opt/100%%/Marvouis\""},
      {"/opt/$HOME/Marvouis", "ExecStart=\"/opt/$$HOME/Marvouis\""},
      {"/opt/a\"b\\c/Marvouis", "ExecStart=\"/opt/a\\\"b\\\\c/Marvouis\""},
  };
  for (const auto& [program, line] : cases) {
    EXPECT_NE(setup::PendingDeletionsUnitText(program).find(std::string(line) + " --carry-out-pending-deletions\n"),
              std::string::npos)
        << program;
  }
}

TEST_F(BootUnitTest, BelowAPrivateRootTheProgramsRunNoSystemCommand) {
  // $MARVO_ROOT is set: the unit folder is the root's, which systemd never reads.
  EXPECT_TRUE(setup::RunSystemCommand({"/bin/false"}));
}

}  // namespace
}  // namespace marvo
