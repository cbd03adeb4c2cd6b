#pragma once
// The installer's wizard: the type, language, agreement, progress, USB connection, completion and
// included-documents pages shown one after another on the process's front end, with the uninstall
// hint. The pages are toolkit-free; what reaches outside the installer (administrator rights,
// starting programs, opening documents, restarting the machine) comes in as services, so tests run
// the wizard through the scripted front end without elevating, starting or restarting anything.
// The install worker reports to the progress page by window messages: the front end's loop must
// dispatch this process's messages while the page shows (the GTK front end does; a script waits
// for them with "wait").
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "setup/medium.h"

namespace marvo::setup {

struct WizardServices {
  std::function<bool()> isAdministrator;
  // Starts a program detached; false when it could not be started.
  std::function<bool(const std::filesystem::path& program, const std::vector<std::string>& args)> start;
  // Opens a document or a web address with the desktop's handler; false when nothing opened it.
  std::function<bool(const std::string& target)> open;
  // Asks the system to restart (only ever after a person said yes).
  std::function<void()> restart;
};

// Runs the wizard from the type page; the exit code (1 after completion, rollback and the hint; 0
// when the user left with Exit).
int RunWizard(Medium medium, const WizardServices& services);

}  // namespace marvo::setup
