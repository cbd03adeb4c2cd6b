/*
 * Decodes the items kept in job information, as the status_record_test cases do, but with records
 * built through status_record::Builder and split by status_record::Items instead of hand-written
 * bytes. The same table of items, keys and texts gives the same results on both routes, and a tray
 * item with a byte other than 0x81 is again not stored.
 */
#include "lm/monitor/stored_item.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace marvo::test {
namespace {

std::optional<std::pair<std::string, std::string>> Stored(const Bytes& item) {
  // The builder puts the tag, item[0], and the rest as payload after a ready state, so the record
  // holds the state item and the item under test.
  const Bytes record =
      status_record::Builder(status_record::state::kReady).Item(item[0], std::span(item).subspan(1)).Bytes();
  const auto items = status_record::Items(record);
  // Any count other than two means the builder or the walk did not see the item under test as one
  // item.
  if (items.size() != 2) return std::nullopt;
  const auto stored = lm::DecodeStoredItem(items[1]);
  if (!stored) return std::nullopt;
  return std::pair{std::string(stored->key), stored->text};
}

TEST(StoredItem, DecodesTheItemsKeptInJobInformation) {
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
  EXPECT_FALSE(Stored({0x42, 0x05, 0x80})) << "a tray not reported with 0x81 is not stored";
}

}  // namespace
}  // namespace marvo::test
