// Entry points over the results tables.
#include "db/results/resaccess/resentry.h"

#include "db/fa/lc/dblcquery.h"
#include "db/fem/conn/dbconn.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbsubcase.h"
#include "db/util/dbresdisp.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"

namespace {

// Room of the scratch buffers of the by-reference look-ups: more than any
// stored title, name or label.
constexpr int kResEntryScratch = 4096;

// The element table is asked first and the connector look-up runs only when that gives no record,
// so elemental results can be stored for both kinds of entity. A failing status from mDbGetElement
// is not passed on; it just leads to the second question.
int resEntryElementStatus(int elementId) {
  const DbElemRecord* record = nullptr;
  if (mDbGetElement(elementId, &record) == 0 && record) return 0;
  // Only an answer of exactly 1 counts as found, so any other return value ends as
  // DB_STS_RESULTS_NO_ELEMENT.
  return DbConnectorExists(elementId) == 1 ? 0 : DB_STS_RESULTS_NO_ELEMENT;
}

// The id held by the node's record, or -1 when the node is not in the table.
int resEntryNodeId(int nodeId) {
  // Starts at null so that a look-up which reports success without setting an address is still
  // caught by the test below.
  void* address = nullptr;
  if (DbMemGetRecordById(nodeId, &address) != 0 || !address) return -1;
  // Callers store this id from the record instead of the number they were given, and they take any
  // negative result as "no such node".
  return static_cast<const DbNodeRecord*>(address)->id;
}

// The bulk read of one class into the caller's arrays, then the sort by
// entity.
int resEntryRead(const DbIdArray* filter, int resultClass, int resultCaseId, int resultTypeId, int layerId,
                 int capacity, int* count, int* ids, int* positionIds, int* cids, int* cidTypes, float* values) {
  // The initialisers follow the field order of ResDataArrays. The first four are all int pointers,
  // so swapping two of them would still compile and would mix up ids, positions and coordinate
  // ids. Null pointers passed for the optional arrays go through unchanged.
  ResDataArrays arrays{ids, positionIds, cids, cidTypes, values};
  // The bulk read takes case, type, class, while this function takes class first; all are plain
  // ints, so the compiler would not notice a mix-up. The early return also protects the sort: with
  // room for 100 entries and 250 matches, *count is 250 and the status is 13000093, and sorting
  // 250 entries would run past the caller's arrays.
  if (int st = DbBulkGetResData(filter, resultCaseId, resultTypeId, resultClass, layerId, capacity, count, &arrays))
    return st;
  // The component count tells the sort how many floats belong to one entry, so that they move
  // together with its id. For class 23 entry i owns values[3 * i] to values[3 * i + 2].
  return DbSortResData(&arrays, *count, ResultClassComponents(resultClass));
}

// Runs a look-up that writes a text into a scratch buffer and copies the
// text into the caller's blank-padded field.
template <class Lookup>
int resEntryTextOut(char* field, const int* length, Lookup lookup) {
  // The look-ups are given no length, so they write into this larger buffer and never directly
  // into the caller's field, which may be shorter. When the allocation fails the field is left
  // untouched.
  char* scratch = static_cast<char*>(MEM_ALLOC(MEM_APPL_BLT, kResEntryScratch));
  if (!scratch) return DB_STS_RESULTS_SORT_NO_MEMORY;
  // A look-up that fails before writing anything then leaves an empty text, not uninitialised
  // memory, for the copy below.
  scratch[0] = '\0';
  const int st = lookup(scratch);
  // The copy runs whatever the look-up's status was, so the field is filled on failure too;
  // callers must go by the returned status, not by the field's content.
  StrCToFort(*length, scratch, field);
  MEM_FREE(MEM_APPL_BLT, scratch);
  return st;
}

// Runs a look-up on the text of a blank-padded field.
template <class Lookup>
int resEntryTextIn(const char* field, const int* length, Lookup lookup) {
  // A negative length is treated as zero, which keeps the allocation size valid: at least the one
  // byte for the terminator. A field of 8 characters gets 9 bytes.
  const int n = *length > 0 ? *length : 0;
  char* scratch = static_cast<char*>(MEM_ALLOC(MEM_APPL_BLT, static_cast<unsigned>(n + 1)));
  if (!scratch) return DB_STS_RESULTS_SORT_NO_MEMORY;
  // The caller's field carries no terminator, so its length is the only bound on the read. The
  // look-up needs a terminated string and therefore works on this copy.
  StrFortToC(n, n, field, scratch);
  const int st = lookup(scratch);
  MEM_FREE(MEM_APPL_BLT, scratch);
  return st;
}

}  // namespace

