#include "results/util/respicklist.h"

namespace {

int absentDecode(const char*, std::vector<FEMPickItem>* items) {
  items->clear();
  return RES_PICK_STS_ABSENT;
}
int absentEval(const char*, int, int* handle) {
  *handle = 0;
  return RES_PICK_STS_ABSENT;
}
int absentFetch(int, int size, char* buffer, int* length) {
  if (size > 0) buffer[0] = '\0';
  *length = 0;
  return RES_PICK_STS_ABSENT;
}
// Cleanup without a list processor counts as success, since there is no list to release; keyword
// code 0 means not found.
int absentCleanup(int) { return 0; }
int absentKeyword(const char*, int) { return 0; }
int absentGeometryText(int, int, const int*, int, char*) { return RES_PICK_STS_ABSENT; }

ResPickListService& table() {
  // Built on the first call, so installing does not depend on the initialization order of other
  // globals.
  static ResPickListService service{absentDecode,  absentEval,    absentFetch,
                                    absentCleanup, absentKeyword, absentGeometryText};
  return service;
}

}  // namespace

void ResSetPickListService(const ResPickListService& service) {
  ResPickListService& t = table();
  t.decodeWithLookup = service.decodeWithLookup ? service.decodeWithLookup : absentDecode;
  t.evalToHandle = service.evalToHandle ? service.evalToHandle : absentEval;
  t.sublistFetch = service.sublistFetch ? service.sublistFetch : absentFetch;
  t.cleanup = service.cleanup ? service.cleanup : absentCleanup;
  t.keywordCode = service.keywordCode ? service.keywordCode : absentKeyword;
  t.geometryText = service.geometryText ? service.geometryText : absentGeometryText;
}

const ResPickListService& ResPickList() { return table(); }
