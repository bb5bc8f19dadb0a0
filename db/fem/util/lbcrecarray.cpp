// Paged LBC record array with in-memory and external sorts.
#include "db/fem/util/lbcrecarray.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <queue>
#include <string>

namespace {

int lbcArraySerial = 1;

// Kept as long long so that a record index times the size is computed in 64 bits; an int product
// passes 2^31 from about 19.9 million records on.
constexpr long long lbcRecBytes = LBC_RECORD_BYTES;

// Orders two records for a sort direction.
int lbcDirected(LbcRecordCompare compare, bool ascending, const void* a, const void* b) {
  // Only the sign is used by the sort and the merge, so negating it reverses the order while equal
  // records stay equal.
  const int c = compare(a, b);
  return ascending ? c : -c;
}

void lbcSwapRecords(char* a, char* b) {
  char tmp[LBC_RECORD_BYTES];
  std::memcpy(tmp, a, LBC_RECORD_BYTES);
  std::memcpy(a, b, LBC_RECORD_BYTES);
  std::memcpy(b, tmp, LBC_RECORD_BYTES);
}

// Record 30,000,000 lies at byte 3,240,000,000, reached by three steps of 1,073,741,824 and one of
// 18,774,528. The seek also matters for small offsets: C requires a positioning call between
// reading and writing one update stream, and the callers rely on this one.
void lbcSeek(std::FILE* f, long long recordIndex) {
  // The scratch file may pass 2 GB: seek in steps that a long holds.
  std::fseek(f, 0, SEEK_SET);
  long long offset = recordIndex * lbcRecBytes;
  const long long step = 1LL << 30;
  while (offset > 0) {
    const long long s = std::min(offset, step);
    std::fseek(f, static_cast<long>(s), SEEK_CUR);
    offset -= s;
  }
}

// One run of the external sort: its file and its unread records, read in
// chunks into a buffer of its own.
struct LbcSortRun {
  // next counts the records of the chunk already merged, inChunk those it holds, and remaining
  // those not yet asked from the file.
  std::string name;
  std::FILE* file = nullptr;
  long long remaining = 0;
  std::vector<char> chunk;
  int inChunk = 0;
  int next = 0;

  // True when head() has a record to give. It must be called before the first head() and after
  // each step of next. It reads only once the chunk is used up, and a run without a file has
  // remaining 0, so it ends before the read.
  bool refill(int quota) {
    if (next < inChunk) return true;
    if (remaining <= 0) return false;
    const int want = static_cast<int>(std::min<long long>(remaining, quota));
    chunk.resize(static_cast<std::size_t>(want) * LBC_RECORD_BYTES);
    inChunk = static_cast<int>(std::fread(chunk.data(), LBC_RECORD_BYTES, static_cast<std::size_t>(want), file));
    remaining -= want;
    next = 0;
    return inChunk > 0;
  }
  // The address points into chunk, which the next refill may move or overwrite, so the merge
  // copies the record out before it advances the run.
  const char* head() const { return chunk.data() + static_cast<std::size_t>(next) * LBC_RECORD_BYTES; }
};

}  // namespace

int LbcNextSequenceNumber() { return lbcArraySerial++; }

// For n = 1000 the root is 31 + 1 = 32 and its own root 5, which gives pages of 160 records. A
// count of zero or less gives 1, so the result can be used as a divisor.
int LbcRecordPageSize(int n) {
  const int root = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n > 0 ? n : 0)))) + 1;
  const int second = static_cast<int>(std::floor(std::sqrt(static_cast<double>(root))));
  return root * second;
}

LbcRecordArray::LbcRecordArray(char modeChar, int capacity) {
  capacity_ = capacity < 0 ? 0 : capacity;
  mode_ = modeChar == 'F' ? 'F' : 'M';
  if (mode_ == 'M') {
    if (capacity_ > 0) {
      // The constructor throws for a capacity this large, whereas grow falls back to a scratch
      // file for the same size.
      if (capacity_ >= LBC_RECORD_MAX_CAPACITY) throw std::bad_alloc();
      items_ = new char[static_cast<std::size_t>(capacity_) * LBC_RECORD_BYTES]();
    }
    return;
  }
  nameScratchFile();
  openScratch();
  if (capacity_ > 0) {
    // The capacity is set back to 0 so that grow does not return early and instead writes every
    // record as zeros and lays the pages. If the scratch file could not be opened, the capacity
    // stays 0.
    const int keep = capacity_;
    capacity_ = 0;
    grow(keep);
  }
}

