/*
 * Checks the install layout against a temporary root: where each deliverable is installed, where
 * the shared exchange file lives, how the build tree splits programs from libraries, and the order
 * in which Locate looks for a file. Every expected path lies below root_.Path(), so the system and
 * program folders resolve inside the test's own root.
 */
#include "common/install_layout.h"

#include <fstream>

#include "platform/known_folders.h"
#include "support/temp_root.h"

namespace marvo::install {
namespace {
namespace fs = std::filesystem;

class InstallLayout : public test::RootTest {};

TEST_F(InstallLayout, EveryFileHasItsInstalledPlacesBelowTheRoot) {
  const fs::path root = root_.Path();
  const fs::path version = root / "Windows/System32/spool/drivers/x64/3";
  const fs::path system = root / "Windows/System32";
  struct Case {
    Deliverable deliverable;
    std::vector<fs::path> places;
  };
  // Places are compared as ordered vectors, so the primary place must come first. The later tests
  // rely on front() being the place where a copy is looked for and installed.
  const Case cases[] = {
      {Deliverable::Marvodr, {version / "libMarvodr.so"}},
      {Deliverable::Marvorc, {version / "libMarvorc.so"}},
      {Deliverable::Marvolm, {system / "libMarvolm.so", version / "libMarvolm.so"}},
      {Deliverable::Marvopro, {root / "Windows/System32/spool/prtprocs/x64/libMarvopro.so"}},
      {Deliverable::Marvosm, {system / "Marvosm"}},
      {Deliverable::Firmware, {system / "Marvofw.bin"}},
      {Deliverable::PrinterSimulator, {root / "Program Files/Olvane/Marvo/marvo-printer-sim"}},
      {Deliverable::MarvouiTexts, {root / "Windows/Olvane/Marvo/UIData/Marvoui.dat", version / "Marvoui.dat"}},
      {Deliverable::MarvosmTexts,
       {root / "Windows/Olvane/Marvo/SMData/Marvosm.dat", system / "Olvane/Marvo/SMData/Marvosm.dat"}},
      {Deliverable::UnSetupTexts, {system / "Olvane/Marvo/UnSetupData/unsetup.dat"}},
      {Deliverable::Setup, {}},  // runs from the medium
  };
  for (const Case& c : cases) EXPECT_EQ(InstalledFiles(c.deliverable), c.places) << FileName(c.deliverable);
  EXPECT_EQ(SharedDataFolder() / kExchangeFile, root / "ProgramData/Olvane/Marvo/Marvosm.dat");
}

TEST_F(InstallLayout, TheBuildTreeHoldsProgramsInBinAndLibrariesInLib) {
  // The build tree is the parent of MARVO_BIN_DIR. Programs sit in bin under their bare name, and
  // libraries sit in lib with a "lib" prefix and a ".so" suffix.
  const fs::path tree = fs::path(MARVO_BIN_DIR).parent_path();
  EXPECT_EQ(BuildTreeFile(Deliverable::Marvosm), tree / "bin/Marvosm");
  EXPECT_EQ(BuildTreeFile(Deliverable::Marvolm), tree / "lib/libMarvolm.so");
  EXPECT_EQ(BuildTreeFile(Deliverable::MarvouiTexts), std::nullopt);  // data is installed, not built
}

TEST_F(InstallLayout, AnInstalledCopyComesBeforeTheBuildTreesAndAMissingOneSaysWhereItLooked) {
  // With nothing installed yet, Locate falls back to the build tree's file.
  EXPECT_EQ(Locate(Deliverable::Marvorc), BuildTreeFile(Deliverable::Marvorc));
  const fs::path installed = InstalledFiles(Deliverable::Marvorc).front();
  // Writing a file at the first installed place is enough for Locate to choose it over the build
  // tree.
  std::ofstream(installed) << "installed";
  EXPECT_EQ(Locate(Deliverable::Marvorc), installed);

  // Firmware is found in neither place here. looked then names the installed place that was tried,
  // and FileToUse still returns that path even though it is missing.
  std::string looked;
  EXPECT_EQ(Locate(Deliverable::Firmware, &looked), std::nullopt);
  EXPECT_EQ(looked, InstalledFiles(Deliverable::Firmware).front().string());
  EXPECT_EQ(FileToUse(Deliverable::Firmware), InstalledFiles(Deliverable::Firmware).front());
}

}  // namespace
}  // namespace marvo::install
