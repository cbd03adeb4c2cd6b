/*
 * Checks the process helpers. Command lines are split into words. Programs are started detached
 * and found again by module name, and start failures are turned into error codes. A program is
 * started in a user session with extra variables, and RuntimeDir refuses a folder that others may
 * write.
 */
#include "platform/ipc/process.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "base/last_error.h"
#include "platform/ipc/runtime_dir.h"
#include "platform/ipc/session.h"
#include "support/temp_root.h"

namespace marvo::platform {
namespace {

TEST(ProcessTest, CommandLinesSplitOnBlanksWithQuotesGrouping) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"Marvosm PL5168", {"Marvosm", "PL5168"}},
      {"\"/opt/my printer/Marvosm\"  PL5168 ", {"/opt/my printer/Marvosm", "PL5168"}},
      {"a \"\" b", {"a", "", "b"}},
      {"", {}},
  };
  // Quotes group blanks into one word, and an empty pair of quotes gives an empty word. Runs of
  // blanks and a trailing blank give no words.
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST(ProcessTest, StartedProgramsRunDetachedAndAreFoundByModuleName) {
  const auto pid = StartProgram("/bin/sleep", {"30"}, SW_HIDE);
  ASSERT_TRUE(pid);
  const auto found = FindProcesses("SLEEP.EXE");  // case and ".exe" do not matter
  EXPECT_NE(std::find(found.begin(), found.end(), *pid), found.end());
  EXPECT_TRUE(ProcessStartTime(*pid));
  kill(*pid, SIGKILL);
  // Polls up to 100 times, 10 ms apart, so about one second, for the killed process to vanish.
  for (int i = 0; i < 100 && ProcessStartTime(*pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(ProcessStartTime(*pid));  // gone, and not left as our zombie
}

TEST(ProcessTest, AProgramThatCannotStartIsAnError) {
  EXPECT_FALSE(StartProgram("/no/such/program", {}));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // As with Windows' WinExec, 2 means the program was not found and any value above 31 means it
  // started.
  EXPECT_EQ(WinExec("/no/such/program PL5168", SW_HIDE), 2u);
  EXPECT_GT(WinExec("/bin/true PL5168", SW_HIDE), 31u);
}

TEST(ProcessTest, ProgramsNamedWithoutAFolderAreFoundInThePath) {
  // A name without a folder is looked up along PATH, so "true" starts.
  EXPECT_TRUE(StartProgram("true", {}));
  EXPECT_FALSE(StartProgram("no-such-program-here", {}));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(SessionTest, AProgramStartsInOnesOwnSessionWithTheVariablesGiven) {
  test::TempRoot root;
  const auto script = root.Path() / "relay";
  const auto mark = root.Path() / "mark";
  // The script writes the value of MARVO_MARK to mark in the MARVO_ROOT folder, which the test
  // expects to be this TempRoot's folder.
  std::ofstream(script) << "#!/bin/sh\nprintf %s \"$MARVO_MARK\" > \"$MARVO_ROOT/mark\"\n";
  chmod(script.c_str(), 0755);
  ASSERT_TRUE(StartInUserSession(geteuid(), script, {"MARVO_MARK=started"}));
  // Waits up to 2 s for the file to appear, then 50 ms more so the script's write is done before
  // it is read.
  for (int i = 0; i < 200 && !std::filesystem::exists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream in(mark);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "started");

  // Tests never reach the machine's own desktop sessions; a chosen user is taken as given.
  EXPECT_EQ(DesktopUser(), std::nullopt);
  // Once MARVO_DESKTOP_USER is set, its number is returned as the uid.
  setenv("MARVO_DESKTOP_USER", "1000", 1);
  EXPECT_EQ(DesktopUser(), uid_t{1000});
}

TEST(RuntimeDirTest, AFolderOpenToOthersIsRefused) {
  test::TempRoot root;
  unsetenv("MARVO_RUNTIME_DIR");
  // With MARVO_RUNTIME_DIR unset, the runtime folder is marvo under XDG_RUNTIME_DIR, created
  // owner-only.
  setenv("XDG_RUNTIME_DIR", root.Path().c_str(), 1);
  EXPECT_EQ(RuntimeDir(), root.Path() / "marvo");
  EXPECT_EQ(std::filesystem::status(root.Path() / "marvo").permissions(), std::filesystem::perms::owner_all);
  // After the folder is opened to everyone, RuntimeDir refuses it and gives the reason in the
  // text.
  chmod((root.Path() / "marvo").c_str(), 0777);
  std::string why;
  EXPECT_EQ(RuntimeDir(&why), std::nullopt);
  EXPECT_NE(why.find("open to other users"), std::string::npos) << why;
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace marvo::platform
