// Page buffers of the page cache: spans of a shared mapping of a memory file. Spans beyond the
// resident budget leave memory; a changed span is first written in its compact form to an
// unlinked scratch file. A span out of memory has its addresses barred, and the process's memory
// fault handler brings its bytes back on the next touch of one of them, so every address handed
// out stays valid for as long as its page lives. The store reads and writes the spans through a
// second mapping of the memory file that is never barred. Process memory where no mapping or
// scratch file can be made.
#include <fcntl.h>
#include <linux/falloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "platform/kdb/src/kdb_internal.h"

namespace {

std::size_t kdbPageStoreSystemPage() {
  static const std::size_t page = [] {
    const long p = ::sysconf(_SC_PAGESIZE);
    return p > 0 ? static_cast<std::size_t>(p) : std::size_t{4096};
  }();
  return page;
}

// Room below the budget for the spans brought back between two looks (at most half the budget).
constexpr std::int64_t kKdbPageStoreMargin = std::int64_t{8} << 20;

// A sweep takes out this part of the level that calls for it: enough that sweeps are few, little
// enough that the pages in use stay.
constexpr std::int64_t kKdbPageStoreSweepShare = 8;

// Returned spans of at most this many bytes stay in memory for the next buffer of their size (a
// deleted index page is soon followed by a new one), up to the second count of bytes in all.
constexpr std::size_t kKdbPageStoreKeptSpan = std::size_t{16} << 10;
constexpr std::int64_t kKdbPageStoreKeptMost = std::int64_t{1} << 20;

// Images in the scratch file take room in steps of this many bytes, so that an image written
// again after a small change mostly fits the room of the one before.
constexpr std::uint32_t kKdbPageStoreSlotStep = 512;

// Stores whose spans the memory fault handler looks at.
constexpr int kKdbPageStoreSlots = 64;
std::atomic<KdbPageStore*> g_kdbPageStores[kKdbPageStoreSlots];
struct sigaction g_kdbPageFaultBefore;

void kdbPageFaultDie(const char* what) {
  const char head[] = "kdb page store: ";
  (void)!::write(2, head, sizeof head - 1);
  (void)!::write(2, what, std::strlen(what));
  (void)!::write(2, "\n", 1);
  std::abort();
}

void kdbPageFaultHandler(int sig, siginfo_t* info, void* context) {
  const int saved = errno;
  for (auto& slot : g_kdbPageStores) {
    KdbPageStore* store = slot.load(std::memory_order_acquire);
    if (store && store->fault(info->si_addr)) {
      errno = saved;
      return;
    }
  }
  errno = saved;
  // Not a barred span: the handler that was there before takes the fault.
  const struct sigaction& before = g_kdbPageFaultBefore;
  if (before.sa_flags & SA_SIGINFO) {
    if (before.sa_sigaction) {
      before.sa_sigaction(sig, info, context);
      return;
    }
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(sig);
    return;
  }
  // The default action: the access is made again and ends the process.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGSEGV, &dfl, nullptr);
}

bool kdbPageFaultInstall() {
  static bool installed = [] {
    struct sigaction sa {};
    sa.sa_sigaction = kdbPageFaultHandler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    return ::sigaction(SIGSEGV, &sa, &g_kdbPageFaultBefore) == 0;
  }();
  return installed;
}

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

bool kdbPageStoreWriteAll(int fd, const char* p, std::size_t n, std::int64_t at) {
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(at));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
    at += w;
  }
  return true;
}

