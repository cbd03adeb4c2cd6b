#pragma once
// The backend in the relay's place. Outside any user's session the language monitor reaches the
// status monitor through the relay's pipe; in the backend nobody's session is near, so the backend
// serves that pipe itself, in a folder of its own: it reads and writes the shared exchange file for
// the monitor, as the relay does, and hands the statuses the monitor posts to the printer state
// that CUPS shows. Requests to start a status monitor are answered as done: CUPS shows the state.
#include <filesystem>
#include <memory>
#include <string>

#include "tools/cups/printer_state.h"

namespace marvo::cups {

class MonitorTap {
 public:
  // Starts serving, for the monitor loaded in this process (it sets the runtime folder and session
  // the monitor's pipe name comes from). Null with the reason in *why.
  static std::unique_ptr<MonitorTap> Start(PrinterState& state, std::string* why);
  ~MonitorTap();
  MonitorTap(const MonitorTap&) = delete;
  MonitorTap& operator=(const MonitorTap&) = delete;

 private:
  explicit MonitorTap(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::filesystem::path folder_;
};

}  // namespace marvo::cups
