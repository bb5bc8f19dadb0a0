// Node queries: single nodes with frames and geometry, all nodes, group
// nodes, unreferenced and ungrouped nodes, and nodes near a point.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/dbnode.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbhooks.h"
#include "db/util/dbcad.h"
#include "db/util/dbfatal.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbstatus.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/utlcontinue.h"

namespace {

constexpr int nlStsTooMany = 13000048;
constexpr int nlStsNoMemory = 13000211;
constexpr int nlStsNoScriptArray = 13000210;
constexpr int nlStsNoWalk = 13000085;
constexpr int nlStsEndOfWalk = 13000117;

// One template serves the float and double entry points; only the float form narrows, through
// DbDoubleToFloat, while the double form returns the stored value unchanged.
template <class Real>
Real nlReal(double v) {
  if constexpr (std::is_same_v<Real, float>)
    return DbDoubleToFloat(v);
  else
    return v;
}

// A null record gives the origin, so callers that go on past a missing node still leave defined
// coordinates in its place.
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
    // A record that cannot be addressed does not end the walk: f still gets the id, with a null
    // record. Each callback that reads the record has to test it first.
    if (dbAddressForRead(data, &record) != 0) record = nullptr;
    if (!f(id, record)) return;
  }
}

// Backs the single-node queries. A missing node returns before anything is written, so the
// caller's arguments keep their old values. Any output pointer except xyz may be null, and the
// frame and geometry lookups are skipped altogether when none of their outputs is wanted.
template <class Real>
int nlGetFull(int id, int* analysis, int* reference, Real* xyz, int* type, int* entity, float* params) {
  const DbNodeRecord* record = DbReadNodeRecordPtr(id);
  if (!record) return DB_STS_NODE_NOT_FOUND;
  nlPutXyz(record, xyz);
  if (analysis || reference) {
    int a = 0, r = 0;
    (void)mDbGetNodeAnalysisIds(id, &a, &r);
    if (analysis) *analysis = a;
    if (reference) *reference = r;
  }
  if (type || entity || params) {
    // Read into locals because the lookup takes all three outputs, while the caller may have
    // passed null for some of them.
    int t = 0, e = 0;
    float p[3] = {0, 0, 0};
    (void)mDbGetNodeGeometry(id, &t, &e, p);
    if (type) *type = t;
    if (entity) *entity = e;
    if (params) std::memcpy(params, p, sizeof p);
  }
  return 0;
}

// A missing node does not stop the list: its coordinates and frames become 0 and the rest are
// still read, with DB_STS_NODE_NOT_FOUND returned at the end. A failed frame lookup does stop it,
// and the entries after that one stay unwritten.
template <class Real>
int nlGetNodes(int n, const int* ids, int* referenceFrames, int* analysisFrames, Real* xyz) {
  bool missing = false;
  for (int i = 0; i < n; ++i) {
    const DbNodeRecord* record = DbReadNodeRecordPtr(ids[i]);
    nlPutXyz(record, xyz + 3 * i);
    referenceFrames[i] = analysisFrames[i] = 0;
    if (!record) {
      missing = true;
      continue;
    }
    // The lookup gives the analysis frame first and the reference frame second, the reverse of
    // this function's own parameter order; swapping them would compile without complaint.
    if (const int st = mDbGetNodeAnalysisIds(ids[i], &analysisFrames[i], &referenceFrames[i])) return st;
  }
  return missing ? DB_STS_NODE_NOT_FOUND : 0;
}

// The status of a walk of every node that gave `k` of the `n` asked for: fewer than the nodes
// count when asked for all of them is damage (their index and their count disagree); asked for
// fewer than there are, DB_STS_NODE_NOT_FOUND.
int nlWalked(int k, int n) {
  // With 10 nodes counted: asking for 10 and walking 8 is damage; asking for 5 and getting 5
  // returns DB_STS_NODE_NOT_FOUND because nodes were left out; asking for 12 and getting 10
  // returns 0, the caller having padded the last two.
  int total = 0;
  DbFCountNodes(&total);
  if (k < n && n <= total) {
    const std::string what =
        "the index of the nodes holds " + std::to_string(k) + " where their count is " + std::to_string(total);
    dbDamaged(what.c_str());
  }
  return n < total ? DB_STS_NODE_NOT_FOUND : 0;
}

