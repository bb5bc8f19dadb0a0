/*
 * Evaluates a load or boundary condition at the finite-element entities it applies to and stores
 * the values as FEM regions in the database. The main run reads header and input rows, fetches
 * entities region by region, finds their locations, computes values there, adjusts them for
 * dynamic fields, geometry frames and region measures, and stores them. Entities, locations and
 * values stay in region order, so offsets summed from the entity and location counts tie the
 * arrays together. An evaluated mark in the database ends a later run at once. Smaller functions
 * wrap the run, supply its measuring and orienting steps, or answer questions about the input
 * data.
 */
#include "loadsbcs/femeval/LbcEvalFemLbc.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "db/dbinit/dbanalysis.h"
#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcappdefn.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcvarquery.h"
#include "fem/elemmeasure.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "loadsbcs/femeval/LbcEvalFemUtl.h"
#include "loadsbcs/femeval/LbcEvalFrames.h"
#include "loadsbcs/femeval/LbcEvalSupport.h"
#include "loadsbcs/femeval/LbcEvalUneval.h"
#include "loadsbcs/femeval/LbcFemLocs.h"
#include "loadsbcs/femeval/LbcVarValues.h"
#include "loadsbcs/util/LbcReport.h"
#include "loadsbcs/util/LbcUtilities.h"
#include "utilities/strings/utltime.h"

namespace {

constexpr const char* kLbcEvalFemCaller = "LbcEvalFemLbc";
// DbGetAllLbcInputData may return this instead of 0 without the two queries below treating it as a
// failure; they go on to walk the rows.
constexpr int kLbcEvalFemDataEnd = 13000006;
// Evaluation flag of a row whose value is a total for the region, to be divided by the region's
// measure.
constexpr int kLbcEvalFemTotalFlag = 3;
// Data type of an input row whose first component is a field.
constexpr int kLbcEvalFemFieldData = 7;
// Measuring status that leaves this and every later region at measure 1.
constexpr int kLbcEvalFemUnitMeasures = -3;

// Regions that announce more entities than this show the progress display.
constexpr int kLbcEvalFemProgressEntities = 5000;

// Shared by all evaluations and read at each call, so hooks exchanged during a run take effect at
// its next progress step. A null hook is skipped.
LbcEvalProgressHooks lbcEvalFemProgressHooks = {nullptr, nullptr, nullptr};

// The progress display of one evaluation, ended on every exit once started.
class LbcEvalFemProgress {
 public:
  LbcEvalFemProgress() = default;
  // A copy would end the same display a second time in its destructor.
  LbcEvalFemProgress(const LbcEvalFemProgress&) = delete;
  LbcEvalFemProgress& operator=(const LbcEvalFemProgress&) = delete;
  ~LbcEvalFemProgress() {
    if (started_ && lbcEvalFemProgressHooks.end) lbcEvalFemProgressHooks.end();
  }
  // Only the first call has an effect, so a second large region does not open the display again.
  void start(const char* lbcName) {
    if (started_) return;
    started_ = true;
    const std::string text = std::string("Evaluating Load/BC set ") + lbcName + " at associated FEM entities";
    if (lbcEvalFemProgressHooks.start) lbcEvalFemProgressHooks.start(text.c_str(), 0);
  }
  void at(int percent) const {
    if (started_ && lbcEvalFemProgressHooks.update) lbcEvalFemProgressHooks.update(percent);
  }

 private:
  bool started_ = false;
};

// Input data of the load/BC, one entry per row (or one empty slot).
struct LbcEvalVariables {
  int count = 0;
  // A nonzero evalFlags entry gives the row a block in the value array; 2 also orients its vectors
  // by the geometry, and 3 marks a total.
  std::vector<int> ids, dataTypes, vectorFlags, dynamicFlags, evalFlags, integers, nodeIds;
  std::vector<float> reals;                                        // 3 per variable
  std::vector<int> fields, dynFields, appRegions, componentFlags;  // 3 per variable
  // 1 for rows whose dynamic field is applied in this run. The array serves as the evaluation
  // flags of the second, dynamic evaluation, and later keeps those fields out of the stored rows.
  std::vector<int> dynamicFieldFlags;

