/*
 * Finds the elements whose nodes all belong to a given grid set and projects points onto them. The
 * fetch builds two linked tables: pairs sorted by node, and one record per distinct node with the
 * index of its first pair. The search sorts only the records, by distance, and reaches the
 * elements through that index, so the pair table must keep its order while the records are in use.
 * A work record per point keeps the nodes of the element last read, so another try on the same
 * element needs no database access.
 */
#include "fem/connector/util/conncandidates.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/pref/dbpref.h"
#include "fem/connector/util/connproject.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int candMaxSlots = 64;
constexpr int candMaxTries = 9;
constexpr double candDegreesPerRadian = 57.295779513082320876;

// Requests at least one element, so an empty table never becomes a zero-byte request whose result
// could be mistaken for lack of memory.
template <class T>
T* candAlloc(size_t n) {
  return static_cast<T*>(MEM_ALLOC(MEM_APPL_FEM, static_cast<unsigned>(sizeof(T) * (n > 0 ? n : 1))));
}

template <class T>
void candFree(T*& p) {
  if (p) MEM_FREE(MEM_APPL_FEM, p);
  p = nullptr;
}

// Sorting by node makes the pairs of a node contiguous, which the distinct count and the inner
// loop of the search depend on; the element id settles ties.
bool candPairLess(const FemConnPair& a, const FemConnPair& b) {
  return a.nodeId != b.nodeId ? a.nodeId < b.nodeId : a.elemId < b.elemId;
}

}  // namespace

// The tables are handed over only at the end: on an error, or when no element uses the grids, the
// pointers stay null and the counts zero. If elements exist but none lies wholly within the grids,
// the result is 0 with empty tables that are still allocated and need releasing.
int FemConnUProjectNodesFetch(int n, const int* nodeIds, FemConnPair** pairs, int* pairCount, FemConnNodeRec** nodeRecs,
                              int* nodeRecCount, int* elemCount) {
  *pairs = nullptr;
  *nodeRecs = nullptr;
  *pairCount = *nodeRecCount = *elemCount = 0;
  if (n <= 0) return 0;
  std::vector<int> counts(static_cast<size_t>(n), 0);
  int missing = 0;
  if (const int st = DbMemGetElemRecord(n, nodeIds, counts.data(), &missing)) return st;
  const int m = *std::max_element(counts.begin(), counts.end());
  if (m <= 0) return 0;
  // One row of m slots per grid, m being the largest element count of a grid. With counts 2, 4 and
  // 3 the table is 3 by 4, and only the first counts[i] entries of row i are used.
  int* table = candAlloc<int>(static_cast<size_t>(n) * m);
  if (!table) return CONN_STS_NO_MEMORY;
  if (const int st = DbFGetElemsUsingNodes(n, nodeIds, m, counts.data(), table)) {
    candFree(table);
    return st;
  }
  std::vector<int> elems;
  for (int i = 0; i < n; ++i) elems.insert(elems.end(), table + static_cast<size_t>(i) * m, table + i * m + counts[i]);
  candFree(table);
  // An element touching several of the grids is listed once for each; without this step its pairs
  // would be stored repeatedly and it would be counted more than once.
  std::sort(elems.begin(), elems.end());
  elems.erase(std::unique(elems.begin(), elems.end()), elems.end());
  const int e = static_cast<int>(elems.size());
  int maxNodes = 0;
  DbFGetElemsMaxNodes(e, elems.data(), &maxNodes);
  const int perElem = std::min(std::max(maxNodes, 1), CONN_MAX_ELEM_NODES);
  FemConnPair* table2 = candAlloc<FemConnPair>(static_cast<size_t>(e) * perElem);
  if (!table2) return CONN_STS_NO_MEMORY;
  int np = 0, contributed = 0;
  for (const int elem : elems) {
    int count = 0, slots[candMaxSlots];
    if (DbFGetElemNodes(elem, &count, slots) != 0 || count < 3 || count > 9) continue;
    // The ninth node is left out of the inside test and of the pairs, which keeps an element
    // within CONN_MAX_ELEM_NODES pairs.
    if (count == 9) count = 8;
    bool inside = true;
    for (int k = 0; k < count && inside; ++k) inside = std::binary_search(nodeIds, nodeIds + n, slots[k]);
    if (!inside) continue;
    for (int k = 0; k < count; ++k) table2[np++] = {slots[k], elem};
    ++contributed;
  }
  std::sort(table2, table2 + np, candPairLess);
  int distinct = 0;
  for (int i = 0; i < np; ++i)
    if (i == 0 || table2[i].nodeId != table2[i - 1].nodeId) ++distinct;
  FemConnNodeRec* recs = candAlloc<FemConnNodeRec>(static_cast<size_t>(distinct));
  if (!recs) {
    candFree(table2);
    return CONN_STS_NO_MEMORY;
  }
  int r = 0;
  for (int i = 0; i < np; ++i) {
    if (i > 0 && table2[i].nodeId == table2[i - 1].nodeId) continue;
    float xyz[3];
    if (const int st = DbFGetNode(table2[i].nodeId, xyz)) {
      candFree(table2);
      candFree(recs);
      return st;
    }
    recs[r++] = {i, {xyz[0], xyz[1], xyz[2]}, 0.0};
  }
  *pairs = table2;
  *pairCount = np;
  *nodeRecs = recs;
  *nodeRecCount = distinct;
  *elemCount = contributed;
  return 0;
}

