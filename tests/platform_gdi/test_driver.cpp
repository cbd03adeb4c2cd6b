// The test rendering library (see test_driver.h).
#include "tests/platform_gdi/test_driver.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace marvo::test {
namespace {

// A 4 x 4 ordered screen: thresholds 8, 24, ... 248.
BYTE g_screen[16] = {8, 136, 40, 168, 200, 72, 232, 104, 56, 184, 24, 152, 248, 120, 216, 88};

// The one log shared by every device the library creates. Tests reach it through TestDriverLogOf
// and reset it between tests, so within a test the counts add up across all devices.
TestDriverLog g_log;

// One band of the page in page coordinates: origin is its top-left page pixel, and size is its
// extent, already shortened at the page's far edge.
struct Band {
  POINTL origin;
  SIZEL size;
};

// Per-device state returned to the engine as the DHPDEV. bands is rebuilt at each StartPage and
// current indexes it, so both are only meaningful between StartPage and the page's last band.
struct Pdev {
  TestDriverConfig config;
  HDEV hdev = nullptr;
  HSURF bitmap = nullptr;
  // The bitmap stays locked from EnableSurface to DisableSurface. Every drawing hook renders into
  // it instead of into the surface the engine passes.
  SURFOBJ* bandSo = nullptr;
  // This is the surface handed to the engine: a separate hooked device surface, or bitmap itself
  // when nothing is hooked.
  HSURF device = nullptr;
  std::vector<Band> bands;
  size_t current = 0;
  // One black count per page pixel, row-major with pageWidth cells per row.
  std::vector<uint8_t> page;
};

// The engine keeps the device's DHPDEV in the surface's dhpdev once the surface is associated with
// this device. A null surface gives null.
Pdev* PdevOf(SURFOBJ* so) { return so ? static_cast<Pdev*>(so->dhpdev) : nullptr; }

// Sets every bit up to cjBits. In this 1-bit format a set bit is white, since FlushBand counts
// clear bits as black, so each band starts blank.
void ClearBand(Pdev* p) { std::memset(p->bandSo->pvBits, 0xFF, p->bandSo->cjBits); }

// Adds the band's black pixels to the page's counts.
void FlushBand(Pdev* p, const Band& band) {
  const auto& c = p->config;
  for (LONG y = 0; y < band.size.cy; ++y) {
    // Rows are read through pvScan0 and lDelta, so the stride padding chosen in EnableSurface is
    // respected. Bitmap row y is page row band.origin.y + y.
    const BYTE* line = static_cast<const BYTE*>(p->bandSo->pvScan0) + y * p->bandSo->lDelta;
    for (LONG x = 0; x < band.size.cx; ++x) {
      const LONG px = band.origin.x + x, py = band.origin.y + y;
      // Pixels beyond the page are not counted, which keeps the index inside the pageWidth x
      // pageHeight buffer.
      if (px >= c.pageWidth || py >= c.pageHeight) continue;
      // Pixel x lives in byte x >> 3, most significant bit first: x = 10 reads byte 1 shifted
      // right by 5. A clear bit adds one to its page pixel, so a pixel blackened in two flushes
      // counts 2.
      if (!((line[x >> 3] >> (7 - (x & 7))) & 1)) ++p->page[static_cast<size_t>(py) * c.pageWidth + px];
    }
  }
}

// Cuts the page into strips of bandWidth (vertical) or bandHeight (horizontal), and the last strip
// gets what is left. For the default 150-high page with bandHeight 70, the origins are y = 0, 70,
// 140 and the heights are 70, 70, 10.
std::vector<Band> BandsOf(const TestDriverConfig& c) {
  std::vector<Band> bands;
  if (c.vertical) {
    for (LONG x = 0; x < c.pageWidth; x += c.bandWidth) {
      bands.push_back({{x, 0}, {std::min(c.bandWidth, c.pageWidth - x), c.pageHeight}});
    }
  } else {
    for (LONG y = 0; y < c.pageHeight; y += c.bandHeight) {
      bands.push_back({{0, y}, {c.pageWidth, std::min(c.bandHeight, c.pageHeight - y)}});
    }
  }
  // Reversing changes only the order. Each band keeps its origin and size, so the page is drawn
  // from its last band back to its first.
  if (c.backwards) std::reverse(bands.begin(), bands.end());
  return bands;
}

// The brush origin in the band, so the screen and 8 x 8 patterns run on across bands: the page's
// origin moved by the band, modulo a cell both tile.
POINTL BandBrushOrigin(const Pdev* p, const POINTL* caller) {
  // Without banding the surface is the whole page, so the caller's origin, or zero, is used
  // unchanged.
  if (p->config.noBanding) return caller ? *caller : POINTL{0, 0};
  const Band& band = p->bands[p->current];
  // d is a period after which both the half-tone screen and 8 x 8 patterns repeat. With the
  // default screen of 4 it is 8, while a screen of 3 would give 24.
  const LONG d = std::lcm(p->config.screenSize, 8);
  const LONG x = band.origin.x + (caller ? caller->x : 0), y = band.origin.y + (caller ? caller->y : 0);
  // Shifting the pattern by the band's page origin makes band pixel 0 take the pattern of that
  // page pixel. For a band at y = 70 with no caller origin and d = 8, 70 % 8 = 6 and the origin y
  // is -6.
  return {-(x % d), -(y % d)};
}

DHPDEV EnablePDEV(DEVMODEW* devmode, WCHAR*, ULONG, HSURF*, ULONG capsSize, GDIINFO* caps, ULONG infoSize,
                  DEVINFO* info, HDEV, WCHAR*, HANDLE) {
  ++g_log.enablePdev;
  auto* p = new Pdev();
  // Copies the configuration from kConfigAt bytes into the record (see TestSettings), so the
  // record must reach at least that far. Only the tag is validated.
  std::memcpy(&p->config, reinterpret_cast<const BYTE*>(devmode) + kConfigAt, sizeof p->config);
  // A wrong tag, or caps or info buffers smaller than their structures, frees the Pdev and fails
  // before anything is written to the outputs.
  if (std::memcmp(p->config.tag, "TDRV", 4) != 0 || capsSize < sizeof(GDIINFO) || infoSize < sizeof(DEVINFO)) {
    delete p;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  *caps = {};
  caps->ulVersion = GDI_DRIVER_VERSION;
  caps->ulTechnology = DT_RASPRINTER;
  // The page size in pixels is the configured page, reported at 600 dots per inch in both
  // directions.
  caps->ulHorzRes = p->config.pageWidth;
  caps->ulVertRes = p->config.pageHeight;
  caps->ulLogPixelsX = caps->ulLogPixelsY = 600;
  caps->cBitsPixel = caps->cPlanes = 1;
  // The printable area starts 10 pixels in and 12 down, inside a physical page 20 pixels wider and
  // 24 taller, so the margins are equal on opposite sides.
  caps->ptlPhysOffset = {10, 12};
  caps->szlPhysSize = {p->config.pageWidth + 20, p->config.pageHeight + 24};
  // Reports a user-supplied 4 x 4 half-tone screen, g_screen, for all three planes, matching the 4
  // x 4 dither size in DEVINFO.
  caps->ulHTPatternSize = HT_PATSIZE_USER;
  caps->cxHTPat = caps->cyHTPat = 4;
  caps->pHTPatA = caps->pHTPatB = caps->pHTPatC = g_screen;
  *info = {};
  info->cxDither = info->cyDither = 4;
  // The engine holds this Pdev until DisablePDEV deletes it.
  return p;
}

// EnableSurface uses this handle to associate its surfaces, so CompletePDEV has to run first.
void CompletePDEV(DHPDEV pdev, HDEV hdev) { static_cast<Pdev*>(pdev)->hdev = hdev; }

void DisablePDEV(DHPDEV pdev) {
  ++g_log.disablePdev;
  delete static_cast<Pdev*>(pdev);
}

HSURF EnableSurface(DHPDEV pdev) {
  ++g_log.enableSurface;
  auto* p = static_cast<Pdev*>(pdev);
  const auto& c = p->config;
  // The surface covers the whole page without banding. Otherwise it covers one full-size band:
  // bandWidth x pageHeight for vertical strips, pageWidth x bandHeight for horizontal ones.
  const SIZEL size = c.noBanding ? SIZEL{c.pageWidth, c.pageHeight}
                     : c.vertical ? SIZEL{c.bandWidth, c.pageHeight}
                                  : SIZEL{c.pageWidth, c.bandHeight};
  // Rows are padded to whole 32-bit words: 200 pixels gives (200 + 31) / 32 = 7 words, which is 28
  // bytes.
  const LONG stride = (size.cx + 31) / 32 * 4;
  p->bitmap = EngCreateBitmap(size, stride, BMF_1BPP, BMF_TOPDOWN, nullptr);
  if (!p->bitmap) return nullptr;
  // The bitmap is locked once here and kept locked, so the hooks and FlushBand reach its bits
  // without locking on each call.
  p->bandSo = EngLockSurface(p->bitmap);
  EngAssociateSurface(p->bitmap, p->hdev, 0);
  ClearBand(p);
  // A hooked device surface has no bits of its own. The engine sends the listed drawing calls to
  // this library, which renders them into bitmap. Unhooked, the engine draws straight into bitmap.
  if (c.hooked) {
    p->device = EngCreateDeviceSurface(p, size, BMF_1BPP);
    EngAssociateSurface(p->device, p->hdev,
                        HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_COPYBITS | HOOK_STROKEPATH | HOOK_FILLPATH |
                            HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_TEXTOUT);
  } else {
    p->device = p->bitmap;
  }
  // Marking the surface as banding makes the engine drive StartBanding, QueryPerBandInfo and
  // NextBand for each page instead of drawing once and calling SendPage.
  if (!c.noBanding) EngMarkBandingSurface(p->device);
  return p->device;
}

void DisableSurface(DHPDEV pdev) {
  ++g_log.disableSurface;
  auto* p = static_cast<Pdev*>(pdev);
  // The device surface is deleted only when it is distinct from bitmap, so the unhooked case does
  // not delete bitmap twice.
  if (p->device && p->device != p->bitmap) EngDeleteSurface(p->device);
  if (p->bitmap) {
    EngUnlockSurface(p->bandSo);
    EngDeleteSurface(p->bitmap);
  }
  // Clearing both handles makes a repeated DisableSurface do nothing.
  p->device = p->bitmap = nullptr;
}

BOOL ResetPDEV(DHPDEV, DHPDEV) {
  ++g_log.resetPdev;
  return 1;
}

BOOL StartDoc(SURFOBJ*, WCHAR* name, DWORD jobId) {
  ++g_log.startDoc;
  // The document name and job id are kept from the most recent StartDoc only.
  g_log.docName = name;
  g_log.jobId = jobId;
  return 1;
}

BOOL EndDoc(SURFOBJ*, FLONG flags) {
  ++g_log.endDoc;
  g_log.endDocFlags = flags;
  return 1;
}

BOOL StartPage(SURFOBJ* so) {
  // A pending abort fails the page before it is counted or any page state is reset.
  if (EngCheckAbort(so)) return 0;
  ++g_log.startPage;
  Pdev* p = PdevOf(so);
  // One zeroed cell per page pixel: 200 x 150 = 30000 by default.
  p->page.assign(static_cast<size_t>(p->config.pageWidth) * p->config.pageHeight, 0);
  // The bands are rebuilt for every page, so each page starts again at the first band in drawing
  // order.
  p->bands = BandsOf(p->config);
  p->current = 0;
  ClearBand(p);
  return 1;
}

BOOL SendPage(SURFOBJ* so) {
  ++g_log.sendPage;
  Pdev* p = PdevOf(so);
  // In the one-pass layout the bitmap is page-sized, so the whole page is flushed as a single
  // band. Then a copy of the counts is logged.
  FlushBand(p, {{0, 0}, {p->config.pageWidth, p->config.pageHeight}});
  g_log.pages.push_back(p->page);
  return 1;
}

BOOL StartBanding(SURFOBJ* so, POINTL* origin) {
  ++g_log.startBanding;
  Pdev* p = PdevOf(so);
  // Rewinds to the first band. The engine is given that band's page origin, and each origin handed
  // out is also logged.
  p->current = 0;
  *origin = p->bands.front().origin;
  g_log.origins.push_back(*origin);
  return 1;
}

BOOL QueryPerBandInfo(SURFOBJ* so, PERBANDINFO* info) {
  Pdev* p = PdevOf(so);
  // No band is ever repeated. The reported size is the current band's own, which for the last band
  // can be smaller than the bitmap.
  info->bRepeatThisBand = 0;
  info->szlBand = p->bands[p->current].size;
  return 1;
}

BOOL NextBand(SURFOBJ* so, POINTL* origin) {
  ++g_log.nextBand;
  Pdev* p = PdevOf(so);
  // The band is counted before ClearBand wipes it for the next one; swapping the two lines would
  // lose the band.
  FlushBand(p, p->bands[p->current]);
  ClearBand(p);
  // After the last band the page is complete: its counts are logged, and the origin (-1, -1) tells
  // the engine the page has no more bands.
  if (++p->current == p->bands.size()) {
    g_log.pages.push_back(p->page);
    *origin = {-1, -1};
    return 1;
  }
  *origin = p->bands[p->current].origin;
  g_log.origins.push_back(*origin);
  return 1;
}

BOOL CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, POINTL* srcPoint) {
  Pdev* p = PdevOf(dst);
  // Unlike the vector hooks, the blits fail on a pending abort before counting the call.
  if (EngCheckAbort(dst)) return 0;
  ++g_log.copyBits;
  // Renders into the band bitmap, not into dst, because the hooked surface has no bits.
  return EngCopyBits(p->bandSo, src, clip, xlate, dstRect, srcPoint);
}

BOOL StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
                POINTL* brushOrigin, RECTL* dstRect, RECTL* srcRect, POINTL* maskPoint, ULONG mode) {
  Pdev* p = PdevOf(dst);
  if (EngCheckAbort(dst)) return 0;
  ++g_log.stretchBlt;
  // The brush origin is moved into band coordinates so that half-tones and patterns meet
  // seamlessly at band edges.
  POINTL origin = BandBrushOrigin(p, brushOrigin);
  return EngStretchBlt(p->bandSo, src, mask, clip, xlate, ca, &origin, dstRect, srcRect, maskPoint, mode);
}

