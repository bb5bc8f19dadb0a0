// The chunks of card records, cut from regions of 2 MB advised to be huge pages.
#include "trans/gtrac/deck/cardrecord.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "platform/os/osregions.h"

namespace {

constexpr std::size_t kRecordChunkBytes = CCardRecordChunks::kChunkBytes;
constexpr std::size_t kRecordRegionBytes = CCardRecordChunks::kRegionBytes;
constexpr std::size_t kRecordChunksPerRegion = kRecordRegionBytes / kRecordChunkBytes;
static_assert(kRecordRegionBytes % kRecordChunkBytes == 0, "a region is whole chunks");
static_assert(kRecordRegionBytes == os::kRegionBytes, "regions are the process pool's");

// The regions chunks are cut from: the region's start and its chunks not given back.
struct RecordRegion {
  char* base;
  std::size_t live;
};

struct RecordRegions {
  std::mutex mutex;
  std::vector<RecordRegion> regions;  // by start
  char* cutFrom = nullptr;            // the region new chunks are cut from
  std::size_t cut = kRecordChunksPerRegion;
  bool fresh = false;  // cutFrom's chunks not cut yet have no pages in memory
};

RecordRegions& recordRegions() {
  static RecordRegions* r = new RecordRegions;  // outlives every static list
  return *r;
}

}  // namespace

void* CCardRecordChunks::take() {
  RecordRegions& r = recordRegions();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.cut == kRecordChunksPerRegion) {
    r.regions.reserve(r.regions.size() + 1);
    bool fresh = false;
    char* base = static_cast<char*>(os::regionPool().take(&fresh));
    if (!base) throw std::bad_alloc();
    const auto at = std::upper_bound(r.regions.begin(), r.regions.end(), base,
                                     [](const char* b, const RecordRegion& g) { return b < g.base; });
    r.regions.insert(at, RecordRegion{base, 0});
    r.cutFrom = base;
    r.cut = 0;
    r.fresh = fresh;
  }
  char* p = r.cutFrom + r.cut * kRecordChunkBytes;
  ++r.cut;
  // Where the pool keeps regions (no huge pages), a fresh chunk's pages come in one call rather
  // than a fault each.
  if (r.fresh && os::regionPool().keeping()) os::populatePages(p, kRecordChunkBytes);
  const auto g = std::upper_bound(r.regions.begin(), r.regions.end(), p,
                                  [](const char* b, const RecordRegion& x) { return b < x.base; }) -
                 1;
  ++g->live;
  return p;
}

void CCardRecordChunks::give(void* chunk) {
  if (!chunk) return;
  RecordRegions& r = recordRegions();
  std::lock_guard<std::mutex> lock(r.mutex);
  char* p = static_cast<char*>(chunk);
  auto g = std::upper_bound(r.regions.begin(), r.regions.end(), p,
                            [](const char* b, const RecordRegion& x) { return b < x.base; });
  if (g == r.regions.begin()) return;
  --g;
  if (--g->live == 0 && g->base != r.cutFrom) {
    // No chunk of the region is in use and none is cut from it again: it goes back whole, to the
    // process's pool, which keeps its pages for the next region taken where no huge pages are given.
    os::regionPool().give(g->base);
    r.regions.erase(g);
    return;
  }
  if (g->live == 0) {
    // The region new chunks are cut from starts over: its pages stay for the next chunks.
    r.cut = 0;
    r.fresh = false;
    return;
  }
  // The chunk's room is not cut again; its pages stay until the region's last chunk goes back, so
  // that the region leaves whole: its huge page goes back to the system unsplit, where the next
  // huge page the process faults in can be that page (no fresh memory for the system to clear).
}
