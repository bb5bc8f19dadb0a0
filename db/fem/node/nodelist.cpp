// Node queries: single nodes with frames and geometry, all nodes, group
// nodes, unreferenced and ungrouped nodes, and nodes near a point.
#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>
#include <vector>

#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbheap.h"
#include "db/util/dbstatus.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/utlcontinue.h"

namespace {

constexpr int nlStsTooMany = 13000048;
constexpr int nlStsNoMemory = 13000211;
constexpr int nlStsNoWalk = 13000085;
constexpr int nlStsEndOfWalk = 13000117;

template <class Real>
Real nlReal(double v) {
  if constexpr (std::is_same_v<Real, float>)
    return DbDoubleToFloat(v);
  else
    return v;
}

template <class Real>
void nlPutXyz(const DbNodeRecord* record, Real* xyz) {
  xyz[0] = record ? nlReal<Real>(record->x) : Real(0);
  xyz[1] = record ? nlReal<Real>(record->y) : Real(0);
  xyz[2] = record ? nlReal<Real>(record->z) : Real(0);
}

// Every node record in id order: f(id, record) until it answers false.
template <class F>
void nlForAllNodes(F f) {
  DbRelWalk walk;
  int32_t id = 0;
  RecordKey data{0, 0};
  for (int st = dbRelWalkFirst(&walk, DB_REL_NODE, DB_NODE_IX_ID, 0, nullptr, &id, &data); st == 0;
       st = dbRelWalkNext(&walk, &id, &data)) {
    const DbNodeRecord* record = nullptr;
    if (dbAddressForRead(data, &record) != 0) record = nullptr;
    if (!f(id, record)) return;
  }
}

template <class Real>
int nlGetFull(int id, int* analysis, int* reference, Real* xyz, int* type, int* entity, float* params) {
  const DbNodeRecord* record = DbGetNodeRecordPtr(id);
  if (!record) return DB_STS_NODE_NOT_FOUND;
  nlPutXyz(record, xyz);
  if (analysis || reference) {
    int a = 0, r = 0;
    (void)mDbGetNodeAnalysisIds(id, &a, &r);
    if (analysis) *analysis = a;
    if (reference) *reference = r;
  }
  if (type || entity || params) {
    int t = 0, e = 0;
    float p[3] = {0, 0, 0};
    (void)mDbGetNodeGeometry(id, &t, &e, p);
    if (type) *type = t;
    if (entity) *entity = e;
    if (params) std::memcpy(params, p, sizeof p);
  }
  return 0;
}

template <class Real>
int nlGetNodes(int n, const int* ids, int* referenceFrames, int* analysisFrames, Real* xyz) {
  bool missing = false;
  for (int i = 0; i < n; ++i) {
    const DbNodeRecord* record = DbGetNodeRecordPtr(ids[i]);
    nlPutXyz(record, xyz + 3 * i);
    referenceFrames[i] = analysisFrames[i] = 0;
    if (!record) {
      missing = true;
      continue;
    }
    if (const int st = mDbGetNodeAnalysisIds(ids[i], &analysisFrames[i], &referenceFrames[i])) return st;
  }
  return missing ? DB_STS_NODE_NOT_FOUND : 0;
}

template <class Real>
int nlGetAll(int n, int* ids, int* referenceFrames, int* analysisFrames, Real* xyz) {
  int k = 0;
  nlForAllNodes([&](int id, const DbNodeRecord* record) {
    if (k >= n) return false;
    ids[k] = id;
    nlPutXyz(record, xyz + 3 * k);
    referenceFrames[k] = analysisFrames[k] = 0;
    (void)mDbGetNodeAnalysisIds(id, &analysisFrames[k], &referenceFrames[k]);
    ++k;
    return true;
  });
  int total = 0;
  DbFCountNodes(&total);
  return n < total ? DB_STS_NODE_NOT_FOUND : 0;
}

// Blocks of n values: x block, y block, z block.
template <class Real>
void nlPutBlocks(const DbNodeRecord* record, int k, int n, Real* xyz) {
  Real v[3];
  nlPutXyz(record, v);
  xyz[k] = v[0];
  xyz[n + k] = v[1];
  xyz[2L * n + k] = v[2];
}

template <class Real>
int nlGetAllCoords(int n, int* ids, Real* xyz) {
  int k = 0;
  nlForAllNodes([&](int id, const DbNodeRecord* record) {
    if (k >= n) return false;
    ids[k] = id;
    nlPutBlocks(record, k++, n, xyz);
    return true;
  });
  int total = 0;
  DbFCountNodes(&total);
  return n < total ? DB_STS_NODE_NOT_FOUND : 0;
}

template <class Real>
int nlGroupCoords(int n, int groupId, int* ids, Real* xyz) {
  DbNodeCursor cursor;
  if (n <= 0 || mDbInitGroupNodeIter(&cursor, groupId) != 0) return 0;
  int k = 0, id = 0;
  while (k < n && mDbNextGroupNode(&cursor, &id) == 0) {
    ids[k] = id;
    nlPutBlocks(DbGetNodeRecordPtr(id), k++, n, xyz);
  }
  return 0;
}

// The node-record walk of a group.
struct NlGroupWalk {
  DbNodeCursor cursor;
  bool open = false;
} nlGroupWalk;

template <class Real>
int nlNextGroupNode(int* id, Real* xyz) {
  if (!nlGroupWalk.open) return nlStsNoWalk;
  int nodeId = 0;
  if (mDbNextGroupNode(&nlGroupWalk.cursor, &nodeId) != 0) {
    nlGroupWalk.open = false;
    return nlStsEndOfWalk;
  }
  *id = nodeId;
  nlPutXyz(DbGetNodeRecordPtr(nodeId), xyz);
  return 0;
}

bool nlNamedByMpc(int nodeId) {
  const DbMpcNodeRecord* record = nullptr;
  return mDbInitNodeMpcIter(nodeId) == 0 && mDbNextNodeMpc(&record) == 0 && record;
}

// The orphan list between DbGetOrphanNodes and DbGetOrphanNodesCopy.
std::vector<int> nlOrphans;

// Node position index: (coordinate sum, id) ascending with the single
// precision coordinates, built on first use.
struct NlPosition {
  float sum;
  int32_t id;
  float x, y, z;
};
std::vector<NlPosition> nlPositions;
bool nlPositionsBuilt = false;

bool nlPositionLess(const NlPosition& a, const NlPosition& b) {
  return a.sum < b.sum || (a.sum == b.sum && a.id < b.id);
}

void nlBuildPositions() {
  nlPositions.clear();
  int total = 0;
  DbFCountNodes(&total);
  nlPositions.reserve(static_cast<std::size_t>(total));
  nlForAllNodes([](int id, const DbNodeRecord* record) {
    if (!record) return true;
    const float x = DbDoubleToFloat(record->x), y = DbDoubleToFloat(record->y), z = DbDoubleToFloat(record->z);
    nlPositions.push_back({x + y + z, id, x, y, z});
    return true;
  });
  std::sort(nlPositions.begin(), nlPositions.end(), nlPositionLess);
  nlPositionsBuilt = true;
}

}  // namespace

