// Page buffers of the page cache: spans of one range of addresses whose bytes can leave the
// process's memory while their addresses stay valid, kept in an unlinked scratch file; process
// memory where no scratch file can be made. The range starts as anonymous memory (a first write
// costs far less than one to a file's page). A unit of it whose pages leave memory is packed: each
// system page's compact form (the page codec's) is appended to the scratch file, and the unit's
// pages leave memory and its addresses are closed to access, except for the pages used in every
// pass of the sweeps' hand lately, which stay. A touch
// of a closed page faults: the fault handler opens the page, decodes its stored form into it and
// the access is made again. Later sweeps pack a packed unit's pages in memory one by one. A system
// call handed the address of a closed page fails (EFAULT) rather than bringing it back: the page
// cache's callers copy pages with their own code. Where no fault handler can be installed, a unit
// whose pages leave memory is copied into the file instead and the file mapped in its place (the
// file's pages then leave memory and come back through the system's cache). Under a budget of two
// units or more, the unit that new spans are cut from stays anonymous until it is full: a file's
// page that was never written costs a read of the file at its first touch.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <mutex>
#include <string>

#include "platform/kdb/kdb.h"
#include "platform/kdb/src/kdb_internal.h"
#include "platform/os/osregions.h"

namespace {

std::size_t kdbPageStoreSystemPage() {
  static const std::size_t page = [] {
    const long p = ::sysconf(_SC_PAGESIZE);
    return p > 0 ? static_cast<std::size_t>(p) : std::size_t{4096};
  }();
  return page;
}

// Uses of page addresses between two looks at the process's resident file pages: as many as map
// the margin left below the budget at the rate seen since the last look (a read fault may map
// neighbouring pages of the scratch file as well as the page touched), within these bounds.
constexpr int kKdbPageStoreCheckMost = 1024;
constexpr int kKdbPageStoreCheckLeast = 16;

// Where pages leave memory packed, the spans' pages in memory are all counted (those of spans
// handed out and those brought back): a check takes them from the counts and the rest of the
// process's pages as the last look saw them, and looks at the process only every this many checks.
constexpr int kKdbPageStorePackedChecksPerLook = 8;

// Uses counted between two looks at most (the rate of growth they give is then the lower).
constexpr int kKdbPageStoreUsesMost = 1 << 30;

// Room below the budget for the pages mapped between two looks (at most half the budget).
constexpr std::int64_t kKdbPageStoreMargin = std::int64_t{8} << 20;

// A sweep takes system pages out of memory until the spans' resident pages are at this part of
// the level that calls for a sweep: a part, so that the pages in use stay, and a large one, so
// that the sweeps (their looks at the page table and calls to the system) are few.
constexpr std::int64_t kKdbPageStoreSweepShare = 2;

// System pages of one read of the page table's entries.
constexpr std::size_t kKdbPageStoreScanPages = 512;

// Runs of pages in memory of one scan of the page table.
constexpr std::size_t kKdbPageStoreScanRuns = 256;

// Pages out of memory between two pages taken out that one call takes out with them.
constexpr std::size_t kKdbPageStoreDropGap = 1024;

// The system's scan of a range of the page table for pages in memory (its ioctl on the page map).
struct KdbPageMapRegion {
  std::uint64_t start, end, categories;
};
struct KdbPageMapScan {
  std::uint64_t size, flags, start, end, walkEnd, vec, vecLen, maxPages, categoryInverted, categoryMask,
      categoryAnyofMask, returnMask;
};
constexpr unsigned long kKdbPageMapScan = _IOWR('f', 16, KdbPageMapScan);
constexpr std::uint64_t kKdbPageMapPresent = 1u << 3;

// System pages of a block of the sweeps' clock: the most pages a read fault maps (the pages around
// the page touched that are in the system's cache).
constexpr std::size_t kKdbPageStoreBlock = 16;

// The state of a block in the sweeps' clock: taken out of memory by the hand, and the passes of
// the hand it stays through (a block back in memory after the hand took it out is in use and stays
// through the most; a block of a buffer handed out, through the next).
constexpr std::uint8_t kKdbPageDropped = 1;
constexpr std::uint8_t kKdbPageStays = 7;

// Passes of the hand in a row a page was used in that mark it as in use all the time.
constexpr std::uint8_t kKdbPageStoreHotRuns = 3;

// Returned spans of at most this many bytes stay in memory for the next buffer of their size (a
// deleted index page is soon followed by a new one), up to the second count of bytes in all:
// taking them out and bringing them back costs a call and a fault each.
constexpr std::size_t kKdbPageStoreKeptSpan = std::size_t{16} << 10;
constexpr std::int64_t kKdbPageStoreKeptMost = std::int64_t{1} << 20;

// Spans given back with their memory wait for the next buffers of their sizes, up to this many
// bytes: those of the pages of a few batches of records read.
constexpr std::int64_t kKdbPageStoreReuseMost = std::int64_t{16} << 20;

// New spans of at most this many bytes (an index's pages) are cut from units apart from those of
// larger spans (the pages of records).
constexpr std::size_t kKdbPageStoreSmallSpan = std::size_t{16} << 10;

// The scratch file's packed forms end below this offset.
constexpr std::uint64_t kKdbPackOffsetEnd = std::uint64_t{1} << 40;

// Packed forms are written to the scratch file in chunks of at least this many bytes.
constexpr std::size_t kKdbPageStorePackChunk = std::size_t{128} << 10;

// Bytes of packed forms a pass over the pages (a commit's) reads from the scratch file at once.
constexpr std::size_t kKdbPageStorePackWindow = std::size_t{256} << 10;

// Units whose pages wait for new spans, given them by units that went to the file.
constexpr std::size_t kKdbPageStoreSpareUnits = 2;

// The scratch file grows by at least this much at a time.
constexpr std::size_t kKdbPageStoreGrowth = std::size_t{64} << 20;

// New spans enter memory this much at a time, ahead of their use: one call for many small spans
// rather than a fault each.
constexpr std::size_t kKdbPageStoreAhead = std::size_t{256} << 10;

// A read of a span from the scratch file reads at least this much of the file from the span on.
constexpr std::size_t kKdbPageStoreReadAhead = std::size_t{64} << 10;

// The anonymous range goes over to the scratch file a unit at a time, so that the range's mappings
// stay few.
constexpr std::size_t kKdbPageStoreUnit = std::size_t{2} << 20;

// An unlinked scratch file in the temporary directory, or -1.
int kdbPageStoreScratchFile() {
  const char* env = std::getenv("TMPDIR");
  const std::string dir = env && *env ? env : "/tmp";
#ifdef O_TMPFILE
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = dir + "/kdbpagesXXXXXX";
  fd = ::mkstemp(name.data());
  if (fd < 0) return -1;
  ::unlink(name.c_str());
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

// The stores whose packed units the fault handler brings back.
constexpr int kKdbPackSlots = 64;
std::atomic<KdbPageStore*> g_kdbPackStores[kKdbPackSlots];
struct sigaction g_kdbPackPrevious;
std::once_flag g_kdbPackInstalled;
bool g_kdbPackHandler = false;

void kdbPackFault(int sig, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  // A closed page faults for its access; a unit's range, for the moment its pages move on before
  // it is closed, for want of a mapping.
  if (info->si_code == SEGV_ACCERR || info->si_code == SEGV_MAPERR) {
    for (auto& slot : g_kdbPackStores) {
      KdbPageStore* s = slot.load(std::memory_order_acquire);
      if (s && s->restoreAt(at)) return;
    }
  }
  // Not a packed unit's address: the handler that was there before.
  if (g_kdbPackPrevious.sa_flags & SA_SIGINFO) {
    g_kdbPackPrevious.sa_sigaction(sig, info, context);
    return;
  }
  if (g_kdbPackPrevious.sa_handler != SIG_DFL && g_kdbPackPrevious.sa_handler != SIG_IGN) {
    g_kdbPackPrevious.sa_handler(sig);
    return;
  }
  // The default action, when the access is made again.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
}

bool kdbPackInstall() {
  std::call_once(g_kdbPackInstalled, [] {
    struct sigaction a {};
    a.sa_sigaction = kdbPackFault;
    a.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&a.sa_mask);
    g_kdbPackHandler = ::sigaction(SIGSEGV, &a, &g_kdbPackPrevious) == 0;
  });
  return g_kdbPackHandler;
}

}  // namespace

