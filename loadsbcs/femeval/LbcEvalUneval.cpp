/*
 * Finds the finite element entities behind a load/BC's application regions, sizes the arrays for
 * them, starts the evaluation of load/BCs singly, by list or by load case, and adjusts the
 * resulting vectors. Fetching is done in two passes: the region's evaluator gives the capacities,
 * then the matching Regn call fills arrays of that size, which are cut to the caller's room. A
 * load case name is resolved to load/BC ids, which go one after another to LbcEvalFemLbcDefault.
 * The last routines collect nodes for a piece of geometry and hand them over as a detached list or
 * a newly allocated array value.
 */
#include "loadsbcs/femeval/LbcEvalUneval.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lc/dblcquery.h"
#include "loadsbcs/femeval/LbcEvalFemLbc.h"
#include "loadsbcs/femeval/LbcEvalSupport.h"
#include "loadsbcs/util/LbcReport.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbintlist.h"
#include "regions/eval/RegnEntryPoints.h"
#include "regions/eval/RegnGeomAssoc.h"
#include "sm/interface/smvalue.h"
#include "utilities/memory/mem.h"
#include "regions/util/AppException.h"
#include "utilities/message/message.h"

namespace {

constexpr int kLbcUnevalNoEntities = 13000119;
constexpr int kLbcUnevalNoLoadCase = 13000052;
constexpr int kLbcUnevalLcApplCode = 3000000;

// Capacity and most nodes per entity of the region's evaluator of the kind.
template <class Evaluator>
int lbcUnevalSizes(Evaluator& (*get)(int, int), int lbcId, int regionId, int* capacity, int* maxNodes) {
  // AppRunCatching turns an exception from the evaluator into a status, so the sizes may be used
  // only when the result is 0.
  return AppRunCatching(LBC_APPL_CODE, [&] {
    Evaluator& e = get(lbcId, regionId);
    *capacity = e.getCount();
    *maxNodes = e.getMaxNodesPerEntity();
  });
}

const char* lbcUnevalEntryName(int allFem, int targetType) {
  // An all-FEM region takes precedence over the target type, in the same order as the branches of
  // LbcFetchUnevaluated. The names serve only the failure reports.
  if (allFem == 1) return "LBC_BULK_GET_UNEVAL_LBC_FEM";
  switch (targetType) {
    case 153:
      return "LBC_BULK_GET_UNEVAL_LBC_FACES";
    case 154:
      return "LBC_BULK_GET_UNEVAL_LBC_EDGES";
    case 124:
      return "LBC_BULK_GET_UNEVAL_LBC_ELEMS";
    default:
      return "LBC_BULK_GET_UNEVAL_LBC_NODES";
  }
}

}  // namespace

