/*
 * Declares the entry points the graphics engine calls on this driver, which driver_entry.cpp lists
 * in its hook table with their engine indices and wraps in the entry guard. They fall into three
 * groups: the device's lifetime (enabling and disabling the device and its surface, and a reset),
 * the document, page and band flow, and the drawing calls.
 */
#pragma once
// The hooks of the rendering library in the shapes the engine calls them. Each finds its device
// state through the surface it is given, refuses an unknown one (ERROR_INVALID_HANDLE) and fails
// once the job was cancelled.
#include "platform/gdi/ddi.h"

namespace marvo::driver::hooks {

// Returns the driver's handle for the new device; the DHPDEV parameters of the hooks below take
// the handle this returns.
DHPDEV EnablePDEV(DEVMODEW* devmode, WCHAR* logAddress, ULONG patternCount, HSURF* patterns, ULONG capsSize,
                  GDIINFO* caps, ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev, WCHAR* deviceName, HANDLE printer);
void CompletePDEV(DHPDEV pdev, HDEV hdev);
void DisablePDEV(DHPDEV pdev);
BOOL ResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);
HSURF EnableSurface(DHPDEV pdev);
void DisableSurface(DHPDEV pdev);

// The document name arrives here; StartDocument in document.h chooses the job kind from that name.
BOOL StartDoc(SURFOBJ* so, WCHAR* docName, DWORD jobId);
BOOL EndDoc(SURFOBJ* so, FLONG flags);
BOOL StartPage(SURFOBJ* so);
BOOL SendPage(SURFOBJ* so);
BOOL StartBanding(SURFOBJ* so, POINTL* origin);
BOOL NextBand(SURFOBJ* so, POINTL* origin);
BOOL QueryPerBandInfo(SURFOBJ* so, PERBANDINFO* info);
ULONG Escape(SURFOBJ* so, ULONG code, ULONG inSize, void* in, ULONG outSize, void* out);

// Unlike the surface hooks, DitherColor and GetGlyphMode are handed the device handle directly,
// not a surface.
ULONG DitherColor(DHPDEV pdev, ULONG mode, ULONG rgb, ULONG* dither);
ULONG GetGlyphMode(DHPDEV pdev, FONTOBJ* font);
BOOL BitBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* trgRect,
            POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, ULONG hatch);
BOOL CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, POINTL* srcPoint);
BOOL StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
                POINTL* brushOrigin, RECTL* dstRect, RECTL* srcRect, POINTL* maskPoint, ULONG mode);

BOOL Paint(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);
BOOL StrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL* brushOrigin,
                LINEATTRS* line, MIX mix);
BOOL FillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
              FLONG options);
BOOL StrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke, LINEATTRS* line,
                       BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options);
BOOL LineTo(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds, MIX mix);
BOOL TextOut(SURFOBJ* so, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaqueRect,
             BRUSHOBJ* fore, BRUSHOBJ* opaque, POINTL* brushOrigin, MIX mix);
BOOL PlgBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
            POINTL* brushOrigin, POINTFIX* corners, RECTL* srcRect, POINTL* maskPoint, ULONG mode);
BOOL AlphaBlend(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, RECTL* srcRect,
                BLENDOBJ* blend);
// `mesh` is untyped and counted by `meshCount`; `mode` says whether its elements are rectangles or
// triangles, as in the engine's gradient convention.
BOOL GradientFill(SURFOBJ* so, CLIPOBJ* clip, XLATEOBJ* xlate, TRIVERTEX* vertices, ULONG vertexCount, void* mesh,
                  ULONG meshCount, RECTL* extents, POINTL* ditherOrigin, ULONG mode);
BOOL TransparentBlt(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, RECTL* srcRect,
                    ULONG transparentColour, ULONG reserved);

}  // namespace marvo::driver::hooks
