/*
 * Maps each deliverable to its file name, its kind and its installed folders, and from these works
 * out where a file is installed, where it sits in the build tree and which existing copy to use.
 * Locate tries the installed places, then the same places below the root named by
 * MARVO_INSTALL_ROOT, then the build tree. FileToUse falls back from Locate's answer to a place it
 * can name in an error. The file also names the product's data folders below the known folders and
 * creates the shared one.
 */
#include "common/install_layout.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "base/file_io.h"
#include "base/last_error.h"

#include "platform/known_folders.h"
#include "platform/module_file.h"

namespace marvo::install {
namespace fs = std::filesystem;
using platform::Folder;
using platform::JoinWinPath;
using platform::KnownFolder;

namespace {

// Kind picks the build-tree folder: Program uses bin/, Library uses lib/ and BuiltData uses
// share/, while Data has no build-tree file.
enum class Kind { Library, Program, Data, BuiltData };

struct Entry {
  std::string_view fileName;
  Kind kind;
};

Entry EntryOf(Deliverable deliverable) {
  switch (deliverable) {
    case Deliverable::Marvodr: return {"libMarvodr.so", Kind::Library};
    case Deliverable::Marvopi: return {"libMarvopi.so", Kind::Library};
    case Deliverable::Marvoui: return {"libMarvoui.so", Kind::Library};
    case Deliverable::Marvorc: return {"libMarvorc.so", Kind::Library};
    case Deliverable::Marvolm: return {"libMarvolm.so", Kind::Library};
    case Deliverable::Marvopro: return {"libMarvopro.so", Kind::Library};
    case Deliverable::MarvoBase: return {"libmarvo_base.so", Kind::Library};
    case Deliverable::MarvoPlatform: return {"libmarvo_platform.so", Kind::Library};
    case Deliverable::MarvoIpc: return {"libmarvo_ipc.so", Kind::Library};
    case Deliverable::MarvoSpooler: return {"libmarvo_spooler.so", Kind::Library};
    case Deliverable::MarvoDialog: return {"libmarvo_dialog.so", Kind::Library};
    case Deliverable::MarvoDialogGtk: return {"libmarvo_dialog_gtk.so", Kind::Library};
    case Deliverable::MarvoGdiEngine: return {"libmarvo_gdi_engine.so", Kind::Library};
    case Deliverable::Marvosm: return {"Marvosm", Kind::Program};
    case Deliverable::MarvoRelay: return {"MarvoRelay", Kind::Program};
    case Deliverable::Setup: return {"setup", Kind::Program};
    case Deliverable::Marvouis: return {"Marvouis", Kind::Program};
    case Deliverable::Autorun: return {"autorun", Kind::Program};
    case Deliverable::MarvoCommand: return {"marvo", Kind::Program};
    case Deliverable::PrinterSimulator: return {"marvo-printer-sim", Kind::Program};
    case Deliverable::CupsFilter: return {"marvo-cups-filter", Kind::Program};
    case Deliverable::CupsBackend: return {"marvo-cups-backend", Kind::Program};
    case Deliverable::Firmware: return {"Marvofw.bin", Kind::Data};
    case Deliverable::MarvouiTexts: return {"Marvoui.dat", Kind::Data};
    case Deliverable::MarvouiHelp: return {"Marvoui-help", Kind::BuiltData};
    case Deliverable::MarvosmTexts: return {"Marvosm.dat", Kind::Data};
    case Deliverable::UnSetupTexts: return {"unsetup.dat", Kind::Data};
  }
  // Reached only by a value outside the enumeration; such a value gets an empty name and counts as
  // Data, so it has no build-tree file.
  return {"", Kind::Data};
}

// The first folder is the one the file's users look in first: Marvolm is looked for in the system
// folder before the driver version folder. The installer program and the launcher have no
// installed place.
std::vector<fs::path> InstalledFolders(Deliverable deliverable) {
  switch (deliverable) {
    case Deliverable::Marvodr:
    case Deliverable::Marvopi:
    case Deliverable::Marvoui:
    case Deliverable::Marvorc: return {platform::DriverVersionFolder()};
    case Deliverable::Marvolm: return {KnownFolder(Folder::System), platform::DriverVersionFolder()};
    case Deliverable::Marvopro: return {KnownFolder(Folder::PrintProcessor)};
    case Deliverable::MarvoBase:
    case Deliverable::MarvoPlatform:
    case Deliverable::MarvoIpc:
    case Deliverable::MarvoSpooler:
    case Deliverable::MarvoDialog:
    case Deliverable::MarvoDialogGtk:
    case Deliverable::MarvoGdiEngine:
    case Deliverable::Marvosm:
    case Deliverable::MarvoRelay:
    case Deliverable::Marvouis:
    case Deliverable::Firmware: return {KnownFolder(Folder::System)};
    case Deliverable::MarvoCommand:
    case Deliverable::PrinterSimulator:
    case Deliverable::CupsFilter:
    case Deliverable::CupsBackend: return {ProductProgramFolder()};
    case Deliverable::MarvouiTexts:
    case Deliverable::MarvouiHelp: return {LanguageFolder() / kUiData, platform::DriverVersionFolder()};
    case Deliverable::MarvosmTexts: return {LanguageFolder() / kSmData, SystemDataFolder() / kSmData};
    case Deliverable::UnSetupTexts: return {SystemDataFolder() / kUnSetupData};
    case Deliverable::Setup:
    case Deliverable::Autorun: return {};
  }
  return {};
}

// The tree this code was built into: the parent of the bin/ or lib/ folder it runs from.
std::optional<fs::path> BuildTree() {
  // The address of its own function finds the program or library this code is linked into. Only a
  // module in a folder named bin or lib counts as a build tree, so an installed copy gets nothing.
  const fs::path folder = platform::ModuleFile(reinterpret_cast<const void*>(&BuildTree)).parent_path();
  if (folder.filename() != "bin" && folder.filename() != "lib") return std::nullopt;
  return folder.parent_path();
}

}  // namespace

std::vector<Deliverable> AllDeliverables() {
  std::vector<Deliverable> all;
  // Relies on the enumerators being consecutive from Marvodr to UnSetupTexts, which the header
  // keeps last.
  for (int d = static_cast<int>(Deliverable::Marvodr); d <= static_cast<int>(Deliverable::UnSetupTexts); ++d) {
    all.push_back(static_cast<Deliverable>(d));
  }
  return all;
}

std::string_view FileName(Deliverable deliverable) { return EntryOf(deliverable).fileName; }

std::vector<fs::path> InstalledFiles(Deliverable deliverable) {
  std::vector<fs::path> files = InstalledFolders(deliverable);
  // Appends the file name to each folder and keeps InstalledFolders' order.
  for (fs::path& file : files) file /= FileName(deliverable);
  return files;
}

std::optional<fs::path> BuildTreeFile(Deliverable deliverable) {
  const Entry entry = EntryOf(deliverable);
  // Only Data is excluded before the build tree is looked for: MarvouiHelp becomes
  // <tree>/share/Marvoui-help and Marvosm becomes <tree>/bin/Marvosm.
  const auto tree = entry.kind == Kind::Data ? std::nullopt : BuildTree();
  if (!tree) return std::nullopt;
  const char* folder = entry.kind == Kind::Program ? "bin" : entry.kind == Kind::Library ? "lib" : "share";
  return *tree / folder / entry.fileName;
}

// The installed places again below the root the product was installed below, when this process
// works below another one.
std::vector<fs::path> PlacesBelowInstallRoot(Deliverable deliverable) {
  const char* installRoot = std::getenv(kInstallRootVariable);
  const Kind kind = EntryOf(deliverable).kind;
  // Applies only to libraries and programs, and only when the variable is set and not empty.
  if (!installRoot || !*installRoot || (kind != Kind::Library && kind != Kind::Program)) return {};
  std::vector<fs::path> places;
  const fs::path root = platform::MachineRoot();
  for (const fs::path& file : InstalledFiles(deliverable)) {
    const fs::path relative = file.lexically_relative(root);
    // An installed file is moved below the other root by its path relative to the machine root, so
    // <machine root>/a/b becomes <install root>/a/b. A file outside the machine root gives a
    // relative path that is empty or starts with "..", and it is skipped.
    if (!relative.empty() && *relative.begin() != "..") places.push_back(fs::path(installRoot) / relative);
  }
  return places;
}

std::optional<fs::path> Locate(Deliverable deliverable, std::string* looked) {
  std::vector<fs::path> places = InstalledFiles(deliverable);
  for (fs::path& place : PlacesBelowInstallRoot(deliverable)) places.push_back(std::move(place));
  if (const auto built = BuildTreeFile(deliverable)) places.push_back(*built);
  std::string tried;
  for (const fs::path& place : places) {
    std::error_code error;
    // With the error_code overload, a place that cannot be checked counts as missing instead of
    // throwing.
    if (fs::exists(place, error)) return place;
    tried += (tried.empty() ? "" : ", ") + place.string();
  }
  // *looked is set only when nothing is found; it lists every place tried, in order.
  if (looked) *looked = tried;
  return std::nullopt;
}

fs::path FileToUse(Deliverable deliverable) {
  if (auto found = Locate(deliverable)) return *found;
  const std::vector<fs::path> installed = InstalledFiles(deliverable);
  // Falls back to the first installed place, then the build-tree file, then the bare file name, so
  // some path is always returned.
  if (!installed.empty()) return installed.front();
  return BuildTreeFile(deliverable).value_or(fs::path(FileName(deliverable)));
}

std::optional<platform::ResourceLibrary> LoadMarvorc() {
  // Marvorc has exactly one installed folder, so front() names the driver version folder.
  return platform::ResourceLibrary::Load(InstalledFiles(Deliverable::Marvorc).front());
}

fs::path SharedDataFolder() { return JoinWinPath(KnownFolder(Folder::CommonAppData), "Olvane\\Marvo"); }
fs::path SharedDataFolder(const fs::path& root) {
  return JoinWinPath(platform::KnownFolderBelow(root, Folder::CommonAppData), "Olvane\\Marvo");
}
bool EnsureSharedDataFolder() {
  const fs::path folder = SharedDataFolder();
  // The parent is made before the folder, and only the parent gets the sticky bit (01777); the
  // first failure stops the loop.
  for (const auto& [path, mode] : {std::pair{folder.parent_path(), 01777u}, std::pair{folder, 0777u}}) {
    if (const auto failure = EnsureSharedFolder(path, mode)) {
      // NotRegular becomes ERROR_CANT_ACCESS_FILE, Missing becomes ERROR_PATH_NOT_FOUND, and every
      // other kind becomes ERROR_ACCESS_DENIED.
      SetLastError(failure->kind == FileFailure::Kind::NotRegular ? ERROR_CANT_ACCESS_FILE
                   : failure->kind == FileFailure::Kind::Missing  ? ERROR_PATH_NOT_FOUND
                                                                  : ERROR_ACCESS_DENIED);
      return false;
    }
  }
  return true;
}

// Unlike the folders below it, this one lies below the machine root, not below a known folder.
fs::path PrintServiceRoot() { return platform::MachineRoot() / "cups"; }
fs::path LanguageFolder() { return JoinWinPath(KnownFolder(Folder::Windows), "Olvane\\Marvo"); }
fs::path SystemDataFolder() { return JoinWinPath(KnownFolder(Folder::System), "Olvane\\Marvo"); }
fs::path ProductProgramFolder() { return JoinWinPath(KnownFolder(Folder::ProgramFiles), "Olvane\\Marvo"); }

}  // namespace marvo::install
