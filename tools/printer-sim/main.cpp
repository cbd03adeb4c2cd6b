// marvo-printer-sim: plays an Olvane Marvo printer on a port, for trying the system without the
// hardware and for its end-to-end tests.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "platform/usb_printers.h"
#include "sim_server.h"

namespace {

constexpr char kDescription[] =
    "Plays an Olvane Marvo printer: takes job streams from the port (the \"sim:PATH\" or "
    "\"sim://127.0.0.1:PORT\" port target), checks them as they arrive, prints each page as a PBM file and "
    "answers the language monitor's status reads, device ID queries and vendor requests.";

constexpr char kFooter[] =
    "Signals: SIGUSR1 clears the current fault (the operator fixed the printer); SIGINT and SIGTERM stop the "
    "simulator.\n\nThe log has one line per event: milliseconds since start, the event, key=value details.";

// The signal handler writes one byte here, so that a wait on the read end, which is handed to
// SimServer, returns.
int g_wakeWrite = -1;
volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_clear = 0;

// Only stores flags and calls write(2), which POSIX allows inside a handler. Any signal other than
// SIGUSR1 (as installed, SIGINT or SIGTERM) means stop.
void OnSignal(int signal) {
  if (signal == SIGUSR1) {
    g_clear = 1;
  } else {
    g_stop = 1;
  }
  const char byte = 1;
  // The result is ignored: the pipe is non-blocking, and if it is full, the bytes already pending
  // will wake the reader anyway.
  [[maybe_unused]] const ssize_t n = write(g_wakeWrite, &byte, 1);
}

int g_wakeRead = -1;
// Returns 1 to stop, 2 after a fault-clear request, and 0 otherwise. It first drains every pending
// wake byte; because the pipe is non-blocking, the loop ends when read fails with EAGAIN. Stop
// outranks clear: when both arrived, it returns 1 and g_clear stays set.
int TakeSignal() {
  char drain[64];
  while (read(g_wakeRead, drain, sizeof(drain)) > 0) {
  }
  if (g_stop) return 1;
  if (g_clear) {
    g_clear = 0;
    return 2;
  }
  return 0;
}

// Prints the message with the program's prefix and returns exit status 1, for main to return
// directly.
int Fail(const std::string& message) {
  std::cerr << "marvo-printer-sim: " << message << '\n';
  return 1;
}

marvo::ports::Fd ListenUnix(const std::string& path, std::string& error) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path also needs room for the terminating NUL, hence >=: a 108-byte sun_path, as on Linux,
  // takes at most 107 characters.
  if (path.size() >= sizeof(addr.sun_path)) {
    error = "socket path too long: " + path;
    return {};
  }
  struct stat st {};
  // Uses lstat, not stat, so that a symlink at the path counts as not a socket and is left alone.
  // Only an existing socket, taken as stale, is unlinked.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error = path + " exists and is not a socket";
      return {};
    }
    unlink(path.c_str());
  }
  // Copies the NUL as well; the length check above leaves room for it.
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  marvo::ports::Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid() || bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      listen(fd.Get(), 4) != 0) {
    error = "cannot listen on " + path + ": " + std::strerror(errno);
    return {};
  }
  return fd;
}

