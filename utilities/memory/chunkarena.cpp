#include "utilities/memory/chunkarena.h"

#include <cstdint>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define KRV_CHUNKARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRV_CHUNKARENA_ASAN 1
#endif
#endif
#if defined(KRV_CHUNKARENA_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The spare chunks: each holds the next in its first bytes; the rest of a spare stays poisoned
// under AddressSanitizer until the chunk is taken again.
struct ChunkArenaSpares {
  std::mutex mutex;
  void* first = nullptr;
  std::size_t count = 0;
};

ChunkArenaSpares& chunkArenaSpares() {
  static ChunkArenaSpares* spares = new ChunkArenaSpares;  // outlives every static arena
  return *spares;
}

void chunkArenaPoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(KRV_CHUNKARENA_ASAN)
  ASAN_POISON_MEMORY_REGION(p, n);
#endif
}

void chunkArenaUnpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(KRV_CHUNKARENA_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

// A new chunk is filled block by block from its start: its whole pages enter memory in one call
// rather than a fault each.
void chunkArenaPopulate([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(page - 1);
  if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
}

}  // namespace

void* ChunkArena::takeChunk(std::size_t room) {
  if (room == kDefaultChunkBytes) {
    ChunkArenaSpares& s = chunkArenaSpares();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (void* p = s.first) {
      s.first = *static_cast<void**>(p);
      --s.count;
      chunkArenaUnpoison(static_cast<char*>(p) + sizeof(void*), room - sizeof(void*));
      return p;
    }
  }
  void* p = ::operator new(room);
  if (room == kDefaultChunkBytes) chunkArenaPopulate(p, room);
  return p;
}

void ChunkArena::giveChunk(void* base, std::size_t bytes) {
  if (!base) return;
  if (bytes == kDefaultChunkBytes) {
    ChunkArenaSpares& s = chunkArenaSpares();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.count < kSpareChunkLimit) {
      // The chunk's user may have poisoned parts of it (a pool's deleted blocks).
      chunkArenaUnpoison(base, bytes);
      *static_cast<void**>(base) = s.first;
      s.first = base;
      ++s.count;
      chunkArenaPoison(static_cast<char*>(base) + sizeof(void*), bytes - sizeof(void*));
      return;
    }
  }
  ::operator delete(base);
}

std::size_t ChunkArena::spareChunks() {
  ChunkArenaSpares& s = chunkArenaSpares();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.count;
}

void ChunkArena::dropSpareChunks() {
  void* p = nullptr;
  {
    ChunkArenaSpares& s = chunkArenaSpares();
    std::lock_guard<std::mutex> lock(s.mutex);
    p = s.first;
    s.first = nullptr;
    s.count = 0;
  }
  while (p) {
    void* next = *static_cast<void**>(p);
    chunkArenaUnpoison(p, kDefaultChunkBytes);
    ::operator delete(p);
    p = next;
  }
}