bool kdbPageStoreReadAll(int fd, char* p, std::size_t n, std::int64_t at) {
  while (n > 0) {
    const ssize_t r = ::pread(fd, p, n, static_cast<off_t>(at));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
    at += r;
  }
  return true;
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
  if (!kdbPageFaultInstall()) return false;
  m_fd = kdbPageStoreScratchFile();
  m_mem = ::memfd_create("kdbpages", MFD_CLOEXEC);
  // Address space only: the memory file is sparse, and the system gives memory to the pages
  // touched.
  for (std::size_t reserve = std::size_t{1} << 35; m_fd >= 0 && m_mem >= 0 && reserve >= (std::size_t{1} << 30);
       reserve >>= 1) {
    if (::ftruncate(m_mem, static_cast<off_t>(reserve)) != 0) continue;
    void* a = ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_NORESERVE, m_mem, 0);
    if (a == MAP_FAILED) continue;
    void* w = ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_NORESERVE, m_mem, 0);
    if (w == MAP_FAILED) {
      ::munmap(a, reserve);
      continue;
    }
    for (int i = 0; i < kKdbPageStoreSlots; ++i) {
      KdbPageStore* none = nullptr;
      if (g_kdbPageStores[i].compare_exchange_strong(none, this, std::memory_order_acq_rel)) {
        m_registered = i;
        break;
      }
    }
    if (m_registered < 0) {
      ::munmap(a, reserve);
      ::munmap(w, reserve);
      break;
    }
    m_base = static_cast<char*>(a);
    m_work = static_cast<char*>(w);
    m_reserve = reserve;
    return true;
  }
  if (m_fd >= 0) ::close(m_fd);
  if (m_mem >= 0) ::close(m_mem);
  m_fd = m_mem = -1;
  return false;
}

int KdbPageStore::spanOf(std::uint64_t off) const {
  const std::size_t page = off / kdbPageStoreSystemPage();
  return page < m_spanAt.size() ? m_spanAt[page] : -1;
}

bool KdbPageStore::protect(const Span& s, int prot) { return ::mprotect(m_base + s.off, s.bytes, prot) == 0; }

bool KdbPageStore::bringBack(Span& s) {
  char* p = m_work + s.off;
  if (s.raw) {
    if (!kdbPageStoreReadAll(m_fd, p, s.slotLen, s.slot)) return false;
  } else {
    std::size_t n = 0;
    if (!kdbPageStoreReadAll(m_fd, m_read.data(), s.slotLen, s.slot) ||
        !kdbPageDecode(m_read.data(), s.slotLen, p, s.bytes, &n))
      return false;
  }
  if (!protect(s, PROT_READ)) return false;
  s.state = kSpanClean;
  s.reused = true;
  m_residentBytes += s.bytes;
  ++m_faults;
  return true;
}

bool KdbPageStore::fault(const void* addr) {
  const auto a = reinterpret_cast<std::uintptr_t>(addr);
  const auto base = reinterpret_cast<std::uintptr_t>(m_base);
  if (!m_base || a < base || a >= base + m_top) return false;
  const int i = spanOf(a - base);
  if (i < 0) return false;
  Span& s = m_spans[static_cast<std::size_t>(i)];
  switch (s.state) {
    case kSpanOut:
      if (!bringBack(s)) kdbPageFaultDie("a page could not be read back from the scratch file");
      return true;
    case kSpanWatched:
      if (!protect(s, s.imaged ? PROT_READ : PROT_READ | PROT_WRITE))
        kdbPageFaultDie("a page could not be made accessible again");
      s.state = s.imaged ? kSpanClean : kSpanOpen;
      return true;
    case kSpanClean:
      // A write: the image no longer holds the span's bytes.
      if (!protect(s, PROT_READ | PROT_WRITE)) kdbPageFaultDie("a page could not be made writable again");
      s.state = kSpanOpen;
      s.imaged = false;
      return true;
    default:
      return false;
  }
}

bool KdbPageStore::image(Span& s) {
  if (s.imaged) return true;
  // The span's bytes go to the scratch file: compact where that saves bytes.
  const char* p = m_work + s.off;
  // The image encodes the content its owner told of when the bytes beyond it are zeros, so that
  // it is the compact form that a save of the page makes.
  std::uint32_t content = s.length > 0 && s.length < s.bytes ? s.length : s.bytes;
  if (content < s.bytes) {
    const char* at = p + content;
    const char* end = p + s.bytes;
    for (; at + 8 <= end; at += 8) {
      std::uint64_t w;
      std::memcpy(&w, at, sizeof w);
      if (w) break;
    }
    while (at < end && *at == 0) ++at;
    if (at != end) content = s.bytes;
  }
  const bool compact = kdbPageEncode(p, content, m_image);
  const char* data = compact ? m_image.data() : p;
  const auto len = static_cast<std::uint32_t>(compact ? m_image.size() : s.bytes);
  if (s.slot < 0 || len > s.slotRoom) {
    if (s.slot >= 0) m_freeSlots[s.slotRoom].push_back(s.slot);
    const std::uint32_t room = (len + kKdbPageStoreSlotStep - 1) / kKdbPageStoreSlotStep * kKdbPageStoreSlotStep;
    auto f = m_freeSlots.find(room);
    if (f != m_freeSlots.end() && !f->second.empty()) {
      s.slot = f->second.back();
      f->second.pop_back();
    } else {
      s.slot = m_scratchTop;
      m_scratchTop += room;
    }
    s.slotRoom = room;
  }
  if (compact && m_read.size() < len) m_read.resize(len);
  if (!kdbPageStoreWriteAll(m_fd, data, len, s.slot)) return false;
  m_scratchWritten += len;
  s.slotLen = len;
  s.imageLen = content;
  s.raw = !compact;
  s.imaged = true;
  return true;
}

