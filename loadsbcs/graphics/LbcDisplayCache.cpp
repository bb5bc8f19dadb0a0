// The display cache of loads/BCs and its display objects.
#include "loadsbcs/graphics/LbcDisplayCache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "db/dbinit/dbanalysis.h"
#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappdefn.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fem/group/displayprop.h"
#include "db/pref/dbpref.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "loadsbcs/femeval/LbcEvalFemUtl.h"
#include "loadsbcs/graphics/LbcMTableBuild.h"
#include "loadsbcs/graphics/lbcGetLbcData.h"
#include "loadsbcs/util/LbcParams.h"
#include "loadsbcs/util/LbcReport.h"
#include "loadsbcs/util/LbcUtilities.h"
#include "db/omtree/omtree.h"

namespace {

// Status with which the walk over region definitions in construct ends normally; any other
// non-zero status there is a failure, unless three definitions have already been counted.
constexpr int kDispCacheWalkEnd = 13000117;
constexpr int kDispCacheMarkerPropPref = 501;
constexpr int kDispCacheTolerancePref = 303;
constexpr float kDispCacheDefaultTolerance = 0.005f;
// Field definition type that counts as time dependent. It is compared with the type of a row's
// dynamic field in construct and with that of its static field in rowHasTimeField.
constexpr int kDispCacheTimeFieldDefn = 3;
constexpr const char* kDispCacheDefaultProperty = "general";

// Holds one object per load/BC, keyed by its id. The objects come from LbcDisplayCacheAdd and are
// deleted by LbcDisplayCacheRemove or LbcDisplayCacheFree.
OM_Tree* dispCacheTree = nullptr;
// Status shared by the cache functions and by every display object, so building an object outside
// the cache changes it too.
int dispCacheStatus = 0;

// Settings of the process, read with the first object.
struct DispCacheSettings {
  bool read = false;
  int displayPropertyId = 0;
  float tolerance = kDispCacheDefaultTolerance;
  int analysisCode = 0;
};
DispCacheSettings dispCacheSettings;

// Fills the shared settings once; later calls return at once until LbcDisplayCacheInit clears the
// read flag. The values are gathered in a local copy, so a failure leaves the previous settings as
// they were.
int dispCacheReadSettings() {
  if (dispCacheSettings.read) return 0;
  DispCacheSettings s;
  int useCurrent = 0, id = 0;
  // The statuses of the display property calls are not passed on, so a property that cannot be
  // found does not stop an object from being built.
  if (DbFGetPref(kDispCacheMarkerPropPref, 1, &useCurrent, nullptr, nullptr, nullptr) == 0 && useCurrent == 1) {
    char name[40] = "";
    if (DbGetCurrentDisplayPropId(&id) == 0 && id > 0 && DbGetDisplayPropName(id, name) == 0)
      DbGetDisplayPropId(name, &id);
  } else {
    DbGetDisplayPropId(kDispCacheDefaultProperty, &id);
  }
  s.displayPropertyId = id;
  float tolerance = 0.0f;
  // The value is taken over only when the read succeeds; otherwise the default of 0.005 stays.
  if (DbFGetPref(kDispCacheTolerancePref, 3, nullptr, nullptr, &tolerance, nullptr) == 0) s.tolerance = tolerance;
  // A database without a default analysis code reads as code 0.
  const int st = DbFGetDefaultAnalysisCodeId(&s.analysisCode);
  if (st == DB_STS_NO_DEFAULT)
    s.analysisCode = 0;
  else if (st != 0)
    return st;
  // Set only after the analysis code has been read, so an object built after a failure tries the
  // whole read again.
  s.read = true;
  dispCacheSettings = s;
  return 0;
}

// Copies the first min(rows, n) entries and returns how many were written. With 5 rows and n = 3
// it writes and returns 3; with n zero or negative it returns 0 and leaves out untouched.
template <class T>
int dispCacheCopy(const std::vector<T>& from, int rows, T* out, int n) {
  const int m = std::min(rows, n);
  if (m > 0) std::copy(from.begin(), from.begin() + m, out);
  return m > 0 ? m : 0;
}

int dispCacheClamp3(int k) { return k < 0 ? 0 : (k > 2 ? 2 : k); }

}  // namespace

