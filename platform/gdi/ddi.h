#pragma once
// The printer-driver interface between the graphics engine and a rendering library: the objects
// the engine hands to the driver's hooks (surfaces, clip, brush, colour translation, paths), the
// records the driver fills for the engine (device capabilities, device information, hook table),
// and the engine services a driver calls. Everything here is plain C layout so that a rendering
// library loaded with dlopen and the engine agree on it.
//
// Conventions of this engine:
// - 1-bit bitmaps are top-down, the most significant bit of a byte is the leftmost pixel and
//   lines are a multiple of 4 bytes long. Pixel value 0 is palette entry 0, 1 is entry 1; the
//   printer's palette is black then white, so 1 is white.
// - 8-bit sources are grey levels (0 black .. 255 white) unless a colour translation gives them a
//   palette; 24-bit sources are B, G, R bytes; 32-bit sources are B, G, R, unused.
// - Raster operations: a ROP3 is the truth table of a function of pattern P, source S and
//   destination D, bit (P << 2 | S << 1 | D) holding the result (P = 0xF0, S = 0xCC, D = 0xAA).
//   A ROP4 holds the foreground ROP3 in its low byte (used where the mask is 1, and everywhere
//   when no mask is given) and the background ROP3 in its next byte (where the mask is 0).
#include <cstddef>
#include <cstdint>

#include "base/last_error.h"

using BYTE = uint8_t;
using USHORT = uint16_t;
using ULONG = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using BOOL = int32_t;
using DWORD = uint32_t;
using FLONG = uint32_t;
using ROP4 = uint32_t;
using MIX = uint32_t;
using FIX = int32_t;  // 28.4 fixed point
using WCHAR = char16_t;
using HANDLE = void*;
using PFN = void (*)();

struct POINTL {
  LONG x;
  LONG y;
};
struct RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
struct SIZEL {
  LONG cx;
  LONG cy;
};
struct POINTFIX {
  FIX x;
  FIX y;
};
struct RECTFX {
  FIX xLeft;
  FIX yTop;
  FIX xRight;
  FIX yBottom;
};

// Handles. A surface handle names an engine bitmap or a device surface; a device handle names
// the engine's record of one enabled device; the driver's own records travel as opaque pointers.
struct EngineSurfaceTag;
struct EngineDeviceTag;
struct EnginePaletteTag;
using HSURF = EngineSurfaceTag*;
using HBITMAP = HSURF;
using HDEV = EngineDeviceTag*;
using HPALETTE = EnginePaletteTag*;
using DHPDEV = void*;  // the driver's device state
using DHSURF = void*;  // the driver's record of a device surface

// The settings record the driver is enabled with (the print settings record). The engine only
// copies it; its layout belongs to the settings module.
struct DEVMODEW;

// ---- Surfaces ----

constexpr ULONG BMF_1BPP = 1;
constexpr ULONG BMF_4BPP = 2;
constexpr ULONG BMF_8BPP = 3;
constexpr ULONG BMF_16BPP = 4;
constexpr ULONG BMF_24BPP = 5;
constexpr ULONG BMF_32BPP = 6;

// Bitmap flags.
constexpr FLONG BMF_TOPDOWN = 0x0001;
constexpr FLONG BMF_NOZEROINIT = 0x0002;

constexpr USHORT STYPE_BITMAP = 0;
constexpr USHORT STYPE_DEVICE = 1;

struct SURFOBJ {
  DHSURF dhsurf;       // the driver's record, for device surfaces
  HSURF hsurf;         // this surface
  DHPDEV dhpdev;       // the device state it is associated with
  HDEV hdev;           // the engine device it is associated with
  SIZEL sizlBitmap;    // size in pixels
  ULONG cjBits;        // size of the bits in bytes (0 for a device surface)
  void* pvBits;        // first byte of the bits
  void* pvScan0;       // first byte of the top line
  LONG lDelta;         // bytes from one line to the next
  ULONG iUniq;         // changes whenever the bits may have changed
  ULONG iBitmapFormat; // BMF_*
  USHORT iType;        // STYPE_*
  USHORT fjBitmap;     // BMF_TOPDOWN
};

