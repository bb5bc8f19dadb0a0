// Value tables of discrete FEM fields.
#include "db/util/dbfieldval.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "db/util/dbheap.h"
#include "db/util/dbhooks.h"
#include "db/util/dbrel.h"

namespace {

// Stores, reads, renumbers and deletes the float results of FEM fields, kept as one record per
// element row or node row: a fixed header followed by packed values. Callers pass a type that
// mDbFieldValueCount turns into a component count, and 0 refuses the type. Element rows are
// reached through the indexes id, elem_id and elem_nid, node rows through id and node_id, so code
// that changes an id held in a key must move the index entry and the header field together.
// Changing functions first collect the matching entries and then edit the index. The first/next
// walks share one static cursor per table.
constexpr int fvElemRel = DB_REL_FIELD_RES_ELEM;
constexpr int fvNodeRel = DB_REL_FIELD_RES_NODE;
// The element header is three 32-bit ids, four single bytes and the node id, 12 + 4 + 4 = 20
// bytes; values start right behind it. Inserts, reads and the row images all rely on this offset.
constexpr int32_t fvElemHead = 20;
constexpr int32_t fvNodeHead = 8;

int fvIndex(int relation, const char* name) { return dbRelIndexNumber(relation, name); }
BTreeIndex* fvIx(int relation, const char* name) {
  const int i = fvIndex(relation, name);
  return i < 0 ? nullptr : &dbRel(relation)->index[i];
}

// Fetches the key without asking for the record. A missing index also answers false, so the
// inserts then refuse the row.
bool fvExists(int relation, int32_t id) {
  BTreeIndex* ix = fvIx(relation, "id");
  return ix && bTreeFetch(ix, &id, nullptr) == 0;
}

// Body bytes of an entity-heap record.
int32_t fvRecordBytes(const void* record) {
  // The length is kept in the 8 bytes ahead of the body, so the pointer must be the mapped record
  // itself; a header copied to a local variable has no such prefix.
  int32_t n;
  std::memcpy(&n, static_cast<const char*>(record) - 8, 4);
  return n;
}

// Copies values first..last of a row (components each) to out; value slots
// beyond the record read as 0.
void fvCopyValues(const char* record, int32_t head, int comps, int first, int last, float* out) {
  // The record's own length decides what may be read, not the caller's range. Asking for more
  // values than were stored therefore gives zeros instead of bytes from beyond the record.
  const int32_t bytes = fvRecordBytes(record);
  int k = 0;
  for (int v = first; v <= last; ++v)
    for (int c = 0; c < comps; ++c, ++k) {
      // Value v, component c lies at head + 4 * (v * comps + c). In an element row with 3
      // components, value 1, component 2 is at 20 + 4 * 5 = 40 and is read only if the body has at
      // least 44 bytes. The 64-bit arithmetic keeps large value numbers from wrapping.
      const int64_t at = head + 4LL * (static_cast<int64_t>(v) * comps + c);
      float f = 0.0f;
      if (at >= head && at + 4 <= bytes) std::memcpy(&f, record + at, 4);
      out[k] = f;
    }
}

// One (key, record key) entry of a prefix walk.
struct FvEntry {
  // Three words fit the longest key used here, elem_id's {element, field, sequence}. With the
  // two-word indexes key[2] carries nothing to use.
  int32_t key[3];
  RecordKey record;
};

// Every entry of an index whose first `count` words equal `prefix`.
int fvCollect(int relation, const char* index, int count, const int32_t* prefix, std::vector<FvEntry>* out) {
  // Gathers everything before the caller acts, so entries can be deleted and reinserted without a
  // walk standing on the index being changed. Running out of entries is success, and an empty
  // result also answers 0; entries are appended, so out should start empty.
  const int ix = fvIndex(relation, index);
  if (ix < 0) return DB_STS_REL_BAD_ARGUMENT;
  DbRelWalk walk;
  FvEntry e{};
  int st = dbRelWalkFirst(&walk, relation, ix, count, prefix, e.key, &e.record);
  while (st == 0) {
    out->push_back(e);
    st = dbRelWalkNext(&walk, e.key, &e.record);
  }
  return st == DB_STS_REL_NO_RECORD ? 0 : st;
}

// The record at a key read from an index, checked against its page.
template <class T>
T* fvMap(RecordKey key, bool write) {
  // Gives a pointer into the database record, or null when the address cannot be obtained. Pass
  // write = true before changing the record through it; the read form is for looking only.
  char* a = nullptr;
  int st = dbAddressSpan(key, 1, 1, write ? 1 : 0, &a);
  return st ? nullptr : reinterpret_cast<T*>(a);
}

int fvInsertElem(const FieldElemRow& head, int comps, int n, const float* values) {
  // Both references are checked before anything is allocated, so a refused row leaves no record
  // behind. The node matters only for method 2, the one method whose row stands on a node id
  // instead of stored values.
  if (!fvExists(DB_REL_ELEMENT, head.elemId)) return DB_STS_FV_NO_ELEMENT;
  if (head.method == 2 && !fvExists(DB_REL_NODE, head.nodeId)) return DB_STS_FV_NO_NODE;
  // A zero or negative n gives a record with the header alone. For example, 3 components and n = 2
  // need 24 value bytes, 44 with the header.
  const int32_t valueBytes = 4 * comps * (n > 0 ? n : 0);
  RecordKey key{0, 0};
  char* record = nullptr;
  if (int st = dbAllocRecord(fvElemRel, &key, reinterpret_cast<void**>(&record), fvElemHead + valueBytes)) return st;
  std::memcpy(record, &head, sizeof head);
  // Method 2 rows get the room for values but the caller's numbers are not copied into it.
  if (head.method != 2 && values && valueBytes > 0) std::memcpy(record + fvElemHead, values, valueBytes);
  Relation* rel = dbRel(fvElemRel);
  const int32_t id[2] = {head.fieldId, head.sequence};
  const int32_t elem[3] = {head.elemId, head.fieldId, head.sequence};
  if (int st = bTreeInsert(fvIx(fvElemRel, "id"), id, &key)) return st;
  if (int st = bTreeInsert(fvIx(fvElemRel, "elem_id"), elem, &key)) return st;
  // Rows without a node have no elem_nid entry. Code that later changes nodeId must keep to this:
  // a non-zero node id has an entry, zero has none.
  if (head.nodeId != 0) {
    const int32_t nid[2] = {head.nodeId, head.sequence};
    if (int st = bTreeInsert(fvIx(fvElemRel, "elem_nid"), nid, &key)) return st;
  }
  ++rel->recordCount;
  return 0;
}

int fvInsertNode(int32_t fieldId, int32_t nodeId, int comps, int n, const float* values) {
  if (!fvExists(DB_REL_NODE, nodeId)) return DB_STS_FV_NO_NODE;
  // The same pair is keyed both ways round: field first to list a field's rows, node first to find
  // the rows of a node. The keys are handed over in the order id, node_id.
  const int32_t id[2] = {fieldId, nodeId};
  const int32_t node[2] = {nodeId, fieldId};
  const void* keys[2] = {id, node};
  const int32_t valueBytes = 4 * comps * (n > 0 ? n : 0);
  char* record = nullptr;
  if (int st = dbRelInsertRow(fvNodeRel, keys, reinterpret_cast<void**>(&record), fvNodeHead + valueBytes)) return st;
  if (values && valueBytes > 0) std::memcpy(record + fvNodeHead, values, valueBytes);
  return 0;
}

// A missing array reads as 0 for each row. Only the low 8 bits are kept, because the header has
// one byte per item: 300 is stored as 44.
uint8_t fvByte(const int32_t* a, int i) { return a ? static_cast<uint8_t>(a[i] & 0xFF) : 0; }

// Counts index entries under a prefix. Without method2Only the records are not touched; with it
// each record is mapped to read its method, and one that cannot be mapped is left out. No match
// gives a count of 0 and status 0.
int fvCount(int relation, const char* index, int count, const int32_t* prefix, int* out, int method2Only) {
  if (!out) return DB_STS_REL_BAD_ARGUMENT;
  *out = 0;
  const int ix = fvIndex(relation, index);
  if (ix < 0) return DB_STS_REL_BAD_ARGUMENT;
  DbRelWalk walk;
  RecordKey rk;
  int st = dbRelWalkFirst(&walk, relation, ix, count, prefix, nullptr, &rk);
  while (st == 0) {
    if (!method2Only) {
      ++*out;
    } else if (const FieldElemRow* row = fvMap<const FieldElemRow>(rk, false)) {
      if (row->method == 2) ++*out;
    }
    st = dbRelWalkNext(&walk, nullptr, &rk);
  }
  return st == DB_STS_REL_NO_RECORD ? 0 : st;
}

// State kept between a first call and the next calls that follow it. After the end is reached,
// active stays false and next keeps answering null until a new start.
struct FvCursor {
  DbRelWalk walk;
  bool active = false;
};
// One cursor per table for the whole process: starting a second walk of the same table abandons
// the first, so such walks cannot be nested. An element walk and a node walk can run side by side.
FvCursor fvElemCursor, fvNodeCursor;

const void* fvCursorStart(FvCursor& c, int relation, int32_t fieldId) {
  // Cleared first, so that a start that finds nothing does not leave an older walk to be continued
  // by the next call.
  c.active = false;
  const int ix = fvIndex(relation, "id");
  if (ix < 0) return nullptr;
  RecordKey rk;
  if (dbRelWalkFirst(&c.walk, relation, ix, 1, &fieldId, nullptr, &rk) != 0) return nullptr;
  c.active = true;
  return fvMap<const char>(rk, false);
}

const void* fvCursorNext(FvCursor& c) {
  if (!c.active) return nullptr;
  RecordKey rk;
  if (dbRelWalkNext(&c.walk, nullptr, &rk) != 0) {
    c.active = false;
    return nullptr;
  }
  return fvMap<const char>(rk, false);
}

}  // namespace

