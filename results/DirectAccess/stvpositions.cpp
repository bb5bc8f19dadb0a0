/*
 * Gives each distinct layer position and element position of the current database an id counted
 * from 1, and turns ids back into codes, names and coordinates. Both kinds live in one table
 * object hung on the database's result tables; the first addition creates it, and a free function
 * deletes it once the other half is empty too. Functions that start from result-definition rows
 * work out the points and pass them to the two basic add functions. The transport entries select
 * the database, fetch the ids belonging to a result and look them up here, so positions have to be
 * registered before a block can describe them.
 */
#include "results/DirectAccess/stvpositions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "results/DirectAccess/drablocks.h"
#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/qryelempos.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvelemresmap.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvtrace.h"
#include "utilities/memory/mem.h"

// There is no destructor for the raw element records, so posEmptyElements must have run before an
// object that holds elements is deleted.
struct DraStvPositionTables {
  std::vector<DraStvLayerPosition> layers;  // id = place + 1
  // Keyed by (layer id, folded code). It must grow together with the layers vector, or a repeated
  // position would get a second id.
  std::map<std::pair<int, int>, int> layerIdOf;
  // Owns the records; elementById holds the same pointers and must not delete them.
  std::vector<DraStvElementPosition*> elements;  // by the comparison
  // Place id - 1 holds the record with that id, wherever the record stands in the sorted vector.
  std::vector<DraStvElementPosition*> elementById;
};

namespace {

constexpr int kPosName = 80;
// Coordinates that differ by no more than this count as the same, so 0.577350 and 0.577355 share
// an id.
constexpr float kPosTolerance = 1e-5f;

// Null means that there is no current database, that nothing was registered yet (make false), or
// that the allocation failed (make true). Queries pass false so that asking does not create the
// tables.
DraStvPositionTables* posTables(bool make) {
  DraStvResultTables* t = DraStvCurrentResultTables();
  if (!t) return nullptr;
  if (!t->positions && make) t->positions = new (std::nothrow) DraStvPositionTables();
  return t->positions;
}

// Folds the codes above 10 onto the first two: 11 gives 1, 12 and more give 2. Codes up to 10 pass
// unchanged, zero and negative ones included. Storing and naming both fold, so codes 1 and 11 of
// one layer are the same record.
int posFoldCode(int code) {
  if (code > 12) return 2;
  if (code == 11) return 1;
  if (code == 12) return 2;
  return code;
}

// Voids every element-position id and record pointer handed out so far; the next addition starts
// again at id 1. Both vectors are cleared together because they hold the same pointers.
void posEmptyElements(DraStvPositionTables* t) {
  for (DraStvElementPosition* e : t->elements) delete e;
  t->elements.clear();
  t->elementById.clear();
}

template <class T>
T* posAlloc(int count) {
  return static_cast<T*>(MEM_ALLOC(MEM_APPL_RES, static_cast<unsigned>(count) * sizeof(T)));
}

// Nulls the caller's pointer, so freeing a block twice, or one whose arrays were allocated only in
// part, is harmless.
template <class T>
void posFree(T*& p) {
  if (p) MEM_FREE(MEM_APPL_RES, p);
  p = nullptr;
}

// The middle row has to bring its own newline. It is printed through %s, so a percent sign in it
// stands as written.
void posBanner(FILE* f, const char* line) {
  std::fprintf(f, " ****************************************************\n");
  std::fprintf(f, " *                                                  *\n");
  std::fprintf(f, "%s", line);
  std::fprintf(f, " *                                                  *\n");
  std::fprintf(f, " ****************************************************\n\n");
}

void posResultLabels(int resultCase, int resultType, char* caseLabel, char* primary, char* secondary) {
  // Starts as an empty string so that the label prints as nothing if the lookup writes none.
  caseLabel[0] = '\0';
  DraStvGetResultCaseLabel(resultCase, caseLabel);
  DraStvResultTypeLabel(resultType, primary, secondary);
}

}  // namespace

// ---- Layer positions ----

