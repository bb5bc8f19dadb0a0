/*
 * Fetches result values for a list of entity ids and unpacks them into the caller's arrays.
 * DraStvGetListResults selects the database, orders the ids and hands over to the nodal,
 * grid-point-force or element reader by result location. A reader finds the datablocks through the
 * result index, installs the selects, opens a keyed read and stores record after record. The
 * caller's `idCount` and `ids` hold the request on entry and the answer on return, so the keys are
 * built before the first record is stored. The keyed read has no handle, so lrReadRecords must
 * follow a successful open to close it.
 */
#include "results/DirectAccess/stvlistresults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "results/DirectAccess/drablocks.h"
#include "results/DirectAccess/draerror.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvelemresmap.h"
#include "results/DirectAccess/stvmerge.h"
#include "results/DirectAccess/stvmodel.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvquery.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvtrace.h"

namespace {

// Stations in a type 2 record, used or not; a station is a distance followed by its components.
constexpr int kLrStations = 11;
// Size of the position array in the element reader; collectors with more positions are passed
// over.
constexpr int kLrPositionIds = 1024;
// A distance whose magnitude is below this counts as station zero.
constexpr float kLrStationZero = 0.0001f;
constexpr char kLrRoutine[] = "DraStvGetListResults";

// Reads the word's bits as a float; copying the bytes avoids a pointer cast that would break the
// aliasing rules.
float lrReal(int word) {
  float r;
  std::memcpy(&r, &word, sizeof r);
  return r;
}

// Inverse of lrReal, used to put rearranged station values back into a record.
int lrWord(float r) {
  int w;
  std::memcpy(&w, &r, sizeof w);
  return w;
}

// The datablocks of the result's index locations, each beside the location
// that names its ident.
struct LrSites {
  // The two lists run in parallel: `entries[i]` is the datablock of `list[i]`.
  std::vector<DraStvDatablock*> entries;
  std::vector<DraStvIndexLocation> list;
};

// Steps 1 to 4 of every reader: the index entry of the result, its output
// datablocks and the RES_DEF rows whose texts are installed.
struct LrRequest {
  int loadCaseId = 0;
  int designIteration = 0;
  int section = 0;
  LrSites sites;
  std::vector<int> queryKeys;
};

// Fills the request in the order its parts depend on each other. Positive statuses are passed on
// by the readers, while -1 marks a failed allocation.
int lrPrepare(const DraListResultsData& b, LrRequest* q) {
  DraStvGetResultCaseKeys(b.resultCaseId, &q->loadCaseId, &q->designIteration);
  const std::vector<DraStvIndexLocation>* locations = nullptr;
  if (const int rc =
          DraStvFindResultIndex(q->loadCaseId, q->designIteration, b.resultTypeId, b.layerPositionId, &locations);
      rc != 0)
    return rc;
  std::vector<int> tableIds;
  std::vector<DraStvDatablock*> found;
  try {
    for (const DraStvIndexLocation& l : *locations) tableIds.push_back(l.datablock);
    if (DraStvCollectByTableId(tableIds, &found) != 0) return 1;
    // Makes one entry per location, so a datablock named by two locations appears twice, each time
    // beside its own ident. Locations without a collected datablock drop out.
    for (const DraStvIndexLocation& l : *locations)
      for (DraStvDatablock* r : found)
        if (r->tableId == l.datablock) {
          q->sites.entries.push_back(r);
          q->sites.list.push_back(l);
          break;
        }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (q->sites.entries.empty()) return 1;
  const std::vector<DraStvDataKey>* keys = nullptr;
  // Several data keys may share a RES_DEF row; it is queried once, in first-seen order. If the
  // lookup fails, the row list stays empty and preparation goes on.
  if (DraStvGetResultTypeDataKeys(b.resultTypeId, b.layerPositionId, &keys) == 0)
    for (const DraStvDataKey& k : *keys)
      if (std::find(q->queryKeys.begin(), q->queryKeys.end(), k.resDefRow) == q->queryKeys.end())
        q->queryKeys.push_back(k.resDefRow);
  // The index lookup above needs the load case of the result case. Only afterwards may the section
  // lookup replace it with the one used for the keyed read.
  int loadCase = q->loadCaseId;
  DraStvGetResultCaseSection(0, b.resultCaseId, &loadCase, &q->section);
  q->loadCaseId = loadCase;
  return 0;
}

// Answer of a record handler that ends the reading with the ids stored so
// far: the caller's arrays are full or the record is shorter than its
// layout.
constexpr int kLrStop = -1;

// Reads the records of an opened keyed read: `take` gets each record and
// its length and answers non-zero to stop with that status. The keyed read
// is closed in every case; its status is the reader's when `take` did not
// fail.
template <class Take>
int lrReadRecords(Take take) {
  // One buffer serves all records, so a handler must copy what it wants to keep.
  int record[DRA_STV_RECORD_WORDS];
  int status = 0;
  for (;;) {
    const int next = DraStvKeyedNext();
    if (next == DRA_STV_NO_MORE_DATA) break;
    if (next != 0) {
      status = next;
      break;
    }
    const int words = DraStvKeyedRecordSize();
    if (words > DRA_STV_RECORD_WORDS) {
      // The ids stored so far stay; the record is an error, not the end.
      DraReportError(kLrRoutine, 4);
      status = DRA_STV_RECORD_TOO_LONG;
      break;
    }
    // An empty record is passed over; it does not end the read.
    if (words < 1) continue;
    // Only the words of this record are cleared. Words behind it may stem from a longer one
    // before, which is why handlers compare their layout with `words`.
    std::memset(record, 0, sizeof(int) * static_cast<size_t>(words));
    if (const int rc = DraStvKeyedRead(record); rc != 0) {
      status = rc;
      break;
    }
    // kLrStop ends the read as a success, keeping what was stored; other non-zero answers become
    // the status.
    if (const int rc = take(record, words); rc != 0) {
      status = rc == kLrStop ? 0 : rc;
      break;
    }
  }
  // The loop is left only through breaks, so the close is reached after errors too. An earlier
  // error outranks the status of the close.
  const int closed = DraStvKeyedClose();
  return status != 0 ? status : closed;
}

// Entity id of a record's first word (id x 10 + device code).
int lrEntity(const int* record) { return record[0] / 10; }

// Orientation and coordinate id are written as a pair; if one array is absent, neither is filled.
bool lrBoth(const DraListResultsData& b) { return b.orientations && b.coordIds; }

// The merge reader walks the keys in their order and the server answers a
// slice of keys in that order too: the requested ids are put in ascending
// order, each once, so that the ids found do not hang on the caller's order.
void lrOrderIds(DraListResultsData* b) {
  // Works in the caller's array: 7,3,7,5 becomes 3,5,7 with a count of 3. Lists of one id or none
  // are left alone.
  if (!b->ids || b->idCount <= 1) return;
  std::sort(b->ids, b->ids + b->idCount);
  b->idCount = static_cast<int>(std::unique(b->ids, b->ids + b->idCount) - b->ids);
}

// The ident attributes of the merge's current record, asked again only when
// the record comes from another datablock or subindex row.
struct LrIdent {
  bool valid = false;
  int handle = 0, row = 0;
  int status = 0;
  int entryType = 0;
  DraStvRecordHeader header;
};

int lrCurrentIdent(LrIdent* c) {
  int handle = 0, row = 0, flag = 0;
  DraStvMergeCurrentHandle(&handle, &flag);
  // The row is asked for only when the handle was found, so `flag` is 0 only if both are known.
  if (flag == 0) DraStvMergeCurrentRow(&row, &flag);
  // The status is kept with the attributes, so a failed lookup is repeated to the caller without
  // asking again.
  if (c->valid && flag == 0 && handle == c->handle && row == c->row) return c->status;
  DraStvDatablock entry;
  DraStvRecordHeader& h = c->header;
  // Clears the attributes of the previous datablock, so none of them survive a failed lookup.
  h = DraStvRecordHeader{};
  int approach = 0;
  c->status = DraStvCurrentMergeIdent(&h.elementType, &h.stressStrain, &h.vonOct, &h.tableCode, &approach,
                                      &h.numericForm, &h.analysis, &entry);
  c->entryType = entry.type;
  c->handle = handle;
  c->row = row;
  // Without a known handle and row there is nothing to compare next time, so the lookup is then
  // repeated.
  c->valid = flag == 0;
  return c->status;
}

// The element looked up last and the node index at which the next search starts.
struct LrGpfMemo {
  int elementId = 0;
  DraStvElementRecord element{};
  bool found = false;
  int next = 0;
};

// Kept between calls, because successive records often ask for nodes of the same element.
LrGpfMemo& lrGpfMemo() {
  static LrGpfMemo memo;
  return memo;
}

}  // namespace

// ---- Helpers of the readers ----

void DraStvElemResultOrientation(int coordType, int value, int elementType, int ply, int* valueOut, int* code) {
  *valueOut = 0;
  *code = -1;
  // Value 0 and code -1 stand unless a case below sets them, so coordinate type 0 gives exactly
  // that pair.
  switch (coordType) {
    case 0:
      break;
    // The code depends on the element's shape, with two types of each shape taking 23. Shapes
    // other than 2 and 3 keep -1.
    case 2: {
      const int shape = DraStvElementShape(elementType);
      if (shape == 2)
        *code = elementType == 7 || elementType == 98 ? 23 : 2;
      else if (shape == 3)
        *code = elementType == 3 || elementType == 96 ? 23 : 20;
      break;
    }
    case 3:
      // The sign of the value decides: 0 gives code 0, 12 gives code 3 with the value 12, and a
      // negative value gives code 2 with the value 0.
      if (value == 0) {
        *code = 0;
      } else if (value > 0) {
        *code = 3;
        *valueOut = value;
      } else {
        *code = 2;
      }
      break;
    case 6:
      *code = ply > 0 ? 5 : elementType == 53 ? -1 : 4;
      break;
    default:
      *code = 2;
      break;
  }
  // Runs after the switch so that it overrides it. Type 92 with coordinate type 6, ply 2 and value
  // 4 first gets code 5 and ends with code 3 and value 4.
  if ((elementType == 92 || elementType == 47) && value > 0) {
    *code = 3;
    *valueOut = value;
  }
}

// Narrows the positions of the listed element types to the nodal or the centroidal ones. The
// caller has to apply the returned offset to its position ids, because only the value start is
// moved here.
void DraStvApplyPositionOption(int elementType, int* positionOffset, int* positions, int* valueStart, int components) {
  static const int kTypes[] = {39, 53, 64, 67, 68, 70, 75, 82, 85, 91, 93, 144};
  *positionOffset = 0;
  // Other types keep all their positions, with an offset of 0.
  if (std::find(std::begin(kTypes), std::end(kTypes), elementType) == std::end(kTypes)) return;
  if (DraStvNodalPositions()) {
    if (*positions > 0) {
      // Drops the first position. With 5 positions of 6 components and values from word 2, 4
      // positions remain, the offset is 1 and the values start at word 8, so ids and values skip
      // the same position.
      --*positions;
      *positionOffset = 1;
      *valueStart += components;
    }
  } else if (DraStvCentroidalPositions()) {
    *positions = std::min(*positions, 1);
  }
}

// Packs the used stations of a type 2 record to the front of `values` and registers a position for
// each. `values` must hold 11 * (components + 1) floats and `positionIds` 11 ids.
int DraStvGetBeamStationValues(const DraStvRecordHeader& header, int resultTypeId, int layerId, float* values,
                               int components, int* count, int* positionIds) {
  *count = 0;
  int collector = 0, kind = 0;
  if (DraStvLookupMasterMap(header.tableCode, header.elementType, header.numericForm, header.vonOct,
                            header.stressStrain, header.analysis, &collector, &kind) != 0)
    return 1;
  std::uint8_t gridGauss = 0, mid = 0, layered = 0, beam = 0;
  DraStvGetElemEntryFlags(collector, &gridGauss, &mid, &layered, &beam);
  int row = 0;
  DraStvFindResultDef(resultTypeId, layerId, collector, &row);
  const size_t width = static_cast<size_t>(components) + 1;
  std::vector<float> kept;
  try {
    // Reserves for all 11 stations, so the inserts below cannot allocate again and this is the one
    // place that has to catch a failure.
    kept.reserve(kLrStations * static_cast<size_t>(components));
  } catch (const std::bad_alloc&) {
    return DRA_STV_ALLOC_FAILED;
  }
  bool zeroSeen = false;
  int n = 0;
  for (int s = 0; s < kLrStations; ++s) {
    const float* station = values + width * static_cast<size_t>(s);
    const float distance = station[0];
    // Only the first station at distance zero is kept; later ones are taken as unused slots.
    // Distances 0, 0.5, 0, 1 leave three stations.
    if (std::fabs(distance) < kLrStationZero) {
      if (zeroSeen) continue;
      zeroSeen = true;
    }
    kept.insert(kept.end(), station + 1, station + 1 + components);
    int found = 0, id = 0;
    if (const int rc =
            DraStvAddStationElementPositions(header.elementType, gridGauss, 1, &distance, 1, &row, &found, &id);
        rc != 0)
      return rc;
    // A station without a position still takes a slot, with id 0, so that ids and values stay in
    // step.
    positionIds[n++] = found > 0 ? id : 0;
  }
  // The distances are gone from the packed layout: with 6 components the second kept station
  // starts at word 6, not at word 8. Clearing first leaves zeros behind the last kept value.
  std::fill(values, values + width * kLrStations, 0.0f);
  std::copy(kept.begin(), kept.end(), values);
  *count = n;
  return 0;
}

// Sizes the key array for DraStvGpfNodeKeys, so the two must apply the same tests: unknown
// elements count nothing, and node ids of 0 or less are left out.
int DraStvGpfCountNodes(int count, const int* elementIds) {
  int n = 0;
  DraStvElementRecord e{};
  for (int k = 0; k < count; ++k)
    if (DraStvFindElement(elementIds[k], &e) == 0)
      for (int i = 0; i < e.nodeCount; ++i) n += e.nodes[i] > 0;
  return n;
}

// Writes (node, element) pairs in element order: element 50 with nodes 3, 0, 4 gives 3,50,4,50.
// `keys` needs two words per node counted by DraStvGpfCountNodes. Returns the number of pairs.
int DraStvGpfNodeKeys(int count, const int* elementIds, int* keys) {
  int n = 0;
  DraStvElementRecord e{};
  for (int k = 0; k < count; ++k)
    if (DraStvFindElement(elementIds[k], &e) == 0)
      for (int i = 0; i < e.nodeCount; ++i)
        if (e.nodes[i] > 0) {
          keys[2 * n] = e.nodes[i];
          keys[2 * n + 1] = elementIds[k];
          ++n;
        }
  return n;
}

// Gives the position of a node within an element, or 0 when either is not found.
int DraStvGpfNodePosition(int elementId, int nodeId) {
  LrGpfMemo& m = lrGpfMemo();
  // A failed lookup is not remembered as a hit, so the same id is looked up again.
  if (elementId != m.elementId || !m.found) {
    m.elementId = elementId;
    m.next = 0;
    m.found = DraStvFindElement(elementId, &m.element) == 0;
    if (!m.found) return 0;
  }
  const int n = m.element.nodeCount;
  // The search starts behind the last match and wraps round, so a node listed twice gives its two
  // positions in turn. For nodes 5,5,8, two calls for node 5 answer index 0 and then index 1. An
  // element without nodes skips the loop, and with it the modulo by zero.
  for (int step = 0; step < n; ++step) {
    const int i = (m.next + step) % n;
    if (m.element.nodes[i] == nodeId) {
      m.next = (i + 1) % n;
      return m.element.positions[i];
    }
  }
  return 0;
}

// ---- The readers ----

int DraStvGetNodalResultsData(DraListResultsData* b) {
  LrRequest q;
  // Saved because `idCount` is reset below and then counts the stored ids; the requested number
  // remains the limit.
  const int requested = b->idCount;
  if (const int rc = lrPrepare(*b, &q); rc != 0) return rc < 0 ? 0 : rc;
  if (const int rc = DraStvInstallResultSelects(q.queryKeys, DraStvNodalQueryCount, q.sites.entries, q.sites.list, 0,
                                                DraStvNodalQueryTexts);
      rc != 0)
    return rc;
  int rule = DRA_STV_COMBINE_FIRST;
  // Nodal result type ids are the RES_DEF row plus 10000: 10012 means row 12.
  DraStvGetNodalCombineRule(b->resultTypeId - 10000, &rule);
  // The keys need their own copy, as `b->ids` is overwritten while records are still being read.
  std::vector<int> keys(b->ids, b->ids + std::max(requested, 0));
  int flag = 0;
  if (const int rc = DraStvKeyedOpen(q.sites.entries.data(), static_cast<int>(q.sites.entries.size()), q.loadCaseId,
                                     q.section, requested, keys.data(), 1, rule, &flag);
      rc != 0)
    return rc;
  b->idCount = 0;
  int stored = 0, last = 0, valuesUsed = 0;
  bool any = false;
  LrIdent ident;
  return lrReadRecords([&](const int* record, int words) {
    // Records of one read may come from different datablocks, so the layout is settled anew per
    // record; the cached ident makes that cheap.
    if (const int rc = lrCurrentIdent(&ident); rc != 0) return rc;
    const DraStvRecordHeader& h = ident.header;
    int dataType = 0, integers = 0;
    if (const int rc = DraStvNodalRecordInfo(&dataType, h.numericForm, h.tableCode, h.stressStrain, b->resultTypeId,
                                             b->layerPositionId, &integers);
        rc != 0)
      return rc;
    const int id = lrEntity(record);
    // Of consecutive records for the same node only the first is used.
    if (any && id == last) return 0;
    const int n = DraStvComponentCount(dataType);
    // Integer values start at word 1 and real values at word 2.
    const int first = integers ? 1 : 2;
    // Tested before the first write, so a node is stored whole or not at all. Six real components
    // need a record of at least 8 words.
    if (stored >= requested || valuesUsed + n > b->valueRoom || first + n > words) return kLrStop;
    for (int c = 0; c < n; ++c)
      b->values[valuesUsed + c] = integers ? static_cast<float>(record[first + c]) : lrReal(record[first + c]);
    valuesUsed += n;
    b->ids[stored] = id;
    // The frame arrays have their own limit; a node beyond it still gets its id and values.
    if (lrBoth(*b) && stored < b->positionRoom) DraStvGridFrameInfo(&b->orientations[stored], &b->coordIds[stored], id);
    // Updated per record, so that the count matches the arrays even if a later record fails.
    b->idCount = ++stored;
    any = true;
    last = id;
    return 0;
  });
}

int DraStvGetGpfResultsData(DraListResultsData* b) {
  LrRequest q;
  const int requested = b->idCount;
  if (const int rc = lrPrepare(*b, &q); rc != 0) return rc < 0 ? 0 : rc;
  // Grid-point-force type ids are the RES_DEF row plus 20000.
  const int row = b->resultTypeId - 20000;
  int primary = 0, secondary = 0, category = 0, dataType = 0, form = 0;
  if (DraStvGetGpfResDef(row, &primary, &secondary, &category, &dataType, &form) != 0) return 1;
  const int n = DraStvComponentCount(dataType);
  std::vector<int> keys;
  int keyCount = 0, width = 1;
  try {
    // Element-based forces are keyed by (node, element) pairs, so the requested elements are first
    // expanded into their nodes. Other categories take the requested ids as they are.
    if (category == 2) {
      keyCount = DraStvGpfCountNodes(requested, b->ids);
      keys.assign(2 * static_cast<size_t>(keyCount), 0);
      DraStvGpfNodeKeys(requested, b->ids, keys.data());
      width = 2;
    } else {
      keyCount = std::max(requested, 0);
      keys.assign(b->ids, b->ids + keyCount);
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (const int rc = DraStvInstallResultSelects(q.queryKeys, DraStvGpfQueryCount, q.sites.entries, q.sites.list, 0,
                                                DraStvGpfQueryTexts);
      rc != 0)
    return rc;
  int rule = DRA_STV_COMBINE_FIRST;
  DraStvGetGpfCombineRule(row, &rule);
  int flag = 0;
  if (const int rc = DraStvKeyedOpen(q.sites.entries.data(), static_cast<int>(q.sites.entries.size()), q.loadCaseId,
                                     q.section, keyCount, keys.data(), width, rule, &flag);
      rc != 0)
    return rc;
  // Reset after the keys were built from `ids` and its count, and before the first record arrives.
  b->idCount = 0;
  b->positionCount = 0;
  int stored = 0, valuesUsed = 0, current = 0;
  // In category 2 the element id takes up word 1, which moves the values back by one word.
  const int first = category == 2 ? 3 : 2;
  const int status = lrReadRecords([&](const int* record, int words) {
    if (valuesUsed + n > b->valueRoom || first + n > words) return kLrStop;
    const int grid = lrEntity(record);
    if (category == 2) {
      const int element = record[1];
      if (b->positionCount >= b->positionRoom) return kLrStop;
      // A change of element opens a new id. This relies on the records of an element arriving
      // together; a return to an earlier element would open a second entry.
      if (stored == 0 || element != current) {
        if (stored >= requested) return kLrStop;
        b->ids[stored] = element;
        if (b->positionsPerId) b->positionsPerId[stored] = 0;
        ++stored;
        current = element;
      }
      // Positions are numbered across all elements, and the values, orientations and coordinate
      // ids follow that numbering. In the other branch the index is the id's own.
      const int p = b->positionCount++;
      if (b->positionIds) b->positionIds[p] = DraStvGpfNodePosition(element, grid);
      if (b->positionsPerId) ++b->positionsPerId[stored - 1];
      if (lrBoth(*b)) DraStvGridFrameInfo(&b->orientations[p], &b->coordIds[p], grid);
    } else {
      if (stored >= requested) return kLrStop;
      if (lrBoth(*b) && stored < b->positionRoom)
        DraStvGridFrameInfo(&b->orientations[stored], &b->coordIds[stored], grid);
      b->ids[stored++] = grid;
    }
    for (int c = 0; c < n; ++c) b->values[valuesUsed + c] = lrReal(record[first + c]);
    valuesUsed += n;
    b->idCount = stored;
    return 0;
  });
  b->idCount = stored;
  return status;
}

// Unpacks element records whose layout depends on type, layering and category. A record may hold
// several positions, and an element may be spread over several records, whose positions are then
// gathered under one id.
int DraStvGetElementResultsData(DraListResultsData* b) {
  b->positionCount = 0;
  if (b->positionsPerId && b->idCount > 0) b->positionsPerId[0] = 0;
  LrRequest q;
  const int requested = b->idCount;
  if (const int rc = lrPrepare(*b, &q); rc != 0) return rc < 0 ? 0 : rc;
  int positionCode = 0, ply = 0;
  DraStvLookupLayerPositions(1, &b->layerPositionId, &positionCode, &ply);
  int category = 0, typeDataType = 0, associated = 0;
  DraStvGetResultTypeInfo(b->resultTypeId, b->layerPositionId, &category, &typeDataType, &associated);
  std::vector<int> keys;
  int flag = 0;
  try {
    // Category 5 looks up by (element, ply) pairs, so the ply is part of the key: ids 10 and 11
    // with ply 3 give 10,3,11,3. In the other branch the keys are plain element ids and the ply
    // goes into the selects.
    if (category == 5) {
      if (const int rc = DraStvInstallIndexedSelects(q.queryKeys, DraStvElemQueryCount, q.sites.entries, q.sites.list,
                                                     DraStvElemQueryTextsNoApproach);
          rc != 0)
        return rc;
      keys.reserve(2 * static_cast<size_t>(std::max(requested, 0)));
      for (int k = 0; k < requested; ++k) {
        keys.push_back(b->ids[k]);
        keys.push_back(ply);
      }
      if (const int rc = DraStvKeyedOpenPairs(q.sites.entries.data(), static_cast<int>(q.sites.entries.size()),
                                              q.loadCaseId, q.section, q.sites.list.front().ident, requested,
                                              keys.data(), 2, DRA_STV_COMBINE_FIRST, &flag);
          rc != 0)
        return rc;
    } else {
      if (const int rc = DraStvInstallResultSelects(q.queryKeys, DraStvElemQueryCount, q.sites.entries, q.sites.list,
                                                    ply, DraStvElemQueryTexts);
          rc != 0)
        return rc;
      keys.assign(b->ids, b->ids + std::max(requested, 0));
      if (const int rc = DraStvKeyedOpen(q.sites.entries.data(), static_cast<int>(q.sites.entries.size()), q.loadCaseId,
                                         q.section, requested, keys.data(), 1, DRA_STV_COMBINE_FIRST, &flag);
          rc != 0)
        return rc;
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  b->idCount = 0;
  int stored = 0, valuesUsed = 0, current = 0;
  // For these two data types the components from index 3 on are halved when stored.
  const bool halve = typeDataType == 4 || typeDataType == 5;
  int positionIds[kLrPositionIds];
  LrIdent ident;
  const int status = lrReadRecords([&](int* record, int words) {
    if (const int rc = lrCurrentIdent(&ident); rc != 0) return rc;
    const DraStvRecordHeader& h = ident.header;
    int collector = 0, kind = 0;
    if (DraStvLookupMasterMap(h.tableCode, h.elementType, h.numericForm, h.vonOct, h.stressStrain, h.analysis,
                              &collector, &kind) != 0)
      return 1;
    const int et = h.elementType;
    // Records of these types are passed over and the read goes on.
    if (et == 117 || et == 118 || et == 126 || et == 200) return 0;
    // Tested before DraStvElementRecordInfo gets the fixed-size position array.
    if (DraStvGetElemPositionCount(collector) > kLrPositionIds) return 0;
    std::uint8_t gridGauss = 0, mid = 0, layered = 0, beam = 0;
    DraStvGetElemEntryFlags(collector, &gridGauss, &mid, &layered, &beam);
    int positions = 0, dataType = 0, coordType = 0, midFlag = 0, integers = 0;
    if (const int rc = DraStvElementRecordInfo(h, b->resultTypeId, b->layerPositionId, record, &positions, positionIds,
                                               &dataType, &coordType, &midFlag, &integers);
        rc != 0)
      return rc;
    const int components = DraStvComponentCount(dataType);
    // Values start at word 2, or in layered records at word 3 or 4 depending on the type. Word 2
    // of a layered record is kept for the orientation.
    int valueStart = 2, materialWord = 0;
    if (layered) {
      valueStart = et == 85 || et == 91 || et == 93 ? 3 : 4;
      materialWord = words > 2 ? record[2] : 0;
    }
    // No positions at this point means that the record itself may name them through station
    // distances. Other types than 2 and 100 stay at 0 and are passed over below.
    if (positions == 0) {
      if (et == 2) {
        // All 11 stations have to be present: with one component and values from word 2 that takes
        // 2 + 11 * 2 = 24 words.
        if (valueStart + kLrStations * (components + 1) > words) return kLrStop;
        std::vector<float> stations(static_cast<size_t>(kLrStations) * static_cast<size_t>(components + 1));
        for (size_t w = 0; w < stations.size(); ++w) stations[w] = lrReal(record[valueStart + static_cast<int>(w)]);
        if (const int rc = DraStvGetBeamStationValues(h, b->resultTypeId, b->layerPositionId, stations.data(),
                                                      components, &positions, positionIds);
            rc != 0)
          return rc;
        // The packed values go back into the record, so the common copy below can read them
        // without knowing about stations. `valueStart` stays, since the distances have been
        // removed.
        for (size_t w = 0; w < stations.size(); ++w) record[valueStart + static_cast<int>(w)] = lrWord(stations[w]);
      } else if (et == 100) {
        if (valueStart >= words) return kLrStop;
        const float station = lrReal(record[valueStart]);
        if (const int rc = DraStvLayeredRecordInfo(et, &station, h, b->resultTypeId, b->layerPositionId, 1, &positions,
                                                   positionIds);
            rc != 0)
          return rc;
        // Type 100 holds a single station; stepping over its distance leads to the values.
        ++valueStart;
      }
    }
    // Stays 0 for datablocks of other types, which keep all their positions.
    int offset = 0;
    if (ident.entryType == 4 || ident.entryType == 5 || ident.entryType == DRA_STV_OFP)
      DraStvApplyPositionOption(et, &offset, &positions, &valueStart, components);
    if (positions <= 0) return 0;
    // Room in the caller's arrays and words in the record.
    const int perPosition = category == 5 ? components + 1 : components;
    // Category 5 has one extra word per position, so its stride is components + 1. With integers
    // that word comes last and the final one is not needed: 4 positions of 1 component from word 2
    // require 2 + 4 * 2 - 1 = 9 words.
    if (b->positionCount + positions > b->positionRoom || valuesUsed + positions * components > b->valueRoom ||
        valueStart + positions * perPosition - (category == 5 && integers ? 1 : 0) > words)
      return kLrStop;
    const int element = lrEntity(record);
    // Only a new element needs a free id slot; further records of the current one may still be
    // stored when the list is full.
    if ((stored == 0 || element != current) && stored >= requested) return kLrStop;
    float* out = b->values + valuesUsed;
    for (int p = 0; p < positions; ++p) {
      float* v = out + p * components;
      // In category 5 real values follow the extra word and integers precede it. With 3 real
      // components from word 2, the second position starts at word 2 + 4 + 1 = 7.
      const int from = category == 5 ? valueStart + p * perPosition + (integers ? 0 : 1) : valueStart + p * components;
      for (int c = 0; c < components; ++c)
        v[c] = category == 5 && integers ? static_cast<float>(record[from + c]) : lrReal(record[from + c]);
      if (halve)
        for (int c = 3; c < components; ++c) v[c] *= 0.5f;
    }
    valuesUsed += positions * components;
    const int base = b->positionCount;
    // Scalar data has no direction, so its orientation and coordinate entries are left untouched.
    // Otherwise all positions of the record share one pair.
    if (dataType != 1 && lrBoth(*b)) {
      int value = 0, code = -1;
      DraStvElemResultOrientation(coordType, materialWord, et, ply, &value, &code);
      for (int p = 0; p < positions; ++p) {
        b->orientations[base + p] = code;
        b->coordIds[base + p] = value;
      }
    }
    // The offset skips the id of a position dropped by the nodal option, in step with the moved
    // value start.
    if (b->positionIds) std::copy(positionIds + offset, positionIds + offset + positions, b->positionIds + base);
    b->positionCount += positions;
    // A further record of the same element extends its count: 4 positions and then 4 more give 8.
    // As in the force reader, this needs an element's records to be adjacent.
    if (stored > 0 && element == current) {
      if (b->positionsPerId) b->positionsPerId[stored - 1] += positions;
    } else {
      b->ids[stored] = element;
      if (b->positionsPerId) b->positionsPerId[stored] = positions;
      ++stored;
      current = element;
    }
    b->idCount = stored;
    return 0;
  });
  b->idCount = stored;
  return status;
}

// ---- The entry point and its dump ----

void DraStvGetListResults(int database, DraListResultsData* b, int* status) {
  *status = 0;
  // Must come first, as the lookups after it take no database argument.
  if (const int rc = DraStvSetCurrentDatabase(database); rc != 0) {
    *status = rc;
    return;
  }
  FILE* trace = DraStvTraceBegin(kLrRoutine);
  DraStvTraceInts(trace, kLrRoutine, "result case ID", 10, 1, &b->resultCaseId);
  DraStvTraceInts(trace, kLrRoutine, "result type ID", 10, 1, &b->resultTypeId);
  DraStvTraceInts(trace, kLrRoutine, "Layer Position ID", 10, 1, &b->layerPositionId);
  int loadCaseId = 0, designIteration = 0;
  DraStvGetResultCaseKeys(b->resultCaseId, &loadCaseId, &designIteration);
  DraStvTraceInts(trace, kLrRoutine, "Parent Native LC ID", 10, 1, &loadCaseId);
  if (DraStvIsDesignDatabase(database))
    DraStvTraceInts(trace, kLrRoutine, "Design Iteration ID", 10, 1, &designIteration);
  int location = 0;
  // Without an index entry or a location the status is 1, and the caller's arrays stay as they
  // were.
  int result = DraStvHasResultIndex(loadCaseId, designIteration, b->resultTypeId, b->layerPositionId) != 0 ? 1 : 0;
  if (result == 0 && DraStvResultLocation(b->resultTypeId, &location) != 0) result = 1;
  if (result == 0) {
    int category = 0, dataType = 0, associated = 0;
    DraStvGetResultTypeInfo(b->resultTypeId, b->layerPositionId, &category, &dataType, &associated);
    DraStvTraceInts(trace, kLrRoutine, "results category", 10, 1, &location);
    DraStvTraceInts(trace, kLrRoutine, "results Class ", 10, 1, &category);
    DraStvTraceInts(trace, kLrRoutine, "Number of IDs", 10, 1, &b->idCount);
    // Done before the dispatch, so the readers build their keys from the ordered list. The count
    // traced above may therefore be larger than the one used.
    lrOrderIds(b);
    // Locations other than 4 and 2 are treated as nodal.
    switch (location) {
      case 4:
        result = DraStvGetGpfResultsData(b);
        break;
      case 2:
        result = DraStvGetElementResultsData(b);
        break;
      default:
        result = DraStvGetNodalResultsData(b);
        break;
    }
    if (FILE* select = DraStvDebugFile(DRA_STV_DEBUG_SELECT)) {
      // At most the first ten ids are written, and none when the list is empty.
      const int shown = std::min(10, std::max(b->idCount, 0));
      for (int k = 0; k < shown; ++k) std::fprintf(select, "%d, ", b->ids[k]);
      std::fprintf(select, "\n0\nexit\nexit\n");
      std::fflush(nullptr);
    }
    // Runs after a failed reader too, so no datablock stays open past this call.
    DraStvCloseAllDatablocks();
    // A read that succeeded without storing an id is turned into a status of its own, so callers
    // can tell it from a filled answer.
    if (result == 0 && b->idCount <= 0) result = DRA_STV_NO_SERVER_DATA;
  }
  *status = result;
  DraStvTraceEnd(trace, kLrRoutine, result);
  if (result == 0 && DraStvDebugFlag(DRA_STV_DEBUG_MY_PROC)) DraStvDumpListResults(b);
}

// Prints one line per node, or per element position, and changes nothing in the block. It ends
// quietly when there is no dump file, or when the result type is unknown or cannot be described.
void DraStvDumpListResults(const DraListResultsData* b) {
  FILE* f = DraStvDebugFile(DRA_STV_DEBUG_MY_PROC);
  if (!f) return;
  int category = 0, dataType = 0, associated = 0;
  if (DraStvGetResultTypeInfo(b->resultTypeId, b->layerPositionId, &category, &dataType, &associated) != 0) return;
  // Types 4 and 5 are laid out like type 3, with six components, so they are printed the same way.
  if (dataType == 4 || dataType == 5) dataType = 3;
  char label[81] = {};
  DraStvGetResultCaseLabel(b->resultCaseId, label);
  if (DraStvDumpResultType(b->resultTypeId, b->layerPositionId) != 0) return;
  // A data type without a known width ends the dump, because the values could not be split into
  // positions.
  const int components = dataType == 1 ? 1 : dataType == 2 ? 3 : dataType == 3 ? 6 : 0;
  if (components == 0) return;
  std::fprintf(f, " result case    id : %d\n", b->resultCaseId);
  std::fprintf(f, " result case name  : \"%.80s\"\n", label);
  std::fprintf(f, " result type    id : %d\n", b->resultTypeId);
  std::fprintf(f, " layer position id : %d\n", b->layerPositionId);
  std::fprintf(f, " num of elem pos   : %d\n", b->positionCount);
  if (category == 1)
    std::fprintf(f, " number of nodes: %d\n", b->idCount);
  else if (category == 2 || category == 5)
    std::fprintf(f, " number of elements: %d\n", b->idCount);
  std::fprintf(f, "\n");
  std::fprintf(f, "      ID");
  std::fprintf(f, " POS ");
  std::fprintf(f, "COORD ");
  std::fprintf(f, "ORIENT ");
  std::fprintf(f, " VALUES  \n");
  // Runs on across ids, since the value arrays are laid out by position: ids with 2 and 3
  // positions use entries 0 to 1 and 2 to 4.
  int position = 0;
  for (int k = 0; k < b->idCount; ++k) {
    // Nodes have one entry each. Elements without a count array print no lines, as their positions
    // cannot be told apart.
    const int n = category == 1 ? 1 : b->positionsPerId ? b->positionsPerId[k] : 0;
    for (int p = 0; p < n; ++p, ++position) {
      std::fprintf(f, "%8d", b->ids[k]);
      if ((category == 2 || category == 5) && b->positionIds)
        std::fprintf(f, "%4d", b->positionIds[position]);
      else
        std::fprintf(f, " NONE");
      // The same condition under which the element reader fills these arrays, so unset entries are
      // not printed.
      if (dataType == 1 || !lrBoth(*b)) {
        std::fprintf(f, " NONE NONE");
      } else {
        std::fprintf(f, "%5d", b->coordIds[position]);
        std::fprintf(f, "%6d   ", b->orientations[position]);
      }
      for (int c = 0; c < components; ++c) {
        const float v = b->values[position * components + c];
        // The extra blank before non-negative values takes the place of the minus sign and keeps
        // the columns aligned.
        if (v >= 0)
          std::fprintf(f, "  %1.5e ", static_cast<double>(v));
        else
          std::fprintf(f, " %-1.5e ", static_cast<double>(v));
      }
      std::fprintf(f, "\n");
    }
  }
  if (b->idCount <= 0) std::fprintf(f, " \nNO DATA WAS RETURNED FROM THE SERVER!!!!\n");
  // A null argument flushes all open output streams, not only this dump.
  std::fflush(nullptr);
}