LbcDisplayObject::LbcDisplayObject() = default;

// A constructor has no return value, so a failure of construct can only be seen afterwards, in
// status_ and in the shared dispCacheStatus.
LbcDisplayObject::LbcDisplayObject(int lbcId, int position) { construct(lbcId, position); }

LbcDisplayObject::LbcDisplayObject(const LbcDisplayObject& other) = default;

LbcDisplayObject& LbcDisplayObject::operator=(const LbcDisplayObject& other) = default;

LbcDisplayObject::~LbcDisplayObject() { release(); }

// Swapping with an empty temporary gives the memory back, which clear() would not promise.
// rowCount_ must drop to 0 along with the arrays, because the row accessors test it before they
// index.
void LbcDisplayObject::release() {
  for (auto* v : {&displayVariables_, &variableIds_, &integerValues_, &fieldIds_, &dynFieldIds_, &appRegionIds_,
                  &nodeIds_, &nullFlags_, &rowFrames_, &labelKinds_, &fieldDefnTypes_})
    std::vector<std::int32_t>().swap(*v);
  std::vector<std::uint8_t>().swap(rowCodes_);
  std::vector<std::uint8_t>().swap(displayFlags_);
  std::vector<float>().swap(realValues_);
  std::vector<char>().swap(texts_);
  std::vector<char>().swap(labels_);
  std::vector<LbcVarDisplayDefn>().swap(defns_);
  std::vector<LbcDisplayRow>().swap(rows_);
  std::vector<KdbRef<Field>>().swap(fields_);
  rowCount_ = 0;
}

// Records a failure in the object and in the shared status, and returns it so that callers can
// write "return fail(st)". It does not release the arrays.
int LbcDisplayObject::fail(int status) {
  status_ = status;
  dispCacheStatus = status;
  return status;
}

