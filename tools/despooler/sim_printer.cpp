/*
 * Readies the simulator's port before a job. It binds the port to the default socket when the port
 * table has no target, and starts the simulator program when nothing answers on that socket.
 * Listening probes the socket by connecting. StartSimulator forks twice so the simulator runs
 * detached, then polls the socket until it answers or ten seconds pass. DefaultSimPrinter gives
 * the socket, pages and log paths that both of them use.
 */
#include "tools/despooler/sim_printer.h"

#include <fcntl.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/error_text.h"
#include "base/last_error.h"
#include "base/utf16.h"
#include "common/install_layout.h"
#include "platform/ipc/runtime_dir.h"
#include "platform/known_folders.h"
#include "platform/ports/port_table.h"
#include "platform/ports/stream_io.h"
#include "setup/registration.h"

namespace marvo::despooler {
namespace fs = std::filesystem;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);

bool Listening(const fs::path& socket) {
  ports::Fd fd;
  return ports::ConnectUnix(socket.string(), fd) == ERROR_SUCCESS;
}

// Starts the simulator detached from us (its own session, adopted by init), its output going to
// its log so that it holds none of our descriptors open.
bool StartSimulator(const SimPrinterPlace& place, std::string* why) {
  std::string looked;
  const auto found = install::Locate(install::Deliverable::PrinterSimulator, &looked);
  // A located file that is not executable counts as absent; the message names it, or else the
  // places looked in.
  if (!found || access(found->c_str(), X_OK) != 0) {
    *why = "the printer simulator is not there to start (looked for " + (found ? found->string() : looked) + ")";
    return false;
  }
  const fs::path program = *found;
  std::error_code ec;
  fs::create_directories(place.pages, ec);
  // Made before fork, so the children only pass ready-made pointers.
  const std::string socket = place.socket.string(), pages = place.pages.string(), log = place.log.string();
  const pid_t middle = fork();
  if (middle < 0) {
    *why = "cannot start the printer simulator (fork failed)";
    return false;
  }
  if (middle == 0) {
    // The middle child leads a new session and exits right after its fork, so the grandchild
    // running the simulator is adopted by init and is never this process's child.
    setsid();
    if (fork() != 0) _exit(0);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // The descriptors are close-on-exec but their dup2 copies are not, so only 0, 1 and 2 survive
    // exec; a failure here exits 127 and shows up only as the timeout below.
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
    execl(program.c_str(), program.filename().c_str(), "--unix", socket.c_str(), "--pages", pages.c_str(), "--log",
          log.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Reaps the middle child, which exits at once, retrying when interrupted.
  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  // Polls every 20 ms until the socket accepts a connection or kStartTimeout passes.
  while (!Listening(place.socket)) {
    if (std::chrono::steady_clock::now() > deadline) {
      *why = "the printer simulator did not start listening on " + socket + " (see " + log + ")";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

SimPrinterPlace DefaultSimPrinter() {
  const fs::path folder = platform::Root() / "printer-sim";
  fs::path socket = folder / "printer.sock";
  // A Unix socket's path has a small size limit; a deep root puts the socket in the runtime folder.
  if (socket.string().size() >= sizeof(sockaddr_un::sun_path)) {
    if (const auto runtime = platform::RuntimeDir()) socket = *runtime / "printer-sim.sock";
  }
  return {socket, folder / "pages", folder / "printer-sim.log"};
}

bool PrepareSimPrinter(std::u16string_view portName, std::string* why) {
  // Only the simulator port, compared without case, is prepared.
  if (!EqualsNoCase(portName, registration::kSimulatorPort)) return true;
  const SimPrinterPlace place = DefaultSimPrinter();
  const std::string target = "sim:" + place.socket.string();
  const auto bound = ports::PortTargetText(portName);
  if (!bound) {
    // An unbound port gets the target "sim:" followed by the socket path.
    if (!ports::SetPortTarget(portName, target)) {
      *why = "cannot bind the port " + Utf16ToUtf8(portName) + " to the printer simulator in " +
             ports::PortTableFile().string() + ": " + LastErrorText();
      return false;
    }
  } else if (*bound != target) {
    return true;  // bound elsewhere by the administrator
  }
  std::error_code ec;
  fs::create_directories(place.socket.parent_path(), ec);
  // A simulator already listening is reused; otherwise one is started.
  return Listening(place.socket) || StartSimulator(place, why);
}

}  // namespace marvo::despooler
