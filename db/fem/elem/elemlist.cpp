// Element queries over caller lists, geometric entities, nodes and groups,
// and the group element walks.
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/util/dbcad.h"
#include "db/util/dbhooks.h"
#include "db/util/dbstatus.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// Answers element queries that start from an id list, a geometric entity, a set of nodes or a
// group. Most of them reach an element through elRecord and take null as missing; list queries
// often go on past a bad entry and report it in the status at the end. Group queries come in two
// kinds: counts and collections run to completion through elForGroup on a cursor of their own,
// while the DbInit and DbNext pairs step through the one shared elGroupWalk. A DbInit call must
// therefore come before its DbNext calls, and a second DbInit takes the walk over.
constexpr int elStsMissing = 13000021;
constexpr int elStsNodeMissing = 13000020;
constexpr int elStsIdsNotFree = 13000106;
constexpr int elStsTooMany = 13000093;
constexpr int elStsTooManyPerNode = 13000096;
constexpr int elStsNoWalk = 13000085;
constexpr int elStsEndOfWalk = 13000117;
constexpr int elPollEvery = 100;

// Folds every lookup failure into null, so callers test one pointer and choose their own status
// for a missing element.
const DbElemRecord* elRecord(int id) {
  const DbElemRecord* record = nullptr;
  if (mDbGetElement(id, &record) != 0) return nullptr;
  return record;
}

// Node ids of the element's slots (0 for empty ones).
std::vector<int> elSlots(const DbElemRecord* record) {
  // The zeros set here are what a reader sees if the read below delivers nothing, since its status
  // is dropped.
  std::vector<int> ids(record->nodeCount, 0);
  if (!ids.empty()) (void)mDbGetElemNodeIds(record->id, record->nodeCount, ids.data());
  return ids;
}

// The topology row of a code, through the topology cache.
const DbElemTopRecord* elTopology(int code) { return code ? DbElemTopCacheLoad(code, nullptr) : nullptr; }

// A node's coordinates in single precision into xyz[0..2] (zeros when
// the node is missing or the slot empty).
void elNodeXyz(int nodeId, float* xyz) {
  const DbNodeRecord* node = nodeId ? DbGetNodeRecordPtr(nodeId) : nullptr;
  xyz[0] = node ? DbDoubleToFloat(node->x) : 0.0f;
  xyz[1] = node ? DbDoubleToFloat(node->y) : 0.0f;
  xyz[2] = node ? DbDoubleToFloat(node->z) : 0.0f;
}

// Elements of a geometric entity (entity type code) in id order; for a
// curve (withHard) then those of its hard geometry. 13000041 for a hard
// geometry entry that is neither a point nor a curve.
int elOnGeometry(int type, int id, bool withHard, std::vector<int>* out) {
  DbElemCursor cursor;
  (void)mDbInitElemGeomIter(&cursor, type, id);
  while (const DbElemRecord* record = mDbNextElemGeom(&cursor)) out->push_back(record->id);
  // Type 2 is the curve; other entity types are finished after their own elements.
  if (!withHard || type != 2) return 0;
  int32_t hardKind = 0, hardId = 0;
  unsigned char data[16];
  for (int st = mDbGetFirstEntityHardGeom(1, id, &hardKind, &hardId, data); st == 0;
       st = mDbGetNextEntityHardGeom(&hardKind, &hardId, data)) {
    // Hard geometry kinds count from 0 while entity types count from 1, so kind 0 is searched as
    // type 1 and kind 1 as type 2. The nested call passes false, which keeps the search one level
    // deep. On this early return the ids gathered so far stay in out.
    if (hardKind != 0 && hardKind != 1) return DB_STS_ETOP_NOT_FOUND;
    (void)elOnGeometry(hardKind + 1, hardId, false, out);
  }
  return 0;
}

// The shared state of the group element walks.
struct ElGroupWalk {
  DbElemCursor cursor;
  bool open = false;
  // Read by DbNextGroupShapeElemXyz alone; the starts without a shape store 0.
  int shape = 0;
} elGroupWalk;

