// Loads/BCs of the active load case displayed on groups.
#include "loadsbcs/graphics/LbcGroupDisplay.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbctypeac.h"
#include "db/fa/lbc/lbcupdate.h"
#include "db/fa/lbc/marker.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/group/groupresdisp.h"
#include "db/graphics/vp/dbviewport.h"
#include "loadsbcs/graphics/LbcGroupMTable.h"
#include "loadsbcs/graphics/LbcGroupOrder.h"
#include "loadsbcs/graphics/LbcNoRegionDisplay.h"
#include "loadsbcs/graphics/MarkerPagedArray.h"
#include "loadsbcs/util/LbcReport.h"

namespace {

// Ends of the posted-group walk: its end, and a walk that holds no group.
constexpr int kGdPostedEnd = 13000091;
constexpr int kGdWalkEnd = 13000117;
constexpr int kGdWalkEmpty = 13000085;
// DbInsertLbcMarkerInMarker may answer this status without the plot failing; see the link loop in
// lbcPlotMarkersOnGroups.
constexpr int kGdDuplicate = 13000004;
constexpr int kGdNoRegionTypeA = 10;
constexpr int kGdNoRegionTypeB = 1037;

int gdNothing() { return 0; }
// Answers group 0 and table 0 with status 0, which lbcPlotMarkersOnGroups reads as no current
// table and turns a replacement into a new table.
int gdNoGroup(int* groupId, int* tableId) {
  *groupId = 0;
  *tableId = 0;
  return 0;
}
const LbcGroupDisplayServices kGdBuiltIn = {gdNothing, gdNothing, gdNoGroup};
// The table is a function-local static, so it holds the built-in services from the first call on,
// even when that call comes from another file's static initialisation.
LbcGroupDisplayServices& gdServices() {
  static LbcGroupDisplayServices services = kGdBuiltIn;
  return services;
}

// Closes the update bracket when it leaves scope.
struct GdBracket {
  // Begin and end look the service table up separately, so the table must not be exchanged while a
  // bracket is open, or the end would go to a different display than the begin.
  GdBracket() { LbcGroupDisplay().updateBegin(); }
  ~GdBracket() { LbcGroupDisplay().updateEnd(); }
  GdBracket(const GdBracket&) = delete;
  GdBracket& operator=(const GdBracket&) = delete;
};

}  // namespace

const LbcGroupDisplayServices& LbcGroupDisplay() { return gdServices(); }

// The struct is copied, so the caller's table may go out of scope afterwards. Its three pointers
// are called without a null test and must be set.
void LbcSetGroupDisplayServices(const LbcGroupDisplayServices* services) {
  gdServices() = services ? *services : kGdBuiltIn;
}

// Outside mode 1 the count is stored after both queries have succeeded, so a failure leaves it 0.
// In mode 1 it grows with the walk, and after a failure it tells how many ids were read before it.
int LbcGetGroups(int mode, int* count, int* groupIds) {
  *count = 0;
  if (mode != 1) {
    int n = 0;
    if (int st = DbCountGroupIds(&n)) {
      LbcReportCallStatus("DbCountGroupIds", "LbcGetGroups", st, 0);
      return -1;
    }
    if (n > 0) {
      if (int st = DbGetAllGroupIds(n, groupIds)) {
        LbcReportCallStatus("DbGetAllGroupIds", "LbcGetGroups", st, 0);
        return -1;
      }
    }
    *count = n;
    return 0;
  }
  int viewport = 0;
  if (int st = DbGetCurrentViewportId(&viewport)) {
    LbcReportCallStatus("DbGetCurrentViewportId", "LbcGetGroups", st, 0);
    return -1;
  }
  // Starts the walk that DbGetNextPostedGroupId continues below; the ids come one at a time and
  // not through this call.
  if (int st = DbGetAllPostedGroupIds(viewport)) {
    LbcReportCallStatus("DbGetAllPostedGroupIds", "LbcGetGroups", st, viewport);
    return -1;
  }
  for (;;) {
    int id = 0;
    const int st = DbGetNextPostedGroupId(&id);
    // These three statuses end the loop normally, so a viewport without posted groups gives count
    // 0 and success. Other nonzero statuses are errors.
    if (st == kGdPostedEnd || st == kGdWalkEnd || st == kGdWalkEmpty) break;
    if (st != 0) {
      LbcReportCallStatus("DbGetNextPostedGroupId", "LbcGetGroups", st, *count);
      return -1;
    }
    groupIds[(*count)++] = id;
  }
  return 0;
}

