// Private heaps: destroying one frees what was allocated from it; stale handles are refused.
#include "platform/heap.h"

#include <gtest/gtest.h>

#include "base/last_error.h"

namespace {

TEST(Heap, BlocksAreZeroedOnRequestAndFreedWithTheHeap) {
  HANDLE heap = HeapCreate(0, 8192, 0);
  ASSERT_NE(heap, nullptr);
  auto* block = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 1288));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 1288; ++i) ASSERT_EQ(block[i], 0) << i;
  void* other = HeapAlloc(heap, 0, 16);
  EXPECT_TRUE(HeapFree(heap, 0, other));
  EXPECT_FALSE(HeapFree(heap, 0, other));  // freed already
  EXPECT_TRUE(HeapDestroy(heap));          // frees `block` with it
  EXPECT_FALSE(HeapDestroy(heap));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(HeapAlloc(heap, 0, 16), nullptr);
}

}  // namespace
