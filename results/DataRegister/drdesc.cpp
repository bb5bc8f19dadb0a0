/*
 * Keeps a results descriptor as a fixed-size header record that names two further records: a table
 * of typed entries and a data block holding their bodies. Reads and most updates enter through
 * record() or recordForUpdate(), which run descCheck over the whole descriptor before handing out
 * a pointer. Additions go at the end of both blocks, and when one is full it is reallocated and
 * its new key and size are stored in the header. Other descriptors hang off this one in two ways,
 * embedded as a key in a record body or linked as a list, so copying, comparing, validating,
 * dumping and deleting recurse through them. Memory descriptors are deleted with their object,
 * while database-backed ones and read-only views leave the stored records alone.
 */
#include "results/DataRegister/drdesc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "db/util/dbheap.h"
#include "results/DataRegister/drop.h"
#include "results/DataRegister/drtypes.h"

namespace {

// Rounds a non-negative length up to the next multiple of 8: 5 gives 12 & ~7 = 8, 8 gives 15 & ~7
// = 8, and 0 stays 0.
int32_t padded(int32_t length) { return (length + 7) & ~7; }

// A list key has either a positive page, or page -1 with an offset other than 0. The pair -1, -1
// passes too, but DrDataDescriptorDeleteStored returns at once for it.
bool hasList(RecordKey ref) { return ref.page > 0 || (ref.page == -1 && ref.offset != 0); }

// Whether the descriptor at `d` (payload `bytes`) holds what its counts and offsets claim: its labels,
// its record table (maxCount entries, recordCount of them used) and its data block (maxSize bytes,
// dataSize used), each record's body inside the used data, on a word and long enough for what its
// kind reads.
// 0, the status of a block that cannot be had, or DB_STS_HEAP_DAMAGED after a message naming the
// database and the descriptor.
int descCheck(const ResDbInterface& self, const DrDbDescriptor* d, int32_t bytes) {
  const RecordKey at = self.ref();
  // The payload size comes first, because every later test reads header fields that a shorter
  // record would not have.
  if (bytes < static_cast<int32_t>(sizeof(DrDbDescriptor)))
    return dbRecordDamaged(at, "is shorter than a results descriptor");
  if (d->labelCount < 0 || d->labelCount > DR_DESC_MAX_LABELS)
    return dbRecordDamaged(at, "holds a label count past its ten labels");
  // Each label in use needs its zero byte inside the slot: Dump prints labels with %s and would
  // otherwise run on into the next field.
  for (int i = 0; i < d->labelCount; ++i)
    if (!std::memchr(d->labels[i], 0, DR_DESC_LABEL_BYTES))
      return dbRecordDamaged(at, "holds a label that runs past its slot");
  // The list's size is its count and the descriptor's own source.
  if (d->listCount < 0 || d->listCount == INT32_MAX) return dbRecordDamaged(at, "holds a list count past any list");
  // These bounds also protect the code below: with maxCount 0 they force recordCount to 0, so the
  // loop over the table does not run while the table pointer is still null.
  if (d->recordCount < 0 || d->recordCount > d->maxCount || d->dataSize < 0 || d->dataSize > d->maxSize)
    return dbRecordDamaged(at, "holds more records or data than its capacity");
  // Operations, sources and embedded descriptors are counts of its records.
  if (d->opCount < 0 || d->sourceCount < 0 || d->descCount < 0 || d->opCount > d->recordCount ||
      d->sourceCount > d->recordCount || d->descCount > d->recordCount)
    return dbRecordDamaged(at, "holds more records of a kind than records");
  int st = 0;
  const DrDescRecord* table = nullptr;
  if (d->maxCount > 0) {
    int32_t tableBytes = 0;
    table = static_cast<const DrDescRecord*>(self.GetData(d->recordTableRef, &tableBytes, &st));
    if (!table) return st;
    if (!dbSpanFits(0, d->maxCount, sizeof(DrDescRecord), tableBytes))
      return dbRecordDamaged(d->recordTableRef, "is shorter than the record table its descriptor gives");
  }
  // The block is fetched for its size alone; the bodies themselves are not looked at here.
  if (d->maxSize > 0) {
    int32_t dataBytes = 0;
    if (!self.GetData(d->dataBlockRef, &dataBytes, &st)) return st;
    if (d->maxSize > dataBytes)
      return dbRecordDamaged(d->dataBlockRef, "is shorter than the data block its descriptor gives");
  }
  for (int i = 0; i < d->recordCount; ++i) {
    const DrDescRecord r = table[i];
    // A list sum's weights are a record of their own (DR_REC_WEIGHTS): an operation record of the
    // kind would be read as a count and a pointer.
    if (r.recordType == DR_REC_OPERATION && r.kind == DR_OP_LIST_SUM)
      return dbRecordDamaged(d->recordTableRef, "holds a list sum as an operation record");
    // The least number of bytes a reader of this kind takes from the body. Sources stay at 0, so a
    // key may have any length. A weights record keeps its number of floats in kind: kind 3 needs
    // 12 bytes, and a negative kind becomes -1, which is refused below.
    std::int64_t need = 0;
    if (r.recordType == DR_REC_OPERATION) need = DrOpRecordSize(r.kind);
    if (r.recordType == DR_REC_WEIGHTS) need = r.kind < 0 ? -1 : std::int64_t{r.kind} * 4;
    if (r.recordType == DR_REC_DESCRIPTOR) need = static_cast<std::int64_t>(sizeof(RecordKey));
    // Done in 64 bits because a damaged length near INT32_MAX would overflow when padded in 32:
    // 2147483647 has to become 2147483648 here.
    const std::int64_t padded64 = (std::int64_t{r.length} + 7) & ~std::int64_t{7};
    // Bodies start on a word: the writers place them at multiples of 8.
    if (need < 0 || r.length < need || r.offset % 4 != 0 || !dbSpanFits(r.offset, 1, padded64, d->dataSize))
      return dbRecordDamaged(d->recordTableRef, "holds a record whose body runs past its data block");
  }
  return 0;
}

// Descriptors nested in one another (embedded descriptors and lists) that the readers below follow
// at most: a damaged reference that leads back to a descriptor on the way would have no end.
constexpr int kDrDescMostNesting = 64;
// One count shared by Compare, Validate and Dump. It follows the current path down, not the total
// visited: a level is given back when its descriptor is done, so many siblings do not use up the
// limit.
int drDescNesting = 0;

// One level deeper for as long as it lives; `within` is false past the most.
struct DrDescNestingLevel {
  bool within;
  // The count is raised before the test, so the 64th level is still within and the 65th is not.
  DrDescNestingLevel() : within(++drDescNesting <= kDrDescMostNesting) {}
  // Runs for a refused level as well, since the constructor counted that one too.
  ~DrDescNestingLevel() { --drDescNesting; }
  // A copy would lower the count a second time for a single rise.
  DrDescNestingLevel(const DrDescNestingLevel&) = delete;
  DrDescNestingLevel& operator=(const DrDescNestingLevel&) = delete;
};

// The two-word form of the last weights record asked for.
DrOpListSum& sharedSum() {
  // There is one slot for every descriptor, so a body pointer obtained from GetOperation for a
  // weights record shows the newer record after the next such call. Use or copy it before asking
  // again.
  static DrOpListSum sum{0, nullptr};
  return sum;
}

}  // namespace

