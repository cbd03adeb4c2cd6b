#pragma once
// What a device keeps of the N-up sheet being composed: where each logical page of the sheet was
// put, the temporary file that holds their lines, and the buffer the sheet's lines are built in.
#include <array>
#include <cstdint>
#include <vector>

#include "driver/sheet_store.h"
#include "driver/temp_file.h"

namespace marvo::driver {

// One logical page of the sheet, in the order the pages were drawn (slot 0 = the sheet's first).
struct NupSlot {
  uint32_t width = 0;      // pixels
  uint32_t lineBytes = 0;  // bytes per line
  uint32_t lines = 0;
  uint32_t offset = 0;  // of its first line in the temp file
  uint32_t firstPixel = 0;  // where its pixels start in a line: a turned line starts with its padding
};

struct NupSheetState {
  TempFile file;  // the band lines of the sheet's logical pages, slot after slot
  bool fileFailed = false;  // the file could not be made or written for this sheet: its pages are lost
  std::array<NupSlot, 9> slots{};
  std::vector<uint8_t> buffer;  // the sheet buffer; empty until the first band of the document
  uint32_t lineBytes = 0;       // of a sheet line
  uint32_t chunkLines = 0;      // sheet lines the buffer holds
  uint32_t freeLines = 0;       // of them not yet filled
  uint32_t sentLines = 0;       // lines of the current sheet sent on
  // A turned or mirrored sheet until it is whole. It belongs to the sheet, so that a device that
  // goes away mid-sheet leaves no lines for another job.
  SheetStore store;
};

}  // namespace marvo::driver
