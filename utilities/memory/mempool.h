// The by-reference memory pool: blocks of 4-byte words of the process-wide
// base array (membase.h), each addressed by the 1-based word index of its
// first word, so that element k of a block at index i is
// MemElementAddress(i + k - 1). Doubles are addressed by their double index
// d = (b + 1) / 2: double d of the base array lies 8 x (d - 1) bytes past
// element 1, and every pool block starts on an odd word index.
#pragma once

#include "utilities/memory/membase.h"

// Allocates *n words, zeroed when *zero is non-zero, and stores the index of
// the block's first word in *index. 0 on success; 1 (with *index set to 0)
// when *n <= 0, when 4 x *n does not fit a positive 32-bit integer, or when
// memory is exhausted.
int MEM_ALLOC_REAL(const int* n, const int* zero, MemWordIndex* index);
int MEM_ALLOC_INT(const int* n, const int* zero, MemWordIndex* index);
// Allocates *n doubles (zeroed when *zero is non-zero) and stores the double
// index of the block's first double; 0, or 1 with *index 0 as above.
int MEM_ALLOC_DOUBLE(const int* n, const int* zero, MemWordIndex* index);
// Release the block at *index and reset *index to 0; index 0 is ignored.
// Each returns 0.
int MEM_FREE_REAL(MemWordIndex* index);
int MEM_FREE_INT(MemWordIndex* index);
int MEM_FREE_DOUBLE(MemWordIndex* index);
// Adds 1 to *index when its word (relative to base) does not lie on an
// 8-byte boundary; 0.
int MEM_ALIGN_DOUBLE_INDEX(const void* base, MemWordIndex* index);
// Element 1 of the base array (aligned on 16 bytes).
int* MEM_BASE_ADDRESS();
// Address of double d of the base array's double view.
double* MemDoubleAddress(MemWordIndex d);
// The address of its argument.
const void* MEM_ADDRESS_OF(const void* argument);
