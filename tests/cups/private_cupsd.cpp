/*
 * Starts and controls a CUPS scheduler that serves one test. The constructor makes conf, spool,
 * log, cache and state folders under the given folder and mirrors the system server-bin and data
 * folders as links. It then writes both configuration files so that every path points into those
 * copies, launches cupsd in the foreground on a free loopback port, and waits until that port
 * accepts connections. Client runs CUPS command-line tools with -h aimed at that port, optionally
 * as another user through setpriv, and both Wait methods poll lpstat through Client. OpenForCups
 * and ProgramsForCups make folders and built programs reachable for the lp user that the
 * configuration names.
 */
#include "private_cupsd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace marvo::test {
namespace fs = std::filesystem;

namespace {

// The system locations that the private folders link into; the scheduler itself is only ever
// pointed at the copies.
constexpr char kSystemServerBin[] = "/usr/lib/cups";
constexpr char kSystemDataDir[] = "/usr/share/cups";

// Gets a port by binding to port 0 on loopback and reading back the port the kernel assigned; the
// socket is closed before the number is returned.
uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // If the socket, the bind or the getsockname fails, this throws instead of returning a port.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("no free loopback port");
  }
  ::close(fd);
  // sin_port holds the port in network byte order, so it is converted back for the caller.
  return ntohs(address.sin_port);
}

// True once something accepts a TCP connection on the loopback port. The constructor uses this as
// the sign that cupsd is listening.
bool Answers(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// A private copy of a system folder made of links: the subfolders named in `own` are real folders
// of links (so that more can be added to them), everything else is linked as it is.
void LinkFolder(const fs::path& system, const fs::path& to, std::initializer_list<const char*> own) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(system)) {
    const std::string name = entry.path().filename().string();
    // Names outside `own` are linked whole, so the copy shares that entry with the system folder.
    if (std::find(own.begin(), own.end(), name) == own.end()) {
      fs::create_symlink(entry.path(), to / name);
      continue;
    }
    // A folder named in `own` becomes a real directory holding one link per entry, so a test can
    // add its own backends, filters or models there without touching the system.
    fs::create_directories(to / name);
    for (const auto& inner : fs::directory_iterator(entry.path())) {
      fs::create_symlink(inner.path(), to / name / inner.path().filename());
    }
  }
  // Also creates each `own` folder when the system folder has none, so later installs can always
  // find it.
  for (const char* name : own) fs::create_directories(to / name);
}