// Makes an empty descriptor with room for one step of records and data. recordForUpdate checks the
// new record before any field is set here, so its initial bytes must already pass descCheck.
DrDataDescriptor::DrDataDescriptor(int dbBacked, int dataType, int dataLocation)
    : ResDbInterface(dbBacked, DR_DESC_RECORD_BYTES) {
  int st = 0;
  DrDbDescriptor* d = recordForUpdate(&st);
  if (!d) return;
  d->dataType = dataType;
  d->dataLocation = dataLocation;
  d->listDescRef = DR_DESC_NO_LIST;
  RecordKey table = RES_DB_NO_RECORD, block = RES_DB_NO_RECORD;
  const int tableSt = Allocate(DR_DESC_TABLE_STEP * static_cast<int>(sizeof(DrDescRecord)), &table);
  const int blockSt = Allocate(DR_DESC_BLOCK_STEP, &block);
  // The header is fetched again after the two allocations instead of using the pointer taken
  // before them.
  if ((d = recordForUpdate(&st)) == nullptr) return;
  // A capacity is set only together with the block that backs it; descCheck refuses a header whose
  // maxCount or maxSize has no readable record behind it.
  if (tableSt == 0) d->recordTableRef = table, d->maxCount = DR_DESC_TABLE_STEP;
  if (blockSt == 0) d->dataBlockRef = block, d->maxSize = DR_DESC_BLOCK_STEP;
}

// Opens a record that already exists. This body checks nothing, so damage shows at the first call
// that goes through record().
DrDataDescriptor::DrDataDescriptor(int readOnly, RecordKey ref) : ResDbInterface(readOnly, ref) {}

