#pragma once
// The printer of a fresh install: the port "USBSIM001" reaches the printer simulator on a Unix
// socket below the root folder, and the despooler starts the simulator there when nothing listens,
// so that printing works out of the box. The simulator prints each page as a PBM file into
// "printer-sim/pages" below the root folder and logs beside it ("printer-sim/printer-sim.log").
#include <filesystem>
#include <string>
#include <string_view>

namespace marvo::despooler {

struct SimPrinterPlace {
  std::filesystem::path socket;
  std::filesystem::path pages;
  std::filesystem::path log;
};
// Where the default simulator listens, prints and logs.
SimPrinterPlace DefaultSimPrinter();

// Makes the port ready when it is the simulator's: "USBSIM001" is bound to the default socket when
// the port table has no target for it, and a simulator is started on the default socket when
// nothing listens there (it runs on, detached, for the jobs after this one). Other ports are left
// alone. False, with the reason in *why, when the simulator cannot be started.
bool PrepareSimPrinter(std::u16string_view portName, std::string* why);

}  // namespace marvo::despooler