template <class Real>
int nlGetAll(int n, int* ids, int* referenceFrames, int* analysisFrames, Real* xyz) {
  int k = 0;
  nlForAllNodes([&](int id, const DbNodeRecord* record) {
    // Tested before storing, so the arrays never take more than n entries. The walk may reach one
    // node past the last one stored before it stops.
    if (k >= n) return false;
    ids[k] = id;
    nlPutXyz(record, xyz + 3 * k);
    referenceFrames[k] = analysisFrames[k] = 0;
    (void)mDbGetNodeAnalysisIds(id, &analysisFrames[k], &referenceFrames[k]);
    ++k;
    return true;
  });
  // Entries past the last node are zeroed, so a caller with more room than nodes finds id 0 there
  // rather than old contents.
  for (int i = k; i < n; ++i) {
    ids[i] = referenceFrames[i] = analysisFrames[i] = 0;
    std::fill(xyz + 3 * i, xyz + 3 * i + 3, Real(0));
  }
  return nlWalked(k, n);
}

// Blocks of n values: x block, y block, z block.
template <class Real>
void nlPutBlocks(const DbNodeRecord* record, int k, int n, Real* xyz) {
  // Converted into a local triple first, since the three values land n apart. With n = 4 and k = 1
  // they go to xyz[1], xyz[5] and xyz[9].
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
    // The id is stored with the old k on the line above; k moves on only here, as the block
    // position is passed.
    nlPutBlocks(record, k++, n, xyz);
    return true;
  });
  for (int i = k; i < n; ++i) {
    ids[i] = 0;
    xyz[i] = xyz[n + i] = xyz[2L * n + i] = Real(0);
  }
  return nlWalked(k, n);
}

// A group whose walk cannot be started is treated like an empty one: k stays 0, all n entries are
// zeroed, and DbGroupNodesWalked decides the status from the numbers walked and asked for.
template <class Real>
int nlGroupCoords(int n, int groupId, int* ids, Real* xyz) {
  DbNodeCursor cursor;
  if (n <= 0) return 0;
  int k = 0, id = 0;
  if (mDbInitGroupNodeIter(&cursor, groupId) == 0)
    while (k < n && mDbNextGroupNode(&cursor, &id) == 0) {
      ids[k] = id;
      nlPutBlocks(DbGetNodeRecordPtr(id), k++, n, xyz);
    }
  // Fewer nodes than asked for: the rest hold none.
  for (int i = k; i < n; ++i) {
    ids[i] = 0;
    xyz[i] = xyz[n + i] = xyz[2L * n + i] = Real(0);
  }
  return DbGroupNodesWalked(groupId, k, n);
}

// The node-record walk of a group.
struct NlGroupWalk {
  // One walk for the whole program: DbGetAllGroupNodes starts it and nlNextGroupNode advances it.
  // Opening a second group abandons the first, so two group walks cannot be interleaved.
  DbNodeCursor cursor;
  bool open = false;
} nlGroupWalk;

template <class Real>
int nlNextGroupNode(int* id, Real* xyz) {
  if (!nlGroupWalk.open) return nlStsNoWalk;
  int nodeId = 0;
  if (mDbNextGroupNode(&nlGroupWalk.cursor, &nodeId) != 0) {
    // Any failure to advance closes the walk. The end status is therefore given once, and further
    // calls get nlStsNoWalk until a walk is opened again.
    nlGroupWalk.open = false;
    return nlStsEndOfWalk;
  }
  *id = nodeId;
  nlPutXyz(DbGetNodeRecordPtr(nodeId), xyz);
  return 0;
}

