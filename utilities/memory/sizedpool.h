// Blocks for objects of a few small sizes that are made and deleted one by one in large numbers:
// no header per block, a deleted block kept for the next object of its size, and the chunks of
// a size given back once none of its blocks is in use. Requests above kLargest bytes go to the
// global operator new. Under AddressSanitizer a deleted block stays poisoned until reused.
#pragma once

#include <cstddef>
#include <cstring>
#include <mutex>

#include "utilities/memory/chunkarena.h"

#if defined(__SANITIZE_ADDRESS__)
#define KRV_SIZEDPOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRV_SIZEDPOOL_ASAN 1
#endif
#endif
#if defined(KRV_SIZEDPOOL_ASAN)
#include <sanitizer/asan_interface.h>
#endif

class SizedPool {
 public:
  static constexpr std::size_t kGranule = 16;
  // The finest granule a pool may use: blocks stay aligned for pointers.
  static constexpr std::size_t kFinestGranule = 8;
  static constexpr std::size_t kLargest = 256;
  // The size of other arenas' chunks: room such an arena gives back can take the pool's next chunk.
  static constexpr std::size_t kChunkBytes = ChunkArena::kDefaultChunkBytes;

  // Block sizes are multiples of granule (a power of two from kFinestGranule to kGranule), and
  // blocks are aligned to it.
  explicit SizedPool(std::size_t granule = kGranule) : granule_(granule) {
    if (granule_ < kFinestGranule || granule_ > kGranule || (granule_ & (granule_ - 1)) != 0) granule_ = kGranule;
  }
  SizedPool(const SizedPool&) = delete;
  SizedPool& operator=(const SizedPool&) = delete;

  // Room for bytes, aligned to the pool's granule.
  void* allocate(std::size_t bytes) {
    if (bytes == 0 || bytes > kLargest) return ::operator new(bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    SizeClass& c = classes_[classOf(bytes)];
    const std::size_t block = classOf(bytes) * granule_;
    void* p = c.free;
    if (p) {
      unpoison(p, block);
      std::memcpy(&c.free, static_cast<char*>(p) + block - sizeof(void*), sizeof(void*));
    } else {
      p = c.arena.allocate(block, granule_);
    }
    ++c.inUse;
    return p;
  }

  // Gives back a block of allocate(bytes), the same bytes.
  void deallocate(void* p, std::size_t bytes) {
    if (!p) return;
    if (bytes == 0 || bytes > kLargest) {
      ::operator delete(p);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    SizeClass& c = classes_[classOf(bytes)];
    if (--c.inUse == 0) {
      c.arena.release();
      c.free = nullptr;
      return;
    }
    // The link to the next free block goes last, so that the object's first bytes stay poisoned.
    const std::size_t block = classOf(bytes) * granule_;
    std::memcpy(static_cast<char*>(p) + block - sizeof(void*), &c.free, sizeof(void*));
    c.free = p;
    poison(p, block - sizeof(void*));
  }

  // Blocks of the size of bytes in use, and the chunks that hold them.
  std::size_t blocksInUse(std::size_t bytes) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes == 0 || bytes > kLargest ? 0 : classes_[classOf(bytes)].inUse;
  }
  std::size_t chunks(std::size_t bytes) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes == 0 || bytes > kLargest ? 0 : classes_[classOf(bytes)].arena.chunks();
  }

 private:
  struct SizeClass {
    ChunkArena arena{kChunkBytes};
    void* free = nullptr;  // the last block deleted; each holds the next in its last bytes
    std::size_t inUse = 0;
  };

  std::size_t classOf(std::size_t bytes) const { return (bytes + granule_ - 1) / granule_; }

  static void poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(KRV_SIZEDPOOL_ASAN)
    ASAN_POISON_MEMORY_REGION(p, n);
#endif
  }
  static void unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(KRV_SIZEDPOOL_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
  }

  std::size_t granule_;
  mutable std::mutex mutex_;
  SizeClass classes_[kLargest / kFinestGranule + 1];
};
