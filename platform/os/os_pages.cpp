/*
 * Maps address space aligned to huge pages, tells whether the process gets huge pages on advice,
 * and brings pages into memory ahead of their use. PagePopulator starts a worker thread at the
 * first populate call if more than one processor is available, and otherwise does the work in the
 * calling thread. Callers queue ranges under the worker's mutex; one condition variable serves
 * both to wake the worker and to tell drain that work has finished.
 */
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/os/os.h"

namespace os {

namespace {

void osPopulateNow([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  (void)::madvise(p, bytes, MADV_POPULATE_WRITE);
#endif
}

bool osMoreThanOneProcessor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Counts the processors this thread may run on, not those installed; a failed call counts as
  // one, which means no worker.
  return ::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
}

}  // namespace

// The mutex guards the queue, busy, pending and stop. The queue holds bare addresses, so a range
// must stay mapped until drain returns.
struct PagePopulator::Worker {
  pid_t owner = ::getpid();  // a child forked since has no such thread
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<void*, std::size_t>> ranges;
  bool busy = false;
  std::size_t pending = 0;  // bytes of the ranges queued and of the one being done
  bool stop = false;
  std::thread thread;

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stop || !ranges.empty(); });
      // The wait ends with an empty queue only when stop is set. Ranges queued before the stop are
      // therefore still done before the thread ends.
      if (ranges.empty()) return;
      const std::pair<void*, std::size_t> r = ranges.front();
      ranges.pop_front();
      // Once popped, the range is no longer in the queue; busy keeps drain waiting for it.
      busy = true;
      // Populating can take long, so the lock is released to let callers queue more meanwhile.
      lock.unlock();
      osPopulateNow(r.first, r.second);
      lock.lock();
      busy = false;
      pending -= r.second;
      changed.notify_all();
    }
  }
};

bool hugePagesOnAdvice() {
#if defined(__linux__)
  static const bool systemGives = [] {
    // Read into the stack: the check brings no memory of its own in.
    char text[128];
    const int fd = ::open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return false;
    const std::string_view line(text, static_cast<std::size_t>(got));
    // The mode in force stands in brackets: "always [madvise] never" has them at 7 and 15, which
    // gives "madvise".
    const std::size_t open = line.find('['), close = line.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
    const std::string_view mode = line.substr(open + 1, close - open - 1);
    return mode == "always" || mode == "madvise";
  }();
  if (!systemGives) return false;
#if defined(PR_GET_THP_DISABLE)
  // Asked on each call, unlike the cached system mode, because a process can change this setting
  // while it runs.
  if (::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1) return false;
#endif
  return true;
#else
  return false;
#endif
}

// Rounds *bytes up to whole huge pages, at least one, and returns an aligned start; on failure
// *bytes is unchanged. With huge pages of 2 MiB, a request for 3 MiB has a room of 4 and maps 6.
// If that mapping starts at 5 MiB, the base is 6: the first MiB and the one from 10 to 11 are
// unmapped.
void* mapHugeRoom(std::size_t* bytes) {
  // Sizes beyond half the range are refused so that the rounding and the extra huge page cannot
  // overflow.
  if (*bytes > (std::numeric_limits<std::size_t>::max() >> 1)) return nullptr;
  const std::size_t room = (std::max<std::size_t>(*bytes, 1) + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  // A huge page more than the room, so that a start on a huge page lies within; the rest goes back.
  const std::size_t span = room + kHugePageBytes;
  void* m = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(m);
  const std::uintptr_t base = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  if (base > start) ::munmap(m, base - start);
  if (start + span > base + room) ::munmap(reinterpret_cast<void*>(base + room), start + span - (base + room));
#if defined(MADV_HUGEPAGE)
  (void)::madvise(reinterpret_cast<void*>(base), room, MADV_HUGEPAGE);
#endif
  *bytes = room;
  return reinterpret_cast<void*>(base);
}

void unmapHugeRoom(void* room, std::size_t bytes) {
  if (room) ::munmap(room, bytes);
}

PagePopulator::PagePopulator() = default;

bool PagePopulator::running() const { return worker_ && worker_->owner == ::getpid(); }

PagePopulator::~PagePopulator() {
  // A forked child has the worker's memory but not its thread: it leaves both alone.
  if (!running()) return;
  {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    worker_->stop = true;
  }
  worker_->changed.notify_all();
  worker_->thread.join();
  delete worker_;
}

// decided_ and worker_ are used outside the lock, so calls on one populator must not overlap. The
// choice of a worker is made once; if the thread cannot be started, or in a forked child, the
// pages are populated before returning.
void PagePopulator::populate(void* p, std::size_t bytes) {
  if (!p || bytes == 0) return;
  if (!decided_) {
    decided_ = true;
    if (osMoreThanOneProcessor()) {
      auto* w = new Worker;
      try {
        w->thread = std::thread([w] { w->run(); });
        worker_ = w;
      } catch (const std::system_error&) {
        delete w;
      }
    }
  }
  if (!running()) {
    osPopulateNow(p, bytes);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    worker_->ranges.emplace_back(p, bytes);
    worker_->pending += bytes;
  }
  worker_->changed.notify_all();
}

std::size_t PagePopulator::pendingBytes() {
  if (!running()) return 0;
  std::lock_guard<std::mutex> lock(worker_->mutex);
  return worker_->pending;
}

void PagePopulator::drain() {
  if (!running()) return;
  std::unique_lock<std::mutex> lock(worker_->mutex);
  // Both conditions are needed, since the queue is already empty while the last range is being
  // populated.
  worker_->changed.wait(lock, [&] { return worker_->ranges.empty() && !worker_->busy; });
}

}  // namespace os
