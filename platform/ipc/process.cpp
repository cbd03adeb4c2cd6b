/*
 * Starts and runs programs, and finds or ends running ones through /proc. RunAndWait forks, points
 * the child's stdout and stderr into one pipe and reads it until end of file or the deadline.
 * StartProgram goes through a short-lived middle child that spawns the program and sends its id,
 * or the start error, back on a pipe. FindProcesses and EndProcesses build on EnumProcesses.
 * WinExec splits a command line, calls StartProgram and turns the last error into the small
 * numbers callers expect.
 */
#include "platform/ipc/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/last_error.h"
#include "base/utf16.h"

extern char** environ;

namespace marvo::platform {
namespace fs = std::filesystem;

namespace {
// Maps the errno of a failed start to a last error; anything not listed becomes ERROR_GEN_FAILURE,
// which WinExec reports as 0.
uint32_t ErrorOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return ERROR_GEN_FAILURE;
  }
}

// One write call, true only when it took every byte, which suits the short fixed-size messages
// written here.
bool WriteAll(int fd, const void* data, size_t size) {
  return ::write(fd, data, size) == static_cast<ssize_t>(size);
}

// A program named without a folder ("xdg-open") is looked for in the PATH, as a shell would.
int Spawn(pid_t* pid, const fs::path& program, const posix_spawn_file_actions_t* actions, char* const argv[]) {
  // Both calls return an error number instead of setting errno; 0 means the program was started.
  return program.has_parent_path() ? ::posix_spawn(pid, program.c_str(), actions, nullptr, argv, environ)
                                   : ::posix_spawnp(pid, program.c_str(), actions, nullptr, argv, environ);
}

// argv[0] is the program as given; the pointers point into `program` and `args`, so the vector is
// usable only while both live, and it ends with the null entry exec needs.
std::vector<char*> ArgumentVector(const fs::path& program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}
}  // namespace

CommandResult RunAndWait(const std::vector<std::string>& argv, std::optional<std::chrono::milliseconds> limit) {
  CommandResult result;
  if (argv.empty()) return result;
  int pipeFds[2];
  // Close-on-exec keeps the original pipe ends out of the program; the dup2 copies on 1 and 2 stay
  // open across exec.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    result.output = std::strerror(errno);
    return result;
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // Built before fork so the failing child only has to write it.
  const std::string cannotRun = "cannot run " + argv[0] + "\n";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    ::execvp(args[0], args.data());
    // Only async-signal-safe calls between fork and exec: the parent may have other threads.
    WriteAll(2, cannotRun.data(), cannotRun.size());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (pid < 0) {
    ::close(pipeFds[0]);
    result.output = "cannot start " + argv[0] + ": " + std::strerror(errno);
    return result;
  }
  // Without a limit the deadline is never read.
  const auto deadline = std::chrono::steady_clock::now() + limit.value_or(std::chrono::milliseconds(0));
  char buffer[4096];
  for (;;) {
    if (limit) {
      // The program's output ends when it does: waiting for it is waiting for the program.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd wait{pipeFds[0], POLLIN, 0};
      // A deadline already passed counts as a poll timeout, so the program is killed without
      // further waiting.
      const int ready = left.count() > 0 ? ::poll(&wait, 1, static_cast<int>(left.count())) : 0;
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        ::kill(pid, SIGKILL);
        // Reading stops here; the pipe is closed and the killed child reaped below, so exitCode
        // stays -1.
        result.timedOut = true;
        break;
      }
    }
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n > 0) {
      result.output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipeFds[0]);
  int status = 0;
  // Reaped in every case, also after a kill, so no zombie remains.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal leaves exitCode at -1.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