const char* KdbPageStore::peek(const KdbPageBuf& b, std::vector<char>& tmp) {
  if (!b.m_p || b.m_span == 0 || b.m_store != this) return b.m_p;
  const int i = spanOf(b.m_off);
  if (i < 0) return nullptr;
  Span& s = m_spans[static_cast<std::size_t>(i)];
  if (s.state == kSpanWatched) {
    if (!protect(s, s.imaged ? PROT_READ : PROT_READ | PROT_WRITE)) return nullptr;
    s.state = s.imaged ? kSpanClean : kSpanOpen;
  }
  // In memory: read where its pages are mapped already.
  if (s.state != kSpanOut) return m_base + s.off;
  tmp.resize(s.bytes);
  if (s.raw) return kdbPageStoreReadAll(m_fd, tmp.data(), s.slotLen, s.slot) ? tmp.data() : nullptr;
  std::size_t n = 0;
  if (!kdbPageStoreReadAll(m_fd, m_read.data(), s.slotLen, s.slot) ||
      !kdbPageDecode(m_read.data(), s.slotLen, tmp.data(), s.bytes, &n))
    return nullptr;
  return tmp.data();
}

void KdbPageStore::setLength(const KdbPageBuf& b, std::size_t bytes) {
  if (!b.m_p || b.m_span == 0 || b.m_store != this) return;
  const int i = spanOf(b.m_off);
  if (i >= 0) m_spans[static_cast<std::size_t>(i)].length = static_cast<std::uint32_t>(std::min(bytes, b.m_span));
}

bool KdbPageStore::imageOf(const KdbPageBuf& b, std::size_t bytes, std::vector<char>& out, bool* compact) {
  if (!b.m_p || b.m_span == 0 || b.m_store != this) return false;
  const int i = spanOf(b.m_off);
  if (i < 0) return false;
  const Span& s = m_spans[static_cast<std::size_t>(i)];
  if (!s.imaged || s.imageLen != bytes || bytes == 0) return false;
  const std::size_t n = s.raw ? bytes : s.slotLen;
  out.resize(n);
  if (!kdbPageStoreReadAll(m_fd, out.data(), n, s.slot)) return false;
  *compact = !s.raw;
  return true;
}

