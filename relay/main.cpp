// MarvoRelay: serves the language monitor's pipe in the user's session. It starts the status monitor
// and posts it messages for the monitor, and reads and writes the status exchange file for it.
#include <signal.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/last_error.h"
#include "base/utf16.h"
#include "common/install_layout.h"
#include "lm/exchange/exchange_file.h"
#include "lm/exchange/status_monitor.h"
#include "platform/ipc/pipe.h"
#include "platform/ipc/session.h"
#include "relay/protocol.h"
#include "relay/request_handler.h"
#include "relay/status_monitor_launcher.h"

#define TRACE_ERROR(call) \
  std::printf("%s: Error %d from %s     on line %d\n", "MarvoRelay", static_cast<int>(GetLastError()), call, __LINE__)

namespace {

// The pipe's socket, for the signal handler: a relay told to end (logoff, shutdown) takes its pipe
// away, so that a client sees at once that nobody serves it.
char g_socketPath[sizeof(sockaddr_un::sun_path)];

extern "C" void EndOnSignal(int) {
  if (g_socketPath[0]) ::unlink(g_socketPath);
  ::_exit(0);
}

void EndOnSignals() {
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace marvo;
  if (argc > 1) {
    const std::string_view word = argv[1];
    const bool help = word == "--help" || word == "-h";
    (help ? std::cout : std::cerr)
        << (help ? "" : "MarvoRelay: unknown argument \"" + std::string(word) + "\"\n")
        << "Usage: MarvoRelay\n"
           "Serves the printer's language monitor in this desktop session: starts the status monitor,\n"
           "passes it the printer's status and reads and writes the status exchange file for it.\n"
           "Started at login by its autostart entry; takes no arguments.\n";
    return help ? 0 : 2;
  }
  const std::u16string pipeName = platform::SessionPipeName(relay::kPipeBaseName, platform::ActiveSession().id);
  relay::StatusMonitorLauncher monitor(install::FileToUse(install::Deliverable::Marvosm));

  EndOnSignals();
  std::optional<platform::PipeServer> server;
  for (;;) {
    if (!server) {
      std::string why;
      server = platform::PipeServer::Create(pipeName, platform::DefaultPeerAccess(), &why);
      if (server) {
        // Signals are held while the path is copied, so the handler never sees half of it.
        sigset_t all, previous;
        sigfillset(&all);
        ::sigprocmask(SIG_BLOCK, &all, &previous);
        std::snprintf(g_socketPath, sizeof g_socketPath, "%s", server->SocketPath().c_str());
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
      } else {
        TRACE_ERROR("CreateNamedPipe");
        std::fflush(stdout);
        if (GetLastError() == ERROR_PIPE_BUSY) {
          std::cerr << "MarvoRelay: another relay already serves " << Utf16ToUtf8(pipeName) << '\n';
          return 1;
        }
        std::cerr << "MarvoRelay: " << why << "; trying again\n";
        std::this_thread::sleep_for(std::chrono::seconds(2));
        continue;
      }
    }
    std::printf("\n* pipe created, waiting for connection...");
    std::fflush(stdout);
    auto connection = server->Accept();
    if (!connection) {
      TRACE_ERROR("ConnectNamedPipe");
      server.reset();
      continue;
    }
    relay::PipeStream stream(*connection);
    const relay::End end = relay::ServeConnection(stream, monitor, exchange::FilePath());
    if (end != relay::End::ClientEnded) std::printf("\n* pipe broken, closing... (%s)", relay::Describe(end));
    std::fflush(stdout);
  }
}