// The output arrays and found may each be null and are then skipped; arrays that are given must
// have room for capacity entries. *fetched is set to 0 at the start and gets its count only on
// success.
int LbcFetchUnevaluated(int lbcId, int regionId, int allFem, int targetType, int capacity, int* fetched, int* ids,
                        int* subIds, int* topologies, LbcUnevalGeometry* found) {
  *fetched = 0;
  // An unknown target type is not an error: it gives no entities and status 0. The later branches
  // rely on this test, since their last else takes whatever remains as nodes.
  if (allFem != 1 && targetType != 123 && targetType != 124 && targetType != 153 && targetType != 154) return 0;
  int room = 0, maxNodes = 0, st = 0;
  if (allFem == 1)
    st = lbcUnevalSizes(&RegnGetFemEvaluator, lbcId, regionId, &room, &maxNodes);
  else if (targetType == 153)
    st = lbcUnevalSizes(&RegnGetFaceEvaluator, lbcId, regionId, &room, &maxNodes);
  else if (targetType == 154)
    st = lbcUnevalSizes(&RegnGetEdgeEvaluator, lbcId, regionId, &room, &maxNodes);
  else if (targetType == 124)
    st = lbcUnevalSizes(&RegnGetElemEvaluator, lbcId, regionId, &room, &maxNodes);
  else
    st = lbcUnevalSizes(&RegnGetNodeEvaluator, lbcId, regionId, &room, &maxNodes);
  const char* entry = lbcUnevalEntryName(allFem, targetType);
  if (st != 0) {
    // The reset takes no ids, so it is not tied to this load/BC and region alone.
    RegnResetAllEvaluators();
    LbcReportCallStatus(entry, "LBC_DB_GET_UNEVAL", st, 0);
    return -1;
  }
  // At least one slot is kept, so the calls below get a real address even for an empty region.
  // With 10 entities of at most 4 nodes, the node arrays have 40 slots.
  const size_t n = static_cast<size_t>(std::max(room, 1));
  const size_t nodes = n * static_cast<size_t>(std::max(maxNodes, 1));
  std::vector<int> outIds(n), outSubs(n), outTops(n), nodeCounts(n), geometry(n), extra(n);
  std::vector<int> nodeIds(nodes), positions(nodes);
  // Goes in as the room in the arrays and comes back as the number of entities delivered.
  int count = room;
  if (allFem == 1)
    st = RegnGetFemEntities(lbcId, regionId, 1, &count, outTops.data(), outIds.data(), outSubs.data());
  else if (targetType == 153)
    st = RegnGetElementFaces(lbcId, regionId, 1, &count, outTops.data(), outIds.data(), outSubs.data(),
                             nodeCounts.data(), nodeIds.data(), positions.data(), geometry.data(), extra.data());
  else if (targetType == 154)
    st = RegnGetElementEdges(lbcId, regionId, 1, &count, outTops.data(), outIds.data(), outSubs.data(),
                             nodeCounts.data(), nodeIds.data(), positions.data(), geometry.data(), extra.data());
  else if (targetType == 124)
    st = RegnGetElements(lbcId, regionId, 1, &count, outTops.data(), outIds.data(), nodeCounts.data(), nodeIds.data(),
                         positions.data(), geometry.data());
  else
    st = RegnGetNodes(lbcId, regionId, 1, &count, outIds.data());
  if (st != 0) {
    LbcReportCallStatus(entry, "LBC_DB_GET_UNEVAL", st, 0);
    return -1;
  }
  // Surplus entities are dropped without a status: with 5 found and room for 2, the first 2 are
  // copied and *fetched is 2.
  count = std::min(count, capacity);
  if (ids) std::copy_n(outIds.begin(), count, ids);
  if (subIds) std::copy_n(outSubs.begin(), count, subIds);
  if (topologies) std::copy_n(outTops.begin(), count, topologies);
  if (found) {
    // FEM entities and plain nodes have no node lists, so their counts are 0. Geometry ids a
    // branch did not fill stay 0 from the vectors' construction, as the sub-geometry ids do for
    // whole elements.
    const bool withNodes = allFem != 1 && targetType != 123;
    found->geometryIds.assign(geometry.begin(), geometry.begin() + count);
    found->subGeometryIds.assign(extra.begin(), extra.begin() + count);
    found->nodeCounts.assign(static_cast<size_t>(count), 0);
    found->nodeIds.clear();
    if (withNodes) {
      std::copy_n(nodeCounts.begin(), count, found->nodeCounts.begin());
      size_t taken = 0;
      // Node ids are taken as packed entity after entity, so the kept entities own a prefix of the
      // array: counts 4 and 3 mean the first 7 ids. Negative counts add nothing, and the sum is
      // limited to the array's size.
      for (int i = 0; i < count; ++i) taken += static_cast<size_t>(std::max(nodeCounts[i], 0));
      found->nodeIds.assign(nodeIds.begin(), nodeIds.begin() + static_cast<std::ptrdiff_t>(std::min(taken, nodes)));
    }
  }
  *fetched = count;
  return 0;
}

int LBC_DB_GET_UNEVAL(const int* lbcId, const int* regionId, const int* allFem, const int* targetType, int* count,
                      int* ids, int* subIds, int* topologies) {
  int regionIds[2] = {0, 0}, counts[2] = {0, 0};
  // *count is room on entry and result on exit, so it must be read before it is cleared.
  const int capacity = *count;
  *count = 0;
  const int st = DbFCountLbcApplRegionEntity(*lbcId, regionIds, counts);
  if (st != 0) {
    LbcReportCallStatus("DB_COUNT_LBC_APPL_REGION_ENTITY", "LBC_DB_GET_UNEVAL", st, 0);
    return -1;
  }
  // The position of the region among the load/BC's two regions selects its entry in allFem. With
  // regions 12 and 15, asking for 15 gives slot 1 and uses allFem[1].
  const int slot = regionIds[0] == *regionId ? 0 : regionIds[1] == *regionId ? 1 : -1;
  if (slot < 0) {
    // The database call itself succeeded, so the report carries status 0; the -1 says that the
    // region does not belong to this load/BC.
    LbcReportCallStatus("DB_COUNT_LBC_APPL_REGION_ENTITY", "LBC_DB_GET_UNEVAL", 0, 0);
    return -1;
  }
  return LbcFetchUnevaluated(*lbcId, *regionId, allFem[slot], *targetType, capacity, count, ids, subIds, topologies);
}

