#pragma once
// The watermark list file "Marvowm.dat" in the shared data folder, shared by every user: the text
// watermark definitions (sections "Watermarks", "Item0", "Item1", ...) and the bitmap watermark
// files (sections "OverlayFiles", "OverlayItem1", ...), read and written one key at a time.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/print_settings.h"

namespace marvo::ui {

inline constexpr size_t kMaxWatermarks = 20;  // either list, its none entry included

// One text watermark definition. Its string form is fields separated by "|": reserved, text,
// density, face, size, reserved, two reserved values, style, angle mode, angle.
struct WatermarkDefinition {
  std::u16string name;  // at most 31 characters
  int32_t reserved1 = 0;
  std::u16string text;  // at most 31 characters
  int32_t density = 25;  // darkness in percent
  std::u16string face = u"Arial";  // at most 33 characters
  int32_t size = 72;    // points, 12 to 288
  int32_t reserved6 = 0;
  int32_t reserved7 = 0, reserved8 = 0;  // -10 to 10
  int32_t style = 0;      // bit 0 bold, bit 1 italic
  int32_t angleMode = 3;  // 0 horizontal, 1 vertical, 2 the page's diagonal, 3 `angle`
  int32_t angle = 45;     // degrees, 0 to 360

  bool operator==(const WatermarkDefinition&) const = default;
};

// A definition string read as the list's readers read it: empty fields are skipped (so an empty
// text shifts the fields after it), the size is held to 12..288 (missing: 0), the reserved values
// to -10..10, and an angle above 360 (or missing) reads as 0.
WatermarkDefinition ParseDefinition(std::u16string_view value);
std::u16string FormatDefinition(const WatermarkDefinition& definition);

// The definition in the settings record's form; `none` gives an empty name and text.
void CopyToRecord(const WatermarkDefinition& definition, bool none, TextWatermark& out);
// Whether the record names this definition (name, text, density, face, size, style and angle).
bool Names(const TextWatermark& record, const WatermarkDefinition& definition);

struct BitmapWatermark {
  std::u16string name;  // the file's name as listed
  std::filesystem::path path;
};

class WatermarkList {
 public:
  explicit WatermarkList(std::filesystem::path file);

  // The text definitions in display order; entry 0 is the built-in none entry.
  std::vector<WatermarkDefinition> texts;
  // The bitmap slots; slot 0 is the none entry and stays empty.
  std::array<std::optional<BitmapWatermark>, kMaxWatermarks> bitmaps;

  // Rereads both lists; a missing file gives only the none entries.
  void Read();
  // Writes the text list (after New, Edit or Delete) or the bitmap list (after Specify or
  // Delete); false, with the last error set, when the file cannot be written.
  bool WriteTexts() const;
  bool WriteBitmaps() const;

 private:
  std::filesystem::path file_;
};

// Why a bitmap file cannot be a watermark: it cannot be read in full, is no longer than 54 bytes,
// does not start with "BM" or states a size other than its own; else its bits per pixel.
std::optional<uint16_t> BitmapBitsPerPixel(const std::filesystem::path& file);

}  // namespace marvo::ui
