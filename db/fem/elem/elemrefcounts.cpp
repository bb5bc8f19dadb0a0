// Element reference counts of nodes, counts of elements by topology, the
// record word and geometry associations of element lists, and topology
// counts that refuse code 0.
#include "db/fem/elem/elemrefcounts.h"

#include <unordered_map>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/nodeelemcache.h"

namespace {

// Counts how many elements use a node or carry a topology code, and clears or sets the geometry of
// element lists. The node counts all go through DbFGetNodeRefCount, which turns a failure into 0,
// so the list versions need no error path. The remaining functions mostly pass on to the element
// and topology layers.
constexpr int kElemRefMissingElem = 13000021;

}  // namespace

int DbFGetNodeRefCount(int nodeId, int* count) {
  // A node that cannot be counted looks the same as one without elements.
  if (DbCountElemsUsingNode(nodeId, count) != 0) *count = 0;
  return 0;
}

int DbFGetNodeRefCounts(int n, const int* nodeIds, int* counts, int* flag) {
  *flag = 0;
  for (int k = 0; k < n; ++k) {
    DbFGetNodeRefCount(nodeIds[k], &counts[k]);
    // The flag tells that at least one node has a count of 0.
    if (counts[k] == 0) *flag = 1;
  }
  return 0;
}

int DbFGetNodesMaxRefCount(int n, const int* nodeIds, int* maximum) {
  *maximum = 0;
  for (int k = 0; k < n; ++k) {
    int count = 0;
    DbFGetNodeRefCount(nodeIds[k], &count);
    if (count > *maximum) *maximum = count;
  }
  return 0;
}

int DbFGetElemRecordWord(int elemId) { return mDbGetElemWord40(elemId); }

int DbFClearElemsGeometry(int n, const int* elemIds) {
  int status = 0;
  for (int k = 0; k < n; ++k) {
    RecordKey key{};
    // A missing element is noted and passed over, while a failure to unassociate stops the loop
    // with the earlier elements already cleared.
    if (mDbFindElement(elemIds[k], &key) != 0) {
      status = kElemRefMissingElem;
      continue;
    }
    if (int st = mDbUnassocElemGeometry(elemIds[k])) return st;
  }
  return status;
}

int DbFSetElemsGeometryF(int n, const int* geometryIds, const int* geometryTypes, const int* elemIds) {
  return DbFSetElemsGeometry(n, geometryIds, geometryTypes, elemIds);
}

int DbFCountElemsByTopology(int n, const int* codes, int* counts) {
  for (int k = 0; k < n; ++k) counts[k] = 0;
  if (n <= 0) return 0;
  int total = 0;
  DbFCountElems(&total);
  // One pass over all elements serves every requested code: topologies 5, 5, 7 asked for codes 7,
  // 5, 9 give 1, 2, 0.
  std::unordered_map<int, int> perCode;
  if (total > 0) {
    std::vector<int> ids(static_cast<size_t>(total)), topologies(static_cast<size_t>(total));
    DbFGetElemIds(total, ids.data());
    DbFGetElemEtop(total, ids.data(), topologies.data());
    for (int code : topologies) ++perCode[code];
  }
  for (int k = 0; k < n; ++k) {
    const auto it = perCode.find(codes[k]);
    counts[k] = it == perCode.end() ? 0 : it->second;
  }
  return 0;
}

int DbFGetElemTopNEdges(int code, int* count) {
  // For code 0 the count is left unwritten.
  return code == 0 ? DB_STS_ETOP_DEF_NAME_NOT_FOUND : DbFGetElemEdgeCount(code, count);
}

int DbFGetElemTopNFaces(int code, int* count) {
  return code == 0 ? DB_STS_ETOP_DEF_NAME_NOT_FOUND : DbFGetElemFaceCount(code, count);
}

int DbFGetElemTopNFaceNodes(int code, int* count) {
  return code == 0 ? DB_STS_ETOP_DEF_NAME_NOT_FOUND : DbFGetElemFaceNodeCount(code, count);
}
