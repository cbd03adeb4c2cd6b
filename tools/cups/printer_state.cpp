#include "tools/cups/printer_state.h"

namespace marvo::cups {
namespace {

constexpr char kGoHint[] = "then press GO in the status monitor or run 'marvo continue'";

// Status codes of the language monitor.
constexpr uint32_t kState = 64, kTurnOver = 125, kOffline = 126, kPage = 113, kCancelledByPrinter = 117,
                   kTimeOut = 48;
// Printer errors (code, with the detail in ValueCode).
constexpr uint32_t kInternal = 1, kCoverOpen = 5, kCartridge = 6, kToner = 7, kPaperOut = 32, kPaperJam = 33,
                   kPaperMismatch = 35;

struct Problem {
  std::string reason;
  std::string message;
};

Problem ErrorOf(uint32_t code, uint32_t detail) {
  switch (code) {
    case kPaperOut: return {"media-empty-error", "Out of paper: load paper in the tray"};
    case kPaperJam: return {"media-jam-error", "Paper jam: remove the jammed paper"};
    case kCoverOpen: return {"door-open-error", "Cover open: close the cover"};
    case kCartridge:
      return {"marker-supply-missing-error", detail == 129 ? "Print cartridge mismatch: put in the right cartridge"
                                                           : "No print cartridge: put in a cartridge"};
    case kToner: return {"toner-empty-error", "Cartridge life expired: put in a new cartridge"};
    case kPaperMismatch: return {"media-needed-error", std::string("Paper mismatch: load the paper the job asks for, ") + kGoHint};
    case kInternal:
      return {"other-error", "Internal printer error " + std::to_string(detail >= 129 ? detail - 129 : detail) +
                                 ": contact customer service"};
    default: return {"other-error", "Printer error " + std::to_string(code) + " (detail " + std::to_string(detail) + ")"};
  }
}

std::string StateMessage(uint32_t state) {
  switch (state) {
    case 128:
    case 130: return "Warming up";
    case 132: return "Printing";
    case 129:
    case 133: return "Sleeping";
    default: return "Ready";
  }
}

}  // namespace

void PrinterState::Status(uint32_t value) {
  const uint32_t code = value & 0xFFFF, detail = value >> 16;
  std::lock_guard lock(mutex_);
  if (code == kState || value == 0) {
    // A wait the user ended gives back the status from before it, which may be none yet.
    ClearErrors(StateMessage(detail));
  } else if (code == kTurnOver) {
    SetError("media-needed-error",
             std::string("Manual duplex: put the printed sheets back in the tray, turned over, ") + kGoHint);
  } else if (code == kOffline) {
    SetError("offline-report", "The printer is off or not answering: check its power and cable");
  } else if (code == kTimeOut) {
    transferFailed_ = true;
    SetError("other-error", "Data transfer error: restart the printer and print the document again");
  } else if (code == kCancelledByPrinter) {
    cancelledByPrinter_ = true;
    Message("The printer cancelled the job");
  } else if (code == kPage) {
    if (errorReason_.empty()) Message("Printing page " + std::to_string(detail));
  } else if (code >= 1 && code <= 63 && !(code == kToner && detail == 0x81)) {
    const Problem problem = ErrorOf(code, detail);
    SetError(problem.reason, problem.message);
  }
}

void PrinterState::Toner(std::optional<int> remainingPercent, bool low) {
  std::lock_guard lock(mutex_);
  if (remainingPercent && remainingPercent != toner_) {
    if (!markerNamed_) line_("ATTR: marker-colors=#000000 marker-names=Toner marker-types=toner marker-low-levels=10");
    markerNamed_ = true;
    toner_ = remainingPercent;
    line_("ATTR: marker-levels=" + std::to_string(*remainingPercent));
  }
  if (low) {
    Add("toner-low-report");
  } else {
    Remove("toner-low-report");
  }
}

void PrinterState::JobEnded() {
  std::lock_guard lock(mutex_);
  ClearErrors("");
}

bool PrinterState::CancelledByPrinter() const {
  std::lock_guard lock(mutex_);
  return cancelledByPrinter_;
}

bool PrinterState::TransferFailed() const {
  std::lock_guard lock(mutex_);
  return transferFailed_;
}

void PrinterState::SetError(const std::string& reason, const std::string& message) {
  if (errorReason_ != reason) {
    if (!errorReason_.empty()) Remove(errorReason_);
    errorReason_ = reason;
    Add(reason);
  }
  Message(message);
}

void PrinterState::ClearErrors(const std::string& message) {
  if (!errorReason_.empty()) Remove(errorReason_);
  errorReason_.clear();
  Message(message);
}

void PrinterState::Add(const std::string& reason) {
  if (reasons_.insert(reason).second) line_("STATE: +" + reason);
}

void PrinterState::Remove(const std::string& reason) {
  if (reasons_.erase(reason)) line_("STATE: -" + reason);
}

void PrinterState::Message(const std::string& message) {
  if (message == message_) return;
  message_ = message;
  line_("INFO: " + message);
}

}  // namespace marvo::cups
