// Resolution of the markers of several loads/BCs that meet on the same
// entities: markers are grouped per entity, merged into slots (summed or
// replaced by precedence), given their verdicts and stored as marker-entity
// records.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "loadsbcs/graphics/LbcMarkerRecords.h"

class MarkerPagedArray;
struct HashUnique;

// Message of a failed merge-hash operation.
constexpr int LBC_MSG_MERGE_HASH = 26015040;
// Message of a coordinate frame that cannot be read.
constexpr int LBC_MSG_FRAME_READ = 26006001;
// Message of more tie markers than input-data rows.
constexpr int LBC_MSG_TIE_COUNT = 26015055;

// One record of the variable-attribute table, sorted by (lbcId, variableId).
struct LbcVarAttr {
  std::int32_t lbcId;
  std::int32_t variableId;
  std::int32_t resolveConflict;
  std::int32_t normalDirFlag;
};

// The record of (lbcId, variableId) in the sorted table, or null.
const LbcVarAttr* LbcFindVarAttr(const LbcVarAttr* table, int length, int lbcId, int variableId);
// Merging is allowed for (lbcId, variableId): its resolveConflict, 1 when the
// table is empty or holds no such record; never for a tie marker.
bool LbcMergeAllowed(const LbcVarAttr* table, int length, int lbcId, int variableId, char vectorType);

// Load-case factors of (lbcId, variableId) from the load-case factor table
// (entries of 6 integers: the key pair, the field id of the first component
// and three factors stored as reals): 1, 1, 1 and field 0 when absent.
void LbcLoadCaseFactors(HashUnique* table, int lbcId, int variableId, float factors[3], int* fieldId);

// Working storage of one resolution: one slot per surviving marker.
struct LbcResolvedSet {
  std::vector<MarkerRecord> records;
  std::vector<float> vectors;      // 3 per slot
  std::vector<int> contributions;  // markers merged; then the verdict
  std::vector<int> frames;         // 0 once vectors of different frames were combined
  std::vector<int> precedences;    // of the load/BC that last wrote the slot
  std::vector<int> dataRows;       // largest input-data row count of the contributors
  std::vector<int> factorFields;   // load-case type 2: field id, negative when mixed
  std::vector<char> labels;        // 33 per slot (displacement resolution only)
  int capacity = 0;
  int slotCount = 0;  // slots in use
  bool withLabels = false;
  bool withFactorFields = false;  // load-case type 2
  bool nullVectors = false;       // new slots start with the null value in every component

  // Capacity for `capacity` slots (arrays sized one more); false when
  // memory cannot be had.
  bool reserve(int capacity);
  // Grows by the Part's rule when slotCount + incoming reaches the capacity:
  // the new capacity is that sum + step.
  bool makeRoom(int incoming, int step);
  // Empties the set, keeping its storage.
  void reset() { slotCount = 0; }
  float* vector(int slot) { return vectors.data() + 3 * static_cast<std::size_t>(slot); }
  char* label(int slot) { return labels.data() + 33 * static_cast<std::size_t>(slot); }
};

// Sorts the markers by entityType, entityId, entitySubId, variableId,
// position and markerIndex and counts the groups: runs of one entity in
// which vectorType, entitySubId and variableId stay the same. groupSizes
// holds one entry per marker at most.
void LbcSortMarkerGroups(MarkerRecord* markers, int count, int* groupCount, int* groupSizes);

// What the merge of one load/BC needs beside its markers.
struct LbcMergeInput {
  int dataRows = 0;    // the load/BC's input-data row count
  int precedence = 0;  // 0 adds, otherwise replaces
  float scale = 1.0f;
  int loadCaseType = 0;  // 2: load-case factors apply
  HashUnique* loadCaseFactors = nullptr;
  const LbcVarAttr* varAttrs = nullptr;
  int varAttrCount = 0;
};

// The loads/BCs of one group and the group-wide settings that every
// resolution path takes (arrays of n entries, in group order).
struct LbcGroupResolveInput {
  int mode = 1;      // table mode: 1, 2 database table; 3, 4 records for the caller
  int forceFem = 0;  // markers from FEM evaluation only
  int n = 0;
  const int* lbcIds = nullptr;
  const int* dataRows = nullptr;  // input-data rows of each load/BC
  const int* precedences = nullptr;
  const float* scaleFactors = nullptr;
  const int* displacementAttributes = nullptr;
  int* markerCounts = nullptr;  // out, may be null
  float globalScale = 1.0f;
  int loadCaseType = 0;
  HashUnique* loadCaseFactors = nullptr;
  int useLoadCase = 0;
  float* evaluationArgument = nullptr;
  const LbcVarAttr* varAttrs = nullptr;
  int varAttrCount = 0;
};

// Merge scale of load/BC i: 1 when the global scale, its scale factor or
// its own scale factor is 0, else the product of the first two.
float LbcMergeScale(float globalScale, float scaleFactor, float ownScaleFactor);

