/*
 * Runs a built program and collects what it printed: stdout and stderr go into fresh temporary
 * files, and stdin is opened from the `input` path inside the child. The files are read into the
 * ProgramResult and deleted before returning or throwing.
 */
#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace marvo::test {

// No check that the file exists.
std::string BinPath(const std::string& program) { return std::string(MARVO_BIN_DIR) + "/" + program; }

namespace {
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
  // mkstemp rewrites the XXXXXX in place, so these must be writable arrays.
  char outName[] = "/tmp/marvo-out-XXXXXX";
  char errName[] = "/tmp/marvo-err-XXXXXX";
  const int outFd = mkstemp(outName);
  const int errFd = mkstemp(errName);
  if (outFd < 0 || errFd < 0) throw std::runtime_error("mkstemp failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);

  // A name without a slash is taken from the bin folder, e.g. "marvo" becomes MARVO_BIN_DIR/marvo;
  // a path is used as given.
  const std::string path = program.find('/') == std::string::npos ? BinPath(program) : program;
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn does not search PATH, so `path` must name the file itself; the child gets this
  // process's environment.
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(outFd);
  close(errFd);
  ProgramResult result;
  if (rc == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal reads as 128 plus the signal number, so SIGKILL (9) gives 137; exitCode
    // stays -1 when the start failed.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.out = Slurp(outName);
  result.err = Slurp(errName);
  unlink(outName);
  unlink(errName);
  // The temporary files are already removed when this throws.
  if (rc != 0) throw std::runtime_error("cannot start " + path);
  return result;
}

}  // namespace marvo::test