int LBC_DB_COUNT_UNEVAL(const int* lbcId, const int* regionId, const int* targetType, const void*, int* size) {
  *size = 0;
  int (*count)(int, int, int*) = nullptr;
  const char* entry = nullptr;
  int factor = 1;
  switch (*targetType) {
    case 153:
      // The size for faces and edges is a multiple of the entity count: 5 faces give 30, 5 edges
      // give 20. Elements and nodes keep factor 1.
      count = RegnCountElementFaces, entry = "LBC_COUNT_UNEVAL_LBC_FACES", factor = 6;
      break;
    case 154:
      count = RegnCountElementEdges, entry = "LBC_COUNT_UNEVAL_LBC_EDGES", factor = 4;
      break;
    case 124:
      count = RegnCountElements, entry = "DB_COUNT_UNEVAL_LBC_ELEMS";
      break;
    case 123:
      count = RegnCountNodes, entry = "LBC_COUNT_UNEVAL_LBC_NODES";
      break;
    default:
      // Other target types give size 0 and status 0, and no counter is called.
      return 0;
  }
  int n = 0;
  const int st = count(*lbcId, *regionId, &n);
  if (st != 0) {
    LbcReportCallStatus(entry, "LBC_DB_COUNT_UNEVAL", st, 0);
    return -1;
  }
  *size = n * factor;
  return 0;
}

int LBC_SIZE_FEM_BY_AR(const int* lbcId, const int* dataLocation, const int* targetDim, const int* targetType,
                       const int* regionIndex, int* rowCount) {
  *rowCount = 0;
  // Also protects the index into counts below, which has two entries. Such an index gives 0 rows
  // and status 0.
  if (*regionIndex > 2 || *regionIndex < 1) return 0;
  int regionIds[2] = {0, 0}, counts[2] = {0, 0};
  const int st = DbFCountLbcApplRegionEntity(*lbcId, regionIds, counts);
  // Handed back unreported and unchanged, so the caller can tell an empty load/BC from a failure,
  // which becomes -1.
  if (st == kLbcUnevalNoEntities) return st;
  if (st != 0) {
    LbcReportCallStatus("DB_COUNT_LBC_APPL_REGION_ENTITY", "LBC_SIZE_FEM_BY_AR", st, 0);
    return -1;
  }
  int factor = 1;
  // Only data location 3 needs several rows per entity. The general factor is 4 to the power of
  // the dimension, with smaller ones for edges in 2 and faces in 3 dimensions: 10 faces in 3
  // dimensions give 160 rows.
  if (*dataLocation == 3) {
    switch (*targetDim) {
      case 1:
        factor = 4;
        break;
      case 2:
        factor = *targetType == 154 ? 4 : 16;
        break;
      case 3:
        factor = *targetType == 153 ? 16 : 64;
        break;
      default:
        factor = 1;
    }
  }
  *rowCount = counts[*regionIndex - 1] * factor;
  return 0;
}

int LBC_EVAL_FEM_LIST(const int* count, const int* lbcIds) {
  for (int i = 0; i < *count; ++i) {
    const int st = LbcEvalFemLbcDefault(lbcIds[i]);
    // A load/BC without entities is passed over. Any other failure stops the list, and the
    // load/BCs before it have already been evaluated.
    if (st != 0 && st != kLbcUnevalNoEntities) return -1;
  }
  return 0;
}

