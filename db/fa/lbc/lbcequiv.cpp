// The LBC side of node equivalencing.
#include "db/fa/lbc/lbcequiv.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/region/appregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "utilities/message/message.h"

namespace {

// Carries the data of loads and boundary conditions across pairs of old and new nodes that are
// being equivalenced. DbEquivLbcNodeAttrAndVals turns the pairs into lookup structures inside one
// EqCall, and eqRun walks the LBCs with it: eqMergeFields merges the FE-defined fields of the
// input rows, eqMarkPairs marks the pairs that touch the regions. The marks collected over the
// loop then go to a single node-state merge. Both merges go through eqHooks, a process-wide table,
// so DbSetLbcEquivHooks has to run first if values or states are to change.
constexpr const char* kEqOrigin = "DbEquivLbcNodeAttrAndVals";
constexpr int kEqMsgRecordedLbc = 26006007;
constexpr int kEqMsgFieldNotMerged = 26006008;
constexpr int kEqMsgMergeRefused = 26006009;
constexpr int kEqMsgClass = 26000000;
constexpr int kEqFieldByFeValues = 3;
constexpr int kEqMergeRefused = 13000095;
constexpr int kEqDisplacement = 1;

void eqSay(const char* text) { std::printf("%s: %s\n", kEqOrigin, text); }

// Type 0 differs from kEqDisplacement, so with this default the rows are told apart only as vector
// or scalar.
int eqNoDisplayType(int, int, int, int* displayType) {
  if (displayType) *displayType = 0;
  return 0;
}

int eqRegionNodes(int lbcId, bool limit, const std::set<int>& pairNodes, std::vector<int>& nodes);

// Takes the LBC's nodes without the pair limit and relies on eqRegionNodes returning them sorted
// for the binary search. On a failing status the flags are not written.
int eqNodesInRegion(int lbcId, int nodeCount, const int* nodeIds, int* flags) {
  std::vector<int> nodes;
  if (int st = eqRegionNodes(lbcId, false, {}, nodes)) return st;
  for (int i = 0; i < nodeCount; ++i) flags[i] = std::binary_search(nodes.begin(), nodes.end(), nodeIds[i]) ? 1 : 0;
  return 0;
}

// The evaluation layer owns these merges; without it there are no merged
// values or node states to keep, so nothing changes.
int eqNoFieldMerge(int, int, int, const int*, const int*, const int*, int) { return 0; }
int eqNoNodeStateMerge(int, const int*, const int*, const int*) { return 0; }

constexpr DbLbcEquivHooks kEqAbsent{eqNoDisplayType, eqNodesInRegion, eqNoFieldMerge, eqNoNodeStateMerge};
DbLbcEquivHooks eqHooks = kEqAbsent;

// Nodes of a geometric entity: associated with it or used by an element on it.
void eqGeometryNodes(int kind, int id, std::vector<int>& nodes) {
  DbNodeCursor nodeCursor{};
  // A walk that cannot start only leaves out the associated nodes; the elements are still
  // searched.
  if (mDbInitNodeGeomIter(&nodeCursor, kind, id) == 0)
    while (DbNodeRecord* node = mDbNextNodeGeom(&nodeCursor)) nodes.push_back(node->id);
  // Neighbouring elements share nodes, so the same id can be appended several times; eqRegionNodes
  // removes the repeats.
  DbElemCursor elemCursor{};
  if (mDbInitElemGeomIter(&elemCursor, kind, id) != 0) return;
  while (const DbElemRecord* elem = mDbNextElemGeom(&elemCursor)) {
    DbElemCursor nodeWalk{};
    if (mDbInitElemNodeIter(&nodeWalk, elem->id) != 0) continue;
    int node = 0, slot = 0, topology = 0;
    while (mDbNextElemNode(&nodeWalk, &node, &slot, &topology) == 0)
      if (node > 0) nodes.push_back(node);
  }
}

// Sorted, distinct nodes of the LBC's regions: their node entities and, for
// regions that are not all FE, the nodes of their geometry; limited to the
// pair nodes when asked.
int eqRegionNodes(int lbcId, bool limit, const std::set<int>& pairNodes, std::vector<int>& nodes) {
  nodes.clear();
  // Up to two application regions are read; a slot whose id or count is 0 is passed over.
  int regionIds[2] = {0, 0}, counts[2] = {0, 0};
  if (int st = DbFCountLbcApplRegionEntity(lbcId, regionIds, counts)) return st;
  for (int r = 0; r < 2; ++r) {
    if (regionIds[r] <= 0 || counts[r] <= 0) continue;
    int allFem = 0;
    if (int st = DbIsLbcNamedAppRegionAllFem(lbcId, regionIds[r], &allFem)) return st;
    std::vector<int> types(static_cast<size_t>(counts[r])), ids(types.size()), subs(types.size());
    int n = 0;
    if (int st =
            DbGetBulkLbcAppRegion(lbcId, regionIds[r], &n, types.data(), ids.data(), subs.data(), nullptr, nullptr))
      return st;
    for (int i = 0; i < n; ++i) {
      if (types[static_cast<size_t>(i)] == FA_KIND_NODE) {
        nodes.push_back(ids[static_cast<size_t>(i)]);
      } else if (!allFem && !DbIsFemKind(types[static_cast<size_t>(i)])) {
        int kind = types[static_cast<size_t>(i)];
        // Sub kinds are replaced by their parent kind and the sub id is not used, so a region on
        // part of a surface gathers the nodes of the whole surface.
        if (kind == FA_KIND_SURFACE_SUB) kind = FA_KIND_SURFACE;
        if (kind == FA_KIND_SOLID_SUB) kind = FA_KIND_SOLID;
        eqGeometryNodes(kind, ids[static_cast<size_t>(i)], nodes);
      }
    }
  }
  if (limit)
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [&](int n) { return !pairNodes.count(n); }), nodes.end());
  // The sort has to precede unique, which drops only adjacent repeats: 7, 3, 7 becomes 3, 7, 7 and
  // then 3, 7. The binary search in eqNodesInRegion needs the order too.
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  return 0;
}

