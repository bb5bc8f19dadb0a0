// Regions of memory of a huge page's size, kept with their pages when given back so that another
// part of the process takes them instead of fresh memory (POSIX with the Linux mremap call).
//
// Where the system gives no huge pages, each fresh system page costs a fault, a clearing and a
// first write of its own; pages the process already holds cost none of these. A region given back
// to a pool that keeps regions stays mapped with its pages and bytes; the next take hands it out
// again, or its pages move whole (one mremap, the mapping moved as it is) to an address of the
// taker's own mapping. Where huge pages are given, a region goes back to the system whole, so that
// its huge page serves the next huge page the process faults in.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace os {

// Bytes of a region: a huge page of the system.
constexpr std::size_t kRegionBytes = std::size_t{2} << 20;

class RegionPool {
 public:
  // Moves the pages of [from, from + bytes) to [to, to + bytes), replacing what was mapped there;
  // false (nothing moved) when the system refuses.
  using MoveFn = bool (*)(void* from, std::size_t bytes, void* to);

  // Keeps at most keepAtMost regions given back; the rest go back to the system. A null move is
  // the system's mremap.
  explicit RegionPool(std::size_t keepAtMost, MoveFn move = nullptr);
  ~RegionPool();
  RegionPool(const RegionPool&) = delete;
  RegionPool& operator=(const RegionPool&) = delete;

  // A region of kRegionBytes starting at a multiple of its size: the one given back last (its
  // bytes as they were left; *fresh set false), or a new mapping advised to be huge pages
  // (address space only until written; *fresh set true). Null when none can be mapped.
  void* take(bool* fresh = nullptr);
  // Gives back a region of take(): kept while keeping and fewer than keepAtMost are kept, else
  // unmapped. Null: nothing.
  void give(void* region);
  // Moves the pages of the region given back last to `to`, which starts at a multiple of
  // kRegionBytes and lies with its kRegionBytes in a private anonymous mapping of the caller's
  // (its pages there are replaced). False, with nothing changed, when no region is kept, `to` is
  // not aligned or the move fails; the region then stays kept.
  bool moveTo(void* to);
  // Gives every kept region back to the system.
  void release();
  std::size_t kept();

  // Whether regions given back are kept; turning it off releases the kept ones.
  void setKeeping(bool on);
  bool keeping();

 private:
  std::mutex mutex_;
  std::vector<void*> kept_;
  std::size_t keepAtMost_;
  MoveFn move_;
  bool keeping_ = false;
  bool decided_ = false;  // keeping_ is set, by the caller or from the system's huge pages
  bool keepingLocked();
};

// The process's pool, shared by every part that maps regions: it keeps up to 4 regions where the
// process is given no huge pages (hugePagesOnAdvice() false), else none.
RegionPool& regionPool();

// Brings the pages of a writable private mapping into memory in one call rather than a fault each
// (nothing where the system cannot).
void populatePages(void* p, std::size_t bytes);

}  // namespace os
