// LBC FE data writers.
#include "db/fa/lbc/lbcfemwrite.h"

#include <cstdint>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcfemwalk.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Stores evaluated values as FE regions with data rows under them, by two routes. The four writers
// named by kind pack their arrays into one FwrInput and go through fwrKindWrite, which sets the
// scale factor and then takes one row per entry, opening a region whenever an entry names an
// entity. The two general writers go through fwrGeneral, where each entry is a region and a count
// says how many of the following rows belong to it. In both routes a region is created before its
// rows, because the rows carry its id.
enum FwrKind { kWriteSS, kWriteSV, kWriteDS, kWriteDV };

// Parallel arrays indexed by entry; values, fieldIds and nullFlags hold three per entry for the
// vector kinds. The last two and nodePositions and appRegionIds may be null and then read as 0 or
// "not null"; the others are required whenever n is above 0.
struct FwrInput {
  const int* variableIds;
  const int* entityTypes;
  const int* entityIds;
  const int* entitySubIds;
  const float* values;
  const int* fieldIds;
  const int* nullFlags;
  const int* nodePositions;
  const int* appRegionIds;
};

int fwrKindWrite(FwrKind kind, int lbcId, int n, const FwrInput& in, const float* scaleFactor) {
  // Only the scale factor step works on the database object directly, so its exceptions are turned
  // into status codes here. It comes before the rows: a missing LBC ends the call with nothing
  // created.
  try {
    KdbRef<Lbc> lbc;
    KdbResult r = Lbc::lookup(lbc, static_cast<std::int32_t>(lbcId));
    if (r.value() == kdbNotFound) return LBC_STS_NO_LBC_NAME;
    if (!r.isOk()) return r.value();
    // A null pointer stores 0.0; it does not keep the factor the LBC had.
    r = lbc->set_scaleFactor(scaleFactor ? static_cast<double>(*scaleFactor) : 0.0);
    if (!r.isOk()) return r.value();
  } catch (const KdbException& e) {
    return e.result().value();
  }
  const bool vector = kind == kWriteSV || kind == kWriteDV;
  const bool dynamic = kind == kWriteDS || kind == kWriteDV;
  // Carried from entry to entry, so rows without an entity join the latest region. The first entry
  // should name an entity, as there is no region to join before it.
  int regionId = 0;
  for (int i = 0; i < n; ++i) {
    // Narrowed before the test below, so the narrowed type decides whether the entry opens a
    // region. Types must fit 16 signed bits: 65536 would become 0.
    const int type = static_cast<std::int16_t>(in.entityTypes[i]);
    if (type != 0 || in.entityIds[i] != 0) {
      DbLbcFemRegionRecord region{};
      region.lbcId = lbcId;
      region.entityType = type;
      region.entityId = in.entityIds[i];
      // Sub ids are kept to 16 unsigned bits and node positions to 8, so -1 as a sub id is stored
      // as 65535.
      region.entitySubId = static_cast<std::uint16_t>(in.entitySubIds[i]);
      region.nodePosition = static_cast<std::uint8_t>(in.nodePositions ? in.nodePositions[i] : 0);
      region.appRegionId = in.appRegionIds ? in.appRegionIds[i] : 0;
      // The id must be drawn before the create call, which takes it from the record.
      if (int st = DbGetNextLbcFemRegionId(&region.femRegionId)) return st;
      if (int st = DbCreateLbcFemRegionFromRecord(&region)) return st;
      regionId = region.femRegionId;
    }
    DbLbcFemDataRecord row{};
    row.lbcId = lbcId;
    row.femRegionId = regionId;
    row.lbcVariableId = in.variableIds[i];
    // The values arrive as floats, and 3 is the type whose value fwScalarOfInput in lbcfemwalk.cpp
    // reads from realValue.
    row.dataType = 3;
    row.scalarOrVector = vector ? 1 : 0;
    row.dynamicFlag = dynamic ? 1 : 0;
    if (vector) {
      for (int j = 0; j < 3; ++j) {
        // Entry 2, component 1 is at 3 * 2 + 1 = 7. A null component stores the absent pattern
        // with field id 0, whatever the caller passed for them, and fwVectorOut turns the pattern
        // back into 0 with flag -1.
        const bool isNull = in.nullFlags && in.nullFlags[3 * i + j] == -1;
        row.realValue[j] = isNull ? DbLbcNullComponent() : in.values[3 * i + j];
        row.dynFieldId[j] = (dynamic && !isNull && in.fieldIds) ? in.fieldIds[3 * i + j] : 0;
      }
    } else {
      row.realValue[0] = in.values[i];
      row.dynFieldId[0] = (dynamic && in.fieldIds) ? in.fieldIds[i] : 0;
    }
    if (int st = DbCreateLbcFemDataFromRecord(&row)) return st;
  }
  return 0;
}