// The option that applies to a row: -1 skips it; 1 for an invalid option
// (after its message) goes to *failed.
int eqRowOption(const DbEquivLbcOptions& o, bool displacement, bool vector, int* failed) {
  *failed = 0;
  // Displacement takes precedence, so a displacement row with vector values follows
  // displacementOption. Option 3 is an error here although scalars accept it.
  if (displacement || vector) {
    const int option = displacement ? o.displacementOption : o.vectorOption;
    if (option == 2 || option == 4) return option;
    if (option == 0 || option == 1) return -1;
    eqSay(displacement ? "Invalid Dff equiv option for displacement BC"
                       : "Invalid Dff equiv option for vector-type lbcs");
    *failed = 1;
    return -1;
  }
  // Values below 2, negative ones included, skip the row silently; only those above 4 count as a
  // failure.
  if (o.scalarOption >= 2 && o.scalarOption <= 4) return o.scalarOption;
  if (o.scalarOption > 4) {
    eqSay("Invalid Dff equiv option for scalar-type lbcs");
    *failed = 1;
  }
  return -1;
}

void eqShow(int code, int type, std::initializer_list<const char*> texts) {
  std::vector<const char*> strings(texts);
  (void)MsgToFormC(code, type, kEqMsgClass, nullptr, nullptr, static_cast<int>(strings.size()), strings.data());
}

// One call's state.
struct EqCall {
  const DbEquivLbcOptions& options;
  int pairCount;
  const int* oldIds;
  const int* newIds;
  // Starts from the caller's option and is cleared when a merge is refused, which ends field
  // merging for the rest of the call while the marking of pairs goes on.
  bool attributes;
  std::vector<int> marks;                      // two per pair
  std::vector<int> pairNodes;                  // old nodes, then new nodes
  std::set<int> pairNodeSet;                   // both, for the limited region nodes
  std::vector<std::pair<int, int>> pairSlots;  // (node, mark slot), by node
  std::set<int> mergedFields;                  // FE-defined fields handled
  std::map<int, std::string> fieldUsers;       // field -> first LBC seen with it
  std::vector<std::string> recorded;           // LBCs with a failure
};

