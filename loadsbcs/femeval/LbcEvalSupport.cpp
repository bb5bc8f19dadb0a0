// Support routines of the load/BC evaluation.
#include "loadsbcs/femeval/LbcEvalSupport.h"

#include <cstring>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemsubnodes.h"
#include "db/fem/node/dbnode.h"
#include "fem/femgridpatch.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "loadsbcs/femeval/LbcFemRegion.h"
#include "loadsbcs/util/LbcReport.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmdbread.h"
#include "geom/eval/geosolid.h"
#include "sgm/sgmsurface.h"
#include "utilities/memory/mempool.h"
#include "utilities/strings/utltime.h"
#include "utilities/sys/stubs.h"

namespace {

constexpr int kEvalSupportCurve = 2;
constexpr int kEvalSupportSurface = 3;
constexpr int kEvalSupportSolid = 4;
// Start value for u, v and w before a node is projected onto geometry; it is converted to float
// there, so it must stay exactly representable.
constexpr int kEvalSupportNoGeometry = -1;

// Basis values of one direction at t for 2, 3 or 4 points.
void evalSupportBasis(float t, int n, float* b) {
  // A count outside 2 to 4 has no basis here and yields zeros, so the tensor weights built on such
  // a direction are zero as well.
  if (n >= 2 && n <= 4) {
    FemGridBasis(t, n, b);
  } else {
    for (int i = 0; i < n; ++i) b[i] = 0.0f;
  }
}

// out = M v for a 3 x 3 matrix stored row by row; transposed uses M^T.
void evalSupportTurn(const float* m, const float* v, float* out, bool transposed) {
  for (int r = 0; r < 3; ++r) {
    out[r] = 0.0f;
    // Index 3 * c + r walks down column r of the row-by-row matrix, which gives M^T without a
    // copy. out must not overlap v: out[0] is written while v is still needed for rows 1 and 2.
    for (int c = 0; c < 3; ++c) out[r] += (transposed ? m[3 * c + r] : m[3 * r + c]) * v[c];
  }
}

}  // namespace

int LBC_ELEM_ENTITY_NODES(const int* kind, const int* entityId, const int* subCode, const int* subNumber,
                          const int* givenCount, const int* givenNodes, int* count, int* nodeIds) {
  if (*kind == 2) {
    *count = *givenCount;
    // The source and target ranges may overlap, hence memmove; when both are the same array the
    // ids are already in place. A count of zero or less is passed on and copies nothing.
    if (*count > 0 && nodeIds != givenNodes) std::memmove(nodeIds, givenNodes, sizeof(int) * std::size_t(*count));
    return 0;
  }
  int st = 0;
  const char* callee = "DB_GET_ELEM_NODES";
  if (*subCode == LBC_SUB_FACE || *subCode == LBC_SUB_EDGE) {
    // The face and edge reads also deliver natural coordinates and positions. They are dropped
    // here, but the buffers must hold the nodes of one entity, up to LBC_ELEM_MAX_NODES.
    float natural[3 * LBC_ELEM_MAX_NODES];
    int positions[LBC_ELEM_MAX_NODES];
    if (*subCode == LBC_SUB_FACE) {
      callee = "DB_GET_ELEM_FACE_NODES";
      st = DbFGetAllFaceNodes(1, entityId, subNumber, count, nodeIds, natural, positions);
    } else {
      callee = "DB_GET_ELEM_EDGE_NODES";
      st = DbFGetAllElemEdgeNodes(1, entityId, subNumber, count, nodeIds, natural, positions);
    }
  } else {
    st = DbFGetElemNodes(*entityId, count, nodeIds);
  }
  if (st != 0) LbcReportCallStatus(callee, "LBC_ELEM_ENTITY_NODES", st, *entityId);
  return st;
}