DrDataDescriptor::DrDataDescriptor(const DrDataDescriptor& source, int dbBacked, int keepList)
    : ResDbInterface(dbBacked, DR_DESC_RECORD_BYTES) {
  int st = 0;
  const DrDbDescriptor* s = source.record(&st);
  DrDbDescriptor* d = recordForUpdate(&st);
  if (!s || !d) return;
  // Brings over the counts, capacities and labels, but also the source's own keys. Until they are
  // replaced below, this header names the source's table and block, and that is what the check in
  // the next recordForUpdate reads.
  std::memcpy(d, s, sizeof *d);
  const int tableBytes = s->maxCount * static_cast<int>(sizeof(DrDescRecord));
  RecordKey table = RES_DB_NO_RECORD, block = RES_DB_NO_RECORD;
  const int tableSt = Allocate(tableBytes, &table);
  const int blockSt = Allocate(s->maxSize, &block);
  d = recordForUpdate(&st);
  if (!d) return;
  d->recordTableRef = tableSt == 0 ? table : RES_DB_NO_RECORD;
  d->dataBlockRef = blockSt == 0 ? block : RES_DB_NO_RECORD;
  if (tableSt == 0) {
    const void* from = source.GetData(s->recordTableRef, &st);
    void* to = GetDataForUpdate(table, &st);
    if (from && to) std::memcpy(to, from, static_cast<size_t>(tableBytes));
  } else {
    // Without a table the copy becomes one with no records, which keeps the counts within maxCount
    // as descCheck demands.
    d->recordCount = d->maxCount = d->opCount = d->sourceCount = d->descCount = 0;
  }
  if (blockSt == 0) {
    const void* from = source.GetData(s->dataBlockRef, &st);
    void* to = GetDataForUpdate(block, &st);
    if (from && to) std::memcpy(to, from, static_cast<size_t>(s->maxSize));
  } else {
    // Records with a body no longer fit a data size of 0, so record() then refuses the copy and
    // DrDataDescriptorCopyToRef reports it.
    d->dataSize = d->maxSize = 0;
  }
  // The copied bodies still hold the keys of the source's embedded descriptors. Each must gain a
  // reference or be duplicated before either owner is deleted.
  shareEmbedded(dbBacked);
  // The list is duplicated with keepList 0, so a list attached to the list itself is not carried
  // along.
  if (keepList && s->listCount != 0 && hasList(s->listDescRef)) {
    const DrDataDescriptor list(1, s->listDescRef);
    RecordKey copy = RES_DB_NO_RECORD;
    DrDataDescriptorCopyToRef(list, dbBacked, &copy, 0);
    if ((d = recordForUpdate(&st)) != nullptr) d->listDescRef = copy;
    return;
  }
  if ((d = recordForUpdate(&st)) == nullptr) return;
  d->listCount = 0;
  d->listDescRef = DR_DESC_NO_LIST;
  // A list operation at the end works on the list that has just been dropped, so it goes too.
  removeTrailingListOperation(*d);
}

// Only a writable memory descriptor deletes its records. For a record that others still refer to,
// DrDataDescriptorDeleteStored gives up one reference and leaves the contents.
DrDataDescriptor::~DrDataDescriptor() {
  if (dbBacked() || readOnly()) return;
  DrDataDescriptorDeleteStored(refPtr());
  *refPtr() = RES_DB_NO_RECORD;
}

// The full descCheck runs on each call, so its cost grows with recordCount, and a loop that calls
// GetRecordType for each index pays it every time round. A nonzero status always comes with a null
// pointer.
const DrDbDescriptor* DrDataDescriptor::record(int* status) const {
  int32_t bytes = 0;
  int st = 0;
  const auto* d = static_cast<const DrDbDescriptor*>(GetData(ref(), &bytes, &st));
  if (d) st = descCheck(*this, d, bytes);
  if (status) *status = st;
  return st == 0 ? d : nullptr;
}

DrDbDescriptor* DrDataDescriptor::recordForUpdate(int* status) const {
  int32_t bytes = 0;
  int st = 0;
  auto* d = static_cast<DrDbDescriptor*>(GetDataForUpdate(ref(), &bytes, &st));
  if (d) st = descCheck(*this, d, bytes);
  if (status) *status = st;
  return st == 0 ? d : nullptr;
}

// Skips descCheck, which would fail while the header still names a freed block. Meant for the
// moment after Reallocate: the caller must store the new key and capacity before anything calls
// record() again.
DrDbDescriptor* DrDataDescriptor::storedForUpdate(int* status) const {
  return static_cast<DrDbDescriptor*>(GetDataForUpdate(ref(), status));
}

// Entries 0 to recordCount - 1 have been checked; those between there and maxCount have not and
// must not be read.
const DrDescRecord* DrDataDescriptor::DrDescRecAddrRead(int* status) const {
  const DrDbDescriptor* d = record(status);
  return d ? static_cast<const DrDescRecord*>(GetData(d->recordTableRef, status)) : nullptr;
}

// Start of the data block; a record's body lies at this address plus the offset in its table
// entry.
const char* DrDataDescriptor::DrDescDataAddrRead(int* status) const {
  const DrDbDescriptor* d = record(status);
  return d ? static_cast<const char*>(GetData(d->dataBlockRef, status)) : nullptr;
}

DrDescRecord* DrDataDescriptor::DrDescRecAddrUpdate(int* status) const {
  const DrDbDescriptor* d = recordForUpdate(status);
  return d ? static_cast<DrDescRecord*>(GetDataForUpdate(d->recordTableRef, status)) : nullptr;
}

char* DrDataDescriptor::DrDescDataAddrUpdate(int* status) const {
  const DrDbDescriptor* d = recordForUpdate(status);
  return d ? static_cast<char*>(GetDataForUpdate(d->dataBlockRef, status)) : nullptr;
}

// `d` must be this object's own header, because GetOperation reads through ref() and not through
// the argument. Nothing happens unless the last record is a list operation.
void DrDataDescriptor::removeTrailingListOperation(DrDbDescriptor& d) {
  if (d.recordCount <= 0) return;
  int kind = DR_OP_NONE;
  const void* body = nullptr;
  GetOperation(d.recordCount - 1, &kind, &body);
  if (!DrIsListOperation(kind)) return;
  int st = 0;
  const DrDescRecord* table = DrDescRecAddrRead(&st);
  if (!table) return;
  // Bodies lie in table order, so the last record's offset is where the data ended before it was
  // added: with that offset at 24, a data size of 40 goes back to 24.
  d.dataSize = table[d.recordCount - 1].offset;
  --d.recordCount;
  // Both plain operations and weights records were counted in opCount when added, so one decrement
  // suits either.
  --d.opCount;
}