// The first row of the node's MPC walk is enough to answer; the rest of the walk is not read.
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
// Kept between searches once built. DbFindClosestNodes looks only at the flag below, so node
// changes show up in its answers only after DbFemCacheReset has dropped the index.
std::vector<NlPosition> nlPositions;
bool nlPositionsBuilt = false;

// The sort and the lower_bound search must use this same order. The id breaks ties between equal
// sums, which lets a probe with the smallest id land ahead of all nodes sharing its sum.
bool nlPositionLess(const NlPosition& a, const NlPosition& b) {
  return a.sum < b.sum || (a.sum == b.sum && a.id < b.id);
}

void nlBuildPositions() {
  nlPositions.clear();
  int total = 0;
  DbFCountNodes(&total);
  nlPositions.reserve(static_cast<std::size_t>(total));
  nlForAllNodes([](int id, const DbNodeRecord* record) {
    // Left out of the index: zero coordinates in place of the unread ones would make the node a
    // false match near the origin.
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
  // An empty model has *count set to 0 and gives a status rather than an empty list. Otherwise
  // *count, the caller's room on entry, is now the number to read: room 10 with 7 nodes reads 7.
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
    // A node counts as unreferenced when no element uses it and no MPC names it. The element count
    // is tested first because it is already in the record, which spares the MPC walk for nodes in
    // use.
    if (record && record->elemCount == 0 && !nlNamedByMpc(id)) ++*count;
    return true;
  });
  return 0;
}

int DbGetUnreferencedNodeIds(int capacity, int* count, int* ids) {
  *count = 0;
  int result = 0, seen = 0;
  nlForAllNodes([&](int id, const DbNodeRecord* record) {
    // Every hundredth node asks whether to go on. A stop ends the walk with result still 0, and
    // *count and ids hold what was found up to then.
    if (++seen % 100 == 0 && UtlContinueCheck() == 0) return false;
    if (!record || record->elemCount != 0 || nlNamedByMpc(id)) return true;
    // Reached only when one more unreferenced node exists than fits. Exactly `capacity` of them
    // returns 0; the next gives nlStsTooMany, with the first `capacity` ids already stored.
    if (*count == capacity) {
      result = nlStsTooMany;
      return false;
    }
    ids[(*count)++] = id;
    return true;
  });
  return result;
}

// Gathers the node of every node-group pair, then keeps each node that is not among them. The ids
// stay in nlOrphans so that the caller can size its array from *count before calling
// DbGetOrphanNodesCopy.
int DbGetOrphanNodes(int* count) {
  std::vector<int> grouped;
  DbNodeCursor cursor;
  int nodeId = 0, groupId = 0;
  for (int st = mDbFirstNodeGroupPair(&cursor, &nodeId, &groupId); st == 0;
       st = mDbNextNodeGroupPair(&cursor, &nodeId, &groupId))
    grouped.push_back(nodeId);
  // Needed by the binary search below. A node in several groups appears several times, which does
  // not affect the search.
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
  // A negative capacity copies nothing, and a small one copies the lowest ids, since the list was
  // filled in id order.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(capacity, 0)), nlOrphans.size());
  std::copy(nlOrphans.begin(), nlOrphans.begin() + static_cast<long>(n), ids);
  // The copy uses up the list and frees its memory, whatever the capacity was. With 5 orphans and
  // room for 3, the other 2 are gone, and a second call copies none until DbGetOrphanNodes runs
  // again.
  std::vector<int>().swap(nlOrphans);
  return 0;
}

int DbFGetGroupNodeCoords(int n, int groupId, int* ids, float* xyz) { return nlGroupCoords(n, groupId, ids, xyz); }
int DbFGetGroupNodeCoordsVec(int n, int groupId, int* ids, double* xyz) { return nlGroupCoords(n, groupId, ids, xyz); }

