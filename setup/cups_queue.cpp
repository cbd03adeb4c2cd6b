/*
 * Creates and removes the printer's CUPS queue by running the installed marvo command's "cups"
 * subcommand, once a scheduler answers. Both public calls build an argument list and share
 * RunMarvoCups, which turns the exit status and output into a CupsQueue result, with a reason in
 * *why on failure.
 */
#include "setup/cups_queue.h"

#include <cups/cups.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "common/install_layout.h"
#include "platform/ipc/process.h"

namespace marvo::setup {
namespace fs = std::filesystem;

namespace {

// Runs the installed marvo command (never one of a build tree: the uninstaller removes what the
// installer put in place) with `args`.
CupsQueue RunMarvoCups(std::vector<std::string> args, std::string* why) {
  if (!CupsSchedulerRuns()) return CupsQueue::NoScheduler;
  const fs::path marvo = install::InstalledFiles(install::Deliverable::MarvoCommand).front();
  std::error_code ec;
  if (!fs::exists(marvo, ec)) {
    *why = marvo.string() + " is not installed";
    return CupsQueue::Failed;
  }
  // After this insertion args[2] is the subcommand, e.g. "install", which the fallback message
  // uses.
  args.insert(args.begin(), {marvo.string(), "cups"});
  const platform::CommandResult result = platform::RunAndWait(args);
  if (result.exitCode == 0) return CupsQueue::Done;
  *why = result.output;
  // Trailing newlines are dropped. On output that is empty or only newlines, find_last_not_of
  // gives npos, and npos + 1 wraps to 0, which erases everything, so the generic message below
  // applies.
  why->erase(why->find_last_not_of('\n') + 1);
  if (why->empty()) *why = marvo.string() + " cups " + args[2] + " failed";
  return CupsQueue::Failed;
}

}  // namespace

bool CupsSchedulerRuns() {
  // The connection only tests reachability, with a 5000 ms timeout, and is closed at once.
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
  if (!http) return false;
  httpClose(http);
  return true;
}

std::string CupsDeviceUri(std::string_view portTarget) {
  for (const std::string_view scheme : {"usb", "sim"}) {
    if (portTarget.size() > scheme.size() + 1 && portTarget.starts_with(scheme) && portTarget[scheme.size()] == ':' &&
        portTarget[scheme.size() + 1] == '/') {
      return "marvo://" + std::string(portTarget.substr(0, scheme.size())) + std::string(portTarget.substr(scheme.size() + 1));
    }
  }
  return {};
}

CupsQueue CreateCupsQueue(std::string_view portTarget, std::string* why) {
  std::vector<std::string> args = {"install"};
  if (const std::string uri = CupsDeviceUri(portTarget); !uri.empty()) args.insert(args.end(), {"--device", uri});
  return RunMarvoCups(std::move(args), why);
}

CupsQueue RemoveCupsQueue(std::string* why) { return RunMarvoCups({"remove"}, why); }

}  // namespace marvo::setup
