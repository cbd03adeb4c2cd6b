/*
 * Puts the printer into CUPS and takes it out again. FindCupsFolders settles CUPS's folders and
 * user from the defaults, cups-files.conf and the environment. InstallQueue links the filter and
 * backend programs into the server's bin folder, writes the PPD, prepares the print service root
 * and only then runs lpadmin. A NewFiles guard notes each path that was absent beforehand and
 * deletes those paths again if any step fails. RemoveQueue undoes the same steps in reverse,
 * deleting the queue first if lpstat still knows it.
 */
#include "tools/cups/cups_setup.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/install_layout.h"
#include "platform/ipc/process.h"
#include "tools/cups/device_uri.h"
#include "tools/cups/ppd.h"
#include "tools/cups/service_root.h"

namespace marvo::cups {
namespace fs = std::filesystem;

namespace {

// Stores the reason in *why (which must not be null) and returns false, so callers can write
// `return Fail(...)`.
bool Fail(std::string* why, std::string reason) {
  *why = std::move(reason);
  return false;
}

// Returns the value only when the line starts with the name followed by a space or tab, so
// "ServerBinX" and "#ServerBin" do not match; "ServerBin  /usr/lib/cups\r" gives "/usr/lib/cups".
// An empty value is treated the same as no match.
std::string Setting(const std::string& line, const std::string& name) {
  if (!line.starts_with(name + " ") && !line.starts_with(name + "\t")) return {};
  std::string value = line.substr(name.size());
  value.erase(0, value.find_first_not_of(" \t"));
  value.erase(value.find_last_not_of(" \t\r") + 1);
  return value;
}

struct Link {
  fs::path at;
  fs::path program;
};

// Two links: the filter, named kFilterName, and the backend, named kBackendScheme, each pointing
// at the installed program.
std::vector<Link> Links(const CupsFolders& cups) {
  using install::Deliverable;
  return {{cups.serverBin / "filter" / kFilterName, install::FileToUse(Deliverable::CupsFilter)},
          {cups.serverBin / "backend" / kBackendScheme, install::FileToUse(Deliverable::CupsBackend)}};
}

// A link of ours (or an older one) may be replaced; anything else in its place is left alone.
bool PlaceLink(const Link& link, std::string* why) {
  std::error_code ec;
  // The program is checked before anything is touched, so a missing program leaves an existing
  // link as it was.
  if (::access(link.program.c_str(), X_OK) != 0) return Fail(why, link.program.string() + " is not there to install");
  // symlink_status sees a dangling link as a link; any symlink at that path is replaced, while a
  // regular file or folder stops the install.
  const auto status = fs::symlink_status(link.at, ec);
  if (fs::exists(status) && !fs::is_symlink(status)) {
    return Fail(why, link.at.string() + " is there already and is not a link of ours; move it away first");
  }
  // Errors from the removal are dropped, because create_symlink resets ec and only its outcome is
  // reported.
  fs::remove(link.at, ec);
  fs::create_symlink(link.program, link.at, ec);
  if (ec) return Fail(why, "cannot link " + link.at.string() + " to " + link.program.string() + ": " + ec.message());
  return true;
}

bool WritePpd(const fs::path& file, std::string* why) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // The PPD goes into a ".part" file that is renamed over the target, so the target is never half
  // written; it ends up with mode 0644, and only a failed rename is reported after the write.
  const fs::path temporary = file.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << GeneratePpd();
    // The flush also fails when the file could not be opened at all.
    if (!out.flush()) return Fail(why, "cannot write " + temporary.string());
  }
  fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read, ec);
  fs::rename(temporary, file, ec);
  if (ec) return Fail(why, "cannot write " + file.string() + ": " + ec.message());
  return true;
}

// FindDevices always appends the simulator last, so front() exists and is the first Olvane Marvo
// on USB, else the simulator.
std::string ChooseDevice(std::ostream& log) {
  const auto found = FindDevices();
  log << "marvo: no --device given; using " << found.front().info << " (" << found.front().uri << ")\n";
  return found.front().uri;
}

bool Lpadmin(const std::vector<std::string>& args, std::string* why) {
  std::vector<std::string> argv = {"lpadmin"};
  argv.insert(argv.end(), args.begin(), args.end());
  // The command's trailing newlines are trimmed before its output is added to the reason.
  const platform::CommandResult result = platform::RunAndWait(argv);
  if (result.exitCode == 0) return true;
  std::string output = result.output;
  output.erase(output.find_last_not_of("\n") + 1);
  return Fail(why, "lpadmin failed" + (output.empty() ? std::string() : ": " + output));
}