// In mode F the loaded page is not flushed, because the file is removed along with the array. An
// array that grow moved from M to F has already freed items_.
LbcRecordArray::~LbcRecordArray() {
  if (mode_ == 'M') {
    delete[] items_;
    return;
  }
  delete[] pageBuffer_;
  if (file_) std::fclose(file_);
  std::remove(fileName_);
}

// The tail is appended to whatever fileName_ holds, so a caller that wants a fresh name must cut
// the old tail first, as openScratch does. The name is left unchanged when it would not fit with
// its terminator.
void LbcRecordArray::nameScratchFile() {
  const std::size_t used = std::strlen(fileName_);
  char tail[32];
  const int written = std::snprintf(tail, sizeof tail, "KV8Dump.%d", LbcNextSequenceNumber());
  if (written <= 0 || used + static_cast<std::size_t>(written) >= sizeof fileName_) return;
  std::memcpy(fileName_ + used, tail, static_cast<std::size_t>(written) + 1);
}

void LbcRecordArray::openScratch() {
  // A file of the name that already exists (another process's scratch file,
  // or a user's) is left alone: the next serial number is taken instead.
  constexpr int kTries = 1000;
  for (int k = 0; k < kTries; ++k) {
    // O_EXCL makes the test for an existing file and the creation a single step, so two processes
    // cannot both take the same name.
    const int fd = ::open(fileName_, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      file_ = ::fdopen(fd, "w+b");
      if (!file_) {
        ::close(fd);
        std::remove(fileName_);
      }
      return;
    }
    // Any error but an existing name ends the attempts with file_ null, which grow reports as
    // false.
    if (errno != EEXIST) return;
    char* tail = std::strstr(fileName_, "KV8Dump.");
    if (!tail) return;
    *tail = '\0';
    nameScratchFile();
  }
}

void LbcRecordArray::setMemoryLimit(long long bytes) { memoryLimit_ = bytes < 0 ? 0 : bytes; }

// Cuts 0..capacity_-1 into equal ranges, the last one possibly shorter: 1000 records at 160 a page
// give six full pages and 960..999. capacity_ must already hold the new value and the loaded page
// must be flushed, since the buffer is replaced. Equal ranges are what lets position divide.
void LbcRecordArray::layPages(int pageSize) {
  pages_.clear();
  pageSize_ = pageSize < 1 ? 1 : pageSize;
  for (long long first = 0; first < capacity_; first += pageSize_)
    pages_.push_back({first, std::min<long long>(first + pageSize_, capacity_) - 1});
  delete[] pageBuffer_;
  pageBuffer_ = new char[static_cast<std::size_t>(pageSize_) * LBC_RECORD_BYTES]();
  loadedPage_ = -1;
}

int LbcRecordArray::pageRecords(int page) const {
  return static_cast<int>(pages_[static_cast<std::size_t>(page)].last - pages_[static_cast<std::size_t>(page)].first +
                          1);
}

char* LbcRecordArray::buffered(int offset) const {
  return pageBuffer_ + static_cast<std::size_t>(offset) * LBC_RECORD_BYTES;
}

