#pragma once
// Ctrl-C and SIGTERM while a job is being made: the job is cancelled at the next band the driver
// checks, so that its partial output and its unfinished job in the queue go, and the command exits
// as interrupted. A second signal ends the process at once.
#include <memory>

#include "platform/gdi/device_context.h"

namespace marvo::cli {

// Catches SIGINT and SIGTERM from now on, once each.
void CatchInterrupts();
// The signal that came, or 0.
int Interrupted();
// A job port that reports the job cancelled once a signal came, and otherwise is `inner`.
std::shared_ptr<gdi::JobPort> InterruptibleJobPort(std::shared_ptr<gdi::JobPort> inner);

}  // namespace marvo::cli
