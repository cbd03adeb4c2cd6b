// Several processes, each with several threads, write into the same hive at once: every value
// must arrive.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "base/error_text.h"
#include "base/utf16.h"
#include "platform/known_folders.h"
#include "platform/spooler/registry.h"
#include "platform/spooler/sqlite_db.h"
#include "support/temp_root.h"

namespace marvo::registry {
namespace {

// 4 processes times 2 threads times 100 values gives 800 values in the shared key, and 100 in each
// of the 8 per-thread keys.
constexpr int kProcesses = 4;
constexpr int kThreads = 2;
constexpr int kValuesPerThread = 100;
constexpr char16_t kSharedKey[] = u"SOFTWARE\\Olvane\\Shared";

// Names are unique across all writers, so no two of them set the same shared value; process 2,
// thread 1, value 5 gives "p2t1v5".
std::u16string Name(int process, int thread, int i) {
  return Utf8ToUtf16("p" + std::to_string(process) + "t" + std::to_string(thread) + "v" + std::to_string(i));
}

std::u16string OwnKey(int process, int thread) {
  return Utf8ToUtf16("SOFTWARE\\Olvane\\P" + std::to_string(process) + "\\T" + std::to_string(thread));
}

// Writes this thread's values into the shared key and into a key of its own; false on any failure.
bool WriteValues(int process, int thread) {
  const std::u16string ownKey = OwnKey(process, thread);
  for (int i = 0; i < kValuesPerThread; ++i) {
    // The number encodes the writer: process 2, thread 1, i 5 gives 201005. It stays unique while
    // i is under 1000 and thread under 100.
    const uint32_t number = static_cast<uint32_t>(process * 100000 + thread * 1000 + i);
    // Each value goes into the shared key, where all writers contend, and into the thread's own
    // key, which no other writer touches.
    if (SetValue(Hive::Machine, kSharedKey, Name(process, thread, i), DwordValue(number)) != ERROR_SUCCESS ||
        SetValue(Hive::Machine, ownKey, Name(process, thread, i), DwordValue(number)) != ERROR_SUCCESS) {
      return false;
    }
  }
  return true;
}

class RegistryConcurrencyTest : public test::RootTest {};

// The file behind the machine hive under the test root; the damaged-hive test writes to the same
// path.
std::filesystem::path MachineHive() { return platform::KnownFolder(platform::Folder::Registry) / "machine.db"; }

// A connection of its own holding a write transaction on the machine hive, as another program
// would; null when it cannot.
sqlite3* HoldWriteTransaction() {
  sqlite3* writer = nullptr;
  // BEGIN IMMEDIATE takes the write lock at once. The DELETE matches no row but fails if
  // key_values is missing, so a wrong file returns null instead of a lock that proves nothing.
  if (sqlite3_open(MachineHive().c_str(), &writer) != SQLITE_OK ||
      sqlite3_exec(writer, "BEGIN IMMEDIATE; DELETE FROM key_values WHERE 0", nullptr, nullptr, nullptr) != SQLITE_OK) {
    // A failed open can still leave a handle, and SQLite accepts null here, so it is closed in
    // every failure case.
    sqlite3_close(writer);
    return nullptr;
  }
  return writer;
}

TEST_F(RegistryConcurrencyTest, ManyWritersInManyProcessesLoseNothing) {
  std::vector<pid_t> children;
  for (int process = 0; process < kProcesses; ++process) {
    // Each child process runs its own writer threads; the parent only waits and checks the exit
    // codes.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok[kThreads] = {};
      std::vector<std::thread> threads;
      for (int thread = 0; thread < kThreads; ++thread) {
        // Each thread writes only its own slot of ok, so the slots need no lock.
        threads.emplace_back([&ok, process, thread] { ok[thread] = WriteValues(process, thread); });
      }
      for (auto& t : threads) t.join();
      // _exit ends the child without returning into the test runner or running atexit handlers;
      // the exit code says whether every thread succeeded.
      _exit(std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Only the exit code crosses the process boundary, so a failure here does not name which value
    // failed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
  }

  std::vector<NamedValue> shared;
  ASSERT_EQ(ListValues(Hive::Machine, kSharedKey, shared), ERROR_SUCCESS);
  // Any write lost to a race between processes would leave fewer than 800 values in the shared
  // key.
  EXPECT_EQ(shared.size(), size_t{kProcesses * kThreads * kValuesPerThread});
  for (int process = 0; process < kProcesses; ++process) {
    for (int thread = 0; thread < kThreads; ++thread) {
      const std::u16string ownKey = OwnKey(process, thread);
      for (int i = 0; i < kValuesPerThread; ++i) {
        Value value;
        // Every per-thread value must be present and hold its encoded number, checked one by one.
        ASSERT_EQ(QueryValue(Hive::Machine, ownKey, Name(process, thread, i), value), ERROR_SUCCESS);
        EXPECT_EQ(AsDword(value), static_cast<uint32_t>(process * 100000 + thread * 1000 + i));
      }
    }
  }
}

// A fresh process reads while another connection holds a write transaction on the hive; the read
// must not block.
TEST_F(RegistryConcurrencyTest, AReaderDoesNotWaitForAnotherProcesssWriteTransaction) {
  ASSERT_EQ(SetValue(Hive::Machine, kSharedKey, u"v", DwordValue(7)), ERROR_SUCCESS);
  // Another process holds a write transaction on the hive.
  sqlite3* writer = HoldWriteTransaction();
  ASSERT_NE(writer, nullptr);

  // The read runs in a child, so the parent can bound how long it waits and kill it if it hangs.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {  // a fresh process that only reads
    Value value;
    _exit(QueryValue(Hive::Machine, kSharedKey, u"v", value) == ERROR_SUCCESS && AsDword(value) == 7 ? 0 : 1);
  }
  int status = 0;
  pid_t done = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Polls with WNOHANG every 20 ms for up to 5 seconds, so a blocked reader fails the test instead
  // of hanging it.
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const bool finished = done == pid;
  // A child still running at the deadline is killed and reaped, so no process outlives the test.
  if (!finished) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // The lock is released before the assertions, because a failing ASSERT returns early.
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  ASSERT_TRUE(finished) << "the reader waited for the writer";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A write that waits for another program's transaction gives up at the bound and says in words
// what happened and where, not that "the printer is busy"; once the lock is gone, writes go on.
TEST_F(RegistryConcurrencyTest, AWriteThatWaitsTooLongForTheLockSaysTheStoreIsLocked) {
  ASSERT_EQ(SetValue(Hive::Machine, kSharedKey, u"v", DwordValue(7)), ERROR_SUCCESS);
  sqlite3* writer = HoldWriteTransaction();
  ASSERT_NE(writer, nullptr);
  const auto file = MachineHive();

  // Shortens the lock wait to 300 ms, so the write against the held lock is refused quickly.
  sqlite::Database::SetBusyLimit(std::chrono::milliseconds(300));
  testing::internal::CaptureStderr();
  // This write meets the held lock and gives up at the limit instead of waiting.
  const uint32_t refused = SetValue(Hive::Machine, kSharedKey, u"v", DwordValue(8));
  const std::string said = testing::internal::GetCapturedStderr();
  // Releasing the lock here lets the next write go through.
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  const uint32_t after = SetValue(Hive::Machine, kSharedKey, u"v", DwordValue(9));
  // Restored before any assertion, because a failed ASSERT would skip this line and leave the
  // short limit in place for later tests.
  sqlite::Database::SetBusyLimit(sqlite::Database::kBusyLimit);

  // The code is ERROR_LOCK_VIOLATION, and both its words and the stderr message name the lock; the
  // message also names the hive's file.
  EXPECT_EQ(refused, ERROR_LOCK_VIOLATION);
  EXPECT_EQ(ErrorWords(refused), "another process holds the file's lock");
  EXPECT_NE(said.find("the printer settings store " + file.string() + " is locked by another program"),
            std::string::npos)
      << said;
  EXPECT_EQ(after, ERROR_SUCCESS);
  Value value;
  ASSERT_EQ(QueryValue(Hive::Machine, kSharedKey, u"v", value), ERROR_SUCCESS);
  EXPECT_EQ(AsDword(value), 9u);
}

}  // namespace
}  // namespace marvo::registry
