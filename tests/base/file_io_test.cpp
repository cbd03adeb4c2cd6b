/*
 * Exercises file reading, locking and atomic writing on files made inside a temporary root. A
 * read's outcome depends on the size limit and on whether the path is Named or Shared: a Named
 * read follows a symbolic link and accepts a file with two hard links, while a Shared read refuses
 * both. Each refusal is checked for its FileFailure kind and for a fragment of its wording.
 * Further tests cover how long FileLock::Acquire waits on a lock held through another descriptor,
 * and show that WriteFileAtomically replaces a link rather than writing into its target.
 */
#include "base/file_io.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "support/temp_root.h"

namespace marvo {
namespace {
namespace fs = std::filesystem;
using Kind = FileFailure::Kind;

class FileIoTest : public test::RootTest {
 protected:
  // The temporary ofstream is flushed and closed at the end of its statement, so the file is
  // complete before its path is returned.
  fs::path Make(const std::string& name, const std::string& text) {
    std::ofstream(root_.Path() / name) << text;
    return root_.Path() / name;
  }
};

TEST_F(FileIoTest, ReadsOnlyRegularFilesAndNeverBlocks) {
  const fs::path file = Make("file", "12345");
  ASSERT_EQ(::mkfifo((root_.Path() / "fifo").c_str(), 0600), 0);
  fs::create_symlink(file, root_.Path() / "link");
  fs::create_directory(root_.Path() / "folder");
  // The hard link gives "twice" a link count of 2, which only the Shared origin refuses.
  fs::create_hard_link(Make("twice", "x"), root_.Path() / "twice2");
  struct Case {
    const char* name;
    uint64_t maxBytes;
    FileOrigin origin;
    std::optional<Kind> failure;  // nothing: the read succeeds
    const char* words;
  } cases[] = {
      {"file", 5, FileOrigin::Shared, std::nullopt, ""},
      {"file", 4, FileOrigin::Named, Kind::TooLarge, "is larger than 4 bytes"},
      {"fifo", kAnySize, FileOrigin::Named, Kind::NotRegular, "is a pipe (FIFO), not a file"},
      {"folder", kAnySize, FileOrigin::Named, Kind::NotRegular, "is a folder, not a file"},
      {"link", kAnySize, FileOrigin::Named, std::nullopt, ""},
      {"link", kAnySize, FileOrigin::Shared, Kind::NotRegular, "is a symbolic link"},
      {"twice", kAnySize, FileOrigin::Named, std::nullopt, ""},
      {"twice", kAnySize, FileOrigin::Shared, Kind::NotRegular, "hard links"},
      {"absent", kAnySize, FileOrigin::Named, Kind::Missing, "No such file"},
  };
  // A missing failure must match an expected success. The reason is matched by substring, so the
  // wording only has to contain the fragment.
  for (const auto& c : cases) {
    const auto read = TryReadFileBytes(root_.Path() / c.name, c.maxBytes, c.origin);
    const auto* failure = std::get_if<FileFailure>(&read);
    ASSERT_EQ(failure != nullptr, c.failure.has_value()) << c.name;
    if (!failure) continue;
    EXPECT_EQ(failure->kind, *c.failure) << c.name;
    EXPECT_NE(failure->reason.find(c.words), std::string::npos) << c.name << ": " << failure->reason;
  }
  EXPECT_EQ(ReadFileBytes(root_.Path() / "link"), (std::vector<uint8_t>{'1', '2', '3', '4', '5'}));
  // ReadFileBytes reports a failure by throwing, whereas TryReadFileBytes returns a FileFailure.
  EXPECT_THROW(ReadFileBytes("/dev/zero", 1 << 20), std::runtime_error);  // a device, never read to the end
}

TEST_F(FileIoTest, ALockHeldElsewhereIsWaitedForOnlyUntilTheTimeout) {
  // flock locks belong to an open file description. The directory opened here therefore holds a
  // lock that Acquire, even in the same process, finds taken.
  const int holder = ::open(root_.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  auto lock = FileLock::Acquire(root_.Path(), std::chrono::milliseconds(50));
  const auto* failure = std::get_if<FileFailure>(&lock);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->kind, Kind::Locked);
  EXPECT_NE(failure->reason.find("gave up after 50 ms"), std::string::npos) << failure->reason;
  ::close(holder);
  // Once the descriptor is closed its lock is gone, and the same 50 ms attempt succeeds.
  EXPECT_TRUE(std::holds_alternative<FileLock>(FileLock::Acquire(root_.Path(), std::chrono::milliseconds(50))));
}

TEST_F(FileIoTest, AtomicWritesReplaceALinkInsteadOfWritingThroughIt) {
  const fs::path victim = Make("victim", "keep");
  ::chmod(victim.c_str(), 0600);
  fs::create_symlink(victim, root_.Path() / "out");
  const std::vector<uint8_t> bytes{'n', 'e', 'w'};
  WriteFileAtomically(root_.Path() / "out", bytes);
  EXPECT_EQ(ReadFileBytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(fs::is_symlink(root_.Path() / "out"));
  EXPECT_EQ(ReadFileBytes(root_.Path() / "out"), bytes);
  // The new file's mode is its own, not the link target's.
  EXPECT_NE(fs::status(root_.Path() / "out").permissions() & fs::perms::others_read, fs::perms::none);
}

}  // namespace
}  // namespace marvo