// Floats per value for a field type. The 0 for an unknown type is what callers test to answer
// DB_STS_FV_BAD_TYPE, so a new type must be added here before it can be stored or read.
int mDbFieldValueCount(int type) {
  switch (type) {
    case 0:
      return 1;
    case 1:
      return 3;
    case 2:
      return 6;
    default:
      return 0;
  }
}

// ---- insert ------------------------------------------------------------------------

int mDbInsertFieldElemRow(int type, int n, const FieldElemRow* row, const float* values) {
  const int comps = mDbFieldValueCount(type);
  if (!comps) return DB_STS_FV_BAD_TYPE;
  if (!row) return DB_STS_REL_BAD_ARGUMENT;
  return fvInsertElem(*row, comps, n, values);
}

int mDbInsertFieldNodeRow(int type, int n, const FieldNodeRow* row, const float* values) {
  const int comps = mDbFieldValueCount(type);
  if (!comps) return DB_STS_FV_BAD_TYPE;
  if (!row) return DB_STS_REL_BAD_ARGUMENT;
  return fvInsertNode(row->fieldId, row->nodeId, comps, n, values);
}

// Adds rowCount element rows with n values each, laid out row after row in values: with 3
// components and n = 2, row 3 starts at float 18. A row that fvInsertElem refuses is passed over
// and the answer is still 0, so success does not prove that each row was stored.
int mDbPutElemResults(int32_t fieldId, int type, int rowCount, int n, int withNodeIds, const int32_t* methods,
                      int32_t* sequenceCounter, const int32_t* elemIds, const int32_t* faces, const int32_t* edges,
                      const int32_t* nodePositions, const int32_t* nodeIds, const float* values) {
  const int comps = mDbFieldValueCount(type);
  if (!comps) return DB_STS_FV_BAD_TYPE;
  if (rowCount <= 0) return 0;
  if (!sequenceCounter || !elemIds || !methods) return DB_STS_REL_BAD_ARGUMENT;
  for (int i = 0; i < rowCount; ++i) {
    FieldElemRow head{};
    head.fieldId = fieldId;
    // The counter is advanced before use and also for a row that is then refused, so sequence
    // numbers can have gaps. A counter of 0 gives the first row number 1, and the caller must
    // carry it on for later batches of the field.
    head.sequence = ++*sequenceCounter;
    head.elemId = elemIds[i];
    head.face = fvByte(faces, i);
    head.edge = fvByte(edges, i);
    head.nodePosition = fvByte(nodePositions, i);
    // Without node ids the first method applies to the whole batch and methods needs only one
    // element; with them there is one method per row.
    head.method = fvByte(methods, withNodeIds ? i : 0);
    head.nodeId = withNodeIds && nodeIds ? nodeIds[i] : 0;
    (void)fvInsertElem(head, comps, n, values ? values + static_cast<size_t>(i) * n * comps : nullptr);
  }
  return 0;
}

