// Assembly and storage of the FEM regions and FEM data rows of a load/BC.
#include "loadsbcs/femeval/LbcFemRegion.h"

#include <climits>
#include <cstring>

#include "db/fa/lbc/lbcfemwrite.h"
#include "loadsbcs/util/LbcReport.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/utltime.h"

namespace {

// The scratch blocks of one store, all released together.
class LbcFemRegionScratch {
 public:
  LbcFemRegionScratch() = default;
  ~LbcFemRegionScratch() {
    // Runs on every return path of the storing routines, so the columns stay valid until the
    // database call has returned.
    for (int i = 0; i < count_; ++i) MemFree(MEM_APPL_LBC, blocks_[i], __FILE__, __LINE__);
  }
  // A copy would hold the same block pointers, and both destructors would release them.
  LbcFemRegionScratch(const LbcFemRegionScratch&) = delete;
  LbcFemRegionScratch& operator=(const LbcFemRegionScratch&) = delete;

  // A zeroed block of words 4-byte words (at least one); null when it cannot be had.
  void* take(long long words) {
    // Asking for at least one word keeps a zero-point store from looking like a failed allocation:
    // null then means failure only.
    if (words < 1) words = 1;
    // The byte count passed on is unsigned, so words * 4 must fit it; with a 32-bit unsigned the
    // limit is 1073741823 words. A full block table also gives null, which the callers report as
    // lack of memory.
    if (words > UINT_MAX / 4 || count_ == kMaxBlocks) return nullptr;
    void* block = MemAlloc(MEM_APPL_LBC, static_cast<unsigned>(words * 4), __FILE__, __LINE__);
    if (!block) return nullptr;
    // The zeros matter: without valued variables, the row counts are handed to storage exactly as
    // they come from here.
    std::memset(block, 0, static_cast<std::size_t>(words) * 4u);
    blocks_[count_++] = block;
    return block;
  }

 private:
  // LBC_FEM_REGION2 uses all 16 entries when there are values: 6 region columns, 5 row columns, 3
  // blocks of reals and field ids, and 2 for its numbering. One more take there needs a larger
  // table.
  static constexpr int kMaxBlocks = 16;
  void* blocks_[kMaxBlocks] = {};
  int count_ = 0;
};

// The columns handed to the storage call.
struct LbcFemRegionColumns {
  // These pointers are borrowed from the scratch object, which must outlive them. The first six
  // are filled for every store; the rest stay null when no variable carries values.
  int* kinds = nullptr;
  int* ids = nullptr;
  int* subIds = nullptr;
  int* nodePositions = nullptr;
  int* regionIds = nullptr;
  int* rowCounts = nullptr;
  int* variableIds = nullptr;
  int* valueKinds = nullptr;
  int* vectorFlags = nullptr;
  int* modes = nullptr;
  int* reserved = nullptr;
  float* values = nullptr;
  int* fieldIds = nullptr;
};

// Takes the blocks and fills the columns of m points; false after reporting
// an allocation failure.
bool lbcFemRegionAssemble(LbcFemRegionScratch& scratch, LbcFemRegionColumns& c, int m, const int* modeRecord,
                          const int* regionCount, const int* appRegionIds, const int* entitiesPerRegion,
                          const int* pointsPerEntity, const int* entityKinds, const int* entityIds,
                          const int* entitySubIds, const int* nodePositions, const int* variableCount,
                          const int* variableIds, const int* vectorFlags, const float* values, const int* fieldIds,
                          const int* dataKinds, const int* valuedCount) {
  // A negative count is treated as none, so no row columns are taken.
  const int k = *valuedCount > 0 ? *valuedCount : 0;
  int** regionColumns[6] = {&c.kinds, &c.ids, &c.subIds, &c.nodePositions, &c.regionIds, &c.rowCounts};
  for (int** col : regionColumns)
    if (!(*col = static_cast<int*>(scratch.take(m)))) {
      LbcShowMessage(LBC_STS_NO_MEMORY, 0);
      return false;
    }
  float* regrouped = nullptr;
  if (k > 0) {
    // Upper bound of the data rows, one per valued variable and point. It is computed in 64 bits
    // so that a large product reaches the size check in take instead of overflowing int.
    const long long rows = static_cast<long long>(k) * m;
    int** rowColumns[5] = {&c.variableIds, &c.valueKinds, &c.vectorFlags, &c.modes, &c.reserved};
    bool ok = true;
    // Once one block fails, `ok` short-circuits the remaining takes, and a single message covers
    // them all.
    for (int** col : rowColumns) ok = ok && (*col = static_cast<int*>(scratch.take(rows))) != nullptr;
    ok = ok && (c.values = static_cast<float*>(scratch.take(3 * rows))) != nullptr;
    ok = ok && (c.fieldIds = static_cast<int*>(scratch.take(3 * rows))) != nullptr;
    ok = ok && (regrouped = static_cast<float*>(scratch.take(3 * rows))) != nullptr;
    if (!ok) {
      LbcShowMessage(LBC_STS_NO_MEMORY, 0);
      return false;
    }
  }
  // Region rows are needed even when no variable carries values, so this comes before the early
  // return.
  LBC_FEM_DATA_SPREAD(regionCount, entitiesPerRegion, entityKinds, entityIds, entitySubIds, pointsPerEntity,
                      nodePositions, appRegionIds, c.kinds, c.ids, c.subIds, c.nodePositions, c.regionIds);
  if (k == 0) return true;  // the row counts are zero
  const int stride = 3;
  // Values arrive variable after variable, while the rows are built point after point; the
  // reordering has to be done before LBC_FEM_DATA_ROWS reads them.
  LBC_FEM_DATA_REGROUP(values, &stride, &m, &k, regrouped);
  LBC_FEM_DATA_ROWS(modeRecord, &m, variableCount, variableIds, vectorFlags, nullptr, nullptr, nullptr, fieldIds,
                    dataKinds, regrouped, &k, c.rowCounts, c.variableIds, c.valueKinds, c.vectorFlags, c.modes,
                    c.reserved, c.values, c.fieldIds);
  return true;
}

}  // namespace

