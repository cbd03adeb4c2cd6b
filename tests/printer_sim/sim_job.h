#pragma once
// Jobs for the end-to-end tests: written by the renderer's job stream writer, run through a
// language monitor as the spooler runs them, and the pages the simulator printed read back.
#include <filesystem>
#include <vector>

#include "driver/driver_fixture.h"
#include "lm/monitor/language_monitor.h"

namespace marvo::test {

// Drawn pages of 256 x 300 at 600 dpi, optionally with the manual-duplex pause after the first.
struct Job {
  std::vector<uint8_t> stream;
  std::vector<Bitmap> pages;
};
Job MakeJob(int pageCount, bool pauseAfterFirst);

// StartDocPort, then WritePort with whatever is left until everything is taken (at most a minute),
// then EndDocPort. `cut` ends the job early, as a cancel does, after that many bytes were taken.
// True when the job started, everything up to the cut was taken and the job ended.
bool RunThroughMonitor(lm::LanguageMonitor& monitor, void* port, const std::vector<uint8_t>& stream,
                       size_t cut = SIZE_MAX);

// The bits of a PBM (P4) file, lines padded to whole bytes.
std::vector<uint8_t> ReadPbmBits(const std::filesystem::path& file);

}  // namespace marvo::test