void Write(const fs::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  // flush() returns the stream, so a failed open or a failed write throws here instead of leaving
  // an empty configuration file.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

// Walks from the folder up through each of its parents and adds read and search rights for group
// and others wherever others cannot yet search.
void OpenForCups(const fs::path& folder) {
  // has_relative_path becomes false at "/", and the root comparison guards the same end; for a
  // relative path the walk stops when parent_path runs out.
  for (fs::path f = folder; f.has_relative_path() && f != f.root_path(); f = f.parent_path()) {
    // Paths that do not exist are skipped, and folders that others can already search are left
    // unchanged, even if their read bit is off.
    if (fs::exists(f) && (fs::status(f).permissions() & fs::perms::others_exec) == fs::perms::none) {
      fs::permissions(f, fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                      fs::perm_options::add);
    }
  }
}

PrivateCupsd::PrivateCupsd(const fs::path& folder, const fs::path& marvoRoot)
    : folder_(folder), serverRoot_(folder / "conf") {
  // These subfolders must exist before the configuration names them; creating spool/tmp also
  // creates spool.
  for (const char* sub : {"conf", "spool/tmp", "log", "cache", "state"}) fs::create_directories(folder / sub);
  OpenForCups(folder);
  // Only backend and filter (and, for the data folder, model) become real folders, so a test can
  // drop its own programs or PPDs into them.
  LinkFolder(kSystemServerBin, folder / "bin", {"backend", "filter"});
  LinkFolder(kSystemDataDir, folder / "data", {"model"});
  const uint16_t port = FreePort();
  server_ = "127.0.0.1:" + std::to_string(port);
  // Every path cupsd reads or writes is redirected under the private folder. Filters and backends
  // run as lp and receive MARVO_ROOT through SetEnv.
  Write(serverRoot_ / "cups-files.conf",
        "ServerRoot " + serverRoot_.string() + "\nServerBin " + (folder / "bin").string() + "\nDataDir " +
            (folder / "data").string() + "\nRequestRoot " + (folder / "spool").string() + "\nTempDir " +
            (folder / "spool/tmp").string() + "\nCacheDir " + (folder / "cache").string() + "\nStateDir " +
            (folder / "state").string() + "\nServerKeychain " + (serverRoot_ / "ssl").string() + "\nPrintcap " +
            (folder / "state/printcap").string() + "\nAccessLog " + (folder / "log/access_log").string() +
            "\nErrorLog " + (folder / "log/error_log").string() + "\nPageLog " + (folder / "log/page_log").string() +
            "\nUser lp\nGroup lp\nSystemGroup root\nFileDevice Yes\nSetEnv MARVO_ROOT " + marvoRoot.string() + "\n");
  // No authentication at all: the scheduler listens on loopback only and lives for one test.
  Write(serverRoot_ / "cupsd.conf",
        "LogLevel debug\nListen " + server_ +
            "\nBrowsing Off\nWebInterface No\nDefaultShared Yes\nDefaultPaperSize A4\nJobRetryLimit 0\n"
            "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  // -f keeps cupsd in the foreground, so the child handle is the scheduler itself. -c and -s
  // select the two files just written.
  cupsd_ = std::make_unique<ChildProcess>(std::vector<std::string>{
      "/usr/sbin/cupsd", "-f", "-c", (serverRoot_ / "cupsd.conf").string(), "-s", (serverRoot_ / "cups-files.conf").string()});
  // Polls up to 300 times at 50 ms intervals, about 15 seconds in all, then checks once more and
  // throws with the error log if the port still refuses.
  for (int i = 0; i < 300 && !Answers(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!Answers(port)) throw std::runtime_error("the private cupsd did not start: " + ErrorLog());
}

// Only stops the child process; nothing under the folder is removed here.
PrivateCupsd::~PrivateCupsd() { cupsd_->Stop(); }

std::string PrivateCupsd::ErrorLog() const { return FileText(folder_ / "log/error_log"); }

// Checks every folder from MARVO_BIN_DIR upward for the others-search bit. A single folder without
// it forces the copy below.
fs::path ProgramsForCups(const fs::path& folder) {
  const fs::path bin = MARVO_BIN_DIR;
  bool reachable = true;
  for (fs::path f = bin; f.has_relative_path(); f = f.parent_path()) {
    reachable = reachable && (fs::status(f).permissions() & fs::perms::others_exec) != fs::perms::none;
  }
  if (reachable) return bin;
  const fs::path copy = folder / "build";
  fs::create_directories(copy / "bin");
  // The lib folder beside bin is copied whole, so the copied programs find their libraries in the
  // same relative place.
  fs::copy(bin.parent_path() / "lib", copy / "lib", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const char* program : {"marvo", "marvo-cups-filter", "marvo-cups-backend"}) {
    fs::copy_file(bin / program, copy / "bin" / program, fs::copy_options::overwrite_existing);
  }
  // Opening the copy's bin and lib folders also opens each of their parents up to the root,
  // `folder` included.
  OpenForCups(copy / "bin");
  OpenForCups(copy / "lib");
  return copy / "bin";
}

// Looks the user up, then runs the program through setpriv with that user's uid and gid and with
// all supplementary groups dropped. An unknown user throws before anything runs.
ProgramResult RunAs(const std::string& user, const std::string& program, const std::vector<std::string>& args) {
  const passwd* entry = getpwnam(user.c_str());
  if (!entry) throw std::runtime_error("there is no user " + user);
  std::vector<std::string> words = {"--reuid=" + std::to_string(entry->pw_uid), "--regid=" + std::to_string(entry->pw_gid),
                                    "--clear-groups", program};
  words.insert(words.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/setpriv", words);
}

ProgramResult PrivateCupsd::Client(const std::string& command, const std::vector<std::string>& args,
                                   const std::string& asUser) const {
  std::vector<std::string> words = {"-h", server_};
  words.insert(words.end(), args.begin(), args.end());
  // Prefers /usr/bin and otherwise takes /usr/sbin, without checking that the program exists
  // there.
  const std::string path = fs::exists("/usr/bin/" + command) ? "/usr/bin/" + command : "/usr/sbin/" + command;
  // An empty asUser runs the tool as the test process's own user.
  return asUser.empty() ? RunProgram(path, words) : RunAs(asUser, path, words);
}

bool PrivateCupsd::WaitForStatus(const std::vector<std::string>& lpstatArgs, const std::string& text,
                                 std::chrono::seconds timeout) const {
  // steady_clock keeps the deadline unaffected by changes to the wall clock. The lpstat output is
  // searched as plain text every 200 ms.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Client("lpstat", lpstatArgs).out.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

bool PrivateCupsd::WaitForIdle(const std::string& queue, std::chrono::seconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const ProgramResult jobs = Client("lpstat", {"-o", queue});
    // A zero exit with no output means lpstat -o lists no job. A failing lpstat never counts as
    // idle, even when its output is empty.
    if (jobs.exitCode == 0 && jobs.out.empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

}  // namespace marvo::test
