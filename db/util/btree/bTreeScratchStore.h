// Scratch page store: B-tree pages in plain process memory, one store per
// page-store selector. It stands in where the database's page heaps are not
// wanted (tools, tests, benchmarks) and can mimic either store's page sizes.
#pragma once

#include <cstdint>

#include "db/util/btree/bTreePageStore.h"

struct BTreeScratchConfig {
  int32_t sizedMinBytes;   // allocSizedPage gives max(bytes, sizedMinBytes)
  bool sizedFixed;         // allocSizedPage ignores the size and gives nodeBytes
  int32_t nodeBytes;       // allocNodePage
  int32_t growLimitBytes;  // growPage doubles pages up to this; 0: pages never grow
};

// 4096-byte pages for every node, as in the database index heap.
BTreeScratchConfig bTreeScratchIndexHeapConfig();
// Roots from 128 bytes growing by doubling to 1024, 1024-byte nodes, as in
// the transient memory store.
BTreeScratchConfig bTreeScratchMemoryConfig();

// Installs a scratch store for the selector with the given page sizes,
// releasing the pages of a scratch store installed there before.
// 13000002 for a bad selector or sizes.
int bTreeScratchInstall(int selector, const BTreeScratchConfig& config);
// Releases every page of the selector's scratch store and uninstalls it when
// it is the selector's store.
void bTreeScratchRemove(int selector);
// The page table of the selector's scratch store (null for a bad selector).
const BTreePageStore* bTreeScratchTable(int selector);
// Pages currently allocated in the selector's scratch store.
int32_t bTreeScratchLivePages(int selector);