KdbPageBuf KdbPageStore::alloc(std::size_t bytes) {
  KdbPageBuf b;
  if (bytes == 0) bytes = 1;
  const std::size_t sys = kdbPageStoreSystemPage();
  const std::size_t span = (bytes + sys - 1) / sys * sys;
  if (ensureMapping()) {
    int idx = -1;
    auto k = m_kept.find(span);
    auto f = m_free.find(span);
    if (k != m_kept.end() && !k->second.empty()) {
      idx = k->second.back();
      k->second.pop_back();
      m_keptBytes -= static_cast<std::int64_t>(span);
      std::memset(m_work + m_spans[static_cast<std::size_t>(idx)].off, 0, span);
    } else if (f != m_free.end() && !f->second.empty()) {
      idx = f->second.back();
      // The span's memory was handed back when it was returned: it reads as zeros.
      if (protect(m_spans[static_cast<std::size_t>(idx)], PROT_READ | PROT_WRITE))
        f->second.pop_back();
      else
        idx = -1;
    } else if (m_top + span <= m_reserve) {
      idx = static_cast<int>(m_spans.size());
      Span s;
      s.off = m_top;
      s.bytes = static_cast<std::uint32_t>(span);
      m_spans.push_back(s);
      m_spanAt.resize((m_top + span) / sys, idx);
      m_top += span;
    }
    if (idx >= 0) {
      Span& s = m_spans[static_cast<std::size_t>(idx)];
      s.state = kSpanOpen;
      s.imaged = s.reused = false;
      s.length = static_cast<std::uint32_t>(bytes);
      b.m_p = m_base + s.off;
      b.m_store = this;
      b.m_span = span;
      b.m_off = s.off;
      m_residentBytes += static_cast<std::int64_t>(span);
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

std::int64_t KdbPageStore::sweepLimit() const { return m_budget - std::min(kKdbPageStoreMargin, m_budget / 2); }

void KdbPageStore::flushRuns(Run& bar, Run& drop) {
  if (bar.to > bar.from && ::mprotect(m_base + bar.from, bar.to - bar.from, PROT_NONE) != 0) {
    // One span at a time; a span the system cannot bar stays in memory, open.
    for (int i = spanOf(bar.from); i >= 0 && i < static_cast<int>(m_spans.size()); ++i) {
      Span& s = m_spans[static_cast<std::size_t>(i)];
      if (s.off >= bar.to) break;
      if (s.state != kSpanWatched && s.state != kSpanOut) continue;
      if (protect(s, PROT_NONE)) {
        if (s.state == kSpanOut)
          (void)::fallocate(m_mem, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(s.off),
                            static_cast<off_t>(s.bytes));
        continue;
      }
      if (s.state == kSpanOut) m_residentBytes += s.bytes;
      s.state = kSpanOpen;
      s.imaged = false;
    }
    drop = Run{};
  }
  if (drop.to > drop.from)
    (void)::fallocate(m_mem, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(drop.from),
                      static_cast<off_t>(drop.to - drop.from));
  bar = drop = Run{};
}

void KdbPageStore::sweep() {
  const std::int64_t limit = sweepLimit();
  const std::int64_t target = limit - limit / kKdbPageStoreSweepShare;
  if (m_residentBytes <= target || m_spans.empty()) return;
  ++m_sweeps;
  // The clock. The hand bars a span that came back into memory and takes out a span still barred
  // since it last passed or never brought back. Spans out of memory or returned join the runs of
  // the calls to the system; a span kept for reuse ends the runs, and a span barred but kept in
  // memory ends the run whose memory goes back. The runs are done before the hand passes a span
  // again. Two rounds and a span at most.
  const std::size_t n = m_spans.size();
  Run bar, drop;
  auto extend = [](Run& r, const Span& s) {
    if (r.to == r.from) r.from = s.off;
    r.to = s.off + s.bytes;
  };
  for (std::size_t looked = 0; m_residentBytes > target && looked <= 2 * n; ++looked) {
    if (m_hand >= n) {
      flushRuns(bar, drop);
      m_hand = 0;
    }
    Span& s = m_spans[m_hand++];
    switch (s.state) {
      case kSpanOut:
      case kSpanFree:
        if (bar.to > bar.from) extend(bar, s);
        if (drop.to > drop.from) extend(drop, s);
        break;
      case kSpanOpen:
      case kSpanClean:
        if (s.reused) {
          if (drop.to > drop.from) flushRuns(bar, drop);
          s.state = kSpanWatched;
          extend(bar, s);
          break;
        }
        [[fallthrough]];
      case kSpanWatched:
        if (!image(s)) {
          // The span stays as it is: the runs end before it.
          flushRuns(bar, drop);
          break;
        }
        extend(bar, s);
        extend(drop, s);
        s.state = kSpanOut;
        m_residentBytes -= s.bytes;
        break;
      default:
        flushRuns(bar, drop);
        break;
    }
  }
  flushRuns(bar, drop);
}

void KdbPageStore::check() {
  if (m_residentBytes > sweepLimit()) sweep();
}

void KdbPageStore::use(int) { check(); }

void KdbPageStore::touch(const KdbPageBuf& b) {
  if (!b.m_p || b.m_span == 0 || b.m_store != this) return;
  const int i = spanOf(b.m_off);
  if (i < 0) return;
  Span& s = m_spans[static_cast<std::size_t>(i)];
  if (s.state == kSpanOut) {
    if (!bringBack(s)) kdbPageFaultDie("a page could not be read back from the scratch file");
  } else if (s.state == kSpanWatched) {
    if (!protect(s, s.imaged ? PROT_READ : PROT_READ | PROT_WRITE))
      kdbPageFaultDie("a page could not be made accessible again");
    s.state = s.imaged ? kSpanClean : kSpanOpen;
  }
  if (m_residentBytes > m_budget)
    sweep();
  else
    check();
}

void KdbPageStore::release(KdbPageBuf& b) {
  if (b.m_span == 0) {
    m_heapBytes -= static_cast<std::int64_t>(b.m_off);
    delete[] b.m_p;
  } else {
    const int i = spanOf(b.m_off);
    if (i >= 0) {
      Span& s = m_spans[static_cast<std::size_t>(i)];
      if (s.state == kSpanOpen || s.state == kSpanClean || s.state == kSpanWatched)
        m_residentBytes -= static_cast<std::int64_t>(s.bytes);
      if (s.slot >= 0) m_freeSlots[s.slotRoom].push_back(s.slot);
      s.slot = -1;
      s.imaged = false;
      const bool open = s.state == kSpanOpen;
      s.state = kSpanFree;
      // The span serves the next buffer of its size (unless the whole mapping goes next): small
      // spans stay in memory while few bytes of them are kept, others hand their memory back.
      if (!m_discarding) {
        if (b.m_span <= kKdbPageStoreKeptSpan &&
            m_keptBytes + static_cast<std::int64_t>(b.m_span) <= kKdbPageStoreKeptMost &&
            (open || protect(s, PROT_READ | PROT_WRITE))) {
          s.state = kSpanKept;
          m_kept[b.m_span].push_back(i);
          m_keptBytes += static_cast<std::int64_t>(b.m_span);
        } else {
          (void)protect(s, PROT_NONE);
          (void)::fallocate(m_mem, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(s.off),
                            static_cast<off_t>(s.bytes));
          m_free[b.m_span].push_back(i);
        }
      }
    }
    m_spanBytes -= static_cast<std::int64_t>(b.m_span);
  }
  b.m_p = nullptr;
  b.m_store = nullptr;
  b.m_span = 0;
  b.m_off = 0;
}

void KdbPageStore::setBudget(std::int64_t bytes) {
  const auto sys = static_cast<std::int64_t>(kdbPageStoreSystemPage());
  m_budget = bytes < sys ? sys : bytes;
  check();
}

KdfMemoryStats KdbPageStore::stats() const {
  KdfMemoryStats s;
  s.residentBytes = m_residentBytes + m_heapBytes;
  s.budgetBytes = m_budget;
  s.sweeps = m_sweeps;
  s.pageBytes = m_spanBytes + m_heapBytes;
  s.scratch = m_base != nullptr;
  s.scratchWrittenBytes = m_scratchWritten;
  s.pagesBroughtBack = m_faults;
  return s;
}

void KdbPageStore::reset() {
  if (m_registered >= 0) g_kdbPageStores[m_registered].store(nullptr, std::memory_order_release);
  m_registered = -1;
  if (m_base) ::munmap(m_base, m_reserve);
  if (m_work) ::munmap(m_work, m_reserve);
  if (m_fd >= 0) ::close(m_fd);
  if (m_mem >= 0) ::close(m_mem);
  m_fd = m_mem = -1;
  m_base = m_work = nullptr;
  m_tried = false;
  m_discarding = false;
  m_reserve = m_top = 0;
  m_spans.clear();
  m_spanAt.clear();
  m_free.clear();
  m_kept.clear();
  m_keptBytes = 0;
  m_freeSlots.clear();
  m_scratchTop = 0;
  m_image.clear();
  m_image.shrink_to_fit();
  m_read.clear();
  m_read.shrink_to_fit();
  m_residentBytes = m_sweeps = m_spanBytes = m_heapBytes = 0;
  m_scratchWritten = m_faults = 0;
  m_hand = 0;
}