// Node counterpart of mDbPutElemResults, with the same row-by-row layout of values. Rows refused
// by fvInsertNode, such as those for a node that does not exist, are skipped and the answer stays
// 0.
int mDbPutNodeResults(int32_t fieldId, int type, int count, int n, const int32_t* nodeIds, const float* values) {
  const int comps = mDbFieldValueCount(type);
  if (!comps) return DB_STS_FV_BAD_TYPE;
  if (count > 0 && !nodeIds) return DB_STS_REL_BAD_ARGUMENT;
  for (int i = 0; i < count; ++i)
    (void)fvInsertNode(fieldId, nodeIds[i], comps, n, values ? values + static_cast<size_t>(i) * n * comps : nullptr);
  return 0;
}

// ---- read ----------------------------------------------------------------------------

int mDbGetResults(int32_t fieldId, int type, int* count, int first, int last, int withNodeIds, int32_t* methods,
                  int32_t* elemIds, int32_t* faces, int32_t* edges, int32_t* nodePositions, int32_t* nodeIds,
                  float* values) {
  const int comps = mDbFieldValueCount(type);
  if (!comps) return DB_STS_FV_BAD_TYPE;
  if (!count || first < 0 || last < first) return DB_STS_REL_BAD_ARGUMENT;
  const int capacity = *count;
  *count = 0;
  const int ix = fvIndex(fvElemRel, "id");
  DbRelWalk walk;
  RecordKey rk;
  int st = dbRelWalkFirst(&walk, fvElemRel, ix, 1, &fieldId, nullptr, &rk);
  // Each output row takes just the requested range: first = 1, last = 2 and 3 components make 6
  // floats, so row r starts at float 6 * r. The caller's buffer must hold capacity times this
  // number.
  const int perRow = (last - first + 1) * comps;
  // Reading stops quietly at the capacity, so a full array may mean that more rows exist.
  // mDbCountFieldElemRows tells the size needed.
  while (st == 0 && *count < capacity) {
    const char* record = fvMap<const char>(rk, false);
    if (!record) return DB_STS_REL_BAD_ARGUMENT;
    FieldElemRow head;
    std::memcpy(&head, record, sizeof head);
    const int r = *count;
    if (elemIds) elemIds[r] = head.elemId;
    if (faces) faces[r] = head.face;
    if (edges) edges[r] = head.edge;
    if (nodePositions) nodePositions[r] = head.nodePosition;
    // Methods and node ids are delivered together or not at all; when withNodeIds is 0 both arrays
    // stay as the caller left them.
    if (withNodeIds) {
      if (nodeIds) nodeIds[r] = head.nodeId;
      if (methods) methods[r] = head.method;
    }
    if (values) fvCopyValues(record, fvElemHead, comps, first, last, values + static_cast<size_t>(r) * perRow);
    ++*count;
    st = dbRelWalkNext(&walk, nullptr, &rk);
  }
  return st == DB_STS_REL_NO_RECORD || st == 0 ? 0 : st;
}

