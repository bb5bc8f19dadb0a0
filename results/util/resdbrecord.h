// Records of the results data register: a record of the database's entity
// heap (saved with the model) or a memory record that lives while the
// program runs, behind one interface. Every record starts with an 8-byte
// header (reference count, a reserved word) before its payload; a record is
// shared by its holders and freed when the last one releases it.
//
// A record reference is two 32-bit words (page, offset). A memory record has
// page -1 and, as offset, the slot of its block in the process-wide table of
// memory records (an address does not fit the word). {-1, -1} is no record.
#pragma once

#include <cstdint>

#include "db/util/btree/bTreePageStore.h"
#include "db/util/dbheap.h"

constexpr int RES_DB_STS_NO_MEMORY = 4600501;
constexpr int RES_DB_STS_READ_ONLY = 4600502;

constexpr RecordKey RES_DB_NO_RECORD{-1, -1};

struct ResDbRecordHeader {
  int32_t refCount;
  int32_t reserved;
};

class ResDbInterface {
 public:
  // Wraps an existing record; a database record when its page is not -1.
  ResDbInterface(int readOnly, RecordKey ref);
  // A new owning object with a fresh record of length payload bytes (no
  // record when it cannot be had: ref() is {-1, -1}).
  ResDbInterface(int dbBacked, int32_t length);
  // An owning memory object releases its record; a database record stays
  // with the model, a view leaves its record alone.
  virtual ~ResDbInterface();
  ResDbInterface(const ResDbInterface&) = delete;
  ResDbInterface& operator=(const ResDbInterface&) = delete;

  int dbBacked() const { return dbBacked_; }
  int readOnly() const { return readOnly_; }
  RecordKey ref() const { return ref_; }
  RecordKey* refPtr() { return &ref_; }

  // The payload (past the header); null with the status on failure.
  const void* GetData(RecordKey ref, int* status) const;
  // A writable payload: a view gets a readable one and marks nothing changed.
  void* GetDataForUpdate(RecordKey ref, int* status) const;
  // The same with the payload's bytes: a stored record's from its heap block (checked against its
  // page), a memory record's as allocated.
  const void* GetData(RecordKey ref, int32_t* bytes, int* status) const;
  void* GetDataForUpdate(RecordKey ref, int32_t* bytes, int* status) const;
  void ClearData(int32_t length, RecordKey ref) const;
  const ResDbRecordHeader* GetHeader(RecordKey ref, int* status) const;
  ResDbRecordHeader* GetHeaderForUpdate(RecordKey ref) const;
  void AddRef(RecordKey ref) const;
  void AddRef() const { AddRef(ref_); }
  void DropRef(RecordKey ref) const;
  int GetRefCount(RecordKey ref, int* status) const;
  // A record of length zeroed payload bytes and count 1 into *ref; 4600502
  // through a view, 4600501 without memory, or the database's status.
  int Allocate(int32_t length, RecordKey* ref) const;
  int Allocate(int32_t length) { return Allocate(length, &ref_); }
  // Grows a record keeping its header and first oldLength payload bytes; the
  // rest reads as zero. On failure the record and *ref are unchanged.
  int Reallocate(int32_t oldLength, int32_t newLength, RecordKey* ref) const;
  // Drops one holder; the last one frees the record and sets *ref to no
  // record. Nothing through a view or for no record.
  void Release(RecordKey* ref) const;
  void Release() { Release(&ref_); }

 private:
  int dbBacked_ = 0;
  int readOnly_ = 0;
  RecordKey ref_ = RES_DB_NO_RECORD;
};

// Releases one holder of a stored record; the reference reads {-1, -1} after
// the last.
void ResDbFreeRecord(RecordKey* ref);
// Adds one holder to a record.
void ResDbAddRecordRef(const RecordKey* ref);