// The element is checked once for the whole group, before anything is buffered. Layer and position
// are narrowed to 16 bits on the way to the writer, so both must lie within -32768 to 32767.
int DbPutResTypesElemScalar(int count, const int* resultTypeIds, int resultCaseId, int positionId, int layerId,
                            int elementId, const float* values) {
  // This comes before the element check, so an empty group returns 0 even for an element that does
  // not exist.
  if (count <= 0) return 0;
  if (int st = resEntryElementStatus(elementId)) return st;
  // The loop stops at the first failing writer. Values already handed over for earlier result
  // types are not taken back, so a nonzero status can mean that part of the group was accepted.
  for (int i = 0; i < count; ++i)
    if (int st = ResultsDataBulkAddElemScalar(resultTypeIds[i], resultCaseId, static_cast<std::int16_t>(layerId),
                                              static_cast<std::int16_t>(positionId), elementId, values[i]))
      return st;
  return 0;
}

// The coordinate type comes before the coordinate id in this parameter list, but the writer takes
// the id first; the call in the loop swaps them.
int DbPutResTypesElemVector(int count, const int* resultTypeIds, int resultCaseId, int positionId, int layerId,
                            int elementId, const int* cidTypes, const int* cids, const float* vectors) {
  if (count <= 0) return 0;
  if (int st = resEntryElementStatus(elementId)) return st;
  // Vectors lie one after another, three floats each: result type 2 takes vectors[6] to
  // vectors[8].
  for (int i = 0; i < count; ++i)
    if (int st = ResultsDataBulkAddElemVector(resultTypeIds[i], resultCaseId, static_cast<std::int16_t>(layerId),
                                              static_cast<std::int16_t>(positionId), elementId, cids[i],
                                              static_cast<std::int8_t>(cidTypes[i]), vectors + 3 * i))
      return st;
  return 0;
}

int DbPutResTypesElemTensor(int count, const int* resultTypeIds, int resultCaseId, int positionId, int layerId,
                            int elementId, const int* cidTypes, const int* cids, const float* tensors) {
  if (count <= 0) return 0;
  if (int st = resEntryElementStatus(elementId)) return st;
  // Each tensor takes six floats, so result type 2 reads tensors[12] to tensors[17].
  for (int i = 0; i < count; ++i)
    if (int st = ResultsDataBulkAddElemTensor(resultTypeIds[i], resultCaseId, static_cast<std::int16_t>(layerId),
                                              static_cast<std::int16_t>(positionId), elementId, cids[i],
                                              static_cast<std::int8_t>(cidTypes[i]), tensors + 6 * i))
      return st;
  return 0;
}

// Works like the elemental form but without a position, since a nodal entry is identified by node
// and layer alone within its result type and case.
int DbPutResTypesNodalScalar(int count, const int* resultTypeIds, int resultCaseId, int layerId, int nodeId,
                             const float* values) {
  if (count <= 0) return 0;
  // One table look-up serves the whole group; the id found here goes into each entry.
  const int id = resEntryNodeId(nodeId);
  if (id < 0) return DB_STS_RESULTS_NO_NODE;
  for (int i = 0; i < count; ++i)
    if (int st = ResultsDataBulkAddNodalScalar(resultTypeIds[i], resultCaseId, static_cast<std::int16_t>(layerId), id,
                                               values[i]))
      return st;
  return 0;
}

