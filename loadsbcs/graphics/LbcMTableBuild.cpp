// Marker tables of one load/BC and the display definitions of its variables.
#include "loadsbcs/graphics/LbcMTableBuild.h"

#include <algorithm>
#include <cstring>

#include <new>
#include <vector>

#include "db/dbinit/dbanalysis.h"
#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcdefn.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcvarquery.h"
#include "db/fem/elem/dbelem.h"
#include "db/util/dbstatus.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "loadsbcs/femeval/LbcEvalFemLbc.h"
#include "loadsbcs/femeval/LbcEvalFemUtl.h"
#include "loadsbcs/femeval/LbcFemLocs.h"
#include "loadsbcs/femeval/LbcVarValues.h"
#include "loadsbcs/graphics/lbcGetLbcData.h"
#include "loadsbcs/main/LbcEntity.h"
#include "loadsbcs/graphics/lbcSetDisplay.h"
#include "loadsbcs/util/LbcReport.h"
#include "loadsbcs/util/LbcUtilities.h"
#include "regions/eval/RegnEntityEvaluator.h"
#include "regions/eval/RegnEntryPoints.h"
#include "regions/util/AppException.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/utltime.h"

namespace {

constexpr int kMTableGenFieldType = 182;
constexpr int kMTableGenFieldRow = 10;
constexpr int kMTableSqlNotFound = 100;
constexpr int kMTableNoDefnStatus = 13000101;

// Shared by the whole process. While it is null, the symbols read from the display definition stay
// as they are.
LbcGenFieldVarReader mtableGenFieldReader = nullptr;

// Variable 1 of the general-field type: the general field of input-data
// row 10 chooses symbol 201 or 202 for the first region.
void mtableGenFieldSymbols(int lbcId, LbcVarDisplayDefn* defn) {
  if (!mtableGenFieldReader) return;
  DbLbcDataRecord* row = nullptr;
  if (DbGetLbcDataRow(lbcId, kMTableGenFieldRow, &row) != 0 || !row) return;
  const int field = row->fieldId[0];
  int v12 = 0, v19 = 0, v56 = 0;
  // Three values of the field decide, and a failed read at any step leaves the definition
  // unchanged. Value 12 must be 7 and value 19 must not be 7; then value 56 picks the symbol, 1
  // giving 201 and 2 giving 202. Any other value 56 changes nothing.
  if (mtableGenFieldReader(field, 12, &v12) != 0 || v12 != 7) return;
  if (mtableGenFieldReader(field, 19, &v19) != 0 || v19 == 7) return;
  if (mtableGenFieldReader(field, 56, &v56) != 0) return;
  if (v56 == 1 || v56 == 2) {
    defn->graphSymbol[0] = v56 == 1 ? 201 : 202;
    defn->displayType[0] = 2;
  }
}

}  // namespace

void LbcSetGenFieldVarReader(LbcGenFieldVarReader reader) { mtableGenFieldReader = reader; }
LbcGenFieldVarReader LbcGetGenFieldVarReader() { return mtableGenFieldReader; }

// The caller fills in variableId of the rowCount entries beforehand; the other fields are
// overwritten. The first failing row ends the loop, so earlier entries are then complete and later
// ones untouched.
int LbcGetVarDisplayDefns(const LbcDisplaySetup* setup, LbcVarDisplayDefn* defns) {
  int cidFlag = 0, colorbox = 0;
  int st = DbGetLbcTypeDisplayDefn(setup->lbcTypeId, &cidFlag, &colorbox);
  if (st != 0) return st;
  for (int i = 0; i < setup->rowCount; ++i) {
    LbcVarDisplayDefn& d = defns[i];
    const int variableId = d.variableId;
    int databox = 0, vector = 0, nullVector = 0, normalDir = 0, resolve = 0, evalFlag = 0;
    int symbols[3] = {0, 0, 0}, connect[4] = {0, 0, 0, 0}, anchors[3] = {0, 0, 0}, types[3] = {0, 0, 0};
    // Cleared before the query so that a 100 found afterwards belongs to this row. The query can
    // return 0 although no definition exists, and that case is turned into status 13000101.
    DbLastSqlCode = 0;
    st =
        DbGetLbcVarDisplayDefn(setup->lbcTypeId, setup->category, setup->targetElemDims[0], variableId, &databox,
                               &vector, &nullVector, &normalDir, symbols, connect, anchors, &resolve, types, &evalFlag);
    if (st != 0) return st;
    if (DbLastSqlCode == kMTableSqlNotFound) return kMTableNoDefnStatus;
    // This also wipes variableId, which is why it was saved in a local above and is put back next.
    std::memset(&d, 0, sizeof d);
    d.variableId = variableId;
    std::memcpy(d.graphSymbol, symbols, sizeof symbols);
    std::memcpy(d.connectLabel, connect, sizeof connect);
    std::memcpy(d.anchorStyle, anchors, sizeof anchors);
    std::memcpy(d.displayType, types, sizeof types);
    d.evalFlag = evalFlag;
    // The colorbox belongs to the load/BC type, read once before the loop, so all rows get the
    // same one.
    d.colorboxId = static_cast<std::int16_t>(colorbox);
    d.resolveConflict = static_cast<char>(resolve);
    d.normalDirFlag = static_cast<char>(normalDir);
    // Has to come after the copies above, since it replaces the first region's symbol and display
    // type that they set.
    if (setup->lbcTypeId == kMTableGenFieldType && variableId == 1) mtableGenFieldSymbols(setup->lbcId, &d);
  }
  return 0;
}

namespace {

constexpr int kMTableNode = 123;
constexpr int kMTableEdge = 154;
constexpr int kMTableEdge2D = 1154;
constexpr int kMTableReverseType = 500;
constexpr int kMTableReverseCode = 20;
constexpr int kMTableTimeFieldDefn = 3;

// What a builder gathers of one load/BC: its record and rows, the FEM
// entities of its regions in region order with their locations, and the
// markers made from them.
struct MTableWork {
  explicit MTableWork(const char* name) : caller(name) {}
  // Frees the row block and any markers not handed over, so the builders can return from any step
  // without cleaning up themselves.
  ~MTableWork() {
    if (flat.block) MEM_FREE(MEM_APPL_LBC, flat.block);
    if (markers) MEM_FREE(MEM_APPL_LBC, markers);
  }
  // Copying is forbidden because two objects would free the same row block and markers.
  MTableWork(const MTableWork&) = delete;
  MTableWork& operator=(const MTableWork&) = delete;

