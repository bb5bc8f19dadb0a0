#include "sm/interface/smdbhooks.h"

#include <cstring>

#include "db/fa/lc/dbparamset.h"
#include "db/util/dbevents.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"

namespace {

int smEngineClosed(void*) {
  SmResetState();
  return 0;
}

int smIsScalarString(SmValue* cell) {
  int dataType = 0, defined = 0, dims = 0;
  SmSymbGetInfo(cell, &dataType, &defined, &dims);
  return defined && dims == 0 && dataType == SM_TYPE_STRING ? 1 : 0;
}

int smStoreString(SmValue* cell, const char* text, unsigned long length) {
  if (length + 1 > static_cast<unsigned long>(SM_VSTR_MAX_LENGTH)) return SM_STS_VSTR_BAD_LENGTH;
  const int status = SmVirtStrAllocate(cell, length > 0 ? static_cast<int>(length) + 1 : 1);
  if (status != 0) return status;
  char* storage = nullptr;
  SmSymbGetStrPtr(cell, 0, nullptr, nullptr, &storage);
  if (length > 0 && storage) std::memcpy(storage, text, length + 1);
  return 0;
}

}  // namespace

void SmRegisterDbHooks() {
  (void)DbSessionListenerAdd(DB_SESSION_ENGINE_CLOSED, smEngineClosed);
  DbSetScriptStringHooks(DbScriptStringHooks{smIsScalarString, smStoreString});
}
