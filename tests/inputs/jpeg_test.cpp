/*
 * Tests DecodeJpeg on images built in memory by test::MakeJpeg. Grey input decodes to 8 bits per
 * pixel and colour input to 24 bits in blue-green-red order. Damaged data and a frame header
 * claiming a huge size are refused with messages that say why.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/jpeg_writer.h"
#include "tools/inputs/image_file.h"

namespace marvo::inputs {
namespace {

using test::MakeJpeg;

TEST(Jpeg, GreyStaysGreyAndColourBecomesBgr) {
  // Flat halves, so that the lossy code keeps each side's value within a few steps.
  std::vector<uint8_t> halves(16 * 8);
  // In each 16-pixel row, the first 8 columns are black and the last 8 are white.
  for (size_t i = 0; i < halves.size(); ++i) halves[i] = i % 16 < 8 ? 0 : 255;
  std::string error;
  const Image grey = DecodeJpeg(MakeJpeg(16, 8, false, halves), &error);
  ASSERT_NE(grey, nullptr) << error;
  EXPECT_EQ(grey->Obj()->iBitmapFormat, BMF_8BPP);
  EXPECT_EQ(grey->Width(), 16);
  // Columns 2 and 13 lie away from the edge at column 8, where lossy coding blurs most.
  EXPECT_NEAR(grey->Line(4)[2], 0, 8);
  EXPECT_NEAR(grey->Line(4)[13], 255, 8);

  std::vector<uint8_t> red;
  for (int i = 0; i < 16 * 8; ++i) red.insert(red.end(), {255, 0, 0});
  const Image colour = DecodeJpeg(MakeJpeg(16, 8, true, red), &error);
  ASSERT_NE(colour, nullptr) << error;
  ASSERT_EQ(colour->Obj()->iBitmapFormat, BMF_24BPP);
  const BYTE* p = colour->Line(3) + 3 * 5;
  EXPECT_NEAR(p[0], 0, 12);    // blue
  EXPECT_NEAR(p[1], 0, 12);    // green
  EXPECT_NEAR(p[2], 255, 12);  // red
}

TEST(Jpeg, RejectsDamagedAndOversizedImages) {
  std::string error;
  // The start-of-image marker is followed by a broken marker.
  EXPECT_EQ(DecodeJpeg(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0x00, 0x12}, &error), nullptr);
  EXPECT_NE(error.find("not a readable JPEG image"), std::string::npos) << error;

  // The frame header claims 60000 x 60000 pixels: refused before anything is allocated.
  std::vector<uint8_t> jpeg = MakeJpeg(16, 8, false, std::vector<uint8_t>(16 * 8, 90));
  size_t frame = 2;
  while (frame + 9 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) ++frame;
  ASSERT_LT(frame + 9, jpeg.size());
  // After the marker come a 2-byte length and a precision byte, then big-endian height at +5 and
  // width at +7; 0xEA60 is 60000.
  for (size_t at : {frame + 5, frame + 7}) jpeg[at] = 0xEA, jpeg[at + 1] = 0x60;
  EXPECT_EQ(DecodeJpeg(jpeg, &error), nullptr);
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

}  // namespace
}  // namespace marvo::inputs