// Reads one element's rows of a field, with only the first value of each row. It is stricter than
// mDbGetResults about both ends: no row at all and too many rows are reported as statuses.
int mDbGetElemResults(int32_t fieldId, int type, int* count, int32_t elemId, int32_t* methods, int32_t* faces,
                      int32_t* edges, int32_t* nodePositions, int32_t* nodeIds, float* values) {
  const int comps = mDbFieldValueCount(type);
  if (!comps) return DB_STS_FV_BAD_TYPE;
  if (!count) return DB_STS_REL_BAD_ARGUMENT;
  const int capacity = *count;
  *count = 0;
  const int32_t prefix[2] = {elemId, fieldId};
  DbRelWalk walk;
  RecordKey rk;
  int st = dbRelWalkFirst(&walk, fvElemRel, fvIndex(fvElemRel, "elem_id"), 2, prefix, nullptr, &rk);
  // An element with no row in this field returns the walk's no-record status here, not 0; *count
  // is already 0 by then.
  if (st) return st;
  while (st == 0) {
    // Checked only when another row is at hand: capacity 2 with two rows succeeds, with three it
    // returns the error after filling the first two, and *count is 2.
    if (*count >= capacity) return DB_STS_FV_TOO_MANY_ROWS;
    const char* record = fvMap<const char>(rk, false);
    if (!record) return DB_STS_REL_BAD_ARGUMENT;
    FieldElemRow head;
    std::memcpy(&head, record, sizeof head);
    const int r = *count;
    if (methods) methods[r] = head.method;
    if (faces) faces[r] = head.face;
    if (edges) edges[r] = head.edge;
    if (nodePositions) nodePositions[r] = head.nodePosition;
    if (nodeIds) nodeIds[r] = head.nodeId;
    if (values) fvCopyValues(record, fvElemHead, comps, 0, 0, values + static_cast<size_t>(r) * comps);
    ++*count;
    st = dbRelWalkNext(&walk, nullptr, &rk);
  }
  return st == DB_STS_REL_NO_RECORD ? 0 : st;
}

// Node-table counterpart of mDbGetResults, with the same capacity rule, the same packing of values
// first..last and the same 0 status for a field without rows.
int mDbGetResultsByKey(int32_t fieldId, int type, int* count, int first, int last, int32_t* nodeIds, float* values) {
  const int comps = mDbFieldValueCount(type);
  if (!comps) return DB_STS_FV_BAD_TYPE;
  if (!count || first < 0 || last < first) return DB_STS_REL_BAD_ARGUMENT;
  const int capacity = *count;
  *count = 0;
  DbRelWalk walk;
  RecordKey rk;
  int st = dbRelWalkFirst(&walk, fvNodeRel, fvIndex(fvNodeRel, "id"), 1, &fieldId, nullptr, &rk);
  const int perRow = (last - first + 1) * comps;
  while (st == 0 && *count < capacity) {
    const char* record = fvMap<const char>(rk, false);
    if (!record) return DB_STS_REL_BAD_ARGUMENT;
    FieldNodeRow head;
    std::memcpy(&head, record, sizeof head);
    const int r = *count;
    if (nodeIds) nodeIds[r] = head.nodeId;
    if (values) fvCopyValues(record, fvNodeHead, comps, first, last, values + static_cast<size_t>(r) * perRow);
    ++*count;
    st = dbRelWalkNext(&walk, nullptr, &rk);
  }
  return st == DB_STS_REL_NO_RECORD || st == 0 ? 0 : st;
}

// Looks up one node in one field with the full two-word id key and copies its first value. A
// missing row returns the no-record status, where the whole-field reader mDbGetResultsByKey would
// answer 0.
int mDbGetResultsByKeys(int32_t fieldId, int32_t nodeId, int type, int* count, float* values) {
  const int comps = mDbFieldValueCount(type);
  if (!comps) return DB_STS_FV_BAD_TYPE;
  if (!count) return DB_STS_REL_BAD_ARGUMENT;
  const int capacity = *count;
  *count = 0;
  const int32_t prefix[2] = {fieldId, nodeId};
  DbRelWalk walk;
  RecordKey rk;
  int st = dbRelWalkFirst(&walk, fvNodeRel, fvIndex(fvNodeRel, "id"), 2, prefix, nullptr, &rk);
  if (st) return st;
  while (st == 0 && *count < capacity) {
    const char* record = fvMap<const char>(rk, false);
    if (!record) return DB_STS_REL_BAD_ARGUMENT;
    if (values) fvCopyValues(record, fvNodeHead, comps, 0, 0, values + static_cast<size_t>(*count) * comps);
    ++*count;
    st = dbRelWalkNext(&walk, nullptr, &rk);
  }
  return st == DB_STS_REL_NO_RECORD || st == 0 ? 0 : st;
}

// ---- count and test ---------------------------------------------------------------------

int mDbCountFieldNodeRows(int32_t fieldId, int* count) { return fvCount(fvNodeRel, "id", 1, &fieldId, count, 0); }
int mDbCountFieldElemRows(int32_t fieldId, int* count) { return fvCount(fvElemRel, "id", 1, &fieldId, count, 0); }

// Element rows are counted only when the field has no node rows; the two are not added. A field
// with 5 node rows and 8 element rows answers 5.
int DbCountFieldValueRows(int32_t fieldId, int* count) {
  if (int st = mDbCountFieldNodeRows(fieldId, count)) return st;
  if (*count > 0) return 0;
  return mDbCountFieldElemRows(fieldId, count);
}

