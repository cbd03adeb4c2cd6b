#pragma once
// Where Windows would keep things. Every folder the modules name lives below one root folder:
// $MARVO_ROOT when set (tests point it at a fresh temporary folder), otherwise /var/lib/marvo for
// root and $XDG_DATA_HOME/marvo (or ~/.local/share/marvo) for everyone else.
#include <filesystem>
#include <string_view>

namespace marvo::platform {

enum class Folder {
  CommonAppData,   // all users' application data ("ProgramData")
  Windows,         // the Windows directory
  System,          // the system directory
  PrinterDriver,   // the printer-driver directory of the default environment
  PrintProcessor,  // the print-processor directory
  Spool,           // the spooler's job files
  Templates,       // the user's templates folder
  Temp,            // the temporary folder
  UserDocuments,   // the user's documents
  ProgramFiles,    // "Program Files" on the Windows drive
  Registry,        // where the registry hives are kept
  CommonPrograms,  // all users' Start-menu programs: freedesktop application entries ("applications")
  CommonStartup,   // all users' Startup folder: the desktop's autostart entries ("xdg/autostart")
};

std::filesystem::path Root();
// The machine's root, whoever asks: $MARVO_ROOT when set, else /var/lib/marvo (root's own).
// Services of the print system that run as users of their own (the CUPS filter and backend) keep
// their files below it.
std::filesystem::path MachineRoot();
// The folder's path; the folder is created when missing, as Windows' own folders always exist.
std::filesystem::path KnownFolder(Folder folder);
// The folder's path below another root, without creating anything.
std::filesystem::path KnownFolderBelow(const std::filesystem::path& root, Folder folder);
// The printer-driver directory's version folder "3", where the spooler keeps the files of the
// drivers it has installed and finds a driver file named without a folder.
std::filesystem::path DriverVersionFolder();
// Appends a Windows-style relative path ("\Olvane\Marvo", "3\Marvoui.dat") to a folder:
// back-slashes become separators and leading separators are dropped.
std::filesystem::path JoinWinPath(const std::filesystem::path& base, std::string_view relative);

}  // namespace marvo::platform