// Builds the object from the database and returns 0 or the first failing status. The order
// matters: the record gives the type and category for the later queries, the row count sizes the
// arrays, and the set-up record must be filled before the display definitions are fetched. The
// labels come last because they use the definitions, null flags, fields and settings.
int LbcDisplayObject::construct(int lbcId, int position) {
  // 1. A clean object.
  release();
  *this = LbcDisplayObject();
  dispCacheStatus = 0;
  lbcId_ = lbcId;
  position_ = position;
  // An id of zero or less gives an empty object and counts as success.
  if (lbcId <= 0) return 0;
  try {
    // 2. The record and its rows.
    DbLbcRecord* record = nullptr;
    int st = DbGetLBCStruct(lbcId, &record);
    if (st != 0) return fail(st);
    if (!record) return fail(LBC_STS_NO_MEMORY);
    lbc_ = *record;
    int rows = 0;
    if ((st = DbCountLbcData(lbcId, &rows)) != 0) return fail(st);
    // The row count is narrowed to one byte for setup_ below; without the cap, 300 rows would be
    // stored there as 44.
    if (rows > 255) rows = 255;
    // A load/BC without rows still gets the first variable of its type. placeholder_ tells whether
    // one was found, and firstVariableId_ is 0 if not.
    if (rows == 0) {
      int found = 0, variable = 0;
      if ((st = LbcTypeFirstVariable(lbc_.lbcTypeId, lbc_.category, lbc_.targetElemDim[0], &found, &variable)) != 0)
        return fail(st);
      placeholder_ = found;
      firstVariableId_ = found ? variable : 0;
    }
    // 3. Application regions.
    int ids[2] = {0, 0}, counts[2] = {0, 0};
    if ((st = DbFCountLbcApplRegionEntity(lbcId, ids, counts)) != 0) return fail(st);
    // Only the first two regions are filled; the third slot keeps its value from the reset object.
    for (int k = 0; k < 2; ++k) {
      regionIds_[k] = ids[k];
      regionCounts_[k] = counts[k];
    }
    if ((st = DbFGetAllApplGeoRegionDefns(lbc_.lbcTypeId)) != 0) return fail(st);
    // Counts at most three definitions. With two, the first passes set the count to 1 and then 2,
    // and the third fetch ends the walk. With three or more, a fourth fetch is still made, but its
    // result and status are ignored.
    for (int definitions = 0;; ++definitions) {
      int id = 0;
      char label[64];
      st = DbFGetNextApplGeoRegionDefn(&id, label);
      if (st == kDispCacheWalkEnd || definitions == 3) break;
      if (st != 0) return fail(st);
      regionDefinitions_ = definitions + 1;
    }
    // 4. The per-row arrays.
    rowCount_ = rows;
    const std::size_t n = static_cast<std::size_t>(rows);
    variableIds_.assign(n, 0);
    integerValues_.assign(n, 0);
    nodeIds_.assign(n, 0);
    labelKinds_.assign(n, 0);
    fieldDefnTypes_.assign(n, 0);
    // Three entries per row, one per component, so row 2, component 1 is at 3 * 2 + 1 = 7.
    // rowFrames_ has two per row and rowCodes_ four, and all accessors rely on these strides.
    for (auto* v : {&fieldIds_, &dynFieldIds_, &appRegionIds_, &nullFlags_}) v->assign(3 * n, 0);
    rowFrames_.assign(2 * n, 0);
    rowCodes_.assign(4 * n, 0);
    displayFlags_.assign(n, 0);
    realValues_.assign(3 * n, 0.0f);
    texts_.assign(LBC_DISPLAY_TEXT_BYTES * n, '\0');
    labels_.assign(LBC_DISPLAY_TEXT_BYTES * n, '\0');
    defns_.assign(n, LbcVarDisplayDefn{});
    rows_.assign(n, LbcDisplayRow{});
    fields_.assign(n, KdbRef<Field>());

    // 7 (first half). The set-up record and the display definitions.
    setup_ = LbcDisplaySetup{};
    setup_.lbcId = lbcId;
    setup_.lbcTypeId = lbc_.lbcTypeId;
    setup_.frameIds[0] = lbc_.cFrameId;
    setup_.scale = lbc_.scaleFactor;
    setup_.category = lbc_.category;
    for (int k = 0; k < 3; ++k) setup_.targetElemDims[k] = lbc_.targetElemDim[k];
    setup_.dynamicFlag = lbc_.dynamicFlag;
    // Counts the regions that have entities: counts of 5 and 0 give 1.
    setup_.regionCount = static_cast<std::uint8_t>((counts[0] != 0) + (counts[1] != 0));
    setup_.rowCount = static_cast<std::uint8_t>(rows);

    // 5. The rows in bulk.
    if (rows > 0) {
      std::vector<int> ids1(n), types(n), vectors(n), dynamics(n), evals(n), integers(n), nodes(n);
      std::vector<char> chars(n * DB_LBC_CHAR_VALUE_BYTES, '\0');
      int got = rows;
      // The flat arrays are passed as rows of three, so element [i][k] on the database side is
      // entry 3 * i + k here. The codes arrive as ints and are narrowed to bytes in the loop
      // below.
      if ((st = DbGetBulkLbcInputData(
               lbcId, &got, ids1.data(), types.data(), vectors.data(), dynamics.data(), evals.data(), integers.data(),
               chars.data(), reinterpret_cast<float(*)[3]>(realValues_.data()),
               reinterpret_cast<int(*)[3]>(fieldIds_.data()), reinterpret_cast<int(*)[3]>(dynFieldIds_.data()),
               reinterpret_cast<int(*)[3]>(appRegionIds_.data()), nodes.data())) != 0)
        return fail(st);
      for (std::size_t i = 0; i < n; ++i) {
        variableIds_[i] = ids1[i];
        rowCodes_[4 * i] = static_cast<std::uint8_t>(types[i]);
        rowCodes_[4 * i + 1] = static_cast<std::uint8_t>(vectors[i]);
        rowCodes_[4 * i + 2] = static_cast<std::uint8_t>(dynamics[i]);
        rowCodes_[4 * i + 3] = static_cast<std::uint8_t>(evals[i]);
        integerValues_[i] = integers[i];
        nodeIds_[i] = nodes[i];
        // One byte less than the slot is copied, so the zero fill from assign always leaves a
        // terminator. The source slot must be at least this long.
        std::memcpy(&texts_[LBC_DISPLAY_TEXT_BYTES * i], &chars[DB_LBC_CHAR_VALUE_BYTES * i],
                    LBC_DISPLAY_TEXT_BYTES - 1);
        // The id has to be in each definition before the whole array goes to
        // LbcGetVarDisplayDefns.
        defns_[i].variableId = ids1[i];
      }
      if ((st = LbcGetVarDisplayDefns(&setup_, defns_.data())) != 0) return fail(st);
      for (std::size_t i = 0; i < n; ++i) {
        // A row is displayed when its variable shows in the first region.
        displayFlags_[i] = defns_[i].displayType[0] > 0 ? 1 : 0;
        // Null components are looked for only in displayed rows whose second code is 1; in all
        // other rows the flags stay 0, and so does the null mark derived from them.
        if (displayFlags_[i] && rowCodes_[4 * i + 1] == 1)
          LBC_NULL_COMPONENT_FLAGS(&realValues_[3 * i], &nullFlags_[3 * i]);
        LbcDisplayRow& r = rows_[i];
        r.variableId = variableIds_[i];
        r.dataType = rowCodes_[4 * i];
        r.scalarOrVector = rowCodes_[4 * i + 1];
        // This is the flag of the whole load/BC; the row's own code stays in rowCodes_.
        r.dynamicFlag = lbc_.dynamicFlag;
        // Reduced to 0 or 1 here, whereas evalFlag() returns the code as it was read.
        r.evalFlag = static_cast<std::uint8_t>(rowCodes_[4 * i + 3] != 0 ? 1 : 0);
        r.integerValue = integerValues_[i];
        for (int k = 0; k < 3; ++k) {
          r.values[k] = realValues_[3 * i + k];
          r.fieldIds[k] = fieldIds_[3 * i + k];
          r.dynFieldIds[k] = dynFieldIds_[3 * i + k];
          // Here k counts regions, not components: the ids are those of the whole load/BC.
          r.appRegionIds[k] = regionIds_[k];
          r.nullComponentFlags[k] = nullFlags_[3 * i + k];
          // One component flagged -1 marks the whole row, and this mark later goes into the choice
          // of label kind and text.
          if (nullFlags_[3 * i + k] == -1) r.anyNull = 1;
        }
        r.nodeId = nodeIds_[i];
        // Only the field of the first component is resolved. Its definition type is kept for
        // rowHasTimeField, and fields_[i] stays null for rows without such a field.
        if (fieldIds_[3 * i] > 0) {
          int object = 0, defnType = 0;
          if ((st = DbFGetFieldObjMth(fieldIds_[3 * i], &object, &defnType)) != 0) return fail(st);
          KdbResult found = Field::lookup(fields_[i], fieldIds_[3 * i]);
          // Any failed lookup is reported as a lack of memory, whatever its cause.
          if (!found.isOk()) return fail(LBC_STS_NO_MEMORY);
          fieldDefnTypes_[i] = defnType;
        }
        // One row with a dynamic field of the time type is enough to mark the whole object as time
        // dependent.
        if (dynFieldIds_[3 * i] > 0) {
          int object = 0, defnType = 0;
          if ((st = DbFGetFieldObjMth(dynFieldIds_[3 * i], &object, &defnType)) != 0) return fail(st);
          if (defnType == kDispCacheTimeFieldDefn) timeDependent_ = 1;
        }
      }
    }

    // 6. The display-type check and the frame pair of each row.
    if (lbcDisplTypeCheck(lbc_.lbcTypeId, lbc_.category, lbc_.targetElemDim[0], &displayTypeCheck_) != 0)
      return fail(-1);
    for (std::size_t i = 0; i < n; ++i) {
      // Both entries start as the frame of the load/BC, so an entry that the check leaves alone
      // keeps that frame. Each row is checked on its own variable and so gets its own pair.
      int frames[2] = {lbc_.cFrameId, lbc_.cFrameId};
      const int variable = variableIds_[i];
      if (LbcLocalCidCheck(lbc_.lbcTypeId, lbc_.category, lbc_.targetElemDim[0], 1, &variable, setup_.regionCount,
                           lbc_.cFrameId, frames) != 0)
        return fail(-1);
      rowFrames_[2 * i] = frames[0];
      rowFrames_[2 * i + 1] = frames[1];
    }
    // 7 (second half). Display variables and the normal-direction check.
    for (std::size_t i = 0; i < n; ++i)
      if (displayFlags_[i]) displayVariables_.push_back(variableIds_[i]);
    if ((st = LbcNormalDirFlagCheck(lbcId, &normalDirFlag_)) != 0) return fail(st);

    // 8. Settings and labels.
    if ((st = dispCacheReadSettings()) != 0) return fail(st);
    // The settings are copied into the object, so a later re-read does not change objects that
    // already exist.
    displayPropertyId_ = dispCacheSettings.displayPropertyId;
    modelTolerance_ = dispCacheSettings.tolerance;
    analysisCode_ = dispCacheSettings.analysisCode;
    for (std::size_t i = 0; i < n; ++i) {
      char fieldName[40] = "";
      if (!fields_[i].isNull()) {
        int object = 0;
        if ((st = DbFGetFieldName(fieldIds_[3 * i], fieldName, &object)) != 0) return fail(st);
      }
      const int kind = defns_[i].displayType[0];
      int labelKind = 0;
      LbcValueLabelKind(rowCodes_[4 * i], kind, rows_[i].anyNull, &labelKind);
      labelKinds_[i] = labelKind;
      char text[128];
      LbcValueLabelText(rowCodes_[4 * i], kind, displayPropertyId_, rows_[i].anyNull, fieldName,
                        &texts_[LBC_DISPLAY_TEXT_BYTES * i], integerValues_[i], text);
      // The text is cut to the slot less one byte and copied without its terminator, which the
      // zero fill of labels_ supplies.
      std::memcpy(&labels_[LBC_DISPLAY_TEXT_BYTES * i], text, strnlen(text, LBC_DISPLAY_TEXT_BYTES - 1));
    }
  } catch (const std::bad_alloc&) {
    // Allocation may have failed with only some arrays sized. Releasing them sets the row count to
    // 0, so the accessors fall back to their empty results.
    release();
    return fail(LBC_STS_NO_MEMORY);
  }
  return 0;
}

