#pragma once
// What CUPS shows of the printer while the backend sends a job: the statuses the language monitor
// tells the status monitor become printer-state-reasons ("STATE: +media-empty-error"), a
// printer-state-message that says what to do ("INFO: ...") and the toner level ("ATTR:
// marker-levels=..."), written as lines for CUPS to read on the backend's stderr. A reason is
// added when the printer reports it and taken away when the printer reports a normal state again.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace marvo::cups {

class PrinterState {
 public:
  using LineFn = std::function<void(const std::string& line)>;
  explicit PrinterState(LineFn line) : line_(std::move(line)) {}

  // A status the language monitor posts (WM_LM_STATUS: status code + ValueCode x 65536).
  void Status(uint32_t value);
  // The toner as the exchange file tells it: what is left (percent) and the toner-low warning.
  void Toner(std::optional<int> remainingPercent, bool low);
  // The job is over: the reasons only a job can clear go.
  void JobEnded();

  // How the job ended on the printer's side.
  bool CancelledByPrinter() const;
  bool TransferFailed() const;

 private:
  void SetError(const std::string& reason, const std::string& message);
  void ClearErrors(const std::string& message);
  void Add(const std::string& reason);
  void Remove(const std::string& reason);
  void Message(const std::string& message);

  LineFn line_;
  mutable std::mutex mutex_;
  std::set<std::string> reasons_;
  std::string errorReason_;  // the one printer error shown now
  std::string message_;
  std::optional<int> toner_;
  bool markerNamed_ = false;
  bool cancelledByPrinter_ = false;
  bool transferFailed_ = false;
};

}  // namespace marvo::cups