// Drawing calls a device surface hooks (EngAssociateSurface).
constexpr FLONG HOOK_BITBLT = 0x00001;
constexpr FLONG HOOK_STRETCHBLT = 0x00002;
constexpr FLONG HOOK_PLGBLT = 0x00004;
constexpr FLONG HOOK_TEXTOUT = 0x00008;
constexpr FLONG HOOK_PAINT = 0x00010;
constexpr FLONG HOOK_STROKEPATH = 0x00020;
constexpr FLONG HOOK_FILLPATH = 0x00040;
constexpr FLONG HOOK_STROKEANDFILLPATH = 0x00080;
constexpr FLONG HOOK_LINETO = 0x00100;
constexpr FLONG HOOK_COPYBITS = 0x00400;
constexpr FLONG HOOK_TRANSPARENTBLT = 0x08000;
constexpr FLONG HOOK_ALPHABLEND = 0x10000;
constexpr FLONG HOOK_GRADIENTFILL = 0x20000;

// ---- Clip regions ----

constexpr BYTE DC_TRIVIAL = 0;  // no clipping beyond the target rectangle
constexpr BYTE DC_RECT = 1;     // clip to rclBounds
constexpr BYTE DC_COMPLEX = 3;  // clip to a list of rectangles (enumerate them)

constexpr BYTE FC_RECT = 1;
constexpr BYTE TC_RECTANGLES = 4;

constexpr ULONG CT_RECTANGLES = 0;
constexpr ULONG CD_ANY = 4;

struct CLIPOBJ {
  ULONG iUniq;       // changes whenever the region changes (0: do not cache)
  RECTL rclBounds;   // bounds of the region, right and bottom exclusive
  BYTE iDComplexity; // DC_*
  BYTE iFComplexity; // FC_*
  BYTE iMode;        // TC_RECTANGLES
  BYTE fjOptions;
};

// What CLIPOBJ_bEnum fills: up to `c` rectangles of a complex region.
struct ENUMRECTS {
  ULONG c;
  RECTL arcl[8];
};

// ---- Brushes and colour translation ----

constexpr ULONG BRUSH_PATTERN = 0xFFFFFFFF;  // iSolidColor of a brush that is not a solid colour

struct BRUSHOBJ {
  ULONG iSolidColor;  // device colour index, or BRUSH_PATTERN
  void* pvRbrush;     // the realized brush, once realized
  FLONG flColorType;
};

constexpr FLONG XO_TRIVIAL = 0x0001;  // source indices are device indices
constexpr FLONG XO_TABLE = 0x0002;    // pulXlate maps source indices

struct XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;   // entries of pulXlate
  ULONG* pulXlate;  // with XO_TABLE: source index -> 0x00RRGGBB colour
};

// Half-tone colour adjustment (accepted and passed through; the engine uses none of it yet).
struct COLORADJUSTMENT {
  USHORT caSize;
  USHORT caFlags;
  USHORT caIlluminantIndex;
  USHORT caRedGamma;
  USHORT caGreenGamma;
  USHORT caBlueGamma;
  USHORT caReferenceBlack;
  USHORT caReferenceWhite;
  short caContrast;
  short caBrightness;
  short caColorfulness;
  short caRedGreenTint;
};

// Stretch modes.
constexpr ULONG BLACKONWHITE = 1;
constexpr ULONG WHITEONBLACK = 2;
constexpr ULONG COLORONCOLOR = 3;
constexpr ULONG HALFTONE = 4;

// Common raster operations (ROP4 with equal halves).
constexpr ROP4 ROP4_SRCCOPY = 0xCCCC;
constexpr ROP4 ROP4_SRCAND = 0x8888;
constexpr ROP4 ROP4_SRCPAINT = 0xEEEE;
constexpr ROP4 ROP4_SRCINVERT = 0x6666;
constexpr ROP4 ROP4_NOTSRCCOPY = 0x3333;
constexpr ROP4 ROP4_PATCOPY = 0xF0F0;
constexpr ROP4 ROP4_PATINVERT = 0x5A5A;
constexpr ROP4 ROP4_DSTINVERT = 0x5555;
constexpr ROP4 ROP4_BLACKNESS = 0x0000;
constexpr ROP4 ROP4_WHITENESS = 0xFFFF;

