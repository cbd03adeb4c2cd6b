// Gives every program and library on the installation medium its way to the platform's own
// libraries relative to its own folder (setup::RunPath), in place of the build tree's search path:
// the medium then runs on any machine, and so do the copies the installer makes of it.
//   set_medium_runpaths MEDIUM_FOLDER [PATCHELF]
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "platform/ipc/process.h"
#include "setup/medium.h"

namespace {

namespace fs = std::filesystem;

using marvo::install::Deliverable;

// The deliverables among the libraries a program or library links.
std::vector<Deliverable> Needed(const std::string& patchelf, const fs::path& file, bool* ok) {
  const auto result = marvo::platform::RunAndWait({patchelf, "--print-needed", file.string()});
  *ok = result.exitCode == 0;
  std::vector<Deliverable> needed;
  std::istringstream names(result.output);
  for (std::string name; std::getline(names, name);) {
    for (const Deliverable library : marvo::install::AllDeliverables()) {
      if (marvo::install::FileName(library) == name) needed.push_back(library);
    }
  }
  return needed;
}

bool IsElf(const fs::path& file) {
  char magic[4] = {};
  std::ifstream in(file, std::ios::binary);
  return in.read(magic, sizeof magic) && std::string_view(magic, 4) == "\x7f" "ELF";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: set_medium_runpaths MEDIUM_FOLDER [PATCHELF]\n";
    return 2;
  }
  const marvo::setup::Medium medium{argv[1], ""};
  const std::string patchelf = argc == 3 ? argv[2] : "patchelf";
  // The installed places are named below a root folder, which makes what it names: a scratch root
  // keeps the build away from the machine's own, and the relative ways are the same below any root.
  std::string scratch = (fs::temp_directory_path() / "marvo-runpaths-XXXXXX").string();
  if (!mkdtemp(scratch.data())) {
    std::cerr << "set_medium_runpaths: cannot make a scratch folder in " << fs::temp_directory_path().string() << '\n';
    return 1;
  }
  setenv("MARVO_ROOT", scratch.c_str(), 1);
  int status = 0;
  for (const Deliverable deliverable : marvo::install::AllDeliverables()) {
    const fs::path file = medium.File(deliverable);
    if (!fs::exists(file) || !IsElf(file)) continue;
    bool read = false;
    const std::vector<Deliverable> needed = Needed(patchelf, file, &read);
    const auto result = read ? marvo::platform::RunAndWait(
                                   {patchelf, "--set-rpath", marvo::setup::RunPath(deliverable, needed), file.string()})
                             : marvo::platform::CommandResult{};
    if (result.exitCode != 0) {
      std::cerr << "set_medium_runpaths: " << patchelf << " cannot set the search path of " << file.string()
                << (result.exitCode == -1 ? " (is the Debian package patchelf installed?)" : "") << ": " << result.output << '\n';
      status = 1;
    }
  }
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return status;
}
