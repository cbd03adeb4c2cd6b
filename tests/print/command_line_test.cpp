// The marvo command line itself: every command explains itself, the version is there, and a
// command line that makes no sense is a usage error (exit 2) that points at the command's --help.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "printer_sim/sim_process.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

class CommandLineTest : public RootTest {};

// The commands `marvo --help` lists, so a command added later is checked too.
std::vector<std::string> ListedCommands() {
  const auto help = RunProgram("marvo", {"--help"});
  EXPECT_EQ(help.exitCode, 0) << help.err;
  std::istringstream lines(help.out.substr(help.out.find("Subcommands:")));
  std::vector<std::string> commands;
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && line.starts_with("  ")) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    commands.push_back(name);
  }
  return commands;
}

TEST_F(CommandLineTest, EveryCommandAnswersHelpWithItsUsage) {
  const auto commands = ListedCommands();
  ASSERT_GE(commands.size(), 10u);
  for (const std::string& command : commands) {
    const auto help = RunProgram("marvo", {command, "--help"});
    EXPECT_EQ(help.exitCode, 0) << command << ": " << help.err;
    EXPECT_NE(help.out.find("Usage: marvo " + command), std::string::npos) << help.out;
    if (command == "help") continue;
    EXPECT_EQ(RunProgram("marvo", {"help", command}).out, help.out) << command;
  }
  // A sub-command's own sub-commands too.
  const auto convert = RunProgram("marvo", {"settings", "convert", "--help"});
  EXPECT_EQ(convert.exitCode, 0);
  EXPECT_NE(convert.out.find("--mode 1|2|4"), std::string::npos) << convert.out;
}