// Counts only the element rows whose method is 2, so it can be lower than mDbCountFieldElemRows
// for the same field.
int mDbCountResultRows(int32_t fieldId, int* count) { return fvCount(fvElemRel, "id", 1, &fieldId, count, 1); }

// Answers 1 or 0, not a number of rows: 1 as soon as a method 2 element row on this node is found.
// Field id 0 accepts rows of all fields, and a failed index search also reads as 0.
int mDbCountElemNodeResultRows(int32_t fieldId, int32_t nodeId) {
  std::vector<FvEntry> entries;
  if (fvCollect(fvElemRel, "elem_nid", 1, &nodeId, &entries) != 0) return 0;
  for (const FvEntry& e : entries) {
    const FieldElemRow* row = fvMap<const FieldElemRow>(e.record, false);
    if (row && row->method == 2 && (fieldId == 0 || row->fieldId == fieldId)) return 1;
  }
  return 0;
}

int mDbCountFieldNodeRowsOfNode(int32_t fieldId, int32_t nodeId, int* count) {
  const int32_t prefix[2] = {fieldId, nodeId};
  return fvCount(fvNodeRel, "id", 2, prefix, count, 0);
}

// The elem_id key starts with the element, so the prefix is {element, field}, the reverse of the
// argument order.
int mDbCountFieldElemRowsOfElem(int32_t fieldId, int32_t elemId, int* count) {
  const int32_t prefix[2] = {elemId, fieldId};
  return fvCount(fvElemRel, "elem_id", 2, prefix, count, 0);
}

// ---- walks ------------------------------------------------------------------------------

const FieldElemRow* mDbFirstFieldElemRow(int32_t fieldId) {
  return static_cast<const FieldElemRow*>(fvCursorStart(fvElemCursor, fvElemRel, fieldId));
}
const FieldElemRow* mDbNextFieldElemRow() { return static_cast<const FieldElemRow*>(fvCursorNext(fvElemCursor)); }
const FieldNodeRow* mDbFirstFieldNodeRow(int32_t fieldId) {
  return static_cast<const FieldNodeRow*>(fvCursorStart(fvNodeCursor, fvNodeRel, fieldId));
}
const FieldNodeRow* mDbNextFieldNodeRow() { return static_cast<const FieldNodeRow*>(fvCursorNext(fvNodeCursor)); }

// ---- change --------------------------------------------------------------------------------

int mDbRenumberFieldElem(int32_t oldElemId, int32_t newElemId) {
  if (oldElemId == newElemId) return 0;
  BTreeIndex* ix = fvIx(fvElemRel, "elem_id");
  if (!ix) return DB_STS_REL_BAD_ARGUMENT;
  std::vector<FvEntry> entries;
  if (int st = fvCollect(fvElemRel, "elem_id", 1, &oldElemId, &entries)) return st;
  for (const FvEntry& e : entries) {
    if (int st = bTreeDelete(ix, e.key)) return st;
    // Field and sequence are carried over: with element 7 becoming 9, key {7, 3, 12} is replaced
    // by {9, 3, 12} for the same record.
    const int32_t moved[3] = {newElemId, e.key[1], e.key[2]};
    if (int st = bTreeInsert(ix, moved, &e.record)) return st;
    FieldElemRow* row = fvMap<FieldElemRow>(e.record, true);
    if (!row) return DB_STS_REL_BAD_ARGUMENT;
    row->elemId = newElemId;
  }
  return 0;
}

// Changes the node of method 2 element rows. The node is part of the elem_nid key, so the entry is
// moved and the header field updated for each such row.
int mDbRenumberFieldElemNode(int32_t oldNodeId, int32_t newNodeId) {
  if (oldNodeId == newNodeId) return 0;
  BTreeIndex* ix = fvIx(fvElemRel, "elem_nid");
  if (!ix) return DB_STS_REL_BAD_ARGUMENT;
  std::vector<FvEntry> entries;
  if (int st = fvCollect(fvElemRel, "elem_nid", 1, &oldNodeId, &entries)) return st;
  for (const FvEntry& e : entries) {
    const FieldElemRow* seen = fvMap<const FieldElemRow>(e.record, false);
    if (!seen) return DB_STS_REL_BAD_ARGUMENT;
    // The index can also hold rows of other methods that carry a node id; those keep their old
    // node and their entry.
    if (seen->method != 2) continue;
    if (int st = bTreeDelete(ix, e.key)) return st;
    const int32_t moved[2] = {newNodeId, e.key[1]};
    if (int st = bTreeInsert(ix, moved, &e.record)) return st;
    FieldElemRow* row = fvMap<FieldElemRow>(e.record, true);
    if (!row) return DB_STS_REL_BAD_ARGUMENT;
    row->nodeId = newNodeId;
  }
  return 0;
}

