/*
 * Links the interpreter to the database session by callbacks. SmRegisterDbHooks installs them all:
 * one resets the interpreter's marker numbering when the engine closes the file, two let the
 * database side test and fill script string cells, and one fills a script string array. The
 * callbacks write through the symbol layer, which supplies the storage.
 */
#include "sm/interface/smdbhooks.h"

#include <algorithm>
#include <cstring>

#include "db/fa/lc/dbparamset.h"
#include "db/util/dbevents.h"
#include "db/util/dbhooks.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"

namespace {

int smEngineClosed(void*) {
  SmResetState();
  return 0;
}

// An undefined cell or an array answers 0 even when its data type is STRING.
int smIsScalarString(SmValue* cell) {
  int dataType = 0, defined = 0, dims = 0;
  SmSymbGetInfo(cell, &dataType, &defined, &dims);
  return defined && dims == 0 && dataType == SM_TYPE_STRING ? 1 : 0;
}

// The length is checked before the cell is touched. A text of length 3 allocates 4 and copies 4
// bytes, terminator included, so text[length] must be readable.
int smStoreString(SmValue* cell, const char* text, unsigned long length) {
  if (length + 1 > static_cast<unsigned long>(SM_VSTR_MAX_LENGTH)) return SM_STS_VSTR_BAD_LENGTH;
  const int status = SmVirtStrAllocate(cell, length > 0 ? static_cast<int>(length) + 1 : 1);
  if (status != 0) return status;
  char* storage = nullptr;
  SmSymbGetStrPtr(cell, 0, nullptr, nullptr, &storage);
  if (length > 0 && storage) std::memcpy(storage, text, length + 1);
  return 0;
}

constexpr int kSmNoScriptArray = 13000211;
constexpr int kSmNoElementStorage = 13000007;

// The cell, a writable array of the data type, becomes a one-dimensional
// virtual array 1..n.
int smNewArray(SmValue* cell, int n, int dataType) {
  int type = 0, dimensions = 0;
  if (!cell || n < 1 || !SmSymbGetInfo(cell, &type, nullptr, &dimensions) || type != dataType) return kSmNoScriptArray;
  const int bounds[2] = {1, n};
  return SmVirtualArrayReallocate(cell, 1, bounds) == 0 ? 0 : kSmNoScriptArray;
}

// The bounds are set before the string width, and both before any element is written. A failure
// inside the loop leaves the earlier elements filled.
int smSetStringArray(void* value, int n, const char* const* texts, int width) {
  auto* cell = static_cast<SmValue*>(value);
  if (const int st = smNewArray(cell, n, SM_TYPE_STRING)) return st;
  if (SmVirtStrReallocate(cell, width) != 0) return kSmNoScriptArray;
  for (int i = 0; i < n; ++i) {
    int maxLength = 0, count = 0;
    char* storage = nullptr;
    SmSymbGetStrPtr(cell, i, &maxLength, &count, &storage);
    if (!storage || count < 1) return kSmNoElementStorage;
    const int keep = std::min(width, maxLength);
    std::strncpy(storage, texts[i], static_cast<std::size_t>(keep));
    // strncpy adds no terminator when the text has keep characters or more.
    storage[keep] = '\0';
  }
  return 0;
}

}  // namespace

void SmRegisterDbHooks() {
  DbScriptArrayHooks arrays{};
  arrays.setStringArray = smSetStringArray;
  DbSetScriptArrayHooks(arrays);
  (void)DbSessionListenerAdd(DB_SESSION_ENGINE_CLOSED, smEngineClosed);
  DbSetScriptStringHooks(DbScriptStringHooks{smIsScalarString, smStoreString});
}
