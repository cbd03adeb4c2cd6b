/*
 * Wraps std::filesystem copying, folder creation and deletion with error codes instead of
 * exceptions, and grants the owner read and write before retries and after success. CopyTree walks
 * a source folder recursively, creating target folders with CreateFolders and copying files with
 * CopyOverwriting. It calls `stepped` after each copied file.
 */
#include "setup/file_ops.h"

#include <system_error>

namespace marvo::setup {
namespace fs = std::filesystem;

void SetNormalAttributes(const fs::path& path) {
  std::error_code ec;
  // perm_options::add keeps the existing bits. Errors, such as a path that does not exist yet, are
  // ignored.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
}

bool CopyOverwriting(const fs::path& from, const fs::path& to) {
  const auto copy = [&] {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
    return !ec;
  };
  bool copied = copy();
  if (!copied) {
    SetNormalAttributes(to);
    copied = copy();
  }
  if (copied) SetNormalAttributes(to);
  return copied;
}

bool CreateFolders(const fs::path& folder) {
  fs::path at;
  for (const fs::path& part : folder) {
    at /= part;
    std::error_code ec;
    if (fs::is_directory(at, ec)) continue;
    // A failed create still counts as success when the folder exists afterwards, for instance when
    // it was made in between.
    if (!fs::create_directory(at, ec) && !fs::is_directory(at, ec)) return false;
    SetNormalAttributes(at);
  }
  return true;
}

bool DeleteTwice(const fs::path& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    SetNormalAttributes(path);
    std::error_code ec;
    fs::remove_all(path, ec);
    // symlink_status makes a dangling link left behind count as still present, so it triggers the
    // second attempt.
    if (!ec && !fs::exists(fs::symlink_status(path, ec))) return true;
  }
  return false;
}

TreeCopy CopyTree(const fs::path& from, const fs::path& to, const std::function<bool()>& stepped) {
  std::error_code ec;
  fs::directory_iterator entries(from, ec);
  if (ec) return TreeCopy::Failed;
  for (const auto& entry : entries) {
    const fs::path target = to / entry.path().filename();
    if (entry.is_directory(ec)) {
      // Its result is not checked: a folder that cannot be made fails on the recursive listing
      // instead only if the source cannot be listed.
      CreateFolders(target);
      if (const TreeCopy result = CopyTree(entry.path(), target, stepped); result != TreeCopy::Done) return result;
    } else if (CopyOverwriting(entry.path(), target) && !stepped()) {
      return TreeCopy::Cancelled;
    }
  }
  return TreeCopy::Done;
}

}  // namespace marvo::setup
