/*
 * Builds, writes, enables and removes the systemd unit that carries out pending deletions at boot.
 * Every path comes from SystemdUnitFolder, so the unit file, its wants link and whether
 * RunSystemCommand really runs anything all follow one test: root, with MARVO_ROOT unset.
 * Installing writes the text and then enables it through the given runner. Removal disables the
 * unit and then deletes both paths, ignoring errors.
 */
#include "setup/boot_unit.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/ipc/process.h"
#include "platform/known_folders.h"
#include "platform/pending_deletions.h"

namespace marvo::setup {
namespace fs = std::filesystem;

namespace {

// Any MARVO_ROOT, even an empty one, selects the private folder here, since only a null getenv
// counts as unset.
bool SystemUnits() { return !std::getenv("MARVO_ROOT") && ::geteuid() == 0; }

// A word of a unit file's command line or assignment, quoted as systemd reads it: inside double
// quotes with backslashes and quotes escaped, "%" doubled (a specifier otherwise) and "$" doubled
// (a variable otherwise).
std::string UnitQuoted(const std::string& word) {
  std::string quoted = "\"";
  for (const char c : word) {
    if (c == '\\' || c == '"') quoted += '\\';
    // Doubling happens before the character is added: "100%" becomes "100%%" and "$HOME" becomes
    // "$$HOME" inside the quotes.
    if (c == '%' || c == '$') quoted += c;
    quoted += c;
  }
  return quoted + '"';
}

// A path in a setting that takes no quotes: only "%" is special there.
std::string UnitPath(const fs::path& path) {
  std::string text;
  for (const char c : path.string()) text += c == '%' ? "%%" : std::string(1, c);
  return text;
}

}  // namespace

fs::path SystemdUnitFolder() {
  return SystemUnits() ? fs::path("/etc/systemd/system") : platform::Root() / "etc/systemd/system";
}

fs::path PendingDeletionsUnitFile() { return SystemdUnitFolder() / kPendingDeletionsUnit; }

fs::path PendingDeletionsUnitLink() { return SystemdUnitFolder() / "multi-user.target.wants" / kPendingDeletionsUnit; }

std::string PendingDeletionsUnitText(const fs::path& uninstaller) {
  std::string text =
      "# Carries out the deletions an uninstallation of the Olvane Marvo printer left for the restart.\n"
      "[Unit]\n"
      "Description=Olvane Marvo: delete the files left for the restart\n"
      "After=local-fs.target\n"
      "Before=cups.service\n"
      "ConditionPathExists=" + UnitPath(platform::PendingDeletionsFile()) + "\n"
      "\n[Service]\n"
      "Type=oneshot\n";
  // An empty MARVO_ROOT adds no Environment line, so the service then starts without the variable.
  if (const char* root = std::getenv("MARVO_ROOT"); root && *root) {
    text += "Environment=" + UnitQuoted("MARVO_ROOT=" + std::string(root)) + "\n";
  }
  text += "ExecStart=" + UnitQuoted(uninstaller.string()) + " --carry-out-pending-deletions\n"
          "\n[Install]\n"
          "WantedBy=multi-user.target\n";
  return text;
}

bool RunSystemCommand(const std::vector<std::string>& argv) {
  return !SystemUnits() || platform::RunAndWait(argv).exitCode == 0;
}

bool InstallPendingDeletionsUnit(const fs::path& uninstaller, const CommandRunner& run) {
  std::error_code ec;
  fs::create_directories(SystemdUnitFolder(), ec);
  // The text goes to a ".new" sibling first and is renamed over the unit, so systemd never reads a
  // half-written file.
  const fs::path file = PendingDeletionsUnitFile(), temporary = file.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << PendingDeletionsUnitText(uninstaller);
    if (!out.flush()) return false;
  }
  fs::rename(temporary, file, ec);
  // A failed rename skips enabling. In the private folder RunSystemCommand reports success without
  // running systemctl.
  return !ec && run({"systemctl", "enable", std::string(kPendingDeletionsUnit)});
}

void RemovePendingDeletionsUnit(const CommandRunner& run) {
  // Disabling comes first so that systemctl drops its own link. The link is then also deleted
  // directly, which covers the private folder, where no command runs.
  run({"systemctl", "disable", std::string(kPendingDeletionsUnit)});
  std::error_code ec;
  fs::remove(PendingDeletionsUnitFile(), ec);
  fs::remove(PendingDeletionsUnitLink(), ec);
}

}  // namespace marvo::setup
