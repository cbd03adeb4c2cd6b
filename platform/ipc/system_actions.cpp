/*
 * Carries out the system requests the installer needs by handing each one to an outside program or
 * to this process's own message loop. Documents and addresses go to xdg-open, a restart goes to
 * logind through busctl, and elevation goes through pkexec. RelaunchAsAdministrator forks and
 * waits for pkexec itself, so it can read the elevated copy's exit code and end this process with
 * that code.
 */
#include "platform/ipc/system_actions.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/ipc/process.h"
#include "platform/ipc/window.h"
#include "platform/module_file.h"

namespace marvo::platform {
namespace fs = std::filesystem;

void RunMessagesUntil(const std::function<bool()>& done) {
  MSG msg;
  while (!done() && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
}

bool OpenWithDesktop(const std::string& target) {
  std::error_code ec;
  // A target containing "://" is taken as an address and passed on unchecked; anything else must
  // exist as a path first.
  const bool address = target.find("://") != std::string::npos;
  if (!address && !fs::exists(target, ec)) return false;
  return StartProgram("xdg-open", {target}).has_value();
}

bool RequestRestart() {
  // The trailing "b true" is Reboot's boolean interactive argument.
  return StartProgram("busctl", {"call", "org.freedesktop.login1", "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager", "Reboot", "b", "true"})
      .has_value();
}

bool IsAdministrator() { return geteuid() == 0; }

bool RelaunchAsAdministrator(int argc, char** argv) {
  if (IsAdministrator()) return false;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Without an X or Wayland display there is no desktop for the relaunched program, so no attempt
  // is made.
  if ((!display || !*display) && (!wayland || !*wayland)) return false;
  // pkexec starts the program with a clean environment: the desktop's variables go along through
  // env, by name and value, never through a shell.
  std::vector<std::string> args = {"env"};
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "MARVO_ROOT", "LANG"}) {
    if (const char* value = std::getenv(name); value && *value) args.push_back(std::string(name) + "=" + value);
  }
  args.push_back(ProgramFile().string());
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // execvp wants a null-terminated array of mutable pointers; these point into args, which stays
  // alive until exec.
  std::vector<char*> words = {const_cast<char*>("pkexec")};
  for (std::string& a : args) words.push_back(a.data());
  words.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    execvp("pkexec", words.data());
    _exit(127);
  }
  int status = 0;
  // Retries whenever waitpid fails, as when it is interrupted, until the child's status is
  // collected.
  while (waitpid(child, &status, 0) < 0) {
  }
  // 126: the person refused, 127: pkexec is missing or could not authorise.
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127) return false;
  // This process ends with the elevated copy's exit code.
  std::exit(WEXITSTATUS(status));
}

}  // namespace marvo::platform