int FemConnUFeatureAngleOk(const double a[3], const double b[3]) {
  float limit = 20.f;
  float pref = 0.f;
  if (DbFGetRealPref(1110, &pref) == 0 && pref > 0.f) limit = pref;
  const double dot = std::min(1.0, std::fabs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]));
  const double angle = std::acos(dot) * candDegreesPerRadian;
  return angle <= limit ? 1 : 0;
}

// Reorders nodeRecs for each point, so the ascending node order is lost afterwards. A point that
// fails does not stop the later ones, and its work record keeps whatever the last try left there.
int FemConnUProjectOntoCandidates(const double* points, int k, const FemConnPair* pairs, int pairCount,
                                  FemConnNodeRec* nodeRecs, int nodeRecCount, const double* referenceNormal,
                                  FemConnProjWork* work) {
  int failed = 0;
  for (int p = 0; p < k; ++p) {
    const double* pt = points + 3 * p;
    FemConnProjWork& w = work[p];
    for (int i = 0; i < nodeRecCount; ++i) {
      double d2 = 0.0;
      for (int c = 0; c < 3; ++c) d2 += (nodeRecs[i].xyz[c] - pt[c]) * (nodeRecs[i].xyz[c] - pt[c]);
      nodeRecs[i].dist2 = d2;
    }
    std::sort(nodeRecs, nodeRecs + nodeRecCount,
              [](const FemConnNodeRec& a, const FemConnNodeRec& b) { return a.dist2 < b.dist2; });
    bool found = false;
    int tries = 0;
    for (int i = 0; i < nodeRecCount && !found; ++i) {
      // The limit is tested between grids only, so the elements of a grid already begun are tried
      // until one fits or none is left.
      if (tries >= candMaxTries) break;
      const int node = pairs[nodeRecs[i].firstPair].nodeId;
      bool tried = false;
      for (int j = nodeRecs[i].firstPair; j < pairCount && pairs[j].nodeId == node && !found; ++j) {
        int elem = pairs[j].elemId;
        if (elem > 0) {
          tried = true;
          // An element that takes the projection but fails the angle test is a miss, and the
          // search goes on. The normal is read only after status 0.
          found = FemConnUProjectOntoElement(pt, 2, &elem, -1, &w) == 0 &&
                  (!referenceNormal || FemConnUFeatureAngleOk(w.normal, referenceNormal));
        }
        if (tried && !found) ++tries;
      }
    }
    if (!found) ++failed;
  }
  return -failed;
}

// Works on the nodes already in the record, so they must be filled first. When the solver fails,
// the normal is left as it was before the call.
int FemConnUProjectElementNodes(const double point[3], FemConnProjWork* work) {
  const int n = work->nodeCount;
  double nodes[3 * CONN_MAX_ELEM_NODES];
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) nodes[3 * i + c] = work->nodes[i][c];
  int status = 0;
  const int sizeMode = 0, mode = CONN_PROJ_CLOSEST;
  const float tol = 0.04f;
  double dir[3] = {0, 0, 0}, shape[CONN_MAX_ELEM_NODES];
  FEM_CONN_PROJECT_SOLVE(&status, &sizeMode, &mode, &n, &tol, nodes, point, work->projected, dir, work->tangentR,
                         work->tangentS, shape, &work->sizeTolerance);
  if (status != 0) return status;
  // Index of the last corner, so midside nodes do not affect the normal. With p1 (0,0,0), p2
  // (2,0,0) and pk (0,3,0) the cross product is (0,0,6) and the normal (0,0,1).
  const int last = n == 3 || n == 6 ? 2 : 3;
  const double* p1 = work->nodes[0];
  const double* p2 = work->nodes[1];
  const double* pk = work->nodes[last];
  const double u[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double v[3] = {pk[0] - p1[0], pk[1] - p1[1], pk[2] - p1[2]};
  const double nrm[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
  if (len < work->sizeTolerance) return CONN_STS_NO_NORMAL;
  for (int c = 0; c < 3; ++c) work->normal[c] = nrm[c] / len;
  return 0;
}

int FemConnUProjectOntoElementId(const double point[3], int elemId, FemConnProjWork* work) {
  // A cleared record has no nodes and is always read. While the record holds this id, later
  // changes to the element in the database are not picked up.
  if (work->elemId != elemId || work->nodeCount <= 0) {
    int count = 0;
    DbFGetElemsMaxNodes(1, &elemId, &count);
    if (count < 3 || count > 9) return CONN_STS_BAD_NODE_COUNT;
    if (count == 9) count = 8;
    int slots[candMaxSlots], slotCount = 0;
    if (const int st = DbFGetElemNodes(elemId, &slotCount, slots)) return st;
    // Coordinates are collected here first and copied only after every read has succeeded, so a
    // failed read cannot leave the record with the id of one element and the nodes of another.
    double xyz[CONN_MAX_ELEM_NODES][3];
    for (int i = 0; i < count; ++i) {
      float f[3];
      if (const int st = DbFGetNode(slots[i], f)) return st;
      for (int c = 0; c < 3; ++c) xyz[i][c] = f[c];
    }
    work->elemId = elemId;
    work->nodeCount = work->nodeCount2 = count;
    for (int i = 0; i < count; ++i) {
      work->nodeIds[i] = slots[i];
      for (int c = 0; c < 3; ++c) work->nodes[i][c] = xyz[i][c];
    }
  }
  return FemConnUProjectElementNodes(point, work);
}