// A region outside 0 to 2 gives 0; unlike rows and components, it is not moved to the nearest
// valid index.
int LbcDisplayObject::regionId(int region) const { return region >= 0 && region < 3 ? regionIds_[region] : 0; }

int LbcDisplayObject::regionEntityCount(int region) const {
  return region >= 0 && region < 3 ? regionCounts_[region] : 0;
}

// The copy methods write at most n entries and return the number written, which may be less than
// n.
int LbcDisplayObject::copyVariableIds(std::int32_t* out, int n) const {
  return dispCacheCopy(variableIds_, rowCount_, out, n);
}
int LbcDisplayObject::copyIntegerValues(std::int32_t* out, int n) const {
  return dispCacheCopy(integerValues_, rowCount_, out, n);
}
int LbcDisplayObject::copyNodeIds(std::int32_t* out, int n) const { return dispCacheCopy(nodeIds_, rowCount_, out, n); }
int LbcDisplayObject::copyLabelKinds(std::int32_t* out, int n) const {
  return dispCacheCopy(labelKinds_, rowCount_, out, n);
}
int LbcDisplayObject::copyDisplayFlags(std::uint8_t* out, int n) const {
  return dispCacheCopy(displayFlags_, rowCount_, out, n);
}

// Moves a row number to the nearest existing row: with 4 rows, 9 becomes 3 and -2 becomes 0. With
// no rows it can return -1, so each caller tests rowCount_ first.
int LbcDisplayObject::clampRow(int row) const { return row < 0 ? 0 : (row >= rowCount_ ? rowCount_ - 1 : row); }

