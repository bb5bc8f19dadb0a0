/*
 * Turns heap blocks into 1-based indexes relative to a base address, and back again. Requests go
 * through the script functions, which add 4 bytes and call the tracked allocator; the word,
 * aligned and element services then convert the block's address to an index. Aligned and element
 * data start past the raw address, so that address is stored just before the data, where the
 * matching free function looks for it. A block must be used and freed with the same base it was
 * allocated with.
 */
#include "utilities/memory/membase.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "utilities/memory/mem.h"

namespace {

// Serves as a reference address: indexes reach far outside these four ints. The 16-byte alignment
// means that a distance of a multiple of 8 from it is also an 8-byte aligned address.
alignas(16) int memBaseArray[4];

// Header kept before the elements of MemAllocElements.
struct MemElementHeader {
  void* block;
  size_t bytes;
};

// size + extra as an allocator size, or 0 when it does not fit.
unsigned memBaseFit(size_t size, size_t extra) {
  // Subtracting on the limit side keeps the test itself from wrapping. With extra 4 a valid sum is
  // at least 4, so 0 can only mean failure.
  if (size > UINT_MAX - extra) return 0;
  return static_cast<unsigned>(size + extra);
}

intptr_t memBaseDiff(const void* a, const void* b) {
  // Works on integers because subtracting pointers into different objects is undefined. A block
  // below the base gives a negative distance.
  return static_cast<intptr_t>(reinterpret_cast<uintptr_t>(a) - reinterpret_cast<uintptr_t>(b));
}

void* memBaseAt(const void* base, long long bytes) {
  return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(base) + static_cast<uintptr_t>(bytes));
}

// Smallest k with k * step >= d (step > 0).
long long memBaseCeilDiv(long long d, long long step) {
  // Division truncates toward zero, so only a positive remainder needs the step up: with step 8, d
  // = 10 gives 1 and then 2, while d = -10 gives -1 at once.
  long long q = d / step;
  if (q * step < d) ++q;
  return q;
}

void* memBaseLoadPointer(const void* at) {
  void* p;
  std::memcpy(&p, at, sizeof p);
  return p;
}

const char* memBaseFile = "membase.cpp";

}  // namespace

void* MemScriptAllocTagged(size_t size, const char* file, int line) {
  const unsigned bytes = memBaseFit(size, 4);
  return bytes ? MemAlloc(MEM_APPL_FORTRAN, bytes, file, line) : nullptr;
}

void* MemScriptReAllocTagged(void* block, size_t size, const char* file, int line) {
  const unsigned bytes = memBaseFit(size, 4);
  return bytes ? MemReAlloc(MEM_APPL_FORTRAN, block, bytes, file, line) : nullptr;
}

void MemScriptFreeTagged(void* block, const char* file, int line) { MemFree(MEM_APPL_FORTRAN, block, file, line); }

void* MemScriptAlloc(size_t size) { return MemScriptAllocTagged(size, memBaseFile, __LINE__); }
void* MemScriptReAlloc(void* block, size_t size) { return MemScriptReAllocTagged(block, size, memBaseFile, __LINE__); }
void MemScriptFree(void* block) { MemScriptFreeTagged(block, memBaseFile, __LINE__); }

int* MemBaseAddress() { return memBaseArray; }

MemWordIndex MemBaseIndex(const void* address) { return MemWordIndexOf(address, memBaseArray); }

int* MemElementAddress(MemWordIndex index) { return static_cast<int*>(MemWordAddress(index, memBaseArray)); }

MemWordIndex MemWordIndexOf(const void* address, const void* base) {
  if (!address) return -1;
  // The base itself is word 1, the address 8 bytes past it word 3, and the address 4 bytes before
  // it word 0.
  return memBaseDiff(address, base) / 4 + 1;
}

void* MemWordAddress(MemWordIndex index, const void* base) { return memBaseAt(base, (index - 1) * 4); }

MemWordIndex MemAllocWordIndexTagged(size_t size, const void* base, const char* file, int line) {
  void* block = MemScriptAllocTagged(size, file, line);
  return block ? MemWordIndexOf(block, base) : -1;
}

MemWordIndex MemAllocWordIndex(size_t size, const void* base) {
  return MemAllocWordIndexTagged(size, base, memBaseFile, __LINE__);
}

MemWordIndex MemReAllocWordIndex(MemWordIndex index, size_t words, const void* base) {
  // Refuses a word count whose byte length would wrap, before the old block is touched.
  if (words > SIZE_MAX / 4) return -1;
  void* block = MemScriptReAlloc(MemWordAddress(index, base), words * 4);
  return block ? MemWordIndexOf(block, base) : -1;
}

void MemFreeWordIndex(MemWordIndex index, const void* base) { MemScriptFree(MemWordAddress(index, base)); }

