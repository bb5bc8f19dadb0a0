// Group marker tables in their four modes.
#include "loadsbcs/graphics/LbcGroupMTable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <unordered_map>

#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcvarquery.h"
#include "db/fa/lbc/marker.h"
#include "db/fa/lc/dblcquery.h"
#include "db/pref/dbpref.h"
#include "fields/eval/fldeval.h"
#include "loadsbcs/femeval/LbcEvalFemUtl.h"
#include "loadsbcs/femeval/LbcFemLocs.h"
#include "loadsbcs/graphics/LbcDisplayCache.h"
#include "loadsbcs/graphics/LbcResolveMTable.h"
#include "loadsbcs/graphics/LbeResolveMTable.h"
#include "loadsbcs/graphics/MarkerPagedArray.h"
#include "loadsbcs/util/LbcReport.h"
#include "pref/env/env_pref.h"
#include "utilities/hash/hash.h"

namespace {

// The helpers report under this name too, so messages from them point to the table creation and
// not to the helper.
constexpr const char* kGmtCaller = "LbcCreateGrpMTable";
constexpr int kGmtMaxLocations = 64;
constexpr int kGmtMsgFactorField = 26004005;
constexpr int kGmtFieldOutOfRange = 30001404;
// Upper limit of records handed to one DbAddMarkers call.
constexpr int kGmtChunk = 1024;
// Ends the row walk, and is also what the row count and the start of the walk answer for a load/BC
// without input data.
constexpr int kGmtDataEnd = 13000006;

// One input-data row of the walk started by DbGetAllLbcInputData.
struct GmtInputRow {
  int variableId = 0, dataType = 0, sv = 0, dynamic = 0, evalFlag = 0, integer = 0, appRegion[3] = {0, 0, 0}, node = 0;
  char text[DB_LBC_CHAR_VALUE_BYTES + 1] = {};
  float reals[3] = {0, 0, 0};
  int fields[3] = {0, 0, 0}, dynFields[3] = {0, 0, 0};
};
// The walk has no handle: it continues whatever DbGetAllLbcInputData started last, so walks of two
// load/BCs cannot be interleaved.
int gmtNextRow(GmtInputRow& r) {
  return DbGetNextLbcInputData(&r.variableId, &r.dataType, &r.sv, &r.dynamic, &r.evalFlag, &r.integer, r.text, r.reals,
                               r.fields, r.dynFields, r.appRegion, &r.node);
}

// Load-case factors of every input-data row: (load/BC, variable) keyed
// entries with the field of the first component and three factors.
int gmtBuildFactors(int n, const int* lbcIds, int rowTotal, float* evaluationArgument, HashUnique** table) {
  if (HashUniqueCreate(6, 2, std::max(rowTotal, 1), table) != 0) {
    *table = nullptr;
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  for (int i = 0; i < n; ++i) {
    if (DbGetAllLbcInputData(lbcIds[i]) != 0) continue;
    for (;;) {
      GmtInputRow row;
      const int st = gmtNextRow(row);
      const int sv = row.sv, variableId = row.variableId;
      int* fields = row.fields;
      if (st == kGmtDataEnd) break;
      if (st != 0) {
        LbcReportCallStatus("DbGetNextLbcInputData", kGmtCaller, st, lbcIds[i]);
        return -1;
      }
      float factors[3] = {1.0f, 1.0f, 1.0f};
      for (int k = 0; k < 3; ++k) {
        // A scalar row has one factor, which is copied to the other two components. A field value
        // of 2.5 gives {2.5, 2.5, 2.5}; a vector row with a field in its first component only
        // gives {2.5, 1, 1}.
        if (k >= 1 && sv == 0) {
          factors[1] = factors[2] = factors[0];
          break;
        }
        // A component without a field keeps factor 1.
        if (fields[k] <= 0) continue;
        char name[64] = {};
        int object = 0, defnType = 0;
        if (DbFGetFieldObjMth(fields[k], &object, &defnType) != 0) {
          DbFGetFieldName(fields[k], name, &object);
          LbcShowMessage(kGmtMsgFactorField, fields[k], name, 4);
          return -1;
        }
        // Fields of definition type 3 are not evaluated here and leave the factor at 1.
        if (defnType == 3) continue;
        const int one = 1;
        float value = 1.0f;
        const int es = DbFGetFieldValuesF(&fields[k], &one, &one, &one, evaluationArgument, &value);
        if (es != 0) {
          DbFGetFieldName(fields[k], name, &object);
          // An argument outside the field's range is reported but does not stop the display; the
          // factor becomes 1. Other evaluation errors end the build.
          if (es == kGmtFieldOutOfRange) {
            LbcShowMessage(kGmtMsgFactorField, fields[k], name, 2);
            value = 1.0f;
          } else {
            LbcShowMessage(kGmtMsgFactorField, fields[k], name, 4);
            return -1;
          }
        }
        factors[k] = value;
      }
      // The table stores ints, so the factors go in as bit patterns and have to be read back with
      // bit_cast, not by conversion: 1.0f is stored as 1065353216.
      int tuple[6] = {lbcIds[i],
                      variableId,
                      fields[0],
                      std::bit_cast<int>(factors[0]),
                      std::bit_cast<int>(factors[1]),
                      std::bit_cast<int>(factors[2])};
      if (HashUniqueAdd(*table, tuple) < 0) {
        LbcShowMessage(LBC_STS_NO_MEMORY, 0);
        return -1;
      }
    }
  }
  return 0;
}

// Writes the stored records of one group into the table.
int gmtWriteTable(MarkerPagedArray& array, int count, int* tableId) {
  std::vector<DbMarkerEntityRecord> chunk;
  chunk.reserve(kGmtChunk);
  int at = 0;
  // Creation hands over one record and the loop adds the rest. 2500 records for a new table go as
  // 1, 1024, 1024 and 451. With count 0 no table is created and the id stays 0.
  if (*tableId == 0 && count > 0) {
    const DbMarkerEntityRecord first = LbcMarkerEntityForDb(*array.at(0));
    if (int st = DbCreateMarkerTable(LBC_VECTORS_TABLE, 1, &first, tableId)) {
      LbcReportCallStatus("DbCreateMarkerTable", kGmtCaller, st, 0);
      return -1;
    }
    at = 1;
  }
  while (at < count) {
    chunk.clear();
    for (; at < count && static_cast<int>(chunk.size()) < kGmtChunk; ++at)
      chunk.push_back(LbcMarkerEntityForDb(*array.at(at)));
    if (int st = DbAddMarkers(*tableId, static_cast<int>(chunk.size()), chunk.data())) {
      LbcReportCallStatus("DbAddMarkers", kGmtCaller, st, *tableId);
      return -1;
    }
  }
  return 0;
}

// Records kept for the caller: the location id over the label, the record's
// location replaced by the normal (frame -1) or zeros.
int gmtFinishRecords(int mode, int total, MarkerPagedArray& array, const std::vector<LbcVarAttr>& attrs,
                     int loadCaseType, const std::vector<int>& factorFields, int n) {
  LbcLocationTypes locationTypes;
  for (int i = 0; i < total; ++i) {
    MarkerEntityRecord* r = array.at(i);
    if (!r) return -1;
    // In mode 4 the bytes at offset 52 receive the normal direction flag of the record's variable,
    // or 1 when the attribute table has no entry for it.
    if (mode == 4 && !attrs.empty()) {
      const LbcVarAttr* a =
          LbcFindVarAttr(attrs.data(), static_cast<int>(attrs.size()), r->lbcId, r->conflictResolution[1]);
      const std::int32_t flag = a ? a->normalDirFlag : 1;
      std::memcpy(reinterpret_cast<char*>(r) + 52, &flag, sizeof flag);
    }
    // factorFields is read with the record's own index, so the resolvers must keep it in step with
    // the records over all groups. Without a load case of type 2 the entry is 0.
    if (mode == 3 && n >= 1)
      r->faType = (loadCaseType == 2 && static_cast<std::size_t>(i) < factorFields.size())
                      ? factorFields[static_cast<std::size_t>(i)]
                      : 0;
    // The plain type 154 must become 1154 for load/BCs acting along the normal before the
    // locations are computed.
    int type = locationTypes.typeOf(r->lbcId, r->entityType);
    const int category = r->conflictResolution[2];
    const int frame = r->cFrame;
    const int one = 1;
    const int zero = 0;
    int count = 0;
    float coords[3 * kGmtMaxLocations], vectors[3 * kGmtMaxLocations], derivatives[9 * kGmtMaxLocations];
    int positions[kGmtMaxLocations], nodeIds[kGmtMaxLocations];
    // Computes the entity's locations again to get their normals and node ids, which are not taken
    // from the record.
    if (LBC_FEM_LOCS(&category, &frame, &one, &type, &r->entityId, &r->entitySubId, &count, coords, vectors, positions,
                     nodeIds, derivatives, &zero) != 0)
      return -1;
    count = std::min(count, kGmtMaxLocations);
    for (int p = 0; p < count; ++p) {
      std::int32_t locationId = 0;
      // With several locations in category 3 the record belongs to one of them, found by exact
      // comparison of the coordinates. This relies on the locations being computed the same way as
      // when the record was made; a tolerance is not applied. In the other cases the location id
      // is 0.
      if (count > 1 && category == 3) {
        if (coords[3 * p] != r->location[0] || coords[3 * p + 1] != r->location[1] ||
            coords[3 * p + 2] != r->location[2])
          continue;
        locationId = nodeIds[p];
      }
      std::memcpy(reinterpret_cast<char*>(r) + 48, &locationId, sizeof locationId);
      // Overwrites the coordinates, so the comparison above has to come first. Frames other than
      // -1 store zeros because they have no normal to pass on.
      for (int k = 0; k < 3; ++k) r->location[k] = frame == -1 ? vectors[3 * p + k] : 0.0f;
    }
  }
  return array.flush() ? 0 : -1;
}

}  // namespace

// Type 154 with a normal direction flag gives 1154, without it 154; other types pass through with
// no look-up. The flag is remembered per load/BC, including the 0 used when the check fails, so
// the check runs once per load/BC and object.
int LbcLocationTypes::typeOf(int lbcId, int entityType) {
  if (entityType != 154) return entityType;
  auto it = normalDir_.find(lbcId);
  if (it == normalDir_.end()) {
    int flag = 0;
    if (LbcNormalDirFlagCheck(lbcId, &flag) != 0) flag = 0;
    it = normalDir_.emplace(lbcId, flag).first;
  }
  return it->second ? 1154 : entityType;
}

// Read on the first call and kept for the life of the process, so a later change of the preference
// has no effect. A preference that cannot be read counts as on.
int LbcUseLbcByEntityPref() {
  static const int cached = [] {
    int value = 0;
    if (EnvPrefGetLogical("LbcUseLbcByEntity", &value) != 0) return 1;
    return value != 0 ? 1 : 0;
  }();
  return cached;
}

// Decides for the whole group held in the display cache: one object that does not qualify sends
// the group to the general path. The cache must be filled before, and an empty one answers false.
bool LbcGroupUsesFemEntities(int forceFem) {
  if (LbcUseLbcByEntityPref() == 0) return false;
  LbcDisplayObject* object = LbcDisplayCacheFirst();
  if (!object) return false;
  for (; object; object = LbcDisplayCacheNext()) {
    const int c0 = object->regionEntityCount(0);
    const int c1 = object->regionEntityCount(1);
    // Rejects objects without input rows, with time fields, or with entities in both of the first
    // two regions.
    if (object->placeholder() || object->rowCount() <= 0 || object->anyTimeField() || (c0 > 0 && c1 > 0)) return false;
    const DbLbcRecord& lbc = object->lbc();
    // A region with entities must consist of FEM entities, unless forceFem is set. An empty region
    // is not tested.
    if ((c0 > 0 && lbc.allFem[0] == 0 && forceFem == 0) || (c1 > 0 && lbc.allFem[1] == 0 && forceFem == 0))
      return false;
    for (int i = 0; i < object->rowCount(); ++i) {
      const LbcVarDisplayDefn* defn = object->displayDefn(i);
      // A variable without a display definition counts as not displayed and does not reject the
      // group through the two tests below.
      const int shown = defn ? defn->displayType[0] : 0;
      if (object->rowHasTimeField(i) && shown != 0) return false;
      if (object->dataType(i) == 5 && shown != 0) return false;
      for (int k = 0; k < 2; ++k) {
        const int count = k == 0 ? c0 : c1;
        // The general-field symbols matter just for regions that have entities: with c0 = 4 and c1
        // = 0, graphSymbol[1] is ignored.
        if (defn && count > 0 && (defn->graphSymbol[k] == 201 || defn->graphSymbol[k] == 202)) return false;
      }
    }
  }
  return true;
}

int LbcBuildVarAttrTable(int n, const int* lbcIds, std::vector<LbcVarAttr>& table) {
  table.clear();
  for (int i = 0; i < n; ++i) {
    DbLbcRecord* record = nullptr;
    if (int st = DbGetLBCStruct(lbcIds[i], &record); st != 0 || !record) {
      LbcReportCallStatus("DbGetLBCStruct", kGmtCaller, st, lbcIds[i]);
      return -1;
    }
    // A copy, so that the look-ups after the row walk do not depend on the database's pointer
    // staying valid.
    const DbLbcRecord lbc = *record;
    if (int st = DbGetAllLbcInputData(lbcIds[i])) {
      if (st == kGmtDataEnd) continue;
      LbcReportCallStatus("DbGetAllLbcInputData", kGmtCaller, st, lbcIds[i]);
      return -1;
    }
    // The variable ids are collected first, so the row walk is over before the display definitions
    // are queried. A variable with two rows gives two entries.
    std::vector<int> variables;
    for (;;) {
      GmtInputRow row;
      const int st = gmtNextRow(row);
      if (st == kGmtDataEnd) break;
      if (st != 0) {
        LbcReportCallStatus("DbGetNextLbcInputData", kGmtCaller, st, lbcIds[i]);
        return -1;
      }
      variables.push_back(row.variableId);
    }
    for (int variableId : variables) {
      // Most of these values are needed just to satisfy the call; the table keeps the conflict
      // resolution and the normal direction flag.
      int databox = 0, sv = 0, nullVector = 0, normalDir = 0, resolve = 1, evalFlag = 0;
      int symbols[3] = {0, 0, 0}, connect[4] = {0, 0, 0, 0}, anchors[3] = {0, 0, 0}, displayTypes[3] = {0, 0, 0};
      if (int st = DbGetLbcVarDisplayDefn(lbc.lbcTypeId, lbc.category, lbc.targetElemDim[0], variableId, &databox, &sv,
                                          &nullVector, &normalDir, symbols, connect, anchors, &resolve, displayTypes,
                                          &evalFlag)) {
        LbcReportCallStatus("DbGetLbcVarDisplayDefn", kGmtCaller, st, variableId);
        return -1;
      }
      table.push_back({lbcIds[i], variableId, resolve, normalDir});
    }
  }
  // Orders by load/BC, then variable: (7, 2), (3, 9), (3, 1) becomes (3, 1), (3, 9), (7, 2).
  std::sort(table.begin(), table.end(), [](const LbcVarAttr& a, const LbcVarAttr& b) {
    return a.lbcId != b.lbcId ? a.lbcId < b.lbcId : a.variableId < b.variableId;
  });
  return 0;
}

// Sets up data common to the groups, then runs each group through the display cache and one of
// three resolvers. Modes 1 and 2 write records to the database group by group; modes 3 and 4
// gather them in array for the caller. lbcIds and the optional arrays are in group order, cut into
// groups by groupSizes.
int LbcCreateGrpMTable(int mode, float scale, int n, int groupCount, const int* groupSizes, const int* lbcIds,
                       const int* precedences, const int* displacementAttributes, const float* scaleFactors,
                       int* markerCounts, int* tableId, int useLoadCase, float* evaluationArgument, int* total,
                       MarkerPagedArray& array) {
  // Mode 2 is left out because it adds to the table that the caller names.
  if (mode == 1 || mode == 3 || mode == 4) *tableId = 0;
  *total = 0;
  if (markerCounts)
    for (int i = 0; i < n; ++i) markerCounts[i] = 0;
  HashUnique* factors = nullptr;
  // Releases what this function holds, including the process-wide cache and the gathered records.
  // Markers that earlier groups have written to the database are not taken back.
  const auto fail = [&]() {
    if (factors) HashUniqueDestroy(factors);
    LbcDisplayCacheFree();
    array.clear();
    return -1;
  };
  // 2. The force-FEM preference; a database without it does not force.
  int forceFem = 0;
  if (int st = DbFGetLogicalPref(LBC_PREF_FORCE_FEM, &forceFem)) {
    if (st != DB_STS_PREF_NOT_FOUND) {
      LbcReportCallStatus("DbFGetPref", kGmtCaller, st, LBC_PREF_FORCE_FEM);
      return fail();
    }
    forceFem = 0;
  }
  // Modes 3 and 4 override the preference.
  if (mode == 3 || mode == 4) forceFem = 1;
  // 3. Input-data rows and the variable-attribute table.
  std::vector<int> rows(static_cast<std::size_t>(std::max(n, 0)), 0);
  int rowTotal = 0;
  for (int i = 0; i < n; ++i) {
    const int st = DbCountLbcData(lbcIds[i], &rows[static_cast<std::size_t>(i)]);
    if (st == kGmtDataEnd) {
      rows[static_cast<std::size_t>(i)] = 0;
    } else if (st != 0) {
      LbcReportCallStatus("DbCountLbcData", kGmtCaller, st, lbcIds[i]);
      return fail();
    }
    rowTotal += rows[static_cast<std::size_t>(i)];
  }
  std::vector<LbcVarAttr> attrs;
  if (rowTotal > 0 && LbcBuildVarAttrTable(n, lbcIds, attrs) != 0) return fail();
  // 4. Load-case factors of a load case of type 2.
  int loadCaseType = 0;
  if (useLoadCase) {
    char name[81] = {};
    if (int st = DbFGetActiveLoadCase(name)) {
      LbcReportCallStatus("DbFGetActiveLoadCase", kGmtCaller, st, 0);
      return fail();
    }
    if (int st = DbFGetLoadCaseType(name, &loadCaseType)) {
      LbcReportCallStatus("DbFGetLoadCaseType", kGmtCaller, st, 0);
      return fail();
    }
    // Switching both values off makes the resolvers work without factors, and gmtFinishRecords
    // enter 0 in place of a factor field.
    if (loadCaseType != 2) {
      useLoadCase = 0;
      loadCaseType = 0;
    } else if (gmtBuildFactors(n, lbcIds, rowTotal, evaluationArgument, &factors) != 0) {
      return fail();
    }
  }
  // 5. Group by group.
  std::vector<int> factorFields;
  // Two separate positions: offset counts the records gathered in modes 3 and 4, first counts the
  // load/BCs passed.
  int offset = 0;
  int first = 0;
  for (int g = 0; g < groupCount; ++g) {
    const int size = groupSizes[g];
    // An empty group, or one reaching beyond n, is skipped, but first still moves on so that later
    // groups keep their place.
    if (size <= 0 || first + size > n) {
      first += std::max(size, 0);
      continue;
    }
    // The cache is process-wide and LbcGroupUsesFemEntities judges whatever it holds, so it must
    // contain this group alone.
    LbcDisplayCacheFree();
    if (LbcDisplayCacheInit() != 0) return fail();
    for (int j = 0; j < size; ++j)
      if (LbcDisplayCacheAdd(lbcIds[first + j], j) != 0) return fail();
    // The group's first load/BC decides on the displacement path for the whole group.
    const LbcDisplayObject* lead = LbcDisplayCacheFind(lbcIds[first]);
    if (!lead) return fail();
    LbcGroupResolveInput in;
    in.mode = mode;
    in.forceFem = forceFem;
    in.n = size;
    in.lbcIds = lbcIds + first;
    // The per-load/BC arrays are shifted by first, so the resolver sees them indexed from 0;
    // arrays that were not given stay null. The attribute and factor tables are passed whole
    // because they are searched by id.
    in.dataRows = rows.data() + first;
    in.precedences = precedences ? precedences + first : nullptr;
    in.scaleFactors = scaleFactors ? scaleFactors + first : nullptr;
    in.displacementAttributes = displacementAttributes ? displacementAttributes + first : nullptr;
    in.markerCounts = markerCounts ? markerCounts + first : nullptr;
    in.globalScale = scale;
    in.loadCaseType = loadCaseType;
    in.loadCaseFactors = factors;
    in.useLoadCase = useLoadCase;
    in.evaluationArgument = evaluationArgument;
    in.varAttrs = attrs.data();
    in.varAttrCount = static_cast<int>(attrs.size());
    // Where the resolver starts storing. If two groups store 10 and 5 records, modes 3 and 4 start
    // at 0 and 10 and end with total 15; modes 1 and 2 start at 0 both times because the array is
    // emptied in between.
    const int start = (mode == 3 || mode == 4) ? offset : 0;
    int stored = 0;
    int st = 0;
    if (lead->displayTypeCheck() == 1) {
      st = lbcResolveDispMTable(in, start, &stored, &factorFields, array);
    } else if (LbcGroupUsesFemEntities(forceFem)) {
      st = LBE_LbcResolveMTable(in, start, &stored, tableId, &factorFields, array);
      // This resolver gets tableId and writes the table itself in modes 1 and 2; clearing the
      // count keeps the records from being written a second time below.
      if ((mode == 1 || mode == 2) && st == 0) stored = 0;  // already in the table
    } else {
      st = lbcResolveMTable(in, start, &stored, &factorFields, array);
    }
    if (st != 0) return fail();
    if (mode == 3 || mode == 4) {
      offset += stored;
    } else {
      if (stored > 0 && !array.isEmpty(0) && gmtWriteTable(array, stored, tableId) != 0) return fail();
      // Must follow the write, and frees the array for the next group, which stores from 0 again.
      array.clear();
      offset = 0;
    }
    LbcDisplayCacheFree();
    first += size;
  }
  *total = offset;
  // Runs once after the last group, since the record indexes run over the groups. In modes 1 and 2
  // the total is 0 and the array is already empty.
  if ((mode == 3 || mode == 4) && !array.isEmpty(0) && *total != 0 &&
      gmtFinishRecords(mode, *total, array, attrs, loadCaseType, factorFields, n) != 0)
    return fail();
  // Kept until here because each group's input points at the same factor table.
  if (factors) HashUniqueDestroy(factors);
  if (mode == 1 || mode == 2) array.clear();
  return 0;
}

// The variant without load-case factors: it passes 0 for useLoadCase, so the active load case is
// not looked up and no factor table is built.
int LbcCreateGrpMTableC(int mode, float scale, int n, int groupCount, const int* groupSizes, const int* lbcIds,
                        const int* precedences, const int* displacementAttributes, const float* scaleFactors,
                        int* markerCounts, int* tableId, float* evaluationArgument, int* total,
                        MarkerPagedArray& array) {
  return LbcCreateGrpMTable(mode, scale, n, groupCount, groupSizes, lbcIds, precedences, displacementAttributes,
                            scaleFactors, markerCounts, tableId, 0, evaluationArgument, total, array);
}
