// Evaluation locations of the elements of a load or boundary condition.
#include "loadsbcs/femeval/LbcEvalElemLocs.h"

#include <algorithm>
#include <cstring>

#include "fields/femeval/fldelemgeom.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "loadsbcs/util/LbcReport.h"
#include "geom/math/mathvec.h"

namespace {

constexpr float kEvalLocsUnitTolerance = 1.0e-6f;

// The element's data and its locations in natural coordinates; every array
// is written before it is read, as far as the element's counts reach.
struct EvalLocsElement {
  int nodeCount = 0;
  int nodeIds[LBC_ELEM_MAX_NODES];
  float coords[LBC_ELEM_NATURAL_WORDS];
  int naturalCount = 0;
  float natural[LBC_ELEM_NATURAL_WORDS];
  // One entry per node, its 1-based position or 0 for a node whose id is 0: ids 11, 0, 13 give 1,
  // 0, 3.
  int useFlags[LBC_ELEM_MAX_NODES];
  float given[3 * LBC_EVAL_MAX_GIVEN];
  int locationCount = 0;
  float locationNatural[LBC_ELEM_NATURAL_WORDS];
  int locationPositions[LBC_ELEM_MAX_NODES];
  int locationIds[LBC_ELEM_MAX_NODES];
  float xyz[LBC_ELEM_NATURAL_WORDS];
  // Nine mapping derivatives per location, filled only when normals are asked for and not to be
  // read otherwise.
  float columns[9 * LBC_ELEM_MAX_NODES];
  float vectors[LBC_ELEM_NATURAL_WORDS];
};

// Unit direction from the centroid of the element's used nodes to that of
// the face's given nodes.
void evalLocsReference(EvalLocsElement& el, const int* m, const int* facePositions, float* reference) {
  float elemCentroid[3] = {0.0f, 0.0f, 0.0f}, faceCentroid[3] = {0.0f, 0.0f, 0.0f};
  LBC_NODE_CENTROIDS(&el.nodeCount, el.coords, m, facePositions, el.useFlags, elemCentroid, faceCentroid);
  for (int k = 0; k < 3; ++k) reference[k] = faceCentroid[k] - elemCentroid[k];
  MATH_VEC_CLEAN_UNIT(&kEvalLocsUnitTolerance, reference);
}

// Each step reads what the one before left in el: element data, natural coordinates of the given
// nodes, evaluation locations, model coordinates, then vectors. The first failure returns -1 with
// el partly written.
int evalLocsOne(const int* mode, int elemId, int topology, const int* subCode, const int* faceEdge, int given,
                const int* givenSecond, const int* givenPositions, bool normals, EvalLocsElement& el) {
  if (LBC_GET_ELEM_DATA(&elemId, &topology, &el.nodeCount, el.nodeIds, el.coords, &el.naturalCount, el.natural) != 0)
    return -1;
  // el.given has room for eight nodes, so further given nodes are ignored here.
  const int m = std::min(given, LBC_EVAL_MAX_GIVEN);
  for (int i = 0; i < m; ++i) {
    // Positions are 1-based and pick nodes out of el.natural, so one outside 1 to nodeCount must
    // stop the element before the gathering below reads by it.
    if (givenPositions[i] < 1 || givenPositions[i] > el.nodeCount) {
      LbcShowMessage(LBC_STS_BAD_FACE_CORNERS, elemId);
      return -1;
    }
  }
  LBC_GATHER_NODE_UVW(nullptr, nullptr, el.natural, &m, givenPositions, el.given);

  // Mode 2 writes the one location's natural coordinates only where its
  // sub-entity asks for them, and no node id.
  std::fill(el.locationNatural, el.locationNatural + 3, 0.0f);
  el.locationIds[0] = 0;
  float sign = 0.0f;
  int index = 0, index2 = 0;
  if (LBC_GET_ELEM_EVAL_LOC(mode, &elemId, subCode, faceEdge, &topology, &el.nodeCount, el.nodeIds, el.natural, &m,
                            &el.naturalCount, el.given, givenPositions, givenSecond, &el.locationCount,
                            el.locationNatural, el.locationPositions, el.locationIds, &sign, &index, &index2) != 0)
    return -1;

  for (int i = 0; i < el.nodeCount; ++i) el.useFlags[i] = el.nodeIds[i] == 0 ? 0 : i + 1;
  const int status = FldElemGeometry(topology, el.nodeCount, el.useFlags, el.coords, el.locationCount,
                                     el.locationNatural, el.xyz, normals ? el.columns : nullptr);
  if (status != 0) {
    LbcShowMessage(status, elemId);
    return -1;
  }

  // Zeros give the return without normals defined vectors, since the caller copies them for each
  // location either way.
  std::fill(el.vectors, el.vectors + 3 * el.locationCount, 0.0f);
  if (!normals) return 0;
  const int none = 0;
  // A face of an element with three natural coordinates has the element's body on one side, so its
  // normal is turned by the direction from element centroid to face centroid. Other cases take the
  // plain form.
  if (*subCode == LBC_SUB_FACE && el.naturalCount == 3) {
    float reference[3];
    evalLocsReference(el, &m, givenPositions, reference);
    return LBC_EVAL_LOC_NORMALS_ORIENTED(&none, subCode, &none, &none, &el.naturalCount, &none, &el.locationCount,
                                         &none, el.columns, &sign, reference, &index, &index2, el.vectors);
  }
  return LBC_EVAL_LOC_NORMALS(&none, subCode, &none, &none, &el.naturalCount, &none, &el.locationCount, &none,
                              el.columns, &sign, &index, &index2, el.vectors);
}

}  // namespace

// Packs the locations of the elements one after another: at runs on across elements while i
// restarts in each. The first failing element ends the run with -1, and what earlier elements
// wrote stays in the output arrays.
int LBC_EVAL_ELEM_LOCS(const int* mode, const int* n, const int* topologyIds, const int* elemIds, const int* subCode,
                       const int* faceEdge, const int* givenCounts, const int* givenSecond, const int* givenPositions,
                       const int* normalsFlag, int* locationCounts, float* coords, float* vectors, int* nodeIds,
                       int* positions, float* derivatives, const int*) {
  const bool normals = *normalsFlag == LBC_EVAL_WITH_NORMALS;
  EvalLocsElement el;
  size_t givenAt = 0, at = 0;
  for (int e = 0; e < *n; ++e) {
    const int given = std::max(givenCounts[e], 0);
    if (evalLocsOne(mode, elemIds[e], topologyIds[e], subCode, &faceEdge[e], given, givenSecond + givenAt,
                    givenPositions + givenAt, normals, el) != 0)
      return -1;
    // Steps over all given nodes, not just those read: with 10 given, 8 are used and the next
    // element's nodes still start 10 further on.
    givenAt += static_cast<size_t>(given);
    locationCounts[e] = el.locationCount;
    for (int i = 0; i < el.locationCount; ++i, ++at) {
      nodeIds[at] = el.locationIds[i];
      positions[at] = el.locationPositions[i];
      std::memcpy(coords + 3 * at, el.xyz + 3 * i, 3 * sizeof(float));
      std::memcpy(vectors + 3 * at, el.vectors + 3 * i, 3 * sizeof(float));
      float* d = derivatives + 9 * at;
      if (!normals) {
        std::fill(d, d + 9, 0.0f);
        continue;
      }
      // Turns storage by direction into storage by component: d[1], x along v, comes from
      // column[3], and d[3], y along u, from column[1].
      const float* column = el.columns + 9 * i;
      for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) d[3 * c + k] = column[3 * k + c];
    }
  }
  return 0;
}