// Rewrites where on the element each row lies after its nodes were replaced. Face, edge and node
// position are in none of the index keys, so the records can be changed in place without touching
// an index.
int mDbRemapFieldElemRows(int32_t elemId, const int32_t* oldNodeIds, const int32_t* newNodeIds) {
  std::vector<FvEntry> entries;
  if (int st = fvCollect(fvElemRel, "elem_id", 1, &elemId, &entries)) return st;
  for (const FvEntry& e : entries) {
    const FieldElemRow* seen = fvMap<const FieldElemRow>(e.record, false);
    if (!seen) return DB_STS_REL_BAD_ARGUMENT;
    // Three zeros mean that the row names no position on the element, so there is nothing to map.
    if (seen->face == 0 && seen->edge == 0 && seen->nodePosition == 0) continue;
    // Starting at 0 matters because the hook's answer is ignored: an output it does not set is
    // stored as 0.
    int face = 0, edge = 0, position = 0;
    (void)dbAttrHooks().equivMapElemPositions(elemId, oldNodeIds, newNodeIds, seen->face, seen->edge,
                                              seen->nodePosition, &face, &edge, &position);
    // Rows whose position does not change are not mapped for writing.
    if (face == seen->face && edge == seen->edge && position == seen->nodePosition) continue;
    FieldElemRow* row = fvMap<FieldElemRow>(e.record, true);
    if (!row) return DB_STS_REL_BAD_ARGUMENT;
    row->face = static_cast<uint8_t>(face);
    row->edge = static_cast<uint8_t>(edge);
    row->nodePosition = static_cast<uint8_t>(position);
  }
  return 0;
}

// Moves a node's rows to another node id. Both node-table keys contain the node, so two entries
// are replaced per row. Where the new node already has a row in the field, that row wins: with
// field 3 on nodes 7 and 9, renumbering 7 to 9 frees the row of 7 and keeps the values of 9.
int mDbRenumberFieldNode(int32_t oldNodeId, int32_t newNodeId) {
  if (oldNodeId == newNodeId) return 0;
  BTreeIndex* ids = fvIx(fvNodeRel, "id");
  BTreeIndex* nodes = fvIx(fvNodeRel, "node_id");
  if (!ids || !nodes) return DB_STS_REL_BAD_ARGUMENT;
  std::vector<FvEntry> entries;
  if (int st = fvCollect(fvNodeRel, "node_id", 1, &oldNodeId, &entries)) return st;
  for (const FvEntry& e : entries) {
    const int32_t fieldId = e.key[1];
    if (int st = bTreeDelete(nodes, e.key)) return st;
    const int32_t oldId[2] = {fieldId, oldNodeId};
    // Both old entries are gone before the insert is tried, so if the record has to be freed
    // below, neither index still points to it.
    if (int st = bTreeDelete(ids, oldId)) return st;
    const int32_t newId[2] = {fieldId, newNodeId};
    if (bTreeInsert(ids, newId, &e.record) != 0) {
      // The new node already has a row of this field: drop the moved one.
      --dbRel(fvNodeRel)->recordCount;
      if (int st = dbFree(DB_HEAP_ENTITY, e.record)) return st;
      continue;
    }
    const int32_t newNode[2] = {newNodeId, fieldId};
    if (int st = bTreeInsert(nodes, newNode, &e.record)) return st;
    FieldNodeRow* row = fvMap<FieldNodeRow>(e.record, true);
    if (!row) return DB_STS_REL_BAD_ARGUMENT;
    row->nodeId = newNodeId;
  }
  return 0;
}