// The next element of the open walk: its record, or a status (13000085,
// 13000117 which closes the walk).
int elGroupNext(const DbElemRecord** record) {
  if (!elGroupWalk.open) return elStsNoWalk;
  int id = 0;
  if (mDbNextGroupElem(&elGroupWalk.cursor, &id) != 0 || !(*record = elRecord(id))) {
    // Closing here makes a further call answer 13000085 instead of using the finished cursor
    // again.
    elGroupWalk.open = false;
    return elStsEndOfWalk;
  }
  return 0;
}

int elGroupStart(int groupId, int shape) {
  // A group that cannot be iterated leaves the walk closed while the start still returns 0, so the
  // caller learns of it from the first DbNext call, as 13000085.
  elGroupWalk.open = mDbInitGroupElemIter(&elGroupWalk.cursor, groupId) == 0;
  elGroupWalk.shape = shape;
  return 0;
}

// Calls f(record) for every element of a group.
template <class F>
void elForGroup(int groupId, F f) {
  // The cursor is local, so counting a group leaves the position held in elGroupWalk alone. The
  // callback returns false to stop early, and must accept a null record for a member whose element
  // is not found.
  DbElemCursor cursor;
  if (mDbInitGroupElemIter(&cursor, groupId) != 0) return;
  int id = 0;
  while (mDbNextGroupElem(&cursor, &id) == 0)
    if (!f(id, elRecord(id))) return;
}

// Next element of dimensionality 2 in the open walk, with its corner count.
int elGroupNext2D(const DbElemRecord** record, int* corners) {
  for (;;) {
    // The end status leaves the loop here; elements with no readable topology or another
    // dimensionality are passed over silently.
    if (const int st = elGroupNext(record)) return st;
    const DbElemTopRecord* top = elTopology((*record)->topology);
    if (top && top->dimensionality == 2) {
      *corners = top->corners;
      return 0;
    }
  }
}

}  // namespace

// A missing element gets shape 0 and the loop goes on, so the other shapes are valid even when the
// status is not 0.
int DbFGetElemShapeForId(int n, const int* ids, int* shapes) {
  int result = 0;
  for (int i = 0; i < n; ++i) {
    const DbElemRecord* record = elRecord(ids[i]);
    shapes[i] = record ? record->shape : 0;
    if (!record) result = DB_STS_ETOP_NOT_FOUND;
  }
  return result;
}

int DbFCheckElemIds(int n, const int* ids, int* flags) {
  int result = 0;
  for (int i = 0; i < n; ++i) {
    // The user's stop is polled at index 100, 200 and so on, not for each id. A stop leaves the
    // remaining flags unwritten and returns the status reached so far.
    if (i > 0 && i % elPollEvery == 0 && UtlContinueCheck() == 0) break;
    flags[i] = elRecord(ids[i]) ? 1 : 0;
    if (!flags[i]) result = elStsMissing;
  }
  return result;
}

// The mirror of DbFCheckElemIds: flags still hold 1 for an id in use, but here that is the case
// that sets the status.
int DbFCheckElemIdsFree(int n, const int* ids, int* flags) {
  int result = 0;
  for (int i = 0; i < n; ++i) {
    if (i > 0 && i % elPollEvery == 0 && UtlContinueCheck() == 0) break;
    flags[i] = elRecord(ids[i]) ? 1 : 0;
    if (flags[i]) result = elStsIdsNotFree;
  }
  return result;
}

int DbFElemExists(int id) { return elRecord(id) ? 1 : 0; }

// The id comes in through buffer[0] and the rest is written behind it: node count at 1, shape at
// 2, node ids from 3, topology at 67, geometry id at 68 and geometry type at 69. The caller needs
// room for at least 70 ints. The count at 1 is that of the topology, whereas the ids copied are
// limited by the record's own count.
int DbFGetElemRecord(int* buffer) {
  const DbElemRecord* record = elRecord(buffer[0]);
  if (!record) return elStsMissing;
  int nodeCount = 0;
  if (DbFGetElemTopNNodes(record->topology, &nodeCount) != 0) nodeCount = 0;
  buffer[1] = nodeCount;
  buffer[2] = record->shape;
  std::fill(buffer + 3, buffer + 3 + DB_ELEM_MAX_NODES, 0);
  (void)mDbGetElemNodeIds(record->id, std::min<int>(record->nodeCount, DB_ELEM_MAX_NODES), buffer + 3);
  buffer[67] = record->topology;
  int type = 0, geometry = 0;
  (void)mDbGetElementGeometry(record->id, &type, &geometry);
  buffer[68] = geometry;
  buffer[69] = type;
  return 0;
}

