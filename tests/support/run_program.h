#pragma once
// Runs one of the built programs (build/bin) for end-to-end tests and collects its exit code and
// output.
#include <string>
#include <vector>

namespace marvo::test {

struct ProgramResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// The path of a built program in the build's bin folder.
std::string BinPath(const std::string& program);
// Runs the program with the arguments (no shell involved); stdin reads `input` (empty by default).
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = "/dev/null");

}  // namespace marvo::test
