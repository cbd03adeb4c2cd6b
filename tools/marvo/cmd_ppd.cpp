// marvo ppd: the PPD file that describes the printer to CUPS, written from the printer's tables.
#include <fstream>
#include <iostream>

#include "args.h"
#include "command.h"
#include "tools/cups/ppd.h"

namespace marvo::cli {
namespace {

constexpr char kUsage[] = "ppd [-o FILE]";

int Run(std::span<const std::string> words) {
  Args args(words, {"-o"}, {});
  if (!args.Error().empty() || !args.Positional().empty()) {
    if (!args.Error().empty()) Fail(args.Error());
    return Usage(kUsage);
  }
  const std::string ppd = cups::GeneratePpd();
  const auto file = args.Value("-o");
  if (!file) {
    std::cout << ppd;
    return std::cout.flush() ? 0 : Fail("cannot write the PPD to standard output");
  }
  std::ofstream out(*file, std::ios::binary | std::ios::trunc);
  out << ppd;
  return out.flush() ? 0 : Fail("cannot write " + *file);
}

const Registrar reg({"ppd", kUsage, "write the printer's PPD file for CUPS (to standard output or FILE)", &Run});

}  // namespace
}  // namespace marvo::cli
