#pragma once
// The statuses the language monitor tells the status monitor (WM_LM_STATUS: status code + ValueCode
// x 65536), in words for the places that show them without the status window: the marvo command's
// progress and status, and the printer state of the print service. The language monitor also keeps
// the last of them in the exchange file ([LM Printer Status] "PostedStatus"), so that every process
// can read what the printer said last, whichever route the monitor used.
#include <cstdint>
#include <optional>
#include <string>

#include "lm/exchange/exchange_file.h"

namespace marvo::exchange {

namespace key {
inline constexpr char kPostedStatus[] = "PostedStatus";  // LM Printer Status
}  // namespace key

namespace status {
// Status codes of the language monitor.
constexpr uint32_t kState = 64, kTurnOver = 125, kOffline = 126, kPage = 113, kCancelledByPrinter = 117,
                   kTimeOut = 48;
// Printer errors (code, with the detail in ValueCode); paper mismatch is the one the user can continue.
constexpr uint32_t kInternal = 1, kCoverOpen = 5, kCartridge = 6, kToner = 7, kPaperOut = 32, kPaperJam = 33,
                   kPaperMismatch = 35;
}  // namespace status

struct StatusWords {
  enum class Kind {
    None,     // says nothing a person needs (toner low comes by its own key; paper and job items)
    Normal,   // the printer is fine: ready, warming up, printing, sleeping
    Info,     // something to tell, no trouble: a page printing, the printer cancelled the job
    Problem,  // the printer needs a person, or the job cannot go on
  };
  Kind kind = Kind::None;
  std::string reason;   // the IPP printer-state-reason for it ("media-empty-error"); empty for none
  std::string message;  // what it is and what to do ("Out of paper: load paper in the tray")
  bool waitsForContinue = false;  // the job waits for GO (marvo continue) once it is seen to
};

StatusWords WordsOf(uint32_t value);

// Whether the monitor keeps the status as "PostedStatus": the ones that say how the printer is (its
// state, its errors and waits), not the page and paper items that come with every page.
bool IsPrinterCondition(uint32_t value);

// The printer's condition as an exchange file tells it: "PostedStatus", or for a monitor that keeps
// none "CurrentPrinterStatus" (offline, turn-over, done). A wait for GO counts only while a job is
// under way ("JobID" not 0): a job cancelled during the wait leaves the value behind. Nothing when
// the file says nothing that counts.
std::optional<uint32_t> ReadPrinterCondition(const FileAccess& file);

}  // namespace marvo::exchange
