#pragma once
// A private copy of the installation medium in a fresh root, with the programs' runtime folder and
// boot id below it, and helpers that run the installer, the uninstaller and the printer simulator
// as a person would, driven by scripts.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {

class MediumTest : public RootTest {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path built = fs::path(BinPath("setup")).parent_path().parent_path() / "medium";
    ASSERT_TRUE(fs::exists(built / "setup")) << "the installation medium is not built";
    medium_ = root_.Path() / "medium";
    fs::copy(built, medium_, fs::copy_options::recursive);
    fs::create_directories(root_.Path() / "run");
    setenv("MARVO_RUNTIME_DIR", (root_.Path() / "run").c_str(), 1);
    setenv("MARVO_BOOT_ID", "boot-1", 1);
    // The medium's programs find their libraries by their own search paths, nothing else.
    unsetenv("LD_LIBRARY_PATH");
    // CUPS's clients look for a scheduler where nothing answers: the machine's own is never reached.
    setenv("CUPS_SERVER", (root_.Path() / "run/no-cupsd.sock").c_str(), 1);
  }
  void TearDown() override {
    StopSimulator();
    unsetenv("MARVO_RUNTIME_DIR");
    unsetenv("MARVO_BOOT_ID");
    unsetenv("CUPS_SERVER");
  }

  std::filesystem::path Script(const std::string& text) {
    const auto file = root_.Path() / ("script-" + std::to_string(++scripts_) + ".txt");
    std::ofstream(file) << text;
    return file;
  }
  ProgramResult RunSetup(const std::string& script) {
    return RunProgram((medium_ / "setup").string(), {"--script", Script(script).string()});
  }
  ProgramResult RunUninstaller(const std::string& script) {
    return RunProgram((root_.Path() / "Windows/System32/Marvouis").string(),
                      {"--script", Script(script).string(), "--no-pause"});
  }

  // The simulator as the family's USB printer; its pages go to Pages().
  void StartSimulator(const std::vector<std::string>& extra = {}) {
    const std::string socket = (root_.Path() / "run/sim.sock").string();
    std::vector<std::string> args = {BinPath("marvo-printer-sim"), "--unix", socket, "--usb", "2E1A:2363",
                                     "--pages", Pages().string(), "--log", (root_.Path() / "sim.log").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    simulator_ = fork();
    if (simulator_ == 0) {
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    for (int i = 0; i < 200 && !std::filesystem::exists(root_.Path() / "usb-devices"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void StopSimulator() {
    if (simulator_ <= 0) return;
    kill(simulator_, SIGTERM);
    waitpid(simulator_, nullptr, 0);
    simulator_ = 0;
  }
  std::filesystem::path Pages() const { return root_.Path() / "pages"; }

  // Every file, link and folder below the root that the installer or the uninstaller may touch:
  // the test's own files, the registry's databases and the spooler's job files aside.
  std::set<std::string> Snapshot() const {
    namespace fs = std::filesystem;
    std::set<std::string> entries;
    const std::set<std::string> skipped = {"medium", "run", "pages", "Registry", "usb-devices"};
    for (auto it = fs::recursive_directory_iterator(root_.Path()); it != fs::recursive_directory_iterator(); ++it) {
      const std::string relative = fs::relative(it->path(), root_.Path()).string();
      const std::string top = relative.substr(0, relative.find('/'));
      if (skipped.count(top) || top.starts_with("script-") || top.starts_with("pending-deletions") ||
          top == "sim.log" || relative.find("spool/PRINTERS") != std::string::npos) {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (it->is_directory() && !fs::is_empty(it->path())) continue;  // a folder counts while it is empty
      entries.insert(relative);
    }
    return entries;
  }

  std::filesystem::path medium_;
  int scripts_ = 0;
  pid_t simulator_ = 0;
};

// The wizard from the type page to Next on the agreement page, accepting the agreement; then the
// install worker starts (or the uninstall hint shows).
inline constexpr char kToInstallScript[] =
    "click 1132\n"   // the family's button on the type page
    "click 1003\n"   // Next on the language page
    "check 1035 1\n" // I agree
    "click 1037\n";  // Next
// The same, waiting for the install worker to finish.
inline const std::string kInstallScript = std::string(kToInstallScript) + "wait\n";

}  // namespace marvo::test
