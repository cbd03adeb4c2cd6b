#pragma once
// What the installer programs ask of the system beyond their own files: running this process's
// messages while a dialog waits for a worker, opening a document or web address with the desktop's
// handler, restarting the machine through logind, and becoming an administrator through polkit.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace marvo::platform {

// Takes and dispatches this process's window messages until `done` answers true (asked before each
// wait) or WM_QUIT comes.
void RunMessagesUntil(const std::function<bool()>& done);

// Opens a file that exists, or a web address, with xdg-open; false when the file is missing or the
// handler could not be started.
bool OpenWithDesktop(const std::string& target);

// Asks logind to restart the machine (as the platform's ExitWindowsEx with EWX_REBOOT): false when
// the request could not be made.
bool RequestRestart();

// Whether this process runs with administrator rights (root).
bool IsAdministrator();
// Starts this program again through pkexec, with the same arguments and the variables a desktop
// program needs (display, root folder), and ends this process with its exit code. Returns only
// when that is not possible (no pkexec, no desktop session, or already elevated) or was refused
// (false); the caller then goes on without the rights.
bool RelaunchAsAdministrator(int argc, char** argv);

}  // namespace marvo::platform