// Merges the groups of one load/BC's sorted markers into the resolved set
// through the merge hash (9 integers per entry, 8 in the key: entityType,
// entityId, entitySubId, position, group size, vectorType, variableId,
// duplicate counter). *lastSlot: the last slot in use, in and out. 0 or -1
// (reported).
int LbcMergeMarkerGroups(HashUnique* mergeHash, const LbcMergeInput& input, int markerCount, int groupCount,
                         const int* groupSizes, const MarkerRecord* markers, int* lastSlot, LbcResolvedSet& set);

// The verdict of every slot, written over its contributions count: runs of
// slots at one (entityType, entityId, entitySubId, position) keep the
// winners of the smallest positive precedence, or flag variables that
// outnumber the data rows with -2. 0, or -1 when memory cannot be had.
int LbcResolveVarId(int slotCount, const MarkerRecord* records, int* contributions, const int* precedences,
                    const int* dataRows);

// Writes the record that `record` makes of every slot with a verdict into
// the paged array from `start`, in chunks; with factorFields, the slot's
// factor field at the same position. -1 when the array refuses a chunk.
int LbcStoreResolvedSlots(const LbcResolvedSet& set, int* stored, MarkerPagedArray& array, int start,
                          std::vector<int>* factorFields, const std::function<MarkerEntityRecord(int slot)>& record);
// Stores the slots whose verdict is not 0 into the paged array from index
// start (which must hold them), normal = the slot vector, cFrame = the slot
// frame, conflictResolution[4] = the verdict. With factorFields, the slots'
// factor fields are written at the same indices. *stored: the number
// stored. 0, or -1 when the array refuses the records.
int LbcStoreResolvedMarkers(const LbcResolvedSet& set, int* stored, MarkerPagedArray& array, int start,
                            std::vector<int>* factorFields);
// The same into a plain array (cleared first).
void LbcCopyResolvedMarkers(const LbcResolvedSet& set, std::vector<MarkerEntityRecord>& out,
                            std::vector<int>* factorFields);

// Pairs the tie markers ('t') of two marker sets of load/BC lbcId: each tie
// marker of A with the first unpaired one of B with its variableId, each
// one's vector becoming the other's location; unpaired tie markers get
// load/BC id 0. More tie markers in a set than input-data rows: message
// 26015055 and no pairing. 0, or -1 when the rows cannot be counted.
int LbcPairTieMarkers(int lbcId, int countA, int countB, MarkerRecord* markersA, MarkerRecord* markersB);
// The same with the input-data row count given.
void LbcPairTieMarkersRows(int rows, int countA, int countB, MarkerRecord* markersA, MarkerRecord* markersB);

// The merge and verdict of one group of loads/BCs: the markers of each
// load/BC are added in turn, then the survivors stored.
class LbcMarkerResolver {
 public:
  // loadCaseType 2 keeps a factor field per slot.
  explicit LbcMarkerResolver(int loadCaseType);
  ~LbcMarkerResolver();
  LbcMarkerResolver(const LbcMarkerResolver&) = delete;
  LbcMarkerResolver& operator=(const LbcMarkerResolver&) = delete;

  // False when the merge hash or the slots cannot be made (reported).
  bool ok() const { return ok_; }
  // Sorts, groups and merges one load/BC's markers (reordered in place).
  // 0 or -1.
  int add(const LbcMergeInput& input, MarkerRecord* markers, int count);
  // Verdicts, then the survivors into the paged array from start (sized
  // for start + slots first) and their factor fields alongside. 0 or -1.
  int finish(MarkerPagedArray& array, int start, std::vector<int>* factorFields, int* stored);
  const LbcResolvedSet& set() const { return set_; }

 private:
  LbcResolvedSet set_;
  HashUnique* hash_ = nullptr;
  std::vector<int> groupSizes_;
  int lastSlot_ = -1;
  int buckets_ = 0;
  bool ok_ = false;
};

// Words of a merge-hash entry of the force and displacement resolvers.
constexpr int kLbcMergeTupleWords = 10;

// Raises tuple[counterWord] until the key the tuple holds is new to the merge hash, so that a
// group that may not merge gets an entry of its own.
void LbcMergeFreeKey(HashUnique* hash, int tuple[kLbcMergeTupleWords], int counterWord);

// Rebuilds the merge hash with more buckets when it would hold more than
// two entries per bucket after `expected` entries, so that its lookups stay
// short however many entities a group covers. *buckets: in and out. False
// when the new table cannot be made (the old one is kept).
bool LbcGrowMergeHash(HashUnique** hash, int tupleWords, int keyWords, int* buckets, long long expected);

// Sizes the paged array for n records: allocate when empty, else grow.
bool LbcSizePagedArray(MarkerPagedArray& array, int n);