std::optional<pid_t> StartProgram(const fs::path& program, const std::vector<std::string>& args, int /*show*/) {
  // A middle child starts the program and exits at once, so the program is adopted by init and
  // never waits as our zombie; the middle child reports the program's id or the start error.
  int report[2];
  // Close-on-exec keeps the report pipe out of the started program.
  if (::pipe2(report, O_CLOEXEC) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return std::nullopt;
  }
  const std::vector<char*> argv = ArgumentVector(program, args);

  const pid_t middle = ::fork();
  if (middle == 0) {
    ::close(report[0]);
    ::setsid();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program reads /dev/null as stdin; stdout and stderr are inherited.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = Spawn(&pid, program, &actions, argv.data());
    // rc is 0 or an errno value; pid matters only when rc is 0.
    const int32_t answer[2] = {rc, static_cast<int32_t>(pid)};
    WriteAll(report[1], answer, sizeof answer);
    ::_exit(0);
  }
  ::close(report[1]);
  if (middle < 0) {
    ::close(report[0]);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return std::nullopt;
  }
  int32_t answer[2] = {ECHILD, 0};
  ssize_t got;
  do {
    got = ::read(report[0], answer, sizeof answer);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  // Reaping the middle child keeps it from staying a zombie; the program itself was never our
  // child.
  while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  // A middle child that ended without writing leaves a short read, reported as ECHILD and so as
  // ERROR_GEN_FAILURE.
  if (got != sizeof answer || answer[0] != 0) {
    SetLastError(ErrorOfErrno(got == sizeof answer ? answer[0] : ECHILD));
    return std::nullopt;
  }
  return static_cast<pid_t>(answer[1]);
}

// Example: a "b c" "" gives a, b c and an empty word, since a quote alone starts a word; there are
// no escapes, and a quote inside a word only toggles grouping, so ab"c d" gives abc d.
std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : commandLine) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

namespace {
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ModuleOf(const fs::path& procDir) {
  std::error_code ec;
  // The exe link may be unreadable for other users' processes; comm is then used, and both failing
  // gives an empty name.
  const fs::path exe = fs::read_symlink(procDir / "exe", ec);
  if (!ec) return exe.filename().string();
  std::string comm = Slurp(procDir / "comm");
  while (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

std::vector<ProcessInfo> EnumProcesses() {
  std::vector<ProcessInfo> processes;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Only numeric entries of /proc are processes.
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::string module = ModuleOf(entry.path());
    if (module.empty()) continue;  // gone meanwhile
    processes.push_back({static_cast<pid_t>(std::stol(name)), std::move(module)});
  }
  return processes;
}

std::vector<pid_t> FindProcesses(const std::string& module) {
  std::string wanted = Lower(module);
  // Example: Marvosm.EXE and marvosm both become marvosm, so either form finds a process whose
  // program is Marvosm.
  if (wanted.ends_with(".exe")) wanted.resize(wanted.size() - 4);
  std::vector<pid_t> found;
  for (const auto& p : EnumProcesses()) {
    std::string name = Lower(p.module);
    if (name.ends_with(".exe")) name.resize(name.size() - 4);
    if (name == wanted) found.push_back(p.pid);
  }
  return found;
}

size_t EndProcesses(const std::string& module) {
  size_t ended = 0;
  bool self = false;
  for (pid_t pid : FindProcesses(module)) {
    // Our own id is only noted, so every other match is signalled first; it is not counted in the
    // result.
    if (pid == getpid()) {
      self = true;
    } else if (kill(pid, SIGKILL) == 0) {
      ++ended;
    }
  }
  if (self) {
    kill(getpid(), SIGKILL);
  }
  return ended;
}

std::optional<uint64_t> ProcessStartTime(pid_t pid) {
  const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may hold anything; the fields after it are plain. The start
  // time is field 22, the 20th after the name.
  const size_t close = stat.rfind(')');
  // close + 2 is the state letter after ") "; a missing file reads as an empty string and gives
  // nothing here.
  if (close == std::string::npos || close + 2 >= stat.size()) return std::nullopt;
  if (stat[close + 2] == 'Z' || stat[close + 2] == 'X') return std::nullopt;  // ended, not yet reaped
  size_t at = close + 1;
  // Each space found moves one field on: the first lands on the state (field 3), the twentieth on
  // field 22.
  for (int field = 0; field < 20; ++field) {
    at = stat.find(' ', at);
    if (at == std::string::npos) return std::nullopt;
    ++at;
  }
  try {
    // stoull stops at the space after the field.
    return std::stoull(stat.substr(at));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace marvo::platform

UINT WinExec(const char* commandLine, UINT show) {
  const auto words = marvo::platform::SplitCommandLine(commandLine ? commandLine : "");
  // An empty command line is reported as file not found.
  if (words.empty()) return 2;
  const auto pid = marvo::platform::StartProgram(words[0], {words.begin() + 1, words.end()},
                                                 static_cast<int>(show));
  // 33 is a value above 31, which callers read as success.
  if (pid) return 33;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND: return 2;
    case ERROR_ACCESS_DENIED: return 5;
    case ERROR_BAD_EXE_FORMAT: return 11;
    default: return 0;
  }
}