// Appends one table entry and its body. `body` must not point into this descriptor's own data
// block, since growing frees the old block before the bytes are copied.
int DrDataDescriptor::AddRecord(int recordType, int kind, int length, const void* body) {
  int st = 0;
  DrDbDescriptor* d = recordForUpdate(&st);
  if (!d) return st;
  length = std::max(length, 0);
  if (d->recordCount >= d->maxCount) {
    RecordKey table = d->recordTableRef;
    const int oldBytes = d->maxCount * static_cast<int>(sizeof(DrDescRecord));
    const int newCount = d->maxCount + DR_DESC_TABLE_STEP;
    if (Reallocate(oldBytes, newCount * static_cast<int>(sizeof(DrDescRecord)), &table) != 0) return 0;
    // The descriptor still names the table just freed: it is taken as it is stored.
    if ((d = storedForUpdate(&st)) == nullptr) return st;
    d->recordTableRef = table;
    d->maxCount = newCount;
  }
  // Space is taken in padded units, so the next body again starts at a multiple of 8, as
  // descCheck's word test relies on.
  const int32_t size = padded(length);
  if (d->dataSize + size > d->maxSize) {
    // One step may not be enough for a large body, so the size grows by steps until the body fits.
    int32_t grown = d->maxSize;
    while (d->dataSize + size > grown) grown += DR_DESC_BLOCK_STEP;
    RecordKey block = d->dataBlockRef;
    if (Reallocate(d->maxSize, grown, &block) != 0) return 0;
    if ((d = storedForUpdate(&st)) == nullptr) return st;
    d->dataBlockRef = block;
    d->maxSize = grown;
  }
  if (recordType == DR_REC_OPERATION || recordType == DR_REC_WEIGHTS) ++d->opCount;
  if (recordType == DR_REC_SOURCE) ++d->sourceCount;
  if (recordType == DR_REC_DESCRIPTOR) ++d->descCount;
  DrDescRecord* table = static_cast<DrDescRecord*>(GetDataForUpdate(d->recordTableRef, &st));
  if (!table) return 0;
  // The entry keeps the true length, not the padded one. With a data size of 16 and a length of
  // 12, it gets offset 16, the body fills bytes 16 to 27, zeros fill 28 to 31, and the data size
  // becomes 32.
  table[d->recordCount] = DrDescRecord{recordType, kind, length, d->dataSize};
  ++d->recordCount;
  // An empty body takes no space, so the next record gets the same offset.
  if (length == 0) return 0;
  char* data = static_cast<char*>(GetDataForUpdate(d->dataBlockRef, &st));
  if (!data) return 0;
  std::memcpy(data + d->dataSize, body, static_cast<size_t>(length));
  std::memset(data + d->dataSize + length, 0, static_cast<size_t>(size - length));
  d->dataSize += size;
  return 0;
}

// Any list operation at the end is dropped first, so appending one replaces the one before it.
int DrDataDescriptor::AppendOperation(int kind, int length, const void* body) {
  int st = 0;
  DrDbDescriptor* d = recordForUpdate(&st);
  if (!d) return st;
  removeTrailingListOperation(*d);
  // For a list sum, `length` is the number of weights, not bytes, and `body` points at the floats
  // themselves: 3 weights are stored with kind 3 and 12 bytes. descCheck refuses the same kind in
  // an operation record.
  if (kind == DR_OP_LIST_SUM) return AddRecord(DR_REC_WEIGHTS, length, 4 * length, body);
  return AddRecord(DR_REC_OPERATION, kind, length, body);
}

int DrDataDescriptor::AddSource(int kind, int keyLength, const void* key) {
  return AddRecord(DR_REC_SOURCE, kind, keyLength, key);
}

// Replaces the key of the n-th source, counting sources alone from 0. The record keeps its place
// in the table and its offset; `keyLength` must be 0 or more.
int DrDataDescriptor::ReplaceSource(int n, int keyLength, const void* key) {
  int st = 0;
  DrDbDescriptor* d = recordForUpdate(&st);
  DrDescRecord* table = DrDescRecAddrUpdate(&st);
  if (!d || !table) return st;
  int index = -1;
  // `seen` rises only on source records, because the type test comes first. For the types
  // operation, source, operation, source, n = 1 finds index 3.
  for (int i = 0, seen = 0; i < d->recordCount && index < 0; ++i)
    if (table[i].recordType == DR_REC_SOURCE && seen++ == n) index = i;
  if (index < 0) return 0;
  DrDescRecord& r = table[index];
  if (keyLength > r.length) {
    // Growth is the difference of the padded sizes. Going from 5 to 8 bytes needs none, as both
    // take 8; going from 5 to 10 needs 16 - 8 = 8.
    const int32_t growth = padded(keyLength) - padded(r.length);
    if (growth > 0) {
      if (d->dataSize + growth > d->maxSize) {
        int32_t grown = d->maxSize;
        while (d->dataSize + growth > grown) grown += DR_DESC_BLOCK_STEP;
        RecordKey block = d->dataBlockRef;
        if (Reallocate(d->maxSize, grown, &block) != 0) return 0;
        if ((d = storedForUpdate(&st)) == nullptr) return st;
        d->dataBlockRef = block;
        d->maxSize = grown;
        // The checked path works again here, since the new key and size are already in the header.
        if ((table = DrDescRecAddrUpdate(&st)) == nullptr) return st;
      }
      char* data = static_cast<char*>(GetDataForUpdate(d->dataBlockRef, &st));
      if (!data) return st;
      // End of the old slot with its padding; everything from here to the end of the used data
      // moves up.
      const int32_t from = table[index].offset + padded(table[index].length);
      // Source and target overlap whenever more than `growth` bytes follow, hence memmove.
      std::memmove(data + from + growth, data + from, static_cast<size_t>(d->dataSize - from));
      // Later entries own the bytes just moved, so their offsets rise by the same amount. This
      // relies on bodies lying in table order.
      for (int i = index + 1; i < d->recordCount; ++i) table[i].offset += growth;
      d->dataSize += growth;
    }
  }
  char* data = static_cast<char*>(GetDataForUpdate(d->dataBlockRef, &st));
  if (!data) return st;
  // Taken from `table` anew, because the table may have been fetched again since `r` was bound.
  DrDescRecord& slot = table[index];
  std::memset(data + slot.offset, 0, static_cast<size_t>(padded(keyLength)));
  if (keyLength > 0) std::memcpy(data + slot.offset, key, static_cast<size_t>(keyLength));
  slot.length = keyLength;
  return 0;
}