// Step c for one LBC: the FE-defined fields of its input rows. 1 ends the call.
int eqMergeFields(EqCall& call, const DbLbcRecord& lbc, int expectedRows, bool displacement, bool* recordIt) {
  std::vector<DbLbcDataRecord> rows;
  // The walk takes no cursor argument, so its position is shared. Copying the rows out first keeps
  // the calls made per row from disturbing it.
  if (mDbInitLbcDataByLbc(lbc.id, 0) == 0)
    while (DbLbcDataRecord* row = mDbNextLbcData()) rows.push_back(*row);
  if (static_cast<int>(rows.size()) != expectedRows) {
    eqSay("Inconsistent LBC Data count");
    *recordIt = true;
  }
  for (const DbLbcDataRecord& row : rows) {
    int failed = 0;
    const int option = eqRowOption(call.options, displacement, row.scalarOrVector == 1, &failed);
    if (failed) return 1;
    if (option < 0) continue;
    int previous = 0;
    for (int f = 0; f < 3 && call.attributes; ++f) {
      const int field = row.fieldId[f];
      // Only a neighbouring repeat is caught here. For 5, 5, 6 the second 5 is skipped; for 5, 6,
      // 5 the last one passes and, if FE-defined, is stopped by mergedFields.
      if (field == 0 || field == previous) continue;
      previous = field;
      int object = 0, method = 0;
      if (DbFGetFieldObjMth(field, &object, &method) != 0) {
        *recordIt = true;
        continue;
      }
      // emplace leaves an existing entry alone, so the message below names the first LBC seen with
      // the field next to the current one.
      call.fieldUsers.emplace(field, lbc.name);
      if (method != kEqFieldByFeValues) {
        char fieldName[64] = "";
        int fieldObject = 0;
        (void)DbFGetFieldName(field, fieldName, &fieldObject);
        eqShow(kEqMsgFieldNotMerged, 7, {fieldName, call.fieldUsers[field].c_str(), lbc.name});
        continue;
      }
      // The field is entered before its merge, so it is tried once per call, with the regions and
      // option of the first LBC that gets here. A failed merge is not repeated for a later LBC.
      if (!call.mergedFields.insert(field).second) continue;
      // The flags follow pairNodes: with 3 pairs, entries 0 to 2 belong to the old nodes and 3 to
      // 5 to the new ones.
      std::vector<int> inRegion(call.pairNodes.size(), 0);
      int st = eqHooks.nodesInAppRegion(lbc.id, static_cast<int>(call.pairNodes.size()), call.pairNodes.data(),
                                        inRegion.data());
      if (st == 0)
        st = eqHooks.mergeFieldValues(field, lbc.id, call.pairCount, call.oldIds, call.newIds, inRegion.data(), option);
      if (st == kEqMergeRefused) {
        eqShow(kEqMsgMergeRefused, 3, {});
        call.attributes = false;
      } else if (st != 0) {
        *recordIt = true;
      }
    }
  }
  return 0;
}

