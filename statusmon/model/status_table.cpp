/*
 * Maps a printer status, a code with its value code, to what the status window shows. RowOf takes
 * the status text, the advice text and the animation pictures from kRows, with numbered engine
 * errors and a hexadecimal catch-all after the table. FrameCount, PictureOf and ButtonsOf give the
 * frame count, a frame's picture and the two button states. SpoolerStatusOf gives the spooler's
 * PRINTER_STATUS flag. RowOf normalises the status first, while FrameCount, ButtonsOf and
 * SpoolerStatusOf use it as given.
 */
#include "statusmon/model/status_table.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "base/utf16.h"
#include "platform/spooler/spooler.h"
#include "statusmon/model/sm_texts.h"

namespace marvo::statusmon {
namespace {

using S = StatusValue;

// The pictures of each row, in frame order.
constexpr int kWarmUp[] = {360, 361, 362};
constexpr int kReady[] = {414, 415};
constexpr int kReadyStill[] = {414};
constexpr int kPrinting[] = {364, 365, 366, 417};
constexpr int kSleep[] = {356, 357, 358, 413};
constexpr int kInternalError[] = {350};
constexpr int kPaused[] = {432, 433};
constexpr int kCoverOpen[] = {367, 418};
constexpr int kCartridge[] = {371, 396, 407};
constexpr int kCartridgeExpired[] = {422, 423};
constexpr int kPaperOut[] = {373, 374, 375};
constexpr int kFeedFailed[] = {376, 392, 378};
constexpr int kIntraJam[] = {424, 425, 436, 437, 354, 426, 427};
constexpr int kExitJam[] = {387, 383, 368};
constexpr int kPaperMismatch[] = {430, 431};
constexpr int kDataTransfer[] = {428};
constexpr int kBusyChannel[] = {364, 365, 366};
constexpr int kJobCancelled[] = {403};
constexpr int kTurnOver[] = {397, 398, 399, 400, 429};
constexpr int kPowerOff[] = {401, 411, 412};
constexpr int kBidiOff[] = {434, 435};
constexpr int kNone[] = {415};

// One status row. pictures views one of the constant arrays above, so every row's span stays
// valid.
struct Row {
  uint16_t code;
  int valueCode;  // -1: any
  std::u16string_view statusKey, adviceKey;
  std::span<const int> pictures;
};

constexpr int kAny = -1;
// Searched in order and the first match wins. An exact row placed after a kAny row of the same
// code would never be reached.
constexpr Row kRows[] = {
    {S::kPrinterState, S::kWarmUp, u"STATUS_N_STATUS_WARMUP", u"RESUME_N_STATUS_WARMUP", kWarmUp},
    {S::kPrinterState, S::kReady, u"STATUS_N_STATUS_READY", u"RESUME_N_STATUS_READY", kReady},
    {S::kPrinterState, S::kPrinting, u"STATUS_N_STATUS_BUSY", u"RESUME_N_STATUS_BUSY", kPrinting},
    {S::kPrinterState, S::kSleep, u"STATUS_N_STATUS_SLEEP", u"RESUME_N_STATUS_SLEEP", kSleep},
    // The state after a job was cancelled, which the program opened by a person also starts from
    // (the language monitor reports a printer's cancel as 117): the printer has dropped the job and
    // takes the next, so it reads as ready, still, until the first printer check tells more.
    {S::kPrinterState, S::kStateJobCancel, u"STATUS_N_STATUS_READY", u"RESUME_N_STATUS_READY", kReadyStill},
    {S::kPrinterState, 136, u"STATUS_N_ERROR_READY", u"RESUME_N_ERROR_READY", kInternalError},
    {S::kPrinterState, 137, u"STATUS_N_ERROR_READY", u"RESUME_N_ERROR_READY", kInternalError},
    {S::kPrinterState, 138, u"STATUS_N_ERROR_READY", u"RESUME_N_ERROR_READY", kInternalError},
    {S::kPrinterState, S::kPaused, u"STATUS_N_STATUS_PRINTER_PAUSE", u"RESUME_N_STATUS_PRINTER_PAUSE", kPaused},
    {S::kCoverOpen, 128, u"STATUS_N_ERROR_COVER_OPEN", u"RESUME_N_ERROR_COVER_OPEN", kCoverOpen},
    {S::kCartridge, 128, u"STATUS_N_ERROR_NO_CARTRIDGE", u"RESUME_N_ERROR_NO_CARTRIDGE", kCartridge},
    {S::kCartridge, 129, u"STATUS_N_ERROR_CARTRIDGE_MISMATCH", u"RESUME_N_ERROR_CARTRIDGE_MISMATCH", kCartridge},
    {S::kToner, 130, u"STATUS_N_ERROR_TONER_WARNING_2", u"RESUME_N_ERROR_TONER_WARNING_2", kCartridgeExpired},
    {S::kPaperOut, 128, u"STATUS_N_ERROR_PAPER_OUT", u"RESUME_N_ERROR_PAPER_OUT", kPaperOut},
    {S::kPaperJam, 129, u"STATUS_N_ERROR_PAPER_JAM_5", u"RESUME_N_ERROR_PAPER_JAM_5", kFeedFailed},
    {S::kPaperJam, 130, u"STATUS_N_ERROR_PAPER_JAM_2", u"RESUME_N_ERROR_PAPER_JAM_2", kIntraJam},
    {S::kPaperJam, 131, u"STATUS_N_ERROR_PAPER_JAM_1", u"RESUME_N_ERROR_PAPER_JAM_1", kExitJam},
    {S::kPaperMismatch, 128, u"STATUS_N_ERROR_PAPER_MISMATCH", u"RESUME_N_ERROR_PAPER_MISMATCH", kPaperMismatch},
    {S::kTimeOut, kAny, u"STATUS_N_ERROR_DATA_TRANSFER", u"RESUME_N_ERROR_DATA_TRANSFER", kDataTransfer},
    {S::kBusyChannel, 129, u"STATUS_N_ERROR_BUSY_CHANNEL", u"RESUME_N_ERROR_BUSY_CHANNEL", kBusyChannel},
    {S::kJobCancelled, kAny, u"STATUS_N_ERROR_JOB_CANCELED", u"RESUME_N_ERROR_JOB_CANCELED", kJobCancelled},
    {S::kTurnOver, kAny, u"STATUS_N_ERROR_DUPLEX_MIDDLE", u"RESUME_N_ERROR_DUPLEX_MIDDLE", kTurnOver},
    {S::kOffline, kAny, u"STATUS_N_STATUS_POWEROFF", u"RESUME_N_STATUS_POWEROFF", kPowerOff},
    {S::kBidiOff, kAny, u"STATUS_N_ERROR_ENBLE_BIDI", u"RESUME_N_ERROR_ENBLE_BIDI", kBidiOff},
};

// Inclusive at both ends.
bool InRange(uint16_t value, uint16_t low, uint16_t high) { return value >= low && value <= high; }

}  // namespace

// Codes 1-8 and 32-36 count by range, as does every code from kTurnOver to kBidiOff, plus the
// named single codes.
bool IsDisplayable(uint16_t code) {
  return InRange(code, 1, 8) || InRange(code, 32, 36) || code == S::kTimeOut || code == S::kPrinterState ||
         code == S::kBusyChannel || code == S::kJobCancelled || InRange(code, S::kTurnOver, S::kBidiOff);
}

DisplayRow RowOf(StatusValue status) {
  // Matching uses the normalised status; FrameCount below does not.
  status = status.Normalised();
  for (const Row& row : kRows) {
    if (row.code == status.code && (row.valueCode == kAny || row.valueCode == status.valueCode))
      return {Text(row.statusKey), Text(row.adviceKey), false, row.pictures};
  }
  if (status.code == S::kInternalError) {
    // An engine error numbered by its ValueCode; the default leaves the parenthesis open, as the
    // printer's manual quotes it.
    if (!InRange(status.valueCode, 129, 134)) return {{}, {}, true, kInternalError};
    // 129-134 number 0-5: value code 131 gives key STATUS_N_STATUS_SC_2, with the fallback
    // Internal Error(No.2 when the table lacks that key.
    const std::u16string n = Utf8ToUtf16(std::to_string(status.valueCode - 129));
    return {Text(u"STATUS_N_STATUS_SC_" + n, u"Internal Error(No." + n), Text(u"RESUME_N_STATUS_SC"), false,
            kInternalError};
  }
  // The defaults carry %04x and %02x, so a code of 5 prints as 0x0005 and a value code of 133 as
  // 0x85.
  return {FillHex(Text(u"STATUS_N_ERROR_NONE"), status.code), FillHex(Text(u"RESUME_N_ERROR_NONE"), status.valueCode),
          false, kNone};
}

// Counts are chosen from the raw status, not the normalised one that RowOf matches, and PictureOf
// wraps any frame past the end of the row's picture list. Codes and values not listed give 0.
int FrameCount(StatusValue status) {
  const uint16_t v = status.valueCode;
  switch (status.code) {
    case S::kCoverOpen: return v == 128 ? 2 : 1;
    case S::kCartridge:
    case 8:
    case S::kPaperOut:
    case S::kBusyChannel:
    case S::kOffline: return 3;
    case S::kToner: return v == 129 ? 3 : v == 130 ? 2 : 0;
    case S::kPaperJam: return v == 129 || v == 131 || v == 133 ? 3 : v == 130 ? 7 : 1;
    case 1:
    case 2:
    case 3:
    case 4:
    case 34:
    case 36:
    case S::kTimeOut:
    case S::kJobCancelled: return 1;
    case S::kPaperMismatch:
    case S::kBidiOff: return 2;
    case S::kTurnOver: return 5;
    case S::kPrinterState:
      if (v == 128 || v == 130) return 3;
      if (v == 129 || v == 131 || v == S::kPaused) return 2;
      if (v == 132 || v == 133) return 4;
      if (InRange(v, 134, 137)) return 1;
      return 0;
    default: return 0;
  }
}

// Frames count from 1 and wrap: with the four printing pictures, frame 6 gives index 5 % 4 = 1,
// the second picture. Frame 0 or below gives the first picture, and an empty list gives 0.
int PictureOf(std::span<const int> pictures, int frame) {
  if (pictures.empty()) return 0;
  const size_t index = frame < 1 ? 0 : static_cast<size_t>(frame - 1) % pictures.size();
  return pictures[index];
}

// Code 8 and kPaperMismatch set both states, kTurnOver only the first, the listed codes only the
// second, and every other code neither.
ButtonStates ButtonsOf(uint16_t code) {
  if (code == 8 || code == S::kPaperMismatch) return {true, true};
  if (code == S::kTurnOver) return {true, false};
  if (InRange(code, 1, 7) || InRange(code, 32, 34) || code == 36 || code == S::kTimeOut ||
      code == S::kPrinterState || code == S::kBusyChannel || code == S::kJobCancelled || code == S::kOffline ||
      code == S::kBidiOff)
    return {false, true};
  return {};
}

// Codes not listed give no value. A printer state other than warm-up, printing and paused gives 0,
// as does kTurnOver.
std::optional<uint32_t> SpoolerStatusOf(StatusValue status) {
  switch (status.code) {
    case S::kOffline:
    case 2:
    case 3:
    case S::kCartridge:
    case S::kTimeOut: return PRINTER_STATUS_ERROR;
    case S::kPrinterState:
      switch (status.valueCode) {
        case S::kWarmUp: return PRINTER_STATUS_WARMING_UP;
        case S::kPrinting: return PRINTER_STATUS_PRINTING;
        case S::kPaused: return PRINTER_STATUS_PAUSED;
        default: return 0;
      }
    case S::kInternalError: return PRINTER_STATUS_USER_INTERVENTION;
    case S::kPaperOut: return PRINTER_STATUS_PAPER_OUT;
    case S::kPaperMismatch: return PRINTER_STATUS_PAPER_PROBLEM;
    case S::kToner: return PRINTER_STATUS_TONER_LOW;
    case S::kCoverOpen: return PRINTER_STATUS_DOOR_OPEN;
    case S::kPaperJam: return PRINTER_STATUS_PAPER_JAM;
    case S::kTurnOver: return 0;
    case S::kBusyChannel: return PRINTER_STATUS_BUSY;
    default: return std::nullopt;
  }
}

// Replaces only the first %0Nx, with N from 1 to 9, by the value in at least N lower-case
// hexadecimal digits, padded with zeros: e_ValueCode = 0x%02x with 10 gives e_ValueCode = 0x0a. A
// %0 not followed by a digit and x is skipped, and with no match the text comes back unchanged.
std::u16string FillHex(std::u16string_view text, uint32_t value) {
  for (size_t at = text.find(u"%0"); at != std::u16string_view::npos; at = text.find(u"%0", at + 1)) {
    // Checks that at+3 lies inside the text before reading the digit and the x.
    if (at + 3 >= text.size() || text[at + 3] != u'x' || text[at + 2] < u'1' || text[at + 2] > u'9') continue;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*x", static_cast<int>(text[at + 2] - u'0'), value);
    return std::u16string(text.substr(0, at)) + Utf8ToUtf16(digits) + std::u16string(text.substr(at + 4));
  }
  return std::u16string(text);
}

}  // namespace marvo::statusmon