MemWordIndex MemPlaceAligned(void* raw, const void* base) {
  char* block = static_cast<char*>(raw);
  // q: the first address at or after block + 4 whose distance from base is a
  // multiple of 8; the result is q + 4, the raw address kept in [q - 4, q + 4).
  const long long d = memBaseDiff(block + 4, base);
  // For a block 16 bytes past base, d is 20 and q lies at 24; the raw address fills bytes 20 to 27
  // and the result is byte 28, word index 8.
  char* q = static_cast<char*>(memBaseAt(base, memBaseCeilDiv(d, 8) * 8));
  // Copied as bytes because q - 4 is off the 8-byte boundary whenever base is on one.
  std::memcpy(q - 4, &block, sizeof block);
  return MemWordIndexOf(q + 4, base);
}

MemWordIndex MemAllocAligned(size_t size, const void* base) {
  // Room for the 8-byte address before the result and up to 8 bytes of
  // alignment.
  if (size > SIZE_MAX - MEM_ALIGNED_EXTRA) return -1;
  char* block = static_cast<char*>(MemScriptAlloc(size + MEM_ALIGNED_EXTRA));
  if (!block) return -1;
  return MemPlaceAligned(block, base);
}

void MemFreeAligned(MemWordIndex index, const void* base) {
  const char* at = static_cast<const char*>(MemWordAddress(index, base));
  // The index designates q + 4, so the raw address written at q - 4 is 8 bytes before it.
  MemScriptFree(memBaseLoadPointer(at - 8));
}

MemWordIndex MemAllocElements(int elementSize, long long count, int blank, const void* base) {
  if (elementSize <= 0 || count < 0) return -1;
  const size_t es = static_cast<size_t>(elementSize);
  if (static_cast<unsigned long long>(count) + 1 > (SIZE_MAX - sizeof(MemElementHeader)) / es) return -1;
  const size_t data = es * static_cast<size_t>(count);
  // The spare element absorbs the shift to the next multiple of elementSize, which is always less
  // than one element.
  char* block = static_cast<char*>(MemScriptAlloc(es * (static_cast<size_t>(count) + 1) + sizeof(MemElementHeader)));
  if (!block) return -1;
  // Has to come before the header is stored, or the blanks would overwrite it.
  if (blank) std::memset(block, ' ', es * (static_cast<size_t>(count) + 1) + sizeof(MemElementHeader));
  const long long d = memBaseDiff(block + sizeof(MemElementHeader), base);
  // With 12-byte elements and a block 40 bytes past base, d is 56 and k is 5: the data starts at
  // byte 60, the header at 44, and the returned index is 6.
  const long long k = memBaseCeilDiv(d, elementSize);
  char* first = static_cast<char*>(memBaseAt(base, k * elementSize));
  const MemElementHeader header{block, data};
  std::memcpy(first - sizeof header, &header, sizeof header);
  return k + 1;
}

void MemFreeElements(int elementSize, MemWordIndex index, const void* base) {
  const char* first = static_cast<const char*>(memBaseAt(base, (index - 1) * elementSize));
  MemScriptFree(memBaseLoadPointer(first - sizeof(MemElementHeader)));
}

MemWordIndex MemReAllocElements(int elementSize, MemWordIndex index, int newElementSize, long long newCount,
                                const void* base) {
  const char* first = static_cast<const char*>(memBaseAt(base, (index - 1) * elementSize));
  MemElementHeader old;
  std::memcpy(&old, first - sizeof old, sizeof old);
  // The old block is freed only after the copy, so a failure here leaves the caller's index valid.
  // Blank is 0, so bytes gained by growing are not filled.
  const MemWordIndex fresh = MemAllocElements(newElementSize, newCount, 0, base);
  if (fresh == -1) return -1;
  char* target = static_cast<char*>(memBaseAt(base, (fresh - 1) * newElementSize));
  MemElementHeader header;
  std::memcpy(&header, target - sizeof header, sizeof header);
  // One run of bytes is copied; elements are not spaced out again when their size changes.
  std::memcpy(target, first, old.bytes < header.bytes ? old.bytes : header.bytes);
  MemScriptFree(old.block);
  return fresh;
}

void MemBlankFill(char* buffer, size_t n) { std::memset(buffer, ' ', n); }

void MemShift(char* buffer, long long offset, size_t n) { std::memmove(buffer, buffer + offset, n); }

void MemIndexAdjust(const void* base, MemWordIndex* index) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(MemWordAddress(*index, base));
  // With 64-bit addresses this mask covers bits 61 to 63.
  const uintptr_t top3 = static_cast<uintptr_t>(7) << (sizeof(uintptr_t) * CHAR_BIT - 3);
  if (address & top3) ++*index;
}
