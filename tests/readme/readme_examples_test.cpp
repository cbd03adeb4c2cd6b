// The README's examples as a person copies them from it: every command of its shell blocks runs in
// a folder laid out like a fresh clone with its build (build/bin, build/share), on a private root
// with the printer simulator, and exits with 0. The commands are read from the README when the test
// runs, so a changed example is tried at once. Those that need root, a real printer, a desktop or
// minutes of measuring are listed below with the reason, and the list is checked against the README
// so that it cannot go stale.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "printer_sim/sim_process.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The commands of the README's ```sh blocks in order, continued lines joined.
std::vector<std::string> ReadExamples(const fs::path& readme) {
  std::ifstream in(readme);
  std::vector<std::string> examples;
  std::string line, command;
  enum { Text, Shell, Other } fence = Text;
  while (std::getline(in, line)) {
    if (line.starts_with("```")) {
      fence = fence != Text ? Text : line == "```sh" ? Shell : Other;
      continue;
    }
    if (fence != Shell) continue;
    command += line;
    if (command.ends_with('\\')) {
      command.pop_back();
      continue;
    }
    const size_t start = command.find_first_not_of(' ');
    if (start != std::string::npos && command[start] != '#') examples.push_back(command.substr(start));
    command.clear();
  }
  return examples;
}

// What a fresh clone cannot run here, found by a part of the command.
struct Skipped {
  std::string_view part;
  std::string_view reason;
};
constexpr Skipped kSkipped[] = {
    {"./scripts/main.sh", "the quick start: what the continuous integration runs"},
    {"./scripts/test.sh", "the quick start: what the continuous integration runs"},
    {"sudo ", "needs root: it changes the machine's printers or its CUPS"},
    {"--printer Office", "needs the printer \"Office\", which the example adds on a real USB printer as root"},
    {"lp -d Olvane_Marvo", "needs the CUPS queue that `sudo marvo cups install` makes"},
    {"lpoptions -p Olvane_Marvo", "needs the CUPS queue that `sudo marvo cups install` makes"},
    {"marvo properties --out", "opens a window: needs a desktop and a person"},
    {"screenshot", "takes pictures of windows under Xvfb for a person to look at"},
    {"bench/", "a benchmark: measures for minutes against other programs"},
    {"_bench", "a benchmark: measures for minutes"},
};

const Skipped* SkipOf(const std::string& command) {
  for (const Skipped& skipped : kSkipped) {
    if (command.find(skipped.part) != std::string::npos) return &skipped;
  }
  return nullptr;
}

// What the person at the keyboard or the printer does while an example runs.
struct Person {
  std::string_view part;     // found in the command
  std::string_view typed;    // its standard input
  bool turnsPages = false;   // turns the printed pages over when a manual duplex job waits
};
const Person kPeople[] = {
    {"Marvosm --script -", "close\n"},  // closes the status window again
    {"--duplex manual", "", true},
};

const Person* PersonOf(const std::string& command) {
  for (const Person& person : kPeople) {
    if (command.find(person.part) != std::string::npos) return &person;
  }
  return nullptr;
}

struct ShellRun {
  int exitCode = -1;  // -1: did not end in time
  std::string out, err;
};

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a command line with sh in `folder`, `typed` on its standard input; `meanwhile` is called
// about twice a second while it runs. A command that has not ended after `limit` is killed (its
// process group).
ShellRun RunShell(const std::string& command, const fs::path& folder, std::string_view typed,
                  const std::function<void()>& meanwhile, std::chrono::seconds limit = 300s) {
  const fs::path input = folder / ".example-in", out = folder / ".example-out", err = folder / ".example-err";
  std::ofstream(input) << typed;
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    const int in = open(input.c_str(), O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (chdir(folder.c_str()) != 0 || in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 ||
        dup2(e, 2) < 0) {
      _exit(126);
    }
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ShellRun run;
  if (pid < 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      status = -1;
      break;
    }
    if (meanwhile) meanwhile();
    std::this_thread::sleep_for(500ms);
  }
  if (status != -1) run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = Contents(out);
  run.err = Contents(err);
  return run;
}

class ReadmeExamples : public RootTest {
 protected:
  void SetUp() override {
    // A clone's top folder: the README's paths below build/ reach the build's programs and files,
    // and what the examples write lands here.
    clone_ = root_.Path() / "clone";
    const fs::path build = fs::canonical(fs::path(MARVO_BIN_DIR) / "..");
    fs::create_directories(clone_ / "build");
    for (const char* folder : {"bin", "lib", "share"}) fs::create_directory_symlink(build / folder, clone_ / "build" / folder);
    fs::create_directory_symlink(fs::path(MARVO_SOURCE_DIR) / "scripts", clone_ / "scripts");
    // The README's own document to print: the sample stands in for it.
    fs::copy_file(MARVO_SAMPLE_PDF, clone_ / "report.pdf");
  }

  fs::path clone_;
};

TEST_F(ReadmeExamples, RunAsWritten) {
  const auto examples = ReadExamples(fs::path(MARVO_SOURCE_DIR) / "README.md");
  ASSERT_GE(examples.size(), 20u) << "the README's shell blocks were not found";
  for (const Skipped& skipped : kSkipped) {
    EXPECT_TRUE(std::any_of(examples.begin(), examples.end(),
                            [&](const std::string& e) { return e.find(skipped.part) != std::string::npos; }))
        << "no example is skipped for \"" << skipped.part << "\" any more: take it off the list";
  }

  // The printer of a fresh install is the simulator at its usual place below the root; this one is
  // the test's own, stopped by its pid at the end.
  SimProcess sim(root_.Path() / "printer-sim");
  int ran = 0;
  for (const std::string& example : examples) {
    if (const Skipped* skipped = SkipOf(example)) {
      std::cout << "[ skipped  ] " << example << "\n             (" << skipped->reason << ")\n";
      continue;
    }
    SCOPED_TRACE(example);
    // A manual duplex job waits until the person at the printer has turned the pages and says so.
    const Person* person = PersonOf(example);
    std::function<void()> meanwhile;
    if (person && person->turnsPages) meanwhile = [] { RunProgram("marvo", {"continue"}); };
    const ShellRun run = RunShell(example, clone_, person ? person->typed : "", meanwhile);
    EXPECT_EQ(run.exitCode, 0) << "stdout:\n" << run.out.substr(0, 2000) << "\nstderr:\n" << run.err;
    ++ran;
  }
  EXPECT_GE(ran, 10);
  // The jobs sent to the printer were printed there.
  EXPECT_FALSE(fs::is_empty(sim.Pages())) << sim.Log();
  EXPECT_EQ(sim.Stop(), 0) << sim.Log();
}

}  // namespace
}  // namespace marvo::test