// Finds the active load case by name and reads its entries into three parallel arrays: index i of
// ids, factors and priorities describes the same load/BC. The count is set back to 0 when the read
// fails, so that a partly filled result is not used.
int LbcGetLbcsToDisplayFull(int* count, int* lbcIds, float* scaleFactors, float* loadCaseScale, int* priorities) {
  *count = 0;
  char name[81] = {};
  if (int st = DbFGetActiveLoadCase(name)) {
    LbcReportCallStatus("DbGetActiveLoadCase", "LbcGetLbcsToDisplay", st, 0);
    return -1;
  }
  // Type, description, dynamic name and map are read because DbGetLoadCase delivers them; they are
  // dropped here.
  int id = 0, type = 0;
  float scale = 1.0f, map = 0.0f;
  char description[257] = {};
  char dynamicName[33] = {};
  if (int st = DbGetLoadCase(name, 1, &id, &scale, &type, description, count, lbcIds, scaleFactors, priorities,
                             dynamicName, &map)) {
    LbcReportCallStatus("DbGetLoadCase", "LbcGetLbcsToDisplay", st, 0);
    *count = 0;
    return -1;
  }
  if (loadCaseScale) *loadCaseScale = scale;
  return 0;
}

int LbcGetLbcsToDisplay(int* count, int* lbcIds, float* scaleFactors) {
  int total = 0;
  if (DbFCountLbc(&total) != 0) total = 0;
  // The priorities are scratch space for the full query and are discarded. The lower bound of one
  // entry keeps data() pointing at real storage when the database holds no load/BC.
  std::vector<int> priorities(static_cast<std::size_t>(std::max(total, 1)), 0);
  float scale = 1.0f;
  return LbcGetLbcsToDisplayFull(count, lbcIds, scaleFactors, &scale, priorities.data());
}

int LbcGm() {
  int groups = 0, lbcs = 0;
  if (int st = DbCountGroupIds(&groups)) {
    LbcReportCallStatus("DbCountGroupIds", "LbcGm", st, 0);
    return -1;
  }
  if (int st = DbFCountLbc(&lbcs)) {
    LbcReportCallStatus("DbFCountLbc", "LbcGm", st, 0);
    return -1;
  }
  std::vector<int> groupIds, lbcIds;
  std::vector<float> scales;
  try {
    groupIds.resize(static_cast<std::size_t>(std::max(groups, 1)));
    lbcIds.resize(static_cast<std::size_t>(std::max(lbcs, 1)));
    scales.resize(static_cast<std::size_t>(std::max(lbcs, 1)));
  } catch (const std::bad_alloc&) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  int groupCount = 0, lbcCount = 0;
  // From here on a failure does not stop the sequence; the first failing status is kept and
  // returned. If the load/BC query fails, the plot still runs with 0 load/BCs, which takes its
  // branch that deletes the group marker tables.
  int status = LbcGetGroups(0, &groupCount, groupIds.data());
  const int shown = LbcGetLbcsToDisplay(&lbcCount, lbcIds.data(), scales.data());
  if (status == 0) status = shown;
  const int plotted = LbcGmPlot(LBC_PLOT_NEW, shown == 0 ? lbcCount : 0, lbcIds.data(), groupCount, groupIds.data());
  if (status == 0) status = plotted;
  return status;
}

// A failed look-up of the load case or its type is not reported; the flag just stays 0 and the
// plot goes on without load-case factors.
int LbcGmPlot(int displayType, int n, const int* lbcIds, int groupCount, const int* groupIds) {
  int flag = 0;
  char name[81] = {};
  int type = 0;
  if (DbFGetActiveLoadCase(name) == 0 && DbFGetLoadCaseType(name, &type) == 0 && type == 2) flag = 1;
  return lbcPlotMarkersOnGroups(displayType, n, lbcIds, groupCount, groupIds, flag, nullptr);
}