int DbGetAllGroupNodes(int groupId) {
  // A failed start is not reported here, since the function returns 0 either way; it shows as
  // nlStsNoWalk from the first DbGetNextGroupNode.
  nlGroupWalk.open = mDbInitGroupNodeIter(&nlGroupWalk.cursor, groupId) == 0;
  return 0;
}
int DbGetNextGroupNode(DbNodeQueryRecord* record) { return nlNextGroupNode(&record->id, record->xyz); }
int DbGetNextGroupNodeVec(DbNodeQueryRecordVec* record) { return nlNextGroupNode(&record->id, record->xyz); }

// Finds the nodes within `distance` of the point, the limit included. Ids come in order of
// coordinate sum, not nearest first. When none is found the result is 0 with a null *ids;
// otherwise the caller owns the array and releases it with MEM_FREE under the same tag 7.
int DbFindClosestNodes(const double point[3], double distance, int* count, int** ids) {
  *count = 0;
  *ids = nullptr;
  if (!nlPositionsBuilt) nlBuildPositions();
  const float sum = static_cast<float>(point[0] + point[1] + point[2]);
  // Within distance d the coordinate sums differ by at most sqrt(3) * d, about 1.73 d, so a window
  // of 2 d leaves room for single-precision rounding. For point (1, 2, 3) and distance 0.5 the sum
  // is 6 and the window runs from 5 to 7.
  const float low = static_cast<float>(sum - 2.0 * distance), high = static_cast<float>(sum + 2.0 * distance);
  const NlPosition probe{low, INT32_MIN, 0, 0, 0};
  std::vector<int> found;
  const double limit = distance * distance;
  for (auto it = std::lower_bound(nlPositions.begin(), nlPositions.end(), probe, nlPositionLess);
       it != nlPositions.end() && it->x + it->y + it->z <= high; ++it) {
    const double dx = it->x - point[0], dy = it->y - point[1], dz = it->z - point[2];
    // The window only narrows the search, so the true distance decides. For point (1, 2, 3) and
    // distance 0.5, node (2, 1, 3) has the same sum 6 but a squared distance of 2, above 0.25, and
    // is dropped.
    if (dx * dx + dy * dy + dz * dz <= limit) found.push_back(it->id);
  }
  if (found.empty()) return 0;
  *ids = static_cast<int*>(MEM_ALLOC(7, static_cast<unsigned>(found.size() * sizeof(int))));
  if (!*ids) return nlStsNoMemory;
  std::copy(found.begin(), found.end(), *ids);
  *count = static_cast<int>(found.size());
  return 0;
}

int DbGetClosestNodes(const float point[3], float distance, int* count, SmValue* ids) {
  const double at[3] = {point[0], point[1], point[2]};
  int* found = nullptr;
  int n = 0;
  const int st = DbFindClosestNodes(at, distance, &n, &found);
  *count = 0;
  if (st != 0) return st;
  int result = 0;
  if (n > 0) {
    // *count is set only once the script array has taken the ids, so a failure leaves it 0. The
    // found list is freed in both cases. With no node found, the script value is not touched.
    result = dbScriptArrayHooks().setIntArray(ids, n, found) == 0 ? 0 : nlStsNoScriptArray;
    if (result == 0) *count = n;
    MEM_FREE(7, found);
  }
  return result;
}

void DbFemCacheReset() {
  std::vector<NlPosition>().swap(nlPositions);
  // Must go with the emptied list: were the flag left set, searches would run on an empty index
  // and find nothing.
  nlPositionsBuilt = false;
}

