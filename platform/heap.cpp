/*
 * Implements the private heaps declared in heap.h on top of malloc. Each Heap records its blocks
 * in a vector under its own mutex. A global set of live heaps, under a separate lock, checks every
 * handle before it is used. HeapFree looks the block up in its heap's list, and HeapDestroy takes
 * the heap out of the set before deleting it, which frees every block still recorded.
 */
#include "platform/heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "base/last_error.h"

namespace {

// Owns every block in its list: the destructor frees whatever HeapFree has not already released.
struct Heap {
  std::mutex lock;
  std::vector<void*> blocks;
  ~Heap() {
    for (void* block : blocks) std::free(block);
  }
};

// Live heaps, so that a stale or forged handle is refused instead of used.
std::mutex g_heapsLock;
std::set<Heap*>& Heaps() {
  static std::set<Heap*> heaps;
  return heaps;
}

// Checks membership in the live set before the handle is ever dereferenced, so a freed or made-up
// pointer yields null.
Heap* Live(HANDLE handle) {
  std::lock_guard guard(g_heapsLock);
  auto* heap = static_cast<Heap*>(handle);
  return Heaps().count(heap) ? heap : nullptr;
}

}  // namespace

// The options and both sizes are ignored; blocks come from malloc one by one.
HANDLE HeapCreate(uint32_t /*options*/, size_t /*initialSize*/, size_t /*maximumSize*/) {
  auto* heap = new (std::nothrow) Heap;
  if (!heap) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard guard(g_heapsLock);
  Heaps().insert(heap);
  return heap;
}

void* HeapAlloc(HANDLE handle, uint32_t flags, size_t size) {
  Heap* heap = Live(handle);
  if (!heap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A request for 0 bytes still gets a distinct 1-byte block, so it can be recorded and later
  // freed; the zeroing then clears 0 bytes.
  void* block = std::malloc(size ? size : 1);
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (flags & HEAP_ZERO_MEMORY) std::memset(block, 0, size);
  std::lock_guard guard(heap->lock);
  heap->blocks.push_back(block);
  return block;
}

bool HeapFree(HANDLE handle, uint32_t /*flags*/, void* block) {
  Heap* heap = Live(handle);
  if (!heap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  std::lock_guard guard(heap->lock);
  // Linear search of the heap's blocks; freeing the same block twice fails the second time with
  // ERROR_INVALID_PARAMETER.
  const auto it = std::find(heap->blocks.begin(), heap->blocks.end(), block);
  if (it == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::free(block);
  heap->blocks.erase(it);
  return true;
}

bool HeapDestroy(HANDLE handle) {
  Heap* heap = nullptr;
  {
    std::lock_guard guard(g_heapsLock);
    auto* candidate = static_cast<Heap*>(handle);
    // Erasing under the set's lock means only one caller gets the heap to delete; a second destroy
    // of the same handle fails.
    if (Heaps().erase(candidate)) heap = candidate;
  }
  if (!heap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  delete heap;
  return true;
}