// Works in the order size, pool block, read, and for a surface its property block. On success the
// caller owns the blocks behind the returned indices and has to free them; both indices start at
// 0, so a curve comes back with propertyIndex 0.
int LBC_GET_GEO_BLOB(const int* kind, const int* id, MemWordIndex* poolIndex, MemWordIndex* propertyIndex) {
  *poolIndex = 0;
  *propertyIndex = 0;
  // Kind 4 passes this check and goes through the same steps; if the size query or the solid read
  // refuses it, their status ends the call with -1.
  if (*kind != kEvalSupportCurve && *kind != kEvalSupportSurface && *kind != kEvalSupportSolid) {
    LbcReportCallStatus("LBC_GET_GEO_BLOB", "LBC_GET_GEO_BLOB", SGM_STS_NO_BLOB, *id);
    return -1;
  }
  int size = 0, st = 0;
  SGM_DB_GET_BLOB_SIZE(kind, id, &size, &st);
  if (st != 0) {
    LbcReportCallStatus("SGM_DB_GET_BLOB_SIZE", "LBC_GET_GEO_BLOB", st, *id);
    return -1;
  }
  const int zero = 0;
  if (MEM_ALLOC_REAL(&size, &zero, poolIndex) != 0) {
    LbcShowMessage(LBC_STS_NO_MEMORY, size);
    return -1;
  }
  std::int32_t* blob = MemElementAddress(*poolIndex);
  const char* callee = "SGM_DB_GET_CURVE";
  if (*kind == kEvalSupportCurve) {
    SGM_DB_GET_CURVE(id, &size, blob, &st);
  } else if (*kind == kEvalSupportSolid) {
    callee = "SGM_DB_GET_SOLID";
    SGM_DB_GET_SOLID(id, &size, blob, &st);
  } else {
    callee = "SGM_DB_GET_SURFACE";
    SGM_DB_GET_SURFACE(id, &size, blob, &st);
    // The properties are derived from the blob just read, so they are made only after a good read.
    // st and callee are reused, so a failure here takes the same clean-up path and is reported
    // under its own name.
    if (st == 0) {
      callee = "SGM_GEN_SRF_PRP";
      SGM_GEN_SRF_PRP(blob, propertyIndex, &st);
    }
  }
  if (st != 0) {
    // Both blocks are given back before the report, so after -1 the caller has nothing to free.
    MEM_FREE_REAL(poolIndex);
    MEM_FREE_REAL(propertyIndex);
    LbcReportCallStatus(callee, "LBC_GET_GEO_BLOB", st, *id);
    return -1;
  }
  return 0;
}

int LBC_NODE_UVW_ON_GEO(const int* kind, const MemWordIndex*, const int* blob, const int* count, const int* nodeIds,
                        float* uvw) {
  const int n = *count;
  if (n <= 0) return 0;
  // Clearing first supplies the zeros for the components a kind does not set (v and w on a curve,
  // w on a surface) and the whole answer for kinds outside 2 to 4, which return before any node is
  // read.
  std::memset(uvw, 0, sizeof(float) * 3 * std::size_t(n));
  if (*kind < kEvalSupportCurve || *kind > kEvalSupportSolid) return 0;
  std::vector<int> refFrames(static_cast<std::size_t>(n)), anaFrames(static_cast<std::size_t>(n));
  std::vector<float> xyz(3 * static_cast<std::size_t>(n));
  // All nodes are read in one call, so a failure concerns the whole batch: uvw stays zero
  // throughout and the report carries just the first node id.
  if (int st = DbFGetNodes(n, nodeIds, refFrames.data(), anaFrames.data(), xyz.data())) {
    LbcReportCallStatus("DB_GET_NODE_COORDS", "LBC_NODE_UVW_ON_GEO", st, nodeIds[0]);
    return -1;
  }
  for (int i = 0; i < n; ++i) {
    const float* point = &xyz[3 * std::size_t(i)];
    float result[12];
    // Set again for each node, so the result of one node is not the start value of the next.
    float u = static_cast<float>(kEvalSupportNoGeometry), v = u;
    if (*kind == kEvalSupportCurve) {
      SGM_NEAREST_POINT_ON_CURVE(point, blob, &u, result);
      uvw[3 * i] = u;
    } else if (*kind == kEvalSupportSolid) {
      float w = u;
      SOLID_XYZ_TO_UVW(point, blob, &u, &v, &w, result);
      uvw[3 * i] = u;
      uvw[3 * i + 1] = v;
      uvw[3 * i + 2] = w;
    } else {
      SGM_MDPTSGQ(point, blob, &u, &v, result);
      uvw[3 * i] = u;
      uvw[3 * i + 1] = v;
    }
  }
  FIX_UVW_ON_CLOSED_GEOM();
  return 0;
}

void LBC_ORIENT_VALUES(const int* variableCount, const int* pointCount, const float* testDirections,
                       const float* referenceDirections, float* values) {
  const int n = *pointCount;
  for (int p = 0; p < n; ++p) {
    const float* a = testDirections + 3 * p;
    const float* b = referenceDirections + 3 * p;
    // A dot product of exactly 0 counts as agreeing. With a = (0, 0, 1) and b = (0, 0, -1) the
    // product is -1 and a first component of 5 becomes -5.
    if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] >= 0.0f) continue;
    for (int v = 0; v < *variableCount; ++v) {
      // Variables are the outer index: with 4 points, variable 1 at point 2 starts at 3 * (1 * 4 +
      // 2) = 18.
      float& first = values[3 * (std::size_t(v) * n + p)];
      // The null value is a marker; negating it would turn it into an ordinary number.
      if (!UtlIsNullReal(first)) first = -first;
    }
  }
}

