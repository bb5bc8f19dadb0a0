/*
 * Keeps a small stock of huge-page-sized regions for reuse. A region comes from take, goes back
 * through give, and is then stored or unmapped; moveTo instead transfers its pages into the
 * caller's own mapping. One mutex guards the stock and the decision whether to keep regions, and
 * mapping and unmapping happen outside it.
 */
#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/os/os.h"
#include "platform/os/osregions.h"

namespace os {

// mapHugeRoom rounds to huge pages, so equal sizes ensure that take maps exactly what give and
// release unmap.
static_assert(kRegionBytes == kHugePageBytes, "a region is one huge page");

namespace {

bool osRegionSystemMove([[maybe_unused]] void* from, [[maybe_unused]] std::size_t bytes, [[maybe_unused]] void* to) {
#if defined(__linux__) && defined(MREMAP_FIXED)
  return ::mremap(from, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, to) != MAP_FAILED;
#else
  return false;
#endif
}

}  // namespace

RegionPool::RegionPool(std::size_t keepAtMost, MoveFn move)
    : keepAtMost_(keepAtMost), move_(move ? move : &osRegionSystemMove) {}

RegionPool::~RegionPool() { release(); }

// The caller must hold mutex_. The system is asked once, at first need, unless setKeeping has
// decided already.
bool RegionPool::keepingLocked() {
  if (!decided_) {
    keeping_ = !hugePagesOnAdvice();
    decided_ = true;
  }
  return keeping_;
}

void* RegionPool::take(bool* fresh) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!kept_.empty()) {
      void* region = kept_.back();
      kept_.pop_back();
      if (fresh) *fresh = false;
      return region;
    }
  }
  if (fresh) *fresh = true;
  std::size_t bytes = kRegionBytes;
  return mapHugeRoom(&bytes);
}

void RegionPool::give(void* region) {
  if (!region) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (keepingLocked() && kept_.size() < keepAtMost_) {
      kept_.push_back(region);
      return;
    }
  }
  unmapHugeRoom(region, kRegionBytes);
}

bool RegionPool::moveTo(void* to) {
  if (reinterpret_cast<std::uintptr_t>(to) % kRegionBytes != 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // The lock is held during the move so that take cannot hand out the same region. It leaves the
  // stock only after success, when its old address is no longer mapped.
  if (kept_.empty() || !move_(kept_.back(), kRegionBytes, to)) return false;
  kept_.pop_back();
  return true;
}

void RegionPool::release() {
  std::vector<void*> regions;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Emptying the stock under the lock gives this call sole ownership of the regions it unmaps
    // below.
    regions.swap(kept_);
  }
  for (void* r : regions) unmapHugeRoom(r, kRegionBytes);
}

std::size_t RegionPool::kept() {
  std::lock_guard<std::mutex> lock(mutex_);
  return kept_.size();
}

void RegionPool::setKeeping(bool on) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The setting changes before the release, so a region given back in between is unmapped rather
    // than stored.
    keeping_ = on;
    decided_ = true;
  }
  if (!on) release();
}

bool RegionPool::keeping() {
  std::lock_guard<std::mutex> lock(mutex_);
  return keepingLocked();
}

RegionPool& regionPool() {
  static RegionPool* pool = new RegionPool(4);  // outlives every static object that gives back
  return *pool;
}

void populatePages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (p && bytes > 0) (void)::madvise(p, bytes, MADV_POPULATE_WRITE);
#endif
}

}  // namespace os
