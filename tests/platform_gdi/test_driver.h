#pragma once
// A small rendering library for the banding host's tests. It is configured through the private
// part of the settings record it is enabled with, draws every hooked call into its band bitmap
// through the engine (as a real library does), and records what it receives: the calls, the band
// origins and, for each finished page, how many times each page pixel was drawn black.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/ddi.h"

namespace marvo::test {

constexpr size_t kSettingsSize = 1208;
constexpr size_t kConfigAt = 220;  // the record's private part

struct TestDriverConfig {
  char tag[4] = {'T', 'D', 'R', 'V'};
  int32_t pageWidth = 200;
  int32_t pageHeight = 150;
  int32_t bandWidth = 200;   // for horizontal bands: the page width
  int32_t bandHeight = 70;
  int32_t vertical = 0;      // 1: bands are vertical strips (x moves)
  int32_t backwards = 0;     // 1: bands run from the page's end to its start
  int32_t noBanding = 0;     // 1: one pass over a page-sized surface, then DrvSendPage
  int32_t hooked = 1;        // 0: the surface is the band bitmap itself, nothing hooked
  int32_t screenSize = 4;    // the half-tone screen reported: a 4 x 4 ordered table
};

// A settings record carrying the configuration (dmSize 220, dmDriverExtra 988).
inline std::vector<uint8_t> TestSettings(const TestDriverConfig& config) {
  std::vector<uint8_t> record(kSettingsSize, 0);
  record[68] = 220 & 0xFF;
  record[69] = 0;
  record[70] = (kSettingsSize - 220) & 0xFF;
  record[71] = (kSettingsSize - 220) >> 8;
  std::memcpy(record.data() + kConfigAt, &config, sizeof config);
  return record;
}

struct TestDriverLog {
  int enablePdev = 0, disablePdev = 0, enableSurface = 0, disableSurface = 0, resetPdev = 0;
  int startDoc = 0, endDoc = 0, startPage = 0, sendPage = 0, startBanding = 0, nextBand = 0;
  int copyBits = 0, stretchBlt = 0, bitBlt = 0, escape = 0;
  int vector = 0;  // path, line and text hooks
  FLONG endDocFlags = 0;
  DWORD jobId = 0;
  std::u16string docName;
  std::vector<POINTL> origins;                // every band origin drawn, in order
  std::vector<std::vector<uint8_t>> pages;    // per page: black count of each page pixel
};

// The log of the loaded test library (found with dlsym as "TestDriverLogOf").
using TestDriverLogFn = TestDriverLog* (*)();

}  // namespace marvo::test
