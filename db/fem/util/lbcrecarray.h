// Paged array of 108-byte LBC marker records: held in one memory block
// (mode 'M') or in a scratch file read and written one page at a time (mode
// 'F'), walked, binary-searched and sorted (in memory, or by an external
// merge sort through run files).
#pragma once

#include <cstdio>
#include <vector>

constexpr int LBC_RECORD_BYTES = 108;
constexpr int LBC_RECORD_WORDS = 27;
// Capacities from this value on do not fit a 32-bit byte count.
constexpr int LBC_RECORD_MAX_CAPACITY = 39768216;

// Three-way comparison of two records (negative, 0, positive).
using LbcRecordCompare = int (*)(const void* a, const void* b);

// Process-wide serial number of scratch files: 1 first, then one more each call.
int LbcNextSequenceNumber();

class LbcRecordArray {
 public:
  // A negative capacity becomes 0; modeChar 'F' gives mode F, anything else M.
  LbcRecordArray(char modeChar, int capacity);
  ~LbcRecordArray();
  LbcRecordArray(const LbcRecordArray&) = delete;
  LbcRecordArray& operator=(const LbcRecordArray&) = delete;

  // Appends "KV8Dump." and the next serial number to the file name.
  void nameScratchFile();
  // Reads count records of the page into the page buffer; no page is loaded after.
  void readPage(int page, int count);
  // Writes the loaded page back unless the array is read-only.
  void flushPage();
  // First page holding the record; -1 when none does.
  int findPage(long long recordIndex) const;
  // Flushes the loaded page and loads this one.
  void loadPage(int page);
  // Mode F: makes the record current; its offset in the page buffer.
  int position(int recordIndex);
  // Address of the record, now current. Outside 0..capacity-1: the current
  // record in mode F, null in mode M, nothing changed.
  char* at(int recordIndex);
  // The record after the current one; null after the last.
  char* next();
  // Flushes, sets the read-only mark and makes record 0 current.
  void rewind(bool readOnly);
  // Binary search among the first n records, sorted by compare; null when
  // absent (the current record then is null too).
  char* search(int n, const void* key, LbcRecordCompare compare);
  // Sorts the first n records, descending unless ascending; false when the
  // sort failed.
  bool sort(int n, LbcRecordCompare compare, bool ascending);

  // Growth to newCapacity records (new records zeroed). Mode M switches to
  // mode F when the block would exceed the memory limit or cannot be had.
  bool grow(int newCapacity);
  // Memory allowed for mode M in bytes (0: no limit).
  void setMemoryLimit(long long bytes);

  int capacity() const { return capacity_; }
  char mode() const { return mode_; }
  int index() const { return index_; }
  char* current() const { return current_; }
  const char* fileName() const { return fileName_; }
  int pageSize() const { return pageSize_; }
  int pageCount() const { return static_cast<int>(pages_.size()); }

 private:
  struct Range {
    long long first;
    long long last;
  };
  void openScratch();
  void layPages(int pageSize);
  int pageRecords(int page) const;
  char* buffered(int offset) const;
  void quickSort(char* records, int low, int high, LbcRecordCompare compare, bool ascending);
  bool externalSort(int n, LbcRecordCompare compare, bool ascending);

  char* items_ = nullptr;
  char* current_ = nullptr;
  int index_ = -1;
  int capacity_ = 0;
  char mode_ = 'M';
  char fileName_[64] = {};
  std::FILE* file_ = nullptr;
  std::vector<Range> pages_;
  char* pageBuffer_ = nullptr;
  int pageSize_ = 0;
  int loadedPage_ = -1;
  int offsetInPage_ = 0;
  bool readOnly_ = false;
  long long memoryLimit_ = 0;
};

// Page size of an array of n records: (floor(sqrt(n)) + 1) x
// floor(sqrt(floor(sqrt(n)) + 1)).
int LbcRecordPageSize(int n);
