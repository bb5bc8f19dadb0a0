// The display cache of loads/BCs: for each load/BC of the group being
// turned into markers, what the marker code needs about it, read from the
// database once into a display object. The objects live in one
// process-wide tree keyed by load/BC id, built per group and freed after
// it; a process-wide status slot keeps the status of the last failed
// construction.
#pragma once

#include <cstdint>
#include <vector>

#include "db/fa/lbc/lbcrecords.h"
#include "loadsbcs/graphics/LbcDisplayRecords.h"
#include "platform/kdb/kdb.h"

// Characters of a row's text and label, with the terminator.
constexpr int LBC_DISPLAY_TEXT_BYTES = 33;

class LbcDisplayObject {
 public:
  LbcDisplayObject();
  // Constructs the object of load/BC lbcId at position in its group; a
  // failure leaves its status in status() and in the cache's status slot.
  LbcDisplayObject(int lbcId, int position);
  LbcDisplayObject(const LbcDisplayObject& other);
  LbcDisplayObject& operator=(const LbcDisplayObject& other);
  ~LbcDisplayObject();

  // Reads everything anew; 0 or the failing status.
  int construct(int lbcId, int position);
  void release();
  int status() const { return status_; }

  int lbcId() const { return lbcId_; }
  int position() const { return position_; }
  const DbLbcRecord& lbc() const { return lbc_; }
  const LbcDisplaySetup& setup() const { return setup_; }
  int rowCount() const { return rowCount_; }
  // Without input data: 1 when the type defines a variable, its id.
  int placeholder() const { return placeholder_; }
  int firstVariableId() const { return firstVariableId_; }
  int regionDefinitionCount() const { return regionDefinitions_; }
  // Id and entity count of application region 0 to 2 (0 for others).
  int regionId(int region) const;
  int regionEntityCount(int region) const;
  int displayTypeCheck() const { return displayTypeCheck_; }
  int normalDirFlag() const { return normalDirFlag_; }
  int timeDependent() const { return timeDependent_; }
  int displayVariableCount() const { return static_cast<int>(displayVariables_.size()); }
  const std::int32_t* displayVariables() const { return displayVariables_.data(); }
  // Settings read with the first object after LbcDisplayCacheInit.
  int markerDisplayPropertyId() const { return displayPropertyId_; }
  float modelTolerance() const { return modelTolerance_; }
  int analysisCode() const { return analysisCode_; }

  // Whole per-row arrays (row count entries, times the width given).
  const std::int32_t* variableIds() const { return variableIds_.data(); }
  const std::uint8_t* rowCodes() const { return rowCodes_.data(); }  // 4: data type, scalar/vector, dynamic, evaluation
  const std::int32_t* integerValues() const { return integerValues_.data(); }
  const char* texts() const { return texts_.data(); }                        // 33
  const float* realValues() const { return realValues_.data(); }             // 3
  const std::int32_t* fieldIds() const { return fieldIds_.data(); }          // 3
  const std::int32_t* dynFieldIds() const { return dynFieldIds_.data(); }    // 3
  const std::int32_t* appRegionIds() const { return appRegionIds_.data(); }  // 3
  const std::int32_t* nodeIds() const { return nodeIds_.data(); }
  const std::uint8_t* displayFlags() const { return displayFlags_.data(); }
  const std::int32_t* nullComponentFlags() const { return nullFlags_.data(); }  // 3
  const std::int32_t* rowFrames() const { return rowFrames_.data(); }           // 2: the frame pair
  const char* labels() const { return labels_.data(); }                         // 33
  const std::int32_t* labelKinds() const { return labelKinds_.data(); }
  const LbcVarDisplayDefn* displayDefns() const { return defns_.data(); }
  const LbcDisplayRow* rows() const { return rows_.data(); }

  // Copies of min(row count, n) entries of a one-word per-row array; the
  // number copied.
  int copyVariableIds(std::int32_t* out, int n) const;
  int copyIntegerValues(std::int32_t* out, int n) const;
  int copyNodeIds(std::int32_t* out, int n) const;
  int copyLabelKinds(std::int32_t* out, int n) const;
  int copyDisplayFlags(std::uint8_t* out, int n) const;

