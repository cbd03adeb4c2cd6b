/*
 * Checks the custom paper store of a printer. Papers are added, listed, updated and deleted
 * through the pi functions and read back with ReadCustomPapers or the printer data value. The
 * store is a single printer data value. Codes are handed out from 272 and reused after a delete.
 * Listing is a size query followed by a fill, with 76 bytes per paper. Changes need the store to
 * exist, need a printer handle, and need an administrator.
 */
#include "pi/custom_papers.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/test_printer.h"
#include "platform/spooler/identity.h"

namespace marvo::pi {
namespace {

class CustomPapers : public test::PrinterTest {
 protected:
  // Only the name and size are set; code stays zero for Add to fill in.
  static CustomPaperExchange Paper(std::u16string_view name, uint32_t width, uint32_t length) {
    CustomPaperExchange paper{};
    paper.name.Set(name);
    paper.width = width;
    paper.length = length;
    return paper;
  }

  std::vector<CustomPaperExchange> Listed() {
    uint32_t bytes = 0;
    int32_t count = 0;
    // A first call without a buffer reports the count, and bytes as count * 76.
    EXPECT_TRUE(EnumCustomPapers(Printer(), std::nullopt, bytes, count));
    EXPECT_EQ(bytes, count * 76u);
    std::vector<CustomPaperExchange> papers(static_cast<size_t>(count));
    // The second call fills a vector sized from the first count.
    EXPECT_TRUE(EnumCustomPapers(Printer(), std::span(papers), bytes, count));
    return papers;
  }

  bool StoreExists() {
    registry::Value value;
    // The store exists when its printer data value can be read at all, even when it is empty.
    return spooler::GetPrinterData(Printer(), kCustomPaperKey, kCustomPaperValue, value) == ERROR_SUCCESS;
  }

  uint32_t Add(std::u16string_view name) {
    CustomPaperExchange paper = Paper(name, 100000, 150000);
    uint32_t code = 0;
    EXPECT_TRUE(AddCustomPaper(Printer(), paper, code)) << GetLastError();
    // The new code comes back both in the out parameter and in the paper passed in.
    EXPECT_EQ(paper.code, code);
    return code;
  }
};

TEST_F(CustomPapers, AddListUpdateAndDelete) {
  EXPECT_TRUE(Listed().empty());
  // Codes start at 272, and each paper added takes the next one.
  EXPECT_EQ(Add(u"Card"), 272u);
  EXPECT_EQ(Add(u"Tag"), 273u);

  auto papers = Listed();
  ASSERT_EQ(papers.size(), 2u);
  EXPECT_EQ(papers[1].name.Text(), u"Tag");
  EXPECT_EQ(papers[1].width, 100000u);
  EXPECT_EQ(papers[1].code, 273);

  CustomPaperExchange changed = Paper(u"Card", 120000, 180000);
  changed.code = 272;
  ASSERT_TRUE(UpdateCustomPaper(Printer(), changed));
  const auto stored = *ReadCustomPapers(Printer());
  EXPECT_EQ(stored[0].width, 120000u);
  // The stored record keeps the length as customLength and the code as listCode.
  EXPECT_EQ(stored[0].customLength, 180000u);
  EXPECT_EQ(stored[0].listCode, 272u);

  // Deleting "card" reports success but matches nothing, so the list still holds two papers.
  ASSERT_TRUE(DeleteCustomPaper(Printer(), Paper(u"card", 0, 0)));  // names compare exactly
  EXPECT_EQ(Listed().size(), 2u);
  ASSERT_TRUE(DeleteCustomPaper(Printer(), Paper(u"Card", 0, 0)));
  papers = Listed();
  ASSERT_EQ(papers.size(), 1u);
  EXPECT_EQ(papers[0].name.Text(), u"Tag");
  // After "Card" is deleted, 272 is the lowest free code and is given to "Label" instead of 274.
  EXPECT_EQ(Add(u"Label"), 272u);  // the deleted paper's code is free again
}

TEST_F(CustomPapers, DeletingTheOnlyPaperLeavesAnEmptyStore) {
  Add(u"Card");
  ASSERT_TRUE(DeleteCustomPaper(Printer(), Paper(u"Card", 0, 0)));
  registry::Value value;
  ASSERT_EQ(spooler::GetPrinterData(Printer(), kCustomPaperKey, kCustomPaperValue, value), ERROR_SUCCESS);
  // The value stays in place with no bytes, instead of being removed.
  EXPECT_TRUE(value.data.empty());
  // An empty store is not changed.
  EXPECT_FALSE(DeleteCustomPaper(Printer(), Paper(u"Card", 0, 0)));
  EXPECT_FALSE(UpdateCustomPaper(Printer(), Paper(u"Card", 0, 0)));
}

TEST_F(CustomPapers, AnAbsentStoreIsEmptyAndNotCreatedByChanges) {
  EXPECT_FALSE(UpdateCustomPaper(Printer(), Paper(u"Card", 1, 1)));
  EXPECT_FALSE(DeleteCustomPaper(Printer(), Paper(u"Card", 1, 1)));
  // The failed update and delete leave no printer data value behind.
  EXPECT_FALSE(StoreExists());
}

TEST_F(CustomPapers, ListingFillsOnlyTheBufferGiven) {
  Add(u"A");
  Add(u"B");
  Add(u"C");
  std::vector<CustomPaperExchange> two(2);
  uint32_t bytes = 0;
  int32_t count = 0;
  ASSERT_TRUE(EnumCustomPapers(Printer(), std::span(two), bytes, count));
  // count reports all three papers even though the buffer holds two.
  EXPECT_EQ(count, 3);
  // bytes is 3 * 76 = 228, the size for all papers, not for the two filled.
  EXPECT_EQ(bytes, 228u);
  // Papers fill the buffer in the order they were added, so the second slot holds B.
  EXPECT_EQ(two[1].name.Text(), u"B");
}

TEST_F(CustomPapers, FailuresReportWhatWasMissing) {
  uint32_t bytes = 1;
  int32_t count = 5;
  EXPECT_FALSE(EnumCustomPapers(nullptr, std::nullopt, bytes, count));
  // A null printer gives count -1 and bytes 0, overwriting the values passed in.
  EXPECT_EQ(count, -1);
  EXPECT_EQ(bytes, 0u);

  CustomPaperExchange paper = Paper(u"Card", 1, 1);
  uint32_t code = 0;
  EXPECT_FALSE(AddCustomPaper(nullptr, paper, code));
  EXPECT_FALSE(StoreExists());
}

TEST_F(CustomPapers, UsersListButOnlyAdministratorsChange) {
  Add(u"Card");
  // While user is in scope, calls run as uid 54321, whose only group is also 54321.
  const platform::ScopedIdentity user(platform::Identity{54321, {54321}});
  EXPECT_EQ(Listed().size(), 1u);
  CustomPaperExchange paper = Paper(u"Tag", 1, 1);
  uint32_t code = 0;
  EXPECT_FALSE(AddCustomPaper(Printer(), paper, code));
  // The add fails with access denied.
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The store still holds only Card.
  EXPECT_EQ(ReadCustomPapers(Printer())->size(), 1u);
}

}  // namespace
}  // namespace marvo::pi
