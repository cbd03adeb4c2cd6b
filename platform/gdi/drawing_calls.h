#pragma once
// The application's drawing calls on a printer device context: GDI objects (pens, brushes,
// fonts, regions), colours and modes, lines, shapes, paths, text, clipping and pattern blocks.
// Coordinates are device pixels from the printable area's top-left corner. Each call records
// a drawing on the open page; the page is drawn band by band at EndPage.
#include "platform/gdi/device_context.h"

using COLORREF = DWORD;  // 0x00BBGGRR
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return COLORREF{r} | (COLORREF{g} << 8) | (COLORREF{b} << 16);
}
using POINT = POINTL;
using SIZE = SIZEL;

struct GdiObjectTag;
using HGDIOBJ = GdiObjectTag*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HRGN = HGDIOBJ;

using marvo::gdi::PS_DASH;
using marvo::gdi::PS_DASHDOT;
using marvo::gdi::PS_DASHDOTDOT;
using marvo::gdi::PS_DOT;
using marvo::gdi::PS_NULL;
using marvo::gdi::PS_SOLID;
using marvo::gdi::HS_BDIAGONAL;
using marvo::gdi::HS_CROSS;
using marvo::gdi::HS_DIAGCROSS;
using marvo::gdi::HS_FDIAGONAL;
using marvo::gdi::HS_HORIZONTAL;
using marvo::gdi::HS_VERTICAL;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int DEFAULT_GUI_FONT = 17;

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// Background modes, fill modes, region kinds and combinations.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_COPY = 5;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Text alignment: which point of the text the reference point of TextOutW is, and whether the
// current position is the reference point and moves on with the text.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT GDI_ERROR = 0xFFFFFFFF;

// Raster operations of PatBlt (the ternary code in bits 16..23).
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateHatchBrush(int style, COLORREF colour);
// The brush copies the bitmap (any format, turned into black and white), tiled from the page's
// top-left corner.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// `height` below 0 is the character height, above 0 the cell height, 0 a default of 12 points;
// `escapement` in tenths of a degree. Width, orientation, character set, precision, quality and
// pitch are accepted and not used: glyphs keep their own proportions and run along the
// escapement.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const WCHAR* face);
HGDIOBJ GetStockObject(int index);
// Selects a pen, brush or font and returns the one it replaces; a region selects the clip.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

HRGN CreateRectRgn(int left, int top, int right, int bottom);
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
// Null removes the clip.
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
int SetPolyFillMode(HDC dc, int mode);
int SetROP2(HDC dc, int rop2);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolyBezier(HDC dc, const POINT* points, int count);

BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL CloseFigure(HDC dc);
BOOL AbortPath(HDC dc);
BOOL FillPath(HDC dc);
BOOL StrokePath(HDC dc);
BOOL StrokeAndFillPath(HDC dc);

UINT SetTextAlign(HDC dc, UINT align);
// The text in the selected font and text colour, on the background colour in opaque mode,
// placed by the text alignment (left and top of its cell at (x, y) by default).
BOOL TextOutW(HDC dc, int x, int y, const WCHAR* text, int count);
BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