int LbcDisplayObject::variableId(int row) const { return rowCount_ > 0 ? variableIds_[clampRow(row)] : 0; }
int LbcDisplayObject::dataType(int row) const { return rowCount_ > 0 ? rowCodes_[4 * clampRow(row)] : 0; }
int LbcDisplayObject::scalarOrVector(int row) const { return rowCount_ > 0 ? rowCodes_[4 * clampRow(row) + 1] : 0; }
int LbcDisplayObject::evalFlag(int row) const { return rowCount_ > 0 ? rowCodes_[4 * clampRow(row) + 3] : 0; }
int LbcDisplayObject::integerValue(int row) const { return rowCount_ > 0 ? integerValues_[clampRow(row)] : 0; }
// Row 1, component 2 reads entry 5; a component beyond 2 is read as 2.
float LbcDisplayObject::realValue(int row, int component) const {
  return rowCount_ > 0 ? realValues_[3 * clampRow(row) + dispCacheClamp3(component)] : 0.0f;
}
int LbcDisplayObject::fieldId(int row, int component) const {
  return rowCount_ > 0 ? fieldIds_[3 * clampRow(row) + dispCacheClamp3(component)] : 0;
}
int LbcDisplayObject::nodeId(int row) const { return rowCount_ > 0 ? nodeIds_[clampRow(row)] : 0; }
int LbcDisplayObject::displayFlag(int row) const { return rowCount_ > 0 ? displayFlags_[clampRow(row)] : 0; }
int LbcDisplayObject::nullComponentFlag(int row, int component) const {
  return rowCount_ > 0 ? nullFlags_[3 * clampRow(row) + dispCacheClamp3(component)] : 0;
}
// Frames are stored for regions 0 and 1 only. Region 2, and any higher number clamped to it, gets
// the frame of the load/BC, while a negative region is read as 0.
int LbcDisplayObject::rowFrame(int row, int region) const {
  if (rowCount_ == 0) return lbc_.cFrameId;
  const int k = dispCacheClamp3(region);
  return k < 2 ? rowFrames_[2 * clampRow(row) + k] : lbc_.cFrameId;
}
int LbcDisplayObject::labelKind(int row) const { return rowCount_ > 0 ? labelKinds_[clampRow(row)] : 0; }
// The pointer leads into the object's own storage and is valid only until the object is rebuilt,
// released or destroyed.
const char* LbcDisplayObject::text(int row) const {
  return rowCount_ > 0 ? &texts_[LBC_DISPLAY_TEXT_BYTES * clampRow(row)] : nullptr;
}
const char* LbcDisplayObject::label(int row) const {
  return rowCount_ > 0 ? &labels_[LBC_DISPLAY_TEXT_BYTES * clampRow(row)] : nullptr;
}
const LbcVarDisplayDefn* LbcDisplayObject::displayDefn(int row) const {
  return rowCount_ > 0 ? &defns_[clampRow(row)] : nullptr;
}
const LbcDisplayRow* LbcDisplayObject::row(int row) const { return rowCount_ > 0 ? &rows_[clampRow(row)] : nullptr; }

