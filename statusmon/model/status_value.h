#pragma once
// A status as the language monitor posts it: the lParam of WM_LM_STATUS, the status code in the low
// 16 bits and its ValueCode in the high 16 bits.
#include <cstdint>

namespace marvo::statusmon {

struct StatusValue {
  uint16_t code = 0;
  uint16_t valueCode = 0;

  static constexpr StatusValue FromMessage(int64_t lParam) {
    const auto bits = static_cast<uint32_t>(lParam);
    return {static_cast<uint16_t>(bits & 0xFFFF), static_cast<uint16_t>(bits >> 16)};
  }
  // status + ValueCode x 65536, as the exchange file's [Button Event] "PrinterStatus" holds it.
  constexpr uint32_t Combined() const { return code + (uint32_t{valueCode} << 16); }
  // A printer state of 128 reads as warm-up (130) and 129 as sleep (133).
  constexpr StatusValue Normalised() const {
    if (code == kPrinterState && valueCode == 128) return {code, kWarmUp};
    if (code == kPrinterState && valueCode == 129) return {code, kSleep};
    return *this;
  }
  constexpr bool Is(uint16_t c, uint16_t v) const { return code == c && valueCode == v; }
  friend constexpr bool operator==(StatusValue, StatusValue) = default;

  // Status codes.
  static constexpr uint16_t kInternalError = 1;
  static constexpr uint16_t kCoverOpen = 5;
  static constexpr uint16_t kCartridge = 6;
  static constexpr uint16_t kToner = 7;
  static constexpr uint16_t kPaperOut = 32;
  static constexpr uint16_t kPaperJam = 33;
  static constexpr uint16_t kPaperMismatch = 35;
  static constexpr uint16_t kTimeOut = 48;
  static constexpr uint16_t kPrinterState = 64;
  static constexpr uint16_t kBusyChannel = 112;
  static constexpr uint16_t kPage = 113;
  static constexpr uint16_t kPaper = 115;
  static constexpr uint16_t kJobCancelled = 117;
  static constexpr uint16_t kJobStart = 123;
  static constexpr uint16_t kTurnOver = 125;
  static constexpr uint16_t kOffline = 126;
  static constexpr uint16_t kBidiOff = 127;
  // ValueCodes of the printer state (status 64).
  static constexpr uint16_t kWarmUp = 130;
  static constexpr uint16_t kReady = 131;
  static constexpr uint16_t kPrinting = 132;
  static constexpr uint16_t kSleep = 133;
  static constexpr uint16_t kStateJobCancel = 134;
  static constexpr uint16_t kPaused = 139;
  // The language monitor's power-off report (126 with 129).
  static constexpr uint16_t kPowerOffReport = 129;
};

}  // namespace marvo::statusmon
