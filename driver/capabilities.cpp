/*
 * Fills the GDIINFO and DEVINFO records the engine reads about the device, from the resolution
 * index, scale, paper geometry, pages per sheet and orientation. MakeGdiInfo sets fixed colour and
 * style data and picks a halftone screen per resolution. It then shrinks the page, offsets and
 * logical resolution for N-up, converts the sizes to millimetres and swaps the axes for landscape.
 * MakeDevInfo reports a 1-bit dither format whose cell side comes from DitherCellSize.
 */
#include "driver/capabilities.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "driver/halftone_patterns.h"
#include "driver/paper_geometry.h"

namespace marvo::driver {

namespace {

constexpr FLONG kGraphicsCaps = 0x70008430;
constexpr ULONG kHalftonePatternSize300 = HT_PATSIZE_6x6_M;
constexpr ULONG kHalftonePatternSize360 = HT_PATSIZE_8x8_M;

COLORINFO DeviceColours() {
  COLORINFO c{};
  c.Red = {6400, 3300, 0};
  c.Green = {3000, 6000, 0};
  c.Blue = {1500, 600, 0};
  c.Cyan = {0, 0, 65534};
  c.Magenta = {0, 0, 0};
  c.Yellow = {0, 0, 0};
  c.AlignmentWhite = {3127, 3290, 10000};
  c.RedGamma = c.GreenGamma = c.BlueGamma = 18000;
  c.MagentaInCyanDye = 712;
  c.YellowInCyanDye = 121;
  c.CyanInMagentaDye = 86;
  c.YellowInMagentaDye = 260;
  c.CyanInYellowDye = 21;
  c.MagentaInYellowDye = 35;
  return c;
}

// Indexes 1 and 2 use the engine's fixed 6x6 and 8x8 patterns. Every other index gets a user
// pattern shared by all three channels: 28 square from Thresholds28 for index 4, else 16 square
// from Thresholds16.
void SetHalftone(GDIINFO& caps, uint32_t resolutionIndex) {
  caps.ulHTOutputFormat = HT_FORMAT_1BPP;
  caps.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
  switch (resolutionIndex) {
    case 1: caps.ulHTPatternSize = kHalftonePatternSize300; return;
    case 2: caps.ulHTPatternSize = kHalftonePatternSize360; return;
    default: {
      const bool fine = resolutionIndex == 4;
      caps.ulHTPatternSize = HT_PATSIZE_USER;
      caps.cxHTPat = caps.cyHTPat = fine ? 28 : 16;
      caps.pHTPatA = caps.pHTPatB = caps.pHTPatC = fine ? Thresholds28() : Thresholds16();
    }
  }
}

LONG Round(double v) { return static_cast<LONG>(std::lround(v)); }

}  // namespace

// Unlisted indexes, including 2, get an 8-pixel cell.
int32_t DitherCellSize(uint32_t resolutionIndex) {
  switch (resolutionIndex) {
    case 4: return 28;
    case 3: return 16;
    case 1: return 6;
    default: return 8;
  }
}

GDIINFO MakeGdiInfo(const CapabilityInput& in) {
  const PaperGeometry& g = in.geometry;
  const int32_t r = ResolutionOf(in.resolutionIndex).x;
  GDIINFO caps{};
  caps.ulVersion = GDI_DRIVER_VERSION;
  caps.ulTechnology = DT_RASPRINTER;
  caps.cBitsPixel = 1;
  caps.cPlanes = 1;
  caps.ulNumColors = 8;
  // Index 4 reports aspect 600 instead of its resolution. The diagonal is aspect * 1414 / 1000, so
  // 300 gives 424.
  const ULONG aspect = in.resolutionIndex == 4 ? 600 : static_cast<ULONG>(r);
  caps.ulAspectX = caps.ulAspectY = aspect;
  caps.ulAspectXY = aspect * 1414 / 1000;
  caps.xStyleStep = caps.yStyleStep = 1;
  caps.denStyleStep = r / 25;
  caps.ulDevicePelsDPI = static_cast<ULONG>(r);
  caps.ciDevice = DeviceColours();
  caps.ulPrimaryOrder = 4;
  SetHalftone(caps, in.resolutionIndex);

  // Logical dpi is the device dpi scaled by the percent, so 600 dpi at 50 % gives 300.
  int64_t logical = int64_t{r} * in.scale / 100;
  LONG width = g.xPhys;
  LONG height = g.yPhys;
  POINTL offset{g.offsetX, g.offsetY};
  SIZEL physical{g.paperPixelsX, g.paperPixelsY};
  // Two-up scales by the two-up page's share of the physical page. Logical dpi takes the larger of
  // the two per-axis results, and offsets and paper size use the larger factor. max(1, ...) keeps
  // a zero page size from dividing by zero.
  if (in.pagesPerSheet == 2) {
    const LogicalPage page = TwoUpPage(g.xPhys, g.yPhys);
    const double fx = double(page.width) / std::max(1, g.xPhys);
    const double fy = double(page.height) / std::max(1, g.yPhys);
    const double f = std::max(fx, fy);
    logical = std::max(Round(logical * fx), Round(logical * fy));
    width = page.width;
    height = page.height;
    offset = {Round(offset.x * f), Round(offset.y * f)};
    physical = {Round(physical.cx * f), Round(physical.cy * f)};
  } else if (in.pagesPerSheet == 4 || in.pagesPerSheet == 9) {
    // Four- and nine-up divide by 2 or 3 per side using integer division, so a 4800-pixel width
    // becomes 2400 or 1600.
    const LONG d = in.pagesPerSheet == 4 ? 2 : 3;
    logical /= d;
    width /= d;
    height /= d;
    offset = {offset.x / d, offset.y / d};
    physical = {physical.cx / d, physical.cy / d};
  }
  const auto millimetres = [&](LONG pixels) {
    // Millimetres are pixels * 25.4 / logical dpi, rounded down, so 2400 pixels at 300 dpi give
    // 203. A logical dpi of zero gives 0.
    return logical > 0 ? static_cast<ULONG>(std::floor(pixels * 25.4 / double(logical))) : 0;
  };
  ULONG widthMm = millimetres(width);
  ULONG heightMm = millimetres(height);
  // At index 4 with a scale above 100, both sizes are further multiplied by scale / 60, so 200 mm
  // at 120 % becomes 400.
  if (in.resolutionIndex == 4 && in.scale > 100) {
    widthMm = widthMm * static_cast<ULONG>(in.scale) / 60;
    heightMm = heightMm * static_cast<ULONG>(in.scale) / 60;
  }
  caps.ulLogPixelsX = caps.ulLogPixelsY = static_cast<ULONG>(logical);
  caps.ulHorzRes = static_cast<ULONG>(width);
  caps.ulVertRes = static_cast<ULONG>(height);
  caps.ulHorzSize = widthMm;
  caps.ulVertSize = heightMm;
  caps.ptlPhysOffset = offset;
  caps.szlPhysSize = physical;
  // Landscape swaps every paired value so that sizes, offsets, densities and aspect follow the
  // turned page.
  if (in.landscape) {
    std::swap(caps.ulHorzRes, caps.ulVertRes);
    std::swap(caps.ulHorzSize, caps.ulVertSize);
    std::swap(caps.ptlPhysOffset.x, caps.ptlPhysOffset.y);
    std::swap(caps.szlPhysSize.cx, caps.szlPhysSize.cy);
    std::swap(caps.ulLogPixelsX, caps.ulLogPixelsY);
    std::swap(caps.ulAspectX, caps.ulAspectY);
  }
  return caps;
}

DEVINFO MakeDevInfo(uint32_t resolutionIndex) {
  DEVINFO info{};
  info.flGraphicsCaps = kGraphicsCaps;
  info.iDitherFormat = BMF_DITHER_1BPP;
  info.cxDither = info.cyDither = static_cast<USHORT>(DitherCellSize(resolutionIndex));
  return info;
}

}  // namespace marvo::driver
