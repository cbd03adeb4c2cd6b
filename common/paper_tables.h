#pragma once
// The driver's fixed tables: the built-in papers, the paper sources (bins) and the resolutions.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace marvo {

inline constexpr int16_t kPaperLetter = 1;
inline constexpr int16_t kPaperA4 = 9;
inline constexpr int16_t kPaperA5 = 11;
// A free user size: with DM_PAPERLENGTH and DM_PAPERWIDTH the record's own width and length count.
inline constexpr int16_t kPaperUser = 256;
// Custom papers get codes from 272 up; the settings pages accept 272 to 292.
inline constexpr uint32_t kFirstCustomPaperCode = 272;
inline constexpr uint32_t kLastCustomPaperCode = 292;

struct BuiltInPaper {
  int16_t code;     // the dmPaperSize value
  uint16_t nameId;  // string identifier of its display name in the resource library
  uint32_t width;   // 0.01 mm
  uint32_t length;  // 0.01 mm
};

// All rows are enabled; the order is the order of every paper list.
inline constexpr std::array<BuiltInPaper, 24> kBuiltInPapers = {{
    {1, 1202, 21590, 27940},    // Letter
    {9, 1203, 21000, 29700},    // A4
    {5, 1204, 21590, 35560},    // Legal
    {13, 1206, 18200, 25700},   // JIS B5
    {37, 1220, 9840, 19050},    // Monarch envelope
    {27, 1221, 11000, 22000},   // DL envelope
    {28, 1222, 16200, 22900},   // C5 envelope
    {20, 1223, 10480, 24130},   // No. 10 envelope
    {11, 1205, 14800, 21000},   // A5
    {43, 1211, 10000, 14800},   // Japanese postcard
    {267, 1240, 18500, 26000},  // 16K
    {262, 1215, 19500, 27000},  // Big 16K
    {266, 1239, 13000, 18500},  // 32K
    {260, 1214, 13500, 19500},  // Big 32K
    {70, 1225, 10500, 14800},   // A6
    {34, 1226, 17600, 25000},   // ISO B5
    {7, 1218, 18400, 26700},    // Executive
    {14, 1248, 21600, 33000},   // Folio
    {269, 1249, 21600, 34300},  // Oficio
    {6, 1219, 14000, 21600},    // Statement
    {31, 1250, 11400, 16200},   // C6 envelope
    {270, 1251, 12000, 23000},  // ZL envelope
    {35, 1252, 12500, 17600},   // B6 envelope
    {271, 1253, 12500, 17600},  // B6
}};

// The built-in paper with this code, if there is one.
std::optional<BuiltInPaper> FindBuiltInPaper(int code);

inline constexpr int16_t kPaper32K = 266;

// The strips of a sheet the printer cannot mark, in 0.01 mm: `x` across the paper and `y` along it,
// each split evenly between the two edges.
struct PaperMargins {
  int32_t x;
  int32_t y;
};
inline constexpr PaperMargins kPrinterMargins{760, 680};
inline constexpr PaperMargins kPrinterMargins32K{800, 1000};  // 32K keeps wider margins
// The margins of a built-in paper (and of every other size: kPrinterMargins).
PaperMargins MarginsOf(int code);

// The media types a record's dmMediaType takes, in the order they are offered.
struct MediaType {
  uint32_t code;
  std::string_view name;  // "plain", "thick", ...
};
inline constexpr std::array<MediaType, 7> kMediaTypes = {{
    {1, "plain"},
    {257, "thick"},
    {258, "envelope"},
    {2, "transparency"},
    {259, "card"},
    {260, "preprinted"},
    {263, "label"},
}};

inline constexpr int16_t kBinAuto = 7;
inline constexpr int16_t kBinTray1 = 14;

struct Bin {
  int16_t code;              // the dmDefaultSource value
  std::string_view textKey;  // its name's key in the text table's "PI_STRING" section
  bool enabled;
};
inline constexpr std::array<Bin, 2> kBins = {{
    {kBinAuto, "TRAY_AUTO", true},
    {kBinTray1, "TRAY_TRAY1", true},
}};

struct Resolution {
  int id;
  int xDpi;
  int yDpi;
  bool enabled;
};
// 360 dpi is listed but not offered: the engine prints 300, 600 and 1200 dpi only.
inline constexpr std::array<Resolution, 4> kResolutions = {{
    {1, 300, 300, true},
    {2, 360, 360, false},
    {3, 600, 600, true},
    {4, 1200, 1200, true},
}};

// Whether `dpi` is an enabled resolution.
bool IsEnabledResolution(int dpi);

}  // namespace marvo
