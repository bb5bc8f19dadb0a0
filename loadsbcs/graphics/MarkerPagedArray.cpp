// Marker paged array: memory block or paged scratch file.
#include "loadsbcs/graphics/MarkerPagedArray.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "db/fem/util/lbcrecarray.h"

namespace {

// Keeps marker-entity records in one zeroed memory block, or in a scratch file seen through a
// single page buffer. allocate and grow choose the place by budget and by whether memory can be
// had; once toFile has moved the array to the file it does not go back to memory. In file mode at
// loads the page of a record, and loadPage first writes the page being left back. Changes made
// through a record pointer therefore reach the file only on a page change or a flush, and the
// pointer holds only until another page is loaded or the array grows.
constexpr long long kMarkerArrayRecordBytes = sizeof(MarkerEntityRecord);
// Zero records written per call when a file grows.
constexpr long long kMarkerArrayZeroChunk = 4096;

// Returns null instead of throwing, so that the callers can turn to the scratch file when memory
// runs out.
MarkerEntityRecord* markerArrayZeroedBlock(int n) {
  auto* block = new (std::nothrow) MarkerEntityRecord[static_cast<std::size_t>(n)];
  if (block) std::memset(static_cast<void*>(block), 0, static_cast<std::size_t>(n) * sizeof(MarkerEntityRecord));
  return block;
}

}  // namespace

MarkerPagedArray::MarkerPagedArray(char mode) : mode_(mode == 'F' ? 'F' : 'M') {}

// The loaded page is not written back, as the file is removed anyway.
MarkerPagedArray::~MarkerPagedArray() {
  if (file_) std::fclose(file_);
  if (!fileName_.empty()) std::remove(fileName_.c_str());
}

void MarkerPagedArray::setBudget(long long bytes) { budgetBytes_ = bytes > 0 ? bytes : 0; }

int MarkerPagedArray::pageSizeFor(int n, long long budgetRecords) {
  // If the default page for n is 500 records, a budget of 2000 gives pages of 2000, while a budget
  // of 300 leaves 500.
  const int size = LbcRecordPageSize(n);
  return budgetRecords > size ? static_cast<int>(std::min<long long>(budgetRecords, 0x7fffffff)) : size;
}

bool MarkerPagedArray::openScratch() {
  if (file_) return true;
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  std::string name = (dir / ("KV8Dump." + std::to_string(LbcNextSequenceNumber()) + ".XXXXXX")).string();
  // mkstemp writes the final name over the X characters, so it needs a writable, null-terminated
  // copy.
  std::vector<char> path(name.begin(), name.end());
  path.push_back('\0');
  const int fd = mkstemp(path.data());
  if (fd < 0) return false;
  file_ = fdopen(fd, "w+b");
  if (!file_) {
    close(fd);
    std::remove(path.data());
    return false;
  }
  fileName_ = path.data();
  return true;
}

// With n = 250 and a page size of 100 the pages are 0-99, 100-199 and 200-249. The buffer is
// wiped, so the caller must have flushed before and must call resetCursor after; otherwise the
// empty buffer would pass for a loaded page.
void MarkerPagedArray::layPages(int n) {
  pageSize_ = pageSizeFor(n, budgetBytes_ / kMarkerArrayRecordBytes);
  pages_.clear();
  for (long long first = 0; first < n; first += pageSize_)
    pages_.push_back({first, std::min<long long>(first + pageSize_, n) - 1});
  pageBuffer_.assign(static_cast<std::size_t>(pageSize_), MarkerEntityRecord{});
}

void MarkerPagedArray::resetCursor() {
  currentPage_ = -1;
  index_ = -1;
  offset_ = 0;
  current_ = nullptr;
}

bool MarkerPagedArray::seekRecord(long long index) {
  // Each read or write of a page starts with this seek, which also meets the C rule that a stream
  // must be repositioned between reading and writing.
  return fseeko(file_, static_cast<off_t>(index * kMarkerArrayRecordBytes), SEEK_SET) == 0;
}

// Writes at the current file position in pieces: 10000 records go out as 4096, 4096 and 1808.
bool MarkerPagedArray::writeZeros(long long n) {
  const std::vector<MarkerEntityRecord> zeros(static_cast<std::size_t>(std::min(n, kMarkerArrayZeroChunk)),
                                              MarkerEntityRecord{});
  for (long long left = n; left > 0;) {
    const long long now = std::min(left, kMarkerArrayZeroChunk);
    if (std::fwrite(zeros.data(), sizeof(MarkerEntityRecord), static_cast<std::size_t>(now), file_) !=
        static_cast<std::size_t>(now))
      return false;
    left -= now;
  }
  return true;
}

bool MarkerPagedArray::loadPage(int page) {
  if (page == currentPage_) return true;
  // The buffer is shared by all pages, so the old page has to be saved before it is overwritten.
  if (!flush()) return false;
  const Page& p = pages_[static_cast<std::size_t>(page)];
  const std::size_t records = static_cast<std::size_t>(p.last - p.first + 1);
  if (!seekRecord(p.first)) return false;
  const std::size_t got = std::fread(pageBuffer_.data(), sizeof(MarkerEntityRecord), records, file_);
  // Records the file could not deliver read as zero, not as remains of the previous page.
  if (got < records)
    std::memset(static_cast<void*>(pageBuffer_.data() + got), 0, (records - got) * sizeof(MarkerEntityRecord));
  currentPage_ = page;
  return true;
}

bool MarkerPagedArray::flush() {
  // There is no record of changes: a loaded page is written whole, changed or not. For a read-only
  // array this reports success and the changes are dropped.
  if (mode_ != 'F' || currentPage_ < 0 || readOnly_ || !file_) return true;
  const Page& p = pages_[static_cast<std::size_t>(currentPage_)];
  const std::size_t records = static_cast<std::size_t>(p.last - p.first + 1);
  return seekRecord(p.first) && std::fwrite(pageBuffer_.data(), sizeof(MarkerEntityRecord), records, file_) == records;
}