int DraStvAddLayerPosition(int code, int layerId, int* id) {
  DraStvPositionTables* t = posTables(true);
  if (!t) {
    // posTables was asked to create the table, so null with result tables present means the
    // allocation failed; otherwise there is no database to register in.
    if (DraStvCurrentResultTables()) {
      *id = 0;
      return DRA_STV_NO_MEMORY;
    }
    return 0;
  }
  const int folded = posFoldCode(code);
  *id = 0;
  auto it = t->layerIdOf.find({layerId, folded});
  if (it != t->layerIdOf.end()) {
    *id = it->second;
    return 0;
  }
  // Records are not removed singly, so id - 1 remains the index that DraStvLookupLayerPositions
  // uses. If code 1 of layer 0 got id 1, a later request for code 11 of layer 0 finds id 1 again.
  const int newId = static_cast<int>(t->layers.size()) + 1;
  t->layers.push_back({layerId, folded, newId});
  t->layerIdOf[{layerId, folded}] = newId;
  *id = newId;
  return 0;
}

int DraStvAddLayerPositionsForRows(const DraStvLayerRowsRequest& request) {
  for (int i = 0; i < request.count; ++i) {
    int coord = 0, epKey = 0, layerKey = 0;
    DraStvGetElemResDefKeys(request.rows[i], &coord, &epKey, &layerKey);
    if (const int rc = DraStvAddLayerPosition(layerKey, 0, request.ids + i); rc != 0) return rc;
    // Key 11 stands for two records: it folds to 1 itself, and the second call with 12 folds to 2.
    // Both calls write ids[i], which ends up with the id of the second.
    if (layerKey > 10)
      if (const int rc = DraStvAddLayerPosition(layerKey + 1, 0, request.ids + i); rc != 0) return rc;
  }
  // Written even when count is 0, so ids needs at least one entry whenever the flag is set.
  if (request.nonLayered)
    if (const int rc = DraStvAddLayerPosition(10, 0, request.ids); rc != 0) return rc;
  return 0;
}

// Code 3 is the one DraStvLayerPositionName calls Middle. A failure at ply i stops the loop, and
// *n is then i, the number of ids written before it.
int DraStvAddPlyLayerPositions(int count, const int* plies, int* n, int* ids) {
  int i = 0;
  int rc = 0;
  for (; i < count; ++i)
    if ((rc = DraStvAddLayerPosition(3, plies[i], ids + i)) != 0) break;
  *n = count > 0 ? i : 0;
  return rc;
}

int DraStvLookupLayerPositions(int count, const int* ids, int* codes, int* layers) {
  if (count <= 0) return 0;
  const DraStvPositionTables* t = posTables(false);
  bool found = false;
  for (int i = 0; i < count; ++i) {
    if (!t || ids[i] < 1 || ids[i] > static_cast<int>(t->layers.size())) continue;
    const DraStvLayerPosition& r = t->layers[static_cast<size_t>(ids[i] - 1)];
    codes[i] = r.code;
    layers[i] = r.layerId;
    found = true;
  }
  return found ? 0 : 1;
}

// The idsOut array doubles as scratch space: the lookup puts the codes there, and the loop
// replaces each by its id only after the name has been made from it. Swapping those two steps
// would name a position by its id. The names array takes 80 characters per id.
int DraStvFillLayerPositions(int count, const int* ids, int* idsOut, int* layersOut, char* names) {
  DraStvLookupLayerPositions(count, ids, idsOut, layersOut);
  for (int i = 0; i < count; ++i) {
    DraStvLayerPositionName(idsOut[i], layersOut[i], names + static_cast<size_t>(kPosName) * i);
    idsOut[i] = ids[i];
  }
  return 0;
}

void DraStvLayerPositionName(int code, int /*unused*/, char* name) {
  static const char* const names[] = {"Z1",      "Z2",      "Middle", "Point C", "Point D",
                                      "Point E", "Point F", "Center", " ",       " "};
  // The names are shorter than the field, so the blanks go in first; a code of 0 or below leaves
  // nothing but blanks. Code 13 folds to 2 and gives Z2.
  std::memset(name, ' ', kPosName);
  const int folded = posFoldCode(code);
  if (folded >= 1 && folded <= 10) std::memcpy(name, names[folded - 1], std::strlen(names[folded - 1]));
}

int DraStvLayerPositionCount() {
  const DraStvPositionTables* t = posTables(false);
  return t ? static_cast<int>(t->layers.size()) : 0;
}