// Returns the first matching row if a variable occurs more than once, and -1 if it does not occur.
int LbcDisplayObject::rowOfVariable(int variableId) const {
  for (int i = 0; i < rowCount_; ++i)
    if (variableIds_[i] == variableId) return i;
  return -1;
}

// A frame of -1 in any row decides the result; otherwise the last row's frame is returned. Row
// frames 4, 7 give 7, while 4, -1, 7 give -1.
int LbcDisplayObject::frame(int region) const {
  if (rowCount_ == 0) return lbc_.cFrameId;
  int result = lbc_.cFrameId;
  for (int i = 0; i < rowCount_; ++i) {
    result = rowFrame(i, region);
    if (result == -1) return -1;
  }
  return result;
}

// Works like frame(), but only over rows whose variable is in the given list. If no row matches,
// the result is the frame of the load/BC.
int LbcDisplayObject::frameOfVariables(int region, int n, const std::int32_t* variableIds) const {
  int result = lbc_.cFrameId;
  for (int i = 0; i < rowCount_; ++i) {
    if (std::find(variableIds, variableIds + n, variableIds_[i]) == variableIds + n) continue;
    result = rowFrame(i, region);
    if (result == -1) return -1;
  }
  return result;
}

// Looks at the static field of the row's first component; dynamic fields are covered by
// timeDependent_ instead.
int LbcDisplayObject::rowHasTimeField(int row) const {
  if (rowCount_ == 0) return 0;
  const int i = clampRow(row);
  return !fields_[i].isNull() && fieldDefnTypes_[i] == kDispCacheTimeFieldDefn ? 1 : 0;
}

