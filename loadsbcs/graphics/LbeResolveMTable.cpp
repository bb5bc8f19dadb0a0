// Marker tables resolved entity by entity on stored FEM data.
#include "loadsbcs/graphics/LbeResolveMTable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/marker.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "loadsbcs/femeval/LbcEvalFemLbc.h"
#include "loadsbcs/femeval/LbcFemLocs.h"
#include "loadsbcs/graphics/LbcDisplayCache.h"
#include "loadsbcs/graphics/MarkerPagedArray.h"
#include "loadsbcs/graphics/lbcSetDisplay.h"
#include "loadsbcs/util/LbcReport.h"
#include "utilities/hash/hash.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/utltime.h"

namespace {

// Builds the markers of a load/BC group from stored FEM data, one FEM entity at a time.
// LBE_LbcResolveMTable gathers the region records of an entity as items, keeps the loads/BCs of
// the winning precedence, has LBE_LbcCreateFemMTable make working markers for each of them, merges
// these into one resolved set through a hash and stores the outcome in the paged array or a marker
// table. The database's region cursor has to be initialised first, reset between the count pass
// and the main pass, and emptied at the end. The buffers in LbeWork are reused from entity to
// entity, so the counters, not the vector sizes, tell which entries are valid.
constexpr int kLbeStart = 64;
constexpr int kLbeKeyWords = 8;
constexpr int kLbeTupleWords = 10;
constexpr int kLbeNoEntities = 13000086;
constexpr int kLbeMarkerApp = 27;
constexpr const char* kLbeCaller = "LBE_LbcResolveMTable";
constexpr const char* kLbeTableName = "LBC Vectors";

// 1154 is accepted because LbeEntitySetup puts it in place of 154 before asking; without it such
// an entity would get no topology and keep a node count of 1.
bool lbeIsElementEntity(int type) { return type == 124 || type == 153 || type == 154 || type == 1154; }

// The sub-id counts too: two records on the same element with different sub-ids belong to
// different entities and are resolved apart.
bool lbeSameEntity(const DbLbcFemRegionRecord& a, const DbLbcFemRegionRecord& b) {
  return a.entityType == b.entityType && a.entityId == b.entityId && a.entitySubId == b.entitySubId;
}

// 1.5 x need (+1), 64 at least.
int lbeGrown(long long need) {
  // A need of 63 gives 64, a need of 64 gives 64 + 32 + 1 = 97. The sum is made in long long and
  // capped, so the int result cannot overflow.
  if (need < kLbeStart) return kLbeStart;
  return static_cast<int>(std::min<long long>(need + need / 2 + 1, 0x3fffffff));
}

// An entity item: the region record with its load/BC's precedence.
struct LbeItem {
  // A load/BC has one item per FEM region record at the entity, so the same lbcId can occur in
  // several items.
  int lbcId;
  int precedence;
  int femRegionId;
  int index;  // the load/BC's place in the group
};

}  // namespace

int LbeEntityNodeCount(const DbLbcFemRegionRecord* record, int* count) {
  *count = 1;
  // The stored type is tested without the switch to 1154 made in LbeEntitySetup; the answer is the
  // same, since 154 and 1154 both count as element entities.
  if (!lbeIsElementEntity(record->entityType)) return 0;
  int topology = 0;
  if (int st = DbFGetElemEtop(1, &record->entityId, &topology)) {
    LbcReportCallStatus("DbFGetElemEtop", kLbeCaller, st, record->entityId);
    return -1;
  }
  if (int st = DbFGetElemTopNNodes(topology, count)) {
    LbcReportCallStatus("DbFGetElemTopNNodes", kLbeCaller, st, topology);
    return -1;
  }
  return 0;
}

