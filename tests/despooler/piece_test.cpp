// Where the despooler ends the buffers it hands the language monitor.
#include <gtest/gtest.h>

#include <vector>

#include "tools/despooler/piece.h"

namespace marvo::test {
namespace {

using despooler::UncutLength;

std::vector<uint8_t> Filler(size_t size) { return std::vector<uint8_t>(size, 0x55); }

TEST(UncutLength, StopsBeforeAFrameCutByTheEnd) {
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;  // the buffer's last bytes, after 100 bytes of filler
    bool last;
    size_t expected;
  };
  const Case cases[] = {
      {"no frame start", {1, 2, 3}, false, 103},
      {"a whole frame at the end", {0x0B, 0x04, 0x40, 0xB1}, false, 104},
      {"a frame missing its checksum", {0x0B, 0x04, 0x40}, false, 100},
      {"a frame start without its length", {7, 0x0B}, false, 101},
      {"a length no frame has", {0x0B, 0x03, 1, 2}, false, 104},
      {"the end of the job keeps everything", {0x0B, 0x04, 0x40}, true, 103},
      // Cutting before the second candidate puts the first one across the new end.
      {"candidates in a row", {0x0B, 0x05, 0x0B, 0x06, 1}, false, 100},
  };
  for (const Case& c : cases) {
    auto data = Filler(100);
    for (const uint8_t byte : c.tail) data.push_back(byte);
    EXPECT_EQ(UncutLength(data, c.last), c.expected) << c.what;
  }
}

TEST(UncutLength, AFrameStartTooFarBackIsNoConcern) {
  auto data = Filler(100);
  data[100 - 18] = 0x0B;  // a frame there would end at the latest with the buffer
  data[100 - 17] = 18;
  EXPECT_EQ(UncutLength(data, false), 100u);
  data[100 - 18] = 0x55;
  data[100 - 17] = 0x0B;
  data[100 - 16] = 18;  // 18 bytes from 83 run past the end at 100
  EXPECT_EQ(UncutLength(data, false), 83u);
}

TEST(UncutLength, ABufferOfFrameStartsGoesWhole) {
  const std::vector<uint8_t> data(40, 0x0B);
  EXPECT_EQ(UncutLength(data, false), 40u);
}

}  // namespace
}  // namespace marvo::test
