/*
 * Implements the engine's device entry points: device creation and teardown, surface enabling,
 * document, page and band control, escapes, and the drawing calls. Each call first turns the
 * device handle into a DeviceState, and most surface calls stop when the job was cancelled.
 * Drawing aimed at the device surface is redirected to the locked band bitmap, or to the watermark
 * bitmap while a watermark is drawn, with brush origins shifted to the band. Colour sources are
 * halftoned by the driver's copy and strip routines, realized pattern brushes go to the pattern
 * engine, and the rest goes to the engine's Eng functions.
 */
#include "driver/ddi_hooks.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

#include "common/print_settings.h"
#include "driver/band_pipeline.h"
#include "driver/brush_origin.h"
#include "driver/capabilities.h"
#include "driver/device_setup.h"
#include "driver/document.h"
#include "driver/escapes.h"
#include "driver/halftone_blt.h"
#include "driver/pattern_engine.h"
#include "driver/realized_brush.h"
#include "driver/spooler_port.h"
#include "driver/surface_setup.h"
#include "driver/watermark.h"

namespace marvo::driver::hooks {

namespace {

constexpr ULONG kDitherHalftone = 2;  // the engine halftones colours
constexpr ULONG kGlyphBitmaps = 1;

DeviceState* Valid(void* pdev) {
  // A null pointer and a state that fails IsValid both set ERROR_INVALID_HANDLE and return null,
  // so every hook stops early on a bad handle.
  auto* s = static_cast<DeviceState*>(pdev);
  if (!s || !s->IsValid()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return s;
}

// The device state behind a surface, unless the surface is unknown or its job was cancelled.
DeviceState* StateOf(SURFOBJ* so) {
  DeviceState* s = Valid(so ? so->dhpdev : nullptr);
  if (!s) return nullptr;
  // A cancelled job stops the call here with ERROR_PRINT_CANCELLED. EndDoc and Escape call Valid
  // instead, so they still run after cancellation.
  if (EngCheckAbort(so)) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return nullptr;
  }
  return s;
}

// Drawing on the device surface lands on the band bitmap, or on the watermark bitmap while a
// watermark is drawn.
SURFOBJ* Target(DeviceState& s, SURFOBJ* so) {
  // Only the device surface is redirected. Null and other surfaces, such as memory bitmaps used as
  // sources, pass through unchanged.
  if (!so || so->hsurf != s.deviceSurface) return so;
  // When drawingWatermark is set but no watermark surface exists, drawing still goes to the band
  // bitmap.
  return s.drawingWatermark && s.watermarkSurface ? s.watermarkSurface : s.lockedBandSurface;
}

// The drawing that always goes on the band bitmap, watermark or not.
SURFOBJ* Band(DeviceState& s, SURFOBJ* so) {
  // Used by LineTo, PlgBlt, AlphaBlend, GradientFill and TransparentBlt, which never draw on the
  // watermark bitmap.
  return so && so->hsurf == s.deviceSurface ? s.lockedBandSurface : so;
}

// Font flags the engine's glyph path is not to see.
constexpr FLONG kClearedFontTypeFlags = 0x2000 | 0x1000000;

bool IsOneBit(const SURFOBJ* so) { return so->iBitmapFormat == BMF_1BPP; }

// A pattern brush whose raster operation depends on the pattern: bits 7-4 of the code (pattern
// set) differ from bits 3-0 (pattern clear).
bool DrawsPattern(const BRUSHOBJ* brush, ROP4 rop) {
  // Only the low byte of rop is checked. 0xF0 has nibbles F and 0 and so draws the pattern, while
  // 0xAA has A and A and does not.
  return brush && brush->iSolidColor == BRUSH_PATTERN && ((rop >> 4) & 0xF) != (rop & 0xF);
}

// A stroke whose path bounds run from the rectangular clip's top-left corner exactly to its right
// or bottom edge lies on edges the clip leaves out (right and bottom are exclusive): the clip is
// widened by a pixel there so that the stroke's last line of pixels is kept. Null when the clip
// stays as it is.
CLIPOBJ* StrokeClip(PATHOBJ* path, const CLIPOBJ* clip) {
  if (!path || !clip || clip->iDComplexity != DC_RECT) return nullptr;
  RECTFX fx{};
  PATHOBJ_vGetBounds(path, &fx);
  // Path bounds are 28.4 fixed point, so >> 4 gives whole pixels. Left and top below zero are
  // clamped to 0; right and bottom are not.
  const auto pixel = [](FIX v) { return std::max<LONG>(0, v >> 4); };
  const RECTL bounds{pixel(fx.xLeft), pixel(fx.yTop), fx.xRight >> 4, fx.yBottom >> 4};
  const RECTL& c = clip->rclBounds;
  // For example, clip {0,0,100,50} and bounds {0,0,100,20} match on left, top and right, so the
  // wider clip becomes {0,0,101,50}.
  const bool right = bounds.right == c.right, bottom = bounds.bottom == c.bottom;
  if (bounds.left != c.left || bounds.top != c.top || !(right || bottom)) return nullptr;
  // The caller owns the new clip and frees it with EngDeleteClip, as StrokePath does.
  CLIPOBJ* wider = EngCreateClip();
  if (!wider) return nullptr;
  wider->iDComplexity = DC_RECT;
  wider->rclBounds = {c.left, c.top, c.right + (right ? 1 : 0), c.bottom + (bottom ? 1 : 0)};
  return wider;
}

bool IsDeviceBand(const SURFOBJ* so) { return so->iType == STYPE_DEVICE && so->iBitmapFormat == BMF_1BPP; }

void Copy(void* to, ULONG size, const void* from, size_t length) {
  // Copies no more than the caller's buffer size, so a smaller buffer gets a truncated record. A
  // null buffer is skipped.
  if (to) std::memcpy(to, from, std::min<size_t>(size, length));
}

}  // namespace

DHPDEV EnablePDEV(DEVMODEW* devmode, WCHAR*, ULONG patternCount, HSURF* patterns, ULONG capsSize, GDIINFO* caps,
                  ULONG devInfoSize, DEVINFO* devInfo, HDEV, WCHAR* deviceName, HANDLE printer) {
  // nothrow new lets an allocation failure return null with ERROR_NOT_ENOUGH_MEMORY instead of
  // throwing across the engine boundary.
  auto* s = new (std::nothrow) DeviceState();
  if (!s) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  GDIINFO gdiInfo{};
  // A null device name becomes an empty string. The GDIINFO filled here goes to SetUpWatermarks
  // and is later copied out to the engine.
  BuildDeviceState(*s, DevModeBytes(devmode), deviceName ? deviceName : u"", printer, gdiInfo);
  SetUpWatermarks(*s, gdiInfo);
  s->write = WriteThroughSpooler(printer);
  // Two entries, index 0 black and index 1 white, match the 1-bit surface. If the palette cannot
  // be created, the state is freed and device creation fails.
  ULONG palette[] = {0x000000, 0xFFFFFF};
  s->defaultPalette = EngCreatePalette(PAL_INDEXED, 2, palette, 0, 0, 0);
  if (!s->defaultPalette) {
    delete s;
    return nullptr;
  }
  DEVINFO info = MakeDevInfo(s->resolutionIndex);
  info.hpalDefault = s->defaultPalette;
  Copy(caps, capsSize, &gdiInfo, sizeof gdiInfo);
  Copy(devInfo, devInfoSize, &info, sizeof info);
  // Every standard pattern slot is set to null.
  if (patterns) std::fill_n(patterns, patternCount, nullptr);
  return s;
}

void CompletePDEV(DHPDEV pdev, HDEV hdev) {
  // The engine's device handle is stored only when the state is valid.
  if (DeviceState* s = Valid(pdev)) s->engineDevice = hdev;
}

void DisablePDEV(DHPDEV pdev) {
  DeviceState* s = Valid(pdev);
  if (!s) return;
  // The palette handle is deleted before the state that holds it is freed.
  if (s->defaultPalette) EngDeletePalette(s->defaultPalette);
  delete s;
}

BOOL ResetPDEV(DHPDEV oldPdev, DHPDEV newPdev) {
  DeviceState* old = Valid(oldPdev);
  DeviceState* fresh = Valid(newPdev);
  if (!old || !fresh) return 0;
  // Both handles must be valid; otherwise nothing is reset and 0 is returned.
  ResetDevice(*old, *fresh);
  return 1;
}

HSURF EnableSurface(DHPDEV pdev) {
  DeviceState* s = Valid(pdev);
  if (!s) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The band surface is sized from this device's MemoryBudget.
  return EnableBandSurface(*s, MemoryBudget(*s));
}

void DisableSurface(DHPDEV pdev) {
  if (DeviceState* s = Valid(pdev)) DisableBandSurface(*s);
}

BOOL StartDoc(SURFOBJ* so, WCHAR* docName, DWORD) {
  DeviceState* s = StateOf(so);
  if (!s) return 0;
  StartDocument(*s, docName ? std::u16string_view(docName) : std::u16string_view());
  return 1;
}

BOOL EndDoc(SURFOBJ* so, FLONG flags) {
  DeviceState* s = Valid(so ? so->dhpdev : nullptr);
  if (!s) return 0;
  // The document counts as cancelled if the job was aborted or the engine passed ED_ABORTDOC.
  // EndDocument still runs in that case, and the cancel error is set after it returns.
  const bool cancelled = EngCheckAbort(so) || (flags & ED_ABORTDOC);
  const bool ok = EndDocument(*s, cancelled);
  if (cancelled) SetLastError(ERROR_PRINT_CANCELLED);
  return ok ? 1 : 0;
}

BOOL StartPage(SURFOBJ* so) {
  DeviceState* s = StateOf(so);
  return s && driver::StartPage(*s) ? 1 : 0;
}

BOOL SendPage(SURFOBJ* so) {
  DeviceState* s = StateOf(so);
  return s && driver::SendPage(*s) ? 1 : 0;
}

BOOL StartBanding(SURFOBJ* so, POINTL* origin) {
  DeviceState* s = StateOf(so);
  // Only a 1-bit device surface is banded. The first band's origin is copied into the engine's
  // POINTL.
  if (!s || !origin || !IsDeviceBand(so)) return 0;
  const BandOrigin first = driver::StartBanding(*s);
  *origin = {first.x, first.y};
  return 1;
}

BOOL NextBand(SURFOBJ* so, POINTL* origin) {
  DeviceState* s = StateOf(so);
  if (!s || !origin || !IsDeviceBand(so)) return 0;
  BandOrigin next{};
  // next starts at {0, 0} and is copied out even when NextBand fails, so the engine always
  // receives a defined point.
  const bool ok = driver::NextBand(*s, next);
  *origin = {next.x, next.y};
  return ok ? 1 : 0;
}

BOOL QueryPerBandInfo(SURFOBJ* so, PERBANDINFO* info) {
  DeviceState* s = StateOf(so);
  if (!s || !info) return 0;
  // No band is repeated. The band size and the resolution the engine is to use come from the state
  // for the current band.
  info->bRepeatThisBand = 0;
  info->szlBand = {s->currentBandWidth, s->currentBandHeight};
  info->ulHorzRes = static_cast<ULONG>(s->reportedXResolution);
  info->ulVertRes = static_cast<ULONG>(s->reportedYResolution);
  return 1;
}

ULONG Escape(SURFOBJ* so, ULONG code, ULONG inSize, void* in, ULONG outSize, void* out) {
  DeviceState* s = Valid(so ? so->dhpdev : nullptr);
  if (!s) return 0;
  // A null buffer becomes an empty span whatever size was passed. Abort is passed along as a flag
  // rather than stopping the call.
  const std::span<const uint8_t> input(static_cast<const uint8_t*>(in), in ? inSize : 0);
  const std::span<uint8_t> output(static_cast<uint8_t*>(out), out ? outSize : 0);
  return driver::Escape(*s, code, input, output, EngCheckAbort(so) != 0);
}

// Both answers are fixed for every call, whatever the arguments.
ULONG DitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return kDitherHalftone; }
ULONG GetGlyphMode(DHPDEV, FONTOBJ*) { return kGlyphBitmaps; }

