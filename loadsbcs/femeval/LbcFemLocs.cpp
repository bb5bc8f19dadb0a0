// Evaluation locations of the FEM entities of a load or boundary condition.
#include "loadsbcs/femeval/LbcFemLocs.h"

#include <algorithm>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "loadsbcs/femeval/LbcEvalElemLocs.h"
#include "loadsbcs/util/LbcReport.h"

namespace {

// Position of the node's one location: the node's coordinates, no vector
// and no derivatives.
int femLocsNode(int nodeId, float* xyz, float* vector, float* derivatives) {
  int reference = 0, analysis = 0;
  if (int st = DbFGetNodes(1, &nodeId, &reference, &analysis, xyz)) {
    LbcReportCallStatus("DB_GET_NODES", "LBC_FEM_LOCS", st, nodeId);
    return -1;
  }
  // No normal or mapping exists for a lone node, so its vector and nine derivatives are set to
  // zero rather than left holding whatever the caller's arrays contained.
  std::fill(vector, vector + 3, 0.0f);
  std::fill(derivatives, derivatives + 9, 0.0f);
  return 0;
}

}  // namespace

// Walks the entities in order and packs their locations without gaps; `at` is the first free
// location. A node followed by an element with 4 locations fills location 0, then 1 to 4, and
// leaves `at` at 5. A failure stops the walk, and what earlier entities wrote stays in the arrays.
int LBC_FEM_LOCS(const int* mode, const int* normalsFlag, const int* n, const int* types, const int* ids,
                 const int* subIds, int* locationCounts, float* coords, float* vectors, int* positions, int* nodeIds,
                 float* derivatives, const int* last) {
  if (*n <= 0) return 0;
  const bool withNodes = *mode == LBC_FEM_LOCS_WITH_NODES;
  const int one = 1;
  int elemPositions[LBC_ELEM_MAX_NODES], elemNodeIds[LBC_ELEM_MAX_NODES];
  size_t at = 0;
  for (int i = 0; i < *n; ++i) {
    if (types[i] == LBC_ENTITY_NODE) {
      if (femLocsNode(ids[i], coords + 3 * at, vectors + 3 * at, derivatives + 9 * at) != 0) return -1;
      locationCounts[i] = 1;
      if (withNodes) {
        positions[at] = 0;
        nodeIds[at] = ids[i];
      }
      ++at;
      continue;
    }
    int subCode = 0;
    LBC_FACE_EDGE_TYPE_CODES(&one, &types[i], &subCode);
    int topology = 0;
    if (int st = DbFGetElemEtop(1, &ids[i], &topology)) {
      LbcReportCallStatus("DB_GET_ELEM_ETOP", "LBC_FEM_LOCS", st, ids[i]);
      return -1;
    }
    int cornerCount = 0, cornerIds[LBC_ELEM_MAX_NODES], cornerPositions[LBC_ELEM_MAX_NODES];
    if (LBC_GET_ELEM_CRN_NODE_INFO(&one, &subCode, &ids[i], &subIds[i], &topology, &cornerCount, cornerIds,
                                   cornerPositions) != 0)
      return -1;
    // Node positions and ids go to local arrays first, because the caller's two arrays may be
    // written in mode 3 only. Coordinates, vectors and derivatives go straight to their place in
    // the running sequence.
    if (LBC_EVAL_ELEM_LOCS(mode, &one, &topology, &ids[i], &subCode, &subIds[i], &cornerCount, cornerIds,
                           cornerPositions, normalsFlag, &locationCounts[i], coords + 3 * at, vectors + 3 * at,
                           elemNodeIds, elemPositions, derivatives + 9 * at, last) != 0)
      return -1;
    if (withNodes) {
      for (int k = 0; k < locationCounts[i]; ++k) {
        positions[at + k] = elemPositions[k];
        nodeIds[at + k] = elemNodeIds[k];
      }
    }
    // Must follow the copy above, which still needs the entity's own start.
    at += static_cast<size_t>(locationCounts[i]);
  }
  return 0;
}
