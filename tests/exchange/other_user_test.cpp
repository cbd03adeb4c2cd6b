// The shared data folder as another local user sees it: every user may write it, so whatever they
// put there (links to files only root may read, FIFOs, huge files, a lock held for ever) must
// neither leak a file, nor hang, nor exhaust the programs that root runs on it.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "base/last_error.h"
#include "common/install_layout.h"
#include "lm/exchange/exchange_file.h"
#include "lm/exchange/status_words.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::exchange {
namespace {
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Drops this (child) process to the unprivileged user for good.
bool BecomeNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
         ::setresuid(kNobody, kNobody, kNobody) == 0;
}

class OtherUserTest : public test::RootTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    // The language monitor (root) makes the shared folders at job start; the test root itself must
    // be reachable for the other user, as /var/lib is.
    fs::permissions(root_.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    ASSERT_TRUE(EnsureFolders());
    // A file only root may read, outside the shared folder.
    fs::create_directories(root_.Path() / "private");
    fs::permissions(root_.Path() / "private", fs::perms::owner_all);
    std::ofstream(secret_) << "root:secret-hash:19000:0:99999:7:::\n";
    fs::permissions(secret_, fs::perms::owner_read | fs::perms::owner_write);
  }

  // Runs `plant` as the other user, in a child process, and says whether it succeeded.
  static bool AsNobody(const std::function<bool()>& plant) {
    const pid_t pid = ::fork();
    if (pid == 0) _exit(BecomeNobody() && plant() ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  fs::path secret_ = root_.Path() / "private" / "shadow";
  fs::path exchange_ = FilePath();
  fs::path settings_ = install::SharedDataFolder() / install::kSettingsCommandFile;
};

TEST_F(OtherUserTest, ALinkToARootOnlyFileIsNeitherReadNorCopied) {
  // A plain `ln -s` from the other user, then root's own commands write the shared files.
  for (const fs::path& planted : {exchange_, settings_}) {
    ASSERT_TRUE(AsNobody([&] { return ::symlink(secret_.c_str(), planted.c_str()) == 0; })) << planted;
  }
  auto result = test::RunProgram("marvo", {"continue"});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.err.find("Marvosm.dat: is a symbolic link"), std::string::npos) << result.err;

  result = test::RunProgram("marvo", {"sleep-time", "5", "-o", (root_.Path() / "job.prn").string()});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.err.find("MarvoSettings.dat"), std::string::npos) << result.err;

  for (const fs::path& planted : {exchange_, settings_}) {
    EXPECT_TRUE(fs::is_symlink(planted)) << planted << " was replaced by a copy";
  }
  EXPECT_EQ(Slurp(secret_), "root:secret-hash:19000:0:99999:7:::\n");
  for (const auto& entry : fs::directory_iterator(FolderPath())) {
    if (!entry.is_symlink()) EXPECT_EQ(Slurp(entry.path()).find("secret-hash"), std::string::npos) << entry.path();
  }
}

TEST_F(OtherUserTest, FifosDevicesAndHugeFilesReadAsDefaultsWithoutBlocking) {
  FileAccess file;
  struct Case {
    const char* what;
    std::function<bool()> plant;
    uint32_t error;
  } cases[] = {
      {"FIFO", [&] { return ::mkfifo(exchange_.c_str(), 0666) == 0; }, ERROR_CANT_ACCESS_FILE},
      {"link to /dev/zero", [&] { return ::symlink("/dev/zero", exchange_.c_str()) == 0; }, ERROR_CANT_ACCESS_FILE},
      {"hard link", [&] { return ::link((FolderPath() / "mine").c_str(), exchange_.c_str()) == 0; },
       ERROR_CANT_ACCESS_FILE},
      {"64 MiB file",
       [&] {
         const int fd = ::open(exchange_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
         return fd >= 0 && ::ftruncate(fd, 64 << 20) == 0 && ::close(fd) == 0;
       },
       ERROR_FILE_TOO_LARGE},
  };
  ASSERT_TRUE(AsNobody([&] { std::ofstream(FolderPath() / "mine") << "[Button Event]\nContinueGo=1\n"; return true; }));
  for (const auto& c : cases) {
    ASSERT_TRUE(AsNobody(c.plant)) << c.what;
    SetLastError(0);
    EXPECT_EQ(file.ReadInt(kButtonEvent, key::kContinueGo, 7), 7) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_FALSE(file.WriteKey(kButtonEvent, key::kContinueGo, "0")) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    fs::remove(exchange_);
  }
}

TEST_F(OtherUserTest, ALockHeldForEverMakesWritesFailSayingSo) {
  // A job waits for GO, so that marvo continue has something to write.
  ASSERT_TRUE(FileAccess().WriteKey(kJobInformation, key::kJobId, "12"));
  ASSERT_TRUE(FileAccess().WriteKey(kLmPrinterStatus, key::kPostedStatus, "125"));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    const int fd = ::open(FolderPath().c_str(), O_RDONLY | O_DIRECTORY);
    const bool held = BecomeNobody() && fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    (void)!::write(ready[1], held ? "1" : "0", 1);
    ::pause();
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(held, '1');

  const auto result = test::RunProgram("marvo", {"continue"});
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.err.find("lock"), std::string::npos) << result.err;
  // Once the holder is gone, writes go through again.
  EXPECT_TRUE(FileAccess().WriteKey(kButtonEvent, key::kContinueGo, "1"));
}

TEST_F(OtherUserTest, TheParentFolderIsStickySoNoOneMovesTheSharedFolderAway) {
  EXPECT_EQ(fs::status(FolderPath().parent_path()).permissions(), fs::perms::all | fs::perms::sticky_bit);
  EXPECT_EQ(fs::status(FolderPath()).permissions(), fs::perms::all);
  const fs::path moved = FolderPath().parent_path() / "moved";
  EXPECT_FALSE(AsNobody([&] { return ::rename(FolderPath().c_str(), moved.c_str()) == 0; }));
  EXPECT_TRUE(fs::is_directory(FolderPath()));
  // Nor is a link where the folder should be taken for it.
  fs::remove_all(FolderPath());
  fs::create_directory_symlink(root_.Path() / "private", FolderPath());
  EXPECT_FALSE(EnsureFolders());
  EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE);
}

}  // namespace
}  // namespace marvo::exchange