namespace {

// The last geometry query's list.
struct NlGeoList {
  // Filled by DbFGetNodesForGeoList and emptied by nlNodesForGeo once copied out; each new list
  // query replaces it.
  std::vector<int32_t> ids;
  int type = 0, id = 0;
} nlGeoList;

// Appends without clearing, so callers can gather several entities into one list. An entity whose
// walk cannot be started adds nothing.
void nlNodesOn(int type, int id, std::vector<int32_t>* out) {
  DbNodeCursor cursor;
  if (mDbInitNodeGeomIter(&cursor, type, id) != 0) return;
  while (const DbNodeRecord* record = mDbNextNodeGeom(&cursor)) out->push_back(record->id);
}

// Hard geometry of an entity (entity type code) as (entity type, id) pairs.
std::vector<std::pair<int, int32_t>> nlHardGeometry(int type, int id) {
  std::vector<std::pair<int, int32_t>> out;
  int32_t kind = 0, hardId = 0;
  // The calls below require this buffer, but its contents are not used.
  unsigned char data[16];
  // Entity types here start at 1 for a point, while the hard geometry calls count from 0, hence
  // type - 1 going in and kind + 1 coming out. The next call takes no cursor, so all pairs are
  // collected before a caller starts another such walk.
  for (int st = mDbGetFirstEntityHardGeom(type - 1, id, &kind, &hardId, data); st == 0;
       st = mDbGetNextEntityHardGeom(&kind, &hardId, data))
    out.emplace_back(kind + 1, hardId);
  return out;
}

// Nodes of the curves and points of an entity's hard geometry; the curves
// are remembered when asked.
void nlHardNodes(int type, int id, std::vector<int32_t>* out, std::vector<int32_t>* curves) {
  for (auto [hardType, hardId] : nlHardGeometry(type, id)) {
    if (hardType != 1 && hardType != 2) continue;
    nlNodesOn(hardType, hardId, out);
    if (hardType == 2 && curves) curves->push_back(hardId);
  }
}

// Nodes of the points of each curve's hard geometry.
void nlHardPointNodes(const std::vector<int32_t>& curves, std::vector<int32_t>* out) {
  for (int32_t curve : curves)
    for (auto [hardType, hardId] : nlHardGeometry(2, curve))
      if (hardType == 1) nlNodesOn(1, hardId, out);
}

// Entries that occur again later in the list are left out.
std::vector<int32_t> nlLastOccurrences(const std::vector<int32_t>& list) {
  std::vector<int32_t> out;
  // Looks ahead from each entry, so the last of several equal ones survives and sets the order:
  // {5, 7, 5, 9} gives {7, 5, 9}. The time grows with the square of the length.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (std::find(list.begin() + static_cast<long>(i) + 1, list.end(), list[i]) == list.end()) out.push_back(list[i]);
  return out;
}

// Gathers the entity's own nodes, then those of its hard geometry, then those of its boundary.
// With `counting` set, nodes lying directly on bounding faces, curves and vertices are left out,
// but hard geometry found on bounding faces and curves still adds its nodes. The order of the
// steps is the order of the resulting list.
int nlGeoCandidates(int type, int id, bool counting, std::vector<int32_t>* out) {
  nlNodesOn(type, id, out);
  std::vector<int32_t> remembered;
  if (type == 2) {
    nlHardNodes(2, id, out, nullptr);
    if (counting) return 0;
    std::vector<int32_t> ends;
    RecordKey key;
    if (mDbFindCurve(id, &key) == 0) {
      const char* record = nullptr;
      if (dbAddressForRead(key, &record) == 0) {
        int32_t count = 0;
        RecordKey list{0, 0};
        std::memcpy(&count, record + DB_CURVE_POINTS_COUNT, 4);
        std::memcpy(&list, record + DB_CURVE_POINTS_KEY, sizeof list);
        const int32_t* points = nullptr;
        if (count > 0) {
          const int st = dbRecordRead(list, count, &points);
          // Only a damaged heap ends the query. Any other failure to read the list leaves out the
          // end points and keeps the nodes gathered so far.
          if (st == DB_STS_HEAP_DAMAGED) return st;
          if (st == 0) ends.assign(points, points + count);
        }
      }
    }
    for (int32_t point : ends) nlNodesOn(1, point, out);
  } else if (type == 3) {
    nlHardNodes(3, id, out, &remembered);
    nlHardPointNodes(remembered, out);
    std::vector<int32_t> edges;
    RecordKey key;
    if (mDbFindSurface(id, &key) == 0) {
      const char* record = nullptr;
      if (dbAddressForRead(key, &record) == 0) {
        int32_t count = 0;
        RecordKey list{0, 0};
        std::memcpy(&count, record + DB_SURFACE_CURVES_COUNT, 4);
        std::memcpy(&list, record + DB_SURFACE_CURVES_KEY, sizeof list);
        const int32_t* items = nullptr;
        if (count > 0) {
          // Each curve takes three integers, of which only the first, its id, is used. The product
          // is formed in 64 bits because 3 * count no longer fits 32 bits from a count of
          // 715827883.
          const int st = dbRecordRead(list, std::int64_t{3} * count, &items);
          if (st == DB_STS_HEAP_DAMAGED) return st;
          if (st == 0)
            for (int32_t e = 0; e < count; ++e) edges.push_back(items[3 * e]);
        }
      }
    }
    // When listing, a curve that bounds the surface twice is visited once, so its nodes are not
    // repeated.
    if (!counting) edges = nlLastOccurrences(edges);
    for (int32_t curve : edges) {
      if (!counting) nlNodesOn(2, curve, out);
      nlHardNodes(2, curve, out, nullptr);
    }
    if (counting) return 0;
    int vertexCount = 0;
    if (DbGetNumFaceVertices(id, &vertexCount) == 0 && vertexCount > 0) {
      std::vector<int> vertices(static_cast<std::size_t>(vertexCount));
      DbFaceVertexList list{id, vertexCount, vertices.data()};
      if (DbGetFaceVertices(&list) == 0) {
        // The call may report fewer vertices than were counted; cutting the list to that number
        // keeps the unused zero entries from being taken as points.
        vertices.resize(static_cast<std::size_t>(list.count));
        for (int32_t point : nlLastOccurrences(vertices)) nlNodesOn(1, point, out);
      }
    }
  } else if (type == 4) {
    int faceCount = 0;
    if (DbGetSolidFaceCount(id, &faceCount) == 0 && faceCount > 0) {
      std::vector<int> surfaces(static_cast<std::size_t>(faceCount)), orientations(surfaces.size());
      DbSolidFaceList faces{id, faceCount, surfaces.data(), orientations.data(), nullptr};
      if (DbGetSolidFaceIds(&faces) == 0)
        for (int surface : surfaces) {
          if (!counting) nlNodesOn(3, surface, out);
          nlHardNodes(3, surface, out, &remembered);
        }
    }
    // Runs after the face loop, once `remembered` holds the hard curves of all faces, so the nodes
    // of their points follow those of every face.
    nlHardPointNodes(remembered, out);
    int edgeCount = 0;
    if (DbGetBodyEdgeCount(id, &edgeCount) == 0 && edgeCount > 0) {
      std::vector<int> edges(static_cast<std::size_t>(edgeCount)), senses(edges.size());
      DbBodyEdgeList list{id, edgeCount, edges.data(), senses.data()};
      if (DbGetBodyEdge(&list) == 0)
        for (int e = 0; e < list.count; ++e) {
          if (!counting) nlNodesOn(2, edges[e], out);
          nlHardNodes(2, edges[e], out, nullptr);
        }
    }
    if (counting) return 0;
    int vertexCount = 0;
    if (DbGetNumberVerticesOnBody(id, &vertexCount) == 0 && vertexCount > 0) {
      std::vector<int> vertices(static_cast<std::size_t>(vertexCount) * 4);
      DbBodyVertexList list{id, static_cast<int>(vertices.size()), vertices.data()};
      if (DbGetBodyVertex(&list) == 0)
        for (int v = 0; v < list.count; ++v) nlNodesOn(1, vertices[v], out);
    }
  }
  return 0;
}

// The name of a geometric entity of type 1-4 in a message.
std::string nlGeoName(int type, int id) {
  static const char* const kinds[] = {"point", "curve", "surface", "solid"};
  // Type 2 with id 15 reads "curve 15"; a type outside 1 to 4 is named by its number, which also
  // keeps the table index in range.
  const std::string kind = type >= 1 && type <= 4 ? kinds[type - 1] : "entity of type " + std::to_string(type);
  return kind + " " + std::to_string(id);
}

// `ids` and `xyz` hold `room` nodes: the list of the entity is rebuilt, and a list longer than the
// room its caller counted is damage.
template <class Real>
int nlNodesForGeo(int type, int id, int filterType, int filterId, int room, int* count, int* ids, Real* xyz) {
  if (const int st = DbFGetNodesForGeoList(type, id, filterType, filterId, count)) return st;
  // Has to come before the copy, as the caller's arrays end at `room`. A negative room counts as
  // 0.
  if (*count > std::max(room, 0)) {
    // Emptied before the damage is reported, so even if dbDamaged returns, the copy loop below
    // writes nothing.
    std::vector<int32_t>().swap(nlGeoList.ids);
    const std::string what = nlGeoName(type, id) + " lists " + std::to_string(*count) + " nodes where their room is " +
                             std::to_string(std::max(room, 0));
    *count = 0;
    dbDamaged(what.c_str());
  }
  for (std::size_t i = 0; i < nlGeoList.ids.size(); ++i) {
    ids[i] = nlGeoList.ids[i];
    nlPutXyz(DbGetNodeRecordPtr(nlGeoList.ids[i]), xyz + 3 * i);
  }
  std::vector<int32_t>().swap(nlGeoList.ids);
  return 0;
}

}  // namespace