void DraStvFreeLayerPositions() {
  DraStvResultTables* tables = DraStvCurrentResultTables();
  if (!tables || !tables->positions) return;
  tables->positions->layers.clear();
  tables->positions->layerIdOf.clear();
  // The object is shared with the element positions. Deleting it while they are present would lose
  // their records.
  if (tables->positions->elements.empty()) {
    delete tables->positions;
    tables->positions = nullptr;
  }
}

void DraStvDumpLayerPositionTable() {
  static FILE* f = nullptr;
  // Once opened, the file is kept for later calls; as long as opening fails, each call tries
  // again.
  if (!f) f = DraStvDebugFile(DRA_STV_DEBUG_TABLE);
  if (!f) return;
  const DraStvPositionTables* t = posTables(false);
  if (!t || t->layers.empty()) {
    std::fprintf(f, " Layer_Pos_Table is empty\n");
    return;
  }
  for (const DraStvLayerPosition& r : t->layers) {
    char name[kPosName + 1];
    // The name comes back without a terminator, hence the extra byte that is set on the next line.
    DraStvLayerPositionName(r.code, r.layerId, name);
    name[kPosName] = '\0';
    std::fprintf(f, " layer_pos_id   : %d\n", r.id);
    std::fprintf(f, " layer pos name : \"%.32s\" \n", name);
    std::fprintf(f, " layer_position : %d\n", r.code);
    std::fprintf(f, " layer_id       : %d\n\n", r.layerId);
    std::fflush(nullptr);
  }
}

// ---- Element positions ----

int DraStvCompareElementPositions(int typeA, const float* a, int typeB, const float* b) {
  // Different types return their plain difference, so callers may rely on the sign alone: types 5
  // and 2 give 3.
  if (typeA != typeB) return typeA - typeB;
  // The first coordinate that differs by more than the tolerance decides; later ones are not
  // looked at.
  for (int k = 0; k < 4; ++k) {
    const float d = a[k] - b[k];
    if (std::fabs(d) > kPosTolerance) return d > 0.0f ? 1 : -1;
  }
  return 0;
}

// Finds an equal point or adds a new one. The first record within the tolerance wins, so the
// stored coordinates stay those of the first caller, not of later near matches.
int DraStvAddElementPosition(int coordType, const float* coords, int* id, int* status) {
  if (!DraStvCurrentResultTables()) {
    *status = 0;
    return 0;
  }
  DraStvPositionTables* t = posTables(true);
  *id = 0;
  if (!t) {
    *status = DRA_STV_NO_MEMORY;
    return DRA_STV_NO_MEMORY;
  }
  for (const DraStvElementPosition* e : t->elements)
    if (DraStvCompareElementPositions(coordType, coords, e->coordType, e->coords) == 0) {
      *id = e->id;
      return 0;
    }
  // The id comes from the record count and stays with the record, while its place in the sorted
  // vector may shift. A second point that sorts before the first still gets id 2: it stands at
  // place 0 of elements and at place 1 of elementById.
  auto* record = new (std::nothrow) DraStvElementPosition{static_cast<int>(t->elements.size()) + 1, coordType, {}};
  if (!record) {
    *status = DRA_STV_NO_MEMORY;
    return DRA_STV_NO_MEMORY;
  }
  std::memcpy(record->coords, coords, sizeof record->coords);
  // Walks past the smaller records so that elements stays sorted, the order
  // DraStvElementPositionAt and the dump rely on.
  auto place = t->elements.begin();
  while (place != t->elements.end() &&
         DraStvCompareElementPositions(coordType, coords, (*place)->coordType, (*place)->coords) > 0)
    ++place;
  t->elements.insert(place, record);
  t->elementById.push_back(record);
  *id = record->id;
  *status = 0;
  return 0;
}

// The count goes in as the number of positions to try and comes out as the number of ids written.
// With 4 tried and no row for position 2, ids holds positions 1, 3 and 4 and *count becomes 3.
// Positions with equal coordinates repeat their id here, unlike in
// DraStvAddStationElementPositions.
int DraStvAddElementPositionsForRow(int elementType, int kind, float station, int* count, int row, int* ids) {
  const int shape = DraStvElementShape(elementType);
  int coordType = 0, key = 0, layerKey = 0;
  DraStvGetElemResDefKeys(row, &coordType, &key, &layerKey);
  const int m = *count;
  int n = 0;
  for (int p = 1; p <= m; ++p) {
    int type = 0;
    float coords[4] = {};
    if (QryGetElemPositionCoords(kind, station, p, shape, key, &type, coords) != 0) continue;
    int status = 0;
    if (DraStvAddElementPosition(type, coords, ids + n, &status) != 0) {
      // Empties the whole table, points of earlier rows included, so ids handed out before this no
      // longer resolve.
      if (DraStvPositionTables* t = posTables(false)) posEmptyElements(t);
      *count = n;
      return status;
    }
    ++n;
  }
  *count = n;
  return 0;
}

