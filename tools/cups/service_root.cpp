#include "tools/cups/service_root.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "base/error_text.h"
#include "common/install_layout.h"
#include "lm/exchange/exchange_file.h"
#include "platform/known_folders.h"
#include "setup/registration.h"
#include "tools/despooler/monitor_library.h"

namespace marvo::cups {
namespace fs = std::filesystem;

namespace {

// Works below the service root from now on; the product's libraries and programs are still found
// where they were installed, below the machine's root.
void SwitchToServiceRoot(const fs::path& serviceRoot) {
  setenv(install::kInstallRootVariable, platform::MachineRoot().c_str(), 1);
  setenv("MARVO_ROOT", serviceRoot.c_str(), 1);
}

// The service root for a while, then the roots given back.
class RootSwitch {
 public:
  explicit RootSwitch(const fs::path& root) {
    if (const char* old = std::getenv("MARVO_ROOT")) previous_ = old;
    if (const char* old = std::getenv(install::kInstallRootVariable)) previousInstall_ = old;
    SwitchToServiceRoot(root);
  }
  ~RootSwitch() {
    Restore("MARVO_ROOT", previous_);
    Restore(install::kInstallRootVariable, previousInstall_);
  }
  RootSwitch(const RootSwitch&) = delete;
  RootSwitch& operator=(const RootSwitch&) = delete;

 private:
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> previous_, previousInstall_;
};

bool Fail(std::string* why, std::string reason) {
  *why = std::move(reason);
  return false;
}

// The printer, its language monitor (which writes its registry key when it starts) and the shared
// data folder, below the current root.
bool SetUpSpooler(std::string* why) {
  if (!registration::EnsureDefaultPrinter()) return Fail(why, "cannot add the printer (" + LastErrorText() + ")");
  if (!despooler::LanguageMonitor(registration::kMonitorName, why)) return false;
  if (!exchange::EnsureFolders()) return Fail(why, "cannot make the shared data folder (" + LastErrorText() + ")");
  return true;
}

// Hands the tree to the user, links included as links; the shared data folder keeps its mode.
bool GiveTo(const fs::path& root, const std::string& user, std::string* why) {
  const passwd* entry = getpwnam(user.c_str());
  if (!entry) return Fail(why, "there is no user " + user + " (the CUPS user) on this machine");
  const auto give = [&](const fs::path& path) { return ::lchown(path.c_str(), entry->pw_uid, entry->pw_gid) == 0; };
  std::error_code ec;
  bool given = give(root);
  for (auto it = fs::recursive_directory_iterator(root, ec); given && !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    given = give(it->path());
  }
  if (!given || ec) return Fail(why, "cannot give " + root.string() + " to the user " + user);
  return true;
}

}  // namespace

fs::path EnterServiceRoot() {
  const fs::path root = install::PrintServiceRoot();
  SwitchToServiceRoot(root);
  return root;
}

bool ServiceReady(std::string* why) {
  if (registration::EnsureDefaultPrinter()) return true;
  return Fail(why, "the Marvo print service in " + platform::Root().string() + " is not set up (" + LastErrorText() +
                       "): run 'marvo cups install' as root");
}

bool PrepareServiceRoot(const std::string& user, std::string* why) {
  const fs::path root = install::PrintServiceRoot();
  // The user may change anything below the root; root trusts none of it (not even the libraries it
  // would load from there), so the root is made again. Only root may write the folder it lies in.
  std::error_code ec;
  fs::remove_all(root, ec);
  if (!ec) fs::create_directories(root, ec);
  if (ec) return Fail(why, "cannot make " + root.string() + ": " + ec.message());
  bool ready = false;
  {
    RootSwitch inside(root);
    ready = SetUpSpooler(why);
  }
  if (!ready) {
    *why = "cannot set up the print service in " + root.string() + ": " + *why;
    return false;
  }
  return GiveTo(root, user, why);
}

}  // namespace marvo::cups
