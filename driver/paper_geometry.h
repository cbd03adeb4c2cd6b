#pragma once
// The page geometry the device reports and the job stream carries: the printer's tables for
// resolution, paper, media and paper source, the printable area of a paper at a resolution and
// scale, and how N-up printing shrinks the logical page.
#include <cstdint>

#include "common/print_settings.h"
#include "driver/device_state.h"

namespace marvo::driver {

// The row of the resolution table for a print quality in dpi: the first enabled row with that dpi,
// else 3 (600 dpi). 360 dpi has a row but it is not enabled.
uint32_t ResolutionIndexFor(int32_t printQuality);

// Printer codes for the page setup record.
uint16_t MediaCodeFor(uint32_t mediaType);
uint16_t SourceCodeFor(int32_t defaultSource);

// The paper of `dm` at a resolution row and scale (percent): printer paper code, whole-sheet image
// size, printable page, paper size in pixels and the printable offsets.
PaperGeometry ComputePageGeometry(uint32_t resolutionIndex, int32_t scale, const DevMode& dm);

// The logical page of a 2-up sheet for a printable page of w0 x h0: two pages side by side or
// stacked, each with the page's proportions.
struct LogicalPage {
  int32_t width;
  int32_t height;
};
LogicalPage TwoUpPage(int32_t w0, int32_t h0);

// How much smaller each logical page is with that many pages per sheet (1 for 1-up).
double NupFactor(uint32_t pagesPerSheet, int32_t xPhys, int32_t yPhys);

// Shrinks the logical page, its offsets and the paper size in pixels by the N-up factor.
void ScaleGeometryForNup(PaperGeometry& geometry, uint32_t pagesPerSheet);

}  // namespace marvo::driver
