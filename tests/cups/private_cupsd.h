#pragma once
// A CUPS scheduler of the test's own: Debian's cupsd with a private configuration, spool, logs,
// cache and state below a temporary folder, its programs and data linked from the system's into
// private folders (so that what a test installs lands there), listening only on a free loopback
// port and stopped by pid when the test ends. The machine's own scheduler is never used.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "printer_sim/sim_process.h"
#include "support/run_program.h"

namespace marvo::test {

class PrivateCupsd {
 public:
  // Lives in `folder` (made here, open for CUPS's user to read); filters and backends get
  // `marvoRoot` as their MARVO_ROOT.
  PrivateCupsd(const std::filesystem::path& folder, const std::filesystem::path& marvoRoot);
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // "127.0.0.1:PORT", as CUPS_SERVER and -h take it.
  const std::string& Server() const { return server_; }
  const std::filesystem::path& ServerRoot() const { return serverRoot_; }
  std::string ErrorLog() const;

  // Runs a CUPS command (lp, lpstat, lpadmin, cancel, ...) on this scheduler. `asUser`: run as that
  // user (through setpriv) instead of root.
  ProgramResult Client(const std::string& command, const std::vector<std::string>& args,
                       const std::string& asUser = "") const;
  // Polls `lpstat` with the arguments until its output holds `text`; false after the timeout.
  bool WaitForStatus(const std::vector<std::string>& lpstatArgs, const std::string& text,
                     std::chrono::seconds timeout = std::chrono::seconds(60)) const;
  // Waits until the queue has no job left that is not completed, cancelled or aborted.
  bool WaitForIdle(const std::string& queue, std::chrono::seconds timeout = std::chrono::seconds(120)) const;

 private:
  std::filesystem::path folder_, serverRoot_;
  std::string server_;
  std::unique_ptr<ChildProcess> cupsd_;
};

// Makes a folder (or file) and every one of its parents readable for CUPS's user.
void OpenForCups(const std::filesystem::path& folder);

// The folder of the built programs as CUPS's user can run them: the build's own bin/ when every
// folder above it lets others pass, else a copy of the programs and libraries below `folder` (the
// programs find their libraries in the lib/ beside their bin/).
std::filesystem::path ProgramsForCups(const std::filesystem::path& folder);

// Runs a program as another user (through setpriv, with that user's own group and no other).
ProgramResult RunAs(const std::string& user, const std::string& program, const std::vector<std::string>& args);

}  // namespace marvo::test