BOOL BitBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* trgRect,
            POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  Pdev* p = PdevOf(trg);
  if (EngCheckAbort(trg)) return 0;
  ++g_log.bitBlt;
  POINTL origin = BandBrushOrigin(p, brushOrigin);
  return EngBitBlt(p->bandSo, src, mask, clip, xlate, trgRect, srcPoint, maskPoint, brush, &origin, rop4);
}

// The vector hooks draw through the engine on the band bitmap, as the real library does.
BOOL StrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL* brushOrigin,
                LINEATTRS* line, MIX mix) {
  Pdev* p = PdevOf(so);
  ++g_log.vector;
  POINTL origin = BandBrushOrigin(p, brushOrigin);
  return EngStrokePath(p->bandSo, path, clip, xform, brush, &origin, line, mix);
}

BOOL FillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
              FLONG options) {
  Pdev* p = PdevOf(so);
  ++g_log.vector;
  POINTL origin = BandBrushOrigin(p, brushOrigin);
  return EngFillPath(p->bandSo, path, clip, brush, &origin, mix, options);
}

BOOL StrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                       LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) {
  Pdev* p = PdevOf(so);
  ++g_log.vector;
  POINTL origin = BandBrushOrigin(p, brushOrigin);
  return EngStrokeAndFillPath(p->bandSo, path, clip, xform, stroke, line, fill, &origin, mix, options);
}