// ---- Paths, lines, text, blends ----

// Foreground mixes (the low byte of a MIX; the next byte, the background mix, is not used by
// the engine's path and text services): binary raster operations of pen P and destination D.
constexpr MIX R2_BLACK = 1;
constexpr MIX R2_NOTMERGEPEN = 2;
constexpr MIX R2_MASKNOTPEN = 3;
constexpr MIX R2_NOTCOPYPEN = 4;
constexpr MIX R2_MASKPENNOT = 5;
constexpr MIX R2_NOT = 6;
constexpr MIX R2_XORPEN = 7;
constexpr MIX R2_NOTMASKPEN = 8;
constexpr MIX R2_MASKPEN = 9;
constexpr MIX R2_NOTXORPEN = 10;
constexpr MIX R2_NOP = 11;
constexpr MIX R2_MERGENOTPEN = 12;
constexpr MIX R2_COPYPEN = 13;
constexpr MIX R2_MERGEPENNOT = 14;
constexpr MIX R2_MERGEPEN = 15;
constexpr MIX R2_WHITE = 16;

// A path: figures of lines and cubic Bezier curves in 28.4 fixed-point device coordinates, read
// through PATHOBJ_vEnumStart / PATHOBJ_bEnum one run of points at a time.
constexpr FLONG PO_BEZIERS = 0x0001;  // some run holds curves
struct PATHOBJ {
  FLONG fl;       // PO_*
  ULONG cCurves;  // lines plus curves of the whole path
};

constexpr FLONG PD_BEGINSUBPATH = 0x0001;  // the run's first point starts a figure
constexpr FLONG PD_ENDSUBPATH = 0x0002;    // the run's last point ends it
constexpr FLONG PD_RESETSTYLE = 0x0004;
constexpr FLONG PD_CLOSEFIGURE = 0x0008;   // with PD_ENDSUBPATH: the figure is closed
constexpr FLONG PD_BEZIERS = 0x0010;       // the run's points (after a start point) come in curve triples
struct PATHDATA {
  FLONG flags;
  ULONG count;
  POINTFIX* pptfx;
};

// Fill modes of the path fills.
constexpr FLONG FP_ALTERNATEMODE = 1;
constexpr FLONG FP_WINDINGMODE = 2;

// Line attributes. A cosmetic line (no LA_GEOMETRIC) is one pixel wide and its dash lengths
// (pstyle[].l) count pixels along the line's major axis; a geometric line has a width and dash
// lengths in pixels (elWidth.e, pstyle[].e), caps and joins. Dashes alternate on, off, ... from
// the first entry (LA_STARTGAP: off first).
union FLOAT_LONG {
  float e;
  LONG l;
};
constexpr FLONG LA_GEOMETRIC = 0x0001;
constexpr FLONG LA_ALTERNATE = 0x0002;  // cosmetic: every other pixel
constexpr FLONG LA_STARTGAP = 0x0004;
constexpr FLONG LA_STYLED = 0x0008;     // pstyle holds cstyle dash lengths
constexpr ULONG JOIN_ROUND = 0;
constexpr ULONG JOIN_BEVEL = 1;
constexpr ULONG JOIN_MITER = 2;
constexpr ULONG ENDCAP_ROUND = 0;
constexpr ULONG ENDCAP_SQUARE = 1;
constexpr ULONG ENDCAP_BUTT = 2;
struct LINEATTRS {
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT_LONG elWidth;
  float eMiterLimit;
  ULONG cstyle;
  FLOAT_LONG* pstyle;
  FLOAT_LONG elStyleState;
};

// The world transform of a geometric line; the engine draws in device space and ignores it.
struct XFORMOBJ {
  ULONG ulReserved;
};

