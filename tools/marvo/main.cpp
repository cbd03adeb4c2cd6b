// marvo: the command-line front end of the Marvo printing system.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "command.h"

namespace marvo::cli {

std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

Registrar::Registrar(const Command& command) { Registry().push_back(command); }

const std::vector<Command>& Commands() { return Registry(); }

int Fail(std::string_view message) {
  std::cerr << "marvo: " << message << '\n';
  return 1;
}

int Usage(std::string_view usage) {
  std::cerr << "usage: marvo " << usage << '\n';
  return 2;
}

}  // namespace marvo::cli

namespace {

int Help() {
  auto commands = marvo::cli::Commands();
  std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::cout << "usage: marvo COMMAND [ARGS]\n\ncommands:\n";
  for (const auto& c : commands) std::cout << "  " << c.usage << "\n      " << c.summary << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty()) {
    Help();
    return 2;
  }
  if (words[0] == "help" || words[0] == "--help" || words[0] == "-h") return Help();
  for (const auto& c : marvo::cli::Commands()) {
    if (c.name == words[0]) {
      try {
        return c.run(std::span<const std::string>(words).subspan(1));
      } catch (const std::exception& e) {
        return marvo::cli::Fail(e.what());
      }
    }
  }
  return marvo::cli::Fail("unknown command '" + words[0] + "' (see 'marvo help')");
}
