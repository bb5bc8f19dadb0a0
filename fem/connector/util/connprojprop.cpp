/*
 * Searches a side's elements for a projection, and replaces an unsuitable pair of projections by
 * trying other elements on either side. Each side has a cached table of element-node pairs that is
 * filled on first use and kept until the release call. Disabling an element changes that table, so
 * an exclusion lasts across calls until the release. The replacement step works on copies of both
 * sides and commits at most one of them.
 */
#include "fem/connector/util/connprojprop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "db/fa/pp/ppmember.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/stubs.h"

namespace {

constexpr int propListClassElements = 1024;
// Counts attempts per element; the tenth ends the retry without moving the point, so at most nine
// moves are made.
constexpr int propRetryLimit = 10;

// pairs is sorted by node, and recs has one entry per distinct node pointing at its first pair. A
// non-null pairs marks the slot as filled. The slot owns both arrays.
struct PropRegionSlot {
  FemConnPair* pairs = nullptr;
  int pairCount = 0;
  FemConnNodeRec* recs = nullptr;
  int recCount = 0;
};

PropRegionSlot propSlots[2];

// Side 1 uses the second slot, any other value the first.
PropRegionSlot& propSlotOf(const FemConnProjWork* work) { return propSlots[work->side == 1 ? 1 : 0]; }

// Returns raw storage without running constructors, so T must be a plain type. A request for zero
// items still gets room for one.
template <class T>
T* propAlloc(size_t n) {
  return static_cast<T*>(MEM_ALLOC(MEM_APPL_FEM, static_cast<unsigned>(sizeof(T) * (n > 0 ? n : 1))));
}

template <class T>
void propFree(T*& p) {
  if (p) MEM_FREE(MEM_APPL_FEM, p);
  p = nullptr;
}

// Fills an empty slot; a fetch without elements leaves it empty.
int propFill(PropRegionSlot& slot, int regionId, const char* listText) {
  return FemConnUProjectPropFetch(regionId, listText, &slot.pairs, &slot.pairCount, &slot.recs, &slot.recCount);
}

// Disables the element's pairs in the side's cache.
void propDisable(PropRegionSlot& slot, int elemId) {
  if (elemId <= 0) return;
  // Only the sign changes, 57 becoming -57. The pairs keep their places, so the node order and the
  // indices held in recs stay valid.
  for (int i = 0; i < slot.pairCount; ++i)
    if (slot.pairs[i].elemId == elemId) slot.pairs[i].elemId = -std::abs(elemId);
}

double propDist(const double* a, const double* b) {
  double s = 0.0;
  for (int k = 0; k < 3; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(s);
}

int propRegionSearch(const double* point, int* elemList, FemConnProjWork* work) {
  const int status = FemConnUProjectOntoRegion(point, 1, elemList, work);
  // With a list text the caller's entry is replaced by the element found. Without one it stays the
  // region id, which a later fill needs.
  if (status == 0 && work->listText) elemList[0] = work->elemId;
  return status;
}

}  // namespace

// Outputs are cleared first and set only at the end, so a failure leaves them null and zero. On
// success the caller owns both arrays.
int FemConnUProjectPropFetch(int regionId, const char* listText, FemConnPair** pairs, int* pairCount,
                             FemConnNodeRec** nodeRecs, int* nodeRecCount) {
  *pairs = nullptr;
  *nodeRecs = nullptr;
  *pairCount = *nodeRecCount = 0;
  int n = 0;
  int* ids = nullptr;
  if (listText) {
    int status = 0;
    n = LpListIdCount(propListClassElements, listText, 0, &status);
    if (status != 0) return status;
    if (n <= 0) return 0;
    ids = propAlloc<int>(static_cast<size_t>(n));
    if (!ids) return CONN_STS_NO_MEMORY;
    LpListIdGet(propListClassElements, listText, n, 0, ids);
  } else {
    if (const int st = DbInitElemsInRegion(regionId, &n)) return st;
    if (n <= 0) return 0;
    ids = propAlloc<int>(static_cast<size_t>(n));
    if (!ids) return CONN_STS_NO_MEMORY;
    DbFGetElemIdsForList(&n, regionId, ids);
  }
  int maxNodes = 0;
  DbFGetElemsMaxNodes(n, ids, &maxNodes);
  // Fixes the table size at n * perElem pairs; the fill loop below stops at that bound.
  const int perElem = std::min(std::max(maxNodes, 1), CONN_MAX_ELEM_NODES);
  FemConnPair* table = propAlloc<FemConnPair>(static_cast<size_t>(n) * perElem);
  if (!table) {
    propFree(ids);
    return CONN_STS_NO_MEMORY;
  }
  int np = 0;
  for (int i = 0; i < n; ++i) {
    int count = 0, slots[64];
    // Elements that cannot be read or have fewer than 3 or more than 9 nodes are skipped; a 9-node
    // element enters without its last node.
    if (DbFGetElemNodes(ids[i], &count, slots) != 0 || count < 3 || count > 9) continue;
    if (count == 9) count = 8;
    for (int k = 0; k < count && np < n * perElem; ++k) table[np++] = {slots[k], ids[i]};
  }
  propFree(ids);
  // Brings equal nodes together, which the distinct count and the records below depend on.
  std::sort(table, table + np, [](const FemConnPair& a, const FemConnPair& b) {
    return a.nodeId != b.nodeId ? a.nodeId < b.nodeId : a.elemId < b.elemId;
  });
  int distinct = 0;
  for (int i = 0; i < np; ++i)
    if (i == 0 || table[i].nodeId != table[i - 1].nodeId) ++distinct;
  FemConnNodeRec* recs = propAlloc<FemConnNodeRec>(static_cast<size_t>(std::max(distinct, 1)));
  if (!recs) {
    propFree(table);
    return CONN_STS_NO_MEMORY;
  }
  int r = 0;
  for (int i = 0; i < np; ++i) {
    // Pairs (10, 1), (10, 2), (11, 1) give two records, with first-pair indices 0 and 2.
    if (i > 0 && table[i].nodeId == table[i - 1].nodeId) continue;
    float xyz[3];
    if (const int st = DbFGetNode(table[i].nodeId, xyz)) {
      propFree(table);
      propFree(recs);
      return st;
    }
    recs[r++] = {i, {xyz[0], xyz[1], xyz[2]}, 0.0};
  }
  *pairs = table;
  *pairCount = np;
  *nodeRecs = recs;
  *nodeRecCount = distinct;
  return 0;
}

int FemConnUProjectPropCached(const FemConnProjWork* work) { return propSlotOf(work).pairs ? 1 : 0; }

int FemConnUProjectOntoRegion(const double* points, int count, int* elemList, FemConnProjWork* work) {
  PropRegionSlot& slot = propSlotOf(work);
  // Once filled, the slot is used whatever region or list text is passed, so release it before
  // searching a different set. elemList[0] serves as the region id only when there is no list
  // text.
  if (!slot.pairs)
    if (const int st = propFill(slot, elemList[0], work->listText)) return st;
  return FemConnUProjectOntoCandidates(points, count, slot.pairs, slot.pairCount, slot.recs, slot.recCount, nullptr,
                                       work);
}

void FemConnUProjectPropRelease() {
  for (PropRegionSlot& slot : propSlots) {
    propFree(slot.pairs);
    propFree(slot.recs);
    slot.pairCount = slot.recCount = 0;
  }
}

// Kinds 1, 6 and 7 search the region, kind 4 projects onto a patch of grids, other kinds use the
// first element id. A negative count gives the same size but rules out the list search, both as
// shortcut and as fallback.
int FemConnUProjectOntoElement(const double point[3], int kind, int* elemList, int count, FemConnProjWork* work) {
  const bool regionForm = kind == 1 || kind == 6 || kind == 7;
  if (regionForm || (count > 0 && work->listText && FemConnUProjectPropCached(work)))
    return propRegionSearch(point, elemList, work);
  const int n = std::abs(count);
  if (n == 0) {
    for (int k = 0; k < 3; ++k) work->projected[k] = point[k];
    return CONN_STS_NO_ELEMENTS_GIVEN;
  }
  int status = 0;
  if (kind == 4) {
    // A patch of grids: their coordinates stand for an element.
    if (work->elemId == 0) {
      const int grids = std::min(n, CONN_MAX_ELEM_NODES);
      if (grids < 3) return CONN_STS_BAD_NODE_COUNT;
      // Coordinates are collected locally first, so a grid that cannot be read leaves the work
      // record unchanged.
      double xyz[CONN_MAX_ELEM_NODES][3];
      for (int i = 0; i < grids; ++i) {
        float f[3];
        if (const int st = DbFGetNode(elemList[i], f)) return st;
        for (int k = 0; k < 3; ++k) xyz[i][k] = f[k];
      }
      for (int i = 0; i < grids; ++i) {
        work->nodeIds[i] = elemList[i];
        for (int k = 0; k < 3; ++k) work->nodes[i][k] = xyz[i][k];
      }
      // Marks the patch as loaded; later calls with the same record reuse its nodes.
      work->elemId = 1;
      work->nodeCount = work->nodeCount2 = grids;
    }
    status = FemConnUProjectElementNodes(point, work);
  } else {
    status = FemConnUProjectOntoElementId(point, elemList[0], work);
  }
  if (status != 0 && count > 0 && work->listText) return propRegionSearch(point, elemList, work);
  return status;
}

int FemConnUProjectPropRetry(double* point, const FemConnProjWork* work, const FemConnProjWork* other, int* tries,
                             int limit) {
  const double hW = propDist(point, work->projected);
  const double hO = propDist(point, other->projected);
  // An end already within tolerance needs no move; with tolerances of zero or more this also keeps
  // the division below away from zero.
  if (hW <= work->sizeTolerance || hO <= other->sizeTolerance) return 1;
  double dot = 0.0;
  for (int k = 0; k < 3; ++k) dot += (point[k] - other->projected[k]) * (point[k] - work->projected[k]);
  // Cosine of the angle between the lines from both projections to the point. With surfaces at z =
  // 0 and z = 1 and the point at z = 2 it is 1, and the point moves to z = 0.5; there it is -1 and
  // the retry stops.
  if (dot / (hO * hW) <= 0.1) return 1;
  if (++*tries >= limit) return 1;
  for (int k = 0; k < 3; ++k) point[k] = 0.5 * (other->projected[k] + work->projected[k]);
  return 0;
}

// Returns 0 when no element fits, 1 for a match at the starting point, 2 for a match after moving
// it. The current element is disabled first so that another one is sought.
int FemConnUProjectPropSide(double* point, FemConnProjWork* work, const FemConnProjWork* other) {
  const double start[3] = {point[0], point[1], point[2]};
  PropRegionSlot& slot = propSlotOf(work);
  int tries = 0, r = 0;
  propDisable(slot, work->elemId);
  for (;;) {
    // r is 0 whenever this point is reached, so a failed search returns 0.
    if (FemConnUProjectOntoCandidates(point, 1, slot.pairs, slot.pairCount, slot.recs, slot.recCount, nullptr, work) !=
        0)
      break;
    r = FemConnUProjectPropRetry(point, work, other, &tries, propRetryLimit);
    if (r == 0) continue;
    if (FemConnUFeatureAngleOk(other->normal, work->normal)) break;
    // Rejected by the feature angle: the element leaves the side's cache.
    for (int k = 0; k < 3; ++k) point[k] = start[k];
    tries = 0;
    r = 0;
    propDisable(slot, work->elemId);
  }
  return r >= 1 && tries >= 1 ? 2 : r;
}

// workA must belong to the first slot and workB to the second (side 1), as the slots are filled
// here by position. A shared point, if given, stands for both ends.
int FemConnUProjectProp(double* point, double* endA, double* endB, FemConnProjWork* workA, FemConnProjWork* workB) {
  FemConnProjWork copyA = *workA, copyB = *workB;
  double* a = point ? point : endA;
  double* b = point ? point : endB;
  double xa[3] = {a[0], a[1], a[2]}, xb[3] = {b[0], b[1], b[2]};
  if (!propSlots[0].pairs) {
    if (!workA->listText) return CONN_STS_PROP_NONE;
    if (const int st = propFill(propSlots[0], 0, workA->listText)) return st;
  }
  if (!propSlots[1].pairs) {
    if (!workB->listText) return CONN_STS_PROP_NONE;
    if (const int st = propFill(propSlots[1], 0, workB->listText)) return st;
  }
  // Each side is tried against the other's original projection, so the order of the two calls does
  // not affect the results.
  const int rA = FemConnUProjectPropSide(xa, &copyA, workB);
  const int rB = FemConnUProjectPropSide(xb, &copyB, workA);
  if (rA == 0 && rB == 0) return CONN_STS_PROP_NONE;
  bool commitA = rA != 0;
  // When both sides succeed, the one that moved its point less wins, and a tie goes to A. The
  // other side's copy is dropped.
  if (rA != 0 && rB != 0) commitA = !(propDist(a, xa) * propDist(a, xa) > propDist(b, xb) * propDist(b, xb));
  if (commitA) {
    for (int k = 0; k < 3; ++k) a[k] = xa[k];
    *workA = copyA;
    return rA == 2 ? CONN_STS_PROP_MOVED : 0;
  }
  for (int k = 0; k < 3; ++k) b[k] = xb[k];
  *workB = copyB;
  return rB == 2 ? CONN_STS_PROP_MOVED : 0;
}
