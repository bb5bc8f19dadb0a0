/*
 * Evaluates a FEM field at points over the elements of a group. FLD_EVAL_GROUP_ELEMS checks its
 * input, takes two pool blocks and has FldReadGroupElems fill the first with the topology, which
 * is also copied into FldElemData. The locate driver then gives an element and local coordinates
 * per point; from these come the weights, written behind the topology, and the nodal values in the
 * second block, and both are summed into the results. A step runs only while the status is still
 * 0.
 */
#include "fields/femeval/fldgroupelems.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/pref/dbpref.h"
#include "fields/eval/fldeval.h"
#include "fields/femeval/fldfemvalues.h"
#include "fields/eval/fldnull.h"
#include "fields/femeval/fldlocate.h"
#include "utilities/memory/mempool.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// The two pool blocks of one evaluation, freed on every path.
struct FldPoolBlocks {
  // Both indices start at 0, so the destructor hands over a defined value even when an allocation
  // failed or was not reached.
  MemWordIndex first = 0;
  MemWordIndex second = 0;
  ~FldPoolBlocks() {
    MEM_FREE_REAL(&first);
    MEM_FREE_REAL(&second);
  }
};

int* fldPoolWords(MemWordIndex index) { return MemElementAddress(index); }
// A float takes one pool word just as an int does, so the words are viewed as reals in place.
float* fldPoolReals(MemWordIndex index) { return reinterpret_cast<float*>(MemElementAddress(index)); }

}  // namespace

int FldReadGroupElems(int groupId, int count, int slots, int* ids, int* shapes, int* nodeCounts, int* nodeIds,
                      int badTopology, FldElemData* elems) {
  if (const int status = DbFGetElemIdsInGroup(count, groupId, ids)) return status;
  if (const int status = FLD_GET_ELEM_TOPO_INFO(&count, &slots, ids, nodeIds, shapes, nodeCounts))
    return status == UTL_STS_INTERRUPTED ? status : badTopology;
  // A larger count would let later loops read past the element's row of slots into the next
  // element.
  for (int e = 0; e < count; ++e)
    if (nodeCounts[e] > slots) return badTopology;
  if (!UtlContinueCheck2(0, 0)) return UTL_STS_INTERRUPTED;
  // elems is written only after the checks have passed, so a failing return leaves it as it was.
  // It gets copies and does not depend on the caller's arrays afterwards.
  elems->count = count;
  elems->maxNodes = slots;
  elems->ids.assign(ids, ids + count);
  elems->shapes.assign(shapes, shapes + count);
  elems->nodeCounts.assign(nodeCounts, nodeCounts + count);
  elems->nodeIds.assign(nodeIds, nodeIds + static_cast<size_t>(count) * slots);
  return 0;
}

int FLD_EVAL_GROUP_ELEMS(const int* groupId, const int* fieldId, const int* points, const int* dimension,
                         const int* kind, const float* xyz, const int* option, const int* frame, const int* nvar,
                         float* results) {
  int h = 0;
  if (const int status = FLD_COUNT_TARGET_ELEMS(groupId, &h)) return status;
  // The tolerance to compare points: the model tolerance of the database,
  // 0.005 when it cannot be read.
  float modelTolerance = 0.0f;
  if (DbFGetRealPref(303, &modelTolerance) != 0) modelTolerance = 0.005f;
  if (*dimension != 3) return FLD_STS_FEM_DIMENSION;
  int e = 0;
  if (const int status = DbFCountElemsInGroup(*groupId, &e)) return status;
  if (e <= 0) return FLD_STS_FEM_EMPTY_GROUP;
  if (*kind != 1 && *kind != 3) return FLD_STS_FEM_COMPONENTS;
  const int r = std::max(*points, 0);
  // Computed in 64 bits so that the size test below sees the true product. With e = 10, h = 8 and
  // r = 100 this asks for 210 + 1700 = 1910 words; the layout below uses 110 + 800 of them.
  const long long firstWords = static_cast<long long>(e) * (2 * h + 5) + static_cast<long long>(h + 9) * r;
  const long long secondWords = static_cast<long long>(e) * h * *kind;
  if (firstWords > 0x1fffffff || secondWords > 0x1fffffff) return FLD_STS_POOL_BLOCK;
  FldPoolBlocks blocks;
  const int n1 = static_cast<int>(firstWords), n2 = static_cast<int>(secondWords), zero = 1;
  if (MEM_ALLOC_REAL(&n1, &zero, &blocks.first) != 0 || MEM_ALLOC_REAL(&n2, &zero, &blocks.second) != 0)
    return FLD_STS_POOL_BLOCK;
  // First block: ids, shapes, node counts, node ids (e x h), then per point
  // h weights.
  int* ids = fldPoolWords(blocks.first);
  int* shapes = ids + e;
  int* nodeCounts = shapes + e;
  int* nodeIds = nodeCounts + e;
  float* weights = reinterpret_cast<float*>(nodeIds + static_cast<size_t>(e) * h);
  FldElemData elems;
  if (const int status =
          FldReadGroupElems(*groupId, e, h, ids, shapes, nodeCounts, nodeIds, FLD_STS_GROUP_TOPOLOGY, &elems))
    return status;
  FldLocateSettings settings;
  settings.distTol = modelTolerance;
  // The parameter tolerance is capped: a model tolerance of 0.005 gives 0.0005, one of 0.0001
  // stays 0.0001.
  settings.paramTol = std::min(0.0005, std::fabs(static_cast<double>(modelTolerance)));
  settings.option = *option;
  settings.frame = *frame;
  settings.nvar = *nvar;
  std::vector<double> pts(xyz, xyz + 3 * static_cast<size_t>(r));
  std::vector<int> nodeTable, nodeRows;
  FldLocated located;
  int status = FLD_EVAL_ELEMS_DRIVER(elems, r, pts.data(), settings, &nodeTable, &nodeRows, &located);
  if (status == 0) status = FldElemWeightsAtPoints(elems, r, located.element.data(), located.local.data(), weights);
  if (status == 0) {
    // The distinct nodes of the elements are at most e x h.
    float* nodal = fldPoolReals(blocks.second);
    const int nodes = static_cast<int>(nodeTable.size());
    float null = 0.0f;
    UTL_GET_NULL_REAL(&null);
    // Nodes the field does not list are left untouched by the nodal read, so they must hold the
    // null value beforehand.
    std::fill(nodal, nodal + static_cast<size_t>(nodes) * *kind, null);
    status = *kind == 3 ? FldVectorNodalValues(*fieldId, nodes, nodeTable.data(), nodal)
                        : FldScalarNodalValues(*fieldId, nodes, nodeTable.data(), nodal);
    if (status == 0)
      status = FldAssembleValues(weights, nodal, *kind, elems, nodeRows.data(), r, located, *option, results);
  }
  return status;
}