int DbFGetNode(int id, float xyz[3]) { return nlGetFull<float>(id, nullptr, nullptr, xyz, nullptr, nullptr, nullptr); }
int DbFGetNodeXyz(int id, double xyz[3]) {
  return nlGetFull<double>(id, nullptr, nullptr, xyz, nullptr, nullptr, nullptr);
}
int DbFGetNodeRecord(DbNodeQueryRecord* record) { return DbFGetNode(record->id, record->xyz); }
int DbFGetNodeRecordVec(DbNodeQueryRecordVec* record) { return DbFGetNodeXyz(record->id, record->xyz); }
int DbFGetNodeCoords(int id, float xyz[3], int* type, int* entity, float params[3]) {
  return nlGetFull<float>(id, nullptr, nullptr, xyz, type, entity, params);
}
int DbFGetNodeCoordsVec(int id, double xyz[3], int* type, int* entity, float params[3]) {
  return nlGetFull<double>(id, nullptr, nullptr, xyz, type, entity, params);
}
int DbFGetNodeFull(int id, int* analysis, int* reference, float xyz[3], int* type, int* entity, float params[3]) {
  return nlGetFull<float>(id, analysis, reference, xyz, type, entity, params);
}
int DbFGetNodeFullVec(int id, int* analysis, int* reference, double xyz[3], int* type, int* entity, float params[3]) {
  return nlGetFull<double>(id, analysis, reference, xyz, type, entity, params);
}

int DbFGetNodesVec(int n, const int* ids, int* referenceFrames, int* analysisFrames, double* xyz) {
  return nlGetNodes(n, ids, referenceFrames, analysisFrames, xyz);
}

int DbFGetNodeIdsUpTo(int* count, int* ids) {
  int total = 0;
  DbFCountNodes(&total);
  *count = std::min(*count, total);
  if (total == 0) return DB_STS_NODE_NOT_FOUND;
  return DbFGetNodeIds(*count, ids);
}

