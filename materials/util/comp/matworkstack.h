// Work-array stacks of the material reader: blocks of the by-reference memory
// pool (utilities/memory/mempool.h) pushed and released by serial number.
// Each pushed block's serial number is one more than that of the block below
// it (1 on an empty stack).
//
// *n > 0 pushes a block of *n entries and returns its serial number in
// *serial and its pool index in *base. *n < 0 releases the block numbered
// *serial wherever it lies and closes the gap. *n = 0 releases the block
// numbered *serial (1 when *serial <= 0) and every block above it.
//
// Messages (application class 2000000, type 4), each returning 1: a failed
// allocation posts 2001080 / 2001081 with the requested size; a push onto a
// full stack, or a release numbered above the top block (or, for *n < 0, not
// above 0) posts 2001070 / 2001071 with *serial and the stack height. A
// release of a number in range that is not on the stack, and *n = 0 on an
// empty stack, do nothing and return 0.
#pragma once

#include "utilities/memory/membase.h"

constexpr int MAT_WORK_INT_STACK_MAX = 5000;
constexpr int MAT_WORK_NAME_STACK_MAX = 50;
constexpr int MAT_WORK_NAME_LENGTH = 32;

// Blocks of 4-byte integers.
int MAT_WORK_INT_STACK(const int* n, int* serial, MemWordIndex* base);
// Blocks of 32-character names (8 pool words each).
int MAT_WORK_NAME_STACK(const int* n, int* serial, MemWordIndex* base);

// Number of blocks on each stack.
int MatWorkIntStackHeight();
int MatWorkNameStackHeight();
