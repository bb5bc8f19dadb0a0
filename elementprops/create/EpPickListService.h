// The list processor's services that the pick-list extraction of the
// element-property library uses. The list processor stands above this
// library and hands them over at start-up.
#pragma once

struct EpPickListService {
  // Evaluates a pick-list text in an evaluation mode under a new handle
  // positioned on its first sublist; nonzero when it does not evaluate.
  int (*evalToHandle)(const char* text, int mode, int* handle);
  // Releases the evaluated list and its handle.
  int (*cleanup)(int handle);
  // Type code of the current sublist for a class mask.
  int (*sublistType)(int handle, int mask, int* type);
  // Copies an attribute of the current sublist as the value type into a
  // buffer of size bytes.
  int (*attributeGet)(int handle, int code, int type, int size, void* buffer, int* length);
  // An integer attribute of the current sublist.
  int (*attributeGetInt)(int handle, int code, int* value);
  // 1-based position of the wanted occurrence of pattern in text (0: the
  // last); 0 when absent.
  int (*substringPosition)(const char* text, const char* pattern, int wanted, int* count);
};

// Status of an extraction asked for before the list processor handed over
// its services.
constexpr int EP_STS_NO_LIST_PROCESSOR = 29001002;

void EpSetPickListService(const EpPickListService& service);
// The registered services, or null.
const EpPickListService* EpGetPickListService();
