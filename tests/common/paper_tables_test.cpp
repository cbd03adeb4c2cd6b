/*
 * Checks that only enabled resolutions pass IsEnabledResolution and that FindBuiltInPaper finds
 * built-in papers by their code, returning nothing for an unknown code.
 */
#include "common/paper_tables.h"

#include <gtest/gtest.h>

namespace marvo {
namespace {

TEST(PaperTables, ResolutionsOfferedAreThoseEnabled) {
  EXPECT_TRUE(IsEnabledResolution(300));
  EXPECT_TRUE(IsEnabledResolution(600));
  EXPECT_TRUE(IsEnabledResolution(1200));
  EXPECT_FALSE(IsEnabledResolution(360));
  EXPECT_FALSE(IsEnabledResolution(0));
}

TEST(PaperTables, FindsBuiltInPapersByCode) {
  EXPECT_EQ(FindBuiltInPaper(9)->width, 21000u);
  EXPECT_EQ(FindBuiltInPaper(271)->nameId, 1253);
  EXPECT_FALSE(FindBuiltInPaper(280));
}

}  // namespace
}  // namespace marvo