// Stores a copy of `other`, list included, in the same place as this descriptor. The record body
// is just the copy's key, and deleting or resetting this descriptor gives that copy up.
int DrDataDescriptor::AddDescriptor(const DrDataDescriptor& other) {
  RecordKey copy = RES_DB_NO_RECORD;
  if (const int st = DrDataDescriptorCopyToRef(other, dbBacked(), &copy, 1)) return st;
  return AddRecord(DR_REC_DESCRIPTOR, 0, static_cast<int>(sizeof copy), &copy);
}

int DrDataDescriptor::GetRecordType(int index, int* status) const {
  const DrDescRecord* table = DrDescRecAddrRead(status);
  // The result is 4 both for an unreadable table and for an index outside it, so a caller has to
  // look at the status to tell that from a real type.
  if (table && !inTable(index)) {
    if (status) *status = DB_STS_HEAP_BAD_PAGE;
    return 4;
  }
  return table ? table[index].recordType : 4;
}

bool DrDataDescriptor::inTable(int index) const {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  return d && index >= 0 && index < d->recordCount;
}

const void* DrDataDescriptor::GetRecordBody(int index, int* status) const {
  const DrDescRecord* table = DrDescRecAddrRead(status);
  if (!table) return nullptr;
  if (!inTable(index)) {
    if (status) *status = DB_STS_HEAP_BAD_PAGE;
    return nullptr;
  }
  const int32_t offset = table[index].offset;
  const char* data = DrDescDataAddrRead(status);
  return data ? data + offset : nullptr;
}

// Sources and embedded descriptors are not errors here: they give status 0 with DR_OP_NONE and a
// null body, so callers must test the kind before using the body.
int DrDataDescriptor::GetOperation(int index, int* kind, const void** body) const {
  int st = 0;
  *kind = DR_OP_NONE;
  *body = nullptr;
  const DrDescRecord* table = DrDescRecAddrRead(&st);
  if (!table) return st;
  if (!inTable(index)) return DB_STS_HEAP_BAD_PAGE;
  const DrDescRecord r = table[index];
  if (r.recordType != DR_REC_OPERATION && r.recordType != DR_REC_WEIGHTS) return 0;
  const void* at = GetRecordBody(index, &st);
  if (!at) return st;
  if (r.recordType == DR_REC_OPERATION) {
    *kind = r.kind;
    *body = at;
  } else {
    // Weights are stored as a count in the entry and bare floats in the data, and are put together
    // here into the form that readers of a list sum expect. The float pointer still leads into the
    // data block.
    sharedSum() = DrOpListSum{r.kind, static_cast<const float*>(at)};
    *kind = DR_OP_LIST_SUM;
    *body = &sharedSum();
  }
  return 0;
}

// The caller owns the returned object. It is a read-only view, so destroying it leaves the
// embedded record in place. Null means another record type or an unreadable record.
DrDataDescriptor* DrDataDescriptor::GetDescriptor(int index) const {
  int st = 0;
  if (GetRecordType(index, &st) != DR_REC_DESCRIPTOR) return nullptr;
  const void* body = GetRecordBody(index, &st);
  if (!body) return nullptr;
  RecordKey embedded;
  // Copied byte by byte, since a body is only known to start on a 4-byte word.
  std::memcpy(&embedded, body, sizeof embedded);
  return new DrDataDescriptor(1, embedded);
}

int DrDataDescriptor::GetTypeAndLocation(int* dataType, int* dataLocation) const {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d) return st;
  *dataType = d->dataType;
  *dataLocation = d->dataLocation;
  return 0;
}

int DrDataDescriptor::SetTypeAndLocation(int dataType, int dataLocation) {
  int st = 0;
  DrDbDescriptor* d = recordForUpdate(&st);
  if (!d) return st;
  d->dataType = dataType;
  d->dataLocation = dataLocation;
  return 0;
}

