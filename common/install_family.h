#pragma once
// The printer family the installer and the uninstaller serve: its names, its plug-and-play
// identity, the file lists they copy and remove, the marker files they leave for each other and
// the registry keys they write. Files are named by deliverable; install_layout.h gives each its
// file name and installed places.
#include <array>
#include <cstdint>
#include <string_view>

#include "common/install_layout.h"

namespace marvo::install {

struct Family {
  std::u16string_view displayName;  // = printer name = driver name
  std::u16string_view processorName;
  std::u16string_view monitorName;
  std::string_view infFile;              // the setup information file at the medium's root
  std::u16string_view hardwareId;        // the plug-and-play hardware id
  std::u16string_view modelSection;      // the model line expected in the stored information file
  std::u16string_view modelKey;
  std::u16string_view modelValue;
  uint16_t usbVendorId;                  // the printer's own USB ids
  uint16_t usbProductId;
  std::u16string_view uninstallVersion;
  std::u16string_view publisher;
  std::u16string_view webAddress;
  std::string_view deviceRuleName;       // the udev rule that binds the printer's device
};

// The package's one family. (The maker's other family shares the rules, not the files, and is not
// offered by this package.)
inline constexpr Family kMarvo = {
    u"Olvane Marvo",
    u"Olvane Marvo Processor",
    u"Olvane Marvo Language Monitor",
    "Marvo.inf",
    u"USBPRINT\\OlvaneMarvo2363",
    u"Olvane",
    u"Olvane Marvo",
    u"MPDATA01,USBPRINT\\OlvaneMarvo2363",
    0x2E1A,
    0x2363,
    u"3.1.4.1",
    u"Olvane",
    u"https://www.olvane.example/marvo",
    "olvane-marvo",
};

using enum Deliverable;
// The binaries folder's files that must all be present before anything is copied.
inline constexpr std::array kRequiredFiles = {Marvosm, Marvodr, Marvolm, Marvopi, Marvorc, Marvoui, Marvouis, Firmware};
// Copied to the printer-driver directory's root for registration, deleted from there after it.
inline constexpr std::array kDriverRootFiles = {Marvosm, Marvodr, Marvolm, Marvopi, Marvorc, Marvoui, Marvouis};
// Copied to the driver directory's version folder "3".
inline constexpr std::array kDriverVersionFiles = {Marvodr, Marvolm, Marvopi, Marvorc, Marvoui};
// From the language folder's "UIData": to the driver directory's root and its version folder.
inline constexpr std::array kHelpAndDataFiles = {MarvouiHelp, MarvouiTexts};
// Copied to the system directory (and the relay with them).
inline constexpr std::array kSystemFiles = {Marvosm, Marvolm, Marvouis, Firmware};

// The Linux front ends, from the binaries folder to the product's program folder
// (install::ProductProgramFolder()): the marvo command, the printer simulator and CUPS's filter and
// backend. They are not required: a medium without them installs the printer without them.
inline constexpr std::array kProductProgramFiles = {MarvoCommand, PrinterSimulator, CupsFilter, CupsBackend};

// The platform's own libraries, from the binaries folder to the system directory, where every
// installed program and library finds them (each carries its way there, relative to its own folder:
// setup/medium.h). They are checked like the required list: nothing installed runs without them.
inline constexpr std::array kPlatformLibraries = {MarvoBase,   MarvoPlatform,  MarvoIpc,      MarvoSpooler,
                                                  MarvoDialog, MarvoDialogGtk, MarvoGdiEngine};

// What the uninstaller schedules for deletion, by folder.
inline constexpr std::array kRemovedDriverRootFiles = {Marvosm, Marvodr, Marvolm, Marvopi, Marvorc,
                                                      Marvoui, Marvouis, MarvouiHelp, MarvouiTexts};
inline constexpr std::array kRemovedDriverVersionFiles = {Marvodr, Marvolm, Marvopi, Marvorc, Marvoui, MarvouiHelp, MarvouiTexts};
inline constexpr std::array kRemovedSystemFiles = {MarvouiHelp, Marvosm, Marvolm, Firmware, MarvoRelay, Marvouis};

// The medium's layout, below the folder of the installer program.
inline constexpr std::string_view kMediumBinaries = "x64/Marvo";
inline constexpr std::string_view kSetupTextsFile = "SetupData/setup.dat";
inline constexpr std::string_view kDocumentFolder = "Document";
inline constexpr std::string_view kAdobeFolder = "Adobe";
inline constexpr std::string_view kAgreementFile = "License.txt";
// The uninstaller's icon in "UnSetupData".
inline constexpr std::string_view kUninstallIcon = "uninstall.ico";

// The marker files in SystemDataFolder() / kUnSetupData.
inline constexpr std::string_view kInstallMarker = "Install.txt";     // an installation finished
inline constexpr std::string_view kStartedBySetupMarker = "Marvo.txt"; // setup started the uninstaller
inline constexpr std::string_view kRestartMarker = "restartFlag.txt";  // a removal waits for a restart

// The uninstall entry, under the machine hive.
inline constexpr std::u16string_view kUninstallKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// Where the shell keeps the Start-menu folder; the value "Common Programs" names it.
inline constexpr std::u16string_view kShellFoldersKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

}  // namespace marvo::install
