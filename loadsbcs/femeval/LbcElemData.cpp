// Element data and evaluation locations of the by-reference load routines.
#include "loadsbcs/femeval/LbcElemData.h"

#include <cstring>
#include <string>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemsubnodes.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "elementprops/EpIntRoutines.h"
#include "fields/eval/fldnull.h"
#include "loadsbcs/util/LbcReport.h"
#include "geom/math/mathvec.h"
#include "utilities/memory/mem.h"

namespace {

// Gathers the nodes, natural coordinates, evaluation points and normals needed to apply loads to
// elements, faces and edges, and translates target names and entity type codes. Element data comes
// from the database through a one-topology cache. The location routine yields either one centre or
// the existing nodes, together with a sign and two coordinate indexes; the normal routines take
// those three values with the derivatives at each location. Node positions are 1-based within an
// element, and lists for several elements are packed without gaps. Most database failures are
// reported where they occur and returned as -1.
constexpr int kLbcNodeMissing = 13000020;
constexpr int kLbcElemMissing = 13000021;
constexpr float kLbcTwoThirds = 0.6666667f;
constexpr float kLbcCentreFraction = 0.66667f;
constexpr float kLbcUnitTolerance = 1.0e-6f;

// The topology last read by LBC_GET_ELEM_DATA.
struct LbcElemDataCache {
  // The cache holds a single topology, so a caller that alternates between two topologies rereads
  // the data at each change.
  int topology = 0;
  int naturalCount = 0;
  int order = 0;
  int nodeCount = 0;
  float natural[LBC_ELEM_NATURAL_WORDS] = {};
};

// The function-local static is created on first use and then shared by all calls of
// LBC_GET_ELEM_DATA.
LbcElemDataCache& lbcElemDataCache() {
  static LbcElemDataCache cache;
  return cache;
}

// Only the first targets entries of kinds and subCounts count, and only the first subCounts[j]
// codes of target j. GEO_SHELL_BNDRY, for example, has two targets: kind 16 without sub-codes, and
// kind 8 with the single sub-code 5.
struct LbcTargetRow {
  const char* name;
  int targets;
  int kinds[4];
  int subCounts[4];
  int subCodes[4][4];  // per target
  int elemDimension;
  int fem;
};

constexpr LbcTargetRow kLbcTargetRows[] = {
    {"GEO_NODAL", 4, {4, 8, 16, 32}, {0, 0, 0, 0}, {}, 0, 0},
    {"FEM_NODAL", 1, {512}, {0}, {}, 0, 1},
    {"GEO_BEAM", 1, {8}, {0}, {}, 0, 0},
    {"BEAMELEM", 1, {1024}, {0}, {}, 1, 1},
    {"GEO_SHELL", 1, {16}, {0}, {}, 0, 0},
    {"GEO_SHELL_BNDRY", 2, {16, 8}, {0, 1}, {{0}, {5}}, 0, 0},
    {"SURFACE_EDGE", 1, {8}, {1}, {{5}}, 0, 0},
    {"ELEM2D", 1, {1024}, {0}, {}, 2, 1},
    {"FEM_SHELL_BNDRY", 1, {1024}, {2}, {{0, 18}}, 2, 1},
    {"ELEM_EDGE_2D", 1, {1024}, {2}, {{18, 0}}, 2, 1},
    {"GEO_SOLID", 1, {32}, {0}, {}, 0, 0},
    {"GEO_SOLID_BNDRY", 1, {16}, {1}, {{7}}, 0, 0},
    {"ELEM3D", 1, {1024}, {0}, {}, 3, 1},
    {"FEM_SOLID_BNDRY", 1, {1024}, {1}, {{17}}, 3, 1},
};

// A blank-padded text of the given length without its trailing blanks (a
// NUL ends it earlier).
std::string lbcTrimmedText(const char* text, int length) {
  std::string s;
  // A null text gives an empty string, and the length limit means the text needs no terminating
  // NUL.
  for (int i = 0; i < length && text && text[i] != '\0'; ++i) s += text[i];
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The output must not overlap an input, because c[0] is written before a[0] and b[0] are last
// read.
void lbcCross(const float* a, const float* b, float* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

void lbcUnit(float* v) { MATH_VEC_CLEAN_UNIT(&kLbcUnitTolerance, v); }

// Normal of one location; false when the sub-entity code gives none.
bool lbcLocationNormal(int subCode, int naturalCount, const float* d, float faceSign, int index, int index2,
                       float* out) {
  // The nine floats are three derivative vectors, one for each natural coordinate u, v and w.
  const float* u = d;
  const float* v = d + 3;
  const float* w = d + 6;
  // This test comes before the sub-code tests, so with one natural coordinate the result is the
  // reversed unit vector of u x w whatever the sub-code.
  if (naturalCount == 1) {
    lbcCross(u, w, out);
    lbcUnit(out);
    for (int k = 0; k < 3; ++k) out[k] = -out[k];
    return true;
  }
  if (subCode == LBC_SUB_ELEMENT || subCode == LBC_SUB_EDGE_2D) {
    lbcCross(u, v, out);
    lbcUnit(out);
    return true;
  }
  // The edge result is v reversed with its length kept; unlike the other branches it is not scaled
  // to unit length.
  if (subCode == LBC_SUB_EDGE) {
    for (int k = 0; k < 3; ++k) out[k] = -v[k];
    return true;
  }
  // A zero index is how LBC_FACE_CENTRE_UVW marks the slanted tetrahedron face, along which no
  // pair of coordinates runs. It must be caught here, since the general face branch would compute
  // an offset from index - 1.
  if (subCode == LBC_SUB_FACE && (index == 0 || index2 == 0)) {
    // The face u + v + w = 1: (u - w) x (v - w) = u x v + v x w + w x u.
    float a[3], b[3], c[3];
    lbcCross(u, v, a);
    lbcCross(v, w, b);
    lbcCross(w, u, c);
    for (int k = 0; k < 3; ++k) out[k] = faceSign * (a[k] + b[k] + c[k]);
    lbcUnit(out);
    return true;
  }
  if (subCode == LBC_SUB_FACE) {
    // The 1-based indexes pick the two derivative vectors that run along the face. Indexes 2 and 3
    // with sign -1 give the reverse of v x w, the normal of the face at u = 0.
    lbcCross(d + 3 * (index - 1), d + 3 * (index2 - 1), out);
    for (int k = 0; k < 3; ++k) out[k] *= faceSign;
    lbcUnit(out);
    return true;
  }
  return false;
}

int lbcEvalNormals(int subCode, int naturalCount, int locations, const float* derivatives, float faceSign,
                   const float* reference, int index, int index2, float* vectors) {
  for (int i = 0; i < locations; ++i) {
    float* out = vectors + 3 * i;
    // When the sub-code has no normal, the three output floats keep what the caller had in them.
    if (!lbcLocationNormal(subCode, naturalCount, derivatives + 9 * i, faceSign, index, index2, out)) continue;
    // Only faces are turned to the reference side. A normal (0, 0, -1) with reference (0, 0, 1)
    // has dot product -1 and becomes (0, 0, 1); a dot product of exactly 0 leaves it as it is.
    if (reference && subCode == LBC_SUB_FACE && naturalCount != 1 &&
        out[0] * reference[0] + out[1] * reference[1] + out[2] * reference[2] < 0.0f)
      for (int k = 0; k < 3; ++k) out[k] = -out[k];
  }
  return 0;
}

int lbcUpdateNodeAcid(int n, const int* nodeIds, int frameId, const char* lbcName, int nameLength, bool show,
                      bool* shown) {
  *shown = false;
  if (n <= 0) return 0;
  // One block of 5n words holds n references, n analysis frames and 3n coordinates, so a single
  // free at the end covers every path after this point.
  int* block = static_cast<int*>(MemAlloc(MEM_APPL_LBC, static_cast<unsigned>(5 * n) * 4u, __FILE__, __LINE__));
  if (!block) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  int* references = block;
  int* analysis = block + n;
  float* xyz = reinterpret_cast<float*>(block + 2 * n);
  int result = 0;
  if (int st = DbFGetNodes(n, nodeIds, references, analysis, xyz)) {
    LbcReportCallStatus("DB_GET_NODES", "LBC_UPDATE_NODE_ACID", st, 0);
    result = -1;
  } else {
    bool same = true;
    // The database is written only if at least one node has a different frame; when all agree,
    // neither an update nor a message follows.
    for (int i = 0; i < n && same; ++i) same = analysis[i] == frameId;
    if (!same) {
      // The array that held the frames read is reused as input, and the update then covers all n
      // nodes, including those that already matched.
      for (int i = 0; i < n; ++i) analysis[i] = frameId;
      if (int st2 = DbFUpdateNodeAcid(n, nodeIds, analysis)) {
        LbcReportCallStatus("DB_UPDATE_NODE_ACID", "LBC_UPDATE_NODE_ACID", st2, 0);
        result = -1;
      } else if (show) {
        // The message follows a successful update only, and the shown flag lets the caller know
        // that it really appeared.
        LbcShowMessage(26002223, frameId, lbcTrimmedText(lbcName, nameLength).c_str(), 2);
        *shown = true;
      }
    }
  }
  MemFree(MEM_APPL_LBC, block, __FILE__, __LINE__);
  return result;
}

}  // namespace

int LBC_GET_ELEM_DATA(const int* elemId, const int* topologyId, int* nodeCount, int* nodeIds, float* coords,
                      int* naturalCount, float* natural) {
  LbcElemDataCache& cache = lbcElemDataCache();
  if (*topologyId != cache.topology) {
    // Reading into a separate object means a failed read leaves the previously cached topology
    // intact.
    LbcElemDataCache fresh;
    int st = DbFGetElemTopNodeCoords(*topologyId, &fresh.naturalCount, &fresh.order, &fresh.nodeCount, fresh.natural);
    // This bound protects the caller's buffers and the local arrays below, which are sized by
    // LBC_ELEM_MAX_NODES.
    if (st == 0 && (fresh.nodeCount < 0 || fresh.nodeCount > LBC_ELEM_MAX_NODES)) st = DB_STS_ETOP_NOT_FOUND;
    if (st != 0) {
      LbcReportCallStatus("DB_GET_ELEM_DECOORDS", "LBC_GET_ELEM_DATA", st, *topologyId);
      return -1;
    }
    fresh.topology = *topologyId;
    cache = fresh;
  }
  *nodeCount = cache.nodeCount;
  *naturalCount = cache.naturalCount;
  // The whole buffer is copied whatever the node count, so the caller's array must hold
  // LBC_ELEM_NATURAL_WORDS floats.
  std::memcpy(natural, cache.natural, sizeof cache.natural);
  int topology = 0, geometryType = 0, geometryId = 0;
  int st = DbFGetElems(1, cache.nodeCount, elemId, &topology, &geometryType, &geometryId, nodeIds);
  if (st == 0 && topology == 0) st = kLbcElemMissing;  // a missing element reads as zeros
  if (st != 0) {
    LbcReportCallStatus("DB_GET_ELEMS", "LBC_GET_ELEM_DATA", st, *elemId);
    return -1;
  }
  int references[LBC_ELEM_MAX_NODES], analysis[LBC_ELEM_MAX_NODES];
  st = DbFGetNodes(cache.nodeCount, nodeIds, references, analysis, coords);
  if (st == 0) return 0;
  // An element may have empty node slots with id 0, which the node read reports as missing nodes.
  // That status is accepted when such a slot exists; without one, a real node is missing and the
  // error is reported.
  if (st == kLbcNodeMissing)
    for (int i = 0; i < cache.nodeCount; ++i)
      if (nodeIds[i] == 0) return 0;
  LbcReportCallStatus("DB_GET_NODES", "LBC_GET_ELEM_DATA", st, *elemId);
  return -1;
}

int LBC_ETOP_MAX_NODES(const int* n, const int* topologyIds, int* maxNodes) {
  *maxNodes = 0;
  // An empty list gives 0. If a read fails, the output holds the maximum of the topologies read
  // before it.
  for (int i = 0; i < *n; ++i) {
    int count = 0;
    if (int st = DbFGetElemTopNNodes(topologyIds[i], &count)) {
      LbcReportCallStatus("DB_GET_ELEM_TOP_NNODES", "LBC_ETOP_MAX_NODES", st, topologyIds[i]);
      return -1;
    }
    if (count > *maxNodes) *maxNodes = count;
  }
  return 0;
}

int LBC_ETOP_LIST_MAX_NODES(const int* n, const int* topologyIds, int* maxNodes) {
  if (*n <= 0) {
    *maxNodes = 0;
    return 0;
  }
  int* copy = static_cast<int*>(MemAlloc(MEM_APPL_LBC, static_cast<unsigned>(*n) * 4u, __FILE__, __LINE__));
  if (!copy) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  // The duplicate removal gets the list and its count to modify, so it works on a copy and the
  // caller's list stays unchanged. Dropping repeats cannot alter the maximum; it only saves
  // database reads.
  std::memcpy(copy, topologyIds, static_cast<size_t>(*n) * 4u);
  int count = *n;
  EP_REMOVE_ADJACENT_DUPS(copy, &count);
  const int result = LBC_ETOP_MAX_NODES(&count, copy, maxNodes);
  MemFree(MEM_APPL_LBC, copy, __FILE__, __LINE__);
  return result;
}

int LBC_GET_ELEM_NODES(const int* n, const int* elemIds, int* nodeCounts, int* nodeIds, int* positions) {
  // This index runs on across elements. With node counts 4 and 3, the second element's nodes
  // occupy slots 4 to 6, and their positions start again at 1. The output arrays must hold the sum
  // of all counts.
  int at = 0;
  for (int e = 0; e < *n; ++e) {
    int count = 0;
    int buffer[LBC_ELEM_MAX_NODES];
    if (int st = DbFGetElemNodes(elemIds[e], &count, buffer)) {
      LbcReportCallStatus("DB_GET_ELEM_NODES", "LBC_GET_ELEM_NODES", st, elemIds[e]);
      return -1;
    }
    nodeCounts[e] = count;
    for (int i = 0; i < count; ++i, ++at) {
      nodeIds[at] = buffer[i];
      positions[at] = i + 1;
    }
  }
  return 0;
}

int LBC_ELEM_CORNER_NODES(const int* n, const int* topologyIds, const int* nodeCounts, const int* nodeIds,
                          const int* positions, int* keptCounts, int* keptIds, int* keptPositions) {
  // The input and output indexes move separately: every input node is passed over, but only
  // corners are stored, so the result is packed too.
  int in = 0, out = 0, corners = 0;
  for (int e = 0; e < *n; ++e) {
    // The corner count is read again only when the topology differs from the preceding element's,
    // so elements grouped by topology cost one read per group.
    if (e == 0 || topologyIds[e] != topologyIds[e - 1]) {
      if (int st = DbFGetElemTopNCorner(topologyIds[e], &corners)) {
        LbcReportCallStatus("DB_GET_ELEM_TOP_NCORNER", "LBC_ELEM_CORNER_NODES", st, topologyIds[e]);
        return -1;
      }
    }
    int kept = 0;
    for (int i = 0; i < nodeCounts[e]; ++i, ++in) {
      // Relies on the corners coming first in an element's node numbering. With 3 corners,
      // positions 1 to 6 keep 1, 2 and 3.
      if (positions[in] > corners) continue;
      keptIds[out] = nodeIds[in];
      keptPositions[out] = positions[in];
      ++out;
      ++kept;
    }
    keptCounts[e] = kept;
  }
  return 0;
}

int LBC_GET_ELEM_CRN_NODE_INFO(const int* n, const int* subCode, const int* elemIds, const int* faceEdge,
                               const int* topologyIds, int* cornerCounts, int* cornerIds, int* cornerPositions) {
  if (*n <= 0) return 0;
  // Room for nodes per element. An unlisted sub-code keeps 0, which skips the node reads below and
  // leaves every count at zero.
  int capacity = 0;
  switch (*subCode) {
    case LBC_SUB_ELEMENT:
      capacity = LBC_ELEM_MAX_NODES;
      break;
    case LBC_SUB_FACE:
      capacity = 16;
      break;
    case LBC_SUB_EDGE:
    case LBC_SUB_EDGE_2D:
      capacity = 4;
      break;
    default:
      break;
  }
  // Computed in 64 bits so that a large element count cannot wrap before the size check. Counts,
  // ids, positions and three coordinates per node need 1 + 5 * capacity words per element; two
  // faces get 18 + 160 = 178 words.
  const long long words = 9LL * *n + 5LL * *n * capacity;
  int* block = words * 4 > 0x7fffffffLL
                   ? nullptr
                   : static_cast<int*>(MemAlloc(MEM_APPL_LBC, static_cast<unsigned>(words * 4), __FILE__, __LINE__));
  if (!block) {
    LbcShowMessage(LBC_STS_NO_MEMORY, static_cast<int>(words < 0x7fffffffLL ? words : 0x7fffffffLL));
    return -1;
  }
  // The zeroed counts matter when no node read takes place: the corner step then finds no nodes
  // and returns zero corner counts.
  std::memset(block, 0, static_cast<size_t>(words) * 4u);
  int* counts = block;
  int* ids = counts + *n;
  int* positions = ids + static_cast<size_t>(*n) * capacity;
  float* natural = reinterpret_cast<float*>(positions + static_cast<size_t>(*n) * capacity);
  int result = 0;
  // Each branch fills the same packed arrays, so the corner filter afterwards needs no knowledge
  // of the sub-code.
  if (*subCode == LBC_SUB_ELEMENT) {
    result = LBC_GET_ELEM_NODES(n, elemIds, counts, ids, positions);
  } else if (*subCode == LBC_SUB_FACE) {
    if (int st = DbFGetAllFaceNodes(*n, elemIds, faceEdge, counts, ids, natural, positions)) {
      LbcReportCallStatus("DB_GET_ALL_ELEM_FACE_NODES", "LBC_GET_ELEM_CRN_NODE_INFO", st, 0);
      result = -1;
    }
  } else if (capacity > 0) {
    if (int st = DbFGetAllElemEdgeNodes(*n, elemIds, faceEdge, counts, ids, natural, positions)) {
      LbcReportCallStatus("DB_GET_ALL_ELEM_EDGE_NODES", "LBC_GET_ELEM_CRN_NODE_INFO", st, 0);
      result = -1;
    }
  }
  if (result == 0)
    result = LBC_ELEM_CORNER_NODES(n, topologyIds, counts, ids, positions, cornerCounts, cornerIds, cornerPositions);
  MemFree(MEM_APPL_LBC, block, __FILE__, __LINE__);
  return result;
}

int LBC_GET_ELEM_EVAL_LOC(const int* mode, const int* elemId, const int* subCode, const int* faceEdge,
                          const int* topologyId, const int* nodeCount, const int* nodeIds, const float* nodeNatural,
                          const int* m, const int*, const float* given, const int*, const int*, int* locationCount,
                          float* locationNatural, int* locationPositions, int* locationNodeIds, float* sign, int* index,
                          int* index2) {
  *sign = 0.0f;
  *index = 0;
  *index2 = 0;
  const int code = *subCode;
  int status = 0;
  // Mode 2 asks for the centre alone; other modes use the nodes of the face, edge or element.
  if (*mode == 2) {
    *locationCount = 1;
    // Position 0 tells that the centre is not one of the element's nodes.
    locationPositions[0] = 0;
    if (code == LBC_SUB_ELEMENT) {
      if (LBC_ELEM_CTR_UVW(topologyId, m, given, locationNatural) != 0) return -1;
    } else if (code == LBC_SUB_FACE) {
      status = LBC_FACE_CENTRE_UVW(m, given, locationNatural, sign, index, index2);
    } else if (code == LBC_SUB_EDGE) {
      status = LBC_EDGE_DIRECTION(given, sign, index);
      // When u or v is equal at both ends, the midpoint is the mean of the ends. Otherwise both
      // change, as from (1, 0) to (0, 1): the direction call gives index 2 and sign -1, and the
      // location becomes u = 1, v = 0.5.
      if (given[0] == given[3] || given[1] == given[4]) {
        const int three = 3;
        LBC_POINTS_MEAN(given, &three, m, locationNatural);
      } else {
        locationNatural[*index - 1] = 0.5f;
        locationNatural[*index == 1 ? 1 : 0] = *sign > 0.0f ? 0.0f : 1.0f;
      }
    }
    if (status != 0) {
      LbcShowMessage(status, 0);
      return -1;
    }
    return 0;
  }
  if (code == LBC_SUB_FACE) {
    if (int st = DbFGetAllFaceNodes(1, elemId, faceEdge, locationCount, locationNodeIds, locationNatural,
                                    locationPositions)) {
      LbcReportCallStatus("DB_GET_ELEM_FACE_NODES", "LBC_GET_ELEM_EVAL_LOC", st, *elemId);
      return -1;
    }
    // The centre is discarded here; the call is made for the sign and the two indexes that the
    // normals need.
    float centre[3];
    status = LBC_FACE_CENTRE_UVW(m, given, centre, sign, index, index2);
  } else if (code == LBC_SUB_EDGE || code == LBC_SUB_EDGE_2D) {
    if (int st = DbFGetAllElemEdgeNodes(1, elemId, faceEdge, locationCount, locationNodeIds, locationNatural,
                                        locationPositions)) {
      LbcReportCallStatus("DB_GET_ELEM_EDGE_NODES", "LBC_GET_ELEM_EVAL_LOC", st, *elemId);
      return -1;
    }
    float ends[6];
    // A copy is needed because the ends may be altered below, while the given coordinates belong
    // to the caller.
    std::memcpy(ends, given, sizeof ends);
    // Handles an edge whose ends both have u equal to v. From (0, 0) to (1, 1), the first end
    // becomes (1, 0), so the edge runs along v at u = 1, with index 2 and sign -1. The first
    // location found at (0, 0) is moved to u = 1 in the same way.
    if (ends[0] == ends[1] && ends[3] == ends[4]) {
      if (ends[0] == 0.0f)
        ends[0] = 1.0f;
      else
        ends[3] = 1.0f;
      for (int i = 0; i < *locationCount; ++i)
        if (locationNatural[3 * i] == 0.0f && locationNatural[3 * i + 1] == 0.0f) {
          locationNatural[3 * i] = 1.0f;
          break;
        }
    }
    status = LBC_EDGE_DIRECTION(ends, sign, index);
  } else {
    *locationCount = *nodeCount;
    for (int i = 0; i < *nodeCount; ++i) {
      locationNodeIds[i] = nodeIds[i];
      locationPositions[i] = i + 1;
      std::memcpy(locationNatural + 3 * i, nodeNatural + 3 * i, 3 * sizeof(float));
    }
  }
  if (status != 0) {
    LbcShowMessage(status, 0);
    return -1;
  }
  // Squeezes out empty node slots in place. Ids 11, 0, 13 at positions 1, 2, 3 become 11, 13 at
  // positions 1, 3, so positions still refer to the full element.
  int kept = 0;
  for (int i = 0; i < *locationCount; ++i) {
    if (locationNodeIds[i] == 0) continue;
    locationNodeIds[kept] = locationNodeIds[i];
    locationPositions[kept] = locationPositions[i];
    // Source and target are the same place until the first slot is dropped, which memmove permits.
    std::memmove(locationNatural + 3 * kept, locationNatural + 3 * i, 3 * sizeof(float));
    ++kept;
  }
  *locationCount = kept;
  return 0;
}

void LBC_GATHER_NODE_UVW(const int*, const int*, const float* natural, const int* count, const int* positions,
                         float* out) {
  // Positions must be 1 or more; the position 0 stored for a centre would index before the array.
  for (int i = 0; i < *count; ++i)
    for (int k = 0; k < 3; ++k) out[3 * i + k] = natural[3 * (positions[i] - 1) + k];
}

void LBC_POINTS_MEAN(const float* points, const int* d, const int* n, float* mean) {
  // Clearing first makes an empty point list return zeros, but it also means the mean must not
  // overlap the points.
  for (int k = 0; k < *d; ++k) mean[k] = 0.0f;
  if (*n <= 0) return;
  for (int i = 0; i < *n; ++i)
    for (int k = 0; k < *d; ++k) mean[k] += points[i * *d + k];
  for (int k = 0; k < *d; ++k) mean[k] /= static_cast<float>(*n);
}

int LBC_ELEM_CTR_UVW(const int* topologyId, const int* m, const float* given, float* centre) {
  const int three = 3;
  // The mean stands for shapes not singled out below. Three-corner 2D elements and 3D elements
  // with four or six corners get fixed values instead.
  LBC_POINTS_MEAN(given, &three, m, centre);
  int dimension = 0;
  if (int st = DbFGetElemDimens(*topologyId, &dimension)) {
    LbcReportCallStatus("DB_GET_ELEM_DIMENS", "LBC_ELEM_CTR_UVW", st, *topologyId);
    return -1;
  }
  if (dimension == 2 && *m == 3) {
    int midFace = 0;
    if (int st = DbFGetElemTopNMidFace(*topologyId, &midFace)) {
      LbcReportCallStatus("DB_GET_ELEM_TOP_NMIDFACE", "LBC_ELEM_CTR_UVW", st, *topologyId);
      return -1;
    }
    centre[0] = 0.5f;
    // The second coordinate depends on the number of mid-face nodes: 0 or 4 gives 0.66667, any
    // other count 0.5.
    centre[1] = (midFace == 0 || midFace == 4) ? kLbcCentreFraction : 0.5f;
  } else if (dimension == 3 && (*m == 4 || *m == 6)) {
    int midBody = 0;
    if (int st = DbFGetElemTopNMidBody(*topologyId, &midBody)) {
      LbcReportCallStatus("DB_GET_ELEM_TOP_NMIDBODY", "LBC_ELEM_CTR_UVW", st, *topologyId);
      return -1;
    }
    centre[0] = 0.5f;
    if (midBody > 0) {
      centre[1] = centre[2] = 0.5f;
    } else {
      centre[1] = kLbcCentreFraction;
      // Without mid-body nodes, four corners give (0.5, 0.66667, 0.66667) and six corners give
      // (0.5, 0.66667, 0.5).
      centre[2] = *m == 4 ? kLbcCentreFraction : 0.5f;
    }
  }
  return 0;
}

// Identifies the face from the sums of its corners' coordinates, then sets its centre, the side it
// lies on as a sign, and the two coordinates running along it. Corner counts other than 3 and 4
// return 0 and leave the outputs untouched, so callers must initialise them.
int LBC_FACE_CENTRE_UVW(const int* corners, const float* natural, float* centre, float* sign, int* index, int* index2) {
  float su = 0.0f, sv = 0.0f, sw = 0.0f;
  for (int i = 0; i < *corners; ++i) {
    su += natural[3 * i];
    sv += natural[3 * i + 1];
    sw += natural[3 * i + 2];
  }
  // Adding 0.1 before truncation absorbs rounding error, so a sum of 1.9999999 still counts as 2.
  const int iu = static_cast<int>(su + 0.1f), iv = static_cast<int>(sv + 0.1f), iw = static_cast<int>(sw + 0.1f);
  auto set = [&](float u, float v, float w, int a, int b, float s) {
    centre[0] = u;
    centre[1] = v;
    centre[2] = w;
    *index = a;
    *index2 = b;
    *sign = s;
  };
  if (*corners == 3) {
    // For three corners the total of the sums selects the face. Sums 1, 2, 0 total 3 and give
    // centre (0.5, 2/3, 0), indexes 1 and 2, and sign -1.
    switch (iu + iv + iw) {
      case 3:
        // The face of a tetrahedron in volume coordinates on which none of them is 0 (their sum
        // is 1 there): the corners' mean. No two coordinates run along it; indexes 0 name that
        // face, whose normal points away from the element.
        if (iu == 1 && iv == 1 && iw == 1) {
          set(su / 3.0f, sv / 3.0f, sw / 3.0f, 0, 0, 1.0f);
          return 0;
        }
        if (iu != 0)
          set(0.5f, kLbcTwoThirds, 0.0f, 1, 2, -1.0f);
        else
          set(0.0f, 0.5f, kLbcTwoThirds, 2, 3, -1.0f);
        return 0;
      case 4:
        set(1.0f, 0.5f, kLbcTwoThirds, 2, 3, 1.0f);
        return 0;
      case 5:
        set(0.5f, 1.0f, kLbcTwoThirds, 3, 1, 1.0f);
        return 0;
      case 6:
        set(0.5f, kLbcTwoThirds, 1.0f, 1, 2, 1.0f);
        return 0;
      // Corners (0, 0, 0), (1, 0, 0) and (0, 1, 0) have sums 1, 1, 0, which gives centre (1/3,
      // 1/3, 0) with indexes 1 and 2.
      case 2:
        // A face of a tetrahedron in volume coordinates, on which one of them is 0: the centre is
        // the corners' mean; the other two coordinates run along the face, the normal points
        // towards the zero coordinate's side.
        set(su / 3.0f, sv / 3.0f, sw / 3.0f, iu == 0 ? 2 : iv == 0 ? 3 : 1, iu == 0 ? 3 : iv == 0 ? 1 : 2, -1.0f);
        return 0;
      default:
        return LBC_STS_BAD_FACE_CORNERS;
    }
  }
  if (*corners == 4) {
    // On a four-corner face, a coordinate that varies sums to 2 and a constant one to 0 or 4. Sums
    // 2, 4, 2 mean the face v = 1: centre (0.5, 1, 0.5), indexes 3 and 1, sign 1. If all three
    // sums are 2, the face is treated as u = 1.
    if (iu != 2)
      set(iu != 0 ? 1.0f : 0.0f, 0.5f, 0.5f, 2, 3, iu != 0 ? 1.0f : -1.0f);
    else if (iv != 2)
      set(0.5f, iv != 0 ? 1.0f : 0.0f, 0.5f, 3, 1, iv != 0 ? 1.0f : -1.0f);
    else if (iw != 2)
      set(0.5f, 0.5f, iw != 0 ? 1.0f : 0.0f, 1, 2, iw != 0 ? 1.0f : -1.0f);
    else
      set(1.0f, 0.5f, 0.5f, 2, 3, 1.0f);
  }
  return 0;
}

// Finds which coordinate runs along an edge and on which side the edge lies. A v sum of 1 means
// that v changes: (0, 0) to (0, 1) gives index 2 and sign 1, and the same edge at u = 1 gives sign
// -1. Otherwise the index is 1, with sign 1 for an edge at v = 1 and -1 at v = 0.
int LBC_EDGE_DIRECTION(const float* ends, float* sign, int* index) {
  const float sumV = ends[1] + ends[4] + 0.1f;
  const float sumU = ends[0] + ends[3] + 0.1f;
  const int a = static_cast<int>(sumV), b = static_cast<int>(sumU);
  if (a == 1) {
    *index = 2;
    *sign = b == 0 ? 1.0f : -1.0f;
  } else {
    *index = 1;
    *sign = a == 2 ? 1.0f : -1.0f;
  }
  return 0;
}

int LBC_EVAL_LOC_NORMALS(const int*, const int* subCode, const int*, const int*, const int* naturalCount, const int*,
                         const int* locationCount, const int*, const float* derivatives, const float* faceSign,
                         const int* index, const int* index2, float* vectors) {
  // The null reference switches off the turning of face normals, so their side depends on the face
  // sign and index order alone.
  return lbcEvalNormals(*subCode, *naturalCount, *locationCount, derivatives, *faceSign, nullptr, *index, *index2,
                        vectors);
}

int LBC_EVAL_LOC_NORMALS_ORIENTED(const int*, const int* subCode, const int*, const int*, const int* naturalCount,
                                  const int*, const int* locationCount, const int*, const float* derivatives,
                                  const float* faceSign, const float* reference, const int* index, const int* index2,
                                  float* vectors) {
  // One reference vector of three floats serves all locations.
  return lbcEvalNormals(*subCode, *naturalCount, *locationCount, derivatives, *faceSign, reference, *index, *index2,
                        vectors);
}

void LBC_NODE_CENTROIDS(const int* nodeCount, const float* coords, const int* faceNodeCount, const int* facePositions,
                        const int* useFlags, float* elemCentroid, float* faceCentroid) {
  float sum[3] = {0.0f, 0.0f, 0.0f};
  int used = 0;
  for (int i = 0; i < *nodeCount; ++i) {
    // Nodes with flag 0 are left out of both centroids. If no node remains, the corresponding
    // output keeps its earlier value, so the caller should set it beforehand.
    if (useFlags[i] == 0) continue;
    for (int k = 0; k < 3; ++k) sum[k] += coords[3 * i + k];
    ++used;
  }
  if (used > 0)
    for (int k = 0; k < 3; ++k) elemCentroid[k] = sum[k] / static_cast<float>(used);
  sum[0] = sum[1] = sum[2] = 0.0f;
  used = 0;
  for (int i = 0; i < *faceNodeCount; ++i) {
    const int p = facePositions[i] - 1;
    // Face positions outside the element's node range are skipped before the flag is read, which
    // keeps both array accesses in bounds.
    if (p < 0 || p >= *nodeCount || useFlags[p] == 0) continue;
    for (int k = 0; k < 3; ++k) sum[k] += coords[3 * p + k];
    ++used;
  }
  if (used > 0)
    for (int k = 0; k < 3; ++k) faceCentroid[k] = sum[k] / static_cast<float>(used);
}

int LBC_TARGET_TYPE_CODE(const char* name, const int* nameLength, int* targetCount, int* kinds, int* subCounts,
                         int* subCodes, int* elemDimension, int* femFlag) {
  *targetCount = 0;
  // All outputs are cleared before the lookup, so an unknown name leaves zeros behind. The caller
  // must supply four kinds, four counts and sixteen sub-codes.
  for (int j = 0; j < 4; ++j) {
    kinds[j] = 0;
    subCounts[j] = 0;
    for (int k = 0; k < 4; ++k) subCodes[4 * j + k] = 0;
  }
  *elemDimension = 0;
  *femFlag = 0;
  const std::string text = lbcTrimmedText(name, *nameLength);
  for (const LbcTargetRow& row : kLbcTargetRows) {
    if (text != row.name) continue;
    *targetCount = row.targets;
    for (int j = 0; j < row.targets; ++j) {
      kinds[j] = row.kinds[j];
      subCounts[j] = row.subCounts[j];
      // Sub-codes are stored four to a target, so those of the second target start at index 4.
      // FEM_SHELL_BNDRY fills the first two slots with 0 and 18.
      for (int k = 0; k < row.subCounts[j]; ++k) subCodes[4 * j + k] = row.subCodes[j][k];
    }
    *elemDimension = row.elemDimension;
    *femFlag = row.fem;
    return 0;
  }
  LbcShowMessage(LBC_STS_BAD_TARGET_NAME, 0, text.c_str());
  return -1;
}

// An unlisted kind leaves the output as the caller set it. For an element, sub-codes other than
// face and edge, including the 2D edge, give 124.
void LBC_ELEM_DIM_FOR_TARGET(const int* kind, const int* subCode, int* entityType) {
  switch (*kind) {
    case LBC_KIND_POINT:
      *entityType = 1;
      break;
    case LBC_KIND_CURVE:
      *entityType = *subCode == LBC_SUB_SURFACE_EDGE ? 149 : 2;
      break;
    case LBC_KIND_SURFACE:
      *entityType = *subCode == LBC_SUB_SOLID_FACE ? 146 : 3;
      break;
    case LBC_KIND_SOLID:
      *entityType = 4;
      break;
    case LBC_KIND_NODE:
      *entityType = 123;
      break;
    case LBC_KIND_ELEMENT:
      *entityType = *subCode == LBC_SUB_FACE ? 153 : *subCode == LBC_SUB_EDGE ? 154 : 124;
      break;
    default:
      break;
  }
}

void LBC_BASE_ENTITY_TYPES(const int* n, const int* entityTypes, int* baseTypes, int* flag) {
  *flag = 0;
  // Folds the face and edge variants back onto the entity they belong to: 149 becomes 3, 146
  // becomes 4, and 153 to 157 become 124. A type not listed leaves its slot in baseTypes
  // unwritten.
  for (int i = 0; i < *n; ++i) {
    const int t = entityTypes[i];
    if (t == 1 || t == 2 || t == 123)
      baseTypes[i] = t;
    else if (t == 3 || t == 149)
      baseTypes[i] = 3;
    else if (t == 4 || t == 146)
      baseTypes[i] = 4;
    else if (t == 124 || (t >= 153 && t <= 157))
      baseTypes[i] = 124;
  }
}

void LBC_FACE_EDGE_TYPE_CODES(const int* n, const int* entityTypes, int* subCodes) {
  for (int i = 0; i < *n; ++i) {
    const int t = entityTypes[i];
    // Types without a face or edge meaning get 0, so every slot is written, unlike in
    // LBC_BASE_ENTITY_TYPES.
    subCodes[i] = t == 153 ? LBC_SUB_FACE : t == 154 ? LBC_SUB_EDGE : t == 1154 ? LBC_SUB_EDGE_2D : 0;
  }
}

int LBC_NULL_COMPONENT_FLAGS(const float* reals, int* flags) {
  // The flags are -1 for a null component and 0 for a real value, so a component of 0.0 can be
  // told from one not given.
  for (int k = 0; k < 3; ++k) flags[k] = UTL_IS_NULL_REAL(&reals[k]) ? -1 : 0;
  return 0;
}

int LBC_UPDATE_NODE_ACID(const int* n, const int* nodeIds, const int* frameId, const char* lbcName, int nameLength) {
  bool shown = false;
  return lbcUpdateNodeAcid(*n, nodeIds, *frameId, lbcName, nameLength, true, &shown);
}

int LBC_UPDATE_NODE_ACID_ONCE(const int* n, const int* nodeIds, const int* frameId, const char* lbcName,
                              int* messageFlag, int nameLength) {
  bool shown = false;
  const int result = lbcUpdateNodeAcid(*n, nodeIds, *frameId, lbcName, nameLength, *messageFlag != 0, &shown);
  // The flag is cleared only once the message has appeared. A caller that passes the same flag
  // through several calls sees it once, and a call that changes nothing or fails does not use it
  // up.
  if (shown) *messageFlag = 0;
  return result;
}

// Takes the length by value and passes its address on; the lookup itself and the output sizes are
// those of LBC_TARGET_TYPE_CODE.
int lbc_target_type_code(const char* name, int nameLength, int* targetCount, int* kinds, int* subCounts, int* subCodes,
                         int* elemDimension, int* femFlag) {
  return LBC_TARGET_TYPE_CODE(name, &nameLength, targetCount, kinds, subCounts, subCodes, elemDimension, femFlag);
}

void lbc_elem_dim_for_target(int kind, int subCode, int* entityType) {
  LBC_ELEM_DIM_FOR_TARGET(&kind, &subCode, entityType);
}
