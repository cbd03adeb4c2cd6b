// marvo: the command-line front end of the Marvo printing system.
#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <utility>

#include "base/error_text.h"
#include "command.h"

namespace marvo::cli {

// A function-local static, so Registrar objects built during static initialization find the list
// already constructed.
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

Registrar::Registrar(const Command& command) { Registry().push_back(command); }

const std::vector<Command>& Commands() { return Registry(); }

int Fail(std::string_view message) {
  std::cerr << "marvo: " << message << '\n';
  return kFailed;
}

}  // namespace marvo::cli

namespace {

using namespace marvo::cli;

// The deepest command the parse reached, to name its --help in a usage error.
const CLI::App* ChosenCommand(const CLI::App& app) {
  const CLI::App* chosen = &app;
  // get_subcommands() yields only the parsed subcommands; this follows the first one at each level
  // down to the deepest.
  for (auto subs = chosen->get_subcommands(); !subs.empty(); subs = chosen->get_subcommands()) chosen = subs.front();
  return chosen;
}

std::string CommandPath(const CLI::App* command) {
  std::string path;
  // Prepends each name while walking up: a command b under a command a under the app marvo gives
  // "marvo a b".
  for (; command; command = command->get_parent()) path = command->get_name() + (path.empty() ? "" : " " + path);
  return path;
}

// For mistakes in the command line: the hint names the deepest command reached, and the exit code
// is kUsageError, not kFailed.
int UsageFailure(const CLI::App& app, const std::string& message) {
  std::cerr << "marvo: " << message << "\nRun '" << CommandPath(ChosenCommand(app)) << " --help' for its usage.\n";
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("The command-line front end of the Marvo printer: print documents, look at the queue and the "
               "printer's status, make and read print settings and job streams.",
               "marvo");
  app.set_version_flag("--version", "marvo " MARVO_VERSION);
  app.require_subcommand(0, 1);
  // Unknown options are not passed from a command up to the program; --verbose is instead added to
  // every command below.
  app.fallthrough(false);
  // Repeating an option keeps the last value, as most Unix commands do.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.get_formatter()->column_width(34);

  auto commands = Commands();
  // A sorted copy, so the help lists the commands by name whatever order they registered in.
  std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::map<const CLI::App*, Action> actions;
  for (const Command& command : commands) {
    CLI::App* sub = app.add_subcommand(std::string(command.name), std::string(command.summary));
    actions[sub] = command.define(*sub);
  }
  // `marvo help [COMMAND]`: the same text as --help.
  std::string helpTopic;
  // Added after the registered commands, so it has no entry in actions and must be handled before
  // actions.at runs.
  CLI::App* help = app.add_subcommand("help", "show the commands, or the usage of one command");
  help->add_option("COMMAND", helpTopic, "the command to explain");
  // --verbose anywhere on the line: before the command's name or after any command's.
  bool verbose = false;
  const std::function<void(CLI::App&)> addVerbose = [&](CLI::App& on) {
    on.add_flag("-v,--verbose", verbose, "also give the system's error numbers in messages");
    for (CLI::App* sub : on.get_subcommands([](CLI::App* sub) { return !sub->get_name().empty(); })) addVerbose(*sub);
  };
  addVerbose(app);

  // Help and version requests are ParseError subclasses, so they are caught first and printed by
  // app.exit; any other parse error becomes a usage failure.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return UsageFailure(app, e.what());
  }

  if (help->parsed()) {
    if (helpTopic.empty()) {
      // The program's own help: app.help() would give the help of the command parsed, `help`.
      std::cout << app.get_formatter()->make_help(&app, "marvo", CLI::AppFormatMode::Normal);
      return 0;
    }
    // Looks through every defined command, not only the parsed ones, and leaves out help itself,
    // so `marvo help help` is refused.
    const auto named = std::as_const(app).get_subcommands(
        [&](const CLI::App* command) { return command->get_name() == helpTopic && command != help; });
    if (named.empty()) return UsageFailure(app, "there is no command '" + helpTopic + "'");
    std::cout << named.front()->help("marvo");
    return 0;
  }
  marvo::ShowErrorNumbers(verbose);
  const CLI::App* chosen = &app;
  if (const auto subs = app.get_subcommands(); !subs.empty()) chosen = subs.front();
  // No command given: the help goes to stderr with a usage-error code, unlike an explicit request
  // for help.
  if (chosen == &app) {
    std::cerr << app.help();
    return kUsageError;
  }
  try {
    // The action's result is the exit code; UsageError is caught before std::exception so it still
    // gets the --help hint.
    return actions.at(chosen)();
  } catch (const UsageError& e) {
    return UsageFailure(app, e.what());
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