// Listens on loopback only. With port 0 the kernel picks a free port, and getsockname reads it
// back into bound so that the log can name it.
marvo::ports::Fd ListenTcp(uint16_t port, uint16_t& bound, std::string& error) {
  marvo::ports::Fd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  // SO_REUSEADDR lets a restarted simulator bind the same port while connections from an earlier
  // run linger in TIME_WAIT.
  if (!fd.Valid() || setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0 ||
      bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd.Get(), 4) != 0 ||
      getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    return {};
  }
  bound = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(kDescription, "marvo-printer-sim");
  app.footer(kFooter);
  app.get_formatter()->column_width(24);
  std::optional<std::string> unixPath, pagesDir, logPath, speed, faults;
  std::optional<uint16_t> tcpPort;
  CLI::Option* unixOption = app.add_option(
      "--unix", unixPath,
      "listen on a Unix socket at PATH (a stale socket there is replaced); the simulator stops by itself when that "
      "socket is removed or replaced");
  unixOption->type_name("PATH");
  // The range keeps the value within uint16_t. excludes turns giving both --unix and --tcp into a
  // parse error, while giving neither is checked after parsing.
  app.add_option("--tcp", tcpPort, "listen on TCP 127.0.0.1:PORT (0 picks a free port; the log names it)")
      ->type_name("PORT")
      ->check(CLI::Range(0, 65535))
      ->excludes(unixOption);
  app.add_option("--pages", pagesDir, "write each printed page to DIR as page-001.pbm, page-002.pbm, ...")
      ->type_name("DIR");
  app.add_option("--log", logPath, "append the event log to FILE instead of standard output")->type_name("FILE");
  // Only the one value is accepted, so main uses nothing but whether the option was given.
  app.add_option("--speed", speed, "print at 16 pages per minute (default: instantly)")
      ->type_name("16ppm")
      ->check(CLI::IsMember({"16ppm"}));
  app.add_option("--fault", faults,
                 "raise faults when a job's page comes to be printed, e.g. paper-out@2,jam@5: paper-out, jam, "
                 "cover-open, paper-mismatch (stop printing), toner-low (a warning), cancel (the printer cancels "
                 "the job), no-answer (status reads go unanswered), engine-error (the engine stops with an error). A "
                 "paper mismatch also ends when the host sends Continue.")
      ->type_name("LIST");
  std::optional<std::string> usb;
  // The default of 1 applies when --usb-port is absent.
  unsigned usbPort = 1;
  app.add_option("--usb", usb,
                 "also present itself as a USB printer with these ids (4 hex digits each) while it runs, so that "
                 "the installer finds it as it finds a printer on the USB cable (needs --unix)")
      ->type_name("VID:PID")
      ->needs(unixOption);
  app.add_option("--usb-port", usbPort, "the USB port number it presents itself on (USB00N; default 1)")
      ->type_name("N")
      ->check(CLI::Range(1, 999));
  try {
    app.parse(argc, argv);
    // Raised as a RequiredError so that it takes the same path as the other parse errors: a
    // message and exit status 2.
    if (!unixPath && !tcpPort) throw CLI::RequiredError("give one of --unix PATH or --tcp PORT");
  } catch (const CLI::CallForHelp& e) {
    // app.exit prints the help and returns the status main exits with.
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "marvo-printer-sim: " << e.what() << " (see --help)\n";
    return 2;
  }

  marvo::sim::Printer::Options options;
  // Any --speed means real speed, since 16ppm is the only value the option accepts.
  options.realSpeed = speed.has_value();
  if (faults) {
    std::string error;
    const auto plans = marvo::sim::ParseFaultPlans(*faults, &error);
    if (!plans) return Fail(error);
    options.faults = *plans;
  }
  if (pagesDir) {
    std::error_code ec;
    // The error code is used only in the message. Success is judged by is_directory afterwards, so
    // a folder that already exists passes.
    std::filesystem::create_directories(*pagesDir, ec);
    if (!std::filesystem::is_directory(*pagesDir)) {
      return Fail("cannot make the pages folder " + *pagesDir + (ec ? ": " + ec.message() : ""));
    }
    options.pagesDir = *pagesDir;
  }
  std::FILE* logFile = stdout;
  if (logPath) {
    // Opened in append mode, so lines from earlier runs stay in the file.
    logFile = std::fopen(logPath->c_str(), "a");
    if (!logFile) return Fail("cannot open the log " + *logPath + ": " + std::strerror(errno));
  }

  std::string error;
  std::string where;
  marvo::ports::Fd listener;
  if (unixPath) {
    listener = ListenUnix(*unixPath, error);
    where = "unix=" + *unixPath;
  } else {
    uint16_t bound = 0;
    listener = ListenTcp(*tcpPort, bound, error);
    where = "tcp=127.0.0.1:" + std::to_string(bound);
  }
  if (!listener.Valid()) return Fail(error);

  int wake[2];
  // Non-blocking so that the handler's write never blocks and TakeSignal's drain stops once the
  // pipe is empty; close-on-exec keeps both ends out of child processes.
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return Fail("cannot make a pipe");
  g_wakeRead = wake[0];
  g_wakeWrite = wake[1];
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // sa_flags is zero, so SA_RESTART is not set: a blocking call interrupted by these signals fails
  // with EINTR instead of resuming.
  for (int s : {SIGUSR1, SIGINT, SIGTERM}) sigaction(s, &action, nullptr);
  // Ignoring SIGPIPE turns a write to a host that hung up into an EPIPE error instead of ending
  // the process.
  signal(SIGPIPE, SIG_IGN);

  marvo::sim::EventLog log(logFile);
  marvo::sim::Printer printer(options, log);
  marvo::sim::SimServer server(printer, log, std::move(listener), g_wakeRead);
  // A Unix socket is ours while the path still names the socket we made; once it is removed or
  // replaced (another simulator, a test's folder cleaned up) no host can reach us and we stop.
  std::function<bool()> ownsSocket;
  const auto& socketPath = unixPath;
  // Records the inode and device of the socket just bound. The lambda compares them with what the
  // path names now, so a socket made again at the same path by another process no longer matches.
  if (struct stat mine {}; socketPath && stat(socketPath->c_str(), &mine) == 0) {
    ownsSocket = [socket = *socketPath, inode = mine.st_ino, device = mine.st_dev] {
      struct stat now {};
      return stat(socket.c_str(), &now) == 0 && now.st_ino == inode && now.st_dev == device;
    };
    server.StopWhenUnwanted(ownsSocket);
  }
  // As a USB printer: the announcement names the socket as where its data go.
  std::string announced;
  if (usb) {
    unsigned vid = 0, pid = 0;
    char extra = 0;
    // The trailing %c catches extra text: "1234:abcdx" makes sscanf return 3, which is rejected
    // like a short match. Each %4x reads at most four hex digits.
    if (!socketPath || std::sscanf(usb->c_str(), "%4x:%4x%c", &vid, &pid, &extra) != 2) {
      return Fail("--usb takes VID:PID in hexadecimal and needs --unix");
    }
    marvo::platform::UsbAnnouncement a;
    // The name and serial carry the process id, so simulators running side by side announce
    // distinct printers. The name is kept so the announcement can be withdrawn at exit.
    a.name = "printer-sim-" + std::to_string(getpid());
    a.vendorId = static_cast<uint16_t>(vid);
    a.productId = static_cast<uint16_t>(pid);
    a.serial = "SIM" + std::to_string(getpid());
    a.portNumber = usbPort;
    // Uses the "sim:PATH" port-target form that the description names, pointing at the socket just
    // bound.
    a.portTarget = "sim:" + *socketPath;
    if (!marvo::platform::AnnounceUsbPrinter(a)) return Fail("cannot announce the USB printer below " + marvo::platform::UsbAnnouncementFolder().string());
    announced = a.name;
  }
  log.Line("listening", where);
  // Blocks in the server, passing TakeSignal for it to call; the value it returns becomes the exit
  // status.
  const int rc = server.Run(&TakeSignal);
  if (!announced.empty()) marvo::platform::WithdrawUsbPrinter(announced);
  // Removes the socket file only while it is still the one made here, so a replacement made by
  // another simulator survives.
  if (ownsSocket && ownsSocket()) unlink(socketPath->c_str());
  return rc;
}