int DrDataDescriptor::GetListSize() const {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  // The descriptor counts as a member of its own list, so a listCount of 2 gives 3; 0 means it
  // could not be read.
  return d ? d->listCount + 1 : 0;
}

// The caller owns the returned view. Null stands for both no list and an unreadable descriptor.
DrDataDescriptor* DrDataDescriptor::GetListDescriptor() const {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d || d->listCount == 0 || !hasList(d->listDescRef)) return nullptr;
  return new DrDataDescriptor(1, d->listDescRef);
}

int DrDataDescriptor::SetLabels(int count, const char* const* texts) {
  int st = 0;
  DrDbDescriptor* d = recordForUpdate(&st);
  if (!d) return st;
  d->labelCount = std::clamp(count, 0, DR_DESC_MAX_LABELS);
  for (int i = 0; i < d->labelCount; ++i) {
    // Clearing the slot and copying at most one byte less than its size keeps the zero byte that
    // descCheck looks for. A null text leaves an empty label.
    std::memset(d->labels[i], 0, DR_DESC_LABEL_BYTES);
    if (texts[i]) std::strncpy(d->labels[i], texts[i], DR_DESC_LABEL_BYTES - 1);
  }
  return 0;
}

int DrDataDescriptor::GetLabelCount(int* count) const {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  *count = d ? d->labelCount : 0;
  return st;
}

int DrDataDescriptor::GetLabels(int maximum, int length, char** buffers) const {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d) return st;
  const int n = std::min(maximum, d->labelCount);
  for (int i = 0; i < n; ++i) {
    std::strncpy(buffers[i], d->labels[i], static_cast<size_t>(length));
    // Each buffer needs length + 1 bytes: with a length of 40 this writes index 40.
    buffers[i][length] = '\0';
  }
  return 0;
}

namespace {

// a - b held within an int: its sign is the order of a and b for any two words a damaged record
// holds.
int wordDifference(std::int64_t a, std::int64_t b) {
  // INT32_MAX against -1 gives 2147483648, held to 2147483647; the same subtraction in int would
  // overflow.
  return static_cast<int>(std::clamp<std::int64_t>(a - b, INT32_MIN, INT32_MAX));
}

}  // namespace

// Orders descriptors by their counts, type and location, then record by record, then by list.
// Labels take no part.
int DrDataDescriptor::Compare(const DrDataDescriptor& other) const {
  const RecordKey a = ref(), b = other.ref();
  if (a.page == b.page && a.offset == b.offset) return 0;
  // Lists nested past the most (a loop of damaged references) compare equal from there on.
  const DrDescNestingLevel level;
  if (!level.within) return 0;
  int st = 0;
  const DrDbDescriptor* x = record(&st);
  const DrDbDescriptor* y = other.record(&st);
  // An unreadable descriptor sorts before a readable one, and two unreadable ones are equal.
  if (!x || !y) return x ? 1 : y ? -1 : 0;
  for (auto field : {&DrDbDescriptor::recordCount, &DrDbDescriptor::sourceCount, &DrDbDescriptor::opCount,
                     &DrDbDescriptor::descCount, &DrDbDescriptor::dataType, &DrDbDescriptor::dataLocation})
    if (x->*field != y->*field) return wordDifference(x->*field, y->*field);
  const DrDescRecord* tx = DrDescRecAddrRead(&st);
  const DrDescRecord* ty = other.DrDescRecAddrRead(&st);
  const char* dx = DrDescDataAddrRead(&st);
  const char* dy = other.DrDescDataAddrRead(&st);
  if (x->recordCount > 0 && (!tx || !ty || !dx || !dy)) return tx && dx ? 1 : -1;
  for (int i = 0; i < x->recordCount; ++i) {
    if (tx[i].recordType != ty[i].recordType) return wordDifference(tx[i].recordType, ty[i].recordType);
    if (tx[i].kind != ty[i].kind) return wordDifference(tx[i].kind, ty[i].kind);
    // The body is a key, which differs between copies of the same descriptor, so embedded
    // descriptors match by type, kind and position without their contents being compared.
    if (tx[i].recordType == DR_REC_DESCRIPTOR) continue;
    if (tx[i].length != ty[i].length) return wordDifference(tx[i].length, ty[i].length);
    const auto* p = reinterpret_cast<const unsigned char*>(dx + tx[i].offset);
    const auto* q = reinterpret_cast<const unsigned char*>(dy + ty[i].offset);
    // Words are used to skip equal stretches quickly; the order comes from the first differing
    // byte taken as unsigned, so 01 80 sorts after 01 7F whatever the machine's byte order.
    for (int k = 0; k < tx[i].length; k += 4) {
      const int n = std::min(4, tx[i].length - k);
      if (std::memcmp(p + k, q + k, static_cast<size_t>(n)) == 0) continue;
      for (int j = 0; j < n; ++j)
        if (p[k + j] != q[k + j]) return p[k + j] < q[k + j] ? -1 : 1;
    }
  }
  if (x->listCount == 0 && y->listCount == 0) return 0;
  int kind = DR_OP_NONE;
  const void* body = nullptr;
  if (x->recordCount == 0) return 0;
  GetOperation(x->recordCount - 1, &kind, &body);
  // Lists count only when the last record is a list operation. Testing one side is enough, since
  // the records have already been found equal.
  if (!DrIsListOperation(kind)) return 0;
  if (x->listCount != y->listCount) return wordDifference(x->listCount, y->listCount);
  if (x->listCount == 0) return 0;
  std::unique_ptr<DrDataDescriptor> lx(GetListDescriptor()), ly(other.GetListDescriptor());
  if (!lx || !ly) return lx ? 1 : ly ? -1 : 0;
  return lx->Compare(*ly);
}

