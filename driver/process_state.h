#pragma once
// What the rendering library keeps for the whole process rather than per device: the application
// flags and the per-application latches. They are shared by every device state of the process
// (one rendering thread per job) and reset at every document end.
#include <cstdint>
#include <optional>

namespace marvo::driver {

// Application flags: which application is printing.
inline constexpr uint32_t kAppIllustrator = 0x01;
inline constexpr uint32_t kAppPhotoShop = 0x02;
inline constexpr uint32_t kAppMfc = 0x04;
inline constexpr uint32_t kAppWord = 0x08;
inline constexpr uint32_t kAppExcel = 0x10;
inline constexpr uint32_t kAppNotepad = 0x20;
inline constexpr uint32_t kAppQt = 0x40;
inline constexpr uint32_t kAppConfigurator = 0x80;

struct ProcessState {
  uint32_t appFlags = 0;
  // Notepad: the sleep time code is taken once per page. -1 means a page started and the next
  // device state sets the value; empty means no page has started.
  std::optional<int32_t> notepadSleepLatch;
  // Qt: the duplex mode of the last record that asked for none (0) or manual duplex (5).
  uint32_t duplexLatch = 0;
  // N-up: the sheet buffer's line count, kept for the document's later device states.
  uint32_t nupChunkLines = 0;
};

ProcessState& Process();

// Whether the user's locale uses metric papers: the defaults of every device state follow it. Taken
// when the driver is enabled and kept while the library is loaded.
bool& MetricLocale();

}  // namespace marvo::driver
