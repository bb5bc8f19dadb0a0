// An array of marker-entity records that lives in one memory block while
// memory (and the budget) suffices, and otherwise in a private scratch file
// read and written one page at a time. Record i of the file lies at byte
// i x 108; pages are windows on it, so a change of page size moves no data.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "loadsbcs/graphics/LbcMarkerRecords.h"

class MarkerPagedArray {
 public:
  // Empty, in mode 'M' (memory) or 'F' (file; the file is made when records
  // are first allocated).
  explicit MarkerPagedArray(char mode = 'M');
  // Closes and removes the scratch file.
  ~MarkerPagedArray();
  MarkerPagedArray(const MarkerPagedArray&) = delete;
  MarkerPagedArray& operator=(const MarkerPagedArray&) = delete;

  // Memory allowed for mode 'M' in bytes; 0 (or less) means no budget. In
  // mode 'F' a record budget above the page size becomes the page size.
  void setBudget(long long bytes);

  // First storage for n zeroed records on an empty array; n below 1 does
  // nothing. Goes to file when the budget is exceeded or the block cannot
  // be had. False when the scratch file cannot be made or written (the array
  // is then left as it was).
  bool allocate(int n);
  // Enlarges the array to n records, keeping the records held and zeroing the
  // new ones; nothing when n is not above the count. False as allocate.
  bool grow(int n);
  // Copies k records into positions at to at+k-1; nothing (false) when they
  // do not fit or records is null.
  bool writeBlock(const MarkerEntityRecord* records, int k, int at);
  // Drops every record; the array stays usable, in its mode, with an empty
  // scratch file in mode 'F'.
  void clear();
  // True when flag is 0 and the array holds no records.
  bool isEmpty(int flag) const { return flag == 0 && count_ <= 0; }

  // The record at index i, made current (in mode 'F' its page is loaded,
  // the page left is written back). Outside 0..count-1: the current record,
  // null when there is none.
  MarkerEntityRecord* at(int i);
  MarkerEntityRecord* first() { return count_ > 0 ? at(0) : nullptr; }
  // The record after the current one; null after the last.
  MarkerEntityRecord* next() { return index_ + 1 < count_ ? at(index_ + 1) : nullptr; }
  // Writes the loaded page back (mode 'F', unless read-only).
  bool flush();
  // A read-only array never writes its pages back.
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

  char mode() const { return mode_; }
  int count() const { return count_; }
  int index() const { return index_; }
  int pageSize() const { return pageSize_; }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  // First and last record index of page p.
  long long pageFirst(int p) const { return pages_[static_cast<std::size_t>(p)].first; }
  long long pageLast(int p) const { return pages_[static_cast<std::size_t>(p)].last; }
  // The scratch file's path; empty until the array first goes to file.
  const std::string& fileName() const { return fileName_; }

  // Page size for n records under a record budget (0: none).
  static int pageSizeFor(int n, long long budgetRecords);

 private:
  struct Page {
    long long first;
    long long last;
  };
  bool openScratch();
  void layPages(int n);
  bool seekRecord(long long index);
  bool writeZeros(long long n);
  bool loadPage(int page);
  bool toFile(int n, const MarkerEntityRecord* keep, int keepCount);
  void resetCursor();

  char mode_ = 'M';
  int count_ = 0;
  long long budgetBytes_ = 0;
  std::unique_ptr<MarkerEntityRecord[]> block_;
  std::FILE* file_ = nullptr;
  std::string fileName_;
  int pageSize_ = 0;
  std::vector<Page> pages_;
  std::vector<MarkerEntityRecord> pageBuffer_;
  int currentPage_ = -1;
  bool readOnly_ = false;
  int index_ = -1;
  int offset_ = 0;
  MarkerEntityRecord* current_ = nullptr;
};
