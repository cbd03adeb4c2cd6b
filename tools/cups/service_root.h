#pragma once
// The print service's root. CUPS runs the filter and the backend as its own user (lp), which may
// change nothing below the machine's root, so they keep a Marvo world of their own
// (install::PrintServiceRoot(), the folder "cups" below it) owned by that user: the spooler's printer and the language monitor's registry
// key (set up by `marvo cups install`), the spool and temporary files, and the shared data folder
// with the status exchange file, open to every user so that the status monitor and `marvo
// continue` reach a job held there.
#include <filesystem>
#include <string>

namespace marvo::cups {

// Makes this process work below the service root (install::PrintServiceRoot()) from now on: its
// MARVO_ROOT. The filter and the backend call it before anything else. Returns the root.
std::filesystem::path EnterServiceRoot();

// Whether the service root (entered) has its printer, making it when this process may (as root
// may); false with what to do in *why.
bool ServiceReady(std::string* why);

// Sets the service root up afresh and gives it to `user` (run as root): the printer "Olvane Marvo"
// with its driver, the language monitor's registry key, and the shared data folder open to all
// users. What the user left there before is removed first, never read or run as root. The
// process's own MARVO_ROOT is left as it was. False with the reason in *why.
bool PrepareServiceRoot(const std::string& user, std::string* why);

}  // namespace marvo::cups
