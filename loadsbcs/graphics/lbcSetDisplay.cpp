// Display set-up of a load/BC and the row loops of the marker creation.
#include "loadsbcs/graphics/lbcSetDisplay.h"

#include <cstring>
#include <new>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "loadsbcs/femeval/LbcEvalFemUtl.h"
#include "loadsbcs/graphics/LbcDisplayCache.h"
#include "loadsbcs/graphics/LbcMTableBuild.h"
#include "loadsbcs/graphics/LbcMarkerCreate.h"
#include "loadsbcs/util/LbcReport.h"
#include "utilities/strings/utltime.h"

namespace {

// Packs the flat arrays of a load/BC into set-up, row and entity records, looks up how each
// variable is displayed, and creates markers row by row. lbcSetUpDisplayData does the packing and
// hands over to LbcCreateRowMarkers, while LbeCreateRowMarkers runs a similar loop for a single
// FEM entity. Both loops step through one shared values array, in which only evaluated rows own a
// stretch, so the position has to advance for undisplayed rows as well. The remaining routines
// estimate marker counts, convert a marker, and merge marker vectors and labels into existing
// slots.
constexpr int kSetDisplayNoDefnMessage = 26001010;
constexpr int kSetDisplayNoDefnStatus = 13000101;

int setDisplayNoMemory() {
  LbcShowMessage(LBC_STS_NO_MEMORY, 0);
  return LBC_STS_NO_MEMORY;
}

// The definitions of the rows' variables, with the failure reported.
int setDisplayDefns(int lbcId, const LbcDisplaySetup* setup, LbcVarDisplayDefn* defns) {
  const int st = LbcGetVarDisplayDefns(setup, defns);
  if (st == 0) return 0;
  // A missing definition gets a message with the load/BC's name. If the load/BC cannot be read
  // either, control falls through to the general report, and the original status is returned in
  // both cases.
  if (st == kSetDisplayNoDefnStatus) {
    DbLbcRecord* lbc = nullptr;
    if (DbGetLbc(lbcId, &lbc) == 0 && lbc) {
      LbcShowMessage(kSetDisplayNoDefnMessage, 0, lbc->name);
      return st;
    }
  }
  LbcReportCallStatus("lbcGetDisplayDefn", "lbcSetUpDisplayData", st, 0);
  return st;
}

}  // namespace