// Updates or adds one value per row. An existing row is recognised by element, field, face, edge
// and node position; method and node are not compared. With keepExisting a found row is left
// alone, while missing ones are still added. An error ends the loop, and rows handled before it
// stay changed.
int mDbReplaceElemResults(int32_t fieldId, int type, int rowCount, int keepExisting, const int32_t* methods,
                          int32_t* sequenceCounter, const int32_t* elemIds, const int32_t* faces, const int32_t* edges,
                          const int32_t* nodePositions, const int32_t* nodeIds, const float* values,
                          int* rowsInserted) {
  const int comps = mDbFieldValueCount(type);
  if (!comps) return DB_STS_FV_BAD_TYPE;
  if (rowCount <= 0) return 0;
  if (!methods || !sequenceCounter || !elemIds) return DB_STS_REL_BAD_ARGUMENT;
  BTreeIndex* nids = fvIx(fvElemRel, "elem_nid");
  // Stands in for the caller's values when none are given, so a new or replaced row then holds
  // zeros.
  const std::vector<float> zeros(static_cast<size_t>(comps), 0.0f);
  for (int i = 0; i < rowCount; ++i) {
    const int method = methods[i] & 0xFF;
    // Method 2 is accepted only for type 1, the type with 3 components. The check is made row by
    // row, not for the whole batch beforehand.
    if (!(method == 0 || method == 1 || (method == 2 && type == 1))) return DB_STS_FV_BAD_METHOD;
    const uint8_t face = fvByte(faces, i), edge = fvByte(edges, i), pos = fvByte(nodePositions, i);
    const int32_t nodeId = method == 2 && nodeIds ? nodeIds[i] : 0;
    const float* value = values ? values + static_cast<size_t>(i) * comps : zeros.data();
    const int32_t prefix[2] = {elemIds[i], fieldId};
    std::vector<FvEntry> rows;
    if (int st = fvCollect(fvElemRel, "elem_id", 2, prefix, &rows)) return st;
    RecordKey found{0, 0};
    bool exists = false;
    for (const FvEntry& e : rows) {
      const FieldElemRow* row = fvMap<const FieldElemRow>(e.record, false);
      if (row && row->face == face && row->edge == edge && row->nodePosition == pos) {
        found = e.record;
        exists = true;
        break;
      }
    }
    if (!exists) {
      FieldElemRow head{fieldId, ++*sequenceCounter, elemIds[i], face, edge, pos, static_cast<uint8_t>(method), nodeId};
      if (int st = fvInsertElem(head, comps, 1, value)) return st;
      // Only incremented, so the caller must set the counter to 0 first; it can then be summed
      // over several calls.
      if (rowsInserted) ++*rowsInserted;
      continue;
    }
    if (keepExisting) continue;
    // An existing row does not pass through fvInsertElem, so the node is checked here, before the
    // record or its index entry is changed.
    if (method == 2 && !fvExists(DB_REL_NODE, nodeId)) return DB_STS_FV_NO_NODE;
    char* record = fvMap<char>(found, true);
    if (!record) return DB_STS_REL_BAD_ARGUMENT;
    FieldElemRow head;
    std::memcpy(&head, record, sizeof head);
    // The old entry is found by the old node id, so it must be removed before head.nodeId is
    // overwritten.
    if (head.nodeId != 0) {
      const int32_t old[2] = {head.nodeId, head.sequence};
      (void)bTreeDelete(nids, old);
    }
    const int32_t room = fvRecordBytes(record) - fvElemHead;
    // Writes no more than the record has room for: 3 components need 12 bytes, but a 28-byte body
    // leaves 28 - 20 = 8, so 8 are written. Further values stored in the row are not touched.
    const int32_t bytes = 4 * comps < room ? 4 * comps : (room > 0 ? room : 0);
    // A method 2 row holds a node instead of numbers, so its first value is cleared and the node
    // is indexed. The other methods store the value and drop the node, which keeps elem_nid free
    // of rows with node 0.
    if (method == 2) {
      std::memset(record + fvElemHead, 0, static_cast<size_t>(bytes));
      head.nodeId = nodeId;
      const int32_t nid[2] = {nodeId, head.sequence};
      if (int st = bTreeInsert(nids, nid, &found)) return st;
    } else {
      std::memcpy(record + fvElemHead, value, static_cast<size_t>(bytes));
      head.nodeId = 0;
    }
    head.method = static_cast<uint8_t>(method);
    // The header goes back with its field, sequence and element unchanged, so the id and elem_id
    // entries remain valid.
    std::memcpy(record, &head, sizeof head);
  }
  return 0;
}

// Writes the first value of each listed node's row and adds the rows that are missing. Unlike
// mDbReplaceElemResults it demands values when count is positive. rowsInserted, if given, is only
// incremented.
int mDbUpdateNodeResults(int32_t fieldId, int type, int count, int keepExisting, const int32_t* nodeIds,
                         const float* values, int* rowsInserted) {
  const int comps = mDbFieldValueCount(type);
  if (!comps) return DB_STS_FV_BAD_TYPE;
  if (count > 0 && (!nodeIds || !values)) return DB_STS_REL_BAD_ARGUMENT;
  BTreeIndex* ids = fvIx(fvNodeRel, "id");
  for (int i = 0; i < count; ++i) {
    const float* value = values + static_cast<size_t>(i) * comps;
    const int32_t key[2] = {fieldId, nodeIds[i]};
    RecordKey rk{0, 0};
    if (bTreeFetch(ids, key, &rk) != 0) {
      if (int st = fvInsertNode(fieldId, nodeIds[i], comps, 1, value)) return st;
      if (rowsInserted) ++*rowsInserted;
      continue;
    }
    if (keepExisting) continue;
    char* record = fvMap<char>(rk, true);
    if (!record) return DB_STS_REL_BAD_ARGUMENT;
    const int32_t room = fvRecordBytes(record) - fvNodeHead;
    // Same limit as for element rows, here behind the 8-byte header; a record with no room for
    // values gets 0 bytes.
    const int32_t bytes = 4 * comps < room ? 4 * comps : (room > 0 ? room : 0);
    std::memcpy(record + fvNodeHead, value, static_cast<size_t>(bytes));
  }
  return 0;
}

// ---- delete -------------------------------------------------------------------------------

int mDbDeleteFieldElemRows(int32_t fieldId) {
  // Only the first word selects rows, as the prefix length 1 says. The unused words of the key are
  // filled with INT_MIN, the lowest value they can hold; the deletes below do the same.
  const int32_t key[2] = {fieldId, INT_MIN};
  return dbRelDeleteRowsLenient(fvElemRel, fvIndex(fvElemRel, "id"), 1, key);
}

int mDbDeleteFieldNodeRows(int32_t fieldId) {
  const int32_t key[2] = {fieldId, INT_MIN};
  return dbRelDeleteRowsStrict(fvNodeRel, fvIndex(fvNodeRel, "id"), 1, key);
}

int mDbDeleteElemFieldRows(int32_t elemId) {
  const int32_t key[3] = {elemId, INT_MIN, INT_MIN};
  return dbRelDeleteRowsLenient(fvElemRel, fvIndex(fvElemRel, "elem_id"), 1, key);
}

int mDbDeleteFieldElemRowsOfElem(int32_t fieldId, int32_t elemId) {
  const int32_t key[3] = {elemId, fieldId, INT_MIN};
  return dbRelDeleteRowsLenient(fvElemRel, fvIndex(fvElemRel, "elem_id"), 2, key);
}