  void resize(int n) {
    count = n;
    for (auto* v : {&ids, &dataTypes, &vectorFlags, &dynamicFlags, &evalFlags, &integers, &nodeIds, &dynamicFieldFlags})
      v->assign(n, 0);
    reals.assign(3 * static_cast<size_t>(n), 0.0f);
    for (auto* v : {&fields, &dynFields, &appRegions, &componentFlags}) v->assign(3 * static_cast<size_t>(n), 0);
  }
};

// The count is lowered when fewer rows come back than were sized for, and never raised, because
// the arrays hold no more. Returns the failing status after reporting it.
int lbcEvalFemReadRows(int lbcId, LbcEvalVariables& vars) {
  int n = vars.count;
  const int st = DbGetBulkLbcInputData(
      lbcId, &n, vars.ids.data(), vars.dataTypes.data(), vars.vectorFlags.data(), vars.dynamicFlags.data(),
      vars.evalFlags.data(), vars.integers.data(), nullptr, reinterpret_cast<float(*)[3]>(vars.reals.data()),
      reinterpret_cast<int(*)[3]>(vars.fields.data()), reinterpret_cast<int(*)[3]>(vars.dynFields.data()),
      reinterpret_cast<int(*)[3]>(vars.appRegions.data()), vars.nodeIds.data());
  if (st != 0) {
    LbcReportCallStatus("DbGetBulkLbcInputData", kLbcEvalFemCaller, st, 0);
    return st;
  }
  if (n < vars.count) vars.count = n;
  // A field-valued row whose field the database no longer holds has no value
  // to evaluate: its constants are not a stand-in for the field.
  for (int v = 0; v < vars.count; ++v)
    if (vars.dataTypes[v] == kLbcEvalFemFieldData && vars.fields[3 * static_cast<size_t>(v)] <= 0) {
      LbcReportCallStatus("DB_GET_FIELD", kLbcEvalFemCaller, DB_STS_FIELD_NOT_FOUND, vars.ids[v]);
      return DB_STS_FIELD_NOT_FOUND;
    }
  return 0;
}

// The per-entity block of the evaluation, freed on every exit.
struct LbcEvalEntityBlock {
  int* block = nullptr;
  int* eight = nullptr;
  int* arrays[LBC_FEM_ENT_ARRAYS] = {};
  ~LbcEvalEntityBlock() {
    LbcFemFreeBlock(&block);
    LbcFemFreeBlock(&eight);
  }
};

// Returns 0, a database status, or -1 when one of the by-reference routines fails. A nonzero
// dynamicFlag multiplies the values by their dynamic fields taken at evaluationArgument;
// LBC_EVAL_MODE_NO_ACID as mode leaves out the frame update of the nodes at the end.
int lbcEvalFemRun(int lbcId, int mode, int dynamicFlag, float* evaluationArgument) {
  int evaluated = 0;
  int st = DbLbcGetEvaluated(lbcId, &evaluated);
  if (st != 0) {
    LbcReportCallStatus("DbLbcGetEvaluated", kLbcEvalFemCaller, st, 0);
    return st;
  }
  if (evaluated == 1) return 0;
  LbcEvalHeader h;
  if ((st = LbcEvalReadHeader(lbcId, kLbcEvalFemCaller, &h)) != 0) return st;
  const int regions = h.regionCount;
  if (regions == 0) return 0;
  int hasVariables = 0;
  // Both cases return st, so a load/BC without variables ends with 0 and is not marked as
  // evaluated.
  if ((st = LbcEvalVariablesAndRegions(kLbcEvalFemCaller, &h, &hasVariables)) != 0 || !hasVariables) return st;
  if (regions > 1 && (st = LbcCheck2AppEval(lbcId)) != 0) return st;

  // Input data, read at once; rows of total values discard the stored
  // evaluation.
  LbcEvalVariables vars;
  // Without rows one zeroed slot remains, which keeps the array pointers usable. Its evaluation
  // flag of 0 yields no value block, so valued stays 0 while the locations are still found and
  // stored.
  vars.resize(h.rowCount > 0 ? h.rowCount : 1);
  if (h.rowCount == 0) vars.count = 1;
  bool totals = false;
  if (h.rowCount > 0) {
    if ((st = lbcEvalFemReadRows(lbcId, vars)) != 0) return st;
    for (int v = 0; v < vars.count; ++v)
      if (vars.evalFlags[v] == kLbcEvalFemTotalFlag) totals = true;
    // A total is divided by the measure of the whole region, so the fetch below must find every
    // entity again. If a part of measure 4 stayed stored and only a part of 6 were fetched, a
    // total of 30 would give 5 instead of 3.
    if (totals) DbDeleteLbcFemRegionByLbc(lbcId);
  }

  // Values of evaluation flag 2 follow the geometry their entities were
  // found on.
  bool byGeometry = false;
  for (int v = 0; v < vars.count && h.rowCount > 0; ++v) byGeometry = byGeometry || vars.evalFlags[v] == 2;
  LbcUnevalGeometry found[2];

  // The FEM entities of each region not yet stored, region after region.
  LbcEvalEntityBlock ent;
  LbcEvalFemProgress progress;
  // These arrays, like frames and found, have two slots, so the region loops rely on a region
  // count of 1 or 2.
  int counts[2] = {0, 0}, targets[2] = {0, 0}, geoTypes[2] = {0, 0};
  int announced = 0, total = 0, before = 0;
  for (int j = 0; j < regions; ++j) {
    int pairs = 0, geo[LBC_MAX_TYPE_PAIRS], fem[LBC_MAX_TYPE_PAIRS];
    if ((st = LbcValidAppRegDbTypes(lbcId, h.typeId, h.category, h.targetDims[0], h.regionIds[j], &pairs, geo, fem)) !=
        0)
      return st;
    int count = 0;
    if ((st = LbcAppRegionEvalInfo(lbcId, h.regionIds[j], &count, &targets[j], &geoTypes[j])) != 0) return st;
    announced += count;
    if (count > kLbcEvalFemProgressEntities) progress.start(h.name);
    // A region without entities keeps a count of 0, which the later loops skip or pass over
    // without moving their offsets.
    if (count == 0) continue;
    // The announced count only sizes the arrays; the number actually fetched replaces it below.
    counts[j] = count;
    if ((st = LbcFemGrowEntityArrays(j, 0, targets[j], counts, &total, &before, &ent.block, ent.arrays, &ent.eight)) !=
        0)
      return st;
    int fetched = 0;
    if ((st = LbcFetchUnevaluated(lbcId, h.regionIds[j], h.allFem[j], targets[j], count, &fetched,
                                  ent.arrays[LBC_FEM_ENT_IDS] + before, ent.arrays[LBC_FEM_ENT_SUBIDS] + before,
                                  ent.arrays[LBC_FEM_ENT_TOPOLOGIES] + before, byGeometry ? &found[j] : nullptr)) != 0)
      return st;
    // Unused room is given back so that the next region follows without a gap: with 10 announced
    // and 7 fetched in the first region, total becomes 7.
    counts[j] = fetched;
    total = before + fetched;
  }
  if (total == 0) {
    // Entities were announced but none were left to fetch, so the stored evaluation is complete
    // and only the mark is missing.
    if (announced > 0) {
      if ((st = DbLbcSetEvaluated(lbcId, 1)) != 0) LbcReportCallStatus("DbLbcSetEvaluated", kLbcEvalFemCaller, st, 0);
      return st;
    }
    // No region announced an entity: stored FEM regions are removed and the mark stays unset, so a
    // later run looks again.
    DbDeleteLbcFemRegionByLbc(lbcId);
    return 0;
  }
  progress.at(33);
  // Taken only after the last region, because the growing step is handed the array pointers and
  // may replace them.
  int* types = ent.arrays[LBC_FEM_ENT_TYPES];
  int* ids = ent.arrays[LBC_FEM_ENT_IDS];
  int* subIds = ent.arrays[LBC_FEM_ENT_SUBIDS];
  int* topologies = ent.arrays[LBC_FEM_ENT_TOPOLOGIES];
  int* locationCounts = ent.arrays[LBC_FEM_ENT_LOCCOUNTS];

  // Both regions start with the load/BC's frame and the check may give each its own; from here on
  // frames[j] counts, not h.frameId.
  int frames[2] = {h.frameId, h.frameId};
  if (h.rowCount > 0 && LbcLocalCidCheck(h.typeId, h.category, h.targetDims[0], vars.count, vars.ids.data(), regions,
                                         h.frameId, frames) != 0)
    return -1;

  // Locations per entity: one for element values, else up to the most
  // nodes of the elements reached.
  int maxNodes = 1;
  if (h.category != 2) {
    int at = 0;
    for (int j = 0; j < regions; at += counts[j], ++j) {
      // A node needs one location and has no element topology to look up, so such a region leaves
      // maxNodes alone.
      if (targets[j] == LBC_ENTITY_NODE || counts[j] == 0) continue;
      int m = 0;
      if (LBC_ETOP_LIST_MAX_NODES(&counts[j], topologies + at, &m) != 0) return -1;
      if (m > maxNodes) maxNodes = m;
    }
  }
  // An upper bound, since the real location counts are known only after LBC_FEM_LOCS: 100 entities
  // with up to 8 nodes reserve 800 locations, or 2400 coordinate words.
  const size_t room = static_cast<size_t>(total) * maxNodes;
  std::vector<float> coords(3 * room), vectors(3 * room), derivatives(9 * room);
  std::vector<int> positions(room, 0), locationNodes(room, 0), subCodes(total, 0);
  std::vector<float> natural(total, 0.0f);

  int normalFlag = 0;
  if ((st = LbcNormalDirFlagCheck(lbcId, &normalFlag)) != 0) {
    LbcReportCallStatus("LbcNormalDirFlagCheck", kLbcEvalFemCaller, st, 0);
    return st;
  }
  // Type 154 is carried as 1154 through the location and value steps. The change must precede the
  // sub-entity codes, which are derived from the types, and is undone before measuring and
  // storing.
  if (normalFlag)
    for (int i = 0; i < total; ++i)
      if (types[i] == 154) types[i] = 1154;
  LBC_FACE_EDGE_TYPE_CODES(&total, types, subCodes.data());
  // The face or edge number of each entity picks its row of a field defined on
  // element faces and edges.
  for (int i = 0; i < total; ++i) natural[i] = static_cast<float>(subIds[i]);

  int locations = 0;
  {
    int at = 0;
    const int zero = 0;
    for (int j = 0; j < regions; at += counts[j], ++j) {
      if (counts[j] == 0) continue;
      // Entity arrays are offset by at and location arrays by locations. If the first region has 3
      // entities of 4 locations each, the second writes its coordinates from word 36.
      if (LBC_FEM_LOCS(&h.category, &frames[j], &counts[j], types + at, ids + at, subIds + at, locationCounts + at,
                       coords.data() + 3L * locations, vectors.data() + 3L * locations, positions.data() + locations,
                       locationNodes.data() + locations, derivatives.data() + 9L * locations, &zero) != 0)
        return -1;
      // The call above fills locationCounts, so the location offset can advance only after it.
      for (int i = at; i < at + counts[j]; ++i) locations += locationCounts[i];
    }
  }
  // Ends with 0 but without the mark, since nothing has been stored.
  if (locations == 0) return 0;
  progress.at(50);

  // Null components of the variables that may leave components out.
  for (int v = 0; v < vars.count && h.rowCount > 0; ++v) {
    int nullVector = 0;
    DbGetLbcVarDisplayDefn(h.typeId, h.category, h.targetDims[0], vars.ids[v], nullptr, nullptr, &nullVector, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Variables that may not leave out components keep flags of 0, even where a real holds the
    // null value.
    if (nullVector) LBC_NULL_COMPONENT_FLAGS(&vars.reals[3 * v], &vars.componentFlags[3 * v]);
  }
  int dynamicCount = 0;
  if (dynamicFlag) {
    for (int v = 0; v < vars.count; ++v) {
      // The first component decides for the whole row whether its dynamic field is considered.
      if (vars.dynFields[3 * v] <= 0) continue;
      int object = 0, method = 0;
      if ((st = DbFGetFieldObjMth(vars.dynFields[3 * v], &object, &method)) != 0) {
        LbcReportCallStatus("DbFGetFieldObjMth", kLbcEvalFemCaller, st, 0);
        return st;
      }
      if (method == 3) {
        // Has to happen before valued is counted, because a row whose flag was 0 gains a value
        // block here.
        vars.evalFlags[v] = 1;
        vars.dynamicFieldFlags[v] = 1;
        ++dynamicCount;
      }
    }
  }

  int valued = 0;
  for (int v = 0; v < vars.count; ++v) valued += vars.evalFlags[v] != 0;
  // One block of 3 * locations reals per variable with a nonzero flag, in variable order. With 10
  // locations and flags 1, 0, 2 there are 60 reals, and the third variable's block starts at 30.
  std::vector<float> values(3 * static_cast<size_t>(locations) * valued, 0.0f);
  const int unused = 0;
  if (valued > 0) {
    if (LBC_EVAL_VAR_VALUES(&vars.count, vars.vectorFlags.data(), &unused, vars.componentFlags.data(),
                            vars.fields.data(), vars.reals.data(), vars.evalFlags.data(), &unused, &regions, counts,
                            locationCounts, types, ids, natural.data(), subCodes.data(), evaluationArgument,
                            coords.data(), positions.data(), values.data()) != 0)
      return -1;
    if (dynamicCount > 0) {
      // Dynamic values of the dynamic variables; a component without a
      // dynamic field keeps its static value.
      std::vector<float> scale(3 * static_cast<size_t>(locations) * dynamicCount, 0.0f);
      // The second evaluation takes the dynamic fields as its fields and 1 as each constant, so
      // its result is a bare factor for the static values.
      std::vector<float> ones(3 * static_cast<size_t>(vars.count), 1.0f);
      std::vector<int> flags(3 * static_cast<size_t>(vars.count), 0);
      if (LBC_EVAL_VAR_VALUES(&vars.count, vars.vectorFlags.data(), &unused, flags.data(), vars.dynFields.data(),
                              ones.data(), vars.dynamicFieldFlags.data(), &unused, &regions, counts, locationCounts,
                              types, ids, natural.data(), subCodes.data(), evaluationArgument, coords.data(),
                              positions.data(), scale.data()) != 0)
        return -1;
      const size_t blockLength = 3 * static_cast<size_t>(locations);
      // block counts the variables with values and dyn only the dynamic ones among them. If two
      // variables have values and only the second is dynamic, block 1 is multiplied by factor
      // block 0.
      for (int v = 0, block = 0, dyn = 0; v < vars.count; ++v) {
        if (!vars.evalFlags[v]) continue;
        if (vars.dynamicFieldFlags[v]) {
          float* out = values.data() + blockLength * block;
          const float* by = scale.data() + blockLength * dyn++;
          // A null on either side leaves the value untouched, because multiplying the null marker
          // would turn it into an ordinary number.
          for (size_t i = 0; i < blockLength; ++i)
            if (!UtlIsNullReal(out[i]) && !UtlIsNullReal(by[i])) out[i] *= by[i];
        }
        ++block;
      }
    }
  }

  std::vector<int> regionLocations(static_cast<size_t>(regions), 0);
  for (int j = 0, at = 0; j < regions; at += counts[j], ++j)
    for (int i = at; i < at + counts[j]; ++i) regionLocations[static_cast<size_t>(j)] += locationCounts[i];

  // Regions on geometry without a frame of their own: the geometry's frames
  // and directions at the locations orient the values of evaluation flag 2
  // (FEM items keep the element's own frame and normal).
  if (byGeometry && announced > 0 && valued > 0) {
    // Holds only variables with a value block, so that entry b of each list belongs to block b of
    // values.
    std::vector<int> localFlags, kinds, flagged;
    for (int v = 0; v < vars.count; ++v) {
      if (!vars.evalFlags[v]) continue;
      localFlags.push_back(vars.vectorFlags[v]);
      kinds.push_back(vars.evalFlags[v]);
      flagged.push_back(vars.evalFlags[v] == 2 ? 1 : 0);
    }
    for (int j = 0, at = 0, first = 0; j < regions;
         at += counts[j], first += regionLocations[static_cast<size_t>(j)], ++j) {
      // at is the region's first entity and first its first location. The two drift apart as soon
      // as an entity has other than one location, so both are carried along.
      const LbcGeoRegionSlice slice{lbcId,
                                    h.regionIds[j],
                                    h.category,
                                    targets[j],
                                    geoTypes[j],
                                    frames[j],
                                    counts[j],
                                    ids + at,
                                    subIds + at,
                                    locationCounts + at,
                                    &found[j],
                                    first,
                                    regionLocations[static_cast<size_t>(j)]};
      if ((st = LbcOrientGeometricValues(slice, valued, localFlags.data(), kinds.data(), flagged.data(), locations,
                                         coords.data(), vectors.data(), derivatives.data(), values.data(),
                                         kLbcEvalFemCaller)) != 0)
        return st;
    }
  }

  // Measuring and storing below take the types as they were fetched.
  for (int i = 0; i < total; ++i)
    if (types[i] == 1154) types[i] = 154;

  // Total values are spread over the measure of their region: each
  // non-null component at the region's locations is divided by it.
  if (totals && valued > 0) {
    // A measure of 1 leaves the values as they are and stands for regions that are empty or were
    // not measured.
    std::vector<float> measures(static_cast<size_t>(regions), 1.0f);
    std::vector<int> firstLocation(static_cast<size_t>(regions) + 1, 0);
    for (int j = 0, at = 0; j < regions; at += counts[j], ++j) {
      int n = 0;
      for (int i = at; i < at + counts[j]; ++i) n += locationCounts[i];
      // Running sums that bound each region's locations: regions with 12 and 8 locations give 0,
      // 12, 20, so the second covers 12 to 19.
      firstLocation[static_cast<size_t>(j) + 1] = firstLocation[static_cast<size_t>(j)] + n;
    }
    for (int j = 0, at = 0; j < regions; at += counts[j], ++j) {
      if (counts[j] == 0) continue;
      float measure = 0.0f;
      st = LbcEntityMeasures(counts[j], types + at, ids + at, subIds + at, &measure);
      if (st == kLbcEvalFemUnitMeasures) break;
      if (st != 0) return st;
      // A measure of zero keeps the default of 1, which also rules out a division by zero below.
      if (measure > 0.0f) measures[static_cast<size_t>(j)] = measure;
    }
    for (int v = 0, block = 0; v < vars.count; ++v) {
      if (!vars.evalFlags[v]) continue;
      // The block number advances for each variable with values, before those without totals are
      // skipped; otherwise later variables would read the wrong block.
      float* out = values.data() + 3 * static_cast<size_t>(locations) * block++;
      if (vars.evalFlags[v] != kLbcEvalFemTotalFlag) continue;
      for (int j = 0; j < regions; ++j)
        for (int l = firstLocation[static_cast<size_t>(j)]; l < firstLocation[static_cast<size_t>(j) + 1]; ++l)
          for (int k = 0; k < 3; ++k) {
            float& value = out[3 * static_cast<size_t>(l) + k];
            // A total of 50 on a region of measure 10 becomes 5 at each of its locations, while
            // null components stay null.
            if (!UtlIsNullReal(value)) value /= measures[static_cast<size_t>(j)];
          }
    }
  }
  progress.at(75);
  // A dynamic load/BC stores dynamic rows (mode 1) that carry the dynamic
  // field of each component, for the readers to evaluate at the values of
  // their independent variables; a field the evaluation applied above is
  // not stored again.
  const int modeRecord[2] = {h.dynamicFlag != 0 ? 1 : 0, 0};
  // A copy, so that clearing the fields already applied changes only what is stored.
  std::vector<int> rowFields(vars.dynFields);
  for (int v = 0; v < vars.count; ++v)
    if (vars.dynamicFieldFlags[v])
      for (int k = 0; k < 3; ++k) rowFields[3 * static_cast<size_t>(v) + k] = 0;
  if (LBC_FEM_REGION(&lbcId, nullptr, modeRecord, &regions, h.regionIds, counts, locationCounts, types, ids, subIds,
                     positions.data(), &vars.count, vars.ids.data(), vars.vectorFlags.data(), nullptr, nullptr, nullptr,
                     values.data(), rowFields.data(), vars.evalFlags.data(), nullptr, &valued) != 0)
    return -1;
  // Set only once storing has succeeded, so a run that failed earlier is not skipped the next
  // time.
  if ((st = DbLbcSetEvaluated(lbcId, 1)) != 0) {
    LbcReportCallStatus("DbLbcSetEvaluated", kLbcEvalFemCaller, st, 0);
    return st;
  }

  // Nodes of a nodal load/BC in a frame take that frame as analysis frame.
  if (mode != LBC_EVAL_MODE_NO_ACID && h.category == 1 && h.frameId != -1) {
    int vectorShown = 0;
    if (lbcDisplTypeCheck(h.typeId, 1, h.targetDims[0], &vectorShown) != 0) return -1;
    // Starts at 1, the code for which no node is changed; the default is asked for only when a
    // vector is shown.
    int analysisCode = 1;
    if (vectorShown == 1 && (st = DbFGetDefaultAnalysisCodeId(&analysisCode)) != 0) {
      LbcReportCallStatus("DbFGetDefaultAnalysisCodeId", kLbcEvalFemCaller, st, 0);
      return st;
    }
    if (vectorShown == 1 && analysisCode != 1) {
      // Only entities of this run that are nodes themselves are collected, not the nodes of
      // elements, faces or edges.
      std::vector<int> nodes;
      for (int i = 0; i < total; ++i)
        if (types[i] == LBC_ENTITY_NODE) nodes.push_back(ids[i]);
      const int n = static_cast<int>(nodes.size());
      if (n > 0 &&
          LBC_UPDATE_NODE_ACID(&n, nodes.data(), &h.frameId, h.name, static_cast<int>(std::strlen(h.name))) != 0)
        return -1;
    }
  }
  return 0;
}

}  // namespace

// Turns a failed allocation anywhere in the run into a shown message and a status. By then
// unwinding has freed the entity block and ended the progress display.
int LbcEvalFemLbc(int lbcId, int mode, int dynamicFlag, float* evaluationArgument) {
  try {
    return lbcEvalFemRun(lbcId, mode, dynamicFlag, evaluationArgument);
  } catch (const std::bad_alloc&) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return LBC_STS_NO_MEMORY;
  }
}