  const char* caller;
  DbLbcRecord lbc{};
  LbcDisplaySource source{};
  LbcFlatRows flat{};
  // rowCount covers all rows, including the placeholder that mtableRead may add, while
  // evaluatedRows counts only those that get a block of values. Row numbers and block numbers
  // therefore differ as soon as one row is not evaluated.
  int rowCount = 0;
  int evaluatedRows = 0;
  bool noVariable = false;
  std::int32_t regionIds[3] = {0, 0, 0};
  std::int32_t regionCounts[2] = {0, 0};
  std::int32_t entityCounts[3] = {0, 0, 0};
  // The types, ids, subIds, topologies and locationCounts run in parallel, one entry per entity,
  // with the first region's entities ahead of the second's. The positions and nodeIds have one
  // entry per location, and the float arrays below hold 3, 3 and 9 words per location.
  std::vector<int> types, ids, subIds, topologies, locationCounts, positions, nodeIds;
  std::vector<float> coords, normals, derivatives;
  int locationTotal = 0;
  // Per region: its target and geometric types and the geometry its
  // entities were found on.
  int targets[2] = {0, 0}, geoTypes[2] = {0, 0};
  LbcUnevalGeometry found[2];
  int frames[2] = {-1, -1};
  int normalFlag = 0;
  MarkerRecord* markers = nullptr;
  int markerCount = 0;
};

// Returns the status it was given, so a caller can report and leave in one statement.
int mtableReport(const MTableWork& w, const char* callee, int status) {
  LbcReportCallStatus(callee, w.caller, status, 0);
  return status;
}

// The record, its source, its regions and its rows; a load/BC without rows
// takes one placeholder row of the type's first variable (data type 3,
// values 0), and w.noVariable tells when the type has none.
int mtableRead(int lbcId, MTableWork& w) {
  DbLbcRecord* record = nullptr;
  int st = DbGetLbc(lbcId, &record);
  if (st != 0 || !record) {
    mtableReport(w, "DbGetLbc", st != 0 ? st : -1);
    return -1;
  }
  // The record is copied into w, so the later steps do not depend on the pointer that DbGetLbc
  // returned.
  w.lbc = *record;
  if ((st = LbcDisplaySetupSource(&w.lbc, &w.source)) != 0) return mtableReport(w, "DbFCountLbcApplRegionEntity", st);
  int ids[2] = {0, 0};
  if ((st = DbFCountLbcApplRegionEntity(lbcId, ids, w.regionCounts)) != 0)
    return mtableReport(w, "DbFCountLbcApplRegionEntity", st);
  w.regionIds[0] = ids[0];
  w.regionIds[1] = ids[1];
  if ((st = lbcGetLbcDataFlat(&w.lbc, &w.flat, &w.rowCount, &w.evaluatedRows)) != 0) {
    if (st == LBC_STS_NO_MEMORY) LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return st;
  }
  // The placeholder is written into element 0 of the flat arrays, so lbcGetLbcDataFlat must
  // provide room for one row even when it finds none. evaluatedRows is not raised, because the
  // placeholder has no values to evaluate.
  if (w.rowCount == 0) {
    int found = 0, variable = 0;
    if ((st = LbcTypeFirstVariable(w.lbc.lbcTypeId, w.lbc.category, w.lbc.targetElemDim[0], &found, &variable)) != 0)
      return mtableReport(w, "DbFGetLbcVarDefn", st);
    if (!found) {
      w.noVariable = true;
      return 0;
    }
    w.rowCount = 1;
    w.flat.variableIds[0] = variable;
    w.flat.dataTypes[0] = 3;
  }
  return 0;
}

// Frames, the normal-direction edges and the evaluation locations of the
// gathered entities, with the normals reversed for type 500 under analysis
// code 20 when values act along the normal.
int mtableLocations(MTableWork& w) {
  const int regions = w.source.regionCount;
  if (LbcLocalCidCheck(w.lbc.lbcTypeId, w.lbc.category, w.lbc.targetElemDim[0], w.rowCount, w.flat.variableIds, regions,
                       w.lbc.cFrameId, w.frames) != 0)
    return -1;
  int st = LbcNormalDirFlagCheck(w.lbc.id, &w.normalFlag);
  if (st != 0) return mtableReport(w, "LbcNormalDirFlagCheck", st);
  const int total = static_cast<int>(w.ids.size());
  // The edge types change before the locations are computed, and the changed types stay in w for
  // the value evaluation and the display set-up that follow.
  if (w.normalFlag)
    for (int& type : w.types)
      if (type == kMTableEdge) type = kMTableEdge2D;
  int analysisCode = 0;
  st = DbFGetDefaultAnalysisCodeId(&analysisCode);
  // A database without a default analysis code is not an error here; any other failure ends the
  // build.
  if (st != 0 && st != DB_STS_NO_DEFAULT) return mtableReport(w, "DbFGetDefaultAnalysisCodeId", st);
  // Locations per entity: one for element values, else up to the most
  // nodes of the elements reached.
  int maxNodes = 1;
  if (w.lbc.category != 2) {
    // Here "at" is the index of the region's first entity. Empty regions are skipped, and so are
    // those whose first entity is a node, since one location per node is already covered by the
    // starting value 1.
    for (int j = 0, at = 0; j < 3; at += w.entityCounts[j], ++j) {
      if (w.entityCounts[j] == 0 || w.types[static_cast<std::size_t>(at)] == kMTableNode) continue;
      int m = 0;
      if (LBC_ETOP_LIST_MAX_NODES(&w.entityCounts[j], w.topologies.data() + at, &m) != 0) return -1;
      if (m > maxNodes) maxNodes = m;
    }
  }
  // An upper bound, because an entity may give fewer locations than the largest element has nodes.
  // Ten entities with at most 8 nodes get room for 80 locations: 240 words of coordinates, 240 of
  // normals and 720 of derivatives. At least one entry is kept so that data() can be passed on.
  const std::size_t room = static_cast<std::size_t>(total > 0 ? total : 1) * static_cast<std::size_t>(maxNodes);
  w.coords.assign(3 * room, 0.0f);
  w.normals.assign(3 * room, 0.0f);
  w.derivatives.assign(9 * room, 0.0f);
  w.positions.assign(room, 0);
  w.nodeIds.assign(room, 0);
  w.locationCounts.assign(static_cast<std::size_t>(total > 0 ? total : 1), 0);
  const int zero = 0;
  int locations = 0;
  // Two offsets move separately: "at" counts entities and "locations" counts points. If the first
  // region has two entities with 4 and 3 locations, the second region starts at entity 2 and
  // location 7, so its coordinates begin at word 21 and its derivatives at word 63.
  for (int j = 0, at = 0; j < 2; at += w.entityCounts[j], ++j) {
    if (w.entityCounts[j] == 0) continue;
    if (LBC_FEM_LOCS(&w.source.category, &w.frames[j], &w.entityCounts[j], w.types.data() + at, w.ids.data() + at,
                     w.subIds.data() + at, w.locationCounts.data() + at, w.coords.data() + 3L * locations,
                     w.normals.data() + 3L * locations, w.positions.data() + locations, w.nodeIds.data() + locations,
                     w.derivatives.data() + 9L * locations, &zero) != 0)
      return -1;
    // Uses the counts that LBC_FEM_LOCS has just written, so the next region follows directly on
    // the locations really made and no gap is left from the larger room.
    for (int i = at; i < at + w.entityCounts[j]; ++i) locations += w.locationCounts[static_cast<std::size_t>(i)];
  }
  w.locationTotal = locations;
  if (analysisCode == kMTableReverseCode && w.normalFlag && w.lbc.lbcTypeId == kMTableReverseType)
    for (float& v : w.normals) v = -v;
  return 0;
}

// The display set-up of the gathered entities, rows and values.
int mtableSetUp(MTableWork& w, float scale, int appMode, int regionSelector, const float* values) {
  // Any scale other than zero sets the flag, negative ones too.
  w.source.scaleFlag = scale != 0.0f ? 1 : 0;
  const std::size_t n = w.ids.size();
  std::vector<int> extra(n > 0 ? n : 1, 0);
  // Passes the arrays gathered in w, so they must agree in order and length. The markers made are
  // stored in w and belong to it until mtableFinish hands them over.
  return lbcSetUpDisplayData(w.lbc.id, &w.source, scale, appMode, w.regionIds, w.entityCounts, w.locationCounts.data(),
                             w.types.data(), w.ids.data(), w.subIds.data(), extra.data(), w.normals.data(),
                             w.coords.data(), nullptr, w.rowCount, w.flat.variableIds, w.flat.scalarOrVector,
                             w.flat.anyNull, w.flat.nullComponentFlags, w.flat.dataTypes, w.flat.integerValues,
                             w.flat.realValues, w.flat.fieldIds, w.flat.dynFieldIds, w.flat.nodeIds, w.flat.evalFlags,
                             nullptr, values, regionSelector, &w.markers, &w.markerCount);
}

// Hands the markers over (none after a failure).
int mtableFinish(MTableWork& w, int status, int* markerCount, MarkerRecord** markers) {
  *markerCount = 0;
  *markers = nullptr;
  // After a failure the caller sees a count of 0 and a null pointer, while markers already made
  // stay in w and are freed with it.
  if (status != 0) return status;
  *markerCount = w.markerCount;
  *markers = w.markers;
  // Ownership passes to the caller here. Without clearing the pointer, the destructor would free
  // the markers the caller has just received.
  w.markers = nullptr;
  return 0;
}

// Every FEM entity of one application region through its evaluator.
int mtableFetchRegion(int lbcId, int regionId, int targetType, MTableWork& w, int region) {
  std::vector<int> tops, ids, subs;
  int count = 0;
  // Exceptions from the evaluator are turned into a status, so the reset after this call runs in
  // that case as well. The results are collected in locals and in w.found, and w's entity arrays
  // stay untouched until success is known.
  const int st = AppRunCatching(LBC_APPL_CODE, [&] {
    RegnResetAllEvaluators();
    RegnEntityEvaluator& e = RegnGetEvaluatorByType(lbcId, regionId);
    count = e.getCount();
    const std::size_t n = static_cast<std::size_t>(count > 0 ? count : 1);
    // Node and position buffers are sized for the largest entity: 20 entities with up to 8 nodes
    // take 160 words. A count or node maximum of zero is raised to 1 so that the buffers are never
    // empty.
    const std::size_t m = n * static_cast<std::size_t>(e.getMaxNodesPerEntity() > 0 ? e.getMaxNodesPerEntity() : 1);
    tops.assign(n, 0);
    ids.assign(n, 0);
    subs.assign(n, 0);
    std::vector<int> nodeCounts(n), geometry(n), extraData(n), nodes(m), positions(m);
    e.getEntities(0, &count, tops.data(), ids.data(), subs.data(), nodeCounts.data(), nodes.data(), positions.data(),
                  geometry.data(), extraData.data(), 0);
    // The geometry on which the entities were found is kept per region, because mtableEvalGraphics
    // needs it later to orient the rows of value kind 2.
    LbcUnevalGeometry& g = w.found[region];
    g.geometryIds.assign(geometry.begin(), geometry.begin() + count);
    g.subGeometryIds.assign(extraData.begin(), extraData.begin() + count);
    g.nodeCounts.assign(nodeCounts.begin(), nodeCounts.begin() + count);
    // Node ids are taken as one packed list, so their number is the sum of the node counts, with
    // negative counts taken as 0: 4, 3 and -1 give 7. The sum is capped at the buffer length
    // before copying.
    std::size_t taken = 0;
    for (int i = 0; i < count; ++i)
      taken += static_cast<std::size_t>(std::max(nodeCounts[static_cast<std::size_t>(i)], 0));
    g.nodeIds.assign(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(std::min(taken, m)));
  });
  RegnResetAllEvaluators();
  if (st != 0) return mtableReport(w, "LbcGetAppRegionFemEntities", st);
  // All four arrays grow together, which keeps their indexes in step. The entities take the
  // region's target type, since the evaluator's own list supplies topology, id and sub-id only.
  for (int i = 0; i < count; ++i) {
    w.types.push_back(targetType);
    w.ids.push_back(ids[static_cast<std::size_t>(i)]);
    w.subIds.push_back(subs[static_cast<std::size_t>(i)]);
    w.topologies.push_back(tops[static_cast<std::size_t>(i)]);
  }
  w.entityCounts[region] = count;
  return 0;
}

// Evaluates the regions now instead of using stored FEM data. It gathers entities, locates them,
// evaluates a block of values per evaluated row, scales and orients those blocks, and finally
// makes the markers. No variable, no region, no entity or no location ends the call with status 0
// and no markers.
int mtableEvalGraphics(int lbcId, float scale, int mode, int regionSelector, int useLoadCase, float* evaluationArgument,
                       int* markerCount, MarkerRecord** markers) {
  MTableWork w("LbcEvalFemLbcGraphics");
  int st = mtableRead(lbcId, w);
  if (st != 0 || w.noVariable || w.source.regionCount == 0) return mtableFinish(w, st, markerCount, markers);
  // The type's region definitions name the regions.
  LbcEvalHeader h;
  if ((st = LbcEvalReadHeader(lbcId, w.caller, &h)) != 0) return mtableFinish(w, st, markerCount, markers);
  int hasVariables = 0;
  if ((st = LbcEvalVariablesAndRegions(w.caller, &h, &hasVariables)) != 0)
    return mtableFinish(w, st, markerCount, markers);
  // These replace the ids stored by mtableRead, so index 0 and 1 now follow the order of the
  // type's region definitions. The fetch and the display set-up below both use this order.
  w.regionIds[0] = h.regionIds[0];
  w.regionIds[1] = h.regionIds[1];
  const int regions = w.source.regionCount;
  if (regions > 1 && (st = LbcCheck2AppEval(lbcId)) != 0) return mtableFinish(w, st, markerCount, markers);
  for (int j = 0; j < regions; ++j) {
    // A region left out keeps an entity count of 0, so the later loops over both regions step past
    // it without moving their offsets.
    if ((regionSelector == LBC_REGION_FIRST && j != 0) || (regionSelector == LBC_REGION_SECOND && j != 1)) continue;
    // The region is evaluated once: its size and target type first, then
    // its entities.
    int announced = 0, target = 0;
    // The target type is asked for only when the region has entities. Both calls store into st, so
    // the report below shows the status of whichever one failed.
    if ((st = RegnAppRegionCountC(lbcId, w.regionIds[j], &announced)) != 0 ||
        (announced != 0 && (st = RegnAppRegionTargetTypeC(lbcId, w.regionIds[j], &target)) != 0))
      return mtableFinish(w, mtableReport(w, "LbcAppRegionEvalInfo", st), markerCount, markers);
    if (announced == 0) continue;
    w.targets[j] = target;
    if ((st = RegnAppRegionGeoTypeC(lbcId, w.regionIds[j], &w.geoTypes[j])) != 0)
      return mtableFinish(w, mtableReport(w, "LbcAppRegionEvalInfo", st), markerCount, markers);
    if ((st = mtableFetchRegion(lbcId, w.regionIds[j], target, w, j)) != 0)
      return mtableFinish(w, st, markerCount, markers);
  }
  if (w.ids.empty()) return mtableFinish(w, 0, markerCount, markers);
  if ((st = mtableLocations(w)) != 0) return mtableFinish(w, st, markerCount, markers);
  if (w.locationTotal == 0) return mtableFinish(w, 0, markerCount, markers);

  // Values of the evaluated rows at the locations.
  const int rows = w.rowCount;
  std::vector<int> componentFlags(3 * static_cast<std::size_t>(rows), 0),
      dynamicRows(static_cast<std::size_t>(rows), 0);
  // Marks the null components of a row's constant vector, but only for variables whose display
  // definition has nullVector set; the flags of other rows stay 0. LBC_EVAL_VAR_VALUES receives
  // the flags together with the values.
  for (int v = 0; v < rows && w.evaluatedRows > 0; ++v) {
    int nullVector = 0;
    DbGetLbcVarDisplayDefn(w.lbc.lbcTypeId, w.lbc.category, w.lbc.targetElemDim[0], w.flat.variableIds[v], nullptr,
                           nullptr, &nullVector, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (nullVector)
      LBC_NULL_COMPONENT_FLAGS(&w.flat.realValues[3 * v], &componentFlags[3 * static_cast<std::size_t>(v)]);
  }
  int dynamicCount = 0;
  // Finds the rows to be scaled by a time-dependent field, and only when the load case is to be
  // used. A row qualifies if it is evaluated, its first dynamic field id is positive and that
  // field has definition type 3. Rows chosen here are thus a subset of the evaluated ones, which
  // the scaling loop below relies on.
  if (useLoadCase)
    for (int v = 0; v < rows; ++v) {
      if (!w.flat.evalFlags[v] || w.flat.dynFieldIds[3 * v] <= 0) continue;
      int object = 0, defnType = 0;
      if ((st = DbFGetFieldObjMth(w.flat.dynFieldIds[3 * v], &object, &defnType)) != 0)
        return mtableFinish(w, mtableReport(w, "DbFGetFieldObjMth", st), markerCount, markers);
      if (defnType == kMTableTimeFieldDefn) {
        dynamicRows[static_cast<std::size_t>(v)] = 1;
        ++dynamicCount;
      }
    }
  const int total = static_cast<int>(w.ids.size());
  std::vector<int> subCodes(static_cast<std::size_t>(total), 0);
  // Derived after mtableLocations, so the edges of a load/BC with a normal direction already count
  // as 1154 here.
  LBC_FACE_EDGE_TYPE_CODES(&total, w.types.data(), subCodes.data());
  std::vector<float> natural(static_cast<std::size_t>(total), 0.0f);
  // Values are stored as one block per evaluated row, with 3 words per location. With 10 locations
  // a block is 30 words; if rows 0 and 2 are evaluated and row 1 is not, row 2 starts at word 30,
  // not 60.
  const std::size_t blockLength = 3 * static_cast<std::size_t>(w.locationTotal);
  std::vector<float> values(blockLength * static_cast<std::size_t>(w.evaluatedRows > 0 ? w.evaluatedRows : 1), 0.0f);
  const int unused = 0;
  if (w.evaluatedRows > 0) {
    if (LBC_EVAL_VAR_VALUES(&w.rowCount, w.flat.scalarOrVector, &unused, componentFlags.data(), w.flat.fieldIds,
                            w.flat.realValues, w.flat.evalFlags, &unused, &regions, w.entityCounts,
                            w.locationCounts.data(), w.types.data(), w.ids.data(), natural.data(), subCodes.data(),
                            evaluationArgument, w.coords.data(), nullptr, values.data()) != 0)
      return mtableFinish(w, -1, markerCount, markers);
    if (dynamicCount > 0) {
      std::vector<float> factors(blockLength * static_cast<std::size_t>(dynamicCount), 0.0f);
      // The second evaluation uses constants of 1 with the dynamic fields, so it yields the bare
      // factors. Passing dynamicRows as the evaluation flags gives blocks to those rows only,
      // which keeps the factor array at dynamicCount blocks.
      std::vector<float> ones(3 * static_cast<std::size_t>(rows), 1.0f);
      std::vector<int> flags(3 * static_cast<std::size_t>(rows), 0);
      if (LBC_EVAL_VAR_VALUES(&w.rowCount, w.flat.scalarOrVector, &unused, flags.data(), w.flat.dynFieldIds,
                              ones.data(), dynamicRows.data(), &unused, &regions, w.entityCounts,
                              w.locationCounts.data(), w.types.data(), w.ids.data(), natural.data(), subCodes.data(),
                              evaluationArgument, w.coords.data(), nullptr, factors.data()) != 0)
        return mtableFinish(w, -1, markerCount, markers);
      // Two counters are needed because the two arrays skip different rows. If rows 0, 2 and 3 are
      // evaluated and rows 2 and 3 are dynamic, row 2 multiplies value block 1 by factor block 0,
      // and row 3 multiplies value block 2 by factor block 1.
      for (int v = 0, block = 0, dyn = 0; v < rows; ++v) {
        if (!w.flat.evalFlags[v]) continue;
        if (dynamicRows[static_cast<std::size_t>(v)]) {
          float* out = values.data() + blockLength * static_cast<std::size_t>(block);
          const float* by = factors.data() + blockLength * static_cast<std::size_t>(dyn++);
          // A null value stays null, since multiplying it would destroy the mark, and a null
          // factor leaves the value unscaled.
          for (std::size_t i = 0; i < blockLength; ++i)
            if (!UtlIsNullReal(out[i]) && !UtlIsNullReal(by[i])) out[i] *= by[i];
        }
        ++block;
      }
    }
  }

  // Rows of value kind 2 follow the geometry their entities were found on;
  // the flat rows keep only whether a row is evaluated, so the kinds are
  // read from the input data, in the same row order.
  std::vector<int> valueKinds;
  if (w.evaluatedRows > 0) {
    if ((st = mDbInitLbcDataByLbc(lbcId, 0)) != 0)
      return mtableFinish(w, mtableReport(w, "mDbInitLbcDataByLbc", st), markerCount, markers);
    // Stops after as many records as there are rows, so the kinds never outnumber the flat rows
    // they are matched with.
    for (DbLbcDataRecord* r = mDbNextLbcData(); r && static_cast<int>(valueKinds.size()) < rows; r = mDbNextLbcData())
      valueKinds.push_back(r->evalFlag);
  }
  bool byGeometry = false;
  for (int kind : valueKinds) byGeometry = byGeometry || kind == 2;
  if (byGeometry) {
    // These lists hold evaluated rows only, so that entry i describes value block i. With
    // evaluation flags 1, 0, 1 and kinds 1, 0, 2 they become kinds 1, 2 and oriented 0, 1. A row
    // for which no kind was read counts as kind 1.
    std::vector<int> localFlags, kinds, oriented;
    for (int v = 0; v < rows; ++v) {
      if (!w.flat.evalFlags[v]) continue;
      const int kind = v < static_cast<int>(valueKinds.size()) ? valueKinds[static_cast<std::size_t>(v)] : 1;
      localFlags.push_back(w.flat.scalarOrVector[v]);
      kinds.push_back(kind);
      oriented.push_back(kind == 2 ? 1 : 0);
    }
    // For each region "at" is its first entity and "first" its first location, while n is its
    // number of locations. With 7 locations in the first region and 5 in the second, the slices
    // cover 0 to 6 and 7 to 11.
    for (int j = 0, at = 0, first = 0; j < 2; at += w.entityCounts[j], ++j) {
      int n = 0;
      for (int i = at; i < at + w.entityCounts[j]; ++i) n += w.locationCounts[static_cast<std::size_t>(i)];
      // The slice points into w's arrays instead of copying them, so they must not be resized
      // while it is in use.
      const LbcGeoRegionSlice slice{lbcId,
                                    w.regionIds[j],
                                    w.lbc.category,
                                    w.targets[j],
                                    w.geoTypes[j],
                                    w.frames[j],
                                    w.entityCounts[j],
                                    w.ids.data() + at,
                                    w.subIds.data() + at,
                                    w.locationCounts.data() + at,
                                    &w.found[j],
                                    first,
                                    n};
      if ((st = LbcOrientGeometricValues(slice, static_cast<int>(kinds.size()), localFlags.data(), kinds.data(),
                                         oriented.data(), w.locationTotal, w.coords.data(), w.normals.data(),
                                         w.derivatives.data(), values.data(), w.caller)) != 0)
        return mtableFinish(w, st, markerCount, markers);
      first += n;
    }
  }

  // Nodes of a nodal load/BC in a frame take that frame as analysis frame.
  if (mode != LBC_APP_MODE_FEM_STORED && w.lbc.category == 1 && w.lbc.cFrameId != -1) {
    int vectorShown = 0;
    if (lbcDisplTypeCheck(w.lbc.lbcTypeId, 1, w.lbc.targetElemDim[0], &vectorShown) != 0)
      return mtableFinish(w, -1, markerCount, markers);
    int analysisCode = 1;
    // The code starts at 1 and is read only if a vector is shown. Code 1, whether read or assumed
    // because no default exists, leaves the nodes' frames alone.
    if (vectorShown == 1) {
      st = DbFGetDefaultAnalysisCodeId(&analysisCode);
      if (st == DB_STS_NO_DEFAULT)
        analysisCode = 1;
      else if (st != 0)
        return mtableFinish(w, mtableReport(w, "DbFGetDefaultAnalysisCodeId", st), markerCount, markers);
    }
    if (vectorShown == 1 && analysisCode != 1) {
      std::vector<int> nodes;
      // Only entities of type 123 are passed on, and the update is skipped when there are none.
      for (int i = 0; i < total; ++i)
        if (w.types[static_cast<std::size_t>(i)] == kMTableNode) nodes.push_back(w.ids[static_cast<std::size_t>(i)]);
      const int n = static_cast<int>(nodes.size());
      if (n > 0 && LBC_UPDATE_NODE_ACID(&n, nodes.data(), &w.lbc.cFrameId, w.lbc.name,
                                        static_cast<int>(std::strlen(w.lbc.name))) != 0)
        return mtableFinish(w, -1, markerCount, markers);
    }
  }
  // The display set-up gets LBC_APP_MODE_FEM whatever mode the caller passed; in this method that
  // argument only decides whether the node frames are updated.
  st = mtableSetUp(w, scale, LBC_APP_MODE_FEM, regionSelector, values.data());
  return mtableFinish(w, st, markerCount, markers);
}

// Builds the markers from FEM regions and values already stored in the database, without running
// the region evaluators. The stored regions are grouped into entities, the locations are computed
// again from those, and the stored values are then placed location by location.
int mtableStored(int lbcId, float scale, int* markerCount, MarkerRecord** markers) {
  MTableWork w("LbcCreateFemMTable");
  int femRegions = 0, inputRows = 0;
  int st = DbCountLbcFemData(lbcId, &femRegions, &inputRows);
  if (st != 0) return mtableFinish(w, mtableReport(w, "DbCountLbcFemData", st), markerCount, markers);
  // Nothing stored is a normal result, reported as success with no markers before the load/BC
  // itself is read.
  if (femRegions == 0) return mtableFinish(w, 0, markerCount, markers);
  if ((st = mtableRead(lbcId, w)) != 0 || w.noVariable || w.source.regionCount == 0)
    return mtableFinish(w, st, markerCount, markers);

  // The stored FEM regions, one per location, grouped into entities by
  // region; the FEM region ids kept per location.
  struct StoredEntity {
    // The last two fields describe a run in femIds. If element 7 has two stored regions and
    // element 8 one, femIds holds three ids and the entities get the runs 0 with length 2 and 2
    // with length 1.
    int type, id, sub, firstRegion, regionCount;
  };
  std::vector<StoredEntity> byRegion[2];
  std::vector<int> femIds;
  femIds.reserve(static_cast<std::size_t>(femRegions));
  if ((st = DbLoadLbcFemRegionsSorted(lbcId)) != 0)
    return mtableFinish(w, mtableReport(w, "DbGetLbcFemRegionForDisplay", st), markerCount, markers);
  for (const DbLbcFemRegionRecord* r = DbNextLbcFemRegionSorted(); r; r = DbNextLbcFemRegionSorted()) {
    // Stored regions that match neither application region are left out, as are those of a second
    // region when the load/BC has only one.
    const int k = r->appRegionId == w.regionIds[0] ? 0 : (r->appRegionId == w.regionIds[1] ? 1 : -1);
    if (k < 0 || k >= w.source.regionCount) continue;
    std::vector<StoredEntity>& list = byRegion[k];
    const int femIndex = static_cast<int>(femIds.size());
    femIds.push_back(r->femRegionId);
    // A record joins the last entity only if type, id and sub-id agree and its place in femIds
    // follows directly. The place matters because femIds is shared by both regions, and the values
    // are later read from one unbroken run per entity.
    if (!list.empty() && list.back().type == r->entityType && list.back().id == r->entityId &&
        list.back().sub == r->entitySubId && list.back().firstRegion + list.back().regionCount == femIndex) {
      ++list.back().regionCount;
      continue;
    }
    list.push_back({r->entityType, r->entityId, r->entitySubId, femIndex, 1});
  }
  DbReleaseLbcFemRegionsSorted();
  std::vector<int> entityFem;  // first FEM region and count per entity
  for (int k = 0; k < 2; ++k) {
    for (const StoredEntity& e : byRegion[k]) {
      int topology = 0;
      // Nodes have no topology and keep 0, and so does an element that cannot be read.
      if (e.type != kMTableNode) {
        const DbElemRecord* elem = nullptr;
        if (mDbGetElement(e.id, &elem) == 0 && elem) topology = elem->topology;
      }
      w.types.push_back(e.type);
      w.ids.push_back(e.id);
      w.subIds.push_back(e.sub);
      w.topologies.push_back(topology);
      // Two words per entity, pushed in the same order as w.ids: entity e has its first FEM region
      // at 2e and its count at 2e + 1.
      entityFem.push_back(e.firstRegion);
      entityFem.push_back(e.regionCount);
    }
    w.entityCounts[k] = static_cast<int>(byRegion[k].size());
  }
  if (w.ids.empty()) return mtableFinish(w, 0, markerCount, markers);
  if ((st = mtableLocations(w)) != 0) return mtableFinish(w, st, markerCount, markers);
  if (w.locationTotal == 0) return mtableFinish(w, 0, markerCount, markers);

  // Every row takes its values per location, null where nothing is stored.
  const int rows = w.rowCount;
  const std::size_t blockLength = 3 * static_cast<std::size_t>(w.locationTotal);
  // There is a block for every row here, not just the evaluated ones. Setting all evaluation flags
  // to 1 below makes the display set-up see it the same way, so block number and row number are
  // equal.
  std::vector<float> values(blockLength * static_cast<std::size_t>(rows));
  float null = 0.0f;
  UtlSetNullReal(&null);
  // Filling with null first keeps locations without stored data distinct from those with a stored
  // zero.
  std::fill(values.begin(), values.end(), null);
  int maxVariable = 0;
  for (int v = 0; v < rows; ++v) {
    w.flat.evalFlags[v] = 1;
    if (w.flat.variableIds[v] > maxVariable) maxVariable = w.flat.variableIds[v];
  }
  std::vector<int> rowOf(static_cast<std::size_t>(maxVariable) + 1, -1);
  // Runs backwards so that the first row wins when a variable occurs twice. Variable ids 2, 5, 2
  // give row 0 for variable 2 and row 1 for variable 5; ids with no row keep -1.
  for (int v = rows - 1; v >= 0; --v)
    if (w.flat.variableIds[v] >= 0) rowOf[static_cast<std::size_t>(w.flat.variableIds[v])] = v;
  // Here "location" is the first location of entity e and moves on by the entity's full location
  // count, even when fewer FEM regions are stored for it.
  for (std::size_t e = 0, location = 0; e < w.ids.size();
       location += static_cast<std::size_t>(w.locationCounts[e]), ++e) {
    const int stored = entityFem[2 * e + 1];
    // Stored regions and locations are paired by position, up to the shorter of the two. With 4
    // stored and 3 locations the last stored one is ignored; with 2 stored and 3 locations the
    // third location stays null.
    const int used = std::min(stored, w.locationCounts[e]);
    for (int p = 0; p < used; ++p) {
      // A region whose data cannot be opened is passed over, and its location keeps the null
      // values.
      if (DbInitLbcFemDataByRegion(femIds[static_cast<std::size_t>(entityFem[2 * e] + p)]) != 0) continue;
      while (const DbLbcFemDataRecord* d = DbGetLbcFemDataRows()) {
        // The range check has to come before the lookup, because stored data may name a variable
        // beyond the end of rowOf.
        if (d->lbcVariableId < 0 || d->lbcVariableId > maxVariable) continue;
        const int v = rowOf[static_cast<std::size_t>(d->lbcVariableId)];
        if (v < 0) continue;
        // Block, then location, then component: with 10 locations, row 1 of an entity starting at
        // location 4 and its third point (p = 2) give 30 + 3 x 6 = word 48.
        float* at =
            values.data() + blockLength * static_cast<std::size_t>(v) + 3 * (location + static_cast<std::size_t>(p));
        for (int c = 0; c < 3; ++c) at[c] = d->realValue[c];
      }
    }
  }
  st = mtableSetUp(w, scale, LBC_APP_MODE_FEM_STORED, LBC_REGIONS_BOTH, values.data());
  return mtableFinish(w, st, markerCount, markers);
}

}  // namespace

int LbcEvalFemLbcGraphics(int lbcId, float scale, int mode, int regionSelector, int useLoadCase,
                          float* evaluationArgument, int* markerCount, MarkerRecord** markers) {
  // Running out of memory is turned into a status with empty outputs. By then the unwinding has
  // destroyed the MTableWork object and freed what it held. Other exceptions are not caught here.
  try {
    return mtableEvalGraphics(lbcId, scale, mode, regionSelector, useLoadCase, evaluationArgument, markerCount,
                              markers);
  } catch (const std::bad_alloc&) {
    *markerCount = 0;
    *markers = nullptr;
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return LBC_STS_NO_MEMORY;
  }
}

int LbcEvalFemLbcGraphicsDefault(int lbcId, float scale, int regionSelector, int useLoadCase, float* evaluationArgument,
                                 int* markerCount, MarkerRecord** markers) {
  return LbcEvalFemLbcGraphics(lbcId, scale, 0, regionSelector, useLoadCase, evaluationArgument, markerCount, markers);
}

int LbcCreateFemMTable(int lbcId, float scale, int* markerCount, MarkerRecord** markers) {
  // Same handling as in LbcEvalFemLbcGraphics: the outputs are emptied, the message is shown and
  // the no-memory status is returned.
  try {
    return mtableStored(lbcId, scale, markerCount, markers);
  } catch (const std::bad_alloc&) {
    *markerCount = 0;
    *markers = nullptr;
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return LBC_STS_NO_MEMORY;
  }
}

namespace {

constexpr int kMTableGeoClass = 102;

// Reports success with no points, so a build without display services goes through the normal path
// and does not fail.
int mtableNoHandle(int, const int*, const int*, const int*, int* handle, int* pointCount) {
  *handle = 0;
  *pointCount = 0;
  return 0;
}
int mtableNoPoints(int, int, int n, int, float*, float*, int* counts, int* pointCount) {
  // The counts must be cleared for all n entities, because the value evaluation and display set-up
  // read them afterwards.
  for (int i = 0; i < n; ++i) counts[i] = 0;
  *pointCount = 0;
  return 0;
}
int mtableNoCoordinates(int, int, int, int, float*) { return 0; }

const LbcGeoDisplayServices kMTableNoDisplay = {mtableNoHandle, mtableNoPoints, mtableNoCoordinates};
// Starts with the empty services, so mtableGeo can call through it without checking for null
// pointers.
LbcGeoDisplayServices mtableGeoDisplay = kMTableNoDisplay;

// Builds markers on the geometry itself: the entities of the selected regions are gathered, the
// display services give their points, and the values are evaluated there. FEM entities and
// mtableLocations are not involved.
int mtableGeo(int lbcId, float scale, int regionSelector, int* markerCount, MarkerRecord** markers) {
  MTableWork w("LbcCreateGeoMTable");
  int st = mtableRead(lbcId, w);
  if (st != 0 || w.noVariable) return mtableFinish(w, st, markerCount, markers);
  if ((st = LbcNormalDirFlagCheck(lbcId, &w.normalFlag)) != 0)
    return mtableFinish(w, mtableReport(w, "LbcNormalDirFlagCheck", st), markerCount, markers);
  int counts[2] = {w.regionCounts[0], w.regionCounts[1]};
  // The region not selected gets a count of 0 and is then skipped by the loops below. Nothing left
  // to show is a success without markers.
  if (regionSelector == LBC_REGION_FIRST) counts[1] = 0;
  if (regionSelector == LBC_REGION_SECOND) counts[0] = 0;
  if (counts[0] + counts[1] == 0) return mtableFinish(w, 0, markerCount, markers);
  if (LbcLocalCidCheck(w.lbc.lbcTypeId, w.lbc.category, w.lbc.targetElemDim[0], w.rowCount, w.flat.variableIds,
                       w.source.regionCount, w.lbc.cFrameId, w.frames) != 0)
    return mtableFinish(w, -1, markerCount, markers);

  // The geometric entities of the selected regions, region after region.
  for (int k = 0; k < 2; ++k) {
    if (counts[k] == 0) continue;
    int n = counts[k];
    std::vector<int> types(static_cast<std::size_t>(n)), ids(static_cast<std::size_t>(n)),
        subs(static_cast<std::size_t>(n));
    // Here n goes in with the counted size, for which the arrays were made, and afterwards gives
    // how many entries to append. Only those are copied, and n becomes the region's entity count.
    if ((st = LbcGetAppRegionEntities(lbcId, w.regionIds[k], kMTableGeoClass, nullptr, &n, types.data(), ids.data(),
                                      subs.data())) != 0)
      return mtableFinish(w, st, markerCount, markers);
    w.types.insert(w.types.end(), types.begin(), types.begin() + n);
    w.ids.insert(w.ids.end(), ids.begin(), ids.begin() + n);
    w.subIds.insert(w.subIds.end(), subs.begin(), subs.begin() + n);
    w.entityCounts[k] = n;
  }
  const int total = static_cast<int>(w.ids.size());
  if (total == 0) return mtableFinish(w, 0, markerCount, markers);

  // Their display points.
  const LbcGeoDisplayServices& display = mtableGeoDisplay;
  int handle = 0, points = 0;
  // One handle covers the entities of both regions in the order of w.ids, and the point total
  // returned with it sizes the buffers below.
  if ((st = display.entityHandle(total, w.types.data(), w.ids.data(), w.subIds.data(), &handle, &points)) != 0)
    return mtableFinish(w, mtableReport(w, "LbcGeoDisplayEntityHandle", st), markerCount, markers);
  const std::size_t room = static_cast<std::size_t>(points > 0 ? points : 1);
  w.coords.assign(3 * room, 0.0f);
  w.normals.assign(3 * room, 0.0f);
  std::vector<float> natural(3 * room, 0.0f);
  w.locationCounts.assign(static_cast<std::size_t>(total), 0);
  int located = 0;
  for (int k = 0, first = 0; k < 2; first += w.entityCounts[k], ++k) {
    if (w.entityCounts[k] == 0) continue;
    int got = 0;
    // The second region may use only what the first left over: with 100 points in all and 60
    // taken, it gets room for 40. Coordinates, normals and natural coordinates share the same
    // offset, so point i is the same in all three.
    const int capacity = points - located;
    if ((st = display.regionPoints(handle, first, w.entityCounts[k], capacity, w.coords.data() + 3L * located,
                                   w.normals.data() + 3L * located, w.locationCounts.data() + first, &got)) != 0 ||
        (st = display.regionCoordinates(handle, first, w.entityCounts[k], capacity, natural.data() + 3L * located)) !=
            0)
      return mtableFinish(w, mtableReport(w, "LbcGeoDisplayRegionPoints", st), markerCount, markers);
    // A service may report more points than it was given room for; the cap keeps the next offset
    // and the final total within the buffers.
    located += got > capacity ? capacity : got;
  }
  w.locationTotal = located;

  // The values at the points; a placeholder row takes none.
  const std::size_t blockLength = 3 * static_cast<std::size_t>(located);
  // Without evaluated rows one zero block is still made, so the display set-up gets values for the
  // points of a placeholder row.
  std::vector<float> values(blockLength * static_cast<std::size_t>(w.evaluatedRows > 0 ? w.evaluatedRows : 1), 0.0f);
  if (located > 0 && w.evaluatedRows > 0) {
    std::vector<int> componentFlags(3 * static_cast<std::size_t>(w.rowCount), 0), subCodes(w.ids.size(), 0);
    // Both regions are passed on at all times; one that was not selected or is empty has an entity
    // count of 0 and adds no locations.
    const int unused = 0, regions = 2;
    if (LBC_EVAL_VAR_VALUES(&w.rowCount, w.flat.scalarOrVector, &unused, componentFlags.data(), w.flat.fieldIds,
                            w.flat.realValues, w.flat.evalFlags, &unused, &regions, w.entityCounts,
                            w.locationCounts.data(), w.types.data(), w.ids.data(), natural.data(), subCodes.data(),
                            nullptr, w.coords.data(), nullptr, values.data()) != 0)
      return mtableFinish(w, -1, markerCount, markers);
  }
  // Reached even when no points were located, in which case the display set-up gets the entities
  // with location counts of 0.
  st = mtableSetUp(w, scale, LBC_APP_MODE_GEOMETRY, regionSelector, values.data());
  return mtableFinish(w, st, markerCount, markers);
}

}  // namespace

// Returns the live table, not a copy, so a reference kept by the caller shows any services set
// later.
const LbcGeoDisplayServices& LbcGeoDisplay() { return mtableGeoDisplay; }

void LbcSetGeoDisplayServices(const LbcGeoDisplayServices* services) {
  // The table is copied, so the caller's structure may go away afterwards, though the functions it
  // points to must remain callable. Null brings back the services that give no points.
  mtableGeoDisplay = services ? *services : kMTableNoDisplay;
}

int LbcCreateGeoMTable(int lbcId, float scale, int regionSelector, int* markerCount, MarkerRecord** markers) {
  try {
    return mtableGeo(lbcId, scale, regionSelector, markerCount, markers);
  } catch (const std::bad_alloc&) {
    *markerCount = 0;
    *markers = nullptr;
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return LBC_STS_NO_MEMORY;
  }
}