// Works in two steps: the groups whose marker in use is a load/BC table are unposted together,
// then the tables are deleted. The order keeps a group from pointing at a deleted table.
int lbcDeleteGroupMTable(int, const int*) {
  int groups = 0;
  if (int st = DbCountGroupIds(&groups)) {
    LbcReportCallStatus("DbCountGroupIds", "lbcDeleteGroupMTable", st, 0);
    return -1;
  }
  std::vector<int> groupIds(static_cast<std::size_t>(std::max(groups, 1)));
  std::vector<int> markerIds(static_cast<std::size_t>(std::max(groups, 1)));
  // The two arrays are parallel: groupIds[i] shows marker table markerIds[i], for i below inUse.
  int inUse = 0;
  if (int st = DbGetMarkerIdsInUse(&inUse, groupIds.data(), markerIds.data())) {
    LbcReportCallStatus("DbGetMarkerIdsInUse", "lbcDeleteGroupMTable", st, 0);
    return -1;
  }
  // The load/BC marker tables, and the groups that show one.
  std::vector<int> tables;
  if (int st = DbInitMarker()) {
    LbcReportCallStatus("DbInitMarker", "lbcDeleteGroupMTable", st, 0);
    return -1;
  }
  while (const DbMarkerRecord* m = DbNextMarker())
    if (std::strcmp(m->name, LBC_VECTORS_TABLE) == 0) tables.push_back(m->id);
  // The binary search below needs the ids in ascending order.
  std::sort(tables.begin(), tables.end());
  std::vector<int> showing;
  for (int i = 0; i < inUse; ++i)
    if (std::binary_search(tables.begin(), tables.end(), markerIds[static_cast<std::size_t>(i)]))
      showing.push_back(groupIds[static_cast<std::size_t>(i)]);
  // Posting table 0 is what removes the vectors from the groups. With no group showing a load/BC
  // table the call is left out, but the tables are still deleted.
  if (!showing.empty()) {
    if (int st = DbBulkPostLoadVector(static_cast<int>(showing.size()), showing.data(), 0)) {
      LbcReportCallStatus("DbBulkPostLoadVector", "lbcDeleteGroupMTable", st, 0);
      return -1;
    }
  }
  for (int table : tables) {
    if (int st = DbDeleteMarkerTable(table)) {
      LbcReportCallStatus("DbDeleteMarkerTable", "lbcDeleteGroupMTable", st, table);
      return -1;
    }
  }
  return 0;
}

int LbcNoAppRegDisplay(int lbcId, int* result) {
  *result = 0;
  DbLbcRecord* record = nullptr;
  // A status of 0 with a null record is also a failure and is returned as -1, so that the caller
  // does not take it for success.
  if (int st = DbGetLBCStruct(lbcId, &record); st != 0 || !record) {
    LbcReportCallStatus("DbGetLBCStruct", "LbcNoAppRegDisplay", st, lbcId);
    return st != 0 ? st : -1;
  }
  const int type = record->lbcTypeId;
  // Other types leave here with result 0, before the region queries.
  if (type != kGdNoRegionTypeA && type != kGdNoRegionTypeB) return 0;
  int regions = 0;
  if (int st = DbFCountApplGeoRegion(type, &regions)) {
    LbcReportCallStatus("DbFCountApplGeoRegion", "LbcNoAppRegDisplay", st, lbcId);
    return st;
  }
  int regionIds[2] = {0, 0}, counts[2] = {0, 0};
  if (int st = DbFCountLbcApplRegionEntity(lbcId, regionIds, counts)) {
    LbcReportCallStatus("DbFCountLbcApplRegionEntity", "LbcNoAppRegDisplay", st, lbcId);
    return st;
  }
  *result = 1;
  // Looks at no more regions than the type defines, and at most the two that the arrays hold. With
  // regions 1 and counts {0, 3} the second count is not read and the result stays 1; with regions
  // 2 it becomes 0.
  for (int k = 0; k < std::min(regions, 2); ++k)
    if (counts[k] > 0) *result = 0;
  return 0;
}