int lbcSetUpDisplayData(int lbcId, const LbcDisplaySource* source, float scale, int appMode,
                        const std::int32_t* appRegionIds, const std::int32_t* entitiesPerRegion,
                        const std::int32_t* locationCounts, const std::int32_t* entityTypes,
                        const std::int32_t* entityIds, const std::int32_t* subIds, const std::int32_t* extraValues,
                        const float* normals, const float* locations, const float* frames, int rowCount,
                        const std::int32_t* variableIds, const std::int32_t* scalarOrVector,
                        const std::int32_t* anyNull, const std::int32_t* nullComponentFlags,
                        const std::int32_t* dataTypes, const std::int32_t* integerValues, const float* realValues,
                        const std::int32_t* fieldIds, const std::int32_t* dynFieldIds, const std::int32_t* nodeIds,
                        const std::int32_t* evalFlags, const void* unused, const float* values, int regionSelector,
                        MarkerRecord** markers, int* markerCount) {
  // The vectors below can throw std::bad_alloc; the handler turns it into a status so that callers
  // see return codes only.
  try {
    // 1. The set-up record.
    LbcDisplaySetup setup{};
    setup.lbcId = lbcId;
    setup.lbcTypeId = source->lbcTypeId;
    setup.category = static_cast<std::uint8_t>(source->category);
    for (int k = 0; k < 3; ++k) setup.targetElemDims[k] = static_cast<std::uint8_t>(source->targetElemDims[k]);
    setup.dynamicFlag = static_cast<std::uint8_t>(source->dynamicFlag);
    setup.regionCount = static_cast<std::uint8_t>(source->regionCount);
    setup.frameIds[0] = source->frameId;
    // The set-up record keeps the row count in a byte, so it is limited to 0 to 255. With 300 rows
    // the first 255 are displayed; a plain cast would wrap to 44. The same limited count sizes the
    // row and definition vectors, which keeps all three in step.
    const int rows = rowCount > 0 ? (rowCount > 255 ? 255 : rowCount) : 0;
    setup.rowCount = static_cast<std::uint8_t>(rows);
    setup.scale = source->scaleFlag != 0 ? scale : 0.0f;

    // 2. Flat rows.
    std::vector<LbcDisplayRow> flat(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
      LbcDisplayRow& r = flat[static_cast<std::size_t>(i)];
      r = LbcDisplayRow{};
      r.variableId = variableIds[i];
      r.dataType = static_cast<std::uint8_t>(dataTypes[i]);
      r.scalarOrVector = static_cast<std::uint8_t>(scalarOrVector[i]);
      r.dynamicFlag = static_cast<std::uint8_t>(source->dynamicFlag);
      r.evalFlag = static_cast<std::uint8_t>(evalFlags[i]);
      r.integerValue = integerValues[i];
      for (int k = 0; k < 3; ++k) {
        r.values[k] = realValues[3 * i + k];
        r.fieldIds[k] = fieldIds[3 * i + k];
        r.dynFieldIds[k] = dynFieldIds[3 * i + k];
        // Three region ids are read for each row whatever the region count, so appRegionIds must
        // hold three entries.
        r.appRegionIds[k] = appRegionIds[k];
        r.nullComponentFlags[k] = nullComponentFlags[3 * i + k];
      }
      r.nodeId = nodeIds[i];
      r.anyNull = static_cast<std::uint8_t>(anyNull[i]);
    }

    // 3. Entity records of the counted regions.
    const int regions = source->regionCount < 0 ? 0 : (source->regionCount > 3 ? 3 : source->regionCount);
    int counts[3] = {0, 0, 0}, entities = 0;
    for (int k = 0; k < regions; ++k) {
      // Negative entity counts become 0, so the total that sizes the records agrees with the fill
      // loop below.
      counts[k] = entitiesPerRegion[k] > 0 ? entitiesPerRegion[k] : 0;
      entities += counts[k];
    }
    std::vector<LbcDisplayEntity> records(static_cast<std::size_t>(entities));
    // The index e runs on across regions because the per-entity arrays are laid end to end. With
    // counts 2 and 3, region 0 takes entries 0 and 1, and region 1 takes entries 2 to 4.
    for (int k = 0, e = 0; k < regions; ++k)
      for (int j = 0; j < counts[k]; ++j, ++e) {
        LbcDisplayEntity& d = records[static_cast<std::size_t>(e)];
        d.entityId = entityIds[e];
        d.locationCount = locationCounts[e];
        d.appRegionId = appRegionIds[k];
        d.entityType = static_cast<std::int16_t>(entityTypes[e]);
        d.subId = static_cast<std::int16_t>(subIds[e]);
        // extraValues is optional; without it the chain flag is 0.
        d.chainFlag = static_cast<std::int16_t>(extraValues ? extraValues[e] : 0);
      }

    // 4 and 5. The display definitions, then the markers.
    std::vector<LbcVarDisplayDefn> defns(static_cast<std::size_t>(rows));
    // The lookup receives just the set-up and this array, so the variable ids have to be entered
    // first. Entry i belongs to row i, and LbcCreateRowMarkers pairs them by that index.
    for (int i = 0; i < rows; ++i) {
      defns[static_cast<std::size_t>(i)] = LbcVarDisplayDefn{};
      defns[static_cast<std::size_t>(i)].variableId = variableIds[i];
    }
    if (const int st = setDisplayDefns(lbcId, &setup, defns.data())) return st;
    return LbcCreateRowMarkers(&setup, appMode, flat.data(), unused, values, counts, records.data(), normals, locations,
                               frames, defns.data(), regionSelector, markers, markerCount);
  } catch (const std::bad_alloc&) {
    return setDisplayNoMemory();
  }
}

