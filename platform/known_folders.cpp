#include "known_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace marvo::platform {
namespace fs = std::filesystem;

fs::path MachineRoot() {
  if (const char* root = std::getenv("MARVO_ROOT"); root && *root) return root;
  return "/var/lib/marvo";
}

fs::path Root() {
  if (const char* root = std::getenv("MARVO_ROOT"); (root && *root) || geteuid() == 0) return MachineRoot();
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "marvo";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/marvo";
  return fs::temp_directory_path() / "marvo";
}

namespace {
std::string_view RelativePath(Folder folder) {
  switch (folder) {
    case Folder::CommonAppData: return "ProgramData";
    case Folder::Windows: return "Windows";
    case Folder::System: return "Windows/System32";
    case Folder::PrinterDriver: return "Windows/System32/spool/drivers/x64";
    case Folder::PrintProcessor: return "Windows/System32/spool/prtprocs/x64";
    case Folder::Spool: return "Windows/System32/spool/PRINTERS";
    case Folder::Templates: return "Users/Default/Templates";
    case Folder::Temp: return "Temp";
    case Folder::UserDocuments: return "Users/Default/Documents";
    case Folder::ProgramFiles: return "Program Files";
    case Folder::Registry: return "Registry";
    // A data folder's "applications" folder, as desktops look for application entries: adding the
    // root's "share" to XDG_DATA_DIRS shows the entries in the desktop's menu.
    case Folder::CommonPrograms: return "share/applications";
    // A configuration folder's "autostart", as desktops look for programs to start at login: adding
    // the root's "etc/xdg" to XDG_CONFIG_DIRS starts them (the machine's own is /etc/xdg).
    case Folder::CommonStartup: return "etc/xdg/autostart";
  }
  return "";
}
}  // namespace

fs::path KnownFolderBelow(const fs::path& root, Folder folder) { return root / RelativePath(folder); }

fs::path KnownFolder(Folder folder) {
  fs::path path = KnownFolderBelow(Root(), folder);
  std::error_code ignored;
  fs::create_directories(path, ignored);
  return path;
}

fs::path DriverVersionFolder() {
  fs::path path = KnownFolder(Folder::PrinterDriver) / "3";
  std::error_code ignored;
  fs::create_directories(path, ignored);
  return path;
}

fs::path JoinWinPath(const fs::path& base, std::string_view relative) {
  fs::path out = base;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = relative.size();
    if (end > start) out /= std::string(relative.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace marvo::platform
