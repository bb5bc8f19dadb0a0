// LBC updates on model changes.
#include "db/fa/lbc/lbcupdate.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcrefs.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/lbc/marker.h"
#include "db/fa/region/appregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/group/dbgroup.h"
#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbintlist.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kLuApp = 7;

// Groups (ascending) whose current marker is one of the sorted markers.
std::vector<int> luGroupsShowing(const std::vector<std::pair<int, int>>& inUse, const std::vector<int>& markers) {
  // A merge of two ascending lists; unsorted input would miss matches. On a match only i moves,
  // since several groups can show the same marker: pairs (5, 1), (5, 3), (8, 2) with markers 5 and
  // 9 give groups 1 and 3. The result follows the marker order first and the group order within
  // one marker.
  std::vector<int> groups;
  size_t i = 0, j = 0;
  while (i < inUse.size() && j < markers.size()) {
    if (inUse[i].first < markers[j]) {
      ++i;
    } else if (markers[j] < inUse[i].first) {
      ++j;
    } else {
      groups.push_back(inUse[i].second);
      ++i;
    }
  }
  return groups;
}

// The load vectors of the groups are no longer posted.
int luUnpost(const std::vector<int>& groups) {
  // Only groups whose flag is set are written back. The first failing read or update ends the
  // loop, and the groups handled before it keep their cleared flag.
  for (int id : groups) {
    DbGroupRecord rec{};
    rec.id = id;
    if (int st = DbGetGroup(&rec)) return st;
    if (rec.vectorLoadFlag == 0) continue;
    rec.vectorLoadFlag = 0;
    if (int st = DbUpdateGroup(&rec)) return st;
  }
  return 0;
}

// Fills pairs as (marker, group) in the sorted order of DbGetMarkerIdsInUse, which luGroupsShowing
// relies on. The group count bounds the arrays because a group yields at most one pair.
int luMarkersInUse(std::vector<std::pair<int, int>>& pairs) {
  int groups = 0;
  if (int st = DbCountGroupIds(&groups)) return st;
  std::vector<int> groupIds(static_cast<size_t>(std::max(groups, 1))), markerIds(groupIds.size());
  int n = 0;
  if (int st = DbGetMarkerIdsInUse(&n, groupIds.data(), markerIds.data())) return st;
  pairs.clear();
  for (int i = 0; i < n; ++i) pairs.emplace_back(markerIds[static_cast<size_t>(i)], groupIds[static_cast<size_t>(i)]);
  return 0;
}

// Takes the LBCs out of evaluation with their marker tables.
int luRemoveFromEval(int lbcCount, const int* lbcIds) {
  // For each LBC the evaluated FE regions go before the marker tables. A failure stops the loop
  // with the earlier LBCs already out of evaluation.
  for (int i = 0; i < lbcCount; ++i) {
    if (int st = DbDeleteLbcFemRegionByLbc(lbcIds[i])) return st;
    if (int st = DbRemoveLbcMarkerTables(lbcIds[i])) return st;
  }
  return 0;
}

// Splits the two deletion paths below: these kinds are taken out of the markers, while other kinds
// take whole LBCs out of evaluation.
bool luIsFem(int kind) { return kind == 123 || kind == 124 || kind == 153 || kind == 154; }

// Solids of this kind code (third word of the geometry block) number their
// faces the other way round when reversed.
constexpr int32_t kLuReversibleSolidKind = 52054;

// The edge number of a surface's sub-entity after the surface was reversed:
// within each group of edge entries (equal first words) the order turns
// round. 1 for an empty table or an edge outside it; the status of a table its page cannot hold.
int luReversedSurfaceEdge(int surfaceId, int oldSubId, int* newSubId) {
  void* address = nullptr;
  if (int st = mDbGetSurfaceReadKeyId(surfaceId, &address)) return st;
  int32_t count = 0;
  RecordKey key{0, 0};
  std::memcpy(&count, static_cast<const char*>(address) + DB_SURFACE_CURVES_COUNT, 4);
  std::memcpy(&key, static_cast<const char*>(address) + DB_SURFACE_CURVES_KEY, sizeof key);
  if (count <= 0 || oldSubId < 1 || oldSubId > count) return 1;
  const int32_t* entries = nullptr;
  if (int st = dbRecordRead(key, std::int64_t{3} * count, &entries)) return st;
  // An entry is three words and sub ids start at 1, so the group of edge 4 is at index 9.
  const int32_t group = entries[3 * (oldSubId - 1)];
  // r: rank of the old edge in its group; m: the group's size.
  int r = 0, m = 0;
  for (int i = 0; i < count; ++i) {
    if (entries[3 * i] != group) continue;
    ++m;
    if (i == oldSubId - 1) r = m;
  }
  // Ranks count from 1, so rank r becomes m - r + 1. With first words 7, 7, 7, 9, 9, edge 1 has r
  // = 1 and m = 3 and becomes edge 3; edge 4 has r = 1 and m = 2 and becomes edge 5; edge 2 stays.
  const int wanted = m - r + 1;
  for (int i = 0, seen = 0; i < count; ++i) {
    // The first test short-circuits, so seen rises only for entries of the group, and the entries
    // of a group need not be adjacent.
    if (entries[3 * i] != group || ++seen != wanted) continue;
    *newSubId = i + 1;
    break;
  }
  return 0;
}

}  // namespace

