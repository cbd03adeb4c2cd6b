#pragma once
// The per-device record of the rendering library: one per device context, built when the device is
// enabled and worked on by every hook, the band pipeline and the job stream writer. It lives only in
// this process, so it is an ordinary C++ structure; the tags at both ends still let an entry point
// recognise a pointer it is handed back.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/print_settings.h"
#include "driver/band_hooks.h"
#include "driver/job_stream_queue.h"
#include "driver/nup_state.h"
#include "platform/gdi/ddi.h"

namespace marvo::driver {

class PageRecorder;

inline constexpr uint32_t kDeviceStateTag1 = 0x73745044;  // "DPts"
inline constexpr uint32_t kDeviceStateTag2 = 0x656e5044;  // "DPne"

// Orientation and band bits.
inline constexpr uint32_t kPortrait = 0x1;
inline constexpr uint32_t kLandscape = 0x2;
inline constexpr uint32_t kOrientationMask = 0xF;
inline constexpr uint32_t kHorizontalBands = 0x10;
inline constexpr uint32_t kRotatedBands = 0x20;

// State bits.
inline constexpr uint32_t kJobHeaderSent = 0x100;
inline constexpr uint32_t kPageOpen = 0x200;
inline constexpr uint32_t kTwoUpSheetInMemory = 0x1000;
inline constexpr uint32_t kBandSizesSet = 0x2000;
inline constexpr uint32_t kNupSheetBufferSet = 0x4000;
inline constexpr uint32_t kBackSideTurn = 0x100000;
inline constexpr uint32_t kScaleAbove100 = 0x400000;
inline constexpr uint32_t kScaleBelow100 = 0x800000;
inline constexpr uint32_t kInsideDocument = 0x1000000;
inline constexpr uint32_t kTextWatermarkActive = 0x2000000;
inline constexpr uint32_t kLargeMemoryBudget = 0x4000000;
inline constexpr uint32_t kRefuseBrushRealization = 0x8000000;

// The size of the rotation work buffer and of each rotated chunk.
inline constexpr uint32_t kRotationBufferSize = 524288;

// One write on the printer, as the spooler's WritePrinter does it: true when the call succeeded,
// with `written` set to the bytes it took. A write counts as done only when all were taken.
using PrinterWrite = std::function<bool(std::span<const uint8_t> data, uint32_t& written)>;

// Which job header the document gets; chosen from the document name when the document starts.
enum class JobKind { Normal, Query, SleepTime };

// The page's paper and what of it can be printed, in pixels of the page's resolution.
struct PaperGeometry {
  uint16_t paperCode = 0;  // dmPaperSize
  int32_t outXPhys = 0;    // whole-sheet image size
  int32_t outYPhys = 0;
  int32_t xPhys = 0;  // logical page printable size
  int32_t yPhys = 0;
  int32_t offsetX = 0;  // printable offsets
  int32_t offsetY = 0;
  int32_t paperPixelsX = 0;
  int32_t paperPixelsY = 0;
  int32_t paperWidth = 0;  // 0.01 mm
  int32_t paperHeight = 0;
  uint16_t printerPaperCode = 0;  // the paper table's printer code, 255 for a custom size
  uint16_t printerPaperEnabled = 0;
};

// The lines of one page collected for the encoder.
struct PageAccumulator {
  std::vector<uint8_t> buffer;  // line bytes x page height; empty when no page is being filled
  uint32_t size = 0;
  uint32_t fill = 0;
  uint32_t lineBytes = 0;   // the aligned bytes per line the page is collected with
  uint32_t bandWidth = 0;   // the width in pixels of the band records that fill it
};

// The rectangles of the last complex clip region the pattern engine drew through, kept while the
// region's unique number stays the same.
struct ClipCache {
  ULONG uniq = 0;
  std::vector<RECTL> rects;
};

struct DeviceState {
  uint32_t tag1 = kDeviceStateTag1;
  uint32_t orientationBits = kPortrait | kHorizontalBands;
  uint32_t stateBits = 0;

  // Engine objects.
  HDEV engineDevice = nullptr;
  HBITMAP bandBitmap = nullptr;
  HSURF deviceSurface = nullptr;
  SURFOBJ* lockedBandSurface = nullptr;
  HPALETTE defaultPalette = nullptr;

  // The write operation on the printer the job stream goes to.
  PrinterWrite write;
  JobStreamQueue stream;  // every write goes through it, behind the pages still being encoded

  PaperGeometry geometry;
  uint16_t mediaCode = 0;
  uint16_t sourceCode = 15;
  uint32_t resolutionIndex = 3;  // row of the resolution table, 1..4