BOOL BitBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* trgRect,
            POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  DeviceState* s = StateOf(trg);
  if (!s) return 0;
  SURFOBJ* target = Target(*s, trg);
  // A source of more than one bit per pixel, given a target rectangle and a source point, is
  // halftoned by the driver rather than the engine.
  if (src && !IsOneBit(src) && trgRect && srcPoint) {
    // A source copy with a mask goes through the strips too, which honour the mask.
    if (rop4 == ROP4_SRCCOPY || (rop4 == 0xCCAA && !mask)) {
      return HalftoneCopy(*s, target, src, clip, xlate, *trgRect, *srcPoint);
    }
    return HalftoneStrips(*s, target, src, mask, clip, xlate, *trgRect, *srcPoint, maskPoint, brush,
                          BandBrushOrigin(*s, brushOrigin), rop4);
  }
  // PatternBlt is used only when there is no source, the rop depends on the pattern, the pattern
  // engine accepts the rop, and the brush was realized by this driver. Otherwise the call falls
  // through to EngBitBlt.
  if (!src && trgRect && DrawsPattern(brush, rop4) && IsPatternOperation(rop4)) {
    if (const RealizedBrush* realized = RealizedBrushOf(brush)) {
      // The origin is folded into the realized tile's width and height, for example 32 x 32.
      const POINTL origin = PatternOrigin(*s, brushOrigin, realized->width, realized->height);
      return PatternBlt(*s, target, clip, *trgRect, *realized, origin, rop4);
    }
  }
  POINTL origin = BandBrushOrigin(*s, brushOrigin);
  // Both target and source are redirected, so a blt that reads the device surface reads the band
  // or watermark bitmap.
  return EngBitBlt(target, Target(*s, src), mask, clip, xlate, trgRect, srcPoint, maskPoint, brush, &origin, rop4);
}