KdbPageBuf::~KdbPageBuf() {
  if (!m_p) return;
  if (m_store)
    m_store->release(*this);
  else
    delete[] m_p;
}

bool KdbPageStore::ensureMapping() {
  if (m_base) return true;
  if (m_tried) return false;
  m_tried = true;
  m_fd = kdbPageStoreScratchFile();
  if (m_fd < 0) return false;
  // Address space only: neither mapping is charged to memory before it is written, and only spans
  // below the file's size are ever handed out.
  for (std::size_t reserve = std::size_t{1} << 35; reserve >= (std::size_t{1} << 30); reserve >>= 1) {
    void* anon = ::mmap(nullptr, reserve + kKdbPageStoreUnit, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (anon != MAP_FAILED) {
      // Units start at multiples of a large page.
      const auto at = reinterpret_cast<std::uintptr_t>(anon);
      const std::uintptr_t base = (at + kKdbPageStoreUnit - 1) / kKdbPageStoreUnit * kKdbPageStoreUnit;
      if (base > at) ::munmap(anon, base - at);
      ::munmap(reinterpret_cast<char*>(base) + reserve, at + kKdbPageStoreUnit - base);
      m_base = reinterpret_cast<char*>(base);
      m_reserve = reserve;
      m_anon = true;
      m_hugeUnits = os::hugePagesOnAdvice();
      if (m_packAsked) (void)startPacking();
      markRange();
      adviseHugeUnits();
      m_baseline = fileResident();
      return true;
    }
    void* a = ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_NORESERVE, m_fd, 0);
    if (a != MAP_FAILED) {
      m_base = static_cast<char*>(a);
      m_reserve = reserve;
      // No read-ahead: a fault reads back only pages of the file near the page touched.
      (void)::madvise(m_base, m_reserve, MADV_RANDOM);
      markRange();
      m_baseline = fileResident();
      return true;
    }
  }
  ::close(m_fd);
  m_fd = -1;
  return false;
}

KdbPageBuf KdbPageStore::alloc(std::size_t bytes, bool zeroed) {
  KdbPageBuf b;
  if (bytes == 0) bytes = 1;
  const std::size_t sys = kdbPageStoreSystemPage();
  const std::size_t span = (bytes + sys - 1) / sys * sys;
  if (ensureMapping()) {
    bool reused = false, kept = false;
    int fresh = 0;  // 1 + the kind of a new span
    auto k = m_kept.find(span);
    auto f = m_free.find(span);
    if (const auto r = m_reuse.find(span); r != m_reuse.end() && !r->second.empty()) {
      // A span given back with its memory: counted in memory still, as a kept span is.
      b.m_off = r->second.back();
      r->second.pop_back();
      b.m_p = m_base + b.m_off;
      m_reuseBytes -= static_cast<std::int64_t>(span);
      reused = kept = true;
    } else if (k != m_kept.end() && !k->second.empty()) {
      b.m_off = k->second.back();
      k->second.pop_back();
      b.m_p = m_base + b.m_off;
      m_keptBytes -= static_cast<std::int64_t>(span);
      reused = kept = true;
    } else if (f != m_free.end() && !f->second.empty()) {
      b.m_off = f->second.back();
      f->second.pop_back();
      b.m_p = m_base + b.m_off;
      reused = true;
    } else {
      // New spans of each kind are cut from units of their own: small spans (an index's pages)
      // lie side by side, so that the block a read fault brings back is of pages of their kind,
      // and the unit each kind is cut from stays out of the sweeps while it fills.
      const int kind = span <= kKdbPageStoreSmallSpan ? 0 : 1;
      std::size_t off = m_cut[kind];
      if (off + span > m_cutEnd[kind]) {
        // A kind whose units are the last ones goes on into the next; else it starts a new unit.
        off = m_cutEnd[kind] == unitCeil(m_top) && m_cut[kind] < m_cutEnd[kind] ? m_cut[kind] : unitCeil(m_top);
      }
      const std::size_t end = off + span;
      if (end <= m_reserve) {
        bool room = end <= m_fileSize;
        if (!room) {
          std::size_t size = m_fileSize + kKdbPageStoreGrowth;
          if (size < end) size = end;
          if (size > m_reserve) size = m_reserve;
          // Blocks are reserved for the whole span: a write through a mapped address can never
          // find the disk full (which would be a fault, not an error to report).
          if (::fallocate(m_fd, 0, static_cast<off_t>(m_fileSize), static_cast<off_t>(size - m_fileSize)) == 0) {
            m_fileSize = size;
            room = true;
          }
        }
        if (room) {
          b.m_off = off;
          b.m_p = m_base + off;
          m_cut[kind] = end;
          m_cutEnd[kind] = std::max(m_cutEnd[kind], unitCeil(end));
          m_top = std::max(m_top, end);
          fresh = kind + 1;
        }
      }
    }
    if (b.m_p) {
      if (m_anon) {
        if (m_unitFile.size() < unitCeil(m_top) / kKdbPageStoreUnit) {
          m_unitFile.resize(unitCeil(m_top) / kKdbPageStoreUnit, 0);
          m_unitAnon.resize(m_unitFile.size(), 0);
          m_unitEnd.resize(m_unitFile.size(), 0);
        }
        for (std::size_t u = b.m_off / kKdbPageStoreUnit; u * kKdbPageStoreUnit < b.m_off + span; ++u)
          m_unitEnd[u] = std::max(m_unitEnd[u], std::min(b.m_off + span, (u + 1) * kKdbPageStoreUnit));
        // A kept span stayed in memory and counted so.
        if (!kept) countAnon(b.m_off, span, 1);
      }
      // The span is written next (zeros or the page's bytes): its pages enter memory in one call
      // rather than a fault each; a new span's pages with those of the next new spans.
#ifdef MADV_POPULATE_WRITE
      if (reused) {
        if (span > sys && !kept) (void)::madvise(b.m_p, span, MADV_POPULATE_WRITE);
      } else if (fresh && !m_anon && b.m_off + span + kKdbPageStoreAhead > m_populated[fresh - 1]) {
        // New spans' pages go to the populator a window ahead of their first write (within the
        // unit of their kind), so that where it has a thread of its own they are in memory before
        // the spans are handed out.
        std::size_t& populated = m_populated[fresh - 1];
        const std::size_t from = std::max<std::size_t>(b.m_off, populated);
        const std::size_t to =
            std::min({std::max(b.m_off + span, from) + kKdbPageStoreAhead, m_fileSize, unitCeil(b.m_off + span)});
        if (to > from) m_populator.populate(m_base + from, to - from);
        populated = std::max(populated, to);
      } else if (fresh && m_anon && b.m_off + span > m_populated[fresh - 1]) {
        // Anonymous memory enters a window at a time (within the unit of the kind), in one call;
        // a unit given another's pages has them in memory already.
        std::size_t& populated = m_populated[fresh - 1];
        const std::size_t from = std::max<std::size_t>(b.m_off, populated);
        const std::size_t to =
            std::min({std::max(b.m_off + span, from) + kKdbPageStoreAhead, m_reserve, unitCeil(b.m_off + span)});
        // A unit entered at its start, where no huge pages are given, takes the pages of a region
        // the process's pool keeps (memory another part of the process gave back), moved whole;
        // its spans are cleared as those of a unit given another unit's pages.
        const std::size_t u = from / kKdbPageStoreUnit;
        if (to > from && !m_hugeUnits && from % kKdbPageStoreUnit == 0 && !recycled(from, 1) &&
            (u >= m_unitFile.size() || !m_unitFile[u]) && os::regionPool().moveTo(m_base + from)) {
          if (m_unitRecycled.size() <= u) m_unitRecycled.resize(u + 1, 0);
          m_unitRecycled[u] = 1;
        }
        if (to > from && !recycled(from, to - from)) (void)::madvise(m_base + from, to - from, MADV_POPULATE_WRITE);
        populated = std::max(populated, to);
      }
#endif
      // Past the bytes asked for, the span is zeros either way: a span reused, or cut from pages
      // another unit had, is cleared; a new span of fresh memory is zeros already.
      if (reused || recycled(b.m_off, span))
        std::memset(zeroed ? b.m_p : b.m_p + bytes, 0, zeroed ? span : span - bytes);
      markFresh(b.m_off, span);
      b.m_store = this;
      b.m_span = span;
      m_spanBytes += static_cast<std::int64_t>(span);
      return b;
    }
  }
  // Process memory (zero filled); the size is kept in m_off.
  b.m_p = new (std::nothrow) char[bytes]();
  if (!b.m_p) return b;
  b.m_store = this;
  b.m_span = 0;
  b.m_off = bytes;
  m_heapBytes += static_cast<std::int64_t>(bytes);
  return b;
}