int lbcSetUpDisplayDataDefault(
    int lbcId, const LbcDisplaySource* source, float scale, int appMode, const std::int32_t* appRegionIds,
    const std::int32_t* entitiesPerRegion, const std::int32_t* locationCounts, const std::int32_t* entityTypes,
    const std::int32_t* entityIds, const std::int32_t* subIds, const std::int32_t* extraValues, const float* normals,
    const float* locations, const float* frames, int rowCount, const std::int32_t* variableIds,
    const std::int32_t* scalarOrVector, const std::int32_t* anyNull, const std::int32_t* nullComponentFlags,
    const std::int32_t* dataTypes, const std::int32_t* integerValues, const float* realValues,
    const std::int32_t* fieldIds, const std::int32_t* dynFieldIds, const std::int32_t* nodeIds,
    const std::int32_t* evalFlags, const void* unused, const float* values, MarkerRecord** markers, int* markerCount) {
  return lbcSetUpDisplayData(lbcId, source, scale, appMode, appRegionIds, entitiesPerRegion, locationCounts,
                             entityTypes, entityIds, subIds, extraValues, normals, locations, frames, rowCount,
                             variableIds, scalarOrVector, anyNull, nullComponentFlags, dataTypes, integerValues,
                             realValues, fieldIds, dynFieldIds, nodeIds, evalFlags, unused, values, 0, markers,
                             markerCount);
}

int LbcCreateRowMarkers(LbcDisplaySetup* setup, int appMode, const LbcDisplayRow* rows, const void*,
                        const float* values, const int* entitiesPerRegion, LbcDisplayEntity* entities,
                        const float* normals, const float* locations, const float* frames,
                        const LbcVarDisplayDefn* defns, int regionSelector, MarkerRecord** markers, int* markerCount) {
  if (setup->rowCount == 0) return 0;
  const int regions = setup->regionCount > 3 ? 3 : setup->regionCount;
  // Locations are summed over all counted regions, since the values of an evaluated row cover all
  // of them even when one region is selected for display. Negative location counts add nothing.
  long long locationTotal = 0;
  {
    int entityCount = 0;
    for (int k = 0; k < regions; ++k) entityCount += entitiesPerRegion[k];
    for (int e = 0; e < entityCount; ++e)
      locationTotal += entities[e].locationCount > 0 ? entities[e].locationCount : 0;
  }
  long long position = 0;
  for (int i = 0; i < setup->rowCount; ++i) {
    const LbcDisplayRow& row = rows[i];
    const LbcVarDisplayDefn& defn = defns[i];
    bool displayed = false;
    // One region with a positive display type is enough to display the row. With no regions the
    // row is never displayed.
    for (int k = 0; k < regions; ++k) displayed = displayed || defn.displayType[k] > 0;
    if (displayed) {
      // The load/BC's own frame is saved because slot 0 is overwritten for the duration of the
      // row. Both entries of the pair start from it before LbcLocalCidCheck is asked for the row's
      // frames.
      const int kept = setup->frameIds[0];
      int frames2[2] = {kept, kept};
      const int variable = row.variableId;
      // A failure here returns before the set-up's frame slots are changed.
      if (LbcLocalCidCheck(setup->lbcTypeId, setup->category, setup->targetElemDims[0], 1, &variable, regions, kept,
                           frames2) != 0)
        return -1;
      setup->frameIds[0] = frames2[0];
      setup->frameIds[1] = frames2[1];
      // The offset starts at 0 because the values pointer passed below is already moved to this
      // row.
      int at = 0;
      const int st =
          lbcCreateMarkers(setup, appMode, &row, values ? values + position : nullptr, &at, entitiesPerRegion, entities,
                           locations, normals, frames, regionSelector, &defn, markers, markerCount);
      // Restored before the status is tested, so a failed row also leaves slot 0 as it was. The
      // next displayed row takes its starting frame from this slot.
      setup->frameIds[0] = kept;
      if (st != 0) return st;
    }
    // This stands outside the display test because a hidden evaluated row still occupies its
    // stretch. With 4 locations in total a stretch is 12 reals: for rows evaluated, constant,
    // evaluated, the third row reads from offset 12.
    if (row.evalFlag == 1) position += 3 * locationTotal;
  }
  return 0;
}

int LbcCreateRowMarkersDefault(LbcDisplaySetup* setup, int appMode, const LbcDisplayRow* rows, const void* unused,
                               const float* values, const int* entitiesPerRegion, LbcDisplayEntity* entities,
                               const float* normals, const float* locations, const float* frames,
                               const LbcVarDisplayDefn* defns, MarkerRecord** markers, int* markerCount) {
  return LbcCreateRowMarkers(setup, appMode, rows, unused, values, entitiesPerRegion, entities, normals, locations,
                             frames, defns, 0, markers, markerCount);
}