int LbcDisplayObject::anyTimeField() const {
  for (int i = 0; i < rowCount_; ++i)
    if (rowHasTimeField(i)) return 1;
  return 0;
}

// The argument only switches scaling on or off. With a load/BC factor of 2, an argument of 5 gives
// 2 and an argument of 0 gives 0.
float LbcDisplayObject::effectiveScale(float scale) const { return scale != 0.0f ? lbc_.scaleFactor : 0.0f; }

// Changes only the set-up record. The factor in lbc_ stays, so a non-zero call after a zero one
// brings it back.
void LbcDisplayObject::setScale(float scale) { setup_.scale = effectiveScale(scale); }

// Puts the objects in ascending id order, which LbcDisplayObjectsFind needs. They are moved within
// the array, so a pointer to an element taken earlier may then lead to another load/BC.
void LbcDisplayObjectsSort(LbcDisplayObject* objects, int n) {
  if (n <= 1) return;
  std::sort(objects, objects + n,
            [](const LbcDisplayObject& a, const LbcDisplayObject& b) { return a.lbcId() < b.lbcId(); });
}

// Binary search, so the array must be sorted by id. In 3, 8, 12 a search for 9 stops at 12, whose
// id differs, and the result is null.
const LbcDisplayObject* LbcDisplayObjectsFind(const LbcDisplayObject* objects, int n, int lbcId) {
  if (n <= 0) return nullptr;
  const LbcDisplayObject* at =
      std::lower_bound(objects, objects + n, lbcId, [](const LbcDisplayObject& a, int id) { return a.lbcId() < id; });
  return at != objects + n && at->lbcId() == lbcId ? at : nullptr;
}

int LbcDisplayCacheInit() {
  dispCacheStatus = 0;
  // The settings are read anew with the first object of each group.
  dispCacheSettings.read = false;
  // An existing tree is kept with its objects, so calling this again only resets the status and
  // the settings flag.
  if (!dispCacheTree) {
    try {
      dispCacheTree = new OM_Tree();
    } catch (const std::bad_alloc&) {
      dispCacheTree = nullptr;
    }
    if (!dispCacheTree) dispCacheStatus = LBC_STS_NO_MEMORY;
  }
  return dispCacheStatus;
}