void KdbPageStore::adviseHugeUnits() {
#ifdef MADV_HUGEPAGE
  (void)::madvise(m_base, m_reserve, MADV_HUGEPAGE);
#endif
}

const char* KdbPageStore::readOnce(const KdbPageBuf& b, std::size_t bytes, KdbReadAhead& ahead) {
  if (!b.m_p || b.m_span == 0 || bytes > b.m_span || m_fd < 0) return b.m_p;
  // The bytes up to `end` lie in the file: all of them, or those of the units on the file from
  // the span's first unit on.
  std::size_t end = m_top;
  if (m_anon) {
    std::size_t u = b.m_off / kKdbPageStoreUnit;
    for (; u * kKdbPageStoreUnit < b.m_off + b.m_span; ++u)
      if (u >= m_unitFile.size() || !m_unitFile[u]) return b.m_p;
    while (u < m_unitFile.size() && m_unitFile[u]) ++u;
    end = std::min(end, u * kKdbPageStoreUnit);
  }
  if (b.m_off >= ahead.from && b.m_off + bytes <= ahead.from + ahead.held)
    return ahead.bytes.data() + (b.m_off - ahead.from);
  if (m_pack) {
    // The pages of the span: the stored forms of those packed, decoded, and the bytes in memory of
    // the rest. A thread other than the one that packs may read so.
    const std::size_t sys = kdbPageStoreSystemPage();
    const std::size_t first = b.m_off / sys;
    const std::size_t last = (b.m_off + std::max<std::size_t>(bytes, 1) - 1) / sys;
    std::lock_guard<std::mutex> lock(m_packLock);
    bool packed = false;
    for (std::size_t k = first; k <= last; ++k)
      if (k < m_pageWordCount && m_pageWords[k] != 0) packed = true;
    if (!packed) return b.m_p;
    const std::size_t want = (last + 1 - first) * sys;
    if (ahead.bytes.size() < want) ahead.bytes.resize(want);
    ahead.held = 0;
    for (std::size_t k = first; k <= last;) {
      if (k >= m_pageWordCount || m_pageWords[k] == 0) {
        std::memcpy(ahead.bytes.data() + (k - first) * sys, m_base + k * sys, sys);
        ++k;
        continue;
      }
      const std::size_t e =
          readPackedRun(k, last + 1, ahead.bytes.data() + (k - first) * sys, ahead, kKdbPageStorePackWindow);
      if (e == k) return nullptr;
      k = e;
    }
    ahead.from = first * sys;
    ahead.held = want;
    return ahead.bytes.data() + (b.m_off - ahead.from);
  }
  // The file's pages are those the mapping shows: a write through an address is in the file's
  // cache at once. A small span's read takes the file's bytes of a block from it with it: the
  // pages cut after it are read in the same call.
  const std::size_t want = std::max(bytes, std::min(kKdbPageStoreReadAhead, end - b.m_off));
  if (ahead.bytes.size() < want) ahead.bytes.resize(want);
  ahead.from = b.m_off;
  ahead.held = 0;
  std::size_t at = 0;
  while (at < want) {
    const ssize_t n = ::pread(m_fd, ahead.bytes.data() + at, want - at, static_cast<off_t>(b.m_off + at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  if (at < bytes) return nullptr;
  ahead.held = at;
  return ahead.bytes.data();
}

// Resident bytes of file pages of this process (the scratch mapping among them); -1 when unknown.
// Pages enter the process's memory through its page faults (those of madvise's population among
// them): while their count stands, the count read last stands, unless this store took pages out
// since (which reads it again) or the budget follows a target that the rest of the process comes
// near (see updateBudget). Pages the rest of the process gave back are seen at the next look after
// a fault, and so are the pages the system's background merging of huge pages adds.
std::int64_t KdbPageStore::fileResident() {
  ++m_looks;
  std::int64_t faults = -1;
  struct rusage use {};
  if (::getrusage(RUSAGE_SELF, &use) == 0) faults = static_cast<std::int64_t>(use.ru_minflt) + use.ru_majflt;
  if (faults >= 0 && faults == m_lookFaults && m_lookShared >= 0 && m_lookStands) return m_lookShared;
  char buf[128];
  if (m_statm < 0) m_statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (m_statm < 0) return -1;
  const ssize_t n = ::pread(m_statm, buf, sizeof buf - 1, 0);
  if (n <= 0) return -1;
  buf[n] = '\0';
  long long size = 0, resident = 0, shared = 0;
  if (std::sscanf(buf, "%lld %lld %lld", &size, &resident, &shared) != 3) return -1;
  m_processResident = resident * static_cast<std::int64_t>(kdbPageStoreSystemPage());
  m_lookFaults = faults;
  m_lookShared = shared * static_cast<std::int64_t>(kdbPageStoreSystemPage());
  return m_lookShared;
}

void KdbPageStore::markRange() {
  const std::size_t sys = kdbPageStoreSystemPage();
  m_useMarks.base = reinterpret_cast<std::uintptr_t>(m_base);
  m_useMarks.shift = 0;
  while ((std::size_t{2} << m_useMarks.shift) <= sys) ++m_useMarks.shift;
}

void KdbPageStore::markFresh(std::uint64_t off, std::size_t span) {
  const std::size_t sys = kdbPageStoreSystemPage();
  const std::size_t blockBytes = kKdbPageStoreBlock * sys;
  if (m_pageState.size() < (m_top + blockBytes - 1) / blockBytes)
    m_pageState.resize((m_top + blockBytes - 1) / blockBytes, 0);
  if (m_marks.size() * sys < m_top) {
    m_marks.resize(unitCeil(m_top) / sys, 0);
    m_markRuns.resize(m_marks.size(), 0);
    m_useMarks.marks = m_marks.data();
    m_useMarks.bytes = m_marks.size() * sys;
  }
  for (std::size_t b = off / blockBytes, e = (off + span + blockBytes - 1) / blockBytes; b < e; ++b) m_pageState[b] = 0;
}

bool KdbPageStore::presentRuns(std::size_t from, std::size_t to, std::size_t want, std::size_t* end) {
  m_runs.clear();
  *end = from;
  if (!m_pack || !m_pageWords) return systemRuns(from, to, want, end);
  // The pages in memory of packed units are those whose words are zero (where a unit has any);
  // the system tells those of the other units.
  const std::size_t per = kKdbPageStoreUnit / kdbPageStoreSystemPage();
  std::size_t at = from, got = 0;
  while (at < to && got < want) {
    const std::size_t u = at / per;
    const std::size_t segment = std::min(to, (u + 1) * per);
    if (u < m_unitFile.size() && m_unitFile[u]) {
      if (m_unitKept[u] > 0) {
        for (std::size_t p = at; p < segment; ++p) {
          if (m_pageWords[p] != 0) continue;
          if (!m_runs.empty() && m_runs.back().first + m_runs.back().second == p)
            ++m_runs.back().second;
          else
            m_runs.emplace_back(p, 1);
          ++got;
        }
      }
      at = segment;
      continue;
    }
    const std::size_t before = m_runs.size();
    std::size_t stop = at;
    if (!systemRuns(at, segment, want - got, &stop)) return false;
    for (std::size_t r = before; r < m_runs.size(); ++r) got += m_runs[r].second;
    at = stop;
    if (stop < segment) break;
  }
  *end = std::min(at, to);
  return true;
}

bool KdbPageStore::systemRuns(std::size_t from, std::size_t to, std::size_t want, std::size_t* end) {
  *end = from;
  if (m_pagemap == -1) {
    m_pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (m_pagemap < 0) m_pagemap = -2;
  }
  if (m_pagemap < 0) return false;
  const std::size_t sys = kdbPageStoreSystemPage();
  const auto base = reinterpret_cast<std::uintptr_t>(m_base);
  std::size_t at = from, got = 0;
  if (m_scanRuns) {
    // The system lists the runs in memory: the pages out of memory cost next to nothing.
    KdbPageMapRegion regions[kKdbPageStoreScanRuns];
    while (at < to && got < want) {
      KdbPageMapScan a{};
      a.size = sizeof a;
      a.start = base + at * sys;
      a.end = base + to * sys;
      a.vec = reinterpret_cast<std::uintptr_t>(regions);
      a.vecLen = kKdbPageStoreScanRuns;
      a.categoryMask = kKdbPageMapPresent;
      a.returnMask = kKdbPageMapPresent;
      const int n = ::ioctl(m_pagemap, kKdbPageMapScan, &a);
      if (n < 0) {
        if (at != from) return false;
        m_scanRuns = false;
        break;
      }
      if (n == 0) {
        at = to;
        break;
      }
      for (int i = 0; i < n; ++i) {
        const std::size_t first = std::max<std::size_t>(at, (regions[i].start - base) / sys);
        const std::size_t last = std::min<std::size_t>(to, (regions[i].end - base) / sys);
        if (last <= first) continue;
        m_runs.emplace_back(first, last - first);
        got += last - first;
        at = last;
      }
    }
    if (m_scanRuns) {
      *end = std::min(at, to);
      return true;
    }
  }
  // The page table's entries, a page at a time.
  m_entries.resize(kKdbPageStoreScanPages);
  while (at < to && got < want) {
    const std::size_t count = std::min(kKdbPageStoreScanPages, to - at);
    const std::size_t bytes = count * sizeof(std::uint64_t);
    if (::pread(m_pagemap, m_entries.data(), bytes, static_cast<off_t>((base / sys + at) * sizeof(std::uint64_t))) !=
        static_cast<ssize_t>(bytes))
      return false;
    for (std::size_t i = 0; i < count; ++i) {
      if (!(m_entries[i] >> 63)) continue;
      if (!m_runs.empty() && m_runs.back().first + m_runs.back().second == at + i)
        ++m_runs.back().second;
      else
        m_runs.emplace_back(at + i, 1);
      ++got;
    }
    at += count;
  }
  *end = at;
  return true;
}

std::int64_t KdbPageStore::sweepMargin() const { return std::min(kKdbPageStoreMargin, m_budgetNow / 2); }

std::int64_t KdbPageStore::sweepLimit() const { return m_budgetNow - sweepMargin(); }

void KdbPageStore::updateBudget(std::int64_t resident) {
  m_budgetNow = m_budget;
  m_lookStands = m_target <= 0;
  if (m_target <= 0 || m_processResident < 0) return;
  const std::int64_t others = m_processResident - std::min(resident, m_processResident);
  if (m_target - others > m_budget) m_budgetNow = m_target - others;
  // Memory the rest of the process gives back leaves without a fault: while the rest lies a margin
  // above the room the target leaves, a look without a fault since the last takes what that one
  // read; nearer, each look reads.
  m_lookStands = others - (m_target - m_budget) >= kKdbPageStoreMargin;
}

// The spans' resident bytes: from the process's resident file pages where the system tells them,
// else the bytes kept at the last sweep and handed out since.
std::int64_t KdbPageStore::residentNow() {
  if (m_base && m_baseline >= 0) {
    const std::int64_t now = fileResident();
    if (now >= 0) {
      const std::int64_t resident = (now > m_baseline ? now - m_baseline : 0) + anonCounted();
      updateBudget(resident);
      return resident;
    }
  }
  return m_residentBytes;
}

bool KdbPageStore::fillUnit(std::size_t u) const {
  if (m_budget < 2 * static_cast<std::int64_t>(kKdbPageStoreUnit)) return false;
  // The unit of the span cut last stays while it is the last: its span is being filled (a page
  // of records, the rightmost page of an index).
  for (int kind = 0; kind < 2; ++kind)
    if (m_cut[kind] > 0 && u == (m_cut[kind] - 1) / kKdbPageStoreUnit) return true;
  return false;
}

std::size_t KdbPageStore::unitCeil(std::size_t off) {
  return (off + kKdbPageStoreUnit - 1) / kKdbPageStoreUnit * kKdbPageStoreUnit;
}

bool KdbPageStore::recycled(std::uint64_t off, std::size_t span) const {
  for (std::size_t u = off / kKdbPageStoreUnit; u * kKdbPageStoreUnit < off + span && u < m_unitRecycled.size(); ++u)
    if (m_unitRecycled[u]) return true;
  return false;
}

std::int64_t KdbPageStore::anonCounted() const {
  // The kinds' units are apart: each fill unit is taken away once.
  std::int64_t bytes =
      m_anonBytes + m_keptPages.load(std::memory_order_relaxed) * static_cast<std::int64_t>(kdbPageStoreSystemPage());
  for (int kind = 0; kind < 2; ++kind) {
    if (m_cut[kind] == 0) continue;
    const std::size_t u = (m_cut[kind] - 1) / kKdbPageStoreUnit;
    if (fillUnit(u) && u < m_unitAnon.size() && !m_unitFile[u]) bytes -= m_unitAnon[u];
  }
  return bytes;
}

void KdbPageStore::countAnon(std::uint64_t off, std::size_t span, int sign) {
  for (std::size_t u = off / kKdbPageStoreUnit; u * kKdbPageStoreUnit < off + span && u < m_unitFile.size(); ++u) {
    if (m_unitFile[u]) continue;
    const std::uint64_t from = std::max<std::uint64_t>(off, u * kKdbPageStoreUnit);
    const std::uint64_t to = std::min<std::uint64_t>(off + span, (u + 1) * kKdbPageStoreUnit);
    const auto bytes = static_cast<std::int64_t>(to - from) * sign;
    m_unitAnon[u] += bytes;
    m_anonBytes += bytes;
  }
}

bool KdbPageStore::unitToFile(std::size_t u) {
  if (m_unitFile[u]) return true;
  if (m_pack) return packUnit(u);
  m_lookShared = -1;
  const std::size_t from = u * kKdbPageStoreUnit;
  const std::size_t end = std::min(from + kKdbPageStoreUnit, m_unitEnd[u]);
  // The unit's bytes go to the file first: a failed write leaves the unit as it was. They go a
  // block at a time, so that the file's cache holds them in pieces no larger than a block: a read
  // fault then maps the pages of one block, not of the whole unit.
  const std::size_t block = kKdbPageStoreBlock * kdbPageStoreSystemPage();
  for (std::size_t at = from; at < end;) {
    const ssize_t n = ::pwrite(m_fd, m_base + at, std::min(end - at, block - at % block), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  // The unit's pages, their bytes in the file now, move on to a unit new spans are cut from; the
  // unit's range is left without memory for the file's mapping.
  (void)moveUnitOn(u);
  // The file's mapping takes the unit's place; its bytes are the unit's, so even a mapping that
  // fails at the first attempt and leaves the range empty is mended by the next.
  void* a = MAP_FAILED;
  for (int attempt = 0; attempt < 3 && a == MAP_FAILED; ++attempt)
    a = ::mmap(m_base + from, kKdbPageStoreUnit, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED | MAP_NORESERVE, m_fd,
               static_cast<off_t>(from));
  if (a == MAP_FAILED) {
    // The unit's addresses may have lost their memory: no page of the cache can be trusted.
    const std::string text = std::string("The page cache cannot map its scratch file: ") + std::strerror(errno) + ".";
    KdbSession::message(text.c_str(), kdbMsgError);
    std::abort();
  }
  (void)::madvise(m_base + from, kKdbPageStoreUnit, MADV_RANDOM);
#ifdef MADV_POPULATE_WRITE
  // The unit's pages in use in every pass of the hand lately enter the file's mapping at once,
  // writable: one call rather than a read fault and a write fault each.
  const std::size_t sys = kdbPageStoreSystemPage();
  std::size_t hotFrom = 0, hotLen = 0;
  for (std::size_t p = from / sys; p < end / sys && p < m_marks.size(); ++p) {
    if (m_markRuns[p] < kKdbPageStoreHotRuns) continue;
    if (hotLen && hotFrom + hotLen != p) {
      (void)::madvise(m_base + hotFrom * sys, hotLen * sys, MADV_POPULATE_WRITE);
      hotLen = 0;
    }
    if (hotLen == 0) hotFrom = p;
    ++hotLen;
  }
  if (hotLen) (void)::madvise(m_base + hotFrom * sys, hotLen * sys, MADV_POPULATE_WRITE);
#endif
  m_unitFile[u] = 1;
  m_anonBytes -= m_unitAnon[u];
  m_unitAnon[u] = 0;
  return true;
}

void KdbPageStore::drop(std::size_t from, std::size_t bytes) {
  m_takenOut = true;
  m_lookShared = -1;
  if (!m_anon) {
    ::madvise(m_base + from, bytes, MADV_DONTNEED);
    return;
  }
  // Anonymous units go over to the file (their pages leave memory with that); the pages of units
  // on the file already leave in runs, one call each.
  std::size_t runFrom = 0, runLen = 0;
  auto flush = [&] {
    if (runLen) ::madvise(m_base + runFrom, runLen, MADV_DONTNEED);
    runLen = 0;
  };
  for (std::size_t u = from / kKdbPageStoreUnit; u * kKdbPageStoreUnit < from + bytes; ++u) {
    const std::size_t a = std::max(from, u * kKdbPageStoreUnit);
    const std::size_t b = std::min(from + bytes, (u + 1) * kKdbPageStoreUnit);
    if (u >= m_unitFile.size() || !m_unitFile[u]) {
      flush();
      if (u < m_unitFile.size() && !fillUnit(u) && unitToFile(u)) m_unitsMoved.push_back(u);
      continue;
    }
    if (m_pack) {
      flush();
      repackPages(a, b);
      continue;
    }
    if (runLen && runFrom + runLen != a) flush();
    if (runLen == 0) runFrom = a;
    runLen = b - runFrom;
  }
  flush();
}

std::int64_t KdbPageStore::releaseReused() {
  std::int64_t bytes = 0;
  m_lookShared = -1;
  for (auto& [span, offsets] : m_reuse) {
    for (const std::uint64_t off : offsets) {
      if (m_anon) countAnon(off, span, -1);
      ::madvise(m_base + off, span, MADV_DONTNEED);
      if (m_pack) freePacked(off, span);
      m_free[span].push_back(off);
      bytes += static_cast<std::int64_t>(span);
    }
    offsets.clear();
  }
  m_reuseBytes = 0;
  return bytes;
}

void KdbPageStore::sweep(std::int64_t resident) {
  // Spans given back with their memory leave first, without going to the file: their bytes are
  // not needed again.
  if (m_reuseBytes > 0) resident = std::max<std::int64_t>(resident - releaseReused(), 0);
  // The bytes stay in the scratch file (written there by the system when changed); the next touch
  // of an address reads them back.
  const std::size_t sys = kdbPageStoreSystemPage();
  const std::int64_t limit = sweepLimit();
  const std::int64_t excess = resident - (limit - limit / kKdbPageStoreSweepShare);
  m_resident.clear();
  m_uses = 0;
  m_touchedBytes = 0;
  m_residentBytes = resident > 0 ? resident : 0;
  m_lastResident = m_residentBytes;
  if (excess <= 0 || m_top == 0) return;
  ++m_sweeps;
  const std::size_t pages = m_top / sys;
  if (m_pageState.size() < (pages + kKdbPageStoreBlock - 1) / kKdbPageStoreBlock)
    m_pageState.resize((pages + kKdbPageStoreBlock - 1) / kKdbPageStoreBlock, 0);
  // The clock: the hand goes round the pages in memory and takes out those whose passes to stay
  // are used up and that were not used since it last passed them. A whole round that leaves too
  // many is followed by one that takes out every page not used since, then by one that keeps only
  // the pages used in the passes before as well, and then by one that takes out every page.
  std::int64_t dropped = 0;
  std::size_t scanned = 0;
  int round = 0;
  bool force = false;  // the passes to stay no longer count
  bool emptied = false;
  m_unitsMoved.clear();
  std::size_t runFrom = 0, runLen = 0;
  auto flush = [&] {
    if (runLen == 0) return;
    const std::size_t moved = m_unitsMoved.size();
    drop(runFrom * sys, runLen * sys);
    runLen = 0;
    // A unit that went to the file took all its pages out with it: what the sweep took out is
    // what the system counts.
    if (m_unitsMoved.size() != moved && m_baseline >= 0) dropped = std::max(dropped, resident - residentNow());
  };
  while (dropped < excess) {
    if (scanned >= pages) {
      flush();
      if (dropped >= excess) break;
      if (round == 3) {
        emptied = true;
        break;
      }
      ++round;
      force = true;
      scanned = 0;
    }
    if (m_hand >= pages) m_hand = 0;
    const std::size_t to = std::min(pages, m_hand + (pages - scanned));
    const auto want = static_cast<std::size_t>((excess - dropped) / static_cast<std::int64_t>(sys)) + 1;
    std::size_t stop = to;
    if (!presentRuns(m_hand, to, want, &stop)) {
      // Which pages are in memory is not known: every page leaves.
      flush();
      drop(0, m_top);
      std::fill(m_pageState.begin(), m_pageState.end(), std::uint8_t{0});
      m_hand = 0;
      m_residentBytes = 0;
      m_lastResident = 0;
      m_baseline = fileResident();
      return;
    }
    // Pages are judged a block at a time: a read fault maps the pages of its block that are in
    // the system's cache, so the block's pages come back together.
    std::size_t block = static_cast<std::size_t>(-1);
    bool drop = false, done = false;
    for (const auto& [first, count] : m_runs) {
      for (std::size_t p = first; p < first + count; ++p) {
        // The pages of a unit that went to the file in this sweep are counted.
        if (!m_unitsMoved.empty() &&
            std::find(m_unitsMoved.begin(), m_unitsMoved.end(), p * sys / kKdbPageStoreUnit) != m_unitsMoved.end())
          continue;
        if (p / kKdbPageStoreBlock != block) {
          if (dropped >= excess) {
            stop = p;
            done = true;
            break;
          }
          block = p / kKdbPageStoreBlock;
          std::uint8_t& st = m_pageState[block];
          drop = false;
          if (m_anon && fillUnit(p * sys / kKdbPageStoreUnit)) {
            // The anonymous units new spans are cut from stay (their bytes are not counted).
          } else if (!force && (st & kKdbPageDropped)) {
            // Back in memory since the hand took it out: in use.
            st = static_cast<std::uint8_t>(kKdbPageStays << 1);
          } else if (!force && st >> 1) {
            st = static_cast<std::uint8_t>(st - 2);
          } else {
            st = kKdbPageDropped;
            drop = true;
          }
          if (!drop) flush();
        }
        if (round == 0) {
          // The passes of the hand the page was used before in a row.
          std::uint8_t& used = m_markRuns[p];
          used = m_marks[p] ? static_cast<std::uint8_t>(std::min(used + 1, 3)) : std::uint8_t{0};
          m_marks[p] = 0;
        }
        // A page used since the hand last passed stays; in the third round, only one used in the
        // pass before as well.
        if (drop && round < 3 && m_markRuns[p] >= (round == 2 ? 2 : 1)) {
          flush();
          continue;
        }
        if (!drop) continue;
        m_markRuns[p] = 0;
        // Pages out of memory between two taken out go with them unless the gap is wide.
        if (runLen && p - (runFrom + runLen) > kKdbPageStoreDropGap) flush();
        if (runLen == 0) runFrom = p;
        runLen = p + 1 - runFrom;
        dropped += static_cast<std::int64_t>(sys);
      }
      if (done) break;
    }
    scanned += stop - m_hand;
    m_hand = stop;
  }
  flush();
  if (emptied) {
    // No span's page is left in memory: the rest of the resident file pages are the process's
    // other pages.
    m_residentBytes = 0;
    m_baseline = fileResident();
  } else {
    m_residentBytes = resident - dropped > 0 ? resident - dropped : 0;
  }
  m_lastResident = m_residentBytes;
}

void KdbPageStore::check() {
  const int uses = m_uses;
  m_uses = 0;
  m_touchedBytes = 0;
  if (!m_base) return;
  // Pages handed to the populator and not yet in memory are not counted: where it lags more than
  // a window behind, it is waited for, so that the growth seen between two looks is the growth.
  if (m_populator.pendingBytes() > kKdbPageStoreAhead) m_populator.drain();
  std::int64_t now = m_lookShared;
  if (!m_pack || now < 0 || ++m_checksUnlooked >= kKdbPageStorePackedChecksPerLook) {
    m_checksUnlooked = 0;
    now = fileResident();
  }
  if (now < 0 || m_baseline < 0) return;
  const std::int64_t resident = (now > m_baseline ? now - m_baseline : 0) + anonCounted();
  updateBudget(resident);
  if (m_lastResident >= 0 && uses > 0) {
    const std::int64_t grown = resident - m_lastResident;
    std::int64_t every = kKdbPageStoreCheckMost;
    if (grown > 0) every = std::clamp<std::int64_t>(uses * sweepMargin() / grown, kKdbPageStoreCheckLeast, every);
    m_checkEvery = static_cast<int>(every);
  }
  if (resident > sweepLimit())
    sweep(resident);
  else
    m_lastResident = resident;
}

void KdbPageStore::use(int uses) {
  m_uses += uses;
  if (m_uses < m_checkEvery) return;
  // While no page of the range was taken out of memory, the addresses handed out name pages in
  // memory since their spans were touched: under a budget alone (no target that follows the rest
  // of the process) the spans' pages grow only by the spans touched, and the look waits for those
  // of a margin's bytes.
  if (!m_takenOut && m_target == 0 && m_touchedBytes < sweepMargin()) {
    m_uses = std::min(m_uses, kKdbPageStoreUsesMost);
    return;
  }
  check();
}

void KdbPageStore::touch(const KdbPageBuf& b) {
  if (!b.m_p || b.m_span == 0) return;
  const std::size_t sys = kdbPageStoreSystemPage();
  if (m_resident.insert(b.m_off).second) {
    m_residentBytes += static_cast<std::int64_t>(b.m_span);
    m_touchedBytes += static_cast<std::int64_t>(b.m_span);
  }
  // The buffer's pages are in use: they stay through the hand's next pass.
  const std::size_t blockBytes = kKdbPageStoreBlock * sys;
  if (m_pageState.size() < (m_top + blockBytes - 1) / blockBytes)
    m_pageState.resize((m_top + blockBytes - 1) / blockBytes, 0);
  for (std::size_t k = b.m_off / blockBytes, e = (b.m_off + b.m_span + blockBytes - 1) / blockBytes; k < e; ++k)
    if (m_pageState[k] >> 1 == 0) m_pageState[k] = static_cast<std::uint8_t>(m_pageState[k] | 2);
  // The buffer's bytes may all be used: a use for each of its pages.
  if (m_residentBytes > m_budgetNow)
    sweep(residentNow());
  else
    use(static_cast<int>(b.m_span / sys));
}

void KdbPageStore::release(KdbPageBuf& b) {
  if (b.m_span == 0) {
    m_heapBytes -= static_cast<std::int64_t>(b.m_off);
    delete[] b.m_p;
  } else {
    if (m_resident.erase(b.m_off) > 0) m_residentBytes -= static_cast<std::int64_t>(b.m_span);
    // The span keeps its blocks for the next buffer of its size (unless the whole mapping goes
    // next); it leaves memory unless it is small and few bytes of small spans are kept.
    if (!m_discarding) {
      if (b.m_span <= kKdbPageStoreKeptSpan &&
          m_keptBytes + static_cast<std::int64_t>(b.m_span) <= kKdbPageStoreKeptMost) {
        m_kept[b.m_span].push_back(b.m_off);
        m_keptBytes += static_cast<std::int64_t>(b.m_span);
      } else {
        // Its bytes are not needed again: anonymous pages leave without going to the file.
        if (m_anon) countAnon(b.m_off, b.m_span, -1);
        ::madvise(b.m_p, b.m_span, MADV_DONTNEED);
        if (m_pack) freePacked(b.m_off, b.m_span);
        m_lookShared = -1;
        m_free[b.m_span].push_back(b.m_off);
      }
    }
    m_spanBytes -= static_cast<std::int64_t>(b.m_span);
  }
  b.m_p = nullptr;
  b.m_store = nullptr;
  b.m_span = 0;
  b.m_off = 0;
}

void KdbPageStore::releaseForReuse(KdbPageBuf& b) {
  if (!b.m_p) return;
  if (b.m_span == 0 || m_discarding || m_reuseBytes + static_cast<std::int64_t>(b.m_span) > kKdbPageStoreReuseMost) {
    release(b);
    return;
  }
  if (m_resident.erase(b.m_off) > 0) m_residentBytes -= static_cast<std::int64_t>(b.m_span);
  m_reuse[b.m_span].push_back(b.m_off);
  m_reuseBytes += static_cast<std::int64_t>(b.m_span);
  m_spanBytes -= static_cast<std::int64_t>(b.m_span);
  b.m_p = nullptr;
  b.m_store = nullptr;
  b.m_span = 0;
  b.m_off = 0;
}

bool KdbPageStore::startPacking() {
  if (m_pack) return true;
  if (!m_anon || m_takenOut || !kdbPackInstall()) return false;
  for (int i = 0; i < kKdbPackSlots; ++i) {
    KdbPageStore* none = nullptr;
    if (g_kdbPackStores[i].compare_exchange_strong(none, this)) {
      m_slot = i;
      m_pack = true;
      return true;
    }
  }
  return false;
}

void KdbPageStore::setPacking(bool on) {
  m_packAsked = on;
  // Units already packed stay so: packing stops only where no page has left memory yet.
  if (on && m_base)
    (void)startPacking();
  else if (!on && m_pack && !m_takenOut) {
    g_kdbPackStores[m_slot].store(nullptr, std::memory_order_release);
    m_slot = -1;
    m_pack = false;
  }
}

void KdbPageStore::setBudget(std::int64_t bytes) {
  const auto sys = static_cast<std::int64_t>(kdbPageStoreSystemPage());
  m_budget = bytes < sys ? sys : bytes;
  m_budgetNow = m_budget;
  if (m_base && m_target > 0) (void)residentNow();
  if (m_residentBytes > m_budgetNow) {
    sweep(residentNow());
  } else if (m_base) {
    const std::int64_t resident = residentNow();
    if (resident > sweepLimit()) sweep(resident);
  }
}

void KdbPageStore::setResidentTarget(std::int64_t bytes) {
  m_target = bytes > 0 ? bytes : 0;
  setBudget(m_budget);
}

KdfMemoryStats KdbPageStore::stats() const {
  KdfMemoryStats s;
  s.residentBytes = m_residentBytes + m_heapBytes;
  s.budgetBytes = m_budget;
  s.sweeps = m_sweeps;
  s.looks = m_looks;
  s.pageBytes = m_spanBytes + m_heapBytes;
  s.scratch = m_base != nullptr;
  s.packed = m_pack;
  return s;
}

void KdbPageStore::reset() {
  m_populator.drain();
  if (m_slot >= 0) g_kdbPackStores[m_slot].store(nullptr, std::memory_order_release);
  m_slot = -1;
  m_pack = false;
  m_packAsked = false;
  if (m_pageWords) ::munmap(m_pageWords, m_pageWordCount * sizeof(std::uint64_t));
  if (m_unitKept) ::munmap(m_unitKept, m_reserve / kKdbPageStoreUnit * sizeof(std::uint32_t));
  m_pageWords = nullptr;
  m_pageWordCount = 0;
  m_unitKept = nullptr;
  m_packTop = 0;
  m_keptPages = 0;
  m_restores = 0;
  // A new scratch file holds other bytes at the same offsets.
  m_restoreAhead = KdbReadAhead{};
  if (m_stage) ::munmap(m_stage, kdbPageStoreSystemPage());
  m_stage = nullptr;
  if (m_base) ::munmap(m_base, m_reserve);
  if (m_fd >= 0) ::close(m_fd);
  if (m_statm >= 0) ::close(m_statm);
  if (m_pagemap >= 0) ::close(m_pagemap);
  m_fd = -1;
  m_statm = -1;
  m_pagemap = -1;
  m_base = nullptr;
  m_anon = false;
  m_unitFile.clear();
  m_unitAnon.clear();
  m_unitRecycled.clear();
  m_anonBytes = 0;
  m_tried = false;
  m_discarding = false;
  m_reserve = m_fileSize = m_top = 0;
  m_unitEnd.clear();
  for (int kind = 0; kind < 2; ++kind) m_cut[kind] = m_cutEnd[kind] = m_populated[kind] = 0;
  m_free.clear();
  m_kept.clear();
  m_keptBytes = 0;
  m_reuse.clear();
  m_reuseBytes = 0;
  m_resident.clear();
  m_residentBytes = m_sweeps = m_looks = m_spanBytes = m_heapBytes = 0;
  m_budgetNow = m_budget;
  m_processResident = -1;
  m_lookFaults = -1;
  m_lookShared = -1;
  m_lookStands = false;
  m_uses = 0;
  m_touchedBytes = 0;
  m_takenOut = false;
  m_baseline = -1;
  m_hand = 0;
  m_checkEvery = kKdbPageStoreCheckLeast;
  m_checksUnlooked = 0;
  m_lastResident = -1;
  m_pageState.clear();
  m_marks.clear();
  m_markRuns.clear();
  m_useMarks = KdbPageUseMarks{};
  m_runs.clear();
  m_entries.clear();
  m_scanRuns = true;
}

bool KdbPageStore::readScratch(char* to, std::size_t bytes, std::uint64_t off) const {
  for (std::size_t at = 0; at < bytes;) {
    const ssize_t n = ::pread(m_fd, to + at, bytes - at, static_cast<off_t>(off + at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

bool KdbPageStore::decodePacked(const PackedPage& rec, const char* in, char* out) const {
  const std::size_t sys = kdbPageStoreSystemPage();
  if (rec.len > sys) return false;
  if (rec.len == 0) {
    std::memset(out, 0, sys);
    return true;
  }
  if (rec.state == 2) {
    std::memcpy(out, in, rec.len);
    if (rec.len < sys) std::memset(out + rec.len, 0, sys - rec.len);
    return true;
  }
  std::size_t n = 0;
  return kdbPageDecode(in, rec.len, out, sys, &n);
}

std::size_t KdbPageStore::readPackedRun(std::size_t k, std::size_t end, char* out, KdbReadAhead& ahead,
                                        std::size_t window) const {
  const std::size_t sys = kdbPageStoreSystemPage();
  // The run: packed pages whose forms follow one another in the file.
  end = std::min(end, m_pageWordCount);
  const std::uint64_t from = k < end ? packedAt(k).off : 0;
  std::uint64_t to = from;
  std::size_t e = k;
  for (; e < end && m_pageWords[e] != 0; ++e) {
    const PackedPage rec = packedAt(e);
    if (rec.off != to || rec.len > sys) break;
    to += rec.len;
  }
  if (e == k) return k;  // no packed page, or a damaged word
  // A run of zero pages only has no bytes in the file: the bytes held stay.
  if (to > from && (from < ahead.storedFrom || to > ahead.storedFrom + ahead.storedHeld)) {
    const std::uint64_t want = std::max<std::uint64_t>(to, std::min<std::uint64_t>(from + window, m_packTop));
    ahead.storedHeld = 0;
    if (ahead.stored.size() < want - from) ahead.stored.resize(want - from);
    if (!readScratch(ahead.stored.data(), want - from, from)) return k;
    ahead.storedFrom = from;
    ahead.storedHeld = want - from;
  }
  for (std::size_t i = k; i < e; ++i) {
    const PackedPage rec = packedAt(i);
    const char* in = rec.len > 0 ? ahead.stored.data() + (rec.off - ahead.storedFrom) : nullptr;
    if (!decodePacked(rec, in, out + (i - k) * sys)) return k;
  }
  return e;
}

namespace {

// Pages move within the process without leaving memory, their old addresses left mapped without
// pages (no gap that another mapping could take); false where the system cannot.
bool kdbPageStoreMovePages(char* from, std::size_t bytes, char* to) {
#ifdef MREMAP_DONTUNMAP
  return ::mremap(from, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, to) != MAP_FAILED;
#else
  (void)from, (void)bytes, (void)to;
  return false;
#endif
}

}  // namespace

bool KdbPageStore::packForms(std::size_t first, std::size_t last, bool keepHot) {
  const std::size_t sys = kdbPageStoreSystemPage();
  m_packOut.clear();
  m_packForms.clear();
  std::uint64_t top = m_packTop;
  // The forms go to the file a few pages' worth at a time: the buffer stays small.
  auto flush = [&]() {
    // A page's word holds offsets below 2^40.
    if (top + m_packOut.size() >= kKdbPackOffsetEnd) return false;
    for (std::size_t at = 0; at < m_packOut.size();) {
      const ssize_t n = ::pwrite(m_fd, m_packOut.data() + at, m_packOut.size() - at, static_cast<off_t>(top + at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    top += m_packOut.size();
    m_packOut.clear();
    return true;
  };
  for (std::size_t k = first; k < last; ++k) {
    if (m_pageWords[k] != 0) continue;
    if (keepHot && k < m_markRuns.size() && m_markRuns[k] >= kKdbPageStoreHotRuns) continue;
    const char* p = m_base + k * sys;
    // Trailing zeros are not stored.
    std::size_t len = sys;
    while (len >= 8) {
      std::uint64_t v;
      std::memcpy(&v, p + len - 8, 8);
      if (v != 0) break;
      len -= 8;
    }
    PackedPage rec{top + m_packOut.size(), 0, 1};
    if (len > 0) {
      if (kdbPageEncode(p, len, m_packOne)) {
        m_packOut.insert(m_packOut.end(), m_packOne.begin(), m_packOne.end());
        rec.len = static_cast<std::uint32_t>(m_packOne.size());
      } else {
        m_packOut.insert(m_packOut.end(), p, p + len);
        rec.len = static_cast<std::uint32_t>(len);
        rec.state = 2;
      }
    }
    m_packForms.emplace_back(k, rec);
    if (m_packOut.size() >= kKdbPageStorePackChunk && !flush()) return false;
  }
  if (!flush()) return false;
  m_packTop = top;
  return true;
}

bool KdbPageStore::moveUnitOn(std::size_t u) {
  std::size_t next = unitCeil(m_top) / kKdbPageStoreUnit;
  while (next < m_unitRecycled.size() && m_unitRecycled[next]) ++next;
  const std::size_t waiting = next - unitCeil(m_top) / kKdbPageStoreUnit;
  if (waiting >= kKdbPageStoreSpareUnits || next <= u || (next + 1) * kKdbPageStoreUnit > m_reserve) return false;
  // The mapping moves with its pages as they are: a move that changes the pages' protection on
  // the way costs every page a first touch again.
  if (::mremap(m_base + u * kKdbPageStoreUnit, kKdbPageStoreUnit, kKdbPageStoreUnit, MREMAP_MAYMOVE | MREMAP_FIXED,
               m_base + next * kKdbPageStoreUnit) == MAP_FAILED)
    return false;
  if (m_unitRecycled.size() <= next) m_unitRecycled.resize(next + 1, 0);
  m_unitRecycled[next] = 1;
  return true;
}

void KdbPageStore::countKept(std::size_t u, std::int64_t pages) {
  m_unitKept[u] = static_cast<std::uint32_t>(static_cast<std::int64_t>(m_unitKept[u]) + pages);
  m_keptPages.fetch_add(pages, std::memory_order_relaxed);
}

void KdbPageStore::closeRange(char* at, std::size_t bytes) {
  // A new mapping without memory takes the range's place in one step (a thread never sees the
  // range open and empty) and joins the closed mappings around it.
  void* a = MAP_FAILED;
  for (int attempt = 0; attempt < 3 && a == MAP_FAILED; ++attempt)
    a = ::mmap(at, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
  if (a == MAP_FAILED) {
    const std::string text = std::string("The page cache cannot close packed pages: ") + std::strerror(errno) + ".";
    KdbSession::message(text.c_str(), kdbMsgError);
    std::abort();
  }
}

bool KdbPageStore::packUnit(std::size_t u) {
  const std::size_t sys = kdbPageStoreSystemPage();
  const std::size_t from = u * kKdbPageStoreUnit;
  const std::size_t end = std::min(from + kKdbPageStoreUnit, m_unitEnd[u]);
  const std::size_t first = from / sys, last = (from + kKdbPageStoreUnit) / sys;
  if (!m_pageWords) {
    const std::size_t count = m_reserve / sys;
    void* a = ::mmap(nullptr, count * sizeof(std::uint64_t), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (a == MAP_FAILED) return false;
      // A word for each system page of the whole range, of which those of the pages used are
      // written: in system pages, so that a few hundred kilobytes of words take no more, where a
      // huge page would take two megabytes.
#ifdef MADV_NOHUGEPAGE
    (void)::madvise(a, count * sizeof(std::uint64_t), MADV_NOHUGEPAGE);
#endif
    const std::size_t units = m_reserve / kKdbPageStoreUnit;
    void* kept = ::mmap(nullptr, units * sizeof(std::uint32_t), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (kept == MAP_FAILED) {
      ::munmap(a, count * sizeof(std::uint64_t));
      return false;
    }
    std::lock_guard<std::mutex> lock(m_packLock);
    m_pageWords = static_cast<std::uint64_t*>(a);
    m_pageWordCount = count;
    m_unitKept = static_cast<std::uint32_t*>(kept);
  }
  if (last > m_pageWordCount) return false;
  // A page brought back reads its form without growing a buffer in the fault handler.
  if (m_restoreAhead.stored.size() < sys) m_restoreAhead.stored.resize(sys);
  if (!m_stage) {
    void* a = ::mmap(nullptr, sys, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (a == MAP_FAILED) return false;
    m_stage = static_cast<char*>(a);
  }
  // The pages in use in every pass of the hand lately stay in memory; the others of the spans cut
  // are packed (past the spans cut, the unit holds zeros).
  const std::size_t endPage = (end + sys - 1) / sys;
  if (!packForms(first, endPage, true)) return false;
  std::lock_guard<std::mutex> lock(m_packLock);
  for (const auto& [k, rec] : m_packForms) setPacked(k, rec);
  std::size_t kept = 0;
  for (std::size_t k = endPage; k < last; ++k) setPacked(k, PackedPage{0, 0, 1});
  for (std::size_t k = first; k < endPage; ++k) kept += m_pageWords[k] == 0 ? 1 : 0;
  countKept(u, static_cast<std::int64_t>(kept));
  // The packed pages leave memory. Where huge pages may be given, new spans are cut from fresh
  // units: those come in huge pages and hold zeros already, where pages moved on from this unit
  // would each cost a clearing of their bytes and keep the new unit in system pages. Under system
  // pages alone a fresh page costs a fault, a clearing by the system and a first touch each, far
  // more than a clearing here: a unit packed whole hands its pages on to the units new spans are
  // cut from.
  char* const unitAt = m_base + from;
  // The range, left unmapped by the move, is closed next: a touch there meanwhile faults and waits
  // for the lock this holds.
  if (kept == 0 && !m_hugeUnits) (void)moveUnitOn(u);
  for (std::size_t k = first; k < last;) {
    if (m_pageWords[k] == 0) {
      ++k;
      continue;
    }
    std::size_t e = k;
    while (e < last && m_pageWords[e] != 0) ++e;
    closeRange(unitAt + (k - first) * sys, (e - k) * sys);
    k = e;
  }

  m_unitFile[u] = 1;
  m_anonBytes -= m_unitAnon[u];
  m_unitAnon[u] = 0;
  return true;
}

void KdbPageStore::repackPages(std::size_t from, std::size_t to) {
  const std::size_t sys = kdbPageStoreSystemPage();
  const std::size_t first = from / sys;
  const std::size_t last = std::min((to + sys - 1) / sys, m_pageWordCount);
  if (!packForms(first, last, false) || m_packForms.empty()) return;  // on a failed write the pages stay
  std::lock_guard<std::mutex> lock(m_packLock);
  // The pages leave memory, a run at a time; closed again, a run joins the closed mapping around.
  auto leave = [&](std::size_t k0, std::size_t k1) {
    char* at = m_base + k0 * sys;
    closeRange(at, (k1 - k0) * sys);
  };
  std::size_t runFrom = 0, runTo = 0;
  for (const auto& [k, rec] : m_packForms) {
    setPacked(k, rec);
    countKept(k * sys / kKdbPageStoreUnit, -1);
    if (runTo != k) {
      if (runTo > runFrom) leave(runFrom, runTo);
      runFrom = k;
    }
    runTo = k + 1;
  }
  leave(runFrom, runTo);
}

void KdbPageStore::freePacked(std::uint64_t off, std::size_t span) {
  if (!m_pageWords) return;
  const std::size_t sys = kdbPageStoreSystemPage();
  std::lock_guard<std::mutex> lock(m_packLock);
  for (std::size_t u = off / kKdbPageStoreUnit; u * kKdbPageStoreUnit < off + span; ++u) {
    if (u >= m_unitFile.size() || !m_unitFile[u]) continue;
    const std::size_t a = std::max<std::size_t>(off, u * kKdbPageStoreUnit) / sys;
    const std::size_t b = std::min<std::size_t>(off + span, (u + 1) * kKdbPageStoreUnit) / sys;
    // The span's pages of a packed unit hold zeros from now on, packed (the pages in memory left
    // with the caller's call).
    std::size_t freed = 0;
    for (std::size_t p = a; p < b; ++p) {
      if (m_pageWords[p] == 0) ++freed;
      setPacked(p, PackedPage{0, 0, 1});
    }
    if (freed == 0) continue;
    closeRange(m_base + a * sys, (b - a) * sys);
    countKept(u, -static_cast<std::int64_t>(freed));
  }
}

bool KdbPageStore::restoreAt(std::uintptr_t at) {
  const auto base = reinterpret_cast<std::uintptr_t>(m_base);
  if (!m_pack || at < base || at >= base + m_reserve) return false;
  const std::size_t sys = kdbPageStoreSystemPage();
  const std::size_t k = (at - base) / sys;
  // No code that holds the lock touches a packed page: the lock is free or held by another thread.
  std::lock_guard<std::mutex> lock(m_packLock);
  if (k >= m_pageWordCount) return false;
  if (m_pageWords[k] == 0) {
    // Brought back by another thread between the fault and the lock: the access is made again. A
    // fault at the same address with no page brought back since is none of a packed page's.
    thread_local std::uintptr_t t_retriedAt = 0;
    thread_local std::int64_t t_retriedAfter = -1;
    const std::int64_t restores = m_restores.load(std::memory_order_relaxed);
    if (t_retriedAt == at && t_retriedAfter == restores) return false;
    t_retriedAt = at;
    t_retriedAfter = restores;
    return true;
  }
  // The stored form is decoded into a page of the stage, which then takes the closed page's place
  // in one step: another thread sees the page closed (and waits for the lock) or whole. Where the
  // page cannot move (no room for another mapping), it opens in place and the bytes are copied in.
  char* out = m_base + k * sys;
  bool open = m_stage && readPackedRun(k, k + 1, m_stage, m_restoreAhead, 0) == k + 1;
  if (open && !kdbPageStoreMovePages(m_stage, sys, out)) {
    open = ::mprotect(out, sys, PROT_READ | PROT_WRITE) == 0;
    if (open) std::memcpy(out, m_stage, sys);
  }
  if (!open) {
    // The bytes of the page cannot be had back: nothing that depends on them can go on.
    static const char text[] = "The page cache cannot bring back pages from its scratch file.\n";
    (void)!::write(2, text, sizeof text - 1);
    std::abort();
  }
  m_pageWords[k] = 0;
  m_restores.fetch_add(1, std::memory_order_relaxed);
  countKept(k * sys / kKdbPageStoreUnit, 1);
  return true;
}
