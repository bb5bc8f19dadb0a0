// Input-data rows of a load/BC into flat arrays.
#include "loadsbcs/graphics/lbcGetLbcData.h"

#include <cstring>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcvarquery.h"
#include "loadsbcs/util/LbcReport.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/utltime.h"

namespace {

// Counts the rows of a load/BC, allocates one block for them, cuts it into parallel arrays and
// fills these in a single database walk. The row index ties the arrays together, with component k
// of row i at 3 * i + k. lbcGetLbcData spreads the result of lbcGetLbcDataFlat over separate
// output pointers. The two routines at the end supply what display set-up needs besides the rows:
// a condensed record and a type's first variable.
constexpr int kGetDataMoreVariables = 13000093;

// The array starts of a block of room rows.
void getDataCut(std::int32_t* block, int room, LbcFlatRows* rows) {
  std::int32_t* at = block;
  // Each call hands out the next perRow * room words, so the order of the calls below is the block
  // layout. The widths add up to LBC_DATA_ROW_WORDS (19); a new array needs that constant raised
  // too. With room 4, fieldIds starts at word 20 and realValues at word 48.
  auto take = [&at, room](int perRow) {
    std::int32_t* start = at;
    at += static_cast<std::ptrdiff_t>(perRow) * room;
    return start;
  };
  rows->block = block;
  rows->scalarOrVector = take(1);
  rows->anyNull = take(1);
  rows->nullComponentFlags = take(3);
  rows->fieldIds = take(3);
  rows->evalFlags = take(1);
  rows->variableIds = take(1);
  rows->dataTypes = take(1);
  rows->integerValues = take(1);
  // Reals share the block with the integers, which relies on float being as wide as a 32-bit word.
  rows->realValues = reinterpret_cast<float*>(take(3));
  rows->dynFieldIds = take(3);
  rows->nodeIds = take(1);
}

}  // namespace

int lbcGetLbcDataFlat(const DbLbcRecord* lbc, LbcFlatRows* out, int* rowCount, int* evaluatedRows) {
  int n = 0;
  int st = DbCountLbcData(lbc->id, &n);
  if (st != 0) {
    LbcReportCallStatus("DbCountLbcData", "lbcGetLbcData", st, 0);
    return -1;
  }
  // A load/BC without rows still gets a block of one zeroed row, so success hands out a block to
  // free in that case too.
  const int room = n > 0 ? n : 1;
  auto* block = static_cast<std::int32_t*>(
      MEM_ALLOC(MEM_APPL_LBC, static_cast<unsigned>(sizeof(std::int32_t) * LBC_DATA_ROW_WORDS * room)));
  if (!block) return LBC_STS_NO_MEMORY;
  // The fill loop sets anyNull only to 1 and relies on the zeros from here.
  std::memset(block, 0, sizeof(std::int32_t) * LBC_DATA_ROW_WORDS * room);
  LbcFlatRows rows;
  getDataCut(block, room, &rows);
  int evaluated = 0, filled = 0;
  if (n > 0) {
    if ((st = mDbInitLbcDataByLbc(lbc->id, 0)) != 0) {
      LbcReportCallStatus("mDbInitLbcDataByLbc", "lbcGetLbcData", st, 0);
      MEM_FREE(MEM_APPL_LBC, block);
      return -1;
    }
    // The test against n keeps the fill inside the block if the walk yields more rows than were
    // counted.
    for (DbLbcDataRecord* r = mDbNextLbcData(); r && filled < n; r = mDbNextLbcData(), ++filled) {
      const int i = filled;
      rows.scalarOrVector[i] = r->scalarOrVector;
      rows.variableIds[i] = r->lbcVariableId;
      rows.dataTypes[i] = r->dataType;
      rows.integerValues[i] = r->integerValue;
      rows.nodeIds[i] = r->nodeId;
      for (int k = 0; k < 3; ++k) {
        rows.realValues[3 * i + k] = r->realValue[k];
        rows.fieldIds[3 * i + k] = r->fieldId[k];
        rows.dynFieldIds[3 * i + k] = r->dynFieldId[k];
        rows.nullComponentFlags[3 * i + k] = 0;
        // Null components are flagged for vector rows only; the null value itself is still copied
        // to realValues.
        if (r->scalarOrVector == 1 && UtlIsNullReal(r->realValue[k])) {
          rows.nullComponentFlags[3 * i + k] = -1;
          rows.anyNull[i] = 1;
        }
      }
      // Reduced to 0 or 1 so that the sum below counts rows, and because the marker loops test for
      // exactly 1.
      rows.evalFlags[i] = r->evalFlag != 0 ? 1 : 0;
      evaluated += rows.evalFlags[i];
    }
  }
  *out = rows;
  *rowCount = filled;
  *evaluatedRows = evaluated;
  return 0;
}

int lbcGetLbcData(int, const DbLbcRecord* lbc, std::int32_t** block, std::int32_t** scalarOrVector,
                  std::int32_t** anyNull, std::int32_t** nullComponentFlags, std::int32_t** fieldIds,
                  std::int32_t** evalFlags, std::int32_t** variableIds, std::int32_t** dataTypes,
                  std::int32_t** integerValues, float** realValues, std::int32_t** dynFieldIds, std::int32_t** nodeIds,
                  int* evaluatedRows) {
  LbcFlatRows rows;
  int count = 0, evaluated = 0;
  const int st = lbcGetLbcDataFlat(lbc, &rows, &count, &evaluated);
  if (st != 0) return st;
  *block = rows.block;
  *scalarOrVector = rows.scalarOrVector;
  *anyNull = rows.anyNull;
  *nullComponentFlags = rows.nullComponentFlags;
  *fieldIds = rows.fieldIds;
  *evalFlags = rows.evalFlags;
  *variableIds = rows.variableIds;
  *dataTypes = rows.dataTypes;
  *integerValues = rows.integerValues;
  *realValues = rows.realValues;
  *dynFieldIds = rows.dynFieldIds;
  *nodeIds = rows.nodeIds;
  *evaluatedRows = evaluated;
  return 0;
}

int LbcDisplaySetupSource(const DbLbcRecord* lbc, LbcDisplaySource* source) {
  std::memset(source, 0, sizeof *source);
  source->lbcTypeId = lbc->lbcTypeId;
  source->category = lbc->category;
  for (int k = 0; k < 3; ++k) source->targetElemDims[k] = lbc->targetElemDim[k];
  source->frameId = lbc->cFrameId;
  source->dynamicFlag = lbc->dynamicFlag;
  int ids[2] = {0, 0}, counts[2] = {0, 0};
  const int st = DbFCountLbcApplRegionEntity(lbc->id, ids, counts);
  if (st != 0) return st;
  // Counts regions, not entities: entity counts 4 and 0 give 1, 4 and 7 give 2.
  source->regionCount = (counts[0] != 0) + (counts[1] != 0);
  return 0;
}

int LbcTypeFirstVariable(int lbcTypeId, int category, int elemDimension, int* found, int* variableId) {
  // There is room for one id, so the status for further variables also means that a first one was
  // found.
  int count = 1, id = 0;
  *found = 0;
  const int st = DbFGetValidLbcVarIds(lbcTypeId, category, elemDimension, &count, &id);
  if (st != 0 && st != kGetDataMoreVariables) return st;
  if (st == kGetDataMoreVariables || count > 0) {
    *found = 1;
    *variableId = id;
  }
  return 0;
}