// A realized font. pvProducer is the engine's.
constexpr FLONG FO_TYPE_TRUETYPE = 0x0004;
struct FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  void* iTTUniq;
  void* iFile;
  SIZEL sizLogResPpi;
  ULONG ulStyleSize;
  void* pvConsumer;
  void* pvProducer;
};

// A line of text laid out in a font: each glyph's index and the pixel where its baseline origin
// falls; rclBkGround bounds the text's cells.
using HGLYPH = ULONG;
struct GLYPHPOS {
  HGLYPH hg;
  void* pgdf;
  POINTL ptl;
};
struct STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  ULONG ulCharInc;
  RECTL rclBkGround;
  GLYPHPOS* pgp;
  WCHAR* pwszOrg;
};

// Constant-alpha blending: SourceConstantAlpha 0 keeps the destination, 255 takes the source;
// with AC_SRC_ALPHA a 32-bit source's fourth byte is its own (premultiplied) alpha.
constexpr BYTE AC_SRC_OVER = 0;
constexpr BYTE AC_SRC_ALPHA = 1;
struct BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
};
struct BLENDOBJ {
  BLENDFUNCTION BlendFunction;
};

// Gradients: vertices with 16-bit colour channels, rectangles (horizontal or vertical blend) or
// triangles (Gouraud) over them.
constexpr ULONG GRADIENT_FILL_RECT_H = 0;
constexpr ULONG GRADIENT_FILL_RECT_V = 1;
constexpr ULONG GRADIENT_FILL_TRIANGLE = 2;
struct TRIVERTEX {
  LONG x;
  LONG y;
  USHORT Red;
  USHORT Green;
  USHORT Blue;
  USHORT Alpha;
};
struct GRADIENT_RECT {
  ULONG UpperLeft;
  ULONG LowerRight;
};
struct GRADIENT_TRIANGLE {
  ULONG Vertex1;
  ULONG Vertex2;
  ULONG Vertex3;
};
struct POINTQF;

// ---- Device capabilities ----

struct CIECHROMA {
  LONG x;
  LONG y;
  LONG Y;
};
struct COLORINFO {
  CIECHROMA Red, Green, Blue, Cyan, Magenta, Yellow, AlignmentWhite;
  LONG RedGamma, GreenGamma, BlueGamma;
  LONG MagentaInCyanDye, YellowInCyanDye, CyanInMagentaDye, YellowInMagentaDye, CyanInYellowDye,
      MagentaInYellowDye;
};

// Half-tone pattern size codes: 0..15 are square screens of 2, 2, 4, 4, ... 16, 16 pixels;
// HT_PATSIZE_USER means the driver gives its own threshold table (cxHTPat x cyHTPat, pHTPatA).
constexpr ULONG HT_PATSIZE_6x6_M = 5;
constexpr ULONG HT_PATSIZE_8x8_M = 7;
constexpr ULONG HT_PATSIZE_USER = 18;
constexpr ULONG HT_FORMAT_1BPP = 0;
constexpr FLONG HT_FLAG_HAS_BLACK_DYE = 0x00000002;

constexpr ULONG DT_RASPRINTER = 2;
constexpr ULONG GDI_DRIVER_VERSION = 0x500;

struct GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;   // millimetres (printable width)
  ULONG ulVertSize;
  ULONG ulHorzRes;    // pixels (printable width)
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  FLONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  FLONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  POINTL ptlPhysOffset;  // printable area's offset on the paper, pixels
  SIZEL szlPhysSize;     // paper size, pixels
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;  // HT_PATSIZE_*
  ULONG ulHTOutputFormat;
  FLONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;  // with HT_PATSIZE_USER: the threshold table's size
  ULONG cyHTPat;
  BYTE* pHTPatA;  // thresholds, cyHTPat rows of cxHTPat bytes; a pixel of grey level g is
  BYTE* pHTPatB;  // black where g < threshold
  BYTE* pHTPatC;
  FLONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
};

// Device information flags (flGraphicsCaps).
constexpr FLONG GCAPS_HALFTONE = 0x00000400;
constexpr ULONG BMF_DITHER_1BPP = BMF_1BPP;

