#pragma once
// Sends one spooled job to its printer the way the spooler does: through the printer's language
// monitor (StartDocPort, WritePort again and again with what it has not taken yet, EndDocPort) to
// the port monitor's port. Each port is opened once per process (OpenPortEx) and kept.
#include <cstdint>
#include <functional>
#include <string>

namespace marvo::despooler {

struct JobToSend {
  uint32_t jobId = 0;
  std::u16string printerName;
  std::u16string portName;
  std::u16string monitorName;
  std::u16string document;
  std::string spoolFile;
  int spoolFd = -1;  // an open descriptor (a pipe) to read the job from instead of the spool file
};

// What the queue says about a job while it is sent; asked between writes, a few times a second.
enum class Steer { Go, Hold, Stop };

struct SendWatch {
  std::function<Steer()> steer;
  // Called with the number of pages sent so far after each page has gone to the printer.
  std::function<void(uint32_t pagesSent)> pageSent;
};

enum class SendResult { Sent, Stopped, Failed };

// Sends the job. Stopped: the job was stopped midway and ended so that the monitor aborts it on
// the printer. Failed: the reason is in *why (and the last error is set).
SendResult SendJob(const JobToSend& job, const SendWatch& watch, std::string* why);

}  // namespace marvo::despooler