// The pairs are built in full before the arrays are written, so a failing group read leaves the
// arrays untouched and the count 0.
int DbGetMarkerIdsInUse(int* count, int* groupIds, int* markerIds) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  int groups = 0;
  if (int st = DbCountGroupIds(&groups)) return st;
  std::vector<int> ids(static_cast<size_t>(groups));
  if (groups > 0) {
    if (int st = DbGetAllGroupIds(groups, ids.data())) return st;
  }
  std::vector<std::pair<int, int>> pairs;
  for (int id : ids) {
    DbGroupRecord rec{};
    rec.id = id;
    if (int st = DbGetGroup(&rec)) return st;
    // A group with current marker 0 shows none and gets no pair.
    if (rec.crntMarkerId != 0) pairs.emplace_back(rec.crntMarkerId, id);
  }
  std::sort(pairs.begin(), pairs.end());
  for (size_t i = 0; i < pairs.size(); ++i) {
    markerIds[i] = pairs[i].first;
    groupIds[i] = pairs[i].second;
  }
  *count = static_cast<int>(pairs.size());
  return 0;
}

// The sort gives luGroupsShowing the order it needs. Unposting comes first, and its failure
// returns before a marker table is deleted. The results of the single deletions are dropped, so
// one that fails does not stop the rest.
int DbDeleteMarkerTables(int n, int* markerIds) {
  if (n <= 0) return 0;
  std::sort(markerIds, markerIds + n);
  std::vector<std::pair<int, int>> inUse;
  if (int st = luMarkersInUse(inUse)) return st;
  if (int st = luUnpost(luGroupsShowing(inUse, std::vector<int>(markerIds, markerIds + n)))) return st;
  for (int i = 0; i < n; ++i) (void)DbDeleteMarkerTable(markerIds[i]);
  return 0;
}

// The marker list handed out by DbGetMarkersOfLbc is released here, also when the deletion failed;
// the deletion status is returned after that.
int DbRemoveLbcMarkerTables(int lbcId) {
  int count = 0;
  int* markers = nullptr;
  if (int st = DbGetMarkersOfLbc(lbcId, &count, &markers)) return st;
  int st = 0;
  if (count > 0) st = DbDeleteMarkerTables(count, markers);
  if (markers) MemFree(kLuApp, markers, __FILE__, __LINE__);
  return st;
}

int DbLbcFieldChanged(int fieldId) {
  // A walk over the LBCs that cannot start counts as nothing to do.
  if (DbInitAllLbcs() != 0) return 0;
  // The ids are collected first, so the walk over the LBC records has ended before the loop below
  // opens other walks and deletes data.
  std::vector<int> lbcs;
  while (DbLbcRecord* rec = DbNextLbcRecord()) lbcs.push_back(rec->id);
  // The (marker, group) pairs in use, read once for all LBCs of the call.
  std::vector<std::pair<int, int>> inUse;
  bool inUseRead = false;
  for (int lbcId : lbcs) {
    bool uses = false;
    (void)mDbInitLbcDataByLbc(lbcId, 0);
    // The loop reads on after a hit, so the walk over the rows runs to its end.
    while (DbLbcDataRecord* row = mDbNextLbcData())
      if (row->fieldId[0] == fieldId || row->dynFieldId[0] == fieldId) uses = true;
    if (!uses) continue;
    int count = 0;
    int* markers = nullptr;
    if (int st = DbGetMarkersOfLbc(lbcId, &count, &markers)) return st;
    int st = 0;
    if (count > 0) {
      std::vector<int> sorted(markers, markers + count);
      std::sort(sorted.begin(), sorted.end());
      // Read at the first LBC that has markers and kept for the later ones; if no LBC using the
      // field has markers, the groups are not read at all.
      if (!inUseRead) {
        st = luMarkersInUse(inUse);
        inUseRead = st == 0;
      }
      if (st == 0) st = luUnpost(luGroupsShowing(inUse, sorted));
      for (size_t i = 0; st == 0 && i < sorted.size(); ++i) (void)DbDeleteMarkerTable(sorted[i]);
    }
    if (markers) MemFree(kLuApp, markers, __FILE__, __LINE__);
    if (st) return st;
    // Reached only when the unposting succeeded. An LBC without markers comes here too and still
    // loses its evaluated data.
    if (int s = DbDeleteLbcFemRegionByLbc(lbcId)) return s;
  }
  return 0;
}

// The input rows change before the markers, and a failure there leaves the markers on the old id.
int DbLbcEntityRenumbered(int entityType, int oldId, int newId) {
  if (entityType == 123) {
    if (int st = DbRenumberLbcDataNodes(entityType, oldId, newId)) return st;
  }
  return DbMarkersEntityRenumbered(entityType, oldId, newId);
}