int DbFGetElems(int n, int maxNodes, const int* ids, int* codes, int* geometryTypes, int* geometryIds, int* nodeIds) {
  for (int i = 0; i < n; ++i) {
    // Rows have a fixed width: with maxNodes 8, element index 2 starts at 16. Elements with more
    // nodes are cut to the row, and shorter ones keep the zeros filled in next.
    int* row = nodeIds + static_cast<long>(i) * maxNodes;
    std::fill(row, row + maxNodes, 0);
    codes[i] = geometryTypes[i] = geometryIds[i] = 0;
    const DbElemRecord* record = elRecord(ids[i]);
    // A missing element shows only as code 0 with a zero row, because the function returns 0
    // regardless.
    if (!record) continue;
    codes[i] = record->topology;
    (void)mDbGetElementGeometry(ids[i], &geometryTypes[i], &geometryIds[i]);
    (void)mDbGetElemNodeIds(ids[i], std::min<int>(record->nodeCount, maxNodes), row);
  }
  return 0;
}

// No capacity is passed, so nodeIds must have room for all the nodes the record counts.
int DbFGetElemNodes(int id, int* count, int* nodeIds) {
  const DbElemRecord* record = elRecord(id);
  if (!record) {
    *count = 0;
    return elStsMissing;
  }
  *count = record->nodeCount;
  if (record->nodeCount == 0) return elStsNodeMissing;
  return mDbGetElemNodeIds(id, record->nodeCount, nodeIds);
}

int DbFGetElemCornerNodes(int n, const int* ids, int* nodeIds) {
  int result = 0;
  for (int i = 0; i < n; ++i) {
    const DbElemRecord* record = elRecord(ids[i]);
    if (!record) {
      // The row of a missing element is skipped unwritten and keeps what the caller had in it.
      result = elStsMissing;
      continue;
    }
    int corners = 0;
    // An unreadable topology ends the whole query, unlike a missing element; rows already filled
    // stay. Rows are 8 wide, so index 3 starts at 24.
    if (DbFGetElemTopNCorner(record->topology, &corners) != 0) return DB_STS_ABORT;
    (void)mDbGetElemNodeIds(ids[i], std::min(corners, 8), nodeIds + 8L * i);
  }
  return result;
}

int DbFGetElemsMaxNodes(int n, const int* ids, int* max) {
  *max = 0;
  for (int i = 0; i < n; ++i)
    if (const DbElemRecord* record = elRecord(ids[i])) *max = std::max<int>(*max, record->nodeCount);
  return 0;
}

int DbFGetElemDirectPropRegions(int n, const int* ids, int* regionIds) {
  int result = 0;
  for (int i = 0; i < n; ++i) {
    const int st = dbAttrHooks().regionOfElement(ids[i], &regionIds[i]);
    // 13000119 means that no region is assigned to the element itself, which is no error here. The
    // region of its geometry is not consulted, as DbFGetElemPropRegions does.
    if (st == 0 || st == 13000119) continue;
    regionIds[i] = -1;
    // The element is looked up only after a failure, to tell a missing element from another error
    // of the hook.
    result = elRecord(ids[i]) ? st : elStsMissing;
  }
  return result;
}

int DbFGetElemsOnGeometry(int type, int id, int capacity, int* ids) {
  std::vector<int> found;
  if (const int st = elOnGeometry(type, id, true, &found)) return st;
  if (found.empty()) return DB_STS_ETOP_NOT_FOUND;
  // Checked before copying, so ids is untouched when the list does not fit.
  if (static_cast<int>(found.size()) > capacity) return elStsTooMany;
  std::copy(found.begin(), found.end(), ids);
  return 0;
}

// Includes hard geometry just as DbFGetElemsOnGeometry does, so the count can size that call's
// array. With no elements it stores 0 and also returns a status.
int DbFCountElemsForGeometry(int type, int id, int* count) {
  std::vector<int> found;
  if (const int st = elOnGeometry(type, id, true, &found)) return st;
  *count = static_cast<int>(found.size());
  return found.empty() ? DB_STS_ETOP_NOT_FOUND : 0;
}