// Returns the hooks that were set before, so that a caller can put them back after its own
// evaluation.
LbcEvalProgressHooks LbcEvalSetProgressHooks(const LbcEvalProgressHooks& hooks) {
  const LbcEvalProgressHooks previous = lbcEvalFemProgressHooks;
  lbcEvalFemProgressHooks = hooks;
  return previous;
}

// Evaluates without dynamic factors; the argument of 0 only gives the call a valid address.
int LbcEvalFemLbcDefault(int lbcId) {
  float argument = 0.0f;
  return LbcEvalFemLbc(lbcId, 0, 0, &argument);
}

// Sets the result to 1 when a component of an input row uses a field of method 2 or 5, else 0. A
// failed database call returns -1 and leaves the result at 0.
int LbcUsesSlowField(const DbLbcRecord* lbc, int* result) {
  *result = 0;
  int st = DbGetAllLbcInputData(lbc->id);
  if (st != 0 && st != kLbcEvalFemDataEnd) {
    LbcReportCallStatus("DbGetAllLbcInputData", "LbcUsesSlowField", st, 0);
    return -1;
  }
  // The field ids are collected first, so the walk through the rows is finished before other
  // database calls are made.
  std::vector<int> fields;
  while (DbLbcDataRecord* row = DbGetNextLbcData())
    for (int k = 0; k < 3; ++k)
      if (row->fieldId[k] > 0) fields.push_back(row->fieldId[k]);
  for (int field : fields) {
    int object = 0, method = 0;
    if ((st = DbFGetFieldObjMth(field, &object, &method)) != 0) {
      LbcReportCallStatus("DbFGetFieldObjMth", "LbcUsesSlowField", st, 0);
      return -1;
    }
    if (method == 2 || method == 5) {
      *result = 1;
      return 0;
    }
  }
  return 0;
}