// Creates the tree when needed, then builds and stores one object. An id that is already present
// counts as success: its object is not rebuilt and the new position is not used.
int LbcDisplayCacheAdd(int lbcId, int position) {
  if (!dispCacheTree && LbcDisplayCacheInit() != 0) return dispCacheStatus;
  if (dispCacheTree->find(0, lbcId)) return 0;
  LbcDisplayObject* object = nullptr;
  try {
    object = new LbcDisplayObject();
  } catch (const std::bad_alloc&) {
    dispCacheStatus = LBC_STS_NO_MEMORY;
    return dispCacheStatus;
  }
  // The object is built before it is inserted, so one that failed never enters the tree and can
  // simply be deleted.
  const int st = object->construct(lbcId, position);
  if (st != 0) {
    delete object;
    dispCacheStatus = st;
    return st;
  }
  // Success is recognised by getting the same pointer back. Otherwise the object is still owned
  // here and must be deleted.
  if (dispCacheTree->insert(0, object, lbcId) != object) {
    delete object;
    dispCacheStatus = LBC_STS_NO_MEMORY;
    return dispCacheStatus;
  }
  dispCacheStatus = 0;
  return 0;
}

// Returns null if there is no tree or no such id. The object still belongs to the cache, so the
// caller must not delete it.
LbcDisplayObject* LbcDisplayCacheFind(int lbcId) {
  return dispCacheTree ? static_cast<LbcDisplayObject*>(dispCacheTree->find(0, lbcId)) : nullptr;
}

LbcDisplayObject* LbcDisplayCacheFirst() {
  return dispCacheTree ? static_cast<LbcDisplayObject*>(dispCacheTree->first(0)) : nullptr;
}

// Goes on from LbcDisplayCacheFirst. The caller holds no position of its own, so another walk
// started in between, including the one in LbcDisplayCacheApply, disturbs this one.
LbcDisplayObject* LbcDisplayCacheNext() {
  return dispCacheTree ? static_cast<LbcDisplayObject*>(dispCacheTree->next(0)) : nullptr;
}

// The pointers are gathered before the first call, so the function may remove the object it is
// given or start its own walk. It must not remove objects still to come, because their pointers
// are already in the list.
void LbcDisplayCacheApply(void (*function)(LbcDisplayObject* object)) {
  if (!dispCacheTree) return;
  std::vector<LbcDisplayObject*> objects;
  for (void* p = dispCacheTree->first(0); p; p = dispCacheTree->next(0))
    objects.push_back(static_cast<LbcDisplayObject*>(p));
  for (LbcDisplayObject* object : objects) function(object);
}

// The entry leaves the tree before the object is deleted, so the tree never holds a pointer to
// freed memory. An unknown id changes nothing.
void LbcDisplayCacheRemove(int lbcId) {
  LbcDisplayObject* object = LbcDisplayCacheFind(lbcId);
  if (!object) return;
  dispCacheTree->remove(0, lbcId);
  delete object;
}

// The walk is finished before the first object is deleted, so the tree is not traversed while its
// entries point to freed objects. The tree itself goes last.
void LbcDisplayCacheFree() {
  if (!dispCacheTree) return;
  std::vector<LbcDisplayObject*> objects;
  for (void* p = dispCacheTree->first(0); p; p = dispCacheTree->next(0))
    objects.push_back(static_cast<LbcDisplayObject*>(p));
  for (LbcDisplayObject* object : objects) delete object;
  LbcDisplayCacheDestroy();
}

// Deletes the tree without going through its objects; LbcDisplayCacheFree does that first. The
// pointer is reset so that lookups return null and the next LbcDisplayCacheAdd makes a new tree.
void LbcDisplayCacheDestroy() {
  delete dispCacheTree;
  dispCacheTree = nullptr;
}

int LbcDisplayCacheGetStatus() { return dispCacheStatus; }
void LbcDisplayCacheSetStatus(int status) { dispCacheStatus = status; }
int LbcDisplayCacheTestStatus() { return dispCacheStatus != 0 ? 1 : 0; }