int LBC_EVAL_FEM_BY_LC(const char* name, int nameLength) {
  std::string lc(name, static_cast<size_t>(std::max(nameLength, 0)));
  // Trailing blanks of a padded name are cut. For a name of blanks only, the search returns npos,
  // npos + 1 wraps to 0 and the whole text is erased.
  lc.erase(lc.find_last_not_of(' ') + 1);
  int n = 0;
  int st = DbFCountLBCByLoadCase(lc.c_str(), &n);
  if (st == kLbcUnevalNoLoadCase) {
    const int ints[1] = {0};
    const float reals[1] = {0.0f};
    const char* texts[1] = {lc.c_str()};
    MsgToFormC(LBC_MSG_NO_LOAD_CASE, 4, kLbcUnevalLcApplCode, ints, reals, 1, texts);
    return -1;
  }
  if (st != 0) {
    LbcReportCallStatus("DB_COUNT_LBC_BY_LOAD_CASE", "LBC_EVAL_FEM_BY_LC", st, 0);
    return -1;
  }
  // An existing load case without load/BCs has its own status, distinct from the -1 of a failure.
  if (n == 0) return LBC_STS_EMPTY_LOAD_CASE;
  // One block serves two output arrays of n entries: the load/BC ids in the first half and the
  // array returned through the last argument in the second, which is not used afterwards.
  std::vector<int> block(2 * static_cast<size_t>(n));
  int id = 0, type = 0, got = n;
  char description[257] = {0}, dynamicName[33] = {0};
  float mapVariable = 0.0f;
  st = DbFGetLoadCase(lc.c_str(), &id, &type, description, &got, block.data(), dynamicName, &mapVariable,
                      block.data() + n);
  if (st != 0) {
    LbcReportCallStatus("DB_GET_LOAD_CASE", "LBC_EVAL_FEM_BY_LC", st, 0);
    return -1;
  }
  // Keeps the list within the first half of the block, even if the second call reports more
  // load/BCs than were counted.
  got = std::min(got, n);
  return LBC_EVAL_FEM_LIST(&got, block.data()) == 0 ? 0 : -1;
}

int lbc_eval_fem_by_lc(const char* name) {
  return LBC_EVAL_FEM_BY_LC(name, name ? static_cast<int>(std::strlen(name)) : 0);
}

int LBC_EVAL_FEM_LBC(const int* lbcId) { return LbcEvalFemLbcDefault(*lbcId); }

namespace {

void lbcUnevalScale(int variableCount, const int* localFrameFlags, const int* dataKinds, int pointCount, bool orient,
                    const float* reference, const float* frameData, const float* test, const float* frameMatrices,
                    float* values) {
  const int one = 1;
  float* block = values;
  for (int v = 0; v < variableCount; ++v) {
    // A variable of kind 0 has no block in values, so block must not advance. With kinds 2, 0, 1
    // and 4 points, the third variable starts at real 12, not 24.
    if (dataKinds[v] == 0) continue;
    if (dataKinds[v] == 2) {
      // A local frame takes precedence over orientation, so a vector is either turned from
      // frameMatrices to frameData or has its sign checked, not both. Variables are passed one at
      // a time because this choice differs between them.
      if (localFrameFlags[v])
        LBC_VALUES_TO_FRAMES(&one, &pointCount, frameData, frameMatrices, block);
      else if (orient)
        LBC_ORIENT_VALUES(&one, &pointCount, test, reference, block);
    }
    block += 3 * static_cast<size_t>(pointCount);
  }
}

}  // namespace

void LBC_SCALE_UNEVAL_VECTORS(const int* variableCount, const int* localFrameFlags, const int* dataKinds,
                              const int* pointCount, const int* dataLocation, const float* referenceDirections,
                              const float* frameData, const float* testDirections, const float* frameMatrices,
                              float* values) {
  // At data location 3 the sign check is switched off, while the turning of local-frame vectors
  // still applies.
  lbcUnevalScale(*variableCount, localFrameFlags, dataKinds, *pointCount, *dataLocation != 3, referenceDirections,
                 frameData, testDirections, frameMatrices, values);
}

void LBC_SCALE_UNEVAL_VECTORS2(const int* variableCount, const int* localFrameFlags, const int* dataKinds,
                               const int* pointCount, const int* dataLocation, const int* targetType,
                               const float* referenceDirections, const float* frameData, const float* testDirections,
                               const float* frameMatrices, float* values) {
  // Edge targets (154) also go without the sign check, whatever the data location.
  lbcUnevalScale(*variableCount, localFrameFlags, dataKinds, *pointCount, *dataLocation != 3 && *targetType != 154,
                 referenceDirections, frameData, testDirections, frameMatrices, values);
}

