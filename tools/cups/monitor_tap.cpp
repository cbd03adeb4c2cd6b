/*
 * Serves the relay's pipe inside the backend. Start makes a private folder and points the
 * runtime-folder and session variables at it before the pipe name is built from them. It then
 * leaves a detached thread answering each connection with ServeConnection. StateMonitor hands the
 * statuses posted on those connections to the PrinterState, and the destructor deletes the folder.
 */
#include "tools/cups/monitor_tap.h"

#include <cstdlib>
#include <thread>

#include "lm/exchange/exchange_file.h"
#include "lm/exchange/status_monitor.h"
#include "platform/ipc/pipe.h"
#include "platform/ipc/session.h"
#include "relay/protocol.h"
#include "relay/request_handler.h"

namespace marvo::cups {
namespace {

class StateMonitor final : public relay::StatusMonitor {
 public:
  explicit StateMonitor(PrinterState& state) : state_(state) {}
  bool Ensure() override { return true; }
  void Post(UINT message, WPARAM, LPARAM lParam) override {
    // Only WM_LM_STATUS is kept, with lParam as the status; wParam and all other messages are
    // dropped.
    if (message == WM_LM_STATUS) state_.Status(static_cast<uint32_t>(lParam));
  }

 private:
  PrinterState& state_;
};

}  // namespace

std::unique_ptr<MonitorTap> MonitorTap::Start(PrinterState& state, std::string* why) {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = (std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "marvo-backend-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so folder holds the real name afterwards.
  if (!mkdtemp(folder.data())) {
    *why = "cannot make a folder for the monitor's pipe in " + std::filesystem::path(folder).parent_path().string();
    return nullptr;
  }
  // The tap is made before the server, so a failure below returns null and the destructor still
  // removes the folder.
  std::unique_ptr<MonitorTap> tap(new MonitorTap(folder));
  setenv("MARVO_RUNTIME_DIR", folder.c_str(), 1);
  setenv("MARVO_SESSION_ID", "0", 1);
  const std::u16string name = platform::SessionPipeName(relay::kPipeBaseName, platform::ActiveSession().id);
  auto server = platform::PipeServer::Create(name, platform::DefaultPeerAccess(), why);
  if (!server) return nullptr;
  // The thread serves for the life of the process; the monitor connects once a job.
  std::thread([server = std::move(*server), monitor = StateMonitor(state)]() mutable {
    while (auto connection = server.Accept()) {
      relay::PipeStream stream(*connection);
      relay::ServeConnection(stream, monitor, exchange::FilePath());
    }
  }).detach();
  return tap;
}

MonitorTap::~MonitorTap() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace marvo::cups
