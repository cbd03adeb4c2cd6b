/*
 * Runs the printer simulator as a child process for tests and tells them how to reach it. The
 * constructor starts the simulator through ChildProcess, waits until its log says it is listening,
 * and only then sets the target string. For TCP, that target comes from the port the simulator
 * reports in its log. ChildProcess keeps the pid, and Stop sends SIGTERM and reaps the child. The
 * log helpers reread the whole file every 10 ms until the text shows up or the deadline passes.
 */
#include "sim_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <thread>

#include "support/run_program.h"

extern char** environ;

namespace marvo::test {

SimProcess::SimProcess(const std::filesystem::path& folder, const std::vector<std::string>& extraArgs,
                       Transport transport)
    : socket_(folder / "printer.sock"), pages_(folder / "pages"), log_(folder / "printer.log") {
  const std::string program = BinPath("marvo-printer-sim");
  std::vector<std::string> args = {program, "--pages", pages_.string(), "--log", log_.string()};
  if (transport == Transport::Unix) {
    args.insert(args.end(), {"--unix", socket_.string()});
  } else {
    // Port 0 lets the simulator choose a free port; the real one is read back from the log below.
    args.insert(args.end(), {"--tcp", "0"});
  }
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  process_ = std::make_unique<ChildProcess>(args);
  // This wait must come before the target is set, because a TCP port only appears in the log once
  // the simulator is listening.
  if (!WaitForLog("listening")) throw std::runtime_error("the simulator did not start: " + Log());
  if (transport == Transport::Unix) {
    target_ = "sim:" + socket_.string();
  } else {
    std::smatch port;
    const std::string log = Log();
    if (!std::regex_search(log, port, std::regex("tcp=(127\\.0\\.0\\.1:\\d+)"))) {
      throw std::runtime_error("no port in the simulator's log: " + log);
    }
    target_ = "sim://" + port[1].str();
  }
}

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WaitForFileText(const std::filesystem::path& file, const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (FileText(file).find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string SimProcess::Log() const { return FileText(log_); }

bool SimProcess::WaitForLog(const std::string& text, std::chrono::milliseconds timeout) const {
  return WaitForFileText(log_, text, timeout);
}

ChildProcess::ChildProcess(const std::vector<std::string>& args) {
  // The arguments are copied because posix_spawn needs mutable char pointers, and these strings
  // must stay alive for the whole call.
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (auto& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + args.at(0));
  }
}

void ChildProcess::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

int ChildProcess::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  // Setting pid_ to -1 makes a later Stop, such as the destructor's, return -1 without signalling
  // again.
  pid_ = -1;
  // A normal exit gives its code, and a signal gives 128 plus its number, so a simulator killed by
  // SIGTERM (15) reports 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace marvo::test