bool RequireRoot(const char* what, std::string* why) {
  if (::geteuid() == 0) return true;
  return Fail(why, std::string(what) + " writes into CUPS's folders: run it as root (sudo marvo cups ...)");
}

// What an installation placed where nothing was before, taken away again should it fail: what was
// there already (an earlier installation's links, PPD and print service root) stays for its queue.
class NewFiles {
 public:
  // Records the path only when nothing, not even a dangling link, is there yet, so it must be
  // called before the step that creates that path.
  void Note(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) placed_.push_back(path);
  }
  // Called once the queue exists; after it the destructor deletes nothing.
  void Keep() { placed_.clear(); }
  // Runs on every early return from InstallQueue and deletes the noted paths recursively, ignoring
  // errors.
  ~NewFiles() {
    std::error_code ec;
    for (const fs::path& path : placed_) fs::remove_all(path, ec);
  }

 private:
  std::vector<fs::path> placed_;
};

}  // namespace

// Settings are applied in order: the defaults, then $CUPS_SERVERROOT, then cups-files.conf (a
// later line overrides an earlier one), then $CUPS_SERVERBIN and $CUPS_DATADIR. If the conf file
// is missing, the loop reads nothing and the defaults stay.
CupsFolders FindCupsFolders() {
  const auto env = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
  };
  CupsFolders cups{"/usr/lib/cups", "/usr/share/cups", "/etc/cups", "lp"};
  if (const std::string root = env("CUPS_SERVERROOT"); !root.empty()) cups.serverRoot = root;
  std::ifstream conf(cups.serverRoot / "cups-files.conf");
  for (std::string line; std::getline(conf, line);) {
    if (const auto v = Setting(line, "ServerBin"); !v.empty()) cups.serverBin = v;
    if (const auto v = Setting(line, "DataDir"); !v.empty()) cups.dataDir = v;
    if (const auto v = Setting(line, "User"); !v.empty()) cups.user = v;
  }
  if (const std::string bin = env("CUPS_SERVERBIN"); !bin.empty()) cups.serverBin = bin;
  if (const std::string data = env("CUPS_DATADIR"); !data.empty()) cups.dataDir = data;
  return cups;
}

bool InstallQueue(const std::string& deviceUri, std::ostream& log, std::string* why) {
  if (!RequireRoot("marvo cups install", why)) return false;
  // The URI is checked before anything is written, so a bad URI changes nothing.
  const std::string uri = deviceUri.empty() ? ChooseDevice(log) : deviceUri;
  if (!ParseDeviceUri(uri, why)) return false;
  const CupsFolders cups = FindCupsFolders();
  NewFiles placed;
  for (const Link& link : Links(cups)) {
    placed.Note(link.at);
    if (!PlaceLink(link, why)) return false;
  }
  const fs::path ppd = cups.dataDir / "model" / kPpdFileName;
  placed.Note(ppd);
  placed.Note(install::PrintServiceRoot());
  // Because of short-circuiting, the service root is prepared only after the PPD has been written.
  if (!WritePpd(ppd, why) || !PrepareServiceRoot(cups.user, why)) return false;
  if (!Lpadmin({"-p", kQueueName, "-E", "-v", uri, "-m", kPpdFileName, "-D", "Olvane Marvo"}, why)) return false;
  // Kept only after lpadmin succeeds, so a failed lpadmin also deletes the links, PPD and service
  // root it found absent.
  placed.Keep();
  log << "marvo: the queue " << kQueueName << " prints on " << uri << " (PPD " << ppd.string()
      << "); print with: lp -d " << kQueueName << " FILE\n";
  return true;
}

bool RemoveQueue(std::ostream& log, std::string* why) {
  if (!RequireRoot("marvo cups remove", why)) return false;
  const CupsFolders cups = FindCupsFolders();
  // A queue removed already (or never made) is no reason to keep the rest.
  if (platform::RunAndWait({"lpstat", "-p", kQueueName}).exitCode == 0 && !Lpadmin({"-x", kQueueName}, why)) return false;
  std::error_code ec;
  for (const Link& link : Links(cups)) {
    // Only symlinks are removed, which matches PlaceLink refusing to replace anything else.
    if (fs::is_symlink(link.at, ec)) fs::remove(link.at, ec);
  }
  fs::remove(cups.dataDir / "model" / kPpdFileName, ec);
  fs::remove_all(install::PrintServiceRoot(), ec);
  // ec holds only the result of remove_all, since every filesystem call overwrites it; a failure
  // to remove a link or the PPD is not reported.
  if (ec) return Fail(why, "cannot remove " + install::PrintServiceRoot().string() + ": " + ec.message());
  log << "marvo: removed the queue " << kQueueName << " and the printer's files from CUPS\n";
  return true;
}

}  // namespace marvo::cups