// Hard geometry of a curve is left out here. Codes come in the order in which they are first met.
int DbFGetElemTopsOnGeometry(int type, int id, int* count, int* codes) {
  std::vector<int> found;
  (void)elOnGeometry(type, id, false, &found);
  std::vector<bool> seen(256, false);
  *count = 0;
  for (int elemId : found)
    if (const DbElemRecord* record = elRecord(elemId))
      if (!seen[record->topology]) {
        seen[record->topology] = true;
        codes[(*count)++] = record->topology;
      }
  return 0;
}

int DbFGetElemsUsingNodesWithPos(int n, const int* nodeIds, int maxPerNode, int* counts, int* elemIds, int* positions) {
  for (int i = 0; i < n; ++i) counts[i] = 0;
  if (maxPerNode <= 0) return 0;
  int result = 0;
  for (int i = 0; i < n; ++i) {
    DbNodeElemWalk walk;
    if (mDbInitNodeElemIter(&walk, nodeIds[i]) != 0) continue;
    int elemId = 0, position = 0, topology = 0;
    while (mDbNextNodeElem(&walk, &elemId, &position, &topology) == 0) {
      if (counts[i] == maxPerNode) {
        // With positions the query gives up at once, leaving later nodes at count 0. Without them
        // the node keeps its first maxPerNode elements, the next nodes are still read, and the
        // status comes at the end.
        if (positions) return elStsTooManyPerNode;
        result = elStsTooManyPerNode;
        break;
      }
      // With maxPerNode 4, the second element of node index 2 goes to 2 * 4 + 1 = 9.
      const long at = static_cast<long>(i) * maxPerNode + counts[i]++;
      elemIds[at] = elemId;
      if (positions) positions[at] = position;
    }
  }
  return result;
}

int DbFGetElemsUsingNodes(int n, const int* nodeIds, int maxPerNode, int* counts, int* elemIds) {
  return DbFGetElemsUsingNodesWithPos(n, nodeIds, maxPerNode, counts, elemIds, nullptr);
}

// The flag bits combine: 1 drops shapes up to 4, 2 drops shapes above 4, 4 keeps only elements on
// the given geometry, and 8 also fills topologies. Setting 1 and 2 together leaves nothing.
int DbFGetElemsUsingNodesFiltered(int n, const int* nodeIds, int capacity, int flags, int geometryType, int geometryId,
                                  int* count, int* elemIds, int* topologies) {
  *count = 0;
  std::unordered_set<int> seen;
  for (int i = 0; i < n; ++i) {
    DbNodeElemWalk walk;
    if (mDbInitNodeElemIter(&walk, nodeIds[i]) != 0) continue;
    int elemId = 0, position = 0, topology = 0;
    while (mDbNextNodeElem(&walk, &elemId, &position, &topology) == 0) {
      // An element is met once for each listed node it uses. Noting it before the filters keeps it
      // from being listed, or tested, twice.
      if (!seen.insert(elemId).second) continue;
      const DbElemRecord* record = elRecord(elemId);
      if (!record) continue;
      if ((flags & 1) && record->shape <= 4) continue;
      if ((flags & 2) && record->shape > 4) continue;
      if (flags & 4) {
        int type = 0, geometry = 0;
        (void)mDbGetElementGeometry(elemId, &type, &geometry);
        if (type != geometryType || geometry != geometryId) continue;
      }
      // Tested after the filters, so exactly capacity matches still return 0 and only one more
      // match gives the status.
      if (*count == capacity) return elStsTooManyPerNode;
      if ((flags & 8) && topologies) topologies[*count] = record->topology;
      elemIds[(*count)++] = elemId;
    }
  }
  return 0;
}

// The number written is not reported; DbFCountElemsInGroupAboveShape with the same group and shape
// gives it.
int DbFGetElemIdsInGroupAboveShape(int n, int groupId, int shape, int* ids) {
  int k = 0;
  elForGroup(groupId, [&](int id, const DbElemRecord* record) {
    if (k >= n) return false;
    if (record && record->shape > shape) ids[k++] = id;
    return true;
  });
  return 0;
}