  uint32_t copies = 1;
  uint32_t collate = 0;
  uint32_t reverseOrder = 0;
  uint32_t epPageCount = 0;  // logical pages started in the document
  uint32_t dwSendPage = 0;   // physical pages sent
  uint32_t pagesSinceReset = 0;

  uint32_t bandBufferSize = 0;
  int32_t bandH = 0;
  int32_t bandW = 0;
  int32_t currentBandWidth = 0;  // the band size reported to the engine
  int32_t currentBandHeight = 0;
  uint32_t stripeBytes = 0;  // bytes per band line
  std::vector<uint8_t> bandBuffer;
  int32_t bandOriginX = 0;
  int32_t bandOriginY = 0;
  int32_t bandCount = 0;
  int32_t bandIndex = 0;
  int32_t lastBandSize = 0;
  int32_t posterBaseX = 0;
  int32_t posterBaseY = 0;
  int32_t brushOriginModX = 0;  // the dither cell size
  int32_t brushOriginModY = 0;
  std::vector<uint8_t> rotationBuffer;  // kRotationBufferSize bytes, rotated bands only

  uint32_t recorderPageLines = 0;
  uint32_t rasterChunkCount = 0;
  uint32_t chunkLines = 0;
  PageAccumulator accumulator;
  uint32_t duplexMode = 0;  // 0, 2, 3 or 5 (manual duplex)
  uint32_t pagesPerSheet = 1;
  uint32_t borderStyle = 0;
  uint32_t pageOrder = 1;

  NupSheetState nup;  // the N-up sheet being composed

  PrintSettings settings{};  // the job's print settings record
  uint32_t noBanding = 0;    // 1 when the page is drawn as one band

  uint32_t recorderOn = 0;  // this page goes to the page recorder
  std::shared_ptr<PageRecorder> recorder;  // from the first recorded page to the document's end
  uint32_t recordedPageWidth = 0;
  uint32_t recordedPageHeight = 0;

  uint64_t applicationDC = 0;  // from the watermark drawing escape
  TextWatermark textWatermark{};
  uint32_t textWatermarkPages = 1;
  std::vector<uint8_t> bitmapWatermarkData;
  std::u16string bitmapWatermarkPath;
  uint32_t bitmapWatermarkPages = 1;
  uint32_t posterFactor = 1;  // 2 with poster printing
  HBITMAP watermarkBitmap = nullptr;
  SURFOBJ* watermarkSurface = nullptr;
  uint32_t drawingWatermark = 0;

  uint32_t negative = 0;
  uint32_t tonerSave = 0;
  int32_t reportedXResolution = 0;
  int32_t reportedYResolution = 0;
  int32_t reportedWidth = 0;  // the page the application draws on, pixels (HORZRES, VERTRES)
  int32_t reportedHeight = 0;
  int32_t reportedHeightMm = 0;  // VERTSIZE
  int32_t density = 2;
  ClipCache clipRectCache;
  uint16_t pageDataSum = 0;
  uint32_t mirror = 0;
  uint32_t rotate180 = 0;
  uint32_t sleepTimeCode = 0;
  uint64_t DotNum = 0;  // black pixels of the page handed to the compressor

  JobKind jobKind = JobKind::Normal;
  BandHooks bandHooks;

  uint32_t tag2 = kDeviceStateTag2;

  bool IsValid() const { return tag1 == kDeviceStateTag1 && tag2 == kDeviceStateTag2; }
  bool Has(uint32_t bit) const { return (stateBits & bit) != 0; }
  bool Landscape() const { return (orientationBits & kOrientationMask) == kLandscape; }
  bool RotatedBands() const { return (orientationBits & kRotatedBands) != 0; }
  bool ScaleAbove100() const { return Has(kScaleAbove100); }
  bool ScaleBelow100() const { return Has(kScaleBelow100); }
  bool BitmapWatermarkActive() const { return !bitmapWatermarkPath.empty(); }
};

// The row of the resolution table: (x, y) dots per inch of a resolution index (1..4).
struct Resolution {
  int32_t x;
  int32_t y;
};
Resolution ResolutionOf(uint32_t resolutionIndex);

// The page raster the accumulator collects and the data start record describes, in pixels: the
// whole-sheet image for N-up, poster and enlarged pages, else the printable page; portrait lines
// for rotated bands; an N-up sheet's width rounded up to whole 32-pixel units.
struct PageSize {
  uint32_t width;
  uint32_t height;
};
PageSize PageRasterSize(const DeviceState& state);

// Whole 32-pixel units, as every raster line is padded to.
constexpr uint32_t RoundUp32(uint32_t pixels) { return (pixels + 31) / 32 * 32; }

}  // namespace marvo::driver