// Needs room for twice the incoming *count: with 4, up to 4 corner ids start at ids[0] and up to 4
// Gauss ids follow directly after the last corner written. The incoming value is saved in m
// because each call overwrites its own count.
int DraStvAddCornerAndGaussPositions(int elementType, int* count, int row, int* ids) {
  const int m = *count;
  int a = m;
  if (const int rc = DraStvAddElementPositionsForRow(elementType, 1, 0.0f, &a, row, ids); rc != 0) {
    *count = 0;
    return rc;
  }
  int b = m;
  if (const int rc = DraStvAddElementPositionsForRow(elementType, 2, 0.0f, &b, row, ids + a); rc != 0) {
    *count = a;
    return rc;
  }
  *count = a + b;
  return 0;
}

// Asks for position 1 each time and lets the station value tell the points apart. At worst ids
// takes rowCount x stationCount entries, 6 for 2 rows and 3 stations. The count is set only on
// success with a current database.
int DraStvAddStationElementPositions(int elementType, int kind, int stationCount, const float* stations, int rowCount,
                                     const int* rows, int* count, int* ids) {
  if (!DraStvCurrentResultTables()) return 0;
  const int shape = DraStvElementShape(elementType);
  int n = 0;
  for (int r = 0; r < rowCount; ++r) {
    int coordType = 0, key = 0, layerKey = 0;
    DraStvGetElemResDefKeys(rows[r], &coordType, &key, &layerKey);
    for (int s = 0; s < stationCount; ++s) {
      int type = 0;
      float coords[4] = {};
      if (QryGetElemPositionCoords(kind, stations[s], 1, shape, key, &type, coords) != 0) continue;
      int id = 0, status = 0;
      if (DraStvAddElementPosition(type, coords, &id, &status) != 0) {
        if (DraStvPositionTables* t = posTables(false)) posEmptyElements(t);
        return status;
      }
      // Rows can lead to the same point, so an id already in the list is skipped; the order of
      // first appearance is kept.
      if (std::find(ids, ids + n, id) == ids + n) ids[n++] = id;
    }
  }
  *count = n;
  return 0;
}

// Unknown ids leave their entries untouched and the result is still 0, so a caller presets the
// arrays, as DraStvGetElementPositions does with zeros.
int DraStvLookupElementPositions(int count, const int* ids, int* types, float* coords) {
  const DraStvPositionTables* t = posTables(false);
  if (!t) return 0;
  for (int i = 0; i < count; ++i) {
    if (ids[i] < 1 || ids[i] > static_cast<int>(t->elementById.size())) continue;
    const DraStvElementPosition* e = t->elementById[static_cast<size_t>(ids[i] - 1)];
    types[i] = e->coordType;
    std::memcpy(coords + 4 * static_cast<size_t>(i), e->coords, sizeof e->coords);
  }
  return 0;
}

int DraStvElementPositionCount() {
  const DraStvPositionTables* t = posTables(false);
  return t ? static_cast<int>(t->elements.size()) : 0;
}

// The place is a rank from 0 in sorted order, not an id. The returned pointer survives later
// additions, since each record is allocated by itself, but not the emptying of the table.
const DraStvElementPosition* DraStvElementPositionAt(int place) {
  const DraStvPositionTables* t = posTables(false);
  if (!t || place < 0 || place >= static_cast<int>(t->elements.size())) return nullptr;
  return t->elements[static_cast<size_t>(place)];
}

void DraStvFreeElementPositions() {
  DraStvResultTables* tables = DraStvCurrentResultTables();
  if (!tables || !tables->positions) return;
  posEmptyElements(tables->positions);
  if (tables->positions->layers.empty()) {
    delete tables->positions;
    tables->positions = nullptr;
  }
}

