// Brush realization: 8 x 8 patterns and hatches become 32 x 32 tiles sized for the printer's
// resolution, and two-colour brushes whose colours are not plain black and white get their greys
// screened into the tile.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include "driver/halftone_patterns.h"
#include "driver/realized_brush.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/halftone.h"

namespace marvo::driver {

namespace {

constexpr ULONG kLastHatchStyle = gdi::HS_DIAGCROSS;
constexpr LONG kPatternSide = 8;

// A 32 x 32 tile, one word a row, 1 = white, the leftmost pixel in the top bit.
using Tile = std::array<uint32_t, kRealizedSize>;

template <class White>
Tile MakeTile(White white) {
  Tile t{};
  for (LONG y = 0; y < kRealizedSize; ++y) {
    for (LONG x = 0; x < kRealizedSize; ++x) {
      if (white(x, y)) t[y] |= 0x80000000u >> x;
    }
  }
  return t;
}

bool TileWhite(const Tile& t, LONG x, LONG y) { return (t[y % kRealizedSize] >> (31 - x % kRealizedSize)) & 1; }

// Whether (x, y) lies on a line of a hatch style drawn `thick` pixels wide in a cell of n pixels.
bool OnHatchLine(ULONG style, LONG x, LONG y, LONG n, LONG thick) {
  const bool across = y % n < thick, down = x % n < thick;
  const bool falling = ((x - y) % n + n) % n < thick, rising = (x + y) % n < thick;
  switch (style) {
    case gdi::HS_HORIZONTAL: return across;
    case gdi::HS_VERTICAL: return down;
    case gdi::HS_FDIAGONAL: return falling;
    case gdi::HS_BDIAGONAL: return rising;
    case gdi::HS_CROSS: return across || down;
    default: return falling || rising;
  }
}

// The built-in hatches repeated to 32 x 32: 8 x 8 with one-pixel lines at 300 dpi, 16 x 16 with
// two-pixel lines above, so that the hatch keeps about the same look on paper. Lines are black.
Tile HatchTile(ULONG style, bool fine) {
  const LONG n = fine ? 16 : 8, thick = fine ? 2 : 1;
  return MakeTile([&](LONG x, LONG y) { return !OnHatchLine(style, x, y, n, thick); });
}

// The 1200 dpi replacements of the pattern classes 0, 1 and 2: thin diagonal lines and a diagonal
// cross, finer than the 8 x 8 pattern magnified four times.
Tile ReplacementTile(uint32_t patternClass) {
  switch (patternClass) {
    case 0: return MakeTile([](LONG x, LONG y) { return !OnHatchLine(gdi::HS_FDIAGONAL, x, y, 8, 2); });
    case 1: return MakeTile([](LONG x, LONG y) { return !OnHatchLine(gdi::HS_BDIAGONAL, x, y, 8, 2); });
    default: return MakeTile([](LONG x, LONG y) { return !OnHatchLine(gdi::HS_DIAGCROSS, x, y, 16, 2); });
  }
}

bool PatternWhite(const SURFOBJ* pattern, LONG x, LONG y) {
  const auto* line = static_cast<const uint8_t*>(pattern->pvScan0) + static_cast<ptrdiff_t>(y) * pattern->lDelta;
  return (line[0] >> (7 - x)) & 1;
}

// The pattern's rows as two little-endian words, rows 0-3 and rows 4-7.
std::array<uint32_t, 2> PatternWords(const SURFOBJ* pattern) {
  std::array<uint32_t, 2> words{};
  for (LONG y = 0; y < kPatternSide; ++y) {
    const auto* line = static_cast<const uint8_t*>(pattern->pvScan0) + static_cast<ptrdiff_t>(y) * pattern->lDelta;
    words[y / 4] |= uint32_t{line[0]} << (8 * (y % 4));
  }
  return words;
}

// The pattern brush's tile for the resolution; also tells the pattern's class.
Tile PatternTile(const SURFOBJ* pattern, uint32_t resolutionIndex, uint32_t* patternClass) {
  const auto words = PatternWords(pattern);
  *patternClass = PatternClass(words[0], words[1]);
  LONG magnify = 1;
  if (resolutionIndex == 3) magnify = 2;
  if (resolutionIndex == 4) {
    if (*patternClass <= 2) return ReplacementTile(*patternClass);
    magnify = 4;
  }
  return MakeTile([&](LONG x, LONG y) { return PatternWhite(pattern, x / magnify % 8, y / magnify % 8); });
}

uint8_t GreyLevel(ULONG rgb) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return static_cast<uint8_t>((77 * r + 151 * g + 28 * b) / 256);
}

// The light dot patterns are screened lighter still, so they do not print as solid grey.
uint8_t LightenForClass(uint8_t level, uint32_t patternClass) {
  static constexpr double kFactor[] = {0.4, 0.5, 0.6, 0.7};
  if (patternClass < 255 || patternClass > 258 || level >= 255) return level;
  return static_cast<uint8_t>(level * kFactor[patternClass - 255]);
}

struct ThresholdScreen {
  LONG side;
  const uint8_t* thresholds;
  uint8_t At(LONG x, LONG y) const { return thresholds[(y % side) * side + x % side]; }
};

ThresholdScreen SmallScreen() { return {16, Thresholds16()}; }
ThresholdScreen LargeScreen() {
  static const gdi::Screen screen = gdi::ClusteredScreen(24);
  return {24, screen.thresholds.data()};
}

void Store(RealizedBrush& r, LONG x, LONG y, bool white) {
  if (white) r.bits[static_cast<size_t>(y) * r.WordsPerRow() + x / 32] |= 0x80000000u >> (x % 32);
}

// Two colours that are not black then white: each pixel takes the screened grey of the colour
// its tile bit selects (the second colour where the tile is white, the first where it is black).
void ScreenColours(RealizedBrush& r, const Tile& tile, const XLATEOBJ& xlate, uint32_t patternClass, bool large) {
  const uint8_t levels[2] = {LightenForClass(GreyLevel(xlate.pulXlate[0]), patternClass),
                             LightenForClass(GreyLevel(xlate.pulXlate[1]), patternClass)};
  const ThresholdScreen screen = large ? LargeScreen() : SmallScreen();
  r.width = r.height = large ? kLargeRealizedSize : kRealizedSize;
  std::fill(std::begin(r.bits), std::end(r.bits), 0u);
  for (LONG y = 0; y < r.height; ++y) {
    for (LONG x = 0; x < r.width; ++x) {
      const uint8_t level = levels[TileWhite(tile, x, y) ? 1 : 0];
      Store(r, x, y, level >= screen.At(x, y));
    }
  }
}

bool PlainBlackAndWhite(const XLATEOBJ* xlate) {
  if (!xlate || !(xlate->flXlate & XO_TABLE) || xlate->cEntries != 2 || !xlate->pulXlate) return true;
  return (xlate->pulXlate[0] & 0xFFFFFF) == 0x000000 && (xlate->pulXlate[1] & 0xFFFFFF) == 0xFFFFFF;
}

bool Realizable(const DeviceState& s, const SURFOBJ* pattern, const SURFOBJ* mask) {
  return !s.Has(kRefuseBrushRealization) && !mask && pattern && pattern->pvScan0 &&
         pattern->iBitmapFormat == BMF_1BPP && pattern->sizlBitmap.cx == kPatternSide &&
         pattern->sizlBitmap.cy == kPatternSide;
}

}  // namespace