int LbeEntitySetup(const DbLbcFemRegionRecord* record, LbeEntitySetupRecord* setup, const LbcDisplayObject* object) {
  std::memset(setup, 0, sizeof *setup);
  setup->entityType = record->entityType;
  setup->entityId = record->entityId;
  setup->entitySubId = record->entitySubId;
  setup->nodeCount = 1;
  int type = record->entityType;
  // Only the local type is switched. The setup keeps the record's own type, while the sub-entity
  // code and the locations below are asked for with 1154.
  if (type == 154 && object->normalDirFlag()) type = 1154;
  if (lbeIsElementEntity(type)) {
    if (int st = DbFGetElemEtop(1, &record->entityId, &setup->topologyId)) {
      LbcReportCallStatus("DbFGetElemEtop", kLbeCaller, st, record->entityId);
      return -1;
    }
    if (int st = DbFGetElemTopNNodes(setup->topologyId, &setup->nodeCount)) {
      LbcReportCallStatus("DbFGetElemTopNNodes", kLbeCaller, st, setup->topologyId);
      return -1;
    }
  }
  const int one = 1;
  LBC_FACE_EDGE_TYPE_CODES(&one, &type, &setup->subCode);
  const int category = object->lbc().category;
  const int frame = object->frame(0);
  const int subId = record->entitySubId;
  int count = 0;
  // These three arrays only take output that LBC_FEM_LOCS delivers along with the locations;
  // nothing here reads them.
  int positions[LBE_MAX_ENTITY_LOCATIONS];
  int nodeIds[LBE_MAX_ENTITY_LOCATIONS];
  float derivatives[9 * LBE_MAX_ENTITY_LOCATIONS];
  const int zero = 0;
  if (LBC_FEM_LOCS(&category, &frame, &one, &type, &record->entityId, &subId, &count, setup->locations, setup->normals,
                   positions, nodeIds, derivatives, &zero) != 0)
    return -1;
  setup->locationCount = std::min(count, LBE_MAX_ENTITY_LOCATIONS);
  // There are three normal components per location, so 4 locations mean 12 sign changes. All three
  // conditions must hold, otherwise the normals stay as delivered.
  if (object->analysisCode() == 20 && object->normalDirFlag() && object->lbc().lbcTypeId == 500)
    for (int i = 0; i < 3 * setup->locationCount; ++i) setup->normals[i] = -setup->normals[i];
  return 0;
}

// Lays the stored values out in a dense block per evaluated row, then hands them to
// LbeCreateRowMarkers with the entity's normals and locations. The order of femRegionIds matters,
// as a region's position in the list is taken as its location index. The markers buffer and its
// capacity belong to the caller and are passed on from call to call.
int LBE_LbcCreateFemMTable(const LbcDisplayObject* object, const LbeEntitySetupRecord* entity, const int* femRegionIds,
                           int regionCount, std::vector<float>& values, int* markerCount, int* capacity,
                           MarkerRecord** markers) {
  const int rows = object->rowCount();
  const int locations = std::max(entity->locationCount, 0);
  float nullValue = 0.0f;
  UtlSetNullReal(&nullValue);
  // One block of 3 x locations values per evaluated row, in row order.
  std::vector<int> blockOfRow(static_cast<std::size_t>(std::max(rows, 0)), -1);
  // Evaluation flags 1, 0, 1 give the rows blocks 0, -1 and 1, so rows that are not evaluated take
  // no space.
  int blocks = 0;
  for (int i = 0; i < rows; ++i)
    if (object->evalFlag(i) == 1) blockOfRow[static_cast<std::size_t>(i)] = blocks++;
  try {
    // Two blocks at 4 locations take 2 x 4 x 3 + 3 = 27 floats; the extra three keep the buffer
    // from being empty when no row is evaluated. Filling with the null value matters because the
    // buffer is reused: a location without stored data must not show a value of the previous
    // load/BC.
    values.assign(static_cast<std::size_t>(blocks) * static_cast<std::size_t>(locations) * 3 + 3, nullValue);
  } catch (const std::bad_alloc&) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return LBC_STS_NO_MEMORY;
  }
  // Regions beyond the last location are ignored, since their values would run into the next row's
  // block.
  for (int j = 0; j < regionCount && j < locations; ++j) {
    // A region whose data cannot be opened is passed over and its location stays null.
    if (DbInitLbcFemDataByRegion(femRegionIds[j]) != 0) continue;
    while (const DbLbcFemDataRecord* data = DbGetLbcFemDataRows()) {
      for (int i = 0; i < rows; ++i) {
        const int block = blockOfRow[static_cast<std::size_t>(i)];
        // The search goes on after a match, because several rows may show the same variable and
        // each has its own block.
        if (block < 0 || object->variableId(i) != data->lbcVariableId) continue;
        // With 4 locations, block 1 and region 2 start at float 3 x (1 x 4 + 2) = 18.
        float* v = values.data() + 3 * (static_cast<std::size_t>(block) * static_cast<std::size_t>(locations) +
                                        static_cast<std::size_t>(j));
        std::memcpy(v, data->realValue, 3 * sizeof(float));
      }
    }
  }
  LbcDisplaySetup setup = object->setup();
  return LbeCreateRowMarkers(&setup, object->rows(), nullptr, values.data(), entity, entity->normals, entity->locations,
                             nullptr, markers, markerCount, capacity, object);
}

