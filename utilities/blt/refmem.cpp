/*
 * Unpacks by-address arguments and passes them to the memory layer, which does the allocating,
 * resizing and freeing. Sizes taken as plain byte or word counts are checked for a negative value
 * before they become size_t. The tagged forms and the text services first make a RefText copy of
 * the caller's string, which lives until the function returns. Failure is null where a block is
 * named by address and -1 where it is named by index.
 */
#include "utilities/blt/refmem.h"

#include "utilities/blt/reftext.h"
#include "utilities/memory/mem.h"
#include "utilities/memory/mempool.h"

namespace {

// A negative int turned into size_t would become an enormous request: -1 would ask for the largest
// size there is. Zero passes and is left to the allocator.
bool refMemSize(const int* n) { return *n >= 0; }

}  // namespace

void* MEM_ALLOC_PTR(const int* n) { return refMemSize(n) ? MemScriptAlloc(static_cast<size_t>(*n)) : nullptr; }

void* MEM_ALLOC_PTR_TAGGED(const int* n, const char* file, const int* line, int fileLength) {
  // The size is tested before the name is copied, so a refused request allocates nothing at all.
  if (!refMemSize(n)) return nullptr;
  const RefText name = REF_TEXT_IN(file, fileLength);
  return MemScriptAllocTagged(static_cast<size_t>(*n), name.text(), *line);
}

void* MEM_REALLOC_PTR(void* const* address, const int* n) {
  // A negative size is refused before the allocator sees the block, so the old block stays valid
  // and still belongs to the caller.
  return refMemSize(n) ? MemScriptReAlloc(*address, static_cast<size_t>(*n)) : nullptr;
}

void* MEM_REALLOC_PTR_TAGGED(void* const* address, const int* n, const char* file, const int* line, int fileLength) {
  if (!refMemSize(n)) return nullptr;
  const RefText name = REF_TEXT_IN(file, fileLength);
  return MemScriptReAllocTagged(*address, static_cast<size_t>(*n), name.text(), *line);
}

int MEM_FREE_PTR(void* const* address) {
  // The caller's pointer is only read, not cleared; it keeps the old address after the block is
  // gone.
  MemScriptFree(*address);
  return 0;
}

int MEM_FREE_PTR_TAGGED(void* const* address, const char* file, const int* line, int fileLength) {
  const RefText name = REF_TEXT_IN(file, fileLength);
  MemScriptFreeTagged(*address, name.text(), *line);
  return 0;
}

int MEM_FILL_BLANKS(void* const* address, const int* n) {
  // With a count of 0 or less, not even the address is read.
  if (*n > 0) MemBlankFill(static_cast<char*>(*address), static_cast<size_t>(*n));
  return 0;
}

int MEM_SHIFT_BYTES(char* buffer, const int* offset, const int* n) {
  // The offset keeps its sign. With offset 2 and n 3, bytes 2 to 4 land on bytes 0 to 2.
  if (*n > 0) MemShift(buffer, *offset, static_cast<size_t>(*n));
  return 0;
}

MemWordIndex MEM_ALLOC_INDEX(const int* n, const void* base) {
  return refMemSize(n) ? MemAllocWordIndex(static_cast<size_t>(*n), base) : -1;
}

MemWordIndex MEM_ALLOC_INDEX_TAGGED(const int* n, const void* base, const char* file, const int* line, int fileLength) {
  if (!refMemSize(n)) return -1;
  const RefText name = REF_TEXT_IN(file, fileLength);
  return MemAllocWordIndexTagged(static_cast<size_t>(*n), base, name.text(), *line);
}

MemWordIndex MEM_REALLOC_INDEX(const MemWordIndex* index, const int* words, const void* base) {
  // The count is in words here but in bytes in MEM_ALLOC_INDEX: 10 means 40 bytes in this call and
  // 10 bytes in that one.
  return refMemSize(words) ? MemReAllocWordIndex(*index, static_cast<size_t>(*words), base) : -1;
}

int MEM_FREE_INDEX(const MemWordIndex* index, const void* base) {
  MemFreeWordIndex(*index, base);
  return 0;
}

int MEM_FREE_INDEX_TAGGED(const MemWordIndex* index, const void* base, const char* file, const int* line,
                          int fileLength) {
  const RefText name = REF_TEXT_IN(file, fileLength);
  // The index is turned back into an address first, so base must be the one the index was computed
  // from.
  MemScriptFreeTagged(MemWordAddress(*index, base), name.text(), *line);
  return 0;
}

MemWordIndex MEM_PTR_TO_INDEX(void* const* address, const void* base) { return MemWordIndexOf(*address, base); }

MemWordIndex MEM_PTR_TO_BASE_INDEX(void* const* address) { return MemBaseIndex(*address); }

MemWordIndex MEM_ALLOC_STRIDED(const int* size, const int* count, const int* blank, const void* array) {
  return MemAllocElements(*size, *count, *blank, array);
}

int MEM_REALLOC_STRIDED(const int* size, const int*, MemWordIndex* index, const int* newSize, const int* newCount,
                        const void*, const void* array) {
  // *size locates the old block and *newSize measures the new one, so after a success the index
  // counts elements of *newSize bytes. The two unnamed arguments are not read.
  const MemWordIndex fresh = MemReAllocElements(*size, *index, *newSize, *newCount, array);
  // *index is written only on success; after a failure it still names the old block, which the
  // caller can go on using or free.
  if (fresh == -1) return -1;
  *index = fresh;
  return 0;
}

int MEM_FREE_STRIDED(const int* size, const MemWordIndex* index, const void* array) {
  MemFreeElements(*size, *index, array);
  return 0;
}

MemWordIndex MEM_ALLOC_ALIGNED_INDEX(const int* n, const void* base) {
  return refMemSize(n) ? MemAllocAligned(static_cast<size_t>(*n), base) : -1;
}

MemWordIndex MEM_PLACE_ALIGNED(void* const* raw, const void* base) { return MemPlaceAligned(*raw, base); }

int MEM_FREE_ALIGNED_INDEX(const MemWordIndex* index, const void* base) {
  MemFreeAligned(*index, base);
  return 0;
}

int MEM_DEBUG_INIT() {
  MemHashInit();
  return 0;
}

int MEM_DEBUG_END() {
  MemDebugEnd();
  return 0;
}

int MEM_SET_DEBUG_MODE(const int* mode) { return MemSetDebugMode(*mode); }
int MEM_DEBUG_AVAILABLE() { return MemDebugAvailable(); }
int MEM_CHECK_PICKETS() { return MemCheckPickets(); }

int MEM_PRINT_STATS(const char* destination, int length) {
  const RefText path = REF_TEXT_IN(destination, length);
  // Both a blank name, trimmed to nothing, and a failed copy are passed on as null.
  MemPrintStats(path.text() && *path.text() ? path.text() : nullptr);
  return 0;
}

int MEM_DEBUG_MARK(const char* label, int length) {
  const RefText text = REF_TEXT_IN(label, length);
  MemLayerNoteA(text.text());
  return 0;
}

int MEM_DEBUG_NOTE(const char* label, int length) {
  const RefText text = REF_TEXT_IN(label, length);
  MemLayerNoteB(text.text());
  return 0;
}
