#pragma once
// The `marvo` front end is a set of commands; each lives in its own cmd_*.cpp file and registers
// itself with a static Registrar, so adding a command touches no other file. Every command is a
// CLI11 subcommand: the library parses its words, checks their choices and ranges, and answers
// --help, so a command only declares what it takes and does its work.
#include <CLI/CLI.hpp>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace marvo::cli {

// What runs once a command's words are parsed; returns the process's exit code.
using Action = std::function<int()>;

struct Command {
  std::string_view name;
  std::string_view summary;  // one line for `marvo help`
  // Declares the command's options and arguments on its subcommand, bound to state the returned
  // action owns.
  Action (*define)(CLI::App& command);
};

struct Registrar {
  explicit Registrar(const Command& command);
};

const std::vector<Command>& Commands();

// Exit codes: 0 done, 1 failed (the reason on stderr), 2 the command line was wrong.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// A command line that parses but makes no sense ("--mode 3 needs an input file"): the command
// exits with kUsageError, the message and a pointer to its --help.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Prints "marvo: <message>" on stderr and returns kFailed.
int Fail(std::string_view message);

}  // namespace marvo::cli