int DbPutResTypesNodalVector(int count, const int* resultTypeIds, int resultCaseId, int layerId, int nodeId,
                             const int* cidTypes, const int* cids, const float* vectors) {
  if (count <= 0) return 0;
  const int id = resEntryNodeId(nodeId);
  if (id < 0) return DB_STS_RESULTS_NO_NODE;
  // As in the elemental form, earlier entries stay accepted when a later one fails, and cids and
  // cidTypes need one item per result type.
  for (int i = 0; i < count; ++i)
    if (int st = ResultsDataBulkAddNodalVector(resultTypeIds[i], resultCaseId, static_cast<std::int16_t>(layerId), id,
                                               cids[i], static_cast<std::int8_t>(cidTypes[i]), vectors + 3 * i))
      return st;
  return 0;
}

int DbPutResTypesNodalTensor(int count, const int* resultTypeIds, int resultCaseId, int layerId, int nodeId,
                             const int* cidTypes, const int* cids, const float* tensors) {
  if (count <= 0) return 0;
  const int id = resEntryNodeId(nodeId);
  if (id < 0) return DB_STS_RESULTS_NO_NODE;
  for (int i = 0; i < count; ++i)
    if (int st = ResultsDataBulkAddNodalTensor(resultTypeIds[i], resultCaseId, static_cast<std::int16_t>(layerId), id,
                                               cids[i], static_cast<std::int8_t>(cidTypes[i]), tensors + 6 * i))
      return st;
  return 0;
}

// Reads nodal tensors, class 26. There is no position array to fill, hence the null. The values
// array needs six floats per entry of capacity, so a capacity of 100 needs 600 floats.
int ResListGetValues(const DbIdArray* filter, int resultCaseId, int resultTypeId, int layerId, int capacity, int* count,
                     int* ids, int* cids, int* cidTypes, float* values) {
  return resEntryRead(filter, 26, resultCaseId, resultTypeId, layerId, capacity, count, ids, nullptr, cids, cidTypes,
                      values);
}
// A null filter selects every id; the other "All" forms below rely on the same rule.
int ResListGetAllValues(int resultCaseId, int resultTypeId, int layerId, int capacity, int* count, int* ids, int* cids,
                        int* cidTypes, float* values) {
  return ResListGetValues(nullptr, resultCaseId, resultTypeId, layerId, capacity, count, ids, cids, cidTypes, values);
}
int ResListGetNodalVectorValues(const DbIdArray* filter, int resultCaseId, int resultTypeId, int layerId, int capacity,
                                int* count, int* ids, int* cids, int* cidTypes, float* values) {
  return resEntryRead(filter, 23, resultCaseId, resultTypeId, layerId, capacity, count, ids, nullptr, cids, cidTypes,
                      values);
}
int ResListGetAllNodalVectorValues(int resultCaseId, int resultTypeId, int layerId, int capacity, int* count, int* ids,
                                   int* cids, int* cidTypes, float* values) {
  return ResListGetNodalVectorValues(nullptr, resultCaseId, resultTypeId, layerId, capacity, count, ids, cids, cidTypes,
                                     values);
}
// Scalars have no coordinate system, so both coordinate arrays are null along with the positions,
// and values holds one float per entry.
int ResListGetNodalScalarValues(const DbIdArray* filter, int resultCaseId, int resultTypeId, int layerId, int capacity,
                                int* count, int* ids, float* values) {
  return resEntryRead(filter, 21, resultCaseId, resultTypeId, layerId, capacity, count, ids, nullptr, nullptr, nullptr,
                      values);
}
int ResListGetAllNodalScalarValues(int resultCaseId, int resultTypeId, int layerId, int capacity, int* count, int* ids,
                                   float* values) {
  return ResListGetNodalScalarValues(nullptr, resultCaseId, resultTypeId, layerId, capacity, count, ids, values);
}
// One element can have entries at several positions. They share an id, so positionIds is what
// tells them apart, and it serves as the second sort key.
int ResListGetElemTensorValues(const DbIdArray* filter, int resultCaseId, int resultTypeId, int layerId, int capacity,
                               int* count, int* ids, int* positionIds, int* cids, int* cidTypes, float* values) {
  return resEntryRead(filter, 16, resultCaseId, resultTypeId, layerId, capacity, count, ids, positionIds, cids,
                      cidTypes, values);
}
int ResListGetAllElemTensorValues(int resultCaseId, int resultTypeId, int layerId, int capacity, int* count, int* ids,
                                  int* positionIds, int* cids, int* cidTypes, float* values) {
  return ResListGetElemTensorValues(nullptr, resultCaseId, resultTypeId, layerId, capacity, count, ids, positionIds,
                                    cids, cidTypes, values);
}
int ResListGetElemVectorValues(const DbIdArray* filter, int resultCaseId, int resultTypeId, int layerId, int capacity,
                               int* count, int* ids, int* positionIds, int* cids, int* cidTypes, float* values) {
  return resEntryRead(filter, 13, resultCaseId, resultTypeId, layerId, capacity, count, ids, positionIds, cids,
                      cidTypes, values);
}
int ResListGetAllElemVectorValues(int resultCaseId, int resultTypeId, int layerId, int capacity, int* count, int* ids,
                                  int* positionIds, int* cids, int* cidTypes, float* values) {
  return ResListGetElemVectorValues(nullptr, resultCaseId, resultTypeId, layerId, capacity, count, ids, positionIds,
                                    cids, cidTypes, values);
}
int ResListGetElemScalarValues(const DbIdArray* filter, int resultCaseId, int resultTypeId, int layerId, int capacity,
                               int* count, int* ids, int* positionIds, float* values) {
  return resEntryRead(filter, 11, resultCaseId, resultTypeId, layerId, capacity, count, ids, positionIds, nullptr,
                      nullptr, values);
}
int ResListGetAllElemScalarValues(int resultCaseId, int resultTypeId, int layerId, int capacity, int* count, int* ids,
                                  int* positionIds, float* values) {
  return ResListGetElemScalarValues(nullptr, resultCaseId, resultTypeId, layerId, capacity, count, ids, positionIds,
                                    values);
}