// Skipping negative counts matches the loops of LBC_FEM_DATA_SPREAD, which run zero times for
// them, so the columns sized from this sum fit what is spread.
int LBC_FEM_DATA_POINTS(const int* counts, const int* n) {
  int sum = 0;
  for (int i = 0; i < *n; ++i)
    if (counts[i] > 0) sum += counts[i];
  return sum;
}

// `entity` and `point` run on across regions and are not reset. With entities per region {1, 2}
// and points per entity {4, 1, 1}, points 0 to 3 get the first region's id and points 4 and 5 the
// second's.
void LBC_FEM_DATA_SPREAD(const int* regionCount, const int* entitiesPerRegion, const int* entityKinds,
                         const int* entityIds, const int* entitySubIds, const int* pointsPerEntity,
                         const int* nodePositions, const int* appRegionIds, int* outKinds, int* outIds, int* outSubIds,
                         int* outNodePositions, int* outRegionIds) {
  int entity = 0;
  int point = 0;
  for (int r = 0; r < *regionCount; ++r) {
    for (int e = 0; e < entitiesPerRegion[r]; ++e, ++entity) {
      for (int p = 0; p < pointsPerEntity[entity]; ++p, ++point) {
        outKinds[point] = entityKinds[entity];
        outIds[point] = entityIds[entity];
        outSubIds[point] = entitySubIds[entity];
        outNodePositions[point] = nodePositions[point];
        outRegionIds[point] = appRegionIds[r];
      }
    }
  }
}

// The block of variable v at point p moves from index v * m + p to p * k + v. With m = 3 points
// and k = 2 variables, variable 1 at point 0 moves from block 3 to block 1. Input and output must
// not overlap, since blocks are copied with memcpy.
void LBC_FEM_DATA_REGROUP(const float* valuesByVariable, const int* stride, const int* pointCount,
                          const int* valuedCount, float* valuesByPoint) {
  const long long m = *pointCount;
  const long long k = *valuedCount;
  const long long s = *stride;
  for (long long v = 0; v < k; ++v)
    for (long long p = 0; p < m; ++p)
      std::memcpy(valuesByPoint + (p * k + v) * s, valuesByVariable + (v * m + p) * s,
                  static_cast<std::size_t>(s) * sizeof(float));
}

// Rows are packed across points, with `row` running on, so a point's rows start after the sum of
// the row counts of the points before it. Skipped scalars leave no gap, and fewer rows than valued
// count times point count may be filled.
void LBC_FEM_DATA_ROWS(const int* modeRecord, const int* pointCount, const int* variableCount, const int* variableIds,
                       const int* vectorFlags, const void*, const void*, const void*, const int* fieldIds,
                       const int* dataKinds, const float* valuesByPoint, const int* valuedCount, int* outRowCounts,
                       int* outVariableIds, int* outValueKinds, int* outVectorFlags, int* outModes, int* outReserved,
                       float* outValues, int* outFieldIds) {
  const int mode = modeRecord[0];
  const long long k = *valuedCount;
  long long row = 0;
  for (long long p = 0; p < *pointCount; ++p) {
    const float* pointValues = valuesByPoint + p * k * 3;
    long long taken = 0;
    int made = 0;
    // `taken` counts value blocks and `j` counts variables. With data kinds {1, 0, 2} and two
    // valued variables, variable 0 reads block 0, variable 1 is skipped without using a block, and
    // variable 2 reads block 1. The bound on `taken` keeps the reads inside this point's blocks.
    for (int j = 0; j < *variableCount && taken < k; ++j) {
      if (dataKinds[j] < 1 || dataKinds[j] > 3) continue;
      const float* v = pointValues + 3 * taken++;
      const bool vector = vectorFlags[j] != 0;
      // The block is already counted as taken here, so the next variable still reads its own
      // values. Vectors are not tested and give a row even with null components.
      if (!vector && UtlIsNullReal(v[0])) continue;
      outVariableIds[row] = variableIds[j];
      outValueKinds[row] = 3;
      outVectorFlags[row] = vectorFlags[j];
      outModes[row] = mode;
      outReserved[row] = 0;
      for (int c = 0; c < 3; ++c) {
        outValues[3 * row + c] = vector || c == 0 ? v[c] : 0.0f;
        // Field ids are indexed by variable j, not by value block, because they are supplied for
        // every variable, including those without values.
        outFieldIds[3 * row + c] = mode == 1 && (vector || c == 0) ? fieldIds[3 * j + c] : 0;
      }
      ++row;
      ++made;
    }
    outRowCounts[p] = made;
  }
}

