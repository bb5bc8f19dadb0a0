// Working markers of one variable of one load/BC.
#include "loadsbcs/graphics/LbcMarkerCreate.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/pref/dbpref.h"
#include "db/util/dbstatus.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "loadsbcs/graphics/LbcDisplayCache.h"
#include "loadsbcs/graphics/LbcNoRegionDisplay.h"
#include "loadsbcs/graphics/LbcRegionPoints.h"
#include "loadsbcs/util/LbcParams.h"
#include "loadsbcs/util/LbcReport.h"
#include "loadsbcs/util/LbcUtilities.h"
#include "sgm/sgmdbread.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/utltime.h"

namespace {

// Block id for growing the marker array, the same id the header names for the block the caller
// frees, so both ends must agree.
constexpr int kMarkerMemApp = 27;
constexpr int kMarkerGenFieldType = 112;
// Input-data row 6 serves two purposes: its integer is the sign switch and its reals are the
// general-field point, hence two constants with one value.
constexpr int kMarkerGenFieldRowSign = 6;
constexpr int kMarkerGenFieldRowPoint = 6;
constexpr int kMarkerGenFieldRowVector = 7;
constexpr int kMarkerChainDirectionRow = 1;
constexpr int kMarkerModelTolPref = 303;
constexpr float kMarkerLengthScale = 0.001f;
// Label buffer size with the terminator, which leaves 32 characters of text.
constexpr int kMarkerLabelBytes = 33;

// Types whose markers ignore the stored magnitude: the value is replaced by (1, 0, 0) before the
// vector is made.
bool markerUnitVectorType(int type) { return type == 61 || type == 62 || type == 102 || type == 103; }

bool markerGenFieldSymbol(int symbol) { return symbol == LBC_SYMBOL_GEN_FIELD_A || symbol == LBC_SYMBOL_GEN_FIELD_B; }

// Room for `more` markers after the count.
bool markerReserve(MarkerRecord** markers, int count, int more) {
  if (more <= 0) return true;
  const unsigned bytes = static_cast<unsigned>(sizeof(MarkerRecord)) * static_cast<unsigned>(count + more);
  auto* grown = static_cast<MarkerRecord*>(MEM_REALLOC(kMarkerMemApp, *markers, bytes));
  if (!grown) return false;
  *markers = grown;
  return true;
}

// Cuts the text at 32 characters and always terminates it. The target must hold 33 bytes and must
// not overlap the source; the source may be longer.
void markerCopyLabel(char* to, const char* from) {
  const std::size_t n = strnlen(from, kMarkerLabelBytes - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}

// Turns a shape code into the entity type stored in a marker. Codes 153 to 157 are kept, 1154
// becomes 154, and the rest go through the base type lookup. The result starts as the shape
// itself, so a lookup that writes nothing leaves the code unchanged.
int markerEntityType(int shape) {
  if (shape >= 153 && shape <= 157) return shape;
  if (shape == 1154) return 154;
  int base = shape, flag = 0;
  const int one = 1;
  LBC_BASE_ENTITY_TYPES(&one, &shape, &base, &flag);
  return base;
}

// The values of input-data row `variable` of the load/BC; false with the
// status when it cannot be read.
int markerRowValues(int lbcId, int variable, float out[3], int* integerValue) {
  DbLbcDataRecord* rec = nullptr;
  const int st = DbGetLbcDataRow(lbcId, variable, &rec);
  // A successful read without a record becomes the no-record status, so callers can tell an absent
  // row from a read failure with one comparison. The outputs are untouched in both cases.
  if (st != 0 || !rec) return st != 0 ? st : DB_STS_MEM_NO_RECORD;
  std::memcpy(out, rec->realValue, sizeof rec->realValue);
  if (integerValue) *integerValue = rec->integerValue;
  return 0;
}

// Orders the curves of a region into one chain through their shared ends,
// starting at the chain's first free end (its second when reverse is set),
// and sets each entity's chain flag by the curve coordinate it is entered
// at. Non-zero when a curve cannot be read or the chain misses a curve.
int markerChainCurves(LbcDisplayEntity* entities, int count, bool reverse) {
  // The curve data must outlive the walk, because the point table keeps pointers into it. The
  // outer vector gets its full size here and does not grow, and each blob is assigned once before
  // its address is handed out.
  std::vector<std::vector<std::int32_t>> blobs(static_cast<std::size_t>(count));
  RgPointsReset();
  for (int e = 0; e < count; ++e) {
    int size = 0, st = 0;
    SgmDbGetBlobSize(2, entities[e].entityId, &size, &st);
    if (st != 0) return st;
    // At least one word is allocated even for an empty curve, so the geometry pointer is not null;
    // the walk reads a null pointer as an unused slot.
    blobs[static_cast<std::size_t>(e)].assign(static_cast<std::size_t>(size > 0 ? size : 1), 0);
    SgmDbGetCurve(entities[e].entityId, size, blobs[static_cast<std::size_t>(e)].data(), &st);
    if (st != 0) return st;
    // The first word carries the index into entities, which is how the walk gets back from a point
    // to its curve.
    const RgCurveUse use{{e, entities[e].entityId}, blobs[static_cast<std::size_t>(e)].data()};
    RgPointsAddCurve(&use);
  }
  int first = -1, second = -1;
  RgPointsFreeEnds(&first, &second);
  // Without a second free end a reversed walk starts at the first. A closed loop has no free end
  // at all and starts at point 0.
  int point = reverse && second >= 0 ? second : (first >= 0 ? first : 0);
  std::vector<char> visited(static_cast<std::size_t>(count), 0);
  int walked = 0;
  while (walked < count && point < RgPointsCount()) {
    const RgPointRecord& p = RgPointsTable()[point];
    const RgCurveUse* use = nullptr;
    float parameter = 0.0f;
    // A point joins at most the two uses looked at here. The visited test stops the walk from
    // going back along the curve it arrived on and ends it after a closed loop.
    if (p.use1.geometry && !visited[static_cast<std::size_t>(p.use1.words[0])]) {
      use = &p.use1;
      parameter = p.parameter1;
    } else if (p.use2.geometry && !visited[static_cast<std::size_t>(p.use2.words[0])]) {
      use = &p.use2;
      parameter = p.parameter2;
    }
    if (!use) break;
    const int e = use->words[0];
    visited[static_cast<std::size_t>(e)] = 1;
    // Entering at a parameter of 0.5 or more gives flag 0, below it gives 1. A curve entered at
    // 0.0 therefore gets 1, and one entered at 1.0 gets 0.
    entities[e].chainFlag = static_cast<std::int16_t>(parameter >= 0.5f ? 0 : 1);
    ++walked;
    point = RgPointsFindOtherEnd(parameter, use->geometry);
  }
  // With three curves of which one is detached, the walk ends after two and the result is -1.
  // Flags set up to then remain, so the caller has to clear them.
  return walked == count ? 0 : -1;
}

// Both members are indices into the marker array, with -1 for a region that has no entities or no
// representative.
struct MarkerRegionState {
  int first;  // index of the region's first marker
  int representative;
};

// Picks the marker nearest to the mean location of the range [from, to), as an index into the
// whole array, or -1 for an empty range. For x = 0, 1 and 5 the mean is 2, the squared distances
// are 4, 1 and 9, and the second marker wins. On equal distances the earliest is kept.
int markerRepresentative(const MarkerRecord* markers, int from, int to) {
  if (to <= from) return -1;
  double c[3] = {0.0, 0.0, 0.0};
  for (int i = from; i < to; ++i)
    for (int k = 0; k < 3; ++k) c[k] += markers[i].location[k];
  for (double& v : c) v /= (to - from);
  int best = from;
  double bestDistance = -1.0;
  for (int i = from; i < to; ++i) {
    double d = 0.0;
    for (int k = 0; k < 3; ++k) d += (markers[i].location[k] - c[k]) * (markers[i].location[k] - c[k]);
    if (bestDistance < 0.0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// The per-component markers of one location.
void markerPerComponent(const MarkerRecord& base, const float value[3], float scale, int variableId, int displayType,
                        int frame, MarkerRecord* markers, int* count) {
  // Odd variable ids number their components 1 to 3 and even ids 4 to 6; the symbol types differ
  // in the same way. Component index 1 of variable 2 is thus number 5.
  const bool odd = variableId % 2 != 0;
  for (int c = 0; c < 3; ++c) {
    if (UtlIsNullReal(value[c])) continue;
    MarkerRecord m = base;
    m.vector[0] = m.vector[1] = m.vector[2] = 0.0f;
    // A zero length would lose the direction, so a zero value or a zero scale gives a unit vector
    // along the axis and a different symbol type.
    const bool zero = value[c] == 0.0f || scale == 0.0f;
    if (zero) {
      m.vector[c] = 1.0f;
      m.vectorType = static_cast<char>(odd ? 4 : 5);
      m.labelStyle = 3;
    } else {
      m.vector[c] = scale * value[c];
      m.vectorType = static_cast<char>(odd ? 7 : 8);
    }
    const int number = odd ? c + 1 : c + 4;
    m.component = static_cast<char>(number);
    m.cFrame = frame;
    if (displayType == 6) {
      // Each digit sits in the column of its own number, and the frame follows after six columns.
      // Number 5 in frame 3 gives four blanks, 5, a blank and (CID=3).
      char label[kMarkerLabelBytes] = "      ";
      label[number - 1] = static_cast<char>('0' + number);
      if (frame >= 1) std::snprintf(label + 6, sizeof label - 6, "(CID=%d)", frame);
      markerCopyLabel(m.label, label);
      m.labelStyle = static_cast<char>(value[c] == 0.0f ? 2 : 1);
      // A zero component needs two markers, one for the label and one for the symbol, which makes
      // two the most a component can add. The label keeps style 2 and the symbol gets style 3. The
      // room reserved in lbcCreateMarkers counts on this limit.
      if (value[c] == 0.0f) {
        MarkerRecord symbol = m;
        symbol.labelStyle = 3;
        m.vectorType = LBC_MARKER_DOF_LABEL;
        m.markerIndex = *count;
        markers[(*count)++] = m;
        symbol.markerIndex = *count;
        markers[(*count)++] = symbol;
        continue;
      }
    }
    m.markerIndex = *count;
    markers[(*count)++] = m;
  }
}

// The field name is looked up only for a positive field id; otherwise the label is built with an
// empty name. A failed lookup returns its status before labelKind and text are written.
int markerLabel(const LbcDisplayRow* row, int kind, int* labelKind, char* text) {
  char fieldName[64] = "";
  if (row->fieldIds[0] > 0) {
    int object = 0;
    if (int st = DbFGetFieldName(row->fieldIds[0], fieldName, &object)) return st;
  }
  LbcValueLabelKind(row->dataType, kind, row->anyNull, labelKind);
  char out[96];
  LbcValueLabelText(row->dataType, kind, 0, row->anyNull, fieldName, fieldName, row->integerValue, out);
  markerCopyLabel(text, out);
  return 0;
}

}  // namespace

// Appends the markers of one variable. The locations, normals and frames run in parallel over the
// entities of all regions in order, and valuePosition carries on from call to call, so variables
// must be processed in the order their values were stored. On an early return, markers already
// appended stay in the array and count.
int lbcCreateMarkers(const LbcDisplaySetup* setup, int, const LbcDisplayRow* row, const float* values,
                     int* valuePosition, const int* entitiesPerRegion, LbcDisplayEntity* entities,
                     const float* locations, const float* normals, const float* frames, int regionSelector,
                     const LbcVarDisplayDefn* defn, MarkerRecord** markers, int* markerCount) {
  const int lbcId = setup->lbcId;
  const int type = setup->lbcTypeId;
  // 1. General-field sign.
  float genSign = 1.0f;
  if (type == kMarkerGenFieldType && row->variableId == 1 &&
      (setup->targetElemDims[0] == 1 || setup->targetElemDims[0] == 2)) {
    float unused[3];
    int flag = 0;
    // A row that is missing or unreadable is not an error here; the sign then stays positive.
    if (markerRowValues(lbcId, kMarkerGenFieldRowSign, unused, &flag) == 0 && flag == 1) genSign = -1.0f;
  }
  const bool unitValues = markerUnitVectorType(type);
  // 2. A field reference shown as one symbol.
  if (row->dataType == 5 && defn->displayType[0] != 0) {
    if (!markerReserve(markers, *markerCount, 1)) return LBC_STS_NO_MEMORY;
    MarkerRecord m{};
    m.lbcId = lbcId;
    m.entityType = 123;
    m.entityId = row->nodeId;
    m.vector[0] = 1.0f;
    m.faType = defn->colorboxId;
    m.vectorType = static_cast<char>(defn->graphSymbol[0]);
    m.anchorStyle = static_cast<char>(defn->anchorStyle[0]);
    m.variableId = row->variableId;
    int labelKind = 0;
    if (int st = markerLabel(row, defn->displayType[0], &labelKind, m.label)) return st;
    m.labelStyle = static_cast<char>(labelKind);
    m.conflictResolutionFlag = defn->resolveConflict;
    m.conflictResolution[0] = type;
    m.conflictResolution[1] = row->variableId;
    m.conflictResolution[2] = setup->category;
    m.markerIndex = *markerCount;
    (*markers)[(*markerCount)++] = m;
    return 0;
  }
  // 3. Room for the worst case.
  const int regionCount = setup->regionCount < 3 ? setup->regionCount : 3;
  int entityCount = 0, locationTotal = 0;
  for (int k = 0; k < regionCount; ++k) entityCount += entitiesPerRegion[k];
  for (int e = 0; e < entityCount; ++e) locationTotal += entities[e].locationCount > 0 ? entities[e].locationCount : 0;
  int perComponent = 0;
  if (lbcDisplTypeCheck(type, setup->category, setup->targetElemDims[0], &perComponent) != 0) return -1;
  // The appends below do no growing of their own, so this count must cover them. Per-component
  // display can give 3 components times 2 markers at each location. With 10 locations in two
  // regions that is 10 * 6 + 2 = 62, the last two being the tie markers.
  const int worst = locationTotal * (perComponent == 1 ? 6 : 1) + 2 * regionCount - 2;
  if (!markerReserve(markers, *markerCount, worst)) return LBC_STS_NO_MEMORY;

  float tolerance = 0.0f;
  if (int st = DbFGetPref(kMarkerModelTolPref, 3, nullptr, nullptr, &tolerance, nullptr)) return st;
  // Flags 1 and 3 point against the normal, 2 and 4 along it, and other flags make the length
  // factor zero. With tolerance 2, flag 1 and a positive general-field sign the factor is 2 *
  // 0.001 * -1 = -0.002.
  const float dirSign = defn->normalDirFlag == 1 || defn->normalDirFlag == 3   ? -1.0f
                        : defn->normalDirFlag == 2 || defn->normalDirFlag == 4 ? 1.0f
                                                                               : 0.0f;
  const float lengthFactor = tolerance * kMarkerLengthScale * dirSign * genSign;

  MarkerRegionState regions[3] = {{-1, -1}, {-1, -1}, {-1, -1}};
  int entityStart = 0, locationIndex = 0;
  for (int k = 0; k < regionCount; ++k) {
    LbcDisplayEntity* regionEntities = entities + entityStart;
    const int count = entitiesPerRegion[k];
    entityStart += count;
    if (count <= 0) continue;
    // a. Values evaluated in the other region are labelled by their value.
    int displayType = defn->displayType[k];
    if ((k == 0 && defn->evalFlag == 2 && (displayType == 1 || displayType == 4)) ||
        (k == 1 && defn->evalFlag == 1 && (displayType == 1 || displayType == 4)))
      displayType = 2;
    // b. Label.
    int labelKind = 0;
    char label[kMarkerLabelBytes] = "";
    if (int st = markerLabel(row, displayType, &labelKind, label)) return st;
    // c. The general-field symbols: a point and a vector from the input data,
    // the curves ordered into one chain.
    int symbol = defn->graphSymbol[k];
    const bool genField = markerGenFieldSymbol(symbol);
    float genPoint[3] = {0, 0, 0}, genVector[3] = {0, 0, 0};
    if (genField) {
      if (int st = markerRowValues(lbcId, kMarkerGenFieldRowPoint, genPoint, nullptr)) return st;
      const int st7 = markerRowValues(lbcId, kMarkerGenFieldRowVector, genVector, nullptr);
      // Only a missing vector row is tolerated: the vector becomes zero and the second symbol is
      // used. Other failures end the call. The genField flag remains true, since both symbols
      // belong to the general-field case.
      if (st7 == DB_STS_MEM_NO_RECORD) {
        genVector[0] = genVector[1] = genVector[2] = 0.0f;
        symbol = LBC_SYMBOL_GEN_FIELD_B;
      } else if (st7 != 0) {
        return st7;
      }
      float direction[3] = {0, 0, 0};
      // A negative first value in row 1 starts the chain at its other free end.
      if (int st = markerRowValues(lbcId, kMarkerChainDirectionRow, direction, nullptr)) return st;
      if (int st = markerChainCurves(regionEntities, count, direction[0] < 0.0f)) {
        // A broken chain leaves some flags set, so they are cleared before the entities go back to
        // the caller.
        for (int e = 0; e < count; ++e) regionEntities[e].chainFlag = 0;
        return st;
      }
    }
    const int regionFrame = setup->frameIds[k];
    const LbcMarkerVectorDisplay vectorDisplay{
        setup->scale, {regionFrame == -1 ? -1 : 0, regionFrame == -1 ? -1 : 0, regionFrame == -1 ? -1 : 0}};
    regions[k].first = *markerCount;
    // d. One marker per location.
    for (int e = 0; e < count; ++e) {
      const LbcDisplayEntity& entity = regionEntities[e];
      // locationIndex advances with every point, including those skipped below, so that later
      // entities still find their own location, normal and frame.
      for (int p = 0; p < entity.locationCount; ++p, ++locationIndex) {
        float value[3];
        // Evaluated values come first and take three reals per location, even for a scalar.
        // Otherwise an integer row supplies its integer as the first component, and the remaining
        // rows repeat one value at all locations.
        if (row->evalFlag == 1) {
          std::memcpy(value, values + *valuePosition, sizeof value);
          *valuePosition += 3;
        } else if (row->dataType == 1) {
          value[0] = static_cast<float>(row->integerValue);
          value[1] = value[2] = 0.0f;
        } else {
          std::memcpy(value, row->values, sizeof value);
        }
        // The override comes after the read, so the position in the values has already moved past
        // this location.
        if (unitValues) value[0] = 1.0f, value[1] = value[2] = 0.0f;
        // Hidden regions still consume their values above; leaving earlier would shift the values
        // of the following regions and variables. The general-field symbol is drawn once per
        // entity, at its first point.
        if (displayType == 0 || (genField && p > 0)) continue;
        MarkerRecord m{};
        m.lbcId = lbcId;
        m.entityType = markerEntityType(entity.entityType);
        m.entityId = entity.entityId;
        m.entitySubId = static_cast<std::uint16_t>(entity.subId);
        m.position = static_cast<std::int16_t>(p);
        // Type 123 entities do not use the stored location, type 124 entities use it only in
        // category 3, and the others use it.
        m.useLocationFlag = static_cast<char>(entity.entityType == 123   ? 0
                                              : entity.entityType == 124 ? (setup->category == 3 ? 1 : 0)
                                                                         : 1);
        std::memcpy(m.location, locations + 3 * locationIndex, sizeof m.location);
        m.faType = defn->colorboxId;
        m.vectorType = static_cast<char>(symbol);
        m.anchorStyle = static_cast<char>(defn->anchorStyle[k]);
        m.variableId = row->variableId;
        m.conflictResolutionFlag = defn->resolveConflict;
        m.conflictResolution[0] = type;
        m.conflictResolution[1] = row->variableId;
        m.conflictResolution[2] = setup->category;
        m.conflictResolution[3] = setup->targetElemDims[k];
        markerCopyLabel(m.label, label);
        m.labelStyle = static_cast<char>(labelKind);
        // An integer row with label kind 1 shows its number in place of the prepared text, and the
        // style changes to match.
        if (row->dataType == 1 && labelKind == 1) {
          m.labelStyle = 2;
          std::snprintf(m.label, sizeof m.label, "%d", row->integerValue);
        }
        // f. Per component.
        if (perComponent == 1) {
          // Nulls are dropped here component by component, so (null, 5, null) still gives the
          // markers of its middle component. The frame matrix and the normal play no part on this
          // path.
          markerPerComponent(m, value, setup->scale, row->variableId, displayType, regionFrame, *markers, markerCount);
          continue;
        }
        // g. One vector.
        m.component = 0;
        m.cFrame = regionFrame;
        // A vector is skipped only when all three components are null, a scalar as soon as its
        // first one is.
        if (row->scalarOrVector == 1 ? LbcAllNullReals(value, 3) == 1 : UtlIsNullReal(value[0]) != 0) continue;
        static const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const float* frame = frames ? frames + 9 * locationIndex : kIdentity;
        LbcMarkerVector(0, &vectorDisplay, row->scalarOrVector, lengthFactor, value, normals + 3 * locationIndex, frame,
                        nullptr, &m);
        // h. The general-field symbols take their point and vector.
        if (genField) {
          // This has to follow LbcMarkerVector, whose vector it replaces with the input data.
          std::memcpy(m.location, genPoint, sizeof genPoint);
          std::memcpy(m.vector, genVector, sizeof genVector);
        }
        m.markerIndex = *markerCount;
        (*markers)[(*markerCount)++] = m;
      }
    }
    if (genField)
      for (int e = 0; e < count; ++e) regionEntities[e].chainFlag = 0;
    // i. The representative of the region.
    if (defn->connectLabel[0] != 0)
      regions[k].representative = markerRepresentative(*markers, regions[k].first, *markerCount);
  }
  // 5. Tie markers.
  const bool wantFirst = regionSelector == 0 || regionSelector == 1;
  const bool wantSecond = regionSelector == 0 || regionSelector == 2;
  // Ties need both regions displayed, and a representative in each region that the selector asks
  // for.
  if (defn->connectLabel[0] != 0 && defn->displayType[0] != 0 && defn->displayType[1] != 0 &&
      (!wantFirst || regions[0].representative >= 0) && (!wantSecond || regions[1].representative >= 0)) {
    int kind = defn->connectLabel[1];
    // Only kinds 2, 3 and 7 are accepted for a tie label; 5, for example, becomes 2.
    if (kind < 2 || (kind > 3 && kind != 7)) kind = 2;
    int labelKind = 0;
    char label[kMarkerLabelBytes] = "";
    if (int st = markerLabel(row, kind, &labelKind, label)) return st;
    MarkerRecord ties[2];
    int tieCount = 0;
    for (int k = 0; k < 2; ++k) {
      if ((k == 0 && !wantFirst) || (k == 1 && !wantSecond)) continue;
      const MarkerRecord& rep = (*markers)[regions[k].representative];
      MarkerRecord t{};
      t.lbcId = rep.lbcId;
      t.entityType = rep.entityType;
      t.entityId = rep.entityId;
      t.entitySubId = rep.entitySubId;
      std::memcpy(t.location, rep.location, sizeof t.location);
      // The vector field of a tie holds the location of the opposite representative, an end point
      // and not a direction. With a single region selected it stays zero.
      if (regionSelector == 0)
        std::memcpy(t.vector, (*markers)[regions[1 - k].representative].location, sizeof t.vector);
      t.vectorType = LBC_MARKER_TIE;
      t.faType = defn->colorboxId;
      t.anchorStyle = static_cast<char>(defn->anchorStyle[k]);
      t.variableId = row->variableId;
      t.useLocationFlag = 1;
      markerCopyLabel(t.label, label);
      t.labelStyle = static_cast<char>(labelKind);
      t.conflictResolutionFlag = defn->resolveConflict;
      t.conflictResolution[0] = type;
      t.conflictResolution[1] = row->variableId;
      t.conflictResolution[2] = setup->category;
      ties[tieCount++] = t;
    }
    for (int i = 0; i < tieCount; ++i) {
      ties[i].markerIndex = *markerCount;
      (*markers)[(*markerCount)++] = ties[i];
    }
  }
  return 0;
}

// Passes selector 0, so ties are made for both regions.
int lbcCreateMarkersDefault(const LbcDisplaySetup* setup, int appMode, const LbcDisplayRow* row, const float* values,
                            int* valuePosition, const int* entitiesPerRegion, LbcDisplayEntity* entities,
                            const float* locations, const float* normals, const float* frames,
                            const LbcVarDisplayDefn* defn, MarkerRecord** markers, int* markerCount) {
  return lbcCreateMarkers(setup, appMode, row, values, valuePosition, entitiesPerRegion, entities, locations, normals,
                          frames, 0, defn, markers, markerCount);
}

// Counterpart of lbcCreateMarkers for one evaluated entity. The sign, tolerance and labels come
// from the prepared object instead of being read on each call. Locations, normals and frames start
// at this entity, while values continue at valuePosition. It makes one vector per location and no
// ties.
int LBE_lbcCreateMarkers(int variableIndex, const LbcDisplaySetup* setup, const LbcDisplayRow* row, const float* values,
                         int* valuePosition, const LbeEntitySetupRecord* entity, const float* normals,
                         const float* locations, const float* frames, const LbcVarDisplayDefn* defn,
                         MarkerRecord** markers, int* markerCount, int* capacity, const LbcDisplayObject* object) {
  const int type = setup->lbcTypeId;
  float genSign = 1.0f;
  if (type == kMarkerGenFieldType && row->variableId == 1 &&
      (setup->targetElemDims[0] == 1 || setup->targetElemDims[0] == 2)) {
    const int signRow = object->rowOfVariable(kMarkerGenFieldRowSign);
    if (signRow >= 0 && object->integerValue(signRow) == 1) genSign = -1.0f;
  }
  const int locationCount = entity->locationCount > 0 ? entity->locationCount : 0;
  // Grows to exactly what this entity can need and records the new capacity for the next call.
  // With 10 markers, 4 locations and a capacity of 12 it becomes 14; skipped points leave spare
  // room that later calls use first.
  if (*markerCount + locationCount > *capacity) {
    if (!markerReserve(markers, *markerCount, locationCount)) return LBC_STS_NO_MEMORY;
    *capacity = *markerCount + locationCount;
  }
  int displayType = defn->displayType[0];
  // Only the first-region case of the display type change applies, because this path uses the
  // first region's attributes throughout.
  if (defn->evalFlag == 2 && (displayType == 1 || displayType == 4)) displayType = 2;
  const float dirSign = defn->normalDirFlag == 1 || defn->normalDirFlag == 3   ? -1.0f
                        : defn->normalDirFlag == 2 || defn->normalDirFlag == 4 ? 1.0f
                                                                               : 0.0f;
  const float lengthFactor = object->modelTolerance() * kMarkerLengthScale * dirSign * genSign;
  const int frame = setup->frameIds[0];
  const LbcMarkerVectorDisplay vectorDisplay{setup->scale,
                                             {frame == -1 ? -1 : 0, frame == -1 ? -1 : 0, frame == -1 ? -1 : 0}};
  // A 2D edge is given shape 1154, which markerEntityType stores as 154.
  const int shape = entity->subCode == LBC_SUB_EDGE_2D ? 1154 : entity->entityType;
  const int labelKind = object->labelKind(variableIndex);
  const char* label = object->label(variableIndex);
  static const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int p = 0; p < locationCount; ++p) {
    float value[3];
    if (row->evalFlag == 1) {
      std::memcpy(value, values + *valuePosition, sizeof value);
      *valuePosition += 3;
    } else if (row->dataType == 1) {
      value[0] = static_cast<float>(row->integerValue);
      value[1] = value[2] = 0.0f;
    } else {
      std::memcpy(value, row->values, sizeof value);
    }
    if (markerUnitVectorType(type)) value[0] = 1.0f, value[1] = value[2] = 0.0f;
    // Both skips come after the value has been read, so valuePosition moves by three for each
    // evaluated location whether or not a marker results.
    if (displayType == 0) continue;
    if (row->scalarOrVector == 1 ? LbcAllNullReals(value, 3) == 1 : UtlIsNullReal(value[0]) != 0) continue;
    MarkerRecord m{};
    m.lbcId = setup->lbcId;
    m.entityType = markerEntityType(shape);
    m.entityId = entity->entityId;
    m.entitySubId = static_cast<std::uint16_t>(entity->entitySubId);
    m.position = static_cast<std::int16_t>(p);
    m.useLocationFlag = static_cast<char>(shape == 123 ? 0 : shape == 124 ? (setup->category == 3 ? 1 : 0) : 1);
    std::memcpy(m.location, locations + 3 * p, sizeof m.location);
    m.faType = defn->colorboxId;
    m.vectorType = static_cast<char>(defn->graphSymbol[0]);
    m.anchorStyle = static_cast<char>(defn->anchorStyle[0]);
    m.variableId = row->variableId;
    m.conflictResolutionFlag = defn->resolveConflict;
    m.conflictResolution[0] = type;
    m.conflictResolution[1] = row->variableId;
    m.conflictResolution[2] = setup->category;
    m.conflictResolution[3] = setup->targetElemDims[0];
    // Without a prepared label the zeroed record keeps an empty text.
    if (label) markerCopyLabel(m.label, label);
    m.labelStyle = static_cast<char>(labelKind);
    if (row->dataType == 1 && labelKind == 1) {
      m.labelStyle = 2;
      std::snprintf(m.label, sizeof m.label, "%d", row->integerValue);
    }
    m.cFrame = frame;
    LbcMarkerVector(0, &vectorDisplay, row->scalarOrVector, lengthFactor, value, normals + 3 * p,
                    frames ? frames + 9 * p : kIdentity, nullptr, &m);
    // The index equals the marker's place in the array, so it is set only once the marker is sure
    // to be appended.
    m.markerIndex = *markerCount;
    (*markers)[(*markerCount)++] = m;
  }
  return 0;
}
