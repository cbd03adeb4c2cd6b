// autorun: the launcher at the root of the installation medium. Starts the installer beside it.
#include <CLI/CLI.hpp>

#include <iostream>

#include "autorun/launcher.h"
#include "platform/dialog/program_front_end.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window.h"
#include "platform/locale.h"
#include "platform/module_file.h"

namespace {

// The class name marks a running launcher: a second start finds a window of this class and stops.
constexpr char16_t kWindowClass[] = u"MarvoAutoRun";

// The window has no style and zero size, and its procedure adds nothing to the default; the window
// exists only to be found.
LRESULT LauncherWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace marvo;
  CLI::App app("Starts the Olvane Marvo installer from the installation medium.", "autorun");
  std::optional<std::string> script;
  app.add_option("--script", script, "drive the window by a script (a file, or - for standard input)");
  // CLI11_PARSE returns from main on a bad option or on --help.
  CLI11_PARSE(app, argc, argv);

  // A second start leaves the window that is open to the user.
  if (FindWindowW(kWindowClass, nullptr)) {
    std::cerr << "autorun: the launcher is open already\n";
    // A second start exits with 0, the same code as a successful Install.
    return 0;
  }
  WNDCLASSW windowClass;
  windowClass.lpfnWndProc = LauncherWindowProc;
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
  const HWND window = CreateWindowExW(0, kWindowClass, u"AutoRun", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);

  dialog::ProgramFrontEnd frontEnd;
  std::string why;
  if (!frontEnd.Open(script, why)) {
    std::cerr << "autorun: " << why << '\n';
    // Exit code 2 means the front end or its script failed; 0 and 1 come from the launcher.
    return 2;
  }
  dialog::ScopedFrontEnd current(frontEnd.Get());
  autorun::LauncherServices services;
  services.start = [](const std::filesystem::path& program) { return platform::StartProgram(program, {}).has_value(); };
  // Destroying the marker window first lets a new launcher start while this one is still ending
  // processes.
  services.endProcesses = [window](const std::string& module) {
    if (window) DestroyWindow(window);
    platform::EndProcesses(module);
  };
  // The medium root is the folder that holds this program, so the installer is looked for beside
  // it.
  const int code = autorun::RunLauncher(platform::ProgramFile().parent_path(), platform::SystemDefaultLangId(), services);
  if (window && IsWindow(window)) DestroyWindow(window);
  // A script error replaces the launcher's result with 2.
  if (const std::string error = frontEnd.ScriptError(); !error.empty()) {
    std::cerr << "autorun: " << error << '\n';
    return 2;
  }
  return code;
}