// Answers yes as -1, not as 1 like LbcUsesSlowField. Only categories 2 and 3 can need normals:
// either a scalar variable acts along a normal direction, or there is a vector variable and the
// load/BC has no frame.
int LbcRequiresElemNormals(const DbLbcRecord* lbc, int* result) {
  *result = 0;
  if (lbc->category != 2 && lbc->category != 3) return 0;
  int regions = 0;
  int st = DbGetNumAppRegions(lbc->lbcTypeId, &regions);
  if (st != 0) {
    LbcReportCallStatus("DbGetNumAppRegions", "LbcRequiresElemNormals", st, 0);
    return -1;
  }
  if ((st = DbGetAllLbcInputData(lbc->id)) != 0 && st != kLbcEvalFemDataEnd) {
    LbcReportCallStatus("DbGetAllLbcInputData", "LbcRequiresElemNormals", st, 0);
    return -1;
  }
  std::vector<int> variables;
  while (DbLbcDataRecord* row = DbGetNextLbcData()) variables.push_back(row->lbcVariableId);
  // Vectors are only counted here, since their answer depends on the frame tested after the loop;
  // a fitting scalar answers at once.
  int vectors = 0;
  for (int variable : variables) {
    int scalarOrVector = 0, normalDir = 0, symbols[3] = {0, 0, 0};
    DbGetLbcVarDisplayDefn(lbc->lbcTypeId, lbc->category, lbc->targetElemDim[0], variable, nullptr, &scalarOrVector,
                           nullptr, &normalDir, symbols, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (scalarOrVector) {
      ++vectors;
      continue;
    }
    // At most two symbols are looked at, and the second only if the type has a second region.
    for (int k = 0; k < 2 && k < regions; ++k)
      if (symbols[k] >= 1 && symbols[k] <= 9 && normalDir != 0) {
        *result = -1;
        return 0;
      }
  }
  if (lbc->cFrameId == -1 && vectors > 0) *result = -1;
  return 0;
}

// Adds up the measures of the entities; none at all gives 0 with status 0. On a failure the total
// holds the sum so far, so it is usable only with status 0.
int LbcEntityMeasures(int count, const int* types, const int* ids, const int* subIds, float* total) {
  *total = 0.0f;
  int first = 0;
  for (int i = 0; i < count; ++i) {
    int dimension = 0;
    if (int st = FemElemMeasureDimension(types[i], ids[i], &dimension)) return st;
    if (dimension < 1 || dimension > 3) return LBC_STS_MEASURE_NO_DIMENSION;
    // The first entity fixes the dimension for the rest, because measures of different dimensions,
    // such as lengths and areas, have no meaningful sum.
    if (i == 0) first = dimension;
    if (dimension != first) return LBC_STS_MEASURE_MIXED_DIMENSIONS;
    double measure = 0.0;
    if (int st = FemElemMeasure(types[i], ids[i], subIds[i], &measure)) return st;
    *total += static_cast<float>(measure);
  }
  return 0;
}

// Works on one region's part of the value blocks and changes nothing when the region has a frame
// of its own, a geometry type of 0 or 1, or no entities or locations. Called region by region
// before totals are divided.
int LbcOrientGeometricValues(const LbcGeoRegionSlice& r, int variableCount, const int* localFrameFlags,
                             const int* evalFlags, const int* oriented, int locations, const float* coords,
                             const float* normals, const float* derivatives, float* values, const char* caller) {
  if (r.geoType == 0 || r.geoType == 1 || r.entityCount == 0 || r.frame != -1 || r.locationCount == 0) return 0;
  const size_t from = static_cast<size_t>(r.firstLocation), n = static_cast<size_t>(r.locationCount);
  int allGeo = 0;
  if (int st = DbIsLbcAppRegionAllGeo(r.lbcId, r.appRegionId, &allGeo)) {
    LbcReportCallStatus("DbIsLbcAppRegionAllGeo", caller, st, 0);
    return st;
  }
  // Locations on FEM items keep their own frames and normals.
  std::vector<float> frames(9 * n, 0.0f), directions(3 * n, 0.0f);
  if (!allGeo) {
    std::copy_n(derivatives + 9 * from, 9 * n, frames.begin());
    std::copy_n(normals + 3 * from, 3 * n, directions.begin());
  }
  const LbcUnevalGeometry& g = *r.found;
  // The fetch must have recorded a geometry for each entity, because the ids are read in step with
  // the entity arrays.
  if (g.geometryIds.size() < static_cast<size_t>(r.entityCount)) return -1;
  const int mode[2] = {r.category == 2 ? 2 : 1, 0};
  if (LBC_UNEVAL_GET_LOCS(mode, &r.targetType, &r.entityCount, nullptr, r.ids, r.subIds, g.nodeCounts.data(),
                          g.nodeIds.data(), r.locationCounts, coords + 3 * from, &r.geoType, g.geometryIds.data(),
                          g.subGeometryIds.data(), frames.data(), directions.data()) != 0)
    return -1;
  // Frames and directions start at the region's first location, but values is passed whole, as its
  // blocks span all regions. With 20 locations in all and a region starting at 12, its part of the
  // second block begins at word 3 * (20 + 12) = 96.
  return LbcGeoElemTransOffSet(variableCount, localFrameFlags, evalFlags, oriented, r.locationCount, r.category,
                               r.targetType, directions.data(), frames.data(), normals + 3 * from,
                               derivatives + 9 * from, values, r.firstLocation, locations);
}