// With filterId 0 the candidates become the list as gathered, repeats included. Otherwise only
// those used by an element of the filter entity remain, in the order the elements name them:
// candidates 3, 5, 7 and elements with nodes (7, 9, 3) and (3, 5) give 7, 3, 5.
int DbFGetNodesForGeoList(int type, int id, int filterType, int filterId, int* count) {
  std::vector<int32_t>().swap(nlGeoList.ids);
  std::vector<int32_t> candidates;
  if (const int st = nlGeoCandidates(type, id, false, &candidates)) {
    *count = 0;
    return st;
  }
  if (filterId == 0) {
    nlGeoList.ids = std::move(candidates);
  } else {
    // Candidates met by the filter entity's elements, in slot order, once each.
    std::unordered_map<int32_t, int> left;
    for (int32_t node : candidates) ++left[node];
    DbElemCursor cursor;
    (void)mDbInitElemGeomIter(&cursor, filterType, filterId);
    while (const DbElemRecord* element = mDbNextElemGeom(&cursor)) {
      std::vector<int> slots(element->nodeCount, 0);
      if (!slots.empty()) (void)mDbGetElemNodeIds(element->id, element->nodeCount, slots.data());
      for (int node : slots) {
        auto it = left.find(node);
        if (it == left.end() || it->second == 0) continue;
        // Marks the node as taken. The entry stays in the map with 0, so later elements sharing
        // the node pass over it.
        it->second = 0;
        nlGeoList.ids.push_back(node);
      }
    }
  }
  nlGeoList.type = type;
  nlGeoList.id = id;
  *count = static_cast<int>(nlGeoList.ids.size());
  return 0;
}

int DbFGetNodesForGeo(int type, int id, int filterType, int filterId, int room, int* count, int* ids, float* xyz) {
  return nlNodesForGeo(type, id, filterType, filterId, room, count, ids, xyz);
}

int DbFGetNodesForGeoVec(int type, int id, int filterType, int filterId, int room, int* count, int* ids, double* xyz) {
  return nlNodesForGeo(type, id, filterType, filterId, room, count, ids, xyz);
}

// Counts in the reduced mode of nlGeoCandidates, so the number can be lower than the list query's
// and is no measure of the room that query needs. The remembered list is not touched. A count of 0
// comes with status 13000086.
int DbFCountNodesForGeometry(int type, int id, int* count) {
  std::vector<int32_t> nodes;
  if (const int st = nlGeoCandidates(type, id, true, &nodes)) {
    *count = 0;
    return st;
  }
  *count = static_cast<int>(nodes.size());
  return nodes.empty() ? 13000086 : 0;
}
