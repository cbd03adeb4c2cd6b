/*
 * Tests the frame scanner one buffer at a time. A scan reports the first valid control frame, or
 * with none the whole buffer as data. Band data between a data start frame and a data end frame
 * hides frame lookalikes. A job start frame carries the abort style.
 */
#include "lm/monitor/frame_scan.h"

#include <gtest/gtest.h>

#include "common/job_stream_format.h"
#include "fakes.h"

namespace marvo::test {
namespace {
namespace js = jobstream;

// Concatenates the parts in order.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct ScanCase {
  const char* name;
  Bytes buffer;
  size_t piece;
  uint8_t command;
};

TEST(FrameScan, FindsTheFirstValidFrame) {
  // A complete 4-byte frame: marker 0x0B, length 4, command 0x40 and its checksum.
  const Bytes headerEnd = {0x0B, 0x04, 0x40, 0xB1};
  // pieceLength runs through the end of the first valid frame, and command 0 means none was found.
  // For example, 10 data bytes followed by headerEnd give 14. A bad length, a bad sum or a frame
  // cut off by the buffer's end leaves those bytes as data.
  const ScanCase cases[] = {
      {"no frame: the whole buffer", Bytes(50, 0x11), 50, 0},
      {"frame after data", Join({Bytes(10, 0x22), headerEnd, Bytes(5, 0)}), 14, 0x40},
      {"length 3 starts no frame, the next 0x0B does", Join({{0x0B, 0x03}, headerEnd}), 6, 0x40},
      {"length 19 starts no frame", Join({{0x0B, 0x13, 0x00}, headerEnd}), 7, 0x40},
      {"a candidate with a bad sum is skipped whole", Join({{0x0B, 0x06, 0, 0, 0, 0}, headerEnd}), 10, 0x40},
      {"bad checksum is data", Join({{0x0B, 0x04, 0x40, 0xB2}, Bytes(3, 0)}), 7, 0},
      {"frame cut by the buffer end is not seen", Bytes{0x00, 0x0B, 0x05, 0xB1}, 4, 0},
      {"longest frame", Frame(js::kPageSetup, Bytes(14, 1)), 18, 0x4D},
  };
  // A fresh scanner per case, so no band state carries over between cases.
  for (const auto& c : cases) {
    lm::FrameScanner scanner;
    const auto scan = scanner.Scan(c.buffer);
    EXPECT_EQ(scan.pieceLength, c.piece) << c.name;
    EXPECT_EQ(scan.command, c.command) << c.name;
  }
}

// The scanner keeps band state across calls. After a data start frame, only a data end frame of
// the right length closes the band.
TEST(FrameScan, BandDataHidesFramesUntilTheDataEndFrame) {
  lm::FrameScanner scanner;
  const Bytes dataStart = Frame(js::kDataStart, Bytes(14, 0));
  EXPECT_EQ(scanner.Scan(dataStart).command, 0x44);
  // Inside band data a header end lookalike and a data end frame of the wrong length are passed on.
  const Bytes band = Join({Bytes(7, 0x55),
                           {0x0B, 0x04, 0x40, 0xB1},
                           Frame(js::kDataEnd, {0x00}),
                           Bytes(3, 0x66),
                           Frame(js::kDataEnd),
                           Bytes(2, 0)});
  const auto scan = scanner.Scan(band);
  EXPECT_EQ(scan.command, 0x47);
  // The piece ends after the data end frame, leaving the 2 trailing bytes for the next scan.
  EXPECT_EQ(scan.pieceLength, band.size() - 2);
  EXPECT_FALSE(scanner.InData());
  // Once out of band data, a header end frame is recognised again.
  EXPECT_EQ(scanner.Scan(Bytes{0x0B, 0x04, 0x40, 0xB1}).command, 0x40);
}

// The job start's second parameter byte decides abortByUel: 0x10 sets it and 0x40 clears it.
TEST(FrameScan, JobStartCarriesTheAbortStyle) {
  lm::FrameScanner scanner;
  EXPECT_TRUE(scanner.Scan(Frame(js::kJobStart, {0x00, 0x10})).abortByUel);
  EXPECT_FALSE(scanner.Scan(Frame(js::kJobStart, {0x00, 0x40})).abortByUel);
}

}  // namespace
}  // namespace marvo::test
