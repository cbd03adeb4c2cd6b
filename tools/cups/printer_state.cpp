/*
 * Turns what the language monitor and the exchange file report into CUPS's stderr lines, each
 * written through line_ while mutex_ is held. Status sorts each value by the kind WordsOf gives
 * it. Add, Remove and Message keep reasons_ and message_ equal to what CUPS was last told, and
 * write a line only when that changes. The private helpers take no lock, so they may only be
 * called from the public methods that hold mutex_.
 */
#include "tools/cups/printer_state.h"

#include "lm/exchange/status_words.h"

namespace marvo::cups {

void PrinterState::Status(uint32_t value) {
  namespace status = exchange::status;
  using Kind = exchange::StatusWords::Kind;
  // The low 16 bits are the status code, while WordsOf reads the whole value, value code included.
  const uint32_t code = value & 0xFFFF;
  const exchange::StatusWords words = exchange::WordsOf(value);
  std::lock_guard lock(mutex_);
  // These two flags are only ever set, never cleared, so once set they hold for the rest of this
  // object's life.
  if (code == status::kTimeOut) transferFailed_ = true;
  if (code == status::kCancelledByPrinter) cancelledByPrinter_ = true;
  switch (words.kind) {
    case Kind::Normal: ClearErrors(words.message); break;
    case Kind::Problem: SetError(words.reason, words.message); break;
    case Kind::Info:
      // A page printing says nothing over an error shown.
      if (code != status::kPage || errorReason_.empty()) Message(words.message);
      break;
    case Kind::None: break;
  }
}

void PrinterState::Toner(std::optional<int> remainingPercent, bool low) {
  std::lock_guard lock(mutex_);
  // An unknown level, or one equal to the level last sent, writes nothing.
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