void LBC_VALUES_TO_FRAMES(const int* variableCount, const int* pointCount, const float* targetFrames,
                          const float* sourceFrames, float* values) {
  const int n = *pointCount;
  const std::size_t total = 3 * std::size_t(n) * std::size_t(*variableCount > 0 ? *variableCount : 0);
  // Must come before the turning: each turned component sums over all three inputs, so one null
  // marker would spoil the whole vector.
  for (std::size_t i = 0; i < total; ++i)
    if (UtlIsNullReal(values[i])) values[i] = 0.0f;
  for (int v = 0; v < *variableCount; ++v) {
    for (int p = 0; p < n; ++p) {
      float* value = values + 3 * (std::size_t(v) * n + p);
      float local[3];
      // S^T v gives the components along the source axes, and T rebuilds a vector from them on the
      // target axes. With S the identity and T's first column (0, 1, 0), v = (2, 0, 0) becomes (0,
      // 2, 0). local is needed because evalSupportTurn cannot work in place.
      evalSupportTurn(sourceFrames + 9 * p, value, local, true);
      evalSupportTurn(targetFrames + 9 * p, local, value, false);
    }
  }
}

int LBC_FEM_REGION(const int* lbcId, const void* unread2, const int* modeRecord, const int* regionCount,
                   const int* appRegionIds, const int* entitiesPerRegion, const int* pointsPerEntity,
                   const int* entityKinds, const int* entityIds, const int* entitySubIds, const int* nodePositions,
                   const int* variableCount, const int* variableIds, const int* vectorFlags, const void* unread15,
                   const void* unread16, const void* unread17, const float* values, const int* fieldIds,
                   const int* dataKinds, const void* unread21, const int* valuedCount) {
  if (*regionCount == 0) return 0;
  int st = 0;
  // Counts other than 1 and 2 fall through both tests and return 0 with nothing done. Only the
  // two-region routine receives unread21.
  if (*regionCount == 1)
    st = LBC_FEM_REGION1(lbcId, unread2, modeRecord, regionCount, appRegionIds, entitiesPerRegion, pointsPerEntity,
                         entityKinds, entityIds, entitySubIds, nodePositions, variableCount, variableIds, vectorFlags,
                         unread15, unread16, unread17, values, fieldIds, dataKinds, valuedCount);
  else if (*regionCount == 2)
    st = LBC_FEM_REGION2(lbcId, unread2, modeRecord, regionCount, appRegionIds, entitiesPerRegion, pointsPerEntity,
                         entityKinds, entityIds, entitySubIds, nodePositions, variableCount, variableIds, vectorFlags,
                         unread15, unread16, unread17, values, fieldIds, dataKinds, unread21, valuedCount);
  return st != 0 ? -1 : 0;
}

void MATH_IMPOSE_VALUE(float* a, float* b, const int* k, const int* n, const int* m, const float* values) {
  const int rows = *n;
  const int kk = *k - 1;
  // A k outside 1 to n leaves A and B unchanged.
  if (kk < 0 || kk >= rows) return;
  // Row k becomes a unit row, but column k must keep its old entries in the other rows until the
  // right-hand sides are corrected below. Example: A = [2 1; 1 3], B = (4, 5), k = 2, value 1
  // gives B = (4 - 1 * 1, 1) = (3, 1) and A = diag(2, 1), so x = (1.5, 1).
  for (int c = 0; c < rows; ++c) a[kk + c * rows] = c == kk ? 1.0f : 0.0f;
  for (int i = 0; i < *m; ++i) {
    float* column = b + std::size_t(i) * rows;
    for (int r = 0; r < rows; ++r)
      if (r != kk) column[r] -= values[i] * a[r + kk * rows];
    column[kk] = values[i];
  }
  // Clearing the column last keeps a symmetric A symmetric; done earlier, the corrections above
  // would subtract zero.
  for (int r = 0; r < rows; ++r) a[r + kk * rows] = r == kk ? 1.0f : 0.0f;
}

void MATH_TENSOR_WEIGHTS(const float* u, const float* v, const int* nu, const int* nv, float* weights) {
  float bu[4], bv[4];
  evalSupportBasis(*u, *nu, bu);
  evalSupportBasis(*v, *nv, bv);
  // u runs fastest: for a 2 x 3 grid, i = 1 and j = 2 land at index 2 * 2 + 1 = 5.
  for (int j = 0; j < *nv; ++j)
    for (int i = 0; i < *nu; ++i) weights[j * *nu + i] = bv[j] * bu[i];
}
