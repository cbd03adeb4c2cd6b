// marvo ppd: the PPD file that describes the printer to CUPS, written from the printer's tables.
#include <fstream>
#include <iostream>

#include "command.h"
#include "options.h"
#include "tools/cups/ppd.h"

namespace marvo::cli {
namespace {

int Run(const std::string& file) {
  const std::string ppd = cups::GeneratePpd();
  if (file.empty() || file == "-") {
    std::cout << ppd;
    return std::cout.flush() ? 0 : Fail("cannot write the PPD to standard output");
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << ppd;
  return out.flush() ? 0 : Fail("cannot write " + file);
}

Action Define(CLI::App& command) {
  auto file = std::make_shared<std::string>();
  AddOutputOption(command, *file, "write the PPD into FILE instead of standard output");
  return [file] { return Run(*file); };
}

const Registrar reg({"ppd", "write the printer's PPD file for CUPS (to standard output or FILE)", &Define});

}  // namespace
}  // namespace marvo::cli
