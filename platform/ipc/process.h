#pragma once
// Processes: starting a program (WinExec-like), and finding running programs by module name, via /proc.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ipc/win_types.h"

namespace marvo::platform {

// Starts the program with its arguments, detached (it outlives us and is never our zombie), with no
// shell involved. `show` is the window show state the program is asked for (SW_HIDE, ...); windows
// here draw nothing, so it changes nothing visible. The started process's id, or nothing with the
// last error set (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_BAD_EXE_FORMAT, ...).
std::optional<pid_t> StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                                  int show = SW_SHOWNORMAL);

// What a program that was run to its end left: its exit code (-1 when it could not be started or
// did not end normally) and what it wrote on stdout and stderr.
struct CommandResult {
  int exitCode = -1;
  std::string output;
  bool timedOut = false;  // it ran longer than its time limit and was killed
};
// Runs argv[0] (a path, or a name found on PATH) with the rest as its arguments, with no shell
// involved, and waits for it to end (CreateProcess and WaitForSingleObject); with a time limit, a
// program still running after it is killed.
CommandResult RunAndWait(const std::vector<std::string>& argv,
                         std::optional<std::chrono::milliseconds> limit = std::nullopt);

// Splits a command line as the platform does: words separated by blanks, double quotes group.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

struct ProcessInfo {
  pid_t pid = 0;
  std::string module;  // the file name of its program ("Marvosm"), or its command name when unreadable
};
// The processes running now.
std::vector<ProcessInfo> EnumProcesses();
// The processes whose module name is `module`, compared without case and with or without ".exe".
std::vector<pid_t> FindProcesses(const std::string& module);
// Ends every process of this user (root: every process) whose module name is `module` (as
// FindProcesses compares), as TerminateProcess ends them: at once, without asking; this process is
// ended last when it is one of them. The number of processes signalled.
size_t EndProcesses(const std::string& module);
// When the process started (in clock ticks since boot), to tell a process from a later one that got
// the same id; nothing when it does not exist or has ended (a zombie).
std::optional<uint64_t> ProcessStartTime(pid_t pid);

}  // namespace marvo::platform

// Starts the command line's program (first word) with the remaining words as arguments. Above 31 on
// success; on failure the platform's small error number (2 file not found, 5 access denied, 11 bad
// format).
UINT WinExec(const char* commandLine, UINT show);
