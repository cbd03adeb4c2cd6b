#pragma once
// The printer simulator as a child process for end-to-end tests: started on a Unix socket (or on
// TCP loopback) with its pages and log in the given folder, stopped (SIGTERM) when the test ends.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace marvo::test {

// A file's text ("" while it does not exist), and a wait until it holds `text`.
std::string FileText(const std::filesystem::path& file);
bool WaitForFileText(const std::filesystem::path& file, const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A program run in the background; stopped with SIGTERM (and waited for) at the latest when this
// goes.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  void Signal(int signal) const;
  // Stops the program; its exit code.
  int Stop();

 private:
  pid_t pid_ = -1;
};

class SimProcess {
 public:
  enum class Transport { Unix, Tcp };
  // Starts the simulator with the extra arguments and waits until it listens.
  SimProcess(const std::filesystem::path& folder, const std::vector<std::string>& extraArgs = {},
             Transport transport = Transport::Unix);

  // The port target that reaches it ("sim:PATH" or "sim://127.0.0.1:PORT").
  const std::string& Target() const { return target_; }
  const std::filesystem::path& Pages() const { return pages_; }
  std::string Log() const;
  // Waits until the log has a line containing `text`.
  bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  void Signal(int signal) const { process_->Signal(signal); }
  // Stops the simulator; its exit code.
  int Stop() { return process_->Stop(); }

 private:
  std::filesystem::path socket_, pages_, log_;
  std::string target_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace marvo::test
