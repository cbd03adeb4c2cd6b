// Pictures: masked drawing, PNG round trips and resizing.
#include "platform/dialog/image.h"

#include <gtest/gtest.h>

namespace marvo::dialog {
namespace {

TEST(Image, MaskAndPictureLeaveTheBackgroundWhereTheMaskIsWhite) {
  // One row: background | covered by a red pixel | covered by black.
  Image canvas({3, 1}, kTransparentWhite);
  // Black in the mask marks the pixels the picture covers; the single white mask pixel at x=0 is
  // the one place the canvas must survive both passes.
  Image mask({3, 1}, 0xFF000000);
  mask.At(0, 0) = kOpaqueWhite;
  Image picture({3, 1}, 0xFF000000);
  picture.At(1, 0) = 0xFFFF0000;
  // The AND pass with the mask runs before the XOR pass with the picture, and the three
  // expectations below hold for that order.
  DrawAnd(canvas, mask);
  DrawXor(canvas, picture);
  EXPECT_EQ(canvas.At(0, 0), kTransparentWhite);  // the window shows through
  EXPECT_EQ(canvas.At(1, 0), 0xFFFF0000u);
  EXPECT_EQ(canvas.At(2, 0), 0xFF000000u);
}

TEST(Image, MasksOfAnotherSizeAreStretchedOverTheWholeArea) {
  Image canvas({4, 4}, kTransparentWhite);
  // A 2x2 mask over a 4x4 canvas. Every canvas pixel ends black, so the mask is spread over the
  // whole area, not laid at its own size in the corner.
  DrawAnd(canvas, Image({2, 2}, kOpaqueBlack));
  for (uint32_t p : canvas.pixels) EXPECT_EQ(p, kOpaqueBlack);
  // Shrinking 4x2 to 2x1 halves both sides, and a uniform source gives its colour in each output
  // pixel.
  const Image small = Stretch(Image({4, 2}, 0xFF123456), {2, 1});
  EXPECT_EQ(small.Dimensions(), (Size{2, 1}));
  EXPECT_EQ(small.At(1, 0), 0xFF123456u);
}

TEST(Image, PngRoundTripKeepsPixelsAndRefusesOtherBytes) {
  Image image({3, 2}, kTransparentWhite);
  image.At(0, 0) = 0xFF102030;
  image.At(2, 1) = kOpaqueBlack;
  const auto decoded = DecodePng(EncodePng(image));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, image);
  // Four bytes that are no PNG stream; DecodePng reports this through an empty result.
  const uint8_t junk[] = {1, 2, 3, 4};
  EXPECT_FALSE(DecodePng(junk));
  // Two images of one size that differ in two pixels must get different fingerprints.
  EXPECT_NE(Fingerprint(image), Fingerprint(Image({3, 2}, kTransparentWhite)));
}

}  // namespace
}  // namespace marvo::dialog
