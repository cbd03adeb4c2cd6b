#pragma once
// The install worker: checks the medium, copies every file where the install layout puts it, hands
// the setup information file to the system's store and registers the print processor, the language
// monitor and the driver with the spooler. It runs on a thread of its own and reports through a
// Progress that the progress page implements; the message to show on failure comes back with the
// result, for the UI thread to show.
#include <optional>

#include "common/worker_progress.h"
#include "platform/dialog/message_box.h"
#include "setup/boot_unit.h"
#include "setup/medium.h"

namespace marvo::setup {

using install::Progress;

struct Outcome {
  bool ok = true;
  std::optional<dialog::MessageBoxSpec> message;  // to show before going on
};

// `run` runs the system commands that enable the boot-time unit.
Outcome InstallFiles(const Medium& medium, Progress& progress, const CommandRunner& run = RunSystemCommand);

// Registers the print processor (result not acted on), the language monitor when it is missing, and
// the driver unless it is registered already. Nothing when the driver was registered now or
// before; whether it was registered by this call in *registered.
bool RegisterWithSpooler(bool* registered);

}  // namespace marvo::setup