// Checks this descriptor, then walks down into embedded ones and finally the list, stopping at the
// first failure.
int DrDataDescriptor::Validate() const {
  const DrDescNestingLevel level;
  if (!level.within) return dbRecordDamaged(ref(), "nests descriptors past the most a reader follows");
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d) return st;
  const int count = d->recordCount, listCount = d->listCount;
  for (int i = 0; i < count; ++i) {
    const int type = GetRecordType(i, &st);
    if (st != 0) return st;
    if (type == DR_REC_SOURCE) {
      if (!DrDescRecAddrRead(&st) || !DrDescDataAddrRead(&st)) return st;
    } else if (type == DR_REC_DESCRIPTOR) {
      std::unique_ptr<DrDataDescriptor> embedded(GetDescriptor(i));
      // Whatever keeps an embedded descriptor from opening is reported as this one status, whereas
      // a list that cannot be read passes on its own status when it has one.
      if (!embedded || !embedded->record(&st)) return DR_STS_NO_EMBEDDED_VIEW;
      if (const int s = embedded->Validate()) return s;
    }
  }
  if (listCount != 0) {
    std::unique_ptr<DrDataDescriptor> list(GetListDescriptor());
    if (!list || !list->record(&st)) return st ? st : DR_STS_NO_EMBEDDED_VIEW;
    return list->Validate();
  }
  return 0;
}

// Empties the descriptor but keeps its table, block and their capacities, as well as its type and
// location, so it can be filled again without allocating.
void DrDataDescriptor::Reset() {
  int st = 0;
  DrDbDescriptor* d = recordForUpdate(&st);
  if (!d) return;
  for (int i = 0; i < d->recordCount; ++i) {
    if (GetRecordType(i, &st) != DR_REC_DESCRIPTOR) continue;
    RecordKey embedded;
    const void* body = GetRecordBody(i, &st);
    if (!body) continue;
    std::memcpy(&embedded, body, sizeof embedded);
    // Embedded descriptors must go while the table and data still lead to them; once the counts
    // and blocks are cleared, their keys are lost.
    DrDataDescriptorDeleteStored(&embedded);
  }
  d = recordForUpdate(&st);
  if (!d) return;
  if (d->listCount != 0) {
    RecordKey list = d->listDescRef;
    if (hasList(list)) DrDataDescriptorDeleteStored(&list);
    d = recordForUpdate(&st);
    d->listCount = 0;
    d->listDescRef = DR_DESC_NO_LIST;
  }
  d->opCount = d->sourceCount = d->descCount = d->recordCount = d->dataSize = d->labelCount = 0;
  std::memset(d->labels, 0, sizeof d->labels);
  // Cleared after the counts are 0, so no check can take the wiped entries for records in use.
  ClearData(d->maxCount * static_cast<int>(sizeof(DrDescRecord)), d->recordTableRef);
  ClearData(d->maxSize, d->dataBlockRef);
}

void DrDataDescriptor::shareEmbedded(int dbBacked) {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d) return;
  const int count = d->recordCount;
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<DrDataDescriptor> embedded(GetDescriptor(i));
    if (!embedded) continue;
    // In the same place the record can be shared: it gains a reference, and AddRefDescriptors does
    // the same for those embedded below it.
    if (embedded->dbBacked() == dbBacked) {
      RecordKey r = embedded->ref();
      ResDbAddRecordRef(&r);
      embedded->AddRefDescriptors();
      continue;
    }
    // A record is never shared across places: a stored descriptor must not
    // hold a memory record, nor a memory one a record of the database.
    RecordKey copy = RES_DB_NO_RECORD;
    DrDataDescriptorCopyToRef(*embedded, dbBacked, &copy, 1);
    const DrDescRecord* table = DrDescRecAddrRead(&st);
    char* data = DrDescDataAddrUpdate(&st);
    // The new key has the size of the old one, so it is written over it and the table entry stays
    // as it is.
    if (table && data) std::memcpy(data + table[i].offset, &copy, sizeof copy);
  }
}

// Follows embedded descriptors at every depth but does not go into lists.
void DrDataDescriptor::AddRefDescriptors() const {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d) return;
  for (int i = 0; i < d->recordCount; ++i) {
    std::unique_ptr<DrDataDescriptor> embedded(GetDescriptor(i));
    if (!embedded) continue;
    RecordKey r = embedded->ref();
    ResDbAddRecordRef(&r);
    embedded->AddRefDescriptors();
  }
}

