#include "platform/pending_deletions.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "base/last_error.h"
#include "platform/known_folders.h"

namespace marvo::platform {
namespace fs = std::filesystem;
namespace {

// The list: the boot id on the first line, then one path a line.
fs::path ListFile() { return Root() / "pending-deletions.txt"; }

// Holds an advisory lock on the list's lock file while it lives, so that two programs never carry
// out or extend the list at once.
class ListLock {
 public:
  ListLock() : fd_(open((Root() / "pending-deletions.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~ListLock() {
    if (fd_ >= 0) close(fd_);
  }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

 private:
  int fd_;
};

struct List {
  std::string bootId;
  std::vector<fs::path> paths;
};

List ReadList() {
  List list;
  std::ifstream in(ListFile());
  std::getline(in, list.bootId);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) list.paths.emplace_back(line);
  }
  return list;
}

bool WriteList(const List& list) {
  const fs::path temporary = ListFile().string() + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << list.bootId << '\n';
    for (const fs::path& path : list.paths) out << path.string() << '\n';
    if (!out.flush()) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, ListFile(), ec);
  if (ec) SetLastError(ERROR_WRITE_FAULT);
  return !ec;
}

}  // namespace

fs::path PendingDeletionsFile() { return ListFile(); }

std::string BootId() {
  if (const char* id = std::getenv("MARVO_BOOT_ID"); id && *id) return id;
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(in, id);
  return id;
}

bool ScheduleDeletionAtRestart(const fs::path& path) {
  if (path.empty() || path.string().find('\n') != std::string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::error_code ec;
  fs::create_directories(Root(), ec);
  ListLock lock;
  List list = ReadList();
  // A list left from an earlier boot that nobody carried out yet is carried over: its paths still
  // wait for a restart, which the new boot id now stands for.
  list.bootId = BootId();
  // Scheduling a path again moves it to the end: a folder scheduled again after files were added to
  // it then comes after them, and is empty when its turn comes.
  std::erase(list.paths, path);
  list.paths.push_back(path);
  return WriteList(list);
}

std::vector<fs::path> PendingDeletions() {
  ListLock lock;
  return ReadList().paths;
}

size_t CarryOutPendingDeletions() {
  std::error_code ec;
  if (!fs::exists(ListFile(), ec)) return 0;
  ListLock lock;
  const List list = ReadList();
  if (list.bootId == BootId()) return 0;
  size_t deleted = 0;
  for (const fs::path& path : list.paths) {
    // remove() deletes a file, a link or an empty folder; a folder that still holds something stays.
    if (fs::remove(path, ec)) ++deleted;
  }
  fs::remove(ListFile(), ec);
  return deleted;
}

}  // namespace marvo::platform
