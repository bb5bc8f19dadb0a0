// A growable integer list of the region code (not shared: copies copy the
// values), with record sorts, duplicate removal and binary search.
#pragma once

#include "db/util/dbintlist.h"

class RegnIntList {
 public:
  RegnIntList();
  RegnIntList(const RegnIntList& other);
  RegnIntList& operator=(const RegnIntList& other);
  virtual ~RegnIntList();

  // Frees the items and clears the list.
  void free();
  // Appends; RegnBadAllocExcept (67001002) when the list cannot grow.
  void add(int value);
  // Inserts in ascending order unless present: 1 inserted, 0 present.
  int addSorted(int value);
  void rewind();
  // The value at the read position, advancing it: 1, or 0 at the end.
  int next(int* value);
  // The next value that differs from the last one given: 1, or 0 at the end.
  int nextDistinct(int* value);
  int getCount() const { return list_.count; }
  int* getItems() const { return list_.items; }

  // Ascending, by records of 1, 2, 3, 4 or 6 values compared in order; a
  // trailing part shorter than a record stays where it is.
  void sort();
  void sortPairs();
  void sortTriples();
  void sortQuads();
  void sortSextets();
  // Binary search over the values (after sort) or the pairs (after
  // sortPairs): the item's address, or null.
  int* find(int value) const;
  int* findPair(int first, int second) const;
  // Sorted, with one entry of each value.
  void unique();
  // Hands the five fields to the caller's list (which then owns the items)
  // and clears this one without freeing.
  void detach(IntList* out);
  int* takeItems();
  IntList& getIntList() { return list_; }

 private:
  void sortRecords(int width, int minimumCount);
  IntList list_;
};