  // Entry of a row: an index below 0 reads row 0, one beyond the last the
  // last row; region (0 to 2, clamped) picks an entry of a triple. Rows of
  // an object without rows read 0 (null for the texts and records).
  int variableId(int row) const;
  int dataType(int row) const;
  int scalarOrVector(int row) const;
  int evalFlag(int row) const;
  int integerValue(int row) const;
  float realValue(int row, int component) const;
  int fieldId(int row, int component) const;
  int nodeId(int row) const;
  int displayFlag(int row) const;
  int nullComponentFlag(int row, int component) const;
  int rowFrame(int row, int region) const;
  int labelKind(int row) const;
  const char* text(int row) const;
  const char* label(int row) const;
  const LbcVarDisplayDefn* displayDefn(int row) const;
  const LbcDisplayRow* row(int row) const;
  // Index of the first row of the variable, or -1.
  int rowOfVariable(int variableId) const;

  // Frame of a region (clamped to 0..2): -1 when some row's frame there is
  // -1, else the last row's, the load/BC frame without rows.
  int frame(int region) const;
  // Frame of the rows of the n variables: the last matching row's, -1 as
  // soon as a matching row's is -1, the load/BC frame when none matches.
  int frameOfVariables(int region, int n, const std::int32_t* variableIds) const;
  // Whether the row's field exists and is defined by definition type 3,
  // and whether any row's is.
  int rowHasTimeField(int row) const;
  int anyTimeField() const;
  // The load/BC's scale factor when scale is not 0, else 0.
  float effectiveScale(float scale) const;
  // The set-up record's scale becomes effectiveScale(scale).
  void setScale(float scale);

 private:
  int fail(int status);
  int clampRow(int row) const;

  int status_ = 0;
  int lbcId_ = 0;
  int position_ = 0;
  DbLbcRecord lbc_{};
  LbcDisplaySetup setup_{};
  int rowCount_ = 0;
  int placeholder_ = 0;
  int firstVariableId_ = 0;
  int regionDefinitions_ = 0;
  std::int32_t regionIds_[3] = {0, 0, 0};
  std::int32_t regionCounts_[3] = {0, 0, 0};
  int displayTypeCheck_ = 0;
  int normalDirFlag_ = 0;
  int timeDependent_ = 0;
  int displayPropertyId_ = 0;
  float modelTolerance_ = 0.005f;
  int analysisCode_ = 0;
  std::vector<std::int32_t> displayVariables_;
  std::vector<std::int32_t> variableIds_, integerValues_, fieldIds_, dynFieldIds_, appRegionIds_, nodeIds_, nullFlags_,
      rowFrames_, labelKinds_, fieldDefnTypes_;
  std::vector<std::uint8_t> rowCodes_, displayFlags_;
  std::vector<float> realValues_;
  std::vector<char> texts_, labels_;
  std::vector<LbcVarDisplayDefn> defns_;
  std::vector<LbcDisplayRow> rows_;
  std::vector<KdbRef<Field>> fields_;
};

// Sorts n objects by load/BC id; the object of lbcId among n sorted ones,
// or null.
void LbcDisplayObjectsSort(LbcDisplayObject* objects, int n);
const LbcDisplayObject* LbcDisplayObjectsFind(const LbcDisplayObject* objects, int n, int lbcId);

// Clears the status and creates the tree when there is none (26006004 in
// the status when that fails); the status.
int LbcDisplayCacheInit();
// Constructs and inserts the object of the load/BC unless its id is there
// (the first object and position are kept). 0, or the status of a failed
// construction (the object is deleted; the status stays in the slot).
int LbcDisplayCacheAdd(int lbcId, int position);
// The object of the id, or null (also without a tree).
LbcDisplayObject* LbcDisplayCacheFind(int lbcId);
// The objects in id order; null at the end.
LbcDisplayObject* LbcDisplayCacheFirst();
LbcDisplayObject* LbcDisplayCacheNext();
void LbcDisplayCacheApply(void (*function)(LbcDisplayObject* object));
void LbcDisplayCacheRemove(int lbcId);
// Deletes every object and the tree.
void LbcDisplayCacheFree();
// Deletes the tree and leaves the objects to whoever holds them.
void LbcDisplayCacheDestroy();
int LbcDisplayCacheGetStatus();
void LbcDisplayCacheSetStatus(int status);
// 1 when the status is not 0.
int LbcDisplayCacheTestStatus();