void DraStvDumpElementPositionTable() {
  static FILE* f = nullptr;
  if (!f) f = DraStvDebugFile(DRA_STV_DEBUG_TABLE);
  if (!f) return;
  const DraStvPositionTables* t = posTables(false);
  if (!t || t->elements.empty()) {
    std::fprintf(f, " Element_Pos_Table is empty\n");
    return;
  }
  for (const DraStvElementPosition* e : t->elements) {
    std::fprintf(f, " elem_pos_id   : %d\n", e->id);
    std::fprintf(f, " coord_type    : %d\n", e->coordType);
    for (int k = 0; k < 4; ++k)
      std::fprintf(f, " coord_vals[%d] : %f%s", k, static_cast<double>(e->coords[k]), k == 3 ? "\n\n" : "\n");
    std::fflush(nullptr);
  }
}

// ---- Entry points of the transport ----

void DraStvGetLayerPositions(int database, DraLayerPositionsData* block, int* status) {
  // Has to come first, because the lookups below work on the current database.
  DraStvSetCurrentDatabase(database);
  // The old pointers are overwritten, not freed, so a block filled earlier must go through
  // DraStvFreeLayerPositionsData before it is used again.
  block->count = 0;
  block->ids = block->layerIds = nullptr;
  block->names = nullptr;
  int loadCase = 0, iteration = 0;
  *status = DraStvGetResultCaseKeys(block->resultCaseId, &loadCase, &iteration);
  const int n = *status == 0 ? DraStvCountIndexLayerPositions(loadCase, iteration, block->resultTypeId) : 0;
  int* work = nullptr;
  if (n > 0) {
    work = posAlloc<int>(n);
    DraListNode* list = nullptr;
    if (!work) {
      *status = DRA_STV_NO_MEMORY;
    } else if (DraStvListIndexLayerPositions(loadCase, iteration, block->resultTypeId, &list) != 0) {
      *status = DRA_STV_NO_MEMORY;
    } else {
      int got = 0;
      for (DraListNode* node = list; node; node = node->next) {
        // The counter runs on past n so that a list that is too long is noticed below, while this
        // guard keeps the writes inside the work array.
        if (got < n) work[got] = *static_cast<int*>(node->item);
        ++got;
        MEM_FREE(MEM_APPL_RES, node->item);
      }
      DraListFree(list);
      // Count and list come from two separate calls. If they disagree, say n = 5 against 4 nodes,
      // the block is given up with the same status as a failed allocation.
      if (got != n) *status = DRA_STV_NO_MEMORY;
    }
    if (*status == 0) {
      block->count = n;
      block->ids = posAlloc<int>(n);
      // Each array is tried only when the one before it was had, so a non-null names pointer
      // proves all three.
      block->layerIds = block->ids ? posAlloc<int>(n) : nullptr;
      block->names = block->layerIds ? posAlloc<char>(n * kPosName) : nullptr;
      if (!block->names)
        *status = DRA_STV_NO_MEMORY;
      else
        DraStvFillLayerPositions(n, work, block->ids, block->layerIds, block->names);
    }
  }
  posFree(work);
  // After a failure, or with nothing found, the caller gets count 0 and null pointers, whatever
  // had been allocated by then.
  if (*status != 0 || block->count == 0) DraStvFreeLayerPositionsData(block);
}

void DraStvFreeLayerPositionsData(DraLayerPositionsData* block) {
  block->count = 0;
  posFree(block->ids);
  posFree(block->layerIds);
  posFree(block->names);
}

void DraStvDumpLayerPositionsData(int /*database*/, const DraLayerPositionsData* block) {
  static FILE* f = nullptr;
  if (!f) f = DraStvDebugFile(DRA_STV_DEBUG_MY_PROC);
  if (!f) return;
  char label[256], primary[kPosName + 1], secondary[kPosName + 1];
  posResultLabels(block->resultCaseId, block->resultTypeId, label, primary, secondary);
  posBanner(f, " *           Dumping Layer Positions                *\n");
  std::fprintf(f, " \n");
  std::fprintf(f, " Result Case ID        : %d\n", block->resultCaseId);
  std::fprintf(f, " Result Case Label     : %.32s\n", label);
  std::fprintf(f, " Result Type ID        : %d\n", block->resultTypeId);
  std::fprintf(f, " Result Type Label     : %.32s, %.32s\n", primary, secondary);
  std::fprintf(f, " number of layer pos   : %d\n", block->count);
  std::fprintf(f, "\n");
  if (block->count != 0) {
    std::fprintf(f, " POS_ID  LAYER_ID   SECTION_POS_NAME\n");
    std::fprintf(f, " ======  ========   ================\n");
  }
  for (int i = 0; i < block->count; ++i) {
    std::fprintf(f, " %5d ", block->ids[i]);
    std::fprintf(f, " %6d   ", block->layerIds[i]);
    // The precision is what ends the read, since the names carry no terminator.
    std::fprintf(f, "   %.40s\n", block->names + static_cast<size_t>(kPosName) * i);
  }
  std::fflush(nullptr);
}