// The array goes to (or starts afresh in) its scratch file with n records,
// the first keepCount taken from keep and the rest zero.
bool MarkerPagedArray::toFile(int n, const MarkerEntityRecord* keep, int keepCount) {
  if (!openScratch()) return false;
  std::rewind(file_);
  if (keepCount > 0 && std::fwrite(keep, sizeof(MarkerEntityRecord), static_cast<std::size_t>(keepCount), file_) !=
                           static_cast<std::size_t>(keepCount))
    return false;
  if (!writeZeros(static_cast<long long>(n) - keepCount) || std::fflush(file_) != 0) return false;
  // The switch is made only once the file is complete. keep may point into block_, so the block
  // must not be released before the write above.
  mode_ = 'F';
  block_.reset();
  layPages(n);
  // Must precede loadPage, whose flush would otherwise write the wiped buffer over the records
  // just stored.
  resetCursor();
  count_ = n;
  if (!loadPage(0)) return false;
  index_ = 0;
  offset_ = 0;
  current_ = pageBuffer_.data();
  return true;
}

bool MarkerPagedArray::allocate(int n) {
  if (n < 1) return true;
  const long long budgetRecords = budgetBytes_ / kMarkerArrayRecordBytes;
  // A budget of 1080 bytes allows 10 records of 108 bytes. A budget smaller than one record allows
  // none and sends everything to the file, unlike 0, which sets no limit.
  if (mode_ == 'M' && (budgetBytes_ == 0 || n <= budgetRecords)) {
    if (MarkerEntityRecord* block = markerArrayZeroedBlock(n)) {
      block_.reset(block);
      count_ = n;
      resetCursor();
      return true;
    }
  }
  return toFile(n, nullptr, 0);
}

bool MarkerPagedArray::grow(int n) {
  if (n <= count_) return true;
  if (count_ <= 0) return allocate(n);
  const long long budgetRecords = budgetBytes_ / kMarkerArrayRecordBytes;
  if (mode_ == 'M') {
    if (budgetBytes_ == 0 || n <= budgetRecords) {
      if (MarkerEntityRecord* block = markerArrayZeroedBlock(n)) {
        std::memcpy(static_cast<void*>(block), block_.get(), static_cast<std::size_t>(count_) * sizeof *block);
        block_.reset(block);
        count_ = n;
        // The block has moved, so the current pointer is set anew for the same index.
        if (index_ >= 0) current_ = block_.get() + index_;
        return true;
      }
    }
    return toFile(n, block_.get(), count_);
  }
  // Pending changes go out first, since the new page layout wipes the buffer; the new zero records
  // are then added behind the old ones.
  if (!flush() || !seekRecord(count_) || !writeZeros(static_cast<long long>(n) - count_) || std::fflush(file_) != 0)
    return false;
  layPages(n);
  resetCursor();
  count_ = n;
  return true;
}

bool MarkerPagedArray::writeBlock(const MarkerEntityRecord* records, int k, int at) {
  if (!records || k < 1 || at < 0 || static_cast<long long>(at) + k > count_) return false;
  if (mode_ == 'M') {
    std::memcpy(static_cast<void*>(block_.get() + at), records, static_cast<std::size_t>(k) * sizeof *records);
    return true;
  }
  // A single record goes through the page buffer and becomes the current record; larger blocks go
  // straight to the file and leave the cursor where it was.
  if (k == 1) {
    MarkerEntityRecord* slot = this->at(at);
    if (!slot) return false;
    *slot = *records;
    return true;
  }
  // Changes in the loaded page are saved first, or reading it again below would lose them.
  if (!flush() || !seekRecord(at)) return false;
  for (int done = 0; done < k;) {
    const int now = std::min(k - done, pageSize_);
    if (std::fwrite(records + done, sizeof *records, static_cast<std::size_t>(now), file_) !=
        static_cast<std::size_t>(now))
      return false;
    done += now;
  }
  // The loaded page may hold some of the records just written: read it again.
  const int page = currentPage_;
  // Marking no page as loaded forces the read and keeps loadPage from writing the outdated buffer
  // over the new records.
  currentPage_ = -1;
  if (page >= 0 && !loadPage(page)) return false;
  if (page >= 0 && index_ >= 0) current_ = pageBuffer_.data() + offset_;
  return true;
}

void MarkerPagedArray::clear() {
  if (count_ <= 0) return;
  count_ = 0;
  // Forgetting the loaded page here keeps a later flush from writing old records into the emptied
  // file.
  resetCursor();
  if (mode_ == 'M') {
    block_.reset();
    return;
  }
  pages_.clear();
  if (file_) {
    std::fflush(file_);
    // Should the truncation fail, the next allocate still writes from the start.
    const int truncated = ftruncate(fileno(file_), 0);
    static_cast<void>(truncated);
    std::rewind(file_);
  }
}

MarkerEntityRecord* MarkerPagedArray::at(int i) {
  // An index out of range leaves the cursor alone.
  if (i < 0 || i >= count_) return current_;
  if (mode_ == 'M') {
    index_ = i;
    offset_ = i;
    current_ = block_.get() + i;
    return current_;
  }
  // With a page size of 100, record 250 is on page 2 at offset 250 - 200 = 50.
  const int page = i / pageSize_;
  if (!loadPage(page)) return current_;
  index_ = i;
  offset_ = static_cast<int>(i - pages_[static_cast<std::size_t>(page)].first);
  current_ = pageBuffer_.data() + offset_;
  return current_;
}