int LBC_FEM_REGION1(const int* lbcId, const void*, const int* modeRecord, const int* regionCount,
                    const int* appRegionIds, const int* entitiesPerRegion, const int* pointsPerEntity,
                    const int* entityKinds, const int* entityIds, const int* entitySubIds, const int* nodePositions,
                    const int* variableCount, const int* variableIds, const int* vectorFlags, const void*, const void*,
                    const void*, const float* values, const int* fieldIds, const int* dataKinds,
                    const int* valuedCount) {
  // The number of entities found here is the length of pointsPerEntity, so the two sums must be
  // made in this order.
  const int entities = LBC_FEM_DATA_POINTS(entitiesPerRegion, regionCount);
  const int m = LBC_FEM_DATA_POINTS(pointsPerEntity, &entities);
  LbcFemRegionScratch scratch;
  LbcFemRegionColumns c;
  if (!lbcFemRegionAssemble(scratch, c, m, modeRecord, regionCount, appRegionIds, entitiesPerRegion, pointsPerEntity,
                            entityKinds, entityIds, entitySubIds, nodePositions, variableCount, variableIds,
                            vectorFlags, values, fieldIds, dataKinds, valuedCount))
    return -1;
  // Without valued variables the row columns passed here are null and every row count is zero.
  const int st =
      DbCreateLbcFemData(*lbcId, m, c.kinds, c.ids, c.subIds, c.nodePositions, c.regionIds, c.rowCounts, c.variableIds,
                         c.valueKinds, c.vectorFlags, c.modes, c.reserved, c.values, c.fieldIds);
  if (st != 0) {
    LbcReportCallStatus("DB_CREATE_LBC_FEM_DATA", "LBC_FEM_REGION1", st, 0);
    return -1;
  }
  return 0;
}

int LBC_FEM_REGION2(const int* lbcId, const void*, const int* modeRecord, const int* regionCount,
                    const int* appRegionIds, const int* entitiesPerRegion, const int* pointsPerEntity,
                    const int* entityKinds, const int* entityIds, const int* entitySubIds, const int* nodePositions,
                    const int* variableCount, const int* variableIds, const int* vectorFlags, const void*, const void*,
                    const void*, const float* values, const int* fieldIds, const int* dataKinds, const void*,
                    const int* valuedCount) {
  const int one = 1;
  // The regions are counted separately because the running numbers restart at the second one. Its
  // entities begin at index entities1 of pointsPerEntity, and with a single region its counts are
  // zero.
  const int entities1 = LBC_FEM_DATA_POINTS(entitiesPerRegion, &one);
  const int entities2 = *regionCount > 1 ? LBC_FEM_DATA_POINTS(entitiesPerRegion + 1, &one) : 0;
  const int m1 = LBC_FEM_DATA_POINTS(pointsPerEntity, &entities1);
  const int m2 = LBC_FEM_DATA_POINTS(pointsPerEntity + entities1, &entities2);
  const int m = m1 + m2;
  LbcFemRegionScratch scratch;
  LbcFemRegionColumns c;
  if (!lbcFemRegionAssemble(scratch, c, m, modeRecord, regionCount, appRegionIds, entitiesPerRegion, pointsPerEntity,
                            entityKinds, entityIds, entitySubIds, nodePositions, variableCount, variableIds,
                            vectorFlags, values, fieldIds, dataKinds, valuedCount))
    return -1;
  // Taken from the same scratch object after the assembly, so they too are released on each return
  // below.
  int* running = static_cast<int*>(scratch.take(m));
  int* setOrders = static_cast<int*>(scratch.take(m));
  if (!running || !setOrders) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  for (int i = 0; i < m; ++i) {
    // With m1 = 3 and m = 5 the numbers are 1, 2, 3, 1, 2: row 0 pairs with row 3 and row 1 with
    // row 4, while row 2 has no partner.
    running[i] = i < m1 ? i + 1 : i - m1 + 1;
    setOrders[i] = 1;
  }
  // The one array of ones serves as the set order column of both regions.
  const int st = DbCreateLbcFemData2Reg(*lbcId, m, c.kinds, c.ids, c.subIds, c.nodePositions, c.regionIds, running,
                                        setOrders, setOrders, c.rowCounts, c.variableIds, c.valueKinds, c.vectorFlags,
                                        c.modes, c.reserved, c.values, c.fieldIds);
  if (st != 0) {
    LbcReportCallStatus("DB_CREATE_LBC_FEM_DATA", "LBC_FEM_REGION2", st, 0);
    return -1;
  }
  return 0;
}
