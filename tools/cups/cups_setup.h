#pragma once
// Putting the printer into CUPS and taking it out again: the filter and the backend linked into
// CUPS's program folders, the PPD written into its model folder, the print service's root set up
// for CUPS's user, and the queue "Olvane_Marvo" made with lpadmin.
#include <filesystem>
#include <ostream>
#include <string>

namespace marvo::cups {

inline constexpr char kQueueName[] = "Olvane_Marvo";

// Where CUPS keeps its programs, data and configuration, and the user it runs filters and backends
// as: $CUPS_SERVERBIN, $CUPS_DATADIR and $CUPS_SERVERROOT when set (CUPS's own tools read them),
// else what the server's cups-files.conf says, else the usual folders and "lp".
struct CupsFolders {
  std::filesystem::path serverBin;
  std::filesystem::path dataDir;
  std::filesystem::path serverRoot;
  std::string user;
};
CupsFolders FindCupsFolders();

// Installs everything and makes the queue on `deviceUri` (empty: the first Olvane Marvo found on
// USB, else the printer simulator). Tells what it did on `log`; false with the reason in *why.
bool InstallQueue(const std::string& deviceUri, std::ostream& log, std::string* why);
// Removes the queue and everything InstallQueue put in place.
bool RemoveQueue(std::ostream& log, std::string* why);

}  // namespace marvo::cups
