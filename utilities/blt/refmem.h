// By-reference entries of the general allocator: blocks by address, by word
// index relative to a caller's base, by element index for a stride, and the
// allocator's debugging services. Scalars come by address; a string is
// followed by its length, passed by value.
#pragma once

#include "utilities/memory/membase.h"

// A block of *n bytes (application 1), or null.
void* MEM_ALLOC_PTR(const int* n);
void* MEM_ALLOC_PTR_TAGGED(const int* n, const char* file, const int* line, int fileLength);
// The block resized to *n bytes, or null (the old block kept).
void* MEM_REALLOC_PTR(void* const* address, const int* n);
void* MEM_REALLOC_PTR_TAGGED(void* const* address, const int* n, const char* file, const int* line, int fileLength);
int MEM_FREE_PTR(void* const* address);
int MEM_FREE_PTR_TAGGED(void* const* address, const char* file, const int* line, int fileLength);
// Sets *n bytes to blanks; nothing for *n <= 0.
int MEM_FILL_BLANKS(void* const* address, const int* n);
// buffer(i) = buffer(i + offset) for i = 0..n - 1, overlap handled.
int MEM_SHIFT_BYTES(char* buffer, const int* offset, const int* n);

// Word index of a new block of *n bytes relative to base, -1 on failure.
MemWordIndex MEM_ALLOC_INDEX(const int* n, const void* base);
MemWordIndex MEM_ALLOC_INDEX_TAGGED(const int* n, const void* base, const char* file, const int* line, int fileLength);
// The block at *index resized to 4 x *words bytes: its new index, or -1.
MemWordIndex MEM_REALLOC_INDEX(const MemWordIndex* index, const int* words, const void* base);
int MEM_FREE_INDEX(const MemWordIndex* index, const void* base);
int MEM_FREE_INDEX_TAGGED(const MemWordIndex* index, const void* base, const char* file, const int* line,
                          int fileLength);
// (address - base) / 4 + 1, or -1 for a null address.
MemWordIndex MEM_PTR_TO_INDEX(void* const* address, const void* base);
MemWordIndex MEM_PTR_TO_BASE_INDEX(void* const* address);

// Element index (relative to array, elements of *size bytes) of a new block
// of *count elements, blank-filled when *blank is set; -1 on failure.
MemWordIndex MEM_ALLOC_STRIDED(const int* size, const int* count, const int* blank, const void* array);
// Resizes the strided block at *index to *newCount elements of *newSize
// bytes and stores its new element index in *index; 0, or -1 with the block
// and *index unchanged on failure.
int MEM_REALLOC_STRIDED(const int* size, const int* oldCount, MemWordIndex* index, const int* newSize,
                        const int* newCount, const void* unused, const void* array);
int MEM_FREE_STRIDED(const int* size, const MemWordIndex* index, const void* array);

// Word index (relative to base) of a block of *n bytes whose word lies on
// the base's 8-byte phase shifted by one word; -1 on failure.
MemWordIndex MEM_ALLOC_ALIGNED_INDEX(const int* n, const void* base);
// The word index of the block at the raw address, placed as the aligned
// allocation places its blocks (MemPlaceAligned); the block holds 20 bytes
// beyond its data.
MemWordIndex MEM_PLACE_ALIGNED(void* const* raw, const void* base);
int MEM_FREE_ALIGNED_INDEX(const MemWordIndex* index, const void* base);

int MEM_DEBUG_INIT();
int MEM_DEBUG_END();
int MEM_SET_DEBUG_MODE(const int* mode);
int MEM_DEBUG_AVAILABLE();
int MEM_CHECK_PICKETS();
// Per-application statistics to the named file (standard output when blank).
int MEM_PRINT_STATS(const char* destination, int length);
int MEM_DEBUG_MARK(const char* label, int length);
int MEM_DEBUG_NOTE(const char* label, int length);
