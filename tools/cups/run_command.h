#pragma once
// Runs a program of the system (lpadmin, ...) and waits for it, with no shell involved.
#include <string>
#include <vector>

namespace marvo::cups {

struct CommandResult {
  int exitCode = -1;   // -1 when it could not be started or did not end normally
  std::string output;  // what it wrote on stdout and stderr
};

// Runs argv[0], found on PATH, with the rest as its arguments.
CommandResult RunCommand(const std::vector<std::string>& argv);

}  // namespace marvo::cups
