/*
 * Turns a status value from the language monitor (status code in the low 16 bits, detail in the
 * high 16) into a kind, an IPP reason and a message, and reads the printer's last condition back
 * from the exchange file. WordsOf handles the printer state, the waits, offline, time-out and page
 * items itself and hands printer error codes 1..63 to ErrorOf. StateMessage names the printer
 * state that a state value carries in its detail. IsPrinterCondition and ReadPrinterCondition both
 * judge a value through WordsOf, so a value that maps to Kind::None is refused by the first and
 * gives nothing from the second.
 */
#include "lm/exchange/status_words.h"

#include <cstdlib>

namespace marvo::exchange {
namespace {

using namespace status;
using Kind = StatusWords::Kind;

// Ends the message of each status whose StatusWords has waitsForContinue set: the paper mismatch
// and the manual duplex turn-over.
constexpr char kGoHint[] = "then press GO in the status monitor or run 'marvo continue'";

StatusWords ErrorOf(uint32_t code, uint32_t detail) {
  switch (code) {
    case kPaperOut: return {Kind::Problem, "media-empty-error", "Out of paper: load paper in the tray"};
    case kPaperJam: return {Kind::Problem, "media-jam-error", "Paper jam: remove the jammed paper"};
    case kCoverOpen: return {Kind::Problem, "door-open-error", "Cover open: close the cover"};
    case kCartridge:
      return {Kind::Problem, "marker-supply-missing-error",
              detail == 129 ? "Print cartridge mismatch: put in the right cartridge"
                            : "No print cartridge: put in a cartridge"};
    case kToner: return {Kind::Problem, "toner-empty-error", "Cartridge life expired: put in a new cartridge"};
    case kPaperMismatch:
      return {Kind::Problem, "media-needed-error",
              std::string("Paper mismatch: load the paper the job asks for, ") + kGoHint, true};
    // A detail of 129 or more is shown less 129. For example, detail 131 gives "Internal printer
    // error 2", while detail 5 gives "Internal printer error 5".
    case kInternal:
      return {Kind::Problem, "other-error",
              "Internal printer error " + std::to_string(detail >= 129 ? detail - 129 : detail) +
                  ": contact customer service"};
    default:
      return {Kind::Problem, "other-error",
              "Printer error " + std::to_string(code) + " (detail " + std::to_string(detail) + ")"};
  }
}

// Any state number not listed here gives "Ready", and that includes a detail of 0.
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

StatusWords WordsOf(uint32_t value) {
  const uint32_t code = value & 0xFFFF, detail = value >> 16;
  // A wait the user ended gives back the status from before it, which may be none yet.
  if (code == kState || value == 0) return {Kind::Normal, "", StateMessage(detail)};
  switch (code) {
    case kTurnOver:
      return {Kind::Problem, "media-needed-error",
              std::string("Manual duplex: put the printed sheets back in the tray, turned over, ") + kGoHint, true};
    case kOffline:
      return {Kind::Problem, "offline-report", "The printer is off or not answering: check its power and cable"};
    case kTimeOut:
      return {Kind::Problem, "other-error", "Data transfer error: restart the printer and print the document again"};
    case kCancelledByPrinter: return {Kind::Info, "", "The printer cancelled the job"};
    case kPage: return {Kind::Info, "", "Printing page " + std::to_string(detail)};
  }
  // Toner with detail 0x81 falls through to an empty StatusWords (Kind::None), because toner low
  // comes by its own key. Codes above 63 that are not handled above also give None.
  if (code >= 1 && code <= 63 && !(code == kToner && detail == 0x81)) return ErrorOf(code, detail);
  return {};
}

std::optional<uint32_t> ReadPrinterCondition(const FileAccess& file) {
  const auto number = [&](const char* section, const char* key) -> std::optional<uint32_t> {
    const std::string text = file.ReadText(section, key, "");
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    // Refuses an empty text, a text with anything after the digits (such as "12a"), and a number
    // beyond 32 bits. In each case the caller moves on to the next key or to nothing.
    if (text.empty() || *end != '\0' || value > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(value);
  };
  auto value = number(kLmPrinterStatus, key::kPostedStatus);
  if (!value) value = number(kLmPrinterStatus, key::kCurrentPrinterStatus);
  if (!value || WordsOf(*value).kind == StatusWords::Kind::None) return std::nullopt;
  // A wait for GO read back while "JobID" is missing or 0 is dropped, because no job is waiting
  // any more.
  if (WordsOf(*value).waitsForContinue && number(kJobInformation, key::kJobId).value_or(0) == 0) return std::nullopt;
  return value;
}

bool IsPrinterCondition(uint32_t value) {
  const uint32_t code = value & 0xFFFF;
  // A page item is Info, but it is left out here because it comes with every page.
  return code != kPage && WordsOf(value).kind != StatusWords::Kind::None;
}

}  // namespace marvo::exchange
