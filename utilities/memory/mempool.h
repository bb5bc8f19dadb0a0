// The by-reference memory pool: blocks of 4-byte words of the process-wide
// base array (membase.h), each addressed by the 1-based word index of its
// first word, so that element k of a block at index i is
// MemElementAddress(i + k - 1).
#pragma once

#include "utilities/memory/membase.h"

// Allocates *n words, zeroed when *zero is non-zero, and stores the index of
// the block's first word in *index. 0 on success; 1 (with *index set to 0)
// when *n <= 0 or memory is exhausted.
int MEM_ALLOC_REAL(const int* n, const int* zero, MemWordIndex* index);
// Releases the block at *index and resets *index to 0; index 0 is ignored.
void MEM_FREE_REAL(MemWordIndex* index);
