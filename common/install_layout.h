#pragma once
// Where every file of the system lives: installed, below the known folders, and in the tree it was
// built into (programs in bin/, libraries in lib/, side by side). Every module, the tests, the
// installer and the uninstaller ask here; nothing else spells out an installed path.
//
// Installed places, as the installer lays them out:
//   driver version folder ("3" below the printer-driver directory): Marvodr, Marvopi, Marvoui,
//     Marvorc, Marvolm, and the settings pages' texts "Marvoui.dat" and help "Marvoui.chm"
//   system folder: Marvosm, Marvolm, Marvouis, MarvoRelay, the firmware "Marvofw.bin", and the
//     platform's own libraries that every program and library above links (as Windows keeps its own)
//   print-processor folder: Marvopro
//   Windows folder + "\Olvane\Marvo" (LanguageFolder): the language folder's whole tree ("UIData",
//     "SMData", "UnSetupData", "SetupData", ...)
//   system folder + "\Olvane\Marvo" (SystemDataFolder): its "SMData" and "UnSetupData" again
//   all users' application data + "\Olvane\Marvo" (SharedDataFolder): the files the modules share
//     (status exchange file, settings command file, watermark list)
//   Program Files + "\Olvane\Marvo" (ProductProgramFolder): the Linux front ends (the marvo command,
//     the printer simulator, the CUPS filter and backend)
// The installer program, the launcher and the uninstaller run from the installation medium or the
// build tree; the uninstaller is also installed.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources.h"

namespace marvo::install {

enum class Deliverable {
  // Libraries.
  Marvodr,   // the rendering library
  Marvopi,   // the printer interface library
  Marvoui,   // the settings user interface
  Marvorc,   // the resource library
  Marvolm,   // the language monitor
  Marvopro,  // the print processor
  // The platform's own libraries.
  MarvoBase,       // "libmarvo_base.so": byte fields, UTF-16, file I/O, last error
  MarvoPlatform,   // "libmarvo_platform.so": known folders, profile files, registry
  MarvoIpc,        // "libmarvo_ipc.so": windows, messages, pipes, processes
  MarvoSpooler,    // "libmarvo_spooler.so": the spooler and the ports
  MarvoDialog,     // "libmarvo_dialog.so": dialogs and property sheets
  MarvoDialogGtk,  // "libmarvo_dialog_gtk.so": their window front end, loaded from beside the last
  MarvoGdiEngine,  // "libmarvo_gdi_engine.so": the graphics engine
  // Programs.
  Marvosm,           // the status monitor
  MarvoRelay,        // the status relay
  Setup,             // the installer
  Marvouis,          // the uninstaller
  Autorun,           // the launcher
  MarvoCommand,      // the marvo command
  PrinterSimulator,  // marvo-printer-sim
  CupsFilter,        // marvo-cups-filter, linked into CUPS's filters as "marvo"
  CupsBackend,       // marvo-cups-backend, linked into CUPS's backends as "marvo"
  // Data.
  Firmware,       // "Marvofw.bin"
  MarvouiTexts,   // "Marvoui.dat", the settings pages' text table
  MarvouiHelp,    // "Marvoui-help", the settings pages' help pages (a folder, built into share/)
  MarvosmTexts,   // "Marvosm.dat" in "SMData", the status monitor's text table
  UnSetupTexts,   // "unsetup.dat" in "UnSetupData", the uninstaller's text table (stays last)
};

// Every deliverable, in the order above.
std::vector<Deliverable> AllDeliverables();

// The file's name as built and installed: "libMarvodr.so", "Marvosm", "Marvoui.dat".
std::string_view FileName(Deliverable deliverable);

// Every place the installer puts the file, below the known folders, the one its users look in first
// first; empty for what is not installed (the installer program and the launcher).
std::vector<std::filesystem::path> InstalledFiles(Deliverable deliverable);
// The file in the tree the calling code was built into (bin/ or lib/ beside the folder of the
// program or library it runs in, share/ for data the build makes); nothing when it runs from an
// installed place, or for data that is not built.
std::optional<std::filesystem::path> BuildTreeFile(Deliverable deliverable);
// A process that works below another root folder than the one the product was installed below (the
// print service's root) names the installed one in this variable: the product's libraries and
// programs are then also looked for below it (Locate, FileToUse).
inline constexpr char kInstallRootVariable[] = "MARVO_INSTALL_ROOT";
// The first of the installed files (or folders), then the build tree's, that exists. Nothing when none does,
// with the places looked at in *looked ("a, b").
std::optional<std::filesystem::path> Locate(Deliverable deliverable, std::string* looked = nullptr);
// The file to start or load: Locate's answer, else the first installed place, so that a failure to
// start it names the place it should have been installed in.
std::filesystem::path FileToUse(Deliverable deliverable);

// The printer's resource library, loaded from where it is installed (the driver version folder); a
// module that cannot load it goes on without its texts. Nothing, with the last error set, as
// platform::ResourceLibrary::Load.
std::optional<platform::ResourceLibrary> LoadMarvorc();

// The folders of the product's own data.
std::filesystem::path SharedDataFolder();      // all users' application data + "\Olvane\Marvo"
// The same folder below another root (that of the print service), without creating anything.
std::filesystem::path SharedDataFolder(const std::filesystem::path& root);
// Creates "\Olvane" and "\Olvane\Marvo" where they are missing, open for every user to change (the
// spooler, the language monitor, the relay, the status monitor and the settings pages run as
// different users). "\Olvane" is open like /tmp, with the sticky bit, so nobody moves another's
// "\Olvane\Marvo" away; "\Olvane\Marvo" is open to all without it, because every user replaces the
// shared files in it (profile writes rename a new file over the old one), so every reader treats
// them as untrusted. Existing folders are left as they are. False, with the last error set, when a
// folder cannot be made or a name is not a folder (a symbolic link is refused:
// ERROR_CANT_ACCESS_FILE). The one place that makes these folders.
bool EnsureSharedDataFolder();
std::filesystem::path LanguageFolder();        // Windows folder + "\Olvane\Marvo"
std::filesystem::path SystemDataFolder();      // system folder + "\Olvane\Marvo"
std::filesystem::path ProductProgramFolder();  // Program Files + "\Olvane\Marvo"
// The root the CUPS print service keeps its own files below (its spooler, registry and shared
// data folder): the folder "cups" below the machine's root, owned by CUPS's user, whoever asks.
std::filesystem::path PrintServiceRoot();
// The files the modules share, in SharedDataFolder().
inline constexpr std::string_view kExchangeFile = "Marvosm.dat";  // the status exchange file
inline constexpr std::string_view kSettingsCommandFile = "MarvoSettings.dat";
inline constexpr std::u16string_view kSettingsCommandSection = u"Settings Command";  // its one section
inline constexpr std::string_view kWatermarkListFile = "Marvowm.dat";
// The language folder's subfolders, below LanguageFolder() and (the last two) SystemDataFolder().
inline constexpr std::string_view kUiData = "UIData";
inline constexpr std::string_view kSmData = "SMData";
inline constexpr std::string_view kUnSetupData = "UnSetupData";

}  // namespace marvo::install