TEST_F(CommandLineTest, VersionNamesTheProgramAndItsVersion) {
  const auto version = RunProgram("marvo", {"--version"});
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_TRUE(std::regex_match(version.out, std::regex("marvo [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
}

TEST_F(CommandLineTest, NonsenseIsAUsageErrorPointingAtTheHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
    std::string help;  // the command whose --help it points at
  };
  const Case cases[] = {
      {{"frobnicate"}, "frobnicate", "marvo"},
      {{"print"}, "FILE is required", "marvo print"},
      {{"print", "--frobnicate", "x.pdf"}, "--frobnicate", "marvo print"},
      {{"print", "--copies"}, "--copies", "marvo print"},
      {{"status", "extra"}, "extra", "marvo status"},
      {{"settings"}, "subcommand", "marvo settings"},
      {{"settings", "convert", "-o", "x.rec", "--mode", "3"}, "'3' is not allowed: it takes one of 1, 2, 4",
       "marvo settings convert"},
      {{"settings", "convert", "-o", "x.rec", "--mode", "1"}, "name its file (IN)", "marvo settings convert"},
      {{"sleep-time", "7"}, "'7' is not allowed: it takes one of 0, 3, 5, 15, 30", "marvo sleep-time"},
      {{"help", "frobnicate"}, "there is no command 'frobnicate'", "marvo help"},
  };
  for (const Case& c : cases) {
    const auto result = RunProgram("marvo", c.args);
    EXPECT_EQ(result.exitCode, 2) << c.args[0] << ": " << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Run '" + c.help + " --help'"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  // Without a command, the list of commands, and still a usage error.
  const auto bare = RunProgram("marvo", {});
  EXPECT_EQ(bare.exitCode, 2);
  EXPECT_NE(bare.err.find("Subcommands:"), std::string::npos) << bare.err;
}

// What a person new to marvo meets on a fresh install, in the order they would try it: every
// answer says what is there or what went wrong, in words about what they typed.
TEST_F(CommandLineTest, ANewUserGetsAnswersThatSayWhatIsThere) {
  namespace fs = std::filesystem;
  const fs::path folder = root_.Path() / "work";
  fs::create_directories(folder / "reports");
  const std::string sample = MARVO_SAMPLE_PDF;
  // The fresh install's printer is the simulator below the root: the test's own, stopped by its pid.
  SimProcess sim(root_.Path() / "printer-sim");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string said;  // on standard error, or standard output for a command that lists
  };
  const Case cases[] = {
      {{"printers"}, 0, "no printers yet; \"Olvane Marvo\" is added on the printer simulator when a command first uses it"},
      {{"jobs"}, 0, "no jobs on \"Olvane Marvo\""},
      {{"cancel", "1"}, 1, "there is no job 1 on \"Olvane Marvo\""},
      {{"despool"}, 0, "no jobs wait on \"Olvane Marvo\""},
      {{"help"}, 0, "Subcommands:"},
      {{"help", "-v"}, 0, "Subcommands:"},
      {{"print", "--paper", "Tabloid", sample, "-o", (folder / "x.prn").string()}, 2, "Run 'marvo print --help'"},
      {{"print", sample, "-o", (folder / "reports").string()}, 1, "reports: is a folder, not a file"},
      {{"print", sample, "-o", (folder / "none" / "x.prn").string()}, 1, "x.prn: the folder " + (folder / "none").string() + " does not exist"},
      {{"print", (folder / "reports").string()}, 1, "reports: Is a directory"},
      {{"print", "--pages", "7-9", sample, "-o", (folder / "x.prn").string()}, 1, "--pages 7-9 selects none of the job's 4 pages"},
      {{"sleep-time", "15"}, 0, "job 1: printed"},
      {{"jobs", "--printer", "Nobody"}, 1, "cannot open the printer \"Nobody\": there is no such printer"},
  };
  for (const Case& c : cases) {
    const auto result = RunProgram("marvo", c.args);
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE((result.err + result.out).find(c.said), std::string::npos) << result.err << result.out;
  }
  EXPECT_TRUE(sim.WaitForLog("sleep-time minutes=15")) << sim.Log();
  EXPECT_FALSE(fs::exists(folder / "x.prn")) << "a refused job left a file";
}

// The system's error numbers say nothing to most people: they show only with --verbose, which
// goes before or after the command's name.
TEST_F(CommandLineTest, ErrorNumbersShowOnlyWhenVerbose) {
  const std::vector<std::string> failing = {"cancel", "5", "--printer", "Nobody"};
  const auto plain = RunProgram("marvo", failing);
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_NE(plain.err.find("cannot open the printer \"Nobody\": there is no such printer\n"), std::string::npos)
      << plain.err;
  for (const auto& args : {std::vector<std::string>{"--verbose", "cancel", "5", "--printer", "Nobody"},
                           std::vector<std::string>{"cancel", "-v", "5", "--printer", "Nobody"}}) {
    const auto verbose = RunProgram("marvo", args);
    EXPECT_EQ(verbose.exitCode, 1);
    EXPECT_NE(verbose.err.find("there is no such printer (error 1801)"), std::string::npos) << verbose.err;
  }
}

// --verbose is taken after any command's name, however deep: the command runs (and succeeds or
// fails for its own reasons) instead of refusing the line.
TEST_F(CommandLineTest, VerboseIsTakenAfterEveryCommand) {
  const std::vector<std::string> lines[] = {
      {"printer", "remove", "Nobody", "-v"},
      {"printer", "add", "Office", "--device", "sim", "--verbose"},
      {"cups", "install", "--device", "marvo://nowhere", "-v"},
      {"settings", "show", "missing.rec", "--verbose"},
      {"papers", "delete", "Nobody", "-v", "--printer", "Nobody"},
      {"jobs", "-v", "--printer", "Nobody"},
  };
  for (const auto& args : lines) {
    const auto result = RunProgram("marvo", args);
    EXPECT_NE(result.exitCode, 2) << args[0] << ' ' << args[1];
    EXPECT_EQ(result.err.find("Run 'marvo"), std::string::npos) << result.err;
  }
  const auto numbered = RunProgram("marvo", {"papers", "list", "--printer", "Nobody", "-v"});
  EXPECT_NE(numbered.err.find("(error 1801)"), std::string::npos) << numbered.err;
}

// The manual page (made at build time) explains every command marvo has.
TEST_F(CommandLineTest, TheManualPageNamesEveryCommand) {
  const std::string page = BinPath("../share/man/man1/marvo.1");
  std::ifstream in(page);
  ASSERT_TRUE(in) << page;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& command : ListedCommands()) {
    EXPECT_NE(text.find("\\fB" + command), std::string::npos) << command << " is missing from " << page;
  }
}

// Bash completion offers the commands, a command's sub-commands and its options, read from the
// program's own help.
TEST_F(CommandLineTest, BashCompletionOffersCommandsAndOptions) {
  const std::string script = BinPath("../share/bash-completion/completions/marvo");
  const auto complete = [&](const std::string& words) {
    const std::string line = "source '" + script + "'; COMP_WORDS=('" + BinPath("marvo") + "' " + words +
                             "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _marvo; printf '%s\\n' \"${COMPREPLY[@]}\"";
    const auto result = RunProgram("/bin/bash", {"-c", line});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
  };
  EXPECT_EQ(complete("pri"), "print\nprinter\nprinters\n");
  EXPECT_EQ(complete("printer a"), "add\n");
  EXPECT_EQ(complete("print --reso"), "--resolution\n");
  EXPECT_EQ(complete("-v status --j"), "--json\n");
}

}  // namespace
}  // namespace marvo::test