struct DEVINFO {
  FLONG flGraphicsCaps;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
};

// What DrvQueryPerBandInfo tells about the band about to be drawn.
struct PERBANDINFO {
  BOOL bRepeatThisBand;
  SIZEL szlBand;
  ULONG ulHorzRes;
  ULONG ulVertRes;
};

// ---- The driver's entry and hook table ----

constexpr ULONG DDI_DRIVER_VERSION = 0x20000;
constexpr FLONG ED_ABORTDOC = 1;  // DrvEndDoc of a cancelled document
constexpr ULONG ENGINE_VERSION = 0x20000;

struct DRVFN {
  ULONG iFunc;
  PFN pfn;
};
struct DRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;       // entries of pdrvfn
  DRVFN* pdrvfn;
};
static_assert(sizeof(DRVENABLEDATA) == 16, "the driver checks the caller's size against 16 bytes");

// Hook indices.
constexpr ULONG INDEX_DrvEnablePDEV = 0;
constexpr ULONG INDEX_DrvCompletePDEV = 1;
constexpr ULONG INDEX_DrvDisablePDEV = 2;
constexpr ULONG INDEX_DrvEnableSurface = 3;
constexpr ULONG INDEX_DrvDisableSurface = 4;
constexpr ULONG INDEX_DrvResetPDEV = 7;
constexpr ULONG INDEX_DrvDisableDriver = 8;
constexpr ULONG INDEX_DrvRealizeBrush = 12;
constexpr ULONG INDEX_DrvDitherColor = 13;
constexpr ULONG INDEX_DrvStrokePath = 14;
constexpr ULONG INDEX_DrvFillPath = 15;
constexpr ULONG INDEX_DrvStrokeAndFillPath = 16;
constexpr ULONG INDEX_DrvPaint = 17;
constexpr ULONG INDEX_DrvBitBlt = 18;
constexpr ULONG INDEX_DrvCopyBits = 19;
constexpr ULONG INDEX_DrvStretchBlt = 20;
constexpr ULONG INDEX_DrvTextOut = 23;
constexpr ULONG INDEX_DrvEscape = 24;
constexpr ULONG INDEX_DrvLineTo = 31;
constexpr ULONG INDEX_DrvSendPage = 32;
constexpr ULONG INDEX_DrvStartPage = 33;
constexpr ULONG INDEX_DrvEndDoc = 34;
constexpr ULONG INDEX_DrvStartDoc = 35;
constexpr ULONG INDEX_DrvGetGlyphMode = 37;
constexpr ULONG INDEX_DrvStartBanding = 57;
constexpr ULONG INDEX_DrvNextBand = 58;
constexpr ULONG INDEX_DrvGradientFill = 68;
constexpr ULONG INDEX_DrvPlgBlt = 70;
constexpr ULONG INDEX_DrvAlphaBlend = 71;
constexpr ULONG INDEX_DrvTransparentBlt = 74;
constexpr ULONG INDEX_DrvQueryPerBandInfo = 75;

// The shapes of the hooks the engine calls.
using PFN_DrvEnablePDEV = DHPDEV (*)(DEVMODEW* devmode, WCHAR* logAddress, ULONG patternCount, HSURF* patterns,
                                     ULONG capsSize, GDIINFO* caps, ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev,
                                     WCHAR* deviceName, HANDLE printer);
