#pragma once
// The `marvo` front end is a set of commands; each lives in its own cmd_*.cpp file and registers
// itself with a static Registrar, so adding a command touches no other file.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marvo::cli {

// A command gets the words after its name and returns the process's exit code.
using Run = int (*)(std::span<const std::string> args);

struct Command {
  std::string_view name;
  std::string_view usage;    // "print [options] FILE..."
  std::string_view summary;  // one line for `marvo help`
  Run run;
};

struct Registrar {
  explicit Registrar(const Command& command);
};

const std::vector<Command>& Commands();

// Prints "marvo: <message>" on stderr and returns the failure exit code 1.
int Fail(std::string_view message);
// Prints the usage line of a command on stderr and returns the usage exit code 2.
int Usage(std::string_view usage);

}  // namespace marvo::cli