BOOL CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, POINTL* srcPoint) {
  DeviceState* s = StateOf(dst);
  if (!s) return 0;
  if (src && !IsOneBit(src) && dstRect && srcPoint) {
    return HalftoneCopy(*s, Target(*s, dst), src, clip, xlate, *dstRect, *srcPoint);
  }
  return EngCopyBits(Target(*s, dst), Target(*s, src), clip, xlate, dstRect, srcPoint);
}

BOOL RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, ULONG hatch) {
  DeviceState* s = StateOf(target);
  return s && driver::RealizeBrush(*s, brush, pattern, mask, xlate, hatch) ? 1 : 0;
}

BOOL StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
                POINTL* brushOrigin, RECTL* dstRect, RECTL* srcRect, POINTL* maskPoint, ULONG mode) {
  DeviceState* s = StateOf(dst);
  if (!s) return 0;
  // Any colour source is forced to HALFTONE stretching, whatever mode the caller asked for.
  if (src && !IsOneBit(src)) mode = HALFTONE;
  POINTL origin = BandBrushOrigin(*s, brushOrigin);
  return EngStretchBlt(Target(*s, dst), Target(*s, src), mask, clip, xlate, ca, &origin, dstRect, srcRect, maskPoint,
                       mode);
}

BOOL Paint(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
  DeviceState* s = StateOf(so);
  if (!s) return 0;
  POINTL origin = BandBrushOrigin(*s, brushOrigin);
  return EngPaint(Target(*s, so), clip, brush, &origin, mix);
}

