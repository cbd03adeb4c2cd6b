// Our JBIG encoder against JBIG-KIT's, byte for byte: on pages chosen for what tends to break an
// encoder (the page's edges, stripe ends, widths off the byte and the word, solid colour, lines
// that repeat and lines that never do) and on seeded random pages. Every stream is also decoded
// back by JBIG-KIT's decoder. Run this after each change to the encoder.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "driver/jbig_encoders.h"
#include "driver_fixture.h"
#include "tools/jobstream/stream_reader.h"

namespace marvo {
namespace {

using driver::EncodeJbig;
using driver::EncodeJbigWithJbigKit;
using driver::JbigPage;
using test::Bitmap;

// A size limit of 2^40 bytes that no test page comes near, so only the limit test ever makes an
// encoder stop early.
constexpr size_t kNoLimit = size_t{1} << 40;

// Wraps the bitmap's bits without copying them, so the view is valid only while `page` lives.
JbigPage View(const Bitmap& page) { return {page.bits.data(), page.stride, page.width, page.height}; }

// The page's pixels as the decoder returns them: lines of whole bytes, the bits beyond the width 0.
std::vector<uint8_t> Pixels(const Bitmap& page) {
  // Lines are packed to whole bytes, most significant bit first. Width 333 takes 42 bytes, and its
  // last three bits stay 0 whatever the source holds beyond the width.
  const uint32_t lineBytes = (page.width + 7) / 8;
  std::vector<uint8_t> pixels(size_t{lineBytes} * page.height);
  for (uint32_t y = 0; y < page.height; ++y) {
    for (uint32_t x = 0; x < page.width; ++x) {
      if (page.Get(x, y)) pixels[size_t{y} * lineBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return pixels;
}

void ExpectSameAsJbigKit(const Bitmap& page) {
  std::vector<uint8_t> ours, theirs;
  // JBIG-KIT's stream is made first and serves as the reference. Sizes are compared before bytes,
  // so std::mismatch never reads past the end of `theirs`.
  ASSERT_TRUE(EncodeJbigWithJbigKit(View(page), kNoLimit, theirs));
  ASSERT_TRUE(EncodeJbig(View(page), kNoLimit, ours));
  ASSERT_EQ(ours.size(), theirs.size());
  ASSERT_TRUE(ours == theirs) << "first difference at byte "
                              << std::mismatch(ours.begin(), ours.end(), theirs.begin()).first - ours.begin();

  jobstream::Page decoded;
  decoded.lineWidth = page.width;
  decoded.height = page.height;
  // The decoder is told 512-line stripes, the boundary on which the fixed pages place pixels (511,
  // 512, 1023, 1024, 1536).
  decoded.stripeHeight = 512;
  std::string reason;
  ASSERT_TRUE(jobstream::DecodePageData(decoded, ours, reason)) << reason;
  // Byte equality with JBIG-KIT could hide a mistake both encoders share, so the stream must also
  // decode back to the page's own pixels.
  EXPECT_TRUE(decoded.bitmap == Pixels(page)) << "the stream decodes to another page";
}

// --- Pages -----------------------------------------------------------------------------------

Bitmap Filled(uint32_t w, uint32_t h, const std::function<bool(uint32_t, uint32_t)>& black, uint32_t stride = 0) {
  // With stride 0 the Bitmap constructor chooses the line length; callers pass a wider stride to
  // leave padding after each line.
  Bitmap page(w, h, stride);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) page.Set(x, y, black(x, y));
  }
  return page;
}

Bitmap Dots(uint32_t w, uint32_t h, std::vector<std::pair<uint32_t, uint32_t>> dots) {
  Bitmap page(w, h);
  for (const auto& [x, y] : dots) page.Set(x, y, true);
  return page;
}

// Lines of word-like blobs of strokes, as text sets them.
Bitmap Text(uint32_t w, uint32_t h, unsigned seed) {
  Bitmap page(w, h);
  // Text lines start every 30 rows from row 8, and word blobs every 12 to 21 columns from column
  // 4. Each blob gets three strokes of 6 to 17 pixels, horizontal or vertical, starting within 8
  // pixels of the blob's corner; a fixed seed always gives the same page.
  std::mt19937 rng(seed);
  for (uint32_t top = 8; top + 24 < h; top += 30) {
    for (uint32_t left = 4; left + 20 < w; left += 12 + rng() % 10) {
      for (int stroke = 0; stroke < 3; ++stroke) {
        const uint32_t x0 = left + rng() % 8, y0 = top + rng() % 8, len = 6 + rng() % 12;
        const bool vertical = rng() % 2;
        for (uint32_t i = 0; i < len; ++i) page.Set(vertical ? x0 : x0 + i, vertical ? y0 + i : y0, true);
      }
    }
  }
  return page;
}

// A smooth grey picture through an 8 x 8 clustered-dot screen.
Bitmap Halftone(uint32_t w, uint32_t h, double scale) {
  static constexpr uint8_t kScreen[8][8] = {
      {24, 10, 12, 26, 35, 47, 49, 37}, {8, 0, 2, 14, 45, 59, 61, 51}, {22, 6, 4, 16, 43, 57, 63, 53},
      {30, 20, 18, 28, 33, 41, 55, 39}, {34, 46, 48, 36, 25, 11, 13, 27}, {44, 58, 60, 50, 9, 1, 3, 15},
      {42, 56, 62, 52, 23, 7, 5, 17}, {32, 40, 54, 38, 31, 21, 19, 29}};
  // grey swings between 0.05 and 0.95, is scaled to 0..64 and is compared with the cell's
  // threshold. Grey 0.5 gives 32, which blackens every cell whose threshold is below 32.
  return Filled(w, h, [scale](uint32_t x, uint32_t y) {
    const double grey = 0.5 + 0.45 * std::sin(x * scale) * std::cos(y * scale * 0.7);
    return grey * 64 > kScreen[y % 8][x % 8];
  });
}

// Random pixels beyond the width in every line's last byte and in the padding after it.
Bitmap WithNoiseBeyondTheWidth(Bitmap page, uint32_t stride, unsigned seed) {
  // Every byte of the new bitmap, padding included, starts random, and only the in-width pixels
  // are copied over it. The noise therefore remains exactly where an encoder must ignore it and
  // where Pixels reports 0.
  Bitmap wide(page.width, page.height, stride);
  std::mt19937 rng(seed);
  for (auto& byte : wide.bits) byte = static_cast<uint8_t>(rng());
  for (uint32_t y = 0; y < page.height; ++y) {
    for (uint32_t x = 0; x < page.width; ++x) wide.Set(x, y, page.Get(x, y));
  }
  return wide;
}

struct NamedPage {
  std::string name;
  Bitmap page;
};

std::vector<NamedPage> FixedPages() {
  const auto all = [](uint32_t, uint32_t) { return true; };
  const auto checker = [](uint32_t x, uint32_t y) { return (x + y) % 2 == 1; };
  const auto bigChecker = [](uint32_t x, uint32_t y) { return (x / 8 + y / 8) % 2 == 1; };
  std::vector<NamedPage> pages = {
      {"blank", Bitmap(1000, 700)},
      {"solid black over two stripes", Filled(320, 700, all)},
      {"solid black, width off the byte", Filled(333, 600, all)},
      {"corner pixels, partial stripe", Dots(333, 1025, {{0, 0}, {332, 0}, {0, 1024}, {332, 1024}})},
      {"pixels on stripe boundaries", Dots(64, 1537, {{5, 511}, {6, 512}, {63, 1023}, {0, 1024}, {31, 1536}})},
      {"one pixel, one line", Dots(1, 1, {{0, 0}})},
      {"one white pixel", Bitmap(1, 1)},
      {"checkerboard", Filled(256, 64, checker)},
      {"checkerboard of bytes", Filled(200, 530, bigChecker)},
      {"alternating lines", Filled(96, 600, [](uint32_t, uint32_t y) { return y % 2 == 0; })},
      {"lines repeated in blocks", Filled(130, 1100, [](uint32_t x, uint32_t y) { return (x * 7 + y / 37) % 5 == 0; })},
      {"vertical rules", Filled(640, 100, [](uint32_t x, uint32_t) { return x % 40 < 2; })},
      {"black at each line's end", Filled(77, 40, [](uint32_t x, uint32_t) { return x >= 70; })},
      {"black runs ending at the edge", Filled(128, 50, [](uint32_t x, uint32_t y) { return x >= 8 * (y % 16); })},
      {"text", Text(1200, 900, 1)},
      {"halftone", Halftone(1000, 700, 0.01)},
      {"noise", test::RandomBitmap(300, 520, 0.5, 3)},
      {"sparse noise", test::RandomBitmap(500, 600, 0.01, 4)},
      {"text with noise beyond the width", WithNoiseBeyondTheWidth(Text(203, 300, 5), 32, 6)},
  };
  // Widths straddle the 8- and 32-bit edges and heights the 512-line stripe. Each size's seed,
  // width * 1000 + height, differs from every other here because heights stay below 1000.
  for (const uint32_t width : {1u, 7u, 8u, 9u, 31u, 32u, 33u, 40u, 100u}) {
    for (const uint32_t height : {1u, 511u, 512u, 513u}) {
      pages.push_back({"noise " + std::to_string(width) + " x " + std::to_string(height),
                       test::RandomBitmap(width, height, 0.3, width * 1000 + height)});
    }
  }
  return pages;
}

TEST(JbigEncoder, FixedPagesEncodeAsJbigKitEncodesThem) {
  for (const NamedPage& named : FixedPages()) {
    SCOPED_TRACE(named.name);
    ExpectSameAsJbigKit(named.page);
  }
}

// Random sizes, densities and structures, from fixed seeds so that a failure can be replayed.
TEST(JbigEncoder, SeededRandomPagesEncodeAsJbigKitEncodesThem) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    // Heights reach 1300 only on every fourth seed, so most pages fit in one stripe while a
    // quarter of them span up to three.
    const uint32_t width = 1 + rng() % 700;
    const uint32_t height = 1 + rng() % (seed % 4 == 0 ? 1300 : 200);
    const double density = std::uniform_real_distribution<double>(0, 1)(rng);
    const uint32_t kind = rng() % 5;
    // The stride adds 0 to 2 spare bytes beyond the packed line length, so padding of varying
    // width follows each line.
    Bitmap page(width, height, (width + 7) / 8 + rng() % 3);
    std::bernoulli_distribution black(density);
    for (uint32_t y = 0; y < height; ++y) {
      // The kinds are: 0 plain noise, 1 whole lines copied from above with the page's density as
      // their chance, 2 blocks sized by the seed, 3 noise at about density cubed, and 4 text with
      // noise beyond the width.
      const bool repeat = kind == 1 && y > 0 && black(rng);  // lines copied from the one above
      for (uint32_t x = 0; x < width; ++x) {
        bool pixel = black(rng);
        if (repeat) pixel = page.Get(x, y - 1);
        if (kind == 2) pixel = ((x / (1 + seed % 13)) + (y / (1 + seed % 7))) % 2 == 1;  // blocks
        if (kind == 3) pixel = pixel && black(rng) && black(rng);                         // sparser
        page.Set(x, y, pixel);
      }
    }
    // Kind 4 throws away the page drawn above but keeps its stride.
    if (kind == 4) page = WithNoiseBeyondTheWidth(Text(width, height, seed), page.stride, seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    ExpectSameAsJbigKit(page);
    // An ASSERT inside ExpectSameAsJbigKit only leaves the helper, so the loop stops here at the
    // first failing seed rather than reporting hundreds.
    if (HasFatalFailure()) return;
  }
}

TEST(JbigEncoder, FailsLikeJbigKitWhenTheStreamPassesTheLimit) {
  // The pages are dense noise, text, and a blank 1030-line page whose third stripe holds 6 lines.
  for (const Bitmap& page : {test::RandomBitmap(256, 600, 0.5, 8), Text(640, 700, 9), Bitmap(64, 1030)}) {
    std::vector<uint8_t> full;
    ASSERT_TRUE(EncodeJbig(View(page), kNoLimit, full));
    for (const auto encode : {&EncodeJbig, &EncodeJbigWithJbigKit}) {
      std::vector<uint8_t> out;
      // A limit equal to the full stream's size must succeed with the same bytes, and one byte
      // less must fail and leave `out` empty, for both encoders.
      EXPECT_TRUE(encode(View(page), full.size(), out));
      EXPECT_EQ(out, full);
      EXPECT_FALSE(encode(View(page), full.size() - 1, out));
      EXPECT_TRUE(out.empty());
    }
  }
}

TEST(JbigEncoder, RefusesPagesWithoutPixels) {
  const Bitmap page(16, 4);
  // out starts out non-empty so that a refusal can be seen to clear it.
  std::vector<uint8_t> out{1, 2, 3};
  for (const auto encode : {&EncodeJbig, &EncodeJbigWithJbigKit}) {
    // The fields are bits, stride, width and height. Zero width, zero height, a 1-byte stride too
    // short for 16 pixels and null bits must each be refused.
    EXPECT_FALSE(encode({page.bits.data(), 2, 0, 4}, kNoLimit, out));
    EXPECT_FALSE(encode({page.bits.data(), 2, 16, 0}, kNoLimit, out));
    EXPECT_FALSE(encode({page.bits.data(), 1, 16, 4}, kNoLimit, out));  // lines shorter than the width
    EXPECT_FALSE(encode({nullptr, 2, 16, 4}, kNoLimit, out));
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
}  // namespace marvo