void DrDataDescriptor::Dump(std::FILE* out) const {
  if (!out) out = stdout;
  const DrDescNestingLevel level;
  if (!level.within) {
    std::fputs("***Descriptors nested past the most a dump follows***\n", out);
    return;
  }
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d) {
    std::fputs("***Error getting Descriptor's DrDbDescriptor***\n", out);
    return;
  }
  // Starting from zeros makes these print as empty strings if a name function writes nothing.
  char type[16] = {}, location[16] = {};
  DrDataTypeName(d->dataType, 0, type);
  DrDataLocationName(d->dataLocation, 0, location);
  std::fprintf(out, "  DrDataDescriptor Dump: dataType=%s, dataLocation=%s\n", type, location);
  for (int i = 0; i < d->labelCount; ++i) std::fprintf(out, " %s\n", d->labels[i]);
  std::fprintf(out, "   opCount=%d, sourceCount=%d, descCount=%d\n", d->opCount, d->sourceCount, d->descCount);
  std::fprintf(out, " recordCount=%d, maxCount=%d, dataSize=%d, maxSize=%d, listCount=%d\n", d->recordCount,
               d->maxCount, d->dataSize, d->maxSize, d->listCount);
  const int count = d->recordCount, listCount = d->listCount;
  for (int i = 0; i < count; ++i) {
    const int recordType = GetRecordType(i, &st);
    if (st != 0) {
      std::fputs("***Not able to GetRecordType***\n", out);
      return;
    }
    int kind = DR_OP_NONE;
    const void* body = nullptr;
    switch (recordType) {
      case DR_REC_OPERATION:
        GetOperation(i, &kind, &body);
        DrOpDump(out, kind, body);
        break;
      case DR_REC_WEIGHTS:
        std::fputs(" Sums Record:\n", out);
        GetOperation(i, &kind, &body);
        DrOpDump(out, DR_OP_LIST_SUM, body);
        break;
      case DR_REC_SOURCE:
        if (!DrDescRecAddrRead(&st)) {
          std::fputs("***Not able to create source due to failure of DrDescRecAddrRead***\n", out);
        } else if (!DrDescDataAddrRead(&st)) {
          std::fputs("***Not able to create source due to failure of DrDescDataAddrRead***\n", out);
        } else {
          std::fputs("***Failure getting the dsource from CreateDrDataSource***\n", out);
        }
        return;
      case DR_REC_DESCRIPTOR: {
        std::fputs("  Dumping imbedded descriptor!!\n", out);
        std::unique_ptr<DrDataDescriptor> embedded(GetDescriptor(i));
        if (embedded) embedded->Dump(out);
        break;
      }
      default:
        break;
    }
  }
  if (listCount != 0) {
    std::fputs("  ----- Start List Descriptor Dump -----\n", out);
    std::unique_ptr<DrDataDescriptor> list(GetListDescriptor());
    if (list) list->Dump(out);
    std::fputs("  ----- End List Descriptor Dump -----\n", out);
  }
}

// Deletes a descriptor with everything it holds, or gives up one reference if others share it. A
// null pointer or a key of -1, -1 is ignored, so a cleared key may be passed.
void DrDataDescriptorDeleteStored(RecordKey* ref) {
  if (!ref || (ref->page == -1 && ref->offset == -1)) return;
  const DrDataDescriptor view(1, *ref);
  int st = 0;
  // With other holders left, the embedded descriptors, list and blocks must stay, so only this
  // record's reference goes. If the count cannot be read, nothing is freed.
  if (view.GetRefCount(*ref, &st) > 1 || st != 0) {
    if (st == 0) ResDbFreeRecord(ref);
    return;
  }
  // A stored record need not be aligned in its page: its words are copied.
  const DrDbDescriptor* stored = view.record(&st);
  if (!stored) return;
  DrDbDescriptor d;
  std::memcpy(&d, stored, sizeof d);
  const int count = d.recordCount;
  // These keys are needed after the embedded descriptors have been deleted, so they come from the
  // local copy.
  RecordKey list = d.listDescRef, table = d.recordTableRef, block = d.dataBlockRef;
  // The loop reads the table and data through `view`, so both must outlive it; they are freed
  // afterwards, and the header last.
  for (int i = 0; i < count; ++i) {
    if (view.GetRecordType(i, &st) != DR_REC_DESCRIPTOR) continue;
    const void* body = view.GetRecordBody(i, &st);
    if (!body) continue;
    RecordKey embedded;
    std::memcpy(&embedded, body, sizeof embedded);
    DrDataDescriptorDeleteStored(&embedded);
  }
  if (hasList(list)) DrDataDescriptorDeleteStored(&list);
  ResDbFreeRecord(&table);
  ResDbFreeRecord(&block);
  ResDbFreeRecord(ref);
}

// Makes a copy that outlives its object and hands its key to the caller, who must delete it or
// store it in a record that will.
int DrDataDescriptorCopyToRef(const DrDataDescriptor& source, int dbBacked, RecordKey* ref, int keepList) {
  auto* copy = new DrDataDescriptor(source, dbBacked, keepList);
  *ref = copy->ref();
  int st = 0;
  // record() checks the new header together with its table and block, so a copy that lost one of
  // them to a failed allocation can be caught here.
  const bool made = copy->record(&st) != nullptr;
  // The copy stays: only the object goes.
  *copy->refPtr() = RES_DB_NO_RECORD;
  delete copy;
  if (!made) {
    *ref = RES_DB_NO_RECORD;
    // A null record without a status of its own is reported as lack of memory, so a failed copy
    // never returns 0.
    return st ? st : RES_DB_STS_NO_MEMORY;
  }
  return 0;
}
