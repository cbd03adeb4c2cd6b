/*
 * Checks the status record's reader and builder. Items walks a byte record item by item, using
 * each tag's size, and SevenBitGroups reads a payload as a number made of seven-bit groups.
 * Builder writes records that Items reads back.
 */
#include "common/status_record.h"

#include <gtest/gtest.h>

namespace marvo::status_record {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(StatusRecord, WalksItemsBySizeAndStopsAtTheEndTagOrATruncatedItem) {
  const Bytes record = {0x7F, 0x40, 0x89, 0x05, 0x00, 0x30, 0x02, 0x11, 0x4A, 0x71, 0x03, 0x00, 0x00, 0x50, 0x10};
  const auto items = Items(record);
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[2].tag, tag::kNoDetailError);
  EXPECT_TRUE(items[2].payload.empty());
  EXPECT_EQ(items[4].tag, 0x4A);  // unknown tags have no payload
  EXPECT_EQ(items[5].tag, tag::kPage);
  EXPECT_EQ(SevenBitGroups(items[5].payload), 3u);
  // A record whose last item is cut short yields only the one item before it.
  EXPECT_EQ(Items(Bytes{0x7F, 0x40, 0x83, 0x51, 'A'}).size(), 1u);
}

TEST(StatusRecord, SevenBitGroupsBeyondThirtyTwoBitsAreDropped) {
  // Groups combine high first: 1 × 128 + 1 = 129.
  EXPECT_EQ(SevenBitGroups(Bytes{0x01, 0x01}), 129u);
  EXPECT_EQ(SevenBitGroups(Bytes(5, 0x7F)), 0xFFFFFFFFu);
  EXPECT_EQ(SevenBitGroups(Bytes(8, 0x7F)), 0xFFFFFFFFu);  // a serial number's 8 bytes, read as a number
}

TEST(StatusRecord, TheBuilderWritesWhatTheReaderReads) {
  const Bytes record = Builder(state::kError)
                           .Error(33, 0x83)
                           .Number(tag::kLifeCounter, 49409, 3)
                           .Item(tag::kJobMemory, {kJobMemoryFull})
                           .Bytes();
  EXPECT_EQ(record, (Bytes{0x7F, 0x40, 0x89, 0x21, 0x83, 0x41, 0x01, 0x02, 0x03, 0x74, 0x81, 0x00}));
  const auto items = Items(record);
  ASSERT_EQ(items.size(), 4u);
  // The three-byte number written by Number reads back as 49409.
  EXPECT_EQ(SevenBitGroups(items[2].payload), 49409u);
}

}  // namespace
}  // namespace marvo::status_record
