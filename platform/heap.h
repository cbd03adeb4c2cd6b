#pragma once
// Private heaps: memory a module allocates for one purpose and frees all at once by destroying the
// heap, as a context that lives between two entry points is freed. Each allocation is zeroed when
// asked; destroying the heap frees every block still allocated from it.
#include <cstddef>
#include <cstdint>

using HANDLE = void*;

constexpr uint32_t HEAP_ZERO_MEMORY = 0x00000008;

// A new heap (the sizes are accepted; the heap grows as needed), or null when out of memory.
HANDLE HeapCreate(uint32_t options, size_t initialSize, size_t maximumSize);
// A block of `size` bytes from the heap (zeroed with HEAP_ZERO_MEMORY), or null.
void* HeapAlloc(HANDLE heap, uint32_t flags, size_t size);
// Frees one block; false when it is not a block of the heap.
bool HeapFree(HANDLE heap, uint32_t flags, void* block);
// Frees the heap and every block in it; false for a handle that is not a live heap.
bool HeapDestroy(HANDLE heap);
