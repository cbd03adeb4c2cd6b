// setup: the installer wizard. Runs from the installation medium, whose files it finds beside
// itself.
#include <CLI/CLI.hpp>

#include <iostream>

#include "common/language_table.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/front_end.h"
#include "platform/dialog/program_front_end.h"
#include "platform/ipc/process.h"
#include "platform/ipc/system_actions.h"
#include "platform/ipc/window.h"
#include "platform/locale.h"
#include "platform/module_file.h"
#include "platform/pending_deletions.h"
#include "setup/wizard/wizard.h"

namespace {

constexpr char16_t kWindowClass[] = u"MarvoSetupWizard";

LRESULT WizardWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace marvo;
  CLI::App app("Installs the Olvane Marvo printer: copies the files from the installation medium beside this "
               "program, registers the driver, finds the printer on USB and creates it.",
               "setup");
  std::string language;
  std::optional<std::string> script;
  app.add_option("language", language, "the language folder to start in (as a restarted setup is given it)");
  app.add_option("--script", script, "drive the wizard by a script (a file, or - for standard input) instead of windows");
  CLI11_PARSE(app, argc, argv);

  // A restart may have happened since an uninstaller scheduled its files.
  platform::CarryOutPendingDeletions();
  if (!script) platform::RelaunchAsAdministrator(argc, argv);

  // One wizard at a time: a second start leaves the first one to the user.
  if (FindWindowW(kWindowClass, nullptr)) {
    std::cerr << "setup: the installer is running already\n";
    return 0;
  }
  WNDCLASSW windowClass;
  windowClass.lpfnWndProc = WizardWindowProc;
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
  const HWND window = CreateWindowExW(0, kWindowClass, u"Olvane Marvo", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);

  dialog::ProgramFrontEnd frontEnd;
  std::string why;
  if (!frontEnd.Open(script, why)) {
    std::cerr << "setup: " << why << '\n';
    return 2;
  }
  if (auto* scripted = frontEnd.Scripted()) {
    scripted->SetWaiter([](dialog::Dialog& d) { platform::RunMessagesUntil([&] { return d.Ended(); }); });
  }
  dialog::ScopedFrontEnd current(frontEnd.Get());

  setup::Medium medium;
  medium.root = platform::ProgramFile().parent_path();
  medium.language = languages::ChooseFolder(languages::PresentFolders(medium.root), platform::SystemDefaultLangId(), language);
  // A right-to-left language lays the wizard out mirrored (the platform's right-to-left build);
  // any other reads from the left, whatever the desktop's language.
  dialog::SetProcessDefaultLayout(languages::IsRightToLeft(medium.language) ? dialog::LAYOUT_RTL : 0);
  setup::WizardServices services;
  services.isAdministrator = platform::IsAdministrator;
  services.start = [](const std::filesystem::path& program, const std::vector<std::string>& args) {
    return platform::StartProgram(program, args).has_value();
  };
  services.open = platform::OpenWithDesktop;
  services.restart = [] { platform::RequestRestart(); };
  const int code = setup::RunWizard(medium, services);
  if (window) DestroyWindow(window);
  if (const std::string error = frontEnd.ScriptError(); !error.empty()) {
    std::cerr << "setup: " << error << '\n';
    return 2;
  }
  return code;
}