int DbFCountElemsInGroupOfShape(int groupId, int shape, int* count) {
  *count = 0;
  elForGroup(groupId, [&](int, const DbElemRecord* record) {
    if (record && record->shape == shape) ++*count;
    return true;
  });
  return 0;
}

int DbFCountElemsInGroupAboveShape(int groupId, int shape, int* count) {
  *count = 0;
  elForGroup(groupId, [&](int, const DbElemRecord* record) {
    if (record && record->shape > shape) ++*count;
    return true;
  });
  return 0;
}

int DbFGroupHasElemAtOrBelowShape(int groupId, int shape, int* flag) {
  *flag = 0;
  elForGroup(groupId, [&](int, const DbElemRecord* record) {
    if (record && record->shape <= shape) *flag = 1;
    // Returning false at the first match ends the iteration, so a large group need not be read
    // through.
    return *flag == 0;
  });
  return 0;
}

int DbCount2DElemsInGroup(int groupId, int* count) {
  *count = 0;
  elForGroup(groupId, [&](int, const DbElemRecord* record) {
    const DbElemTopRecord* top = record ? elTopology(record->topology) : nullptr;
    if (top && top->dimensionality == 2) ++*count;
    return true;
  });
  return 0;
}

int DbFGetGroupElemsMaxNodes(int groupId, int* max) {
  *max = 0;
  int result = 0;
  elForGroup(groupId, [&](int, const DbElemRecord* record) {
    if (!record) {
      // A missing member sets the status but does not stop the search, so the maximum still covers
      // the others.
      result = elStsMissing;
      return true;
    }
    *max = std::max<int>(*max, record->nodeCount);
    return true;
  });
  return result;
}

// These four starts open the same walk, and the DbNext function called decides what is delivered.
// Only DbNextGroupShapeElemXyz depends on its start, for the stored shape.
int DbInitGroupElemWalk(int groupId) { return elGroupStart(groupId, 0); }
int DbInitGroup2DElemXyzWalk(int groupId) { return elGroupStart(groupId, 0); }
int DbInitGroup2DElemNodeWalk(int groupId) { return elGroupStart(groupId, 0); }
int DbInitGroupShapeElemWalk(int groupId, int shape) { return elGroupStart(groupId, shape); }

int DbNextGroupElemRecord(int* buffer) {
  const DbElemRecord* record = nullptr;
  if (const int st = elGroupNext(&record)) return st;
  // DbFGetElemRecord reads the id from buffer[0], so it must be placed there first.
  buffer[0] = record->id;
  return DbFGetElemRecord(buffer);
}

int DbNextGroup2DElemXyz(int* id, float* xyz, int* corners) {
  const DbElemRecord* record = nullptr;
  if (const int st = elGroupNext2D(&record, corners)) return st;
  *id = record->id;
  const std::vector<int> slots = elSlots(record);
  // Corners occupy the first slots. When the record has fewer slots than the topology has corners,
  // corners keeps the larger number and the places beyond the slots are not written.
  for (int s = 0; s < *corners && s < static_cast<int>(slots.size()); ++s) elNodeXyz(slots[s], xyz + 3 * s);
  return 0;
}

int DbNextGroup2DElemNodes(int* id, int* nodeIds, int* corners) {
  const DbElemRecord* record = nullptr;
  if (const int st = elGroupNext2D(&record, corners)) return st;
  *id = record->id;
  const std::vector<int> slots = elSlots(record);
  for (int s = 0; s < *corners && s < static_cast<int>(slots.size()); ++s) nodeIds[s] = slots[s];
  return 0;
}

int DbNextGroupShapeElemXyz(int* id, float* xyz, int* count) {
  const DbElemRecord* record = nullptr;
  do {
    if (const int st = elGroupNext(&record)) return st;
  } while (record->shape != elGroupWalk.shape);
  *id = record->id;
  const std::vector<int> slots = elSlots(record);
  *count = static_cast<int>(slots.size());
  // Empty slots write zeros instead of being skipped, so coordinate triple s belongs to slot s.
  // The caller needs room for 3 floats per node, midside nodes included.
  for (int s = 0; s < *count; ++s) elNodeXyz(slots[s], xyz + 3 * s);
  return 0;
}