// Sizing comes before writing, because writeBlock refuses positions beyond the array's count. The
// factor fields run parallel to the records: entry i belongs to record i, so both use the same
// start position.
bool LbeAppendMarkers(int* capacity, int k, int start, int storedSoFar, int loadCaseType, MarkerPagedArray& array,
                      const MarkerEntityRecord* records, const int* recordFields, std::vector<int>* factorFields) {
  if (k > 0) {
    // With start 10, 50 records stored and k = 8 the need is 68, and a smaller capacity becomes 68
    // + 34 + 1 = 103.
    const long long need = static_cast<long long>(start) + storedSoFar + k;
    if (array.isEmpty(0) || *capacity < need) *capacity = lbeGrown(need);
  }
  if (*capacity > array.count() && !LbcSizePagedArray(array, *capacity)) return false;
  if (loadCaseType == 2 && factorFields && static_cast<int>(factorFields->size()) < *capacity)
    factorFields->resize(static_cast<std::size_t>(*capacity), 0);
  // The count pass of LBE_LbcResolveMTable ends here: it passes k = 0 and wants the sizes only.
  if (k <= 0) return true;
  if (!array.writeBlock(records, k, start + storedSoFar)) return false;
  if (loadCaseType == 2 && factorFields && recordFields)
    std::copy(recordFields, recordFields + k, factorFields->begin() + start + storedSoFar);
  return true;
}