int LbeCreateRowMarkers(LbcDisplaySetup* setup, const LbcDisplayRow* rows, const void*, const float* values,
                        const LbeEntitySetupRecord* entity, const float* normals, const float* locations,
                        const float* frames, MarkerRecord** markers, int* markerCount, int* capacity,
                        const LbcDisplayObject* object) {
  const int locationCount = entity->locationCount > 0 ? entity->locationCount : 0;
  int position = 0;
  for (int i = 0; i < setup->rowCount; ++i) {
    const LbcDisplayRow& row = rows[i];
    const LbcVarDisplayDefn* defn = object->displayDefn(i);
    // Only the first region's display type counts here, and a row for which the object has no
    // definition is skipped.
    if (defn && defn->displayType[0] > 0) {
      // Slot 0 is not put back afterwards; it keeps the frame of the last displayed row.
      setup->frameIds[0] = object->rowFrame(i, 0);
      // The full values array is passed, so the offset starts at this row's stretch. It is a copy,
      // which keeps changes made by the callee out of the running position.
      int at = position;
      const int st = LBE_lbcCreateMarkers(i, setup, &row, values, &at, entity, normals, locations, frames, defn,
                                          markers, markerCount, capacity, object);
      if (st != 0) return st;
    }
    // Advances by the locations of this one entity, for hidden rows as well: 8 locations make 24
    // reals per evaluated row.
    if (row.evalFlag == 1) position += 3 * locationCount;
  }
  return 0;
}

void LbcMarkerCountEstimate(int, int category, int elemDimension, int geoDimension, int pointsPerSide,
                            int perElementFlag, int entityCount, int variableCount, int vectorFlag,
                            int* pointsPerEntity, int* total) {
  *total = 0;
  int points = 1;
  // Each side counts two points more than pointsPerSide, raised to the geometric dimension. With 3
  // points per side on a surface this is 5 * 5 = 25 points; 10 entities and 2 vector variables
  // then give 10 * 25 * 2 * 3 = 1500.
  if (perElementFlag != 1) {
    const int k = pointsPerSide + 2;
    points = geoDimension == 1 ? k : geoDimension == 2 ? k * k : geoDimension == 3 ? k * k * k : 1;
  } else if (category == 3) {
    // Four points per direction: 4, 16 or 64 for element dimensions 1 to 3.
    points = elemDimension == 1 ? 4 : elemDimension == 2 ? 16 : elemDimension == 3 ? 64 : 1;
  }
  *pointsPerEntity = points;
  *total = entityCount * points * variableCount * (vectorFlag == 1 ? 3 : 1);
}

void LbcMarkerToEntityRecord(const MarkerRecord* marker, MarkerEntityRecord* record) {
  // The assignment below replaces the whole record, so the reserved byte is saved first and
  // written back.
  const char reserved = record->reserved;
  *record = LbcMarkerEntityFromRecord(*marker);
  record->reserved = reserved;
}

int LbcApplyDispComponents(const MarkerRecord* marker, int replace, float scale, const float* factorRecord,
                           float slot[3]) {
  for (int k = 0; k < 3; ++k) {
    // With vector component 2, scale 10, factor 0.5 and a slot holding 4, the product is 10 and
    // the slot becomes 14, or 10 when replace is set.
    float value = marker->vector[k] * scale * factorRecord[3 + k];
    // A null slot component means no value so far; adding it as a number would spoil the sum, so
    // the new value takes its place.
    if (!replace && !UtlIsNullReal(slot[k])) value += slot[k];
    slot[k] = value;
  }
  return 0;
}

int LbcOverlayDispLabel(char* slotLabel, const MarkerRecord* marker, int whole) {
  // The length is taken once, before any character is written, so the slot label can become
  // shorter but never longer.
  const std::size_t length = std::strlen(slotLabel);
  for (std::size_t i = 0; i < length && i < sizeof marker->label; ++i) {
    const char c = marker->label[i];
    // A copied terminator cuts the slot label off. Slot ABCDE overlaid with label X Z becomes XBZ,
    // as the blank lets B through and the terminator lands on D; with whole set it becomes X Z.
    if (whole || c != ' ') slotLabel[i] = c;
  }
  return 0;
}
