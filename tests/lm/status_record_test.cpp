/*
 * Checks the status-record parser on byte records. A record is split into tagged items, and items
 * that keep a value are decoded into a key and its text. Each stored item is wrapped as the single
 * item after a ready state byte and read back through the parser and the decoder. The item walk is
 * also checked: items are sized by tag, and the walk stops at the 00 end tag or at an item cut
 * short.
 */
#include "lm/monitor/status_record.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace marvo::test {
namespace {

// Builds the record 7F 40 83 <item> 00, so the parser must find exactly two items: the state item
// first, and then the item under test. nullopt marks either a different item count or an item the
// decoder does not store.
std::optional<std::pair<std::string, std::string>> Stored(Bytes record) {
  record.insert(record.begin(), {0x7F, 0x40, 0x83});
  record.push_back(0x00);
  const auto items = lm::StatusItems(record);
  if (items.size() != 2) return std::nullopt;
  const auto stored = lm::DecodeStoredItem(items[1]);
  if (!stored) return std::nullopt;
  return std::pair{std::string(stored->key), stored->text};
}

TEST(StatusRecord, DecodesStoredItems) {
  struct Case {
    Bytes item;
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {{0x41, 0x01, 0x02, 0x03}, "LifeCounter", "49409"},  // 1 + 2*128 + 3*16384
      {{0x42, 0x05, 0x81}, "Tray1", "5"},
      {{0x44, 0x7F, 0x7F, 0x7F, 0x70}, "EngineCount", "16777215"},
      {{0x45, 0x21, 0x43}, "FIRMWAREVER", "3.4.1.2"},
      {{0x46, 0x40, 0x00}, "MEMSIZE", "64MB"},
      {{0x47, 0x0E, 0x03, 0x1A}, "PRODUCTDATE", "13422"},
      {{0x48, 0x00, 0x01}, "PRODUCTBATCHNUMBER", "128"},
      {{0x49, 0x10, 0x02}, "ENGINEFWNUMBER", "2.0.0.1"},
      {{0x50, 0x7F}, "TONERREMAIN", "100"},
      {{0x50, 0xC2}, "TONERREMAIN", "66"},
      {{0x51, 'A', 'B', 12, 'C', 0x01, 0x00, 0x00, 0x00}, "PrinterSerialNumber", "AB12C000001"},
      {{0x51, 'A', '\n', 12, 'C', 0x00, 0x01, 0x00, 0x00}, "PrinterSerialNumber", "A?12C000128"},
      {{0x52, 0x85}, "LifeMax", "5"},
  };
  for (const auto& c : cases) {
    const auto stored = Stored(c.item);
    ASSERT_TRUE(stored) << c.key;
    EXPECT_EQ(stored->first, c.key);
    EXPECT_EQ(stored->second, c.text) << c.key;
  }
  // A tray item is stored only when its second byte is 0x81, so 05 80 makes the decoder return
  // nothing.
  EXPECT_FALSE(Stored({0x42, 0x05, 0x80})) << "a tray not reported with 0x81 is not stored";
}

TEST(StatusRecord, WalksItemsBySizeAndStopsAtTheEndTagOrATruncatedItem) {
  // The walk gives six items: the state, 05 with 00, 30 with an empty payload, 02 with 11, 4A, and
  // 71 with 03 00. The 00 that follows ends the walk, so 50 10 is never reached.
  const Bytes record = {0x7F, 0x40, 0x89, 0x05, 0x00, 0x30, 0x02, 0x11, 0x4A, 0x71, 0x03, 0x00, 0x00, 0x50, 0x10};
  const auto items = lm::StatusItems(record);
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[2].tag, 0x30);
  EXPECT_TRUE(items[2].payload.empty());
  EXPECT_EQ(items[4].tag, 0x4A);
  EXPECT_EQ(items[5].tag, 0x71);
  // The 0x71 payload 03 00 reads as the 7-bit value 3 + 0 * 128 = 3.
  EXPECT_EQ(lm::SevenBitGroups(items[5].payload), 3u);
  // A serial item needs eight bytes of payload. With only 'A' after the tag it is dropped, and
  // only the state item is left.
  EXPECT_EQ(lm::StatusItems(Bytes{0x7F, 0x40, 0x83, 0x51, 'A'}).size(), 1u);
}

}  // namespace
}  // namespace marvo::test
