// The launcher: Install starts the installer beside it and ends the launcher, Exit ends the running
// installers, and a second start leaves the first window alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "autorun/launcher.h"
#include "platform/dialog/front_end.h"
#include "platform/dialog/scripted_front_end.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo {
namespace {

struct Recorded {
  std::vector<std::string> started, ended;
};

int RunLauncher(const std::string& script, Recorded& recorded, uint16_t langId = 0x0409) {
  std::istringstream in(script);
  std::ostringstream out;
  dialog::ScriptedFrontEnd frontEnd(in, out);
  dialog::ScopedFrontEnd current(frontEnd);
  autorun::LauncherServices services;
  services.start = [&](const std::filesystem::path& program) {
    recorded.started.push_back(program.string());
    return true;
  };
  services.endProcesses = [&](const std::string& module) { recorded.ended.push_back(module); };
  return autorun::RunLauncher("/medium", langId, services);
}

TEST(LauncherTest, InstallStartsTheInstallerAndEndsTheLauncher) {
  Recorded r;
  EXPECT_EQ(RunLauncher("click 128\n", r), 0);
  EXPECT_EQ(r.started, std::vector<std::string>{"/medium/setup"});
  EXPECT_EQ(r.ended, std::vector<std::string>{"autorun"});
}

TEST(LauncherTest, ExitEndsTheRunningInstallers) {
  Recorded r;
  EXPECT_EQ(RunLauncher("click 2\n", r, 0x0804), 1);
  EXPECT_TRUE(r.started.empty());
  EXPECT_EQ(r.ended, std::vector<std::string>{"setup"});
}

class LauncherProgramTest : public test::RootTest {};

TEST_F(LauncherProgramTest, ASecondStartLeavesTheFirstWindowOpen) {
  const auto run = root_.Path() / "run";
  std::filesystem::create_directories(run);
  setenv("MARVO_RUNTIME_DIR", run.c_str(), 1);
  // The first launcher waits on a script that has not said anything yet.
  const auto fifo = root_.Path() / "script";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t first = fork();
  if (first == 0) {
    const std::string program = test::BinPath("autorun");
    execl(program.c_str(), program.c_str(), "--script", fifo.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const int writer = open(fifo.c_str(), O_WRONLY);  // returns once the first launcher reads its script
  ASSERT_GE(writer, 0);
  test::ProgramResult second;
  for (int i = 0; i < 100; ++i) {  // until the first one's window is up
    second = test::RunProgram("autorun", {"--script", "/dev/null"});
    if (second.err.find("open already") != std::string::npos) break;
    usleep(20000);
  }
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_NE(second.err.find("the launcher is open already"), std::string::npos) << second.err;
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first launcher ended";
  close(writer);  // the first one's script ends: it closes
  int status = 0;
  waitpid(first, &status, 0);
  unsetenv("MARVO_RUNTIME_DIR");
}

}  // namespace
}  // namespace marvo