// Step d for one LBC: marks the pairs whose old or new node lies in its
// regions, looking each region node up among the sorted pair nodes.
int eqMarkPairs(EqCall& call, const DbLbcRecord& lbc) {
  std::vector<int> nodes;
  if (int st = eqRegionNodes(lbc.id, call.options.quiet == 1, call.pairNodeSet, nodes)) return st;
  for (int node : nodes) {
    // The comparison looks at the node alone, so the 0 in the probe has no effect and the range
    // covers every slot of the node. Pairs (5, 9) and (7, 9) give the slots (5, 0), (7, 2), (9,
    // 1), (9, 3), and region node 9 sets marks 1 and 3.
    auto range =
        std::equal_range(call.pairSlots.begin(), call.pairSlots.end(), std::make_pair(node, 0),
                         [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
    for (auto it = range.first; it != range.second; ++it) call.marks[static_cast<size_t>(it->second)] = 1;
  }
  return 0;
}

int eqRun(EqCall& call) {
  const DbEquivLbcOptions& o = call.options;
  int lbcCount = 0;
  if (int st = DbFCountLbc(&lbcCount)) return st;
  // Without LBCs the marks stay 0, but mode 1 still calls for the node-state merge.
  if (lbcCount == 0)
    return o.mode == 1 ? eqHooks.mergeNodeStates(call.pairCount, call.oldIds, call.newIds, call.marks.data()) : 0;
  std::vector<DbLbcRecord> lbcs;
  lbcs.reserve(static_cast<size_t>(lbcCount));
  if (DbInitAllLbcs() == 0)
    while (DbLbcRecord* rec = DbNextLbcRecord()) lbcs.push_back(*rec);
  // Checked before the first merge, so a mismatch ends the call with nothing changed.
  if (static_cast<int>(lbcs.size()) != lbcCount) {
    eqSay("Inconsistent LBC count");
    return 1;
  }
  int result = 0;
  for (const DbLbcRecord& lbc : lbcs) {
    int regionIds[2] = {0, 0}, counts[2] = {0, 0};
    if (int st = DbFCountLbcApplRegionEntity(lbc.id, regionIds, counts)) return st;
    // Stays true for an LBC without a region id, which therefore skips the field merge.
    bool allGeo = true;
    for (int r = 0; r < 2 && allGeo; ++r) {
      if (regionIds[r] <= 0) continue;
      int geo = 0;
      if (int st = DbIsLbcAppRegionAllGeo(lbc.id, regionIds[r], &geo)) return st;
      allGeo = geo != 0;
    }
    int displayType = 0;
    bool recordIt = false;
    if (eqHooks.displayType(lbc.lbcTypeId, lbc.category, lbc.targetElemDim[0], &displayType) != 0) recordIt = true;
    if (call.attributes && !allGeo) {
      int femRegions = 0, inputRows = 0;
      if (DbCountLbcFemData(lbc.id, &femRegions, &inputRows) != 0) recordIt = true;
      // An invalid option ends the loop and, through result, prevents the node-state merge after
      // it. Field merges made for earlier LBCs stay in place.
      if (eqMergeFields(call, lbc, inputRows, displayType == kEqDisplacement, &recordIt)) {
        result = 1;
        break;
      }
    }
    if (o.mode == 1) {
      const int st = eqMarkPairs(call, lbc);
      if (st != 0 && st != LBC_STS_END) recordIt = true;
    }
    if (recordIt) call.recorded.emplace_back(lbc.name);
  }
  if (result == 0 && o.mode == 1)
    result = eqHooks.mergeNodeStates(call.pairCount, call.oldIds, call.newIds, call.marks.data());
  return result;
}

}  // namespace

void DbSetLbcEquivHooks(const DbLbcEquivHooks& hooks) {
  // A null entry keeps the function set at present, not the default, so successive calls add up.
  if (hooks.displayType) eqHooks.displayType = hooks.displayType;
  if (hooks.nodesInAppRegion) eqHooks.nodesInAppRegion = hooks.nodesInAppRegion;
  if (hooks.mergeFieldValues) eqHooks.mergeFieldValues = hooks.mergeFieldValues;
  if (hooks.mergeNodeStates) eqHooks.mergeNodeStates = hooks.mergeNodeStates;
}

void DbResetLbcEquivHooks() { eqHooks = kEqAbsent; }

int DbEquivLbcNodeAttrAndVals(int pairCount, const int* oldNodeIds, const int* newNodeIds,
                              const DbEquivLbcOptions& options) {
  if (!options.attributes && options.mode != 1) return 0;
  if (pairCount < 0 || (pairCount > 0 && (!oldNodeIds || !newNodeIds))) return LBC_STS_NULL_ARGUMENT;
  EqCall call{options, pairCount, oldNodeIds, newNodeIds, options.attributes != 0, {}, {}, {}, {}, {}, {}, {}};
  int result = 0;
  try {
    call.marks.assign(2 * static_cast<size_t>(pairCount), 0);
    call.pairNodes.assign(oldNodeIds, oldNodeIds + pairCount);
    call.pairNodes.insert(call.pairNodes.end(), newNodeIds, newNodeIds + pairCount);
    call.pairNodeSet.insert(call.pairNodes.begin(), call.pairNodes.end());
    // Slot 2i is the old node of pair i, slot 2i + 1 its new node.
    call.pairSlots.reserve(call.pairNodes.size());
    for (int i = 0; i < pairCount; ++i) {
      call.pairSlots.emplace_back(oldNodeIds[i], 2 * i);
      call.pairSlots.emplace_back(newNodeIds[i], 2 * i + 1);
    }
    // Orders by node and then by slot, as the equal_range lookup in eqMarkPairs requires.
    std::sort(call.pairSlots.begin(), call.pairSlots.end());
    result = eqRun(call);
  } catch (const std::bad_alloc&) {
    eqSay("No memory for intDataHeap");
    return DB_LBC_STS_NO_MEMORY;
  }
  // Recorded names are also shown when the run returned a failing status.
  if (options.quiet == 0)
    for (const std::string& name : call.recorded) eqShow(kEqMsgRecordedLbc, 7, {name.c_str()});
  return result;
}

int DbEquivNodeLbcs(int n, const int* retained, const int* removed) {
  // With option 1 eqRowOption skips each row, so this path merges no fields. The rows are still
  // read and counted, and the pairs are marked for the node-state merge.
  DbEquivLbcOptions options;
  options.quiet = 0;
  options.attributes = 1;
  options.mode = 1;
  options.displacementOption = 1;
  options.vectorOption = 1;
  options.scalarOption = 1;
  return DbEquivLbcNodeAttrAndVals(n, retained, removed, options);
}
