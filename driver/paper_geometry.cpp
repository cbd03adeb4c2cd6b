/*
 * Turns device settings into printer codes and page geometry. ComputePageGeometry takes a built-in
 * paper's size or the devmode's custom size, subtracts margins and rounds the printable area down
 * to whole 32-pixel units. It then scales by percent and centres the result on the paper's size in
 * pixels. ScaleGeometryForNup later shrinks the logical-page fields by NupFactor. The paper sizes
 * in 0.01 mm and outXPhys/outYPhys stay as they were.
 */
#include "driver/paper_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/paper_tables.h"

namespace marvo::driver {

namespace {

// Pairs a devmode paper size with the printer's code for it.
struct PrinterPaper {
  int16_t code;  // dmPaperSize
  uint16_t printerCode;
};

// The printer's code for each built-in paper.
constexpr std::array<PrinterPaper, 24> kPrinterPapers = {{
    {1, 0},   {9, 1},   {5, 2},    {13, 3},   {37, 11},  {27, 14},  {28, 15},  {20, 16},
    {11, 6},  {43, 8},  {267, 20}, {262, 21}, {266, 22}, {260, 23}, {70, 24},  {34, 25},
    {7, 10},  {14, 26}, {269, 27}, {6, 12},   {31, 28},  {270, 29}, {35, 30},  {271, 31},
}};

// 2540 hundredths of a millimetre per inch, times 32 dots per unit.
constexpr int64_t kHundredthMmPer32Dots = 2540 * 32;

uint16_t PrinterCodeOf(int16_t code) {
  for (const PrinterPaper& p : kPrinterPapers) {
    if (p.code == code) return p.printerCode;
  }
  // Any paper missing from the table gets printer code 1.
  return 1;
}

// Whole 32-pixel units of a length in 0.01 mm at `dpi`.
int32_t Units32(int32_t dpi, int32_t length) {
  // Example: 600 dpi and 20000 (200 mm) give 12000000 / 81280 = 147 units, which is 4704 pixels.
  // Negative lengths give 0.
  return static_cast<int32_t>(std::max<int64_t>(0, int64_t{dpi} * length / kHundredthMmPer32Dots)) * 32;
}

}  // namespace

uint32_t ResolutionIndexFor(int32_t printQuality) {
  switch (printQuality) {
    case 300: return 1;
    case 1200: return 4;
    default: return 3;  // 600 dpi, and 360 dpi whose row is not enabled
  }
}

uint16_t MediaCodeFor(uint32_t mediaType) {
  if (mediaType == 1) return 0;
  if (mediaType == 2) return 1;
  // Media types 257..263 map to 2..8.
  if (mediaType >= 257 && mediaType <= 263) return static_cast<uint16_t>(mediaType - 255);
  return 0;
}

uint16_t SourceCodeFor(int32_t defaultSource) { return defaultSource == kBinTray1 ? 1 : 15; }

PaperGeometry ComputePageGeometry(uint32_t resolutionIndex, int32_t scale, const DevMode& dm) {
  const Resolution dpi = ResolutionOf(resolutionIndex);
  const int16_t code = dm.dmPaperSize;
  PaperGeometry g;
  g.paperCode = static_cast<uint16_t>(code);
  g.printerPaperEnabled = 1;
  PaperMargins margins = kPrinterMargins;
  // The built-in table is used only for nonzero codes that are not kPaperUser and lie below the
  // first custom code.
  if (code != 0 && code != kPaperUser && code < static_cast<int16_t>(kFirstCustomPaperCode)) {
    const auto paper = FindBuiltInPaper(code);
    // A code absent from the table takes A4's size, margins and printer code.
    const BuiltInPaper row = paper ? *paper : *FindBuiltInPaper(kPaperA4);
    g.paperWidth = static_cast<int32_t>(row.width);
    g.paperHeight = static_cast<int32_t>(row.length);
    g.printerPaperCode = paper ? PrinterCodeOf(code) : PrinterCodeOf(kPaperA4);
    margins = MarginsOf(row.code);
  } else {
    // Devmode sizes in tenths of a millimetre become 0.01 mm. Custom papers keep the default
    // margins and printer code 255.
    g.paperWidth = int16_t{dm.dmPaperWidth} * 10;
    g.paperHeight = int16_t{dm.dmPaperLength} * 10;
    g.printerPaperCode = 255;
  }
  g.outXPhys = Units32(dpi.x, g.paperWidth - margins.x);
  // The output height gets 32 rows beyond its whole units.
  g.outYPhys = Units32(dpi.y, g.paperHeight - margins.y) + 32;
  // Scale is in percent: 4704 at 50 gives 2352.
  g.xPhys = static_cast<int32_t>(int64_t{g.outXPhys} * scale / 100);
  g.yPhys = static_cast<int32_t>(int64_t{g.outYPhys} * scale / 100);
  // At row 4 both sizes are forced even.
  if (resolutionIndex == 4) {
    g.xPhys &= ~1;
    g.yPhys &= ~1;
  }
  // The width is cut to tenths of a millimetre first. Example: 21000 at 600 dpi and 100% gives
  // 2100*600*100/25400 = 4960.
  g.paperPixelsX = static_cast<int32_t>(std::trunc(double(g.paperWidth / 10) * dpi.x * scale / 25400));
  g.paperPixelsY = static_cast<int32_t>(std::trunc(double(g.paperHeight / 10) * dpi.y * scale / 25400));
  // The offset is negative when the scaled area is larger than the paper in pixels.
  g.offsetX = (g.paperPixelsX - g.xPhys) / 2;
  g.offsetY = (g.paperPixelsY - g.yPhys) / 2;
  return g;
}

LogicalPage TwoUpPage(int32_t w0, int32_t h0) {
  // Clamping to 1 keeps the divisions below from dividing by zero.
  const int64_t w = std::max(1, w0);
  const int64_t h = std::max(1, h0);
  // Both branches keep the page's w:h ratio. Example: 4000 x 5000 (25e6 < 32e6) gives 2500 x 3125,
  // and 4000 x 6000 gives 2666 x 4000.
  if (h * h < 2 * w * w) return {static_cast<int32_t>(h / 2), static_cast<int32_t>(h * h / (2 * w))};
  return {static_cast<int32_t>(w * w / h), static_cast<int32_t>(w)};
}

double NupFactor(uint32_t pagesPerSheet, int32_t xPhys, int32_t yPhys) {
  switch (pagesPerSheet) {
    case 2: {
      const LogicalPage page = TwoUpPage(xPhys, yPhys);
      // Takes the larger of the two ratios. For 4000 x 5000 both are 0.625.
      return std::max(double(page.width) / std::max(1, xPhys), double(page.height) / std::max(1, yPhys));
    }
    case 4: return 0.5;
    case 9: return 1.0 / 3;
    default: return 1.0;
  }
}

void ScaleGeometryForNup(PaperGeometry& g, uint32_t pagesPerSheet) {
  const double f = NupFactor(pagesPerSheet, g.xPhys, g.yPhys);
  // 1-up and any count not listed leave the geometry untouched.
  if (f == 1.0) return;
  for (int32_t* v : {&g.xPhys, &g.yPhys, &g.offsetX, &g.offsetY, &g.paperPixelsX, &g.paperPixelsY}) {
    *v = static_cast<int32_t>(std::floor(*v * f));
  }
}

}  // namespace marvo::driver