using PFN_DrvCompletePDEV = void (*)(DHPDEV pdev, HDEV hdev);
using PFN_DrvDisablePDEV = void (*)(DHPDEV pdev);
using PFN_DrvEnableSurface = HSURF (*)(DHPDEV pdev);
using PFN_DrvDisableSurface = void (*)(DHPDEV pdev);
using PFN_DrvResetPDEV = BOOL (*)(DHPDEV oldPdev, DHPDEV newPdev);
using PFN_DrvDisableDriver = void (*)();
using PFN_DrvStartDoc = BOOL (*)(SURFOBJ* so, WCHAR* docName, DWORD jobId);
using PFN_DrvEndDoc = BOOL (*)(SURFOBJ* so, FLONG flags);  // flags: ED_ABORTDOC
using PFN_DrvStartPage = BOOL (*)(SURFOBJ* so);
using PFN_DrvSendPage = BOOL (*)(SURFOBJ* so);
using PFN_DrvStartBanding = BOOL (*)(SURFOBJ* so, POINTL* origin);
using PFN_DrvNextBand = BOOL (*)(SURFOBJ* so, POINTL* origin);
using PFN_DrvQueryPerBandInfo = BOOL (*)(SURFOBJ* so, PERBANDINFO* info);
using PFN_DrvEscape = ULONG (*)(SURFOBJ* so, ULONG code, ULONG inSize, void* in, ULONG outSize, void* out);
using PFN_DrvBitBlt = BOOL (*)(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                               RECTL* trgRect, POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush,
                               POINTL* brushOrigin, ROP4 rop4);
using PFN_DrvCopyBits = BOOL (*)(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                                 POINTL* srcPoint);
using PFN_DrvStretchBlt = BOOL (*)(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                                   COLORADJUSTMENT* ca, POINTL* brushOrigin, RECTL* dstRect, RECTL* srcRect,
                                   POINTL* maskPoint, ULONG mode);
using PFN_DrvRealizeBrush = BOOL (*)(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                                     XLATEOBJ* xlate, ULONG hatch);
using PFN_DrvDitherColor = ULONG (*)(DHPDEV pdev, ULONG mode, ULONG rgb, ULONG* dither);
using PFN_DrvGetGlyphMode = ULONG (*)(DHPDEV pdev, FONTOBJ* font);
using PFN_DrvPaint = BOOL (*)(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);
using PFN_DrvStrokePath = BOOL (*)(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                                   POINTL* brushOrigin, LINEATTRS* line, MIX mix);
using PFN_DrvFillPath = BOOL (*)(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                                 MIX mix, FLONG options);
using PFN_DrvStrokeAndFillPath = BOOL (*)(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                          BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin,
                                          MIX mix, FLONG options);
using PFN_DrvLineTo = BOOL (*)(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2,
                               RECTL* bounds, MIX mix);
using PFN_DrvTextOut = BOOL (*)(SURFOBJ* so, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                                RECTL* opaqueRect, BRUSHOBJ* fore, BRUSHOBJ* opaque, POINTL* brushOrigin, MIX mix);
using PFN_DrvPlgBlt = BOOL (*)(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                               COLORADJUSTMENT* ca, POINTL* brushOrigin, POINTFIX* corners, RECTL* srcRect,
                               POINTL* maskPoint, ULONG mode);
using PFN_DrvAlphaBlend = BOOL (*)(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                                   RECTL* srcRect, BLENDOBJ* blend);
using PFN_DrvGradientFill = BOOL (*)(SURFOBJ* so, CLIPOBJ* clip, XLATEOBJ* xlate, TRIVERTEX* vertices,
                                     ULONG vertexCount, void* mesh, ULONG meshCount, RECTL* extents,
                                     POINTL* ditherOrigin, ULONG mode);
using PFN_DrvTransparentBlt = BOOL (*)(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                                       RECTL* srcRect, ULONG transparentColour, ULONG reserved);
using PFN_DrvQueryDriverInfo = BOOL (*)(DWORD mode, void* buffer, DWORD size, DWORD* needed);
using PFN_DrvEnableDriver = BOOL (*)(ULONG engineVersion, ULONG size, DRVENABLEDATA* data);
using PFN_DrvDisableDriverEntry = void (*)();

// ---- Engine services ----