// Never shrinks. Record addresses handed out before a growth become invalid. Mode M keeps the same
// record current at its new address; mode F, or a switch to it, leaves no current record, so the
// following next() starts again at record 0.
bool LbcRecordArray::grow(int newCapacity) {
  if (newCapacity <= capacity_) return true;
  if (mode_ == 'M') {
    const long long bytes = static_cast<long long>(newCapacity) * lbcRecBytes;
    char* block = nullptr;
    if (newCapacity < LBC_RECORD_MAX_CAPACITY && (memoryLimit_ == 0 || bytes <= memoryLimit_))
      block = new (std::nothrow) char[static_cast<std::size_t>(bytes)]();
    if (block) {
      if (items_) std::memcpy(block, items_, static_cast<std::size_t>(capacity_) * LBC_RECORD_BYTES);
      delete[] items_;
      items_ = block;
      capacity_ = newCapacity;
      if (index_ >= 0) current_ = items_ + static_cast<std::size_t>(index_) * LBC_RECORD_BYTES;
      return true;
    }
    // Memory runs short: the records move to a scratch file.
    nameScratchFile();
    openScratch();
    // Without a file the array stays in mode M with its records untouched.
    if (!file_) return false;
    // The new file is empty and positioned at its start, so record i lands at i times the record
    // size, where lbcSeek looks for it.
    if (capacity_ > 0) std::fwrite(items_, LBC_RECORD_BYTES, static_cast<std::size_t>(capacity_), file_);
    delete[] items_;
    items_ = nullptr;
    mode_ = 'F';
  } else {
    // layPages discards the buffer, so changes in the loaded page must reach the file first.
    flushPage();
  }
  if (!file_) return false;
  // New records are zero in the file.
  lbcSeek(file_, capacity_);
  // One zero block of at most 4096 records is written repeatedly: 10,000 new records go out as
  // 4096, 4096 and 1808.
  std::vector<char> zeros(static_cast<std::size_t>(std::min(newCapacity - capacity_, 4096)) * LBC_RECORD_BYTES, 0);
  for (long long left = newCapacity - capacity_; left > 0;) {
    const long long now = std::min<long long>(left, 4096);
    std::fwrite(zeros.data(), LBC_RECORD_BYTES, static_cast<std::size_t>(now), file_);
    left -= now;
  }
  capacity_ = newCapacity;
  int size = LbcRecordPageSize(newCapacity);
  // The memory limit also bounds the page buffer: a limit of 10,800 bytes allows at most 100
  // records a page, and at least one record is kept.
  if (memoryLimit_ > 0) size = static_cast<int>(std::min<long long>(size, std::max(1LL, memoryLimit_ / lbcRecBytes)));
  layPages(size);
  current_ = nullptr;
  index_ = -1;
  return true;
}

void LbcRecordArray::readPage(int page, int count) {
  if (page < 0 || page >= pageCount() || !file_) return;
  lbcSeek(file_, pages_[static_cast<std::size_t>(page)].first);
  (void)std::fread(pageBuffer_, LBC_RECORD_BYTES, static_cast<std::size_t>(count), file_);
  // The buffer may hold only part of the page, so it is not marked as loaded; otherwise flushPage
  // could write stale records over good ones. Callers that read the whole page set the mark
  // themselves.
  loadedPage_ = -1;
}

// The whole page is written whether or not it changed, because at() hands out plain addresses and
// no change is recorded. While the array is read-only, changes made through those addresses are
// dropped when the page is left.
void LbcRecordArray::flushPage() {
  if (loadedPage_ < 0 || readOnly_ || !file_) return;
  lbcSeek(file_, pages_[static_cast<std::size_t>(loadedPage_)].first);
  std::fwrite(pageBuffer_, LBC_RECORD_BYTES, static_cast<std::size_t>(pageRecords(loadedPage_)), file_);
}

int LbcRecordArray::findPage(long long recordIndex) const {
  for (std::size_t p = 0; p < pages_.size(); ++p)
    if (recordIndex >= pages_[p].first && recordIndex <= pages_[p].last) return static_cast<int>(p);
  return -1;
}

void LbcRecordArray::loadPage(int page) {
  // Both steps use the same buffer, so the old page has to be written before the new one is read
  // over it.
  flushPage();
  readPage(page, pageRecords(page));
  loadedPage_ = page;
}

// With 160 records a page, record 500 is on page 3, which starts at 480, so its offset is 20. An
// index outside the pages changes nothing and returns the previous offset.
int LbcRecordArray::position(int recordIndex) {
  // The loaded page is tested too, because a failed search drops the page but keeps index_.
  if (recordIndex == index_ && loadedPage_ >= 0) return offsetInPage_;
  // Pages are equal ranges: the page is found by division.
  const int page = pageSize_ > 0 ? recordIndex / pageSize_ : -1;
  if (page < 0 || page >= pageCount()) return offsetInPage_;
  if (page != loadedPage_) loadPage(page);
  offsetInPage_ = static_cast<int>(recordIndex - pages_[static_cast<std::size_t>(page)].first);
  index_ = recordIndex;
  return offsetInPage_;
}

char* LbcRecordArray::at(int recordIndex) {
  if (recordIndex < 0 || recordIndex >= capacity_) return mode_ == 'F' ? current_ : nullptr;
  if (mode_ == 'M') {
    index_ = recordIndex;
    current_ = items_ + static_cast<std::size_t>(recordIndex) * LBC_RECORD_BYTES;
  } else {
    // The address lies in the page buffer, so it stays good only until another page is loaded;
    // copy a record before moving to a distant one.
    current_ = buffered(position(recordIndex));
  }
  return current_;
}

