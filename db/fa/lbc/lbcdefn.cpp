// Definitions of LBC types read by type id.
#include "db/fa/lbc/lbcdefn.h"

#include <cstring>

#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

constexpr int kLbcDefnNotFound = 13000101;

// Copies at most 31 characters and a terminator.
void lbcDefnCopy32(char* out, const KdbString& text) {
  std::strncpy(out, text.c_str(), 31);
  out[31] = '\0';
}

void lbcDefnPut(int* out, int v) {
  if (out) *out = v;
}

}  // namespace

int DbGetLbcDefn(int lbcTypeId, char* name, char* optionName, int* lbcClass, int* lbcForm, int* globalBcFlag,
                 int* cidFlag, int* scalarOrVector, int* nullVectorFlag, int* defaultColor, int* colorboxId,
                 int* numAppRegions, int* noDataFlag, char* inputDataForm, char* appRegionForm, int* targetElemDisplay,
                 int* dynamicDataStdForm, int* acidMod, int* equivFlag) {
  char texts[4][32] = {{0}, {0}, {0}, {0}};
  int sql = 0;
  try {
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    sql = r.SQLCode();
    if (r.isOk() && !type.isNull()) {
      lbcDefnCopy32(texts[0], type->name());
      lbcDefnCopy32(texts[1], type->lbcOptionName());
      lbcDefnPut(lbcClass, type->lbcClass());
      lbcDefnPut(lbcForm, type->lbcform());
      lbcDefnPut(globalBcFlag, type->globalBcFlag());
      lbcDefnPut(cidFlag, type->cidFlag());
      lbcDefnPut(scalarOrVector, type->scalarOrVector());
      lbcDefnPut(nullVectorFlag, type->nullVectorFlag());
      lbcDefnPut(defaultColor, type->defaultColor());
      lbcDefnPut(colorboxId, type->colorboxId());
      lbcDefnPut(numAppRegions, type->numAppRegions());
      lbcDefnPut(noDataFlag, type->noDataFlag());
      lbcDefnCopy32(texts[2], type->inputDataKvs());
      lbcDefnCopy32(texts[3], type->appRegionKvs());
      lbcDefnPut(targetElemDisplay, type->targetElemDisplay());
      lbcDefnPut(dynamicDataStdForm, type->dynamicDataStdForm());
      lbcDefnPut(acidMod, type->acidMod());
      lbcDefnPut(equivFlag, type->equivFlag());
    }
  }
  DB_CATCH_RETURN_ZERO
  const int status = DB_ACCESS_STATUS(sql, "DbAbort during fetch - lbc type table",
                                      "DbAlert during select - lbc type table", kLbcDefnNotFound);
  if (status != 0) return status;
  char* outs[4] = {name, optionName, inputDataForm, appRegionForm};
  for (int i = 0; i < 4; ++i)
    if (outs[i]) std::memcpy(outs[i], texts[i], 32);
  return 0;
}