// Unlike the writers by kind, this one leaves the scale factor alone and gives every entry its own
// region, even if two entries name the same entity.
int fwrGeneral(int lbcId, int n, const int* entityTypes, const int* entityIds, const int* entitySubIds,
               const int* nodePositions, const int* appRegionIds, const int* appRegionSetOrders,
               const int* appRegionSets, const int* femSets, const int* rowCounts, const int* variableIds,
               const int* dataTypes, const int* scalarOrVectors, const int* dynamicFlags, const int* integerValues,
               const float* realValues, const int* dynFieldIds, bool twoRegions) {
  // Looked up only to stop on a missing LBC before anything is created.
  DbLbcRecord* lbc = nullptr;
  if (int st = DbGetLbc(lbcId, &lbc)) return st;
  // Runs on across regions and is never reset. With row counts 2 and 3, the first region takes
  // rows 0 and 1 and the second rows 2 to 4.
  int row = 0;
  int femOrder = 0;
  for (int i = 0; i < n; ++i) {
    KdbRef<LbcFemRegion> region;
    if (int st = DbCreateLbcFemRegionForEntity(lbcId, entityTypes[i], entityIds[i], entitySubIds[i], region)) return st;
    int setOrder = 0, set = 0, fem = 0;
    // The set arrays are read only in this branch, so the plain form may pass null for them.
    if (twoRegions) {
      setOrder = appRegionSetOrders[i];
      set = appRegionSets[i];
      fem = femSets[i];
      // Region ids 5, 0, 0, 7 with all sets zero are numbered 1, 2, 3, 1: a non-zero id or set
      // starts a new group, and entries with only zeros continue the current one.
      femOrder = (appRegionIds[i] != 0 || set != 0 || fem != 0) ? 1 : femOrder + 1;
    }
    if (int st = DbLbcFemRegionSetAttributes(region, lbcId, setOrder, twoRegions ? femOrder : 0,
                                             nodePositions ? nodePositions[i] : 0, appRegionIds[i], set, fem))
      return st;
    const int regionId = region->id();
    // A count of 0 leaves the region without rows and row where it is.
    for (int k = 0; k < rowCounts[i]; ++k, ++row) {
      // Three entries per row even for scalar rows, so row 4 starts at offset 12. A null array is
      // passed on as null, not offset.
      const float* reals = realValues ? realValues + 3 * row : nullptr;
      const int* fields = dynFieldIds ? dynFieldIds + 3 * row : nullptr;
      if (int st = dbCreateLbcFemDataRowSkipMissing(
              lbcId, regionId, variableIds[row], static_cast<std::uint8_t>(dataTypes[row]),
              static_cast<std::uint8_t>(scalarOrVectors[row]), static_cast<std::uint8_t>(dynamicFlags[row]),
              integerValues[row], reals, fields))
        return st;
    }
  }
  return 0;
}

}  // namespace

int DbCreateFemSS(int lbcId, int n, const int* variableIds, const int* entityTypes, const int* entityIds,
                  const int* entitySubIds, const float* values, const float* scaleFactor, const int* nodePositions,
                  const int* appRegionIds) {
  // Filled by position, so the order must follow FwrInput; the nulls stand for field ids and null
  // flags, which static scalars don't have.
  const FwrInput in{variableIds, entityTypes, entityIds,     entitySubIds, values,
                    nullptr,     nullptr,     nodePositions, appRegionIds};
  return fwrKindWrite(kWriteSS, lbcId, n, in, scaleFactor);
}

int DbCreateFemSV(int lbcId, int n, const int* variableIds, const int* entityTypes, const int* entityIds,
                  const int* entitySubIds, const float* values, const int* nullFlags, const float* scaleFactor,
                  const int* nodePositions, const int* appRegionIds) {
  const FwrInput in{variableIds, entityTypes, entityIds,     entitySubIds, values,
                    nullptr,     nullFlags,   nodePositions, appRegionIds};
  return fwrKindWrite(kWriteSV, lbcId, n, in, scaleFactor);
}

int DbCreateFemDS(int lbcId, int n, const int* variableIds, const int* entityTypes, const int* entityIds,
                  const int* entitySubIds, const float* values, const int* fieldIds, const float* scaleFactor,
                  const int* nodePositions, const int* appRegionIds) {
  const FwrInput in{variableIds, entityTypes, entityIds,     entitySubIds, values,
                    fieldIds,    nullptr,     nodePositions, appRegionIds};
  return fwrKindWrite(kWriteDS, lbcId, n, in, scaleFactor);
}

int DbCreateFemDV(int lbcId, int n, const int* variableIds, const int* entityTypes, const int* entityIds,
                  const int* entitySubIds, const float* values, const int* fieldIds, const int* nullFlags,
                  const float* scaleFactor, const int* nodePositions, const int* appRegionIds) {
  const FwrInput in{variableIds, entityTypes, entityIds,     entitySubIds, values,
                    fieldIds,    nullFlags,   nodePositions, appRegionIds};
  return fwrKindWrite(kWriteDV, lbcId, n, in, scaleFactor);
}

int DbCreateLbcFemData(int lbcId, int n, const int* entityTypes, const int* entityIds, const int* entitySubIds,
                       const int* nodePositions, const int* appRegionIds, const int* rowCounts, const int* variableIds,
                       const int* dataTypes, const int* scalarOrVectors, const int* dynamicFlags,
                       const int* integerValues, const float* realValues, const int* dynFieldIds) {
  // The three nulls are the set orders, region sets and FE sets; they go with the false at the
  // end, which keeps fwrGeneral from reading them and stores 0 for each.
  return fwrGeneral(lbcId, n, entityTypes, entityIds, entitySubIds, nodePositions, appRegionIds, nullptr, nullptr,
                    nullptr, rowCounts, variableIds, dataTypes, scalarOrVectors, dynamicFlags, integerValues,
                    realValues, dynFieldIds, false);
}

int DbCreateLbcFemData2Reg(int lbcId, int n, const int* entityTypes, const int* entityIds, const int* entitySubIds,
                           const int* nodePositions, const int* appRegionIds, const int* appRegionSetOrders,
                           const int* appRegionSets, const int* femSets, const int* rowCounts, const int* variableIds,
                           const int* dataTypes, const int* scalarOrVectors, const int* dynamicFlags,
                           const int* integerValues, const float* realValues, const int* dynFieldIds) {
  return fwrGeneral(lbcId, n, entityTypes, entityIds, entitySubIds, nodePositions, appRegionIds, appRegionSetOrders,
                    appRegionSets, femSets, rowCounts, variableIds, dataTypes, scalarOrVectors, dynamicFlags,
                    integerValues, realValues, dynFieldIds, true);
}
