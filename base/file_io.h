#pragma once
// Whole-file reads and writes and advisory locks, the one home for how this system touches files.
// The front ends read records from files and must never leave a half-written output behind; the
// modules share files in a folder that every user can write, so any name there may have been put
// in place by someone else (a link to another file, a FIFO, a device, a huge file).
// The throwing calls fail with std::runtime_error("FILE: reason"), ready to show to the user; the
// Try calls report a FileFailure instead, for callers that turn failures into error codes.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace marvo {

// Why a file could not be read, written or locked, as a kind and in words ("is a symbolic link").
struct FileFailure {
  enum class Kind {
    Missing,     // the file, or its folder, does not exist
    NotRegular,  // a link (where links are refused), folder, FIFO, socket or device
    TooLarge,    // larger than the reader allows
    Locked,      // another process held the lock longer than the caller waits
    Failed,      // the system refused or the disk failed
  };
  Kind kind;
  std::string reason;
};

// Where a file's name comes from, and so how far it is trusted.
enum class FileOrigin {
  // Named by the person running the program: a symbolic link is followed, as they expect.
  Named,
  // In a folder other users can write: the name itself must be the file (no symbolic link, one
  // hard link), or it may be someone else's link to a file only the reader may see.
  Shared,
};

inline constexpr uint64_t kAnySize = UINT64_MAX;

// Reads a whole regular file. The file is opened without blocking and checked before a byte is
// read: FIFOs, devices, sockets and folders are refused (they would block or never end), as is a
// file larger than maxBytes.
std::variant<std::vector<uint8_t>, FileFailure> TryReadFileBytes(const std::filesystem::path& file, uint64_t maxBytes,
                                                                 FileOrigin origin);
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file, uint64_t maxBytes = kAnySize,
                                   FileOrigin origin = FileOrigin::Named);
// The same checks without reading, for a file handed to a library that opens it itself: nothing
// when the name is a regular file that can be opened for reading, else why not.
std::optional<FileFailure> CheckRegularFile(const std::filesystem::path& file,
                                            FileOrigin origin = FileOrigin::Named);

// Writes the file whole or not at all: the bytes go to a new temporary file beside it (created
// exclusively, under a name nobody can guess), which replaces the file only once it is complete.
// The replacing rename never follows a link in the file's place. An existing regular file keeps
// its permissions; a new one gets the usual mode (0666 less the umask).
void WriteFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes);
// Whether the data reaches the disk before the file is replaced. Records a user keeps want it; live
// status files rewritten many times a second do not, and never show a torn file either way.
enum class Durability { Synced, Unsynced };
// The same without exceptions: the reason on failure, nothing on success.
std::optional<std::string> TryWriteFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                                                  Durability durability = Durability::Synced);

// Files and folders every user shares (the shared data folder). A missing folder is made with
// `mode` (past the creator's umask); an existing one is kept as it is, but only a real folder
// counts: a symbolic link in its place, which another user could have put there to send the files
// elsewhere, is refused (Kind::NotRegular), as is any other kind of file.
std::optional<FileFailure> EnsureSharedFolder(const std::filesystem::path& folder, unsigned mode);
// Creates the file with mode 0666 (past the umask), holding `initial`, unless something exists
// under the name: true when it was made, false when a regular file was there already (left as it
// is). A link, FIFO, device or folder under the name is refused and never followed.
std::variant<bool, FileFailure> CreateSharedFile(const std::filesystem::path& file, std::span<const uint8_t> initial);

// An exclusive advisory lock (flock) on a file or folder, held until the object is destroyed.
// Anyone who can open the file can take the same lock and keep it, so Acquire waits at most
// `timeout` and then fails with Kind::Locked instead of hanging its caller. A symbolic link in the
// locked name's own place is refused.
class FileLock {
 public:
  static std::variant<FileLock, FileFailure> Acquire(const std::filesystem::path& path,
                                                     std::chrono::milliseconds timeout);
  FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace marvo
