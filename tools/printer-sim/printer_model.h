#pragma once
// The simulated printer: its engine (pages queued in job memory and printed instantly or at 16
// pages a minute, each written out whole as a PBM file, or stopping with an engine error when it
// cannot be), its counters, its faults, and the status record
// it answers status reads with.
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "event_log.h"
#include "tools/jobstream/stream_reader.h"

namespace marvo::sim {

// EngineError: the printer cannot print (the simulator cannot write a page out); the page stays in
// memory until the fault is cleared.
enum class Fault { None, PaperOut, Jam, CoverOpen, TonerLow, PaperMismatch, Cancel, NoAnswer, EngineError };

// A fault to raise when the job's page `page` comes to be printed.
struct FaultPlan {
  Fault fault = Fault::None;
  uint32_t page = 1;
};

// "paper-out@2,jam@5": the plans, or nothing with the reason in *error.
std::optional<std::vector<FaultPlan>> ParseFaultPlans(std::string_view text, std::string* error);
std::string_view FaultName(Fault fault);

class Printer {
 public:
  using Clock = std::chrono::steady_clock;
  struct Options {
    bool realSpeed = false;  // 16 pages per minute instead of at once
    std::vector<FaultPlan> faults;
    std::filesystem::path pagesDir;
  };
  static constexpr std::chrono::milliseconds kPageTime{3750};
  static constexpr size_t kJobMemoryPages = 2;

  Printer(Options options, EventLog& log);

  void JobStarted();
  void PageReceived(const jobstream::Page& page);
  void JobEnded();
  // The host's continue frame: ends an error that waits for it.
  void Continue();
  // The host cancelled the job: pages in memory are dropped.
  void CancelJob(std::string_view how);
  // The operator fixed the printer: the current fault goes.
  void ClearFault();

  // Runs the engine up to now; returns when it next needs to run, if it is busy.
  std::optional<Clock::time_point> Run(Clock::time_point now);

  std::vector<uint8_t> StatusRecord() const;
  bool Answering() const { return !silent_; }
  // After the printer cancelled a job, its remaining data is not taken.
  bool DiscardingJob() const { return printerCancelled_; }

 private:
  struct QueuedPage {
    uint32_t jobPage;
    jobstream::Page page;
  };
  void Raise(Fault fault, uint32_t page);
  // Prints the page first in memory; false when it could not (the printer stops with an engine
  // error and keeps the page).
  bool PrintFront();
  bool Stopped() const { return error_ != Fault::None; }

  Options options_;
  EventLog& log_;
  std::deque<QueuedPage> memory_;  // received, not yet printed
  std::optional<Clock::time_point> printingUntil_;
  uint32_t jobPages_ = 0;      // pages received in this job
  uint32_t currentPage_ = 0;   // the job page printed last or now
  uint32_t printedTotal_ = 0;  // numbers the PBM files
  uint32_t lifeCounter_ = 1200;
  uint32_t engineCount_ = 1350;
  uint8_t paperSize_ = 0, paperType_ = 0;
  uint8_t toner_ = 80;
  bool tonerLow_ = false;
  Fault error_ = Fault::None;
  bool silent_ = false;
  bool printerCancelled_ = false;
  std::vector<bool> raised_;  // per fault plan
};

}  // namespace marvo::sim
