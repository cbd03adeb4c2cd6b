// Marvouis: the uninstaller. Runs from the system directory, where the installer put it.
#include <CLI/CLI.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "platform/dialog/dialog.h"
#include "platform/dialog/program_front_end.h"
#include "platform/ipc/system_actions.h"
#include "platform/module_file.h"
#include "platform/pending_deletions.h"
#include "unsetup/uninstaller.h"

int main(int argc, char** argv) {
  using namespace marvo;
  CLI::App app("Removes the Olvane Marvo printer: deletes its printers and schedules its files for deletion at "
               "the next restart.",
               "Marvouis");
  std::optional<std::string> script;
  bool noPause = false;
  app.add_option("--script", script, "drive the dialogs by a script (a file, or - for standard input) instead of windows");
  app.add_flag("--no-pause", noPause, "schedule the files without the pauses that give the spooler time to let go of them");
  bool carryOut = false;
  app.add_flag("--carry-out-pending-deletions", carryOut,
               "only delete what an earlier removal left for the restart (the boot-time unit runs this), then end");
  CLI11_PARSE(app, argc, argv);

  // Deletions left for the restart are carried out on every start, not only with the flag; the
  // flag only reports the count and ends the program there.
  const size_t deleted = platform::CarryOutPendingDeletions();
  if (carryOut) {
    std::cout << "Marvouis: deleted " << deleted << " files and folders left for the restart\n";
    return 0;
  }
  const unsetup::UnsetupTexts texts(platform::ProgramFile().parent_path());
  // The texts file is looked for below the program's own folder; without it the program ends with
  // code 1 before any relaunch or dialog.
  if (!std::filesystem::exists(texts.File())) {
    std::cerr << "Marvouis: " << texts.File().string() << " is missing: the uninstaller runs where the installer put it\n";
    return 1;
  }
  // Only runs driven by windows are relaunched as administrator; a scripted run stays as it was
  // started, and the main dialog's isAdministrator service still checks rights.
  if (!script) platform::RelaunchAsAdministrator(argc, argv);
  // When setup did not start the uninstaller, the UnSetupData copy is refreshed before any dialog
  // opens.
  if (!unsetup::StartedBySetup()) unsetup::RefreshUnSetupData();

  dialog::ProgramFrontEnd frontEnd;
  std::string why;
  if (!frontEnd.Open(script, why)) {
    std::cerr << "Marvouis: " << why << '\n';
    return 2;
  }
  if (auto* scripted = frontEnd.Scripted()) {
    // A scripted front end waits for each dialog by pumping messages until that dialog reports it
    // has ended.
    scripted->SetWaiter([](dialog::Dialog& d) { platform::RunMessagesUntil([&] { return d.Ended(); }); });
  }
  dialog::ScopedFrontEnd current(frontEnd.Get());
  unsetup::UninstallerServices services;
  services.isAdministrator = platform::IsAdministrator;
  // With --no-pause every pause returns at once; otherwise it sleeps for the requested
  // milliseconds.
  services.pause = [noPause](int ms) {
    if (!noPause) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  services.restart = [] { platform::RequestRestart(); };
  const int code = unsetup::RunUninstaller(texts, services);
  // A script error replaces the uninstaller's own exit code with 2, the same code used when the
  // front end cannot open.
  if (const std::string error = frontEnd.ScriptError(); !error.empty()) {
    std::cerr << "Marvouis: " << error << '\n';
    return 2;
  }
  return code;
}