char* LbcRecordArray::next() {
  // An index of -1 leads to record 0. At the end index_ stays on the last record, so further calls
  // return null again. The sum is taken in 64 bits so it cannot overflow.
  const long long following = static_cast<long long>(index_) + 1;
  if (following >= capacity_) {
    current_ = nullptr;
    return nullptr;
  }
  return at(static_cast<int>(following));
}

void LbcRecordArray::rewind(bool readOnly) {
  // The flush runs under the old mark: changes made while writable are saved before the array
  // turns read-only, and those made while read-only are not saved when it turns writable.
  if (mode_ == 'F') flushPage();
  readOnly_ = readOnly;
  if (capacity_ <= 0) {
    index_ = -1;
    current_ = nullptr;
    return;
  }
  // Forces at(0) to read the page from the file again, even when page 0 was in the buffer.
  if (mode_ == 'F') loadedPage_ = -1;
  index_ = -1;
  at(0);
}

char* LbcRecordArray::search(int n, const void* key, LbcRecordCompare compare) {
  n = std::min(n, capacity_);
  auto find = [&](const char* base, int count) -> int {
    int low = 0, high = count - 1;
    while (low <= high) {
      const int mid = low + (high - low) / 2;
      // The record is the first argument and the key the second. The search assumes ascending
      // order, so it does not suit records sorted descending. Among equal records any one may be
      // returned.
      const int c = compare(base + static_cast<std::size_t>(mid) * LBC_RECORD_BYTES, key);
      if (c == 0) return mid;
      if (c < 0)
        low = mid + 1;
      else
        high = mid - 1;
    }
    return -1;
  };
  if (mode_ == 'M') {
    const int hit = n > 0 ? find(items_, n) : -1;
    if (hit < 0) {
      current_ = nullptr;
      return nullptr;
    }
    index_ = offsetInPage_ = hit;
    current_ = items_ + static_cast<std::size_t>(hit) * LBC_RECORD_BYTES;
    return current_;
  }
  if (pages_.empty()) return current_;
  // The page buffer is reused for the search, so pending changes are written first.
  flushPage();
  long long remaining = n;
  // Each page gets a binary search of its own, in file order, so an absent key costs a read of
  // every page that holds some of the first n records.
  for (int p = 0; p < pageCount() && remaining > 0; ++p) {
    const int count = static_cast<int>(std::min<long long>(pageRecords(p), remaining));
    // The whole page is read, so that a later flush of it writes back every
    // record it covers; only the first count take part in the search.
    readPage(p, pageRecords(p));
    const int hit = find(pageBuffer_, count);
    if (hit >= 0) {
      offsetInPage_ = hit;
      index_ = static_cast<int>(pages_[static_cast<std::size_t>(p)].first) + hit;
      loadedPage_ = p;
      current_ = buffered(hit);
      return current_;
    }
    remaining -= count;
  }
  current_ = nullptr;
  return nullptr;
}

// Sorts records low..high inclusive, without keeping the order of equal records. For 3 1 2 the
// pivot is 1: the first pass swaps 3 and 1 and leaves i = 1, j = 0, and the loop goes on with 3 2.
void LbcRecordArray::quickSort(char* records, int low, int high, LbcRecordCompare compare, bool ascending) {
  // The larger part is handled by the loop, the smaller by recursion, so the
  // depth stays logarithmic.
  while (low < high) {
    char pivot[LBC_RECORD_BYTES];
    // The pivot is copied because the swaps may move the record it came from.
    std::memcpy(pivot, records + static_cast<std::size_t>(low + (high - low) / 2) * LBC_RECORD_BYTES, LBC_RECORD_BYTES);
    int i = low, j = high;
    while (i <= j) {
      while (lbcDirected(compare, ascending, records + static_cast<std::size_t>(i) * LBC_RECORD_BYTES, pivot) < 0) ++i;
      while (lbcDirected(compare, ascending, records + static_cast<std::size_t>(j) * LBC_RECORD_BYTES, pivot) > 0) --j;
      if (i <= j) {
        // memcpy must not be given overlapping blocks, so a record is not swapped with itself.
        if (i != j)
          lbcSwapRecords(records + static_cast<std::size_t>(i) * LBC_RECORD_BYTES,
                         records + static_cast<std::size_t>(j) * LBC_RECORD_BYTES);
        ++i;
        --j;
      }
    }
    if (j - low < high - i) {
      if (low < j) quickSort(records, low, j, compare, ascending);
      low = i;
    } else {
      if (i < high) quickSort(records, i, high, compare, ascending);
      high = j;
    }
  }
}