void DraStvGetElementPositions(int database, DraElementPositionsData* block, int* status) {
  DraStvSetCurrentDatabase(database);
  block->count = 0;
  block->ids = block->coordTypes = nullptr;
  block->coordinates = nullptr;
  int loadCase = 0, iteration = 0;
  *status = DraStvGetResultCaseKeys(block->resultCaseId, &loadCase, &iteration);
  const int n = *status == 0 ? DraStvCountRtEp(block->resultTypeId) : 0;
  if (n > 0) {
    block->count = n;
    block->ids = posAlloc<int>(n);
    block->coordTypes = block->ids ? posAlloc<int>(n) : nullptr;
    block->coordinates = block->coordTypes ? posAlloc<float>(4 * n) : nullptr;
    DraListNode* list = nullptr;
    if (!block->coordinates || DraStvListRtEp(block->resultTypeId, &list) != 0) {
      *status = DRA_STV_NO_MEMORY;
    } else {
      // The lookup skips ids it does not know; cleared beforehand, these read as type 0 with zero
      // coordinates.
      std::memset(block->coordTypes, 0, static_cast<size_t>(n) * sizeof(int));
      std::memset(block->coordinates, 0, static_cast<size_t>(n) * 4 * sizeof(float));
      int got = 0;
      for (DraListNode* node = list; node; node = node->next) {
        if (got < n) block->ids[got] = *static_cast<int*>(node->item);
        ++got;
        MEM_FREE(MEM_APPL_RES, node->item);
      }
      DraListFree(list);
      DraStvLookupElementPositions(n, block->ids, block->coordTypes, block->coordinates);
    }
  }
  if (*status != 0 || block->count == 0) DraStvFreeElementPositionsData(block);
}

void DraStvFreeElementPositionsData(DraElementPositionsData* block) {
  block->count = 0;
  posFree(block->ids);
  posFree(block->coordTypes);
  posFree(block->coordinates);
}

void DraStvDumpElementPositionsData(int database, const DraElementPositionsData* block) {
  static FILE* f = nullptr;
  if (!f) f = DraStvDebugFile(DRA_STV_DEBUG_MY_PROC);
  if (!f) return;
  char label[256], primary[kPosName + 1], secondary[kPosName + 1];
  posResultLabels(block->resultCaseId, block->resultTypeId, label, primary, secondary);
  posBanner(f, " *           Dumping Element Positions              *\n");
  std::fprintf(f, "\n");
  std::fprintf(f, " FILE ID               : %d\n", database);
  std::fprintf(f, " Result Case ID        : %d\n", block->resultCaseId);
  std::fprintf(f, " Result Case Label     : %.32s\n", label);
  std::fprintf(f, " Result Type ID        : %d\n", block->resultTypeId);
  std::fprintf(f, " ResStvr Type Label     : %.32s, %.32s\n", primary, secondary);
  std::fprintf(f, " num of elem pos       : %d\n", block->count);
  std::fprintf(f, "\n");
  if (block->count != 0) {
    std::fprintf(f, " POS_ID   COORD_TYPE   COORDINATE VALUE\n");
    std::fprintf(f, " ======   ==========   ================\n");
  }
  for (int i = 0; i < block->count; ++i) {
    std::fprintf(f, " %5d ", block->ids[i]);
    std::fprintf(f, " %9d     ", block->coordTypes[i]);
    for (int k = 0; k < 4; ++k) std::fprintf(f, " %f", static_cast<double>(block->coordinates[4 * i + k]));
    std::fprintf(f, "\n");
  }
  std::fflush(nullptr);
}