BOOL StrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL* brushOrigin,
                LINEATTRS* line, MIX mix) {
  DeviceState* s = StateOf(so);
  if (!s) return 0;
  POINTL origin = BandBrushOrigin(*s, brushOrigin);
  // A widened clip from StrokeClip is used for this stroke only and deleted right after it.
  CLIPOBJ* wider = StrokeClip(path, clip);
  const BOOL ok = EngStrokePath(Target(*s, so), path, wider ? wider : clip, xform, brush, &origin, line, mix);
  if (wider) EngDeleteClip(wider);
  return ok;
}

BOOL FillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
              FLONG options) {
  DeviceState* s = StateOf(so);
  if (!s) return 0;
  POINTL origin = BandBrushOrigin(*s, brushOrigin);
  return EngFillPath(Target(*s, so), path, clip, brush, &origin, mix, options);
}

BOOL StrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke, LINEATTRS* line,
                       BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) {
  DeviceState* s = StateOf(so);
  if (!s) return 0;
  POINTL origin = BandBrushOrigin(*s, brushOrigin);
  return EngStrokeAndFillPath(Target(*s, so), path, clip, xform, stroke, line, fill, &origin, mix, options);
}

BOOL LineTo(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds, MIX mix) {
  DeviceState* s = StateOf(so);
  // Lines skip the watermark redirection and always land on the band bitmap.
  return s && EngLineTo(Band(*s, so), clip, brush, x1, y1, x2, y2, bounds, mix);
}