int mDbDeleteNodeFieldRows(int32_t nodeId) {
  const int32_t key[2] = {nodeId, INT_MIN};
  return dbRelDeleteRowsStrict(fvNodeRel, fvIndex(fvNodeRel, "node_id"), 1, key);
}

// Removes the element rows indexed under a node, whatever their method. Having none is normal and
// answers 0, whereas the other deletes hand on the status they get.
int mDbDeleteElemNodeFieldRows(int32_t nodeId) {
  const int32_t key[2] = {nodeId, INT_MIN};
  int st = dbRelDeleteRowsLenient(fvElemRel, fvIndex(fvElemRel, "elem_nid"), 1, key);
  return st == DB_STS_REL_NO_RECORD ? 0 : st;
}

// ---- dumps ----------------------------------------------------------------------------------

int mDbDumpResults(int32_t fieldId) {
  std::printf("\t\t\t\tDump of fem_res_elem table\n");
  std::printf("   ID  SeqNmbr ElemID  Face Edge NodePos Meth NodeID\n");
  for (const FieldElemRow* row = mDbFirstFieldElemRow(fieldId); row; row = mDbNextFieldElemRow()) {
    std::printf("%6d %5d %6d %5d %5d %5d %5d %6d\n\t ", row->fieldId, row->sequence, row->elemId, row->face, row->edge,
                row->nodePosition, row->method, row->nodeId);
    float v = 0.0f;
    // Passes the mapped row itself because fvCopyValues reads the length in front of it. One
    // component is asked for, so a row shows only its first float whatever the field type.
    fvCopyValues(reinterpret_cast<const char*>(row), fvElemHead, 1, 0, 0, &v);
    std::printf(" %11.3e\n", static_cast<double>(v));
  }
  return 0;
}

int mDbDumpElemNodeResults(int32_t fieldId) {
  std::printf("\t\tDump of fem_res_node table\n");
  std::printf("  ID    Node ID                            Values\n");
  for (const FieldNodeRow* row = mDbFirstFieldNodeRow(fieldId); row; row = mDbNextFieldNodeRow()) {
    std::printf("%6d %6d", row->fieldId, row->nodeId);
    float v = 0.0f;
    fvCopyValues(reinterpret_cast<const char*>(row), fvNodeHead, 1, 0, 0, &v);
    std::printf(" %11.3e\n", static_cast<double>(v));
  }
  return 0;
}

// ---- single-value forms ------------------------------------------------------------------------

int mDbInsertFieldElemRow1(int type, const void* rowImage) {
  if (!rowImage) return DB_STS_REL_BAD_ARGUMENT;
  FieldElemRow head;
  std::memcpy(&head, rowImage, sizeof head);
  const int comps = mDbFieldValueCount(type);
  // An unknown type still gets room for one float, so the image must be at least 24 bytes long
  // even then; the insert below refuses the type.
  std::vector<float> v(static_cast<size_t>(comps > 0 ? comps : 1));
  std::memcpy(v.data(), static_cast<const char*>(rowImage) + fvElemHead, 4 * v.size());
  return mDbInsertFieldElemRow(type, 1, &head, v.data());
}

// The same for a node row, with the value behind an 8-byte header: 8 + 12 = 20 bytes for 3
// components.
int mDbInsertFieldNodeRow1(int type, const void* rowImage) {
  if (!rowImage) return DB_STS_REL_BAD_ARGUMENT;
  FieldNodeRow head;
  std::memcpy(&head, rowImage, sizeof head);
  const int comps = mDbFieldValueCount(type);
  std::vector<float> v(static_cast<size_t>(comps > 0 ? comps : 1));
  std::memcpy(v.data(), static_cast<const char*>(rowImage) + fvNodeHead, 4 * v.size());
  return mDbInsertFieldNodeRow(type, 1, &head, v.data());
}

int mDbPutElemResults1(int32_t fieldId, int type, int rowCount, int withNodeIds, const int32_t* methods,
                       int32_t* sequenceCounter, const int32_t* elemIds, const int32_t* faces, const int32_t* edges,
                       const int32_t* nodePositions, const int32_t* nodeIds, const float* values) {
  return mDbPutElemResults(fieldId, type, rowCount, 1, withNodeIds, methods, sequenceCounter, elemIds, faces, edges,
                           nodePositions, nodeIds, values);
}

int mDbPutNodeResults1(int32_t fieldId, int type, int count, const int32_t* nodeIds, const float* values) {
  return mDbPutNodeResults(fieldId, type, count, 1, nodeIds, values);
}

int mDbGetResults1(int32_t fieldId, int type, int* count, int withNodeIds, int32_t* methods, int32_t* elemIds,
                   int32_t* faces, int32_t* edges, int32_t* nodePositions, int32_t* nodeIds, float* values) {
  // The range 0..0 picks the first value of each row, so row r starts at r times the component
  // count in values.
  return mDbGetResults(fieldId, type, count, 0, 0, withNodeIds, methods, elemIds, faces, edges, nodePositions, nodeIds,
                       values);
}

int mDbGetResultsByKey1(int32_t fieldId, int type, int* count, int32_t* nodeIds, float* values) {
  return mDbGetResultsByKey(fieldId, type, count, 0, 0, nodeIds, values);
}