// The lambda captures by reference, which is sound because resEntryTextOut runs it before
// returning. The ids are read through their pointers only at that point, after the scratch buffer
// has been obtained.
int DBGETSUBCASETITLE(const int* loadCaseId, const int* resultCaseId, char* title, const int* titleLength) {
  return resEntryTextOut(title, titleLength, [&](char* s) { return DbGetSubcaseTitle(*loadCaseId, *resultCaseId, s); });
}
int DBGETLOADCASETITLE(const int* loadCaseId, char* title, const int* titleLength) {
  return resEntryTextOut(title, titleLength, [&](char* s) { return DbGetLoadCaseTitle(*loadCaseId, s); });
}
int DBGETPRIRESLABEL(const int* primaryId, char* label, const int* labelLength) {
  return resEntryTextOut(label, labelLength, [&](char* s) { return DbGetPriResLabel(*primaryId, s); });
}
int DBGETSECRESLABEL(const int* primaryId, const int* secondaryId, char* label, const int* labelLength) {
  return resEntryTextOut(label, labelLength, [&](char* s) { return DbGetSecResLabel(*primaryId, *secondaryId, s); });
}
// The look-up writes the id straight through the caller's pointer; only the name passes through a
// scratch copy. If that copy cannot be allocated, the look-up never runs and *loadCaseId keeps its
// old value.
int DBGETLOADCASEID(const char* name, const int* nameLength, int* loadCaseId) {
  return resEntryTextIn(name, nameLength, [&](const char* s) { return DbGetLoadCaseId(s, loadCaseId); });
}
int DBGETSUBCASEID(const int* loadCaseId, const char* title, const int* titleLength, int* resultCaseId) {
  return resEntryTextIn(title, titleLength,
                        [&](const char* s) { return DbGetSubcaseId(*loadCaseId, s, resultCaseId); });
}
int DBGETPRIRESID(const char* label, const int* labelLength, int* primaryId) {
  return resEntryTextIn(label, labelLength, [&](const char* s) { return DbGetPriResId(s, primaryId); });
}
// The secondary label is looked up under the given primary id, so the caller needs that id first,
// for example from DBGETPRIRESID.
int DBGETSECRESID(const int* primaryId, const char* label, const int* labelLength, int* secondaryId) {
  return resEntryTextIn(label, labelLength, [&](const char* s) { return DbGetSecResId(*primaryId, s, secondaryId); });
}