BOOL TextOut(SURFOBJ* so, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaqueRect,
             BRUSHOBJ* fore, BRUSHOBJ* opaque, POINTL* brushOrigin, MIX mix) {
  DeviceState* s = StateOf(so);
  if (!s) return 0;
  // The flags are cleared on the caller's FONTOBJ itself, so the change remains after the call.
  if (font) font->flFontType &= ~kClearedFontTypeFlags;
  POINTL origin = BandBrushOrigin(*s, brushOrigin);
  return EngTextOut(Target(*s, so), text, font, clip, extra, opaqueRect, fore, opaque, &origin, mix);
}

BOOL PlgBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
            POINTL* brushOrigin, POINTFIX* corners, RECTL* srcRect, POINTL* maskPoint, ULONG mode) {
  DeviceState* s = StateOf(trg);
  if (!s) return 0;
  POINTL origin = BandBrushOrigin(*s, brushOrigin);
  // Only the target is redirected here; the source is passed through unchanged, as in AlphaBlend
  // and TransparentBlt.
  return EngPlgBlt(Band(*s, trg), src, mask, clip, xlate, ca, &origin, corners, srcRect, maskPoint, mode);
}

BOOL AlphaBlend(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, RECTL* srcRect,
                BLENDOBJ* blend) {
  DeviceState* s = StateOf(dst);
  return s && EngAlphaBlend(Band(*s, dst), src, clip, xlate, dstRect, srcRect, blend);
}

BOOL GradientFill(SURFOBJ* so, CLIPOBJ* clip, XLATEOBJ* xlate, TRIVERTEX* vertices, ULONG vertexCount, void* mesh,
                  ULONG meshCount, RECTL* extents, POINTL* ditherOrigin, ULONG mode) {
  DeviceState* s = StateOf(so);
  if (!s) return 0;
  // The dither origin is moved to the band in the same way as a brush origin.
  POINTL origin = BandBrushOrigin(*s, ditherOrigin);
  return EngGradientFill(Band(*s, so), clip, xlate, vertices, vertexCount, mesh, meshCount, extents, &origin, mode);
}

BOOL TransparentBlt(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, RECTL* srcRect,
                    ULONG transparentColour, ULONG reserved) {
  DeviceState* s = StateOf(dst);
  return s && EngTransparentBlt(Band(*s, dst), src, clip, xlate, dstRect, srcRect, transparentColour, reserved);
}

}  // namespace marvo::driver::hooks
