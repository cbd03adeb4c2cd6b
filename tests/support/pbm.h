#pragma once
// Binary PBM pages (what `marvo decode --pages` writes) read and written in tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace marvo::test {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bits;  // PBM rows, (width + 7) / 8 bytes each, 1 = black

  bool Black(int x, int y) const { return (bits[static_cast<size_t>(y) * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1; }
  // The share of black pixels in [left, right) x [top, bottom).
  double BlackShare(int left, int top, int right, int bottom) const {
    size_t black = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) black += Black(x, y);
    return static_cast<double>(black) / (static_cast<double>(right - left) * (bottom - top));
  }
};

// A binary PBM, whatever spacing and comments its header uses.
inline Bitmap ReadPbm(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::istringstream in(std::string(std::istreambuf_iterator<char>(stream), {}));
  std::string magic;
  in >> magic;
  EXPECT_EQ(magic, "P4") << file;
  Bitmap image;
  for (int* field : {&image.width, &image.height}) {
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
    in >> *field;
  }
  in.get();
  const size_t size = static_cast<size_t>((image.width + 7) / 8) * image.height;
  image.bits.resize(size);
  in.read(reinterpret_cast<char*>(image.bits.data()), static_cast<std::streamsize>(size));
  EXPECT_EQ(static_cast<size_t>(in.gcount()), size) << file;
  return image;
}

inline void WritePbm(const std::filesystem::path& file, const Bitmap& image) {
  std::ofstream out(file, std::ios::binary);
  out << "P4\n" << image.width << ' ' << image.height << '\n';
  out.write(reinterpret_cast<const char*>(image.bits.data()), static_cast<std::streamsize>(image.bits.size()));
}

}  // namespace marvo::test
