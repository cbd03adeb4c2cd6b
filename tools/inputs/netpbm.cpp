// PBM (P1 plain, P4 raw) and PGM (P2 plain, P5 raw) images.
#include <algorithm>

#include "tools/inputs/image_file.h"

namespace marvo::inputs {
namespace {

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> data) : data_(data) {}

  // Skips white space and comments (from '#' to the end of the line).
  void SkipSpace() {
    while (pos_ < data_.size()) {
      if (data_[pos_] == '#') {
        while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
      } else if (IsSpace(data_[pos_])) {
        ++pos_;
      } else {
        break;
      }
    }
  }
  // A decimal number of at most `max`; false when there is none or it is larger.
  bool Number(int64_t max, int64_t* out) {
    SkipSpace();
    if (pos_ >= data_.size() || !IsDigit(data_[pos_])) return false;
    int64_t v = 0;
    while (pos_ < data_.size() && IsDigit(data_[pos_])) {
      v = v * 10 + (data_[pos_++] - '0');
      if (v > max) return false;
    }
    *out = v;
    return true;
  }
  // A plain PBM pixel: a single '0' or '1', white space and comments around it.
  int Bit() {
    SkipSpace();
    if (pos_ >= data_.size() || (data_[pos_] != '0' && data_[pos_] != '1')) return -1;
    return data_[pos_++] - '0';
  }
  // The single white-space byte between a raw image's header and its raster.
  bool EndOfHeader() {
    if (pos_ >= data_.size() || !IsSpace(data_[pos_])) return false;
    ++pos_;
    return true;
  }
  size_t Remaining() const { return data_.size() - pos_; }
  const uint8_t* Here() const { return data_.data() + pos_; }
  void Skip(size_t n) { pos_ += n; }

 private:
  static bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
  static bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

  std::span<const uint8_t> data_;
  size_t pos_ = 2;  // after the magic number
};

bool Truncated(size_t have, uint64_t need, std::string* error) {
  if (have >= need) return false;
  *error = "the file is truncated (the raster needs " + std::to_string(need) + " bytes, " + std::to_string(have) +
           " are there)";
  return true;
}

}  // namespace

Image DecodeNetpbm(std::span<const uint8_t> data, std::string* error) {
  if (data.size() < 2 || data[0] != 'P') {
    *error = "not a PBM or PGM image";
    return nullptr;
  }
  const char kind = static_cast<char>(data[1]);
  const bool bitmap = kind == '1' || kind == '4', raw = kind == '4' || kind == '5';
  if (!bitmap && kind != '2' && kind != '5') {
    *error = std::string("unsupported Netpbm kind P") + kind + " (PBM P1/P4 and PGM P2/P5 are read)";
    return nullptr;
  }
  Reader in(data);
  int64_t width = 0, height = 0, maxval = 1;
  if (!in.Number(kMaxImageSide, &width) || !in.Number(kMaxImageSide, &height) ||
      (!bitmap && (!in.Number(65535, &maxval) || maxval == 0))) {
    *error = "the header is damaged (width, height" + std::string(bitmap ? "" : " and maximum value") +
             " must be whole numbers within the limits)";
    return nullptr;
  }
  const ULONG format = bitmap ? BMF_1BPP : BMF_8BPP;
  if (!CheckImageSize(width, height, format, error)) return nullptr;
  const uint64_t pixels = static_cast<uint64_t>(width) * height;
  const int sampleBytes = maxval > 255 ? 2 : 1;
  if (raw) {
    if (!in.EndOfHeader()) {
      *error = "the header is damaged (no white space before the raster)";
      return nullptr;
    }
    const uint64_t need = bitmap ? static_cast<uint64_t>((width + 7) / 8) * height : pixels * sampleBytes;
    if (Truncated(in.Remaining(), need, error)) return nullptr;
  } else if (Truncated(in.Remaining(), bitmap ? pixels : 2 * pixels - 1, error)) {
    // Every plain pixel takes at least one byte (P1) or a digit and a separator (P2).
    return nullptr;
  }

  auto image = std::make_shared<gdi::Bitmap>(SIZEL{static_cast<LONG>(width), static_cast<LONG>(height)}, format);
  if (!image->Valid()) {
    *error = "not enough memory for the image";
    return nullptr;
  }
  for (LONG y = 0; y < height; ++y) {
    BYTE* line = image->Line(y);
    if (bitmap && raw) {
      // PBM's 1 is black, the engine's 1 is white.
      const size_t bytes = static_cast<size_t>((width + 7) / 8);
      std::transform(in.Here(), in.Here() + bytes, line, [](uint8_t b) { return static_cast<BYTE>(~b); });
      in.Skip(bytes);
    } else if (bitmap) {
      for (LONG x = 0; x < width; ++x) {
        const int bit = in.Bit();
        if (bit < 0) {
          *error = "bad pixel at line " + std::to_string(y + 1) + " (only 0 and 1 are allowed)";
          return nullptr;
        }
        if (!bit) line[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
      }
    } else {
      for (LONG x = 0; x < width; ++x) {
        int64_t v = 0;
        if (raw) {
          v = sampleBytes == 2 ? (in.Here()[0] << 8 | in.Here()[1]) : in.Here()[0];
          in.Skip(sampleBytes);
        } else if (!in.Number(65535, &v)) {
          *error = "bad or missing pixel value at line " + std::to_string(y + 1);
          return nullptr;
        }
        if (v > maxval) {
          *error = "pixel value " + std::to_string(v) + " above the maximum " + std::to_string(maxval) + " at line " +
                   std::to_string(y + 1);
          return nullptr;
        }
        line[x] = static_cast<BYTE>(v * 255 / maxval);
      }
    }
  }
  return image;
}

}  // namespace marvo::inputs
