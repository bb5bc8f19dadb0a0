#include "utilities/memory/mempool.h"

#include <cstring>

int MEM_ALLOC_REAL(const int* n, const int* zero, MemWordIndex* index) {
  *index = 0;
  if (*n <= 0) return 1;
  const size_t bytes = static_cast<size_t>(*n) * 4;
  void* block = MemScriptAllocTagged(bytes, __FILE__, __LINE__);
  if (!block) return 1;
  if (*zero) std::memset(block, 0, bytes);
  *index = MemBaseIndex(block);
  return 0;
}

void MEM_FREE_REAL(MemWordIndex* index) {
  if (*index == 0) return;
  MemScriptFreeTagged(MemElementAddress(*index), __FILE__, __LINE__);
  *index = 0;
}
