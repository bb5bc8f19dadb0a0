/*
 * Writes and reads the text values of a fixed block of records, each naming its own index so that
 * a read can tell a filled record from an empty one.
 */
#include "results/DirectAccess/draparams.h"

#include <cstring>

bool DraParamsSetValue(DraJobParams* params, int index, const char* value) {
  if (!params || index < 0 || index >= DRA_PARAM_COUNT) return false;
  params->records[index].index = index;
  // A null value is stored as empty text.
  params->records[index].value = value ? value : "";
  return true;
}

int DraParamsGetValue(const DraJobParams* params, int index, char* value) {
  value[0] = '\0';
  if (index < 0 || index >= DRA_PARAM_COUNT) return 1;
  if (!params) return 2;
  const DraParamRecord& r = params->records[index];
  if (r.index != index || r.value.size() > static_cast<size_t>(DRA_PARAM_VALUE_MAX)) return 2;
  std::memcpy(value, r.value.c_str(), r.value.size() + 1);
  return 0;
}
