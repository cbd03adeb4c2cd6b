/*
 * Tests DecodeNetpbm on plain and raw PBM and PGM data: the inverted bit sense of PBM, the scaling
 * of grey samples to 0 to 255, and the error text for each kind of bad header or body. LoadImage
 * is also tested on real files, with the file's name at the start of each error.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_root.h"
#include "tools/inputs/image_file.h"

namespace marvo::inputs {
namespace {

std::span<const uint8_t> Bytes(const std::string& s) {
  // This views the string's bytes in place, without copying them.
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Bits are read most significant first within each byte.
int Bit(const gdi::Bitmap& b, LONG x, LONG y) { return (b.Line(y)[x >> 3] >> (7 - (x & 7))) & 1; }

TEST(Netpbm, ReadsPlainAndRawBitmaps) {
  // The same 10 x 2 picture: PBM's 1 (black) becomes the engine's 0.
  const std::string raw = std::string("P4\n# comment\n10 2\n") + std::string("\xC0\x40\x00\xC0", 4);
  for (const std::string& text : {std::string("P1 10 2\n1 1 0 0 0 0 0 0 0 1\n0000000011"), raw}) {
    std::string error;
    const Image image = DecodeNetpbm(Bytes(text), &error);
    ASSERT_NE(image, nullptr) << error;
    ASSERT_EQ(image->Obj()->iBitmapFormat, BMF_1BPP);
    ASSERT_EQ(image->Width(), 10);
    // A black PBM pixel (1) becomes bit 0, so pixel 0 reads 0 and the white pixel 2 reads 1.
    EXPECT_EQ(Bit(*image, 0, 0), 0);
    EXPECT_EQ(Bit(*image, 2, 0), 1);
    EXPECT_EQ(Bit(*image, 9, 0), 0);
    EXPECT_EQ(Bit(*image, 7, 1), 1);
    EXPECT_EQ(Bit(*image, 8, 1), 0);
  }
}

TEST(Netpbm, ReadsGreyMapsScaledToTheirMaximum) {
  struct Case {
    std::string text;
    BYTE want[3];
  };
  const Case cases[] = {
      {"P2 3 1 15\n0 15 5", {0, 255, 85}},
      {std::string("P5 3 1 255\n") + std::string("\x00\xFF\x80", 3), {0, 255, 128}},
      {std::string("P5 3 1 65535\n") + std::string("\x00\x00\xFF\xFF\x80\x00", 6), {0, 255, 127}},
  };
  for (const Case& c : cases) {
    std::string error;
    const Image image = DecodeNetpbm(Bytes(c.text), &error);
    ASSERT_NE(image, nullptr) << error;
    ASSERT_EQ(image->Obj()->iBitmapFormat, BMF_8BPP);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image->Line(0)[x], c.want[x]) << c.text;
  }
}

TEST(Netpbm, RejectsTruncatedAndHostileFiles) {
  struct Case {
    std::string text;
    std::string says;
  };
  const Case cases[] = {
      {"P4 16 4\n\xFF\xFF", "truncated"},
      {"P5 100 100 255\nabc", "truncated"},
      {std::string("P5 3 1 65535\n\x00\x00\xFF", 16), "truncated"},
      {"P4 99999 99999\n", "too large"},
      {"P4 100001 1\n", "header is damaged"},
      {"P4 99999999999999999999999 1\n", "header is damaged"},
      {"P5 -3 1 255\n", "header is damaged"},
      {"P2 2 1 0\n0 0", "header is damaged"},
      {"P4 0 5\n", "no pixels"},
      {"P4 8 1", "no white space"},
      {"P1 3 1\n1 2 0", "bad pixel"},
      {"P2 2 1 10\n3 11", "above the maximum"},
      {"P2 3 1 10\n3 x 4 5 6", "bad or missing"},
      {"P3 1 1 255\n0 0 0", "unsupported"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(DecodeNetpbm(Bytes(c.text), &error), nullptr) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
  }
}

// RootTest gives each test a temporary folder for its files.
class LoadImageTest : public test::RootTest {};

TEST_F(LoadImageTest, NamesTheFileInItsErrors) {
  std::string error;
  EXPECT_EQ(LoadImage(root_.Path() / "missing.pbm", &error), nullptr);
  EXPECT_NE(error.find("missing.pbm: cannot read"), std::string::npos) << error;
  const auto text = root_.Path() / "notes.txt";
  std::ofstream(text) << "hello";
  EXPECT_EQ(LoadImage(text, &error), nullptr);
  // Data that matches no known format gets a message naming every format accepted.
  EXPECT_NE(error.find("notes.txt: not a PDF, PostScript or EPS document, nor a PNG, JPEG, PBM or PGM image"), std::string::npos) << error;
  // A FIFO would wait for a writer for ever: refused at once.
  const auto fifo = root_.Path() / "pipe.pbm";
  // mkfifo makes a named pipe, which LoadImage must refuse without opening it for reading.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(LoadImage(fifo, &error), nullptr);
  EXPECT_NE(error.find("pipe.pbm: is a pipe (FIFO), not a file"), std::string::npos) << error;
  const auto pgm = root_.Path() / "grey.pgm";
  std::ofstream(pgm) << "P2 1 1 255 7";
  const Image image = LoadImage(pgm, &error);
  ASSERT_NE(image, nullptr) << error;
  // With a maximum of 255 no scaling applies, so the sample 7 stays 7.
  EXPECT_EQ(image->Line(0)[0], 7);
}

}  // namespace
}  // namespace marvo::inputs