uint32_t PatternClass(uint32_t rows0to3, uint32_t rows4to7) {
  struct Known {
    uint32_t first;
    uint32_t second;
    uint32_t patternClass;
  };
  static constexpr Known kKnown[] = {
      {0x77BBDDEE, 0xEEDDBB77, 1}, {0xAADDAA77, 0xAADDAA77, 2}, {0xDD77DD77, 0xDD77DD77, 258},
      {0xE7DAAD7E, 0x7EADDAE7, 2}, {0xEEDDBB77, 0xEEDDBB77, 0}, {0xEFDFBF7F, 0xFEFDFBF7, 0},
      {0xFEFDFBF7, 0xEFDFBF7F, 1}, {0xFFDDFF77, 0xFFDDFF77, 257}, {0xFFF7FF7F, 0xFFF7FF7F, 256},
      {0xFFFFFF7F, 0xFFFFFFF7, 255},
  };
  for (const Known& k : kKnown) {
    if (k.first == rows0to3 && k.second == rows4to7) return k.patternClass;
  }
  return 7;
}

bool RealizeBrush(const DeviceState& s, BRUSHOBJ* brush, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                  ULONG hatch) {
  if (!brush || !Realizable(s, pattern, mask)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  const size_t patternBytes = static_cast<size_t>(std::abs(pattern->lDelta)) * kPatternSide;
  void* memory = BRUSHOBJ_pvAllocRbrush(brush, static_cast<ULONG>(kRealizedBrushBytes + patternBytes));
  if (!memory) return false;
  auto* r = new (memory) RealizedBrush{};
  r->type = kRealizedBrushType;
  r->patternSize = pattern->sizlBitmap;
  r->patternFormat = pattern->iBitmapFormat;
  r->patternFlags = pattern->fjBitmap;
  r->patternDelta = pattern->lDelta;
  r->hatch = hatch;
  r->width = r->height = kRealizedSize;

  uint32_t patternClass = 7;
  Tile tile;
  if (hatch > kLastHatchStyle) {
    const size_t lineBytes = static_cast<size_t>(std::abs(pattern->lDelta));
    for (LONG y = 0; y < kPatternSide; ++y) {
      const auto* line = static_cast<const uint8_t*>(pattern->pvScan0) + static_cast<ptrdiff_t>(y) * pattern->lDelta;
      std::memcpy(r->PatternCopy() + y * lineBytes, line, lineBytes);
    }
    tile = PatternTile(pattern, s.resolutionIndex, &patternClass);
  } else {
    tile = HatchTile(hatch, s.resolutionIndex > 1);
  }
  std::copy(tile.begin(), tile.end(), r->bits);

  if (!PlainBlackAndWhite(xlate)) {
    ScreenColours(*r, tile, *xlate, patternClass, s.resolutionIndex == 4 && patternClass < 256);
  }
  return true;
}

const RealizedBrush* RealizedBrushOf(BRUSHOBJ* brush) {
  if (!brush || brush->iSolidColor != BRUSH_PATTERN) return nullptr;
  const auto* r = static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
  return r && r->type == kRealizedBrushType ? r : nullptr;
}

}  // namespace marvo::driver