extern "C" {

// Bitmaps and surfaces. EngCreateBitmap uses `bits` when given (the caller keeps them alive and
// `width` is the line length in bytes, a multiple of 4), else allocates them zero-filled (the
// engine never hands out uninitialised bits, so BMF_NOZEROINIT changes nothing).
HBITMAP EngCreateBitmap(SIZEL size, LONG width, ULONG format, FLONG flags, void* bits);
HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL size, ULONG format);
BOOL EngAssociateSurface(HSURF surface, HDEV hdev, FLONG hooks);
BOOL EngMarkBandingSurface(HSURF surface);
BOOL EngDeleteSurface(HSURF surface);
SURFOBJ* EngLockSurface(HSURF surface);
void EngUnlockSurface(SURFOBJ* so);
// True once the job that draws on the surface's device was cancelled or aborted.
BOOL EngCheckAbort(SURFOBJ* so);

// Drawing on 1-bit engine bitmaps.
BOOL EngBitBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* trgRect,
               POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL EngCopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, POINTL* srcPoint);
BOOL EngStretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
                   POINTL* brushOrigin, RECTL* dstRect, RECTL* srcRect, POINTL* maskPoint, ULONG mode);

// Clip regions made by the driver (a rectangle), and enumeration of any region's rectangles.
CLIPOBJ* EngCreateClip();
void EngDeleteClip(CLIPOBJ* clip);
ULONG CLIPOBJ_cEnumStart(CLIPOBJ* clip, BOOL all, ULONG type, ULONG direction, ULONG limit);
BOOL CLIPOBJ_bEnum(CLIPOBJ* clip, ULONG size, ULONG* buffer);

// Realized brushes: the driver allocates its record through the brush object; getting it
// realizes the brush through the device's DrvRealizeBrush when not yet done.
void* BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* brush, ULONG size);
void* BRUSHOBJ_pvGetRbrush(BRUSHOBJ* brush);

// Paths, lines and fills onto 1-bit bitmaps: the shape's pixels take the mix of the brush (a
// solid index, or a pattern tiled from the brush origin) and the destination.
void PATHOBJ_vEnumStart(PATHOBJ* path);
// Fills `data` with the next run; true while more runs follow.
BOOL PATHOBJ_bEnum(PATHOBJ* path, PATHDATA* data);
void PATHOBJ_vGetBounds(PATHOBJ* path, RECTFX* bounds);
BOOL EngStrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL* brushOrigin,
                   LINEATTRS* line, MIX mix);
BOOL EngFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options);
BOOL EngStrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                          LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options);
// A one-pixel line from (x1, y1) up to but not including (x2, y2).
BOOL EngLineTo(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds,
               MIX mix);
// Fills the clip region.
BOOL EngPaint(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);
// Text laid out by the engine (STROBJ of a text run): glyphs in the foreground brush, and the
// opaque rectangle first in the opaque brush when given.
BOOL EngTextOut(SURFOBJ* so, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaqueRect,
                BRUSHOBJ* fore, BRUSHOBJ* opaque, POINTL* brushOrigin, MIX mix);

// Blends and transfers of any readable source onto 1-bit bitmaps, half-toned through the
// device's screen at the brush (dither) origin.
BOOL EngGradientFill(SURFOBJ* so, CLIPOBJ* clip, XLATEOBJ* xlate, TRIVERTEX* vertices, ULONG vertexCount, void* mesh,
                     ULONG meshCount, RECTL* extents, POINTL* ditherOrigin, ULONG mode);
BOOL EngAlphaBlend(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, RECTL* srcRect,
                   BLENDOBJ* blend);
// Copies (stretching) every source pixel whose colour index is not `transparentColour`.
BOOL EngTransparentBlt(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, RECTL* srcRect,
                       ULONG transparentColour, ULONG reserved);
// Maps `srcRect` onto the parallelogram of corners[0] (top-left), [1] (top-right), [2]
// (bottom-left), 28.4 fixed point.
BOOL EngPlgBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
               POINTL* brushOrigin, POINTFIX* corners, RECTL* srcRect, POINTL* maskPoint, ULONG mode);

// Palettes.
constexpr ULONG PAL_INDEXED = 0x1;
HPALETTE EngCreatePalette(ULONG mode, ULONG count, ULONG* colors, FLONG red, FLONG green, FLONG blue);
BOOL EngDeletePalette(HPALETTE palette);

}  // extern "C"
