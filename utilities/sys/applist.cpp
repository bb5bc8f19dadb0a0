/*
 * Forwards list operations to a table of function pointers installed at run time, so this layer
 * needs no direct call into the list processor. The by-reference entries unpack their addresses
 * into plain values before calling the table. AppSetListServices has to run first; until then the
 * entries answer with a failure value.
 */
#include "utilities/sys/applist.h"

#include <string>

namespace {

// Holds the caller's table itself, not a copy.
const AppListServices* appListInstalled = nullptr;

}  // namespace

void AppSetListServices(const AppListServices* services) { appListInstalled = services; }

int LP_EVAL(const char* text, int textLength, const int* option, int* handle) {
  *handle = 0;
  if (!appListInstalled) return APP_LIST_STS_ABSENT;
  // The text comes with a length and need not be terminated, so eval gets a terminated copy that
  // lives just for this call. Null or a length of 0 is evaluated as an empty text.
  const std::string copy = text && textLength > 0 ? std::string(text, static_cast<size_t>(textLength)) : std::string();
  return appListInstalled->eval(copy.c_str(), *option, handle);
}

int LP_EVAL_CLEANUP(const int* handle) {
  return appListInstalled ? appListInstalled->cleanup(*handle) : APP_LIST_STS_ABSENT;
}

int LP_SUBLIST_NEXT(const int* handle) {
  return appListInstalled ? appListInstalled->sublistNext(*handle) : APP_LIST_STS_ABSENT;
}

int LP_SUBLIST_TYPE(const int* handle, const int* mask, int* type) {
  return appListInstalled ? appListInstalled->sublistType(*handle, *mask, type) : APP_LIST_STS_ABSENT;
}

int LP_SUBLIST_COUNT(const int* handle, const int* mask, int* count) {
  return appListInstalled ? appListInstalled->sublistCount(*handle, *mask, count) : APP_LIST_STS_ABSENT;
}

int LP_SUBLIST_ATTRIBUTE_GET(const int* handle, const int* code, const int* type, const int* size, void* buffer,
                             int* length) {
  if (!appListInstalled) return APP_LIST_STS_ABSENT;
  return appListInstalled->sublistAttributeGet(*handle, *code, *type, *size, buffer, length);
}

int AppPicklistToString(const int* records, int count, int sort, char** text, int* length) {
  *text = nullptr;
  *length = 0;
  return appListInstalled ? appListInstalled->picklistToString(records, count, sort, text, length)
                          : APP_LIST_STS_ABSENT;
}

int AppStrRemDupl(char** text) { return appListInstalled ? appListInstalled->strRemDupl(text) : APP_LIST_STS_ABSENT; }

int AppIdsToText(const char* keyword, int count, const int* ids, int room, char* buffer) {
  // The result is a length, so the absent case is -1; APP_LIST_STS_ABSENT would read as a length
  // of 14000001.
  return appListInstalled ? appListInstalled->idsToText(keyword, count, ids, room, buffer) : -1;
}