namespace {

int lbcUnevalUnassoc(int kind, int geometryId, int* count, int** nodeIds) {
  *count = 0;
  *nodeIds = nullptr;
  return AppRunCatching(LBC_APPL_CODE, [&] {
    // The query object is built in this raw, suitably aligned storage, so leaving the scope does
    // not destroy it; the explicit destructor call below does.
    alignas(RegnUnassocNodes) unsigned char storage[sizeof(RegnUnassocNodes)];
    RegnUnassocNodes* query = RegnMakeUnassocNodes(storage, kind, geometryId);
    const int n = query->RegnListCount();
    // The list is detached so that it outlives the query, and from then on it belongs to the
    // caller. Without nodes the outputs stay 0 and null.
    if (n > 0) {
      *nodeIds = query->RegnListDetach();
      *count = n;
    }
    query->~RegnUnassocNodes();
  });
}

}  // namespace

int LbcUnassocNodes(int surfaceId, int* count, int** nodeIds) { return lbcUnevalUnassoc(3, surfaceId, count, nodeIds); }

int LbcUnassocNodesSolid(int solidId, int* count, int** nodeIds) {
  return lbcUnevalUnassoc(4, solidId, count, nodeIds);
}

namespace {

int lbcUnevalGeomNodes(int (*associated)(int, IntList*), int geometryId, int* count, SmValue* value) {
  *count = 0;
  int type = 0, dimensions = 0;
  // Checked before any database work: the value must be an integer array not yet given dimensions,
  // because its storage is allocated here once the number of nodes is known.
  SmSymbGetInfo(value, &type, nullptr, &dimensions);
  SmValue* cell = SmSymbResolve(value);
  if (type != SM_TYPE_INTEGER || dimensions != 0 || !cell || !cell->bounds || cell->bounds[0] < SM_VIRTUAL_DIMS)
    return LBC_STS_NOT_INT_ARRAY;
  IntList pairs{}, nodes{};
  int st = associated(geometryId, &pairs);
  // The associations come as a flat list of number pairs, each opening one node cursor; an
  // unpaired last number is ignored. The break in the inner loop leaves only that loop, and st ==
  // 0 in this condition then ends the outer one.
  for (int i = 0; st == 0 && i + 1 < pairs.count; i += 2) {
    DbNodeCursor cursor;
    if ((st = mDbInitNodeGeomIter(&cursor, pairs.items[i], pairs.items[i + 1])) != 0) break;
    while (const DbNodeRecord* node = mDbNextNodeGeom(&cursor))
      if ((st = listAdd(&nodes, node->id)) != 0) break;
  }
  // Without nodes the array value stays unallocated, with *count 0 and status 0.
  if (st == 0 && nodes.count > 0) {
    std::sort(nodes.items, nodes.items + nodes.count);
    const int bounds[2] = {1, nodes.count};
    // The array must be allocated before its data pointer is asked for. It is indexed from 1 to
    // the node count, and *count is set only after the copy.
    if ((st = SmVirtualAllocate(cell, 1, bounds)) == 0) {
      std::memcpy(SmSymbDataPtr(cell), nodes.items, sizeof(int32_t) * static_cast<size_t>(nodes.count));
      *count = nodes.count;
    }
  }
  // Reached after success and failure alike, so lists filled before an error are released too; a
  // list without storage has a null pointer.
  if (pairs.items) MEM_FREE(7, pairs.items);
  if (nodes.items) MEM_FREE(7, nodes.items);
  return st;
}

}  // namespace

// Unlike the load case and region entries above, this returns the status without reporting it.
int LbcUnevalLbcEdges(int curveId, int* count, SmValue* value) {
  return lbcUnevalGeomNodes(LbcGetGeomAssocToCurve, curveId, count, value);
}

int LbcUnevalLbcFaces(int surfaceId, int* count, SmValue* value) {
  return lbcUnevalGeomNodes(LbcGetGeomAssocToSurface, surfaceId, count, value);
}
