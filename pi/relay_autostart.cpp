#include "pi/relay_autostart.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/last_error.h"
#include "base/utf16.h"
#include "common/install_layout.h"
#include "platform/ipc/session.h"
#include "platform/known_folders.h"
#include "platform/spooler/registry.h"

namespace marvo::pi {
namespace fs = std::filesystem;
namespace {

fs::path AutostartEntry() { return platform::KnownFolder(platform::Folder::CommonStartup) / kAutostartEntry; }

// The variables a relay started for this installation needs: a root of its own, when one is chosen.
std::vector<std::string> RelayEnvironment() {
  if (const char* root = std::getenv("MARVO_ROOT"); root && *root) return {std::string("MARVO_ROOT=") + root};
  return {};
}

// One argument of a desktop entry's Exec key: quoted, with the characters the quotes do not cover
// escaped, then the key's own escapes ("\\" for a backslash, "%%" for a percent sign).
std::string ExecArgument(const std::string& word) {
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string out;
  for (char c : quoted) {
    if (c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out;
}

std::string EntryText(const fs::path& relay) {
  std::string exec;
  const std::vector<std::string> environment = RelayEnvironment();
  if (!environment.empty()) {
    exec = "env";
    for (const std::string& variable : environment) exec += " " + ExecArgument(variable);
    exec += " ";
  }
  exec += ExecArgument(relay.string());
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Olvane Marvo Printer\n"
         "Comment=Carries the printer's status to the status monitor\n"
         "Exec=" + exec + "\n"
         "NoDisplay=true\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-Phase=Applications\n";
}

}  // namespace

bool RegisterRelayAtLogon() {
  const fs::path relay = install::FileToUse(install::Deliverable::MarvoRelay);
  HKEY key = nullptr;
  uint32_t status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, std::u16string(kRunKey).c_str(),
                                    KEY_QUERY_VALUE | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key, nullptr);
  if (status == ERROR_SUCCESS) {
    const std::u16string data = Utf8ToUtf16(relay.string());
    status = RegSetValueExW(key, std::u16string(kRunValue).c_str(), REG_SZ, data.c_str(),
                            static_cast<uint32_t>((data.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
  }
  if (status != ERROR_SUCCESS) {
    SetLastError(status);
    return false;
  }
  const std::string text = EntryText(relay);
  const std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (TryWriteFileAtomically(AutostartEntry(), bytes)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

bool UnregisterRelayAtLogon() {
  // The entry goes, and the Startup folder with it when nothing else is left there.
  const fs::path folder = platform::KnownFolderBelow(platform::Root(), platform::Folder::CommonStartup);
  std::error_code ignored;
  fs::remove(folder / kAutostartEntry, ignored);
  fs::remove(folder, ignored);
  fs::remove(folder.parent_path(), ignored);
  HKEY key = nullptr;
  uint32_t status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, std::u16string(kRunKey).c_str(), 0, KEY_SET_VALUE, &key);
  if (status == ERROR_SUCCESS) {
    status = RegDeleteValueW(key, std::u16string(kRunValue).c_str());
    RegCloseKey(key);
  }
  if (status != ERROR_SUCCESS) SetLastError(status);
  return status == ERROR_SUCCESS;
}

SessionServices SystemSessionServices() {
  // Only root reaches another user's session; for anyone else a desktop user other than themselves
  // counts as nobody to start the relay for now (the autostart entry starts it at their login).
  const auto reachableUser = []() -> std::optional<uid_t> {
    const auto user = platform::DesktopUser();
    if (user && *user != ::geteuid() && ::geteuid() != 0) return std::nullopt;
    return user;
  };
  return {reachableUser, [](uid_t user, const fs::path& program) {
            return platform::StartInUserSession(user, program, RelayEnvironment());
          }};
}

bool StartRelayInSession(const SessionServices& services) {
  const auto user = services.desktopUser();
  if (!user) return true;
  return services.startAs(*user, install::FileToUse(install::Deliverable::MarvoRelay));
}

}  // namespace marvo::pi