// The arrays are parallel, n entries each. If the input rows fail, the markers keep the old ids;
// with n of 0 or less neither array is read.
int DbLbcEntitiesRenumbered(int entityType, int n, const int* oldIds, const int* newIds) {
  if (n <= 0) return 0;
  if (entityType == FA_KIND_NODE) {
    if (int st = DbRenumberLbcDataNodeMap(n, oldIds, newIds)) return st;
  }
  return DbMarkersEntitiesRenumbered(entityType, n, oldIds, newIds);
}

int DbReversedEdgeSubId(int entityType, int entityId, int oldSubId, int* newSubId) {
  if (!newSubId) return LBC_STS_NULL_ARGUMENT;
  *newSubId = oldSubId;
  // The old number is already stored as the answer, so kinds and elements without a rule below
  // return it with status 0.
  if (entityType == FA_KIND_SURFACE_SUB) return luReversedSurfaceEdge(entityId, oldSubId, newSubId);
  if (entityType != FA_KIND_ELEMENT_EDGE) return 0;
  int code = 0;
  // An element whose topology code cannot be read, or is 0, gets edge 1 and status 0 instead of
  // its old number.
  if (DbFGetElemEtop(1, &entityId, &code) != 0 || code == 0) {
    *newSubId = 1;
    return 0;
  }
  const DbElemTopRecord* top = DbElemTopCacheLoad(code, nullptr);
  // Edges count from 1, so with four edges 1 becomes 4 and 2 becomes 3.
  if (top && top->dimensionality == 2 && top->edgeCount > 0) *newSubId = top->edgeCount - oldSubId + 1;
  return 0;
}

int DbReversedFaceSubId(int entityType, int entityId, int oldSubId, int* newSubId) {
  if (!newSubId) return LBC_STS_NULL_ARGUMENT;
  *newSubId = oldSubId;
  // Both tests look at oldSubId and not at *newSubId, so the second cannot undo the first: swap(1,
  // 3) turns 1 into 3 and leaves it there.
  auto swap = [&](int a, int b) {
    if (oldSubId == a) *newSubId = b;
    if (oldSubId == b) *newSubId = a;
  };
  if (entityType == FA_KIND_SOLID_SUB) {
    const int32_t* block = nullptr;
    // A solid that cannot be read keeps its face number, with status 0.
    if (DbGetSolidBlob(entityId, &block) == 0 && block && block[2] == kLuReversibleSolidKind) {
      swap(1, 3);
      swap(2, 4);
    }
    return 0;
  }
  if (entityType != FA_KIND_ELEMENT_FACE) return 0;
  const DbElemRecord* rec = nullptr;
  if (mDbGetElement(entityId, &rec) != 0 || !rec) return 0;
  // For shape 8, faces 1 and 6 and faces 2 and 4 change places while 3 and 5 stay. Shapes without
  // a case keep their numbers.
  switch (rec->shape) {
    case 5:
      swap(2, 4);
      break;
    case 7:
      swap(3, 4);
      break;
    case 8:
      swap(1, 6);
      swap(2, 4);
      break;
    default:
      break;
  }
  return 0;
}

int DbLbcRemoveEntities(int entityType, int entityId, int lbcCount, const int* lbcIds) {
  // The LBC list matters only on this path; the FE kinds below ignore it.
  if (!luIsFem(entityType)) return luRemoveFromEval(lbcCount, lbcIds);
  if (int st = DbMarkersEntityDeleted(entityType, entityId)) return st;
  if (entityType == FA_KIND_NODE && LbcData::getCount() > 0) return DbDeleteLbcDataOfNode(entityType, entityId);
  return 0;
}

int DbLbcRemoveEntityList(int entityType, int n, const int* entityIds, int lbcCount, const int* lbcIds) {
  if (n <= 0) return 0;
  if (!luIsFem(entityType)) return luRemoveFromEval(lbcCount, lbcIds);
  IntList markers{};
  int kinds[3];
  const int kindCount =
      entityType == FA_KIND_ELEMENT ? DbKindWithDependents(entityType, kinds) : (kinds[0] = entityType, 1);
  int st = 0;
  // The passes add to one list, so the check below runs after the references of all kinds are gone
  // and does not judge a marker by a half-finished deletion.
  for (int k = 0; k < kindCount && st == 0; ++k) st = DbDeleteLbcRefsForEntities(kinds[k], n, entityIds, &markers);
  for (int i = 0; st == 0 && i < markers.count; ++i) {
    const int markerId = markers.items[i];
    // A marker that still has an entity stays, and so does one whose entity walk cannot start. An
    // emptied marker loses its LBC links first and is then deleted itself.
    if (DbInitMarkerEntities(markerId) != 0) continue;
    if (DbNextMarkerEntity()) continue;
    (void)DbDeleteMarkerLbcLinks(markerId);
    st = DbDeleteMarker(markerId);
  }
  if (markers.items) MemFree(kLuApp, markers.items, __FILE__, __LINE__);
  return st;
}
