/*
 * Finds or makes the runtime folder and checks private folders: mkdir with the wanted mode, then
 * lstat, owner and permission checks. Each refusal sets ERROR_ACCESS_DENIED and, when asked, the
 * reason.
 */
#include "platform/ipc/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/last_error.h"

namespace marvo::platform {
namespace fs = std::filesystem;

namespace {
bool Refuse(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}
}  // namespace

bool EnsurePrivateFolder(const fs::path& folder, std::string* why, unsigned mode) {
  if (::mkdir(folder.c_str(), mode) == 0) {
    ::chmod(folder.c_str(), mode);  // past the umask
  } else if (errno != EEXIST) {
    return Refuse(why, "cannot create " + folder.string() + ": " + std::strerror(errno));
  }
  struct stat st {};
  // lstat, not stat: a link at the path is seen as a link and fails the folder check.
  if (::lstat(folder.c_str(), &st) != 0)
    return Refuse(why, "cannot inspect " + folder.string() + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return Refuse(why, folder.string() + " is not a folder");
  if (st.st_uid != ::geteuid()) return Refuse(why, folder.string() + " belongs to another user");
  // Example: mode 0700 and a folder at 0755 give 0755 & ~0700 = 055, refused; mode 0711 and a
  // folder at 0711 give 0, accepted.
  if ((st.st_mode & 0777 & ~mode) != 0) return Refuse(why, folder.string() + " is open to other users");
  return true;
}

std::optional<fs::path> RuntimeDir(std::string* why) {
  if (const char* dir = std::getenv("MARVO_RUNTIME_DIR"); dir && *dir) {
    // Chosen by whoever runs us (tests, a service unit): made when missing, trusted as it is.
    std::error_code ec;
    // Errors here are ignored; only whether a folder exists afterwards counts.
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
      Refuse(why, std::string("cannot create MARVO_RUNTIME_DIR ") + dir);
      return std::nullopt;
    }
    return fs::path(dir);
  }
  fs::path dir;
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
    dir = fs::path(xdg) / "marvo";
  } else {
    // The uid in the name keeps users apart; EnsurePrivateFolder refuses one another user made
    // there first.
    dir = fs::path("/tmp") / ("marvo-" + std::to_string(::geteuid()));
  }
  if (!EnsurePrivateFolder(dir, why)) return std::nullopt;
  return dir;
}

}  // namespace marvo::platform