// In mode M the current address and index are kept, so they name whatever record was sorted into
// that place; a mode F sort of two or more records makes record 0 current.
bool LbcRecordArray::sort(int n, LbcRecordCompare compare, bool ascending) {
  n = std::min(n, capacity_);
  if (n <= 1) return true;
  try {
    if (mode_ == 'M') {
      quickSort(items_, 0, n - 1, compare, ascending);
      return true;
    }
    return externalSort(n, compare, ascending);
  } catch (const std::exception&) {
    return false;
  }
}

bool LbcRecordArray::externalSort(int n, LbcRecordCompare compare, bool ascending) {
  // The runs are read from the file, so changes still in the buffer must be there first. The
  // buffer then serves as sorting space and is no longer a loaded page.
  flushPage();
  loadedPage_ = -1;
  const int size = pageSize_;
  // Rounded up: 1000 records at 160 a page make 7 runs, the last of 40.
  const int runCount = static_cast<int>((static_cast<long long>(n) + size - 1) / size);
  std::vector<LbcSortRun> runs(static_cast<std::size_t>(runCount));
  // Runs: each page-sized block sorted in memory into a file of its own.
  for (int r = 0; r < runCount; ++r) {
    LbcSortRun& run = runs[static_cast<std::size_t>(r)];
    const long long first = static_cast<long long>(r) * size;
    const int count = static_cast<int>(std::min<long long>(size, n - first));
    lbcSeek(file_, first);
    const int got = static_cast<int>(std::fread(pageBuffer_, LBC_RECORD_BYTES, static_cast<std::size_t>(count), file_));
    quickSort(pageBuffer_, 0, got - 1, compare, ascending);
    run.name = std::string(fileName_) + ".inp." + std::to_string(r);
    std::FILE* out = std::fopen(run.name.c_str(), "wb+");
    if (out) {
      std::fwrite(pageBuffer_, LBC_RECORD_BYTES, static_cast<std::size_t>(got), out);
      std::fclose(out);
    }
    run.file = std::fopen(run.name.c_str(), "rb");
    run.remaining = run.file ? got : 0;
  }
  // Merge: each run is read in chunks of its share of a page; the smallest
  // head goes out next (ties to the lower run).
  const int quota = std::max(1, size / runCount);
  // priority_queue keeps its largest element on top, so ordering by "later" brings up the run
  // whose head goes out first. The comparison reads the heads themselves, so a run must be out of
  // the heap while it advances: it is popped, moved on and pushed back.
  auto later = [&](int a, int b) {
    const int c = lbcDirected(compare, ascending, runs[static_cast<std::size_t>(a)].head(),
                              runs[static_cast<std::size_t>(b)].head());
    return c != 0 ? c > 0 : a > b;
  };
  std::priority_queue<int, std::vector<int>, decltype(later)> heads(later);
  for (int r = 0; r < runCount; ++r)
    if (runs[static_cast<std::size_t>(r)].refill(quota)) heads.push(r);
  // The merged output overwrites the array's own first n records, which have been read into the
  // runs by now; records from n on are not touched.
  lbcSeek(file_, 0);
  int filled = 0;
  while (!heads.empty()) {
    const int r = heads.top();
    heads.pop();
    LbcSortRun& run = runs[static_cast<std::size_t>(r)];
    std::memcpy(buffered(filled++), run.head(), LBC_RECORD_BYTES);
    if (filled == size) {
      std::fwrite(pageBuffer_, LBC_RECORD_BYTES, static_cast<std::size_t>(filled), file_);
      filled = 0;
    }
    ++run.next;
    if (run.refill(quota)) heads.push(r);
  }
  if (filled > 0) std::fwrite(pageBuffer_, LBC_RECORD_BYTES, static_cast<std::size_t>(filled), file_);
  std::fflush(file_);
  for (LbcSortRun& run : runs) {
    if (run.file) std::fclose(run.file);
    std::remove(run.name.c_str());
  }
  // The buffer now holds merge output rather than a page, so at(0) must read page 0 afresh.
  loadedPage_ = -1;
  index_ = -1;
  at(0);
  return true;
}