int LbcMarkersNoAppRegion(int n, const int* lbcIds) {
  // Runs ahead of the test on n, so a call without load/BCs still clears the labels of the earlier
  // display.
  LbcNoAppRegionSegment();
  if (n <= 0) return 0;
  std::vector<int> shown;
  for (int i = 0; i < n; ++i) {
    int result = 0;
    if (int st = LbcNoAppRegDisplay(lbcIds[i], &result)) return st;
    if (result) shown.push_back(lbcIds[i]);
  }
  if (shown.empty()) return 0;
  return LbcCreateMarkersNoAppRegion(static_cast<int>(shown.size()), shown.data());
}

int lbcPlotMarkersOnGroups(int displayType, int n, const int* lbcIds, int groupCount, const int* groupIds,
                           int loadCaseTypeFlag, float* options, int* tableIdOut) {
  // Set first, so that the early returns below leave the caller with table 0.
  if (tableIdOut) *tableIdOut = 0;
  MarkerPagedArray array('M');
  // Declared after the array, so it is destroyed before it: the update is closed on each return
  // path while the array still exists.
  GdBracket bracket;
  if (int st = LbcMarkersNoAppRegion(n, lbcIds)) return st;
  int tableId = 0;
  // A working copy, because a replacement without a usable current table becomes a new plot and
  // the later steps must follow the changed type.
  int type = displayType;
  int replaceGroup = 0;
  if (n > 0) {
    int all = 0;
    if (int st = DbFCountLbc(&all)) {
      LbcReportCallStatus("DbFCountLbc", "lbcPlotMarkersOnGroups", st, 0);
      return -1;
    }
    const std::size_t un = static_cast<std::size_t>(n);
    const std::size_t ua = static_cast<std::size_t>(std::max(all, 1));
    // The load case's entries (four words per load/BC of the database) and
    // seventeen words per displayed load/BC.
    std::vector<int> block;
    try {
      // One zeroed block is cut into consecutive arrays. With 5 load/BCs in the database and 2
      // displayed it has 20 + 34 = 54 words; typeIds starts at 20, targetDims at 24 and takes 6,
      // frameIds starts at 30. A new array needs the factor 17 checked against the offsets below.
      block.assign(4 * ua + 17 * un, 0);
    } catch (const std::bad_alloc&) {
      LbcShowMessage(LBC_STS_NO_MEMORY, 0);
      return -1;
    }
    int* caseIds = block.data();
    float* caseScales = reinterpret_cast<float*>(caseIds + ua);
    int* casePriorities = caseIds + 2 * ua;
    int* typeIds = caseIds + 4 * ua;
    int* categories = typeIds + un;
    int* targetDims = categories + un;  // 3 n
    int* frameIds = targetDims + 3 * un;
    int* dynamicFlags = frameIds + un;
    int* groupSizes = dynamicFlags + un;
    int* groupOf = groupSizes + un;
    int* priorities = groupOf + un;
    int* orderedIds = priorities + un;
    int* orderedPriorities = orderedIds + un;
    int* places = orderedPriorities + un;
    int* attributes = places + un;
    int* orderedAttributes = attributes + un;
    int* markerCounts = orderedAttributes + un;
    int caseCount = 0;
    float caseScale = 1.0f;
    if (LbcGetLbcsToDisplayFull(&caseCount, caseIds, caseScales, &caseScale, casePriorities) != 0) return -1;
    // Maps an id to its index in the load case. emplace keeps the first entry if an id occurs
    // twice.
    std::unordered_map<int, int> inCase;
    for (int i = 0; i < caseCount; ++i) inCase.emplace(caseIds[i], i);
    std::vector<float> scales(un, 1.0f);
    // Priorities are filled in the order of lbcIds, as LbcOrderLbcs takes them. A load/BC that is
    // not in the load case keeps priority 0 from the zeroed block.
    for (std::size_t i = 0; i < un; ++i) {
      const auto it = inCase.find(lbcIds[i]);
      if (it != inCase.end()) priorities[i] = casePriorities[it->second];
    }
    // Shared scratch: grouping gets the start and ordering the part from 5 n on. For n = 3 that is
    // 27 words, with 12 left for the ordering.
    std::vector<int> work(9 * un, 0);  // grouping pool
    int groups = 0;
    if (LbcGroupByParams(&n, lbcIds, typeIds, categories, targetDims, frameIds, dynamicFlags, &groups, groupSizes,
                         groupOf, work.data()) != 0 ||
        LbcOrderLbcs(&n, lbcIds, priorities, attributes, &groups, groupSizes, groupOf, orderedIds, orderedPriorities,
                     orderedAttributes, places, work.data() + 5 * un) != 0)
      return -1;
    // Looked up after the ordering, by ordered id, because LbcCreateGrpMTable reads ids and
    // factors with the same index. A load/BC outside the load case gets factor 1.
    for (std::size_t i = 0; i < un; ++i) {
      const auto it = inCase.find(orderedIds[i]);
      scales[i] = it != inCase.end() ? caseScales[it->second] : 1.0f;
    }
    int mode = LBC_GRP_NEW_TABLE;
    if (type == LBC_PLOT_REPLACE) {
      int group = 0, current = 0;
      if (int st = LbcGroupDisplay().currentGroupTable(&group, &current)) {
        LbcShowMessage(st, 0);
        return -1;
      }
      DbMarkerRecord* marker = nullptr;
      // A table id that the database no longer knows is handled like no table at all.
      if (current == 0 || DbGetMarker(current, &marker) != 0) {
        type = LBC_PLOT_NEW;
      } else {
        // The deletion works per load/BC type, so repeated types are dropped first: {8, 3, 8}
        // gives two calls, for 3 and 8.
        std::vector<int> distinct(typeIds, typeIds + un);
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        for (int t : distinct) {
          if (int st = DbDeleteMarkersForFA(current, t)) {
            LbcReportCallStatus("DbDeleteMarkersForFA", "lbcPlotMarkersOnGroups", st, current);
            return -1;
          }
        }
        tableId = current;
        mode = LBC_GRP_ADD_TABLE;
        // The group id goes into a variable of function scope because groupIds points at it until
        // the posting below. The caller's group list is not used for a replacement.
        replaceGroup = group;
        groupCount = 1;
        groupIds = &replaceGroup;
      }
    }
    // Comes after grouping and ordering, so a failure there leaves the old tables displayed. It
    // also runs for a replacement that fell back to a new table.
    if (type == LBC_PLOT_NEW && lbcDeleteGroupMTable(groupCount, groupIds) != 0) return -1;
    int total = 0;
    if (LbcCreateGrpMTable(mode, caseScale, n, groups, groupSizes, orderedIds, orderedPriorities, orderedAttributes,
                           scales.data(), markerCounts, &tableId, loadCaseTypeFlag, options, &total, array) != 0)
      return -1;
  } else {
    if (lbcDeleteGroupMTable(groupCount, groupIds) != 0) return -1;
    tableId = 0;
  }
  // The table id is still 0 when no marker was stored, and then nothing is posted or linked.
  if ((type == LBC_PLOT_NEW || type == LBC_PLOT_REPLACE) && tableId != 0 && groupCount > 0) {
    if (int st = DbBulkPostLoadVector(groupCount, groupIds, tableId)) {
      LbcShowMessage(st, 0);
      return -1;
    }
    // Old links are cleared before the new table's are entered, so the links describe the table
    // just posted.
    if (type == LBC_PLOT_NEW) {
      if (int st = DbDeleteAllLbcMarkerLinks()) {
        LbcReportCallStatus("DbDeleteAllLbcMarkerLinks", "lbcPlotMarkersOnGroups", st, tableId);
        return -1;
      }
      for (int i = 0; i < n; ++i) {
        const int st = DbInsertLbcMarkerInMarker(tableId, 1, &lbcIds[i]);
        // An id that is already linked, for instance one given twice in lbcIds, is accepted.
        if (st != 0 && st != kGdDuplicate) {
          LbcReportCallStatus("DbInsertLbcMarkerInMarker", "lbcPlotMarkersOnGroups", st, tableId);
          return -1;
        }
      }
    }
  }
  if (tableIdOut) *tableIdOut = tableId;
  return 0;
}

// Counts by walking the rows. The walk takes no handle, so a caller in the middle of its own
// DbNextMarkerEntity walk should not call this.
int DbCountMarkerEntities(int tableId, int* count) {
  *count = 0;
  DbMarkerRecord* marker = nullptr;
  if (int st = DbGetMarker(tableId, &marker)) return st;
  if (int st = DbInitMarkerEntities(tableId)) return st;
  while (DbNextMarkerEntity()) ++*count;
  return 0;
}