BOOL LineTo(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds,
            MIX mix) {
  ++g_log.vector;
  // EngLineTo takes no brush origin, so the call is forwarded unchanged.
  return EngLineTo(PdevOf(so)->bandSo, clip, brush, x1, y1, x2, y2, bounds, mix);
}

BOOL TextOut(SURFOBJ* so, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaqueRect,
             BRUSHOBJ* fore, BRUSHOBJ* opaque, POINTL* brushOrigin, MIX mix) {
  Pdev* p = PdevOf(so);
  ++g_log.vector;
  POINTL origin = BandBrushOrigin(p, brushOrigin);
  return EngTextOut(p->bandSo, text, font, clip, extra, opaqueRect, fore, opaque, &origin, mix);
}

ULONG Escape(SURFOBJ*, ULONG code, ULONG inSize, void*, ULONG outSize, void* out) {
  ++g_log.escape;
  // Writing a fixed first byte and returning code + inSize lets a test see both that the values
  // arrived and that the output buffer was filled: code 7 with 3 input bytes returns 10.
  if (out && outSize > 0) static_cast<BYTE*>(out)[0] = 0x5A;
  return code + inSize;
}

// This table is handed to the engine by DrvEnableDriver. Each DDI index is paired with its
// function, cast to the generic PFN.
DRVFN g_hooks[] = {
    {INDEX_DrvEnablePDEV, reinterpret_cast<PFN>(&EnablePDEV)},
    {INDEX_DrvCompletePDEV, reinterpret_cast<PFN>(&CompletePDEV)},
    {INDEX_DrvDisablePDEV, reinterpret_cast<PFN>(&DisablePDEV)},
    {INDEX_DrvEnableSurface, reinterpret_cast<PFN>(&EnableSurface)},
    {INDEX_DrvDisableSurface, reinterpret_cast<PFN>(&DisableSurface)},
    {INDEX_DrvResetPDEV, reinterpret_cast<PFN>(&ResetPDEV)},
    {INDEX_DrvStartDoc, reinterpret_cast<PFN>(&StartDoc)},
    {INDEX_DrvEndDoc, reinterpret_cast<PFN>(&EndDoc)},
    {INDEX_DrvStartPage, reinterpret_cast<PFN>(&StartPage)},
    {INDEX_DrvSendPage, reinterpret_cast<PFN>(&SendPage)},
    {INDEX_DrvStartBanding, reinterpret_cast<PFN>(&StartBanding)},
    {INDEX_DrvNextBand, reinterpret_cast<PFN>(&NextBand)},
    {INDEX_DrvQueryPerBandInfo, reinterpret_cast<PFN>(&QueryPerBandInfo)},
    {INDEX_DrvCopyBits, reinterpret_cast<PFN>(&CopyBits)},
    {INDEX_DrvStretchBlt, reinterpret_cast<PFN>(&StretchBlt)},
    {INDEX_DrvBitBlt, reinterpret_cast<PFN>(&BitBlt)},
    {INDEX_DrvEscape, reinterpret_cast<PFN>(&Escape)},
    {INDEX_DrvStrokePath, reinterpret_cast<PFN>(&StrokePath)},
    {INDEX_DrvFillPath, reinterpret_cast<PFN>(&FillPath)},
    {INDEX_DrvStrokeAndFillPath, reinterpret_cast<PFN>(&StrokeAndFillPath)},
    {INDEX_DrvLineTo, reinterpret_cast<PFN>(&LineTo)},
    {INDEX_DrvTextOut, reinterpret_cast<PFN>(&TextOut)},
};

}  // namespace
}  // namespace marvo::test

extern "C" {

__attribute__((visibility("default"))) BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  // The call is refused when the engine is older than ENGINE_VERSION or the DRVENABLEDATA buffer
  // is too small.
  if (engineVersion < ENGINE_VERSION || size < sizeof(DRVENABLEDATA)) return 0;
  data->iDriverVersion = DDI_DRIVER_VERSION;
  // The count is taken from the array itself, so adding a table entry needs no other change.
  data->c = sizeof marvo::test::g_hooks / sizeof marvo::test::g_hooks[0];
  data->pdrvfn = marvo::test::g_hooks;
  return 1;
}

__attribute__((visibility("default"))) void DrvDisableDriver() {}

// C linkage keeps the name unmangled so the fixture can find it with dlsym. It returns the address
// of the one static log.
__attribute__((visibility("default"))) marvo::test::TestDriverLog* TestDriverLogOf() { return &marvo::test::g_log; }

}  // extern "C"
