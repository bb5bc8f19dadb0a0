// Block services of the by-reference code: memory handed out as a 1-based
// index of 4-byte words (or of elements of a given size) relative to a base
// array. Element index i designates base + 4 x (i - 1) (element size x (i - 1)
// for the element services). Indexes are 64-bit and may be 0 or negative for
// blocks that lie before the base; addresses kept inside blocks are stored in
// full 8-byte slots.
#pragma once

#include <cstddef>

typedef long long MemWordIndex;

// Blocks of size + 4 bytes (application 1) tagged with this file, or with the
// file and line the caller gives. Null on failure or an oversized request.
void* MemScriptAlloc(size_t size);
void* MemScriptReAlloc(void* block, size_t size);
void MemScriptFree(void* block);
void* MemScriptAllocTagged(size_t size, const char* file, int line);
void* MemScriptReAllocTagged(void* block, size_t size, const char* file, int line);
void MemScriptFreeTagged(void* block, const char* file, int line);

// Element 1 of the process-wide base array.
int* MemBaseAddress();
// Word index of an address in the process-wide base array; -1 for null.
MemWordIndex MemBaseIndex(const void* address);
// Address of element `index` of the process-wide base array.
int* MemElementAddress(MemWordIndex index);
// ((address - base) / 4) + 1; -1 for null.
MemWordIndex MemWordIndexOf(const void* address, const void* base);
// Address of word `index` relative to base.
void* MemWordAddress(MemWordIndex index, const void* base);

// A script block of size bytes as a word index relative to base; -1 on failure.
MemWordIndex MemAllocWordIndex(size_t size, const void* base);
MemWordIndex MemAllocWordIndexTagged(size_t size, const void* base, const char* file, int line);
// The block starting at word `index` reallocated to words x 4 bytes; its new
// word index, or -1 (the old block stays) on failure.
MemWordIndex MemReAllocWordIndex(MemWordIndex index, size_t words, const void* base);
void MemFreeWordIndex(MemWordIndex index, const void* base);

// A block of at least size bytes whose returned word lies 4 bytes past an
// 8-byte boundary relative to base; the block's address is kept in the 8
// bytes before it. -1 on failure.
// Bytes an aligned block holds beyond its data: the raw address (8 bytes)
// and up to 12 bytes of alignment.
constexpr size_t MEM_ALIGNED_EXTRA = 20;
// Places a block at its raw address relative to base: the word index of the
// first address at least 8 bytes on whose distance from base is a multiple
// of 8 plus 4, the raw address kept in the 8 bytes before it. The block
// must hold MEM_ALIGNED_EXTRA bytes beyond the data; MemFreeAligned
// releases it.
MemWordIndex MemPlaceAligned(void* raw, const void* base);
MemWordIndex MemAllocAligned(size_t size, const void* base);
void MemFreeAligned(MemWordIndex index, const void* base);

// count elements of elementSize bytes, the first at element index i (the
// smallest whose element starts 16 bytes or more into the block); the 16
// bytes before it keep the block's address and the data length. With blank
// set the elements are filled with blanks. -1 on failure or a bad size.
MemWordIndex MemAllocElements(int elementSize, long long count, int blank, const void* base);
void MemFreeElements(int elementSize, MemWordIndex index, const void* base);
// Moves the elements into a block of newCount elements of newElementSize
// bytes (the contents kept up to the shorter length); the new index, or -1
// with the old block kept on failure.
MemWordIndex MemReAllocElements(int elementSize, MemWordIndex index, int newElementSize, long long newCount,
                                const void* base);

// n blanks.
void MemBlankFill(char* buffer, size_t n);
// Moves n bytes from buffer + offset to buffer (overlap allowed).
void MemShift(char* buffer, long long offset, size_t n);
// Adds 1 to *index when the address of element *index has any of its three
// highest bits set.
void MemIndexAdjust(const void* base, MemWordIndex* index);
