// The relay program itself, through its pipe, with a stand-in status monitor beside it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/last_error.h"
#include "base/utf16.h"
#include "lm/exchange/exchange_file.h"
#include "lm/exchange/status_monitor.h"
#include "lm/pipe/relay_client.h"
#include "platform/ipc/pipe.h"
#include "platform/ipc/window.h"
#include "relay/protocol.h"
#include "support/run_program.h"
#include "support/temp_root.h"

extern char** environ;

namespace marvo::relay {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RelayProcessTest : public test::RootTest {
 protected:
  void SetUp() override {
    setenv("MARVO_RUNTIME_DIR", (root_.Path() / "run").c_str(), 1);
    // Let other users pass through to the pipe, so that the relay's own check is what stops them.
    fs::create_directories(root_.Path() / "run");
    fs::permissions(root_.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(root_.Path() / "run", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    setenv("MARVO_SESSION_ID", "7", 1);
    // The relay starts the program named Marvosm beside itself: here, the stand-in.
    fs::create_directories(root_.Path() / "bin");
    fs::create_directory_symlink(fs::path(test::BinPath("MarvoRelay")).parent_path().parent_path() / "lib",
                                 root_.Path() / "lib");  // the project's shared libraries
    fs::copy_file(test::BinPath("MarvoRelay"), root_.Path() / "bin/MarvoRelay");
    fs::copy_file(test::BinPath("marvo_test_status_monitor"), root_.Path() / "bin/Marvosm");
    StartRelay();
  }
  void TearDown() override {
    client_.Close();
    StopRelay();
    unsetenv("MARVO_RUNTIME_DIR");
    unsetenv("MARVO_SESSION_ID");
  }
  // Starts the relay, its standard error into `errorLog` when one is given.
  void StartRelay(const fs::path& errorLog = {}) {
    const std::string program = (root_.Path() / "bin/MarvoRelay").string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorLog.empty())
      posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawn(&relay_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    const auto socket = *platform::PipeSocketPath(platform::SessionPipeName(kPipeBaseName, 7));
    for (int i = 0; i < 250 && !fs::exists(socket); ++i) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(fs::exists(socket));
  }
  void StopRelay() {
    if (const HWND window = FindWindowA(kStatusMonitorClass, kStatusMonitorTitle))
      PostMessageW(window, WM_LM_JOBEND, 102, 0);
    if (relay_ > 0) {
      kill(relay_, SIGTERM);
      waitpid(relay_, nullptr, 0);
      relay_ = 0;
    }
  }
  std::string MonitorLog() {
    std::ifstream in(root_.Path() / "statusmon.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Waits until the stand-in's log holds `text`.
  bool MonitorLogged(const std::string& text) {
    for (int i = 0; i < 250; ++i) {
      if (MonitorLog().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  pid_t relay_ = 0;
  lm::RelayClient client_;
  const std::string exchange_ = exchange::FilePath().string();
};

TEST_F(RelayProcessTest, ReadsAndWritesOnlyTheExchangeFile) {
  EXPECT_EQ(client_.ReadInt("Button Event", "ContinueGo", 7, exchange_), 7);  // absent: the default
  EXPECT_EQ(client_.WriteKey("Button Event", "ContinueGo", "1", exchange_), 1);
  EXPECT_EQ(client_.ReadInt("Button Event", "ContinueGo", 7, exchange_), 1);
  EXPECT_EQ(client_.ReadText("Button Event", "ContinueGo", "", exchange_), "1");

  const std::string other = (root_.Path() / "other.dat").string();
  EXPECT_EQ(client_.WriteKey("Button Event", "ContinueGo", "1", other), 1);
  EXPECT_FALSE(fs::exists(other));
  EXPECT_EQ(client_.ReadInt("Button Event", "ContinueGo", 5, other), 5);
  // The exchange folders were made open to every user.
  EXPECT_EQ(fs::status(exchange::FolderPath()).permissions(), fs::perms::all);
}

TEST_F(RelayProcessTest, StartsTheStatusMonitorOnlyWhenAskedAndPostsUnchanged) {
  EXPECT_EQ(client_.WriteKey("Job Information", "JobID", "3", exchange_), 1);
  EXPECT_EQ(client_.ReadInt("Job Information", "JobID", 0, exchange_), 3);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(MonitorLog(), "");  // the exchange requests start nothing

  EXPECT_EQ(client_.PostStatusMonitor(WM_LM_STATUS, 102, 0x830040), 0);
  EXPECT_TRUE(MonitorLogged("message 1027 102 8585280\n")) << MonitorLog();
  EXPECT_EQ(MonitorLog().rfind("started PL5168\n", 0), 0u) << MonitorLog();
  EXPECT_EQ(client_.StartStatusMonitor(), 0);  // already there: not started again
  EXPECT_EQ(client_.PostStatusMonitor(WM_LM_JOBEND, 102, 0), 0);
  EXPECT_TRUE(MonitorLogged("message 1026 102 0\n"));
  const std::string log = MonitorLog();
  EXPECT_EQ(log.find("started"), log.rfind("started")) << log;
}

TEST_F(RelayProcessTest, RequestTwentyGetsNoReplyAndTheRelayServesTheNextClient) {
  {
    auto connection = platform::ConnectPipe(platform::SessionPipeName(kPipeBaseName, 7), 2000ms);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->Write(MakeBlock(Kind::Request, kEndConnection)));
    Block reply{};
    EXPECT_FALSE(connection->Read(reply));  // the relay closed the connection without answering
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
  }
  {
    auto connection = platform::ConnectPipe(platform::SessionPipeName(kPipeBaseName, 7), 2000ms);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->Write(MakeBlock(Kind::Request, 99)));  // unknown: the connection ends
    Block reply{};
    EXPECT_FALSE(connection->Read(reply));
  }
  EXPECT_EQ(client_.ReadInt("Button Event", "ContinueGo", 4, exchange_), 4);
}

TEST_F(RelayProcessTest, EachExchangeEndsItsConnectionSoClientsOfTwoJobsTakeTurns) {
  EXPECT_EQ(client_.WriteKey("Job Information", "JobID", "5", exchange_), 1);
  EXPECT_FALSE(client_.Connected());
  // A second process's client (another job) is served while the first one's job goes on.
  lm::RelayClient second;
  EXPECT_EQ(second.ReadInt("Job Information", "JobID", 9, exchange_), 5);
  EXPECT_EQ(client_.WriteKey("Job Information", "JobID", "6", exchange_), 1);
  EXPECT_EQ(second.ReadInt("Job Information", "JobID", 9, exchange_), 6);
}

TEST_F(RelayProcessTest, ARequestToAStoppedRelayIsDroppedAndTheNextConnectsAnew) {
  EXPECT_EQ(client_.WriteKey("Job Information", "JobID", "5", exchange_), 1);
  StopRelay();
  EXPECT_EQ(client_.ReadInt("Job Information", "JobID", 9, exchange_), 0);  // not delivered: reads as 0
  EXPECT_FALSE(client_.Connected());
  StartRelay();
  EXPECT_EQ(client_.ReadInt("Job Information", "JobID", 9, exchange_), 5);
}

TEST_F(RelayProcessTest, ASecondRelayForTheSameSessionRefusesToRun) {
  const auto result = test::RunProgram((root_.Path() / "bin/MarvoRelay").string(), {});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("another relay already serves"), std::string::npos) << result.err;
}

TEST_F(RelayProcessTest, RefusesPeersThatAreNotRootTheUserOrPrintAdmins) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Become nobody, with no groups, and try a request.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    lm::RelayClient client;
    _exit(client.ReadInt("Button Event", "ContinueGo", 9, exchange::FilePath().string()) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);  // refused: no answer, so the read counts as 0
  EXPECT_EQ(client_.ReadInt("Button Event", "ContinueGo", 9, exchange_), 9);  // root is still served
}

// Another local user knocking on the relay's pipe thousands of times is refused each time, but the
// relay's log says so a few times a minute, not once a connection, and the user is still served.
TEST_F(RelayProcessTest, AFloodOfRefusedConnectionsIsLoggedAFewTimesAMinute) {
  StopRelay();
  const fs::path log = root_.Path() / "relay.err";
  StartRelay(log);
  constexpr int kKnocks = 2000;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const auto name = platform::SessionPipeName(kPipeBaseName, 7);
    for (int i = 0; i < kKnocks; ++i)
      if (!platform::ConnectPipe(name, 2s)) _exit(3);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // Served after every knock before it has been refused.
  EXPECT_EQ(client_.ReadInt("Button Event", "ContinueGo", 9, exchange_), 9);
  StopRelay();

  std::ifstream in(log);
  const std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  size_t lines = 0;
  for (size_t at = said.find("refused a client"); at != std::string::npos; at = said.find("refused a client", at + 1))
    ++lines;
  EXPECT_GE(lines, 1u) << said;
  EXPECT_LE(lines, 5u) << said;
  EXPECT_NE(said.find("user 65534"), std::string::npos) << said;
}

}  // namespace
}  // namespace marvo::relay
