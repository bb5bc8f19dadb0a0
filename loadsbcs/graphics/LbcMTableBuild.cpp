// Marker tables of one load/BC and the display definitions of its variables.
#include "loadsbcs/graphics/LbcMTableBuild.h"

#include <cstring>

#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcdefn.h"
#include "db/fa/lbc/lbcvarquery.h"
#include "db/util/dbstatus.h"

namespace {

constexpr int kMTableGenFieldType = 182;
constexpr int kMTableGenFieldRow = 10;
constexpr int kMTableSqlNotFound = 100;
constexpr int kMTableNoDefnStatus = 13000101;

LbcGenFieldVarReader mtableGenFieldReader = nullptr;

// Variable 1 of the general-field type: the general field of input-data
// row 10 chooses symbol 201 or 202 for the first region.
void mtableGenFieldSymbols(int lbcId, LbcVarDisplayDefn* defn) {
  if (!mtableGenFieldReader) return;
  DbLbcDataRecord* row = nullptr;
  if (DbGetLbcDataRow(lbcId, kMTableGenFieldRow, &row) != 0 || !row) return;
  const int field = row->fieldId[0];
  int v12 = 0, v19 = 0, v56 = 0;
  if (mtableGenFieldReader(field, 12, &v12) != 0 || v12 != 7) return;
  if (mtableGenFieldReader(field, 19, &v19) != 0 || v19 == 7) return;
  if (mtableGenFieldReader(field, 56, &v56) != 0) return;
  if (v56 == 1 || v56 == 2) {
    defn->graphSymbol[0] = v56 == 1 ? 201 : 202;
    defn->displayType[0] = 2;
  }
}

}  // namespace

void LbcSetGenFieldVarReader(LbcGenFieldVarReader reader) { mtableGenFieldReader = reader; }

int LbcGetVarDisplayDefns(const LbcDisplaySetup* setup, LbcVarDisplayDefn* defns) {
  int cidFlag = 0, colorbox = 0;
  int st = DbGetLbcTypeDisplayDefn(setup->lbcTypeId, &cidFlag, &colorbox);
  if (st != 0) return st;
  for (int i = 0; i < setup->rowCount; ++i) {
    LbcVarDisplayDefn& d = defns[i];
    const int variableId = d.variableId;
    int databox = 0, vector = 0, nullVector = 0, normalDir = 0, resolve = 0, evalFlag = 0;
    int symbols[3] = {0, 0, 0}, connect[4] = {0, 0, 0, 0}, anchors[3] = {0, 0, 0}, types[3] = {0, 0, 0};
    DbLastSqlCode = 0;
    st =
        DbGetLbcVarDisplayDefn(setup->lbcTypeId, setup->category, setup->targetElemDims[0], variableId, &databox,
                               &vector, &nullVector, &normalDir, symbols, connect, anchors, &resolve, types, &evalFlag);
    if (st != 0) return st;
    if (DbLastSqlCode == kMTableSqlNotFound) return kMTableNoDefnStatus;
    std::memset(&d, 0, sizeof d);
    d.variableId = variableId;
    std::memcpy(d.graphSymbol, symbols, sizeof symbols);
    std::memcpy(d.connectLabel, connect, sizeof connect);
    std::memcpy(d.anchorStyle, anchors, sizeof anchors);
    std::memcpy(d.displayType, types, sizeof types);
    d.evalFlag = evalFlag;
    d.colorboxId = static_cast<std::int16_t>(colorbox);
    d.resolveConflict = static_cast<char>(resolve);
    d.normalDirFlag = static_cast<char>(normalDir);
    if (setup->lbcTypeId == kMTableGenFieldType && variableId == 1) mtableGenFieldSymbols(setup->lbcId, &d);
  }
  return 0;
}
