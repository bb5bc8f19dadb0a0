/*
 * Serves the pool from script blocks indexed against the process-wide base array, using 0 instead
 * of -1 for no block. Allocation stores the index through the caller's pointer; the free functions
 * turn it back into an address and reset it to 0, so a repeated free does nothing. Double indexes
 * count 8-byte units and must go to the double versions.
 */
#include "utilities/memory/mempool.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// Word index of a new pool block of `bytes` bytes (0 on failure), zeroed
// when asked.
MemWordIndex memPoolAlloc(long long bytes, int zero) {
  // Callers multiply in 64 bits, so 536870912 words arrive as 2147483648 bytes and are refused
  // instead of wrapping.
  if (bytes <= 0 || bytes > INT_MAX) return 0;
  const MemWordIndex b = MemAllocWordIndexTagged(static_cast<size_t>(bytes), MemBaseAddress(), __FILE__, __LINE__);
  if (b == -1 || b == 0) return 0;
  if (zero) std::memset(MemElementAddress(b), 0, static_cast<size_t>(bytes));
  return b;
}

void memPoolFree(MemWordIndex b) { MemScriptFreeTagged(MemElementAddress(b), __FILE__, __LINE__); }

}  // namespace

int MEM_ALLOC_REAL(const int* n, const int* zero, MemWordIndex* index) {
  *index = memPoolAlloc(4LL * *n, *zero);
  return *index == 0 ? 1 : 0;
}

int MEM_ALLOC_INT(const int* n, const int* zero, MemWordIndex* index) { return MEM_ALLOC_REAL(n, zero, index); }

int MEM_ALLOC_DOUBLE(const int* n, const int* zero, MemWordIndex* index) {
  // Word index 9 becomes double index 5, both 32 bytes past the base. Freeing computes 2 * 5 - 1 =
  // 9, which restores b only when it is odd.
  const MemWordIndex b = memPoolAlloc(8LL * *n, *zero);
  *index = b == 0 ? 0 : (b + 1) / 2;
  return *index == 0 ? 1 : 0;
}

int MEM_FREE_REAL(MemWordIndex* index) {
  if (*index == 0) return 0;
  memPoolFree(*index);
  *index = 0;
  return 0;
}

int MEM_FREE_INT(MemWordIndex* index) { return MEM_FREE_REAL(index); }

int MEM_FREE_DOUBLE(MemWordIndex* index) {
  if (*index == 0) return 0;
  memPoolFree(2 * *index - 1);
  *index = 0;
  return 0;
}

int MEM_ALIGN_DOUBLE_INDEX(const void* base, MemWordIndex* index) {
  // One step is enough when the word's address is a multiple of 4.
  if (reinterpret_cast<uintptr_t>(MemWordAddress(*index, base)) % 8 != 0) ++*index;
  return 0;
}

int* MEM_BASE_ADDRESS() { return MemBaseAddress(); }

double* MemDoubleAddress(MemWordIndex d) { return static_cast<double*>(MemWordAddress(2 * d - 1, MemBaseAddress())); }

const void* MEM_ADDRESS_OF(const void* argument) { return argument; }