// The pointer is set to null before the status of the destruction is looked at, so that the
// destructor of LbeWork cannot destroy the same hash a second time after a failure.
int LbeResetMergeHash(HashUnique** hash) {
  if (*hash) {
    const int st = HashUniqueDestroy(*hash);
    *hash = nullptr;
    if (st != 0) {
      LbcShowMessage(LBC_MSG_MERGE_HASH, 0);
      return -1;
    }
  }
  if (HashUniqueCreate(kLbeTupleWords, kLbeKeyWords, kLbeStart, hash) != 0) {
    *hash = nullptr;
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  return 0;
}

namespace {

// Working storage of one call, freed on every path.
struct LbeWork {
  LbcResolvedSet set;
  HashUnique* hash = nullptr;
  std::vector<LbeItem> items;
  std::vector<int> refs;
  std::vector<int> groupSizes;
  std::vector<MarkerEntityRecord> output;
  std::vector<int> outputFields;
  std::vector<float> values;
  // Handed to LBE_LbcCreateFemMTable for each load/BC together with markerCapacity, and released
  // once at the end of the call.
  MarkerRecord* markers = nullptr;
  int markerCapacity = 0;
  ~LbeWork() {
    if (hash) HashUniqueDestroy(hash);
    if (markers) MEM_FREE(kLbeMarkerApp, markers);
  }
};

// Grows v to hold need entries by 1.5, from 64.
template <typename T>
void lbeEnsure(std::vector<T>& v, std::size_t need) {
  // The vector never shrinks, so entries past the current count are leftovers of earlier entities
  // and must not be read.
  if (v.size() >= need) return;
  v.resize(static_cast<std::size_t>(lbeGrown(static_cast<long long>(need))));
}

// Called after each entity that was worked through; the maxima therefore describe the busiest
// entity, not a sum.
void lbeNote(LbeResolveStats* stats, const LbeWork& w) {
  if (!stats) return;
  stats->slotCapacity = std::max(stats->slotCapacity, w.set.capacity);
  stats->itemCapacity = std::max(stats->itemCapacity, static_cast<int>(w.items.size()));
  stats->markerCapacity = std::max(stats->markerCapacity, w.markerCapacity);
  stats->outputCapacity = std::max(stats->outputCapacity, static_cast<int>(w.output.capacity()));
}

}  // namespace

// Returns -1 on the first failure. *stored then counts the records of the entities finished before
// it, and these stay in the array or table; nothing is taken back. The start position matters only
// in modes 3 and 4, as a marker table is simply added to.
int LBE_LbcResolveMTable(const LbcGroupResolveInput& in, int start, int* stored, int* tableId,
                         std::vector<int>* factorFields, MarkerPagedArray& array, LbeResolveStats* stats) {
  *stored = 0;
  LbeWork w;
  w.set.withFactorFields = in.loadCaseType == 2;
  try {
    // A refusal is turned into bad_alloc so that all three reservations share one error path.
    if (!w.set.reserve(kLbeStart)) throw std::bad_alloc();
    w.items.resize(kLbeStart);
    w.refs.resize(kLbeStart);
  } catch (const std::bad_alloc&) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  // 1. Every load/BC has its FEM data.
  for (int i = 0; i < in.n; ++i) {
    // A failure here ends the call before any marker has been stored.
    if (int st = LbcEvalFemLbc(in.lbcIds[i], 3, in.useLoadCase, in.evaluationArgument)) {
      LbcReportCallStatus("LbcEvalFemLbc", kLbeCaller, st, in.lbcIds[i]);
      return -1;
    }
  }
  // 2. Effective scales, and the group place of each load/BC.
  std::unordered_map<int, int> indexOf;
  for (int i = 0; i < in.n; ++i) {
    // If an id occurs twice in the group, emplace keeps its first place.
    indexOf.emplace(in.lbcIds[i], i);
    if (LbcDisplayObject* object = LbcDisplayCacheFind(in.lbcIds[i]))
      object->setScale(in.scaleFactors ? in.scaleFactors[i] * in.globalScale : in.globalScale);
  }
  // Gives -1 for a load/BC that has no display object or is not in the group. The region cursor
  // runs over all entities, so records of such loads/BCs do turn up and have to be skipped.
  const auto cachedIndex = [&](int lbcId) {
    if (!LbcDisplayCacheFind(lbcId)) return -1;
    const auto it = indexOf.find(lbcId);
    return it == indexOf.end() ? -1 : it->second;
  };

  const int initStatus = DbInitLbcFemRegionAllEntity();
  // Having no entities is a success with nothing stored.
  if (initStatus == kLbeNoEntities) return 0;
  if (initStatus != 0) {
    LbcReportCallStatus("DbInitLbcFemRegionAllEntity", kLbeCaller, initStatus, 0);
    return -1;
  }
  int capacity = 0;
  // 3. Count pass of modes 3 and 4: the paged array sized for every entity's nodes.
  if (in.mode == 3 || in.mode == 4) {
    // Starting at 10, an 8-node element and a node give 10 + 8 + 1 = 19. This is a first size
    // only; LbeAppendMarkers still grows the array if an entity yields more records.
    long long total = start;
    DbLbcFemRegionRecord current{};
    bool have = false;
    bool counted = false;
    while (const DbLbcFemRegionRecord* r = DbNextLbcFemRegionAllEntity()) {
      if (!have || !lbeSameEntity(*r, current)) {
        current = *r;
        have = true;
        counted = false;
      }
      // An entity counts once, at its first record with a usable load/BC, however many loads/BCs
      // act on it.
      if (!counted && cachedIndex(r->lbcId) >= 0) {
        int nodes = 1;
        if (LbeEntityNodeCount(r, &nodes) != 0) {
          DbEmptyLbcFemRegionAllEntity();
          return -1;
        }
        total += nodes;
        counted = true;
      }
    }
    if (total > 0) {
      capacity = static_cast<int>(std::min<long long>(total, 0x3fffffff));
      if (!LbeAppendMarkers(&capacity, 0, start, 0, in.loadCaseType, array, nullptr, nullptr, factorFields)) {
        LbcShowMessage(LBC_STS_NO_MEMORY, 0);
        DbEmptyLbcFemRegionAllEntity();
        return -1;
      }
    }
    // The count pass has run the cursor to its end; without the reset the main pass would find no
    // records.
    DbResetLbcFemRegionAllEntity();
  }

  // 4. Entity by entity.
  int status = 0;
  // Read-ahead of one record: the end of an entity shows only when the first record of the next
  // one has been read, and that record is kept here for the next round.
  DbLbcFemRegionRecord pending{};
  bool havePending = false;
  const DbLbcFemRegionRecord* next = DbNextLbcFemRegionAllEntity();
  if (next) {
    pending = *next;
    havePending = true;
  }
  while (havePending && status == 0) {
    // A copy is needed for comparison, as pending is overwritten as soon as the next entity
    // begins.
    const DbLbcFemRegionRecord entity = pending;
    int itemCount = 0;
    bool setupDone = false;
    LbeEntitySetupRecord setup;
    havePending = false;
    // Starts with the kept record and reads on until the entity changes. This relies on the cursor
    // delivering the records of an entity one after another; a split run would be resolved as two
    // entities.
    for (const DbLbcFemRegionRecord* r = &pending; r;) {
      if (!lbeSameEntity(*r, entity)) {
        pending = *r;
        havePending = true;
        break;
      }
      const int index = cachedIndex(r->lbcId);
      if (index >= 0) {
        if (!setupDone) {
          if (LbeEntitySetup(r, &setup, LbcDisplayCacheFind(r->lbcId)) != 0) {
            status = -1;
            break;
          }
          setupDone = true;
        }
        try {
          lbeEnsure(w.items, static_cast<std::size_t>(itemCount) + 1);
        } catch (const std::bad_alloc&) {
          LbcShowMessage(LBC_STS_NO_MEMORY, 0);
          status = -1;
          break;
        }
        w.items[static_cast<std::size_t>(itemCount++)] = {r->lbcId, in.precedences ? in.precedences[index] : 0,
                                                          r->femRegionId, index};
      }
      r = DbNextLbcFemRegionAllEntity();
    }
    // With a failure the continue ends the outer loop through its condition, so the cursor is
    // still emptied below.
    if (status != 0 || itemCount == 0) continue;
    if (stats) ++stats->entities;

    // A new hash per entity keeps markers from being merged with those of an earlier entity.
    if (LbeResetMergeHash(&w.hash) != 0) {
      status = -1;
      break;
    }
    LbeItem* items = w.items.data();
    // Precedence 0 sorts first and the others follow in falling order, so the lowest non-zero
    // value stands last and wins: 3, 0, 1, 3 becomes 0, 3, 3, 1 and 1 wins. Zero wins only when
    // all items have it. Within a precedence the items of a load/BC lie together, ordered by
    // region id.
    std::sort(items, items + itemCount, [](const LbeItem& a, const LbeItem& b) {
      if (a.precedence != b.precedence) {
        if (a.precedence == 0 || b.precedence == 0) return a.precedence == 0;
        return a.precedence > b.precedence;
      }
      if (a.lbcId != b.lbcId) return a.lbcId < b.lbcId;
      return a.femRegionId < b.femRegionId;
    });
    const int winning = items[itemCount - 1].precedence;
    int first = 0;
    while (items[first].precedence != winning) ++first;
    // Counts items, not loads/BCs: in the order 0, 3, 3, 1 it is 3.
    const int skipped = first;

    int lastSlot = -1;
    bool produced = false;
    // Each round takes the run a to b-1 of one load/BC. All runs from first on have the winning
    // precedence, because it sorts last.
    for (int a = first; a < itemCount && status == 0;) {
      int b = a;
      while (b < itemCount && items[b].lbcId == items[a].lbcId) ++b;
      const int regions = b - a;
      try {
        lbeEnsure(w.refs, static_cast<std::size_t>(regions));
      } catch (const std::bad_alloc&) {
        LbcShowMessage(LBC_STS_NO_MEMORY, 0);
        status = -1;
        break;
      }
      // The sort has put the regions in rising id order, and this order decides which location
      // each region's values go to.
      for (int k = 0; k < regions; ++k) w.refs[static_cast<std::size_t>(k)] = items[a + k].femRegionId;
      const LbcDisplayObject* object = LbcDisplayCacheFind(items[a].lbcId);
      const int index = items[a].index;
      int count = 0;
      if (int st = LBE_LbcCreateFemMTable(object, &setup, w.refs.data(), regions, w.values, &count, &w.markerCapacity,
                                          &w.markers)) {
        LbcReportCallStatus("LBE_LbcCreateFemMTable", kLbeCaller, st, items[a].lbcId);
        status = -1;
        break;
      }
      if (count > 0) {
        produced = true;
        if (in.markerCounts) in.markerCounts[index] += count;
        int groups = 0;
        try {
          lbeEnsure(w.groupSizes, static_cast<std::size_t>(count));
        } catch (const std::bad_alloc&) {
          LbcShowMessage(LBC_STS_NO_MEMORY, 0);
          status = -1;
          break;
        }
        LbcSortMarkerGroups(w.markers, count, &groups, w.groupSizes.data());
        // The set must have room for the case that every new marker takes a slot of its own, so it
        // is enlarged before the merge.
        w.set.slotCount = lastSlot + 1;
        if (w.set.slotCount + count >= w.set.capacity &&
            !w.set.reserve(lbeGrown(static_cast<long long>(w.set.slotCount) + count) - 1)) {
          LbcShowMessage(LBC_STS_NO_MEMORY, 0);
          status = -1;
          break;
        }
        LbcMergeInput merge;
        merge.dataRows = in.dataRows ? in.dataRows[index] : 0;
        merge.precedence = items[a].precedence;
        merge.scale =
            LbcMergeScale(in.globalScale, in.scaleFactors ? in.scaleFactors[index] : 1.0f, object->lbc().scaleFactor);
        merge.loadCaseType = in.loadCaseType;
        merge.loadCaseFactors = in.loadCaseFactors;
        merge.varAttrs = in.varAttrs;
        merge.varAttrCount = in.varAttrCount;
        // The hash and lastSlot carry over from one load/BC to the next, which lets their markers
        // meet in one set.
        if (LbcMergeMarkerGroups(w.hash, merge, count, groups, w.groupSizes.data(), w.markers, &lastSlot, w.set) != 0) {
          status = -1;
          break;
        }
      }
      a = b;
    }
    if (status == 0 && produced) {
      w.set.slotCount = lastSlot + 1;
      // Has to come before LbcResolveVarId, which is given the contributions: the items that lost
      // on precedence are counted in as well.
      for (int s = 0; s < w.set.slotCount; ++s) w.set.contributions[static_cast<std::size_t>(s)] += skipped;
      if (LbcResolveVarId(w.set.slotCount, w.set.records.data(), w.set.contributions.data(), w.set.precedences.data(),
                          w.set.dataRows.data()) != 0) {
        status = -1;
        break;
      }
      if (w.output.capacity() < static_cast<std::size_t>(w.set.slotCount))
        w.output.reserve(static_cast<std::size_t>(lbeGrown(w.set.slotCount)));
      LbcCopyResolvedMarkers(w.set, w.output, &w.outputFields);
      const int k = static_cast<int>(w.output.size());
      if (in.mode == 3 || in.mode == 4) {
        if (!LbeAppendMarkers(&capacity, k, start, *stored, in.loadCaseType, array, w.output.data(),
                              w.outputFields.data(), factorFields)) {
          LbcShowMessage(LBC_STS_NO_MEMORY, 0);
          status = -1;
          break;
        }
      } else if (k > 0) {
        // The table is made only when there is a first record to store, so a group without markers
        // leaves *tableId at 0.
        if (*tableId == 0) {
          if (int st = DbCreateMarkerTable(kLbeTableName, 0, nullptr, tableId)) {
            LbcReportCallStatus("DbCreateMarkerTable", kLbeCaller, st, 0);
            status = -1;
            break;
          }
        }
        std::vector<DbMarkerEntityRecord> rows(w.output.size());
        for (std::size_t i = 0; i < w.output.size(); ++i) rows[i] = LbcMarkerEntityForDb(w.output[i]);
        if (int st = DbAddMarkers(*tableId, k, rows.data())) {
          LbcReportCallStatus("DbAddMarkers", kLbeCaller, st, *tableId);
          status = -1;
          break;
        }
      }
      *stored += k;
    }
    lbeNote(stats, w);
    w.set.reset();
  }
  // Errors in the loop above break instead of returning, so that this line is reached on failure
  // too.
  DbEmptyLbcFemRegionAllEntity();
  return status;
}