int DbFGetAllNodes(int n, int* ids, int* referenceFrames, int* analysisFrames, float* xyz) {
  return nlGetAll(n, ids, referenceFrames, analysisFrames, xyz);
}
int DbFGetAllNodesVec(int n, int* ids, int* referenceFrames, int* analysisFrames, double* xyz) {
  return nlGetAll(n, ids, referenceFrames, analysisFrames, xyz);
}
int DbFGetAllNodeCoords(int n, int* ids, float* xyz) { return nlGetAllCoords(n, ids, xyz); }
int DbFGetAllNodeCoordsVec(int n, int* ids, double* xyz) { return nlGetAllCoords(n, ids, xyz); }

int DbCountUnrefNodes(int* count) {
  *count = 0;
  nlForAllNodes([&](int id, const DbNodeRecord* record) {
    if (record && record->elemCount == 0 && !nlNamedByMpc(id)) ++*count;
    return true;
  });
  return 0;
}

int DbGetUnreferencedNodeIds(int capacity, int* count, int* ids) {
  *count = 0;
  int result = 0, seen = 0;
  nlForAllNodes([&](int id, const DbNodeRecord* record) {
    if (++seen % 100 == 0 && UtlContinueCheck() == 0) return false;
    if (!record || record->elemCount != 0 || nlNamedByMpc(id)) return true;
    if (*count == capacity) {
      result = nlStsTooMany;
      return false;
    }
    ids[(*count)++] = id;
    return true;
  });
  return result;
}

int DbGetOrphanNodes(int* count) {
  std::vector<int> grouped;
  DbNodeCursor cursor;
  int nodeId = 0, groupId = 0;
  for (int st = mDbFirstNodeGroupPair(&cursor, &nodeId, &groupId); st == 0;
       st = mDbNextNodeGroupPair(&cursor, &nodeId, &groupId))
    grouped.push_back(nodeId);
  std::sort(grouped.begin(), grouped.end());
  nlOrphans.clear();
  nlForAllNodes([&](int id, const DbNodeRecord*) {
    if (!std::binary_search(grouped.begin(), grouped.end(), id)) nlOrphans.push_back(id);
    return true;
  });
  *count = static_cast<int>(nlOrphans.size());
  return 0;
}

int DbGetOrphanNodesCopy(int capacity, int* ids) {
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(capacity, 0)), nlOrphans.size());
  std::copy(nlOrphans.begin(), nlOrphans.begin() + static_cast<long>(n), ids);
  std::vector<int>().swap(nlOrphans);
  return 0;
}

int DbFGetGroupNodeCoords(int n, int groupId, int* ids, float* xyz) { return nlGroupCoords(n, groupId, ids, xyz); }
int DbFGetGroupNodeCoordsVec(int n, int groupId, int* ids, double* xyz) { return nlGroupCoords(n, groupId, ids, xyz); }

int DbGetAllGroupNodes(int groupId) {
  nlGroupWalk.open = mDbInitGroupNodeIter(&nlGroupWalk.cursor, groupId) == 0;
  return 0;
}
int DbGetNextGroupNode(DbNodeQueryRecord* record) { return nlNextGroupNode(&record->id, record->xyz); }
int DbGetNextGroupNodeVec(DbNodeQueryRecordVec* record) { return nlNextGroupNode(&record->id, record->xyz); }

int DbFindClosestNodes(const double point[3], double distance, int* count, int** ids) {
  *count = 0;
  *ids = nullptr;
  if (!nlPositionsBuilt) nlBuildPositions();
  const float sum = static_cast<float>(point[0] + point[1] + point[2]);
  const float low = static_cast<float>(sum - 2.0 * distance), high = static_cast<float>(sum + 2.0 * distance);
  const NlPosition probe{low, INT32_MIN, 0, 0, 0};
  std::vector<int> found;
  const double limit = distance * distance;
  for (auto it = std::lower_bound(nlPositions.begin(), nlPositions.end(), probe, nlPositionLess);
       it != nlPositions.end() && it->x + it->y + it->z <= high; ++it) {
    const double dx = it->x - point[0], dy = it->y - point[1], dz = it->z - point[2];
    if (dx * dx + dy * dy + dz * dz <= limit) found.push_back(it->id);
  }
  if (found.empty()) return 0;
  *ids = static_cast<int*>(MEM_ALLOC(7, static_cast<unsigned>(found.size() * sizeof(int))));
  if (!*ids) return nlStsNoMemory;
  std::copy(found.begin(), found.end(), *ids);
  *count = static_cast<int>(found.size());
  return 0;
}

void DbFemCacheReset() {
  std::vector<NlPosition>().swap(nlPositions);
  nlPositionsBuilt = false;
}
