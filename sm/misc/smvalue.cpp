// Script value cells: resolution, element counts and string access.
#include "sm/interface/smvalue.h"

#include <cstring>

#include "sm/misc/smuneval.h"

// Follows the chain of reference cells and stops at the first READONLY mark, so a writable
// variable reached through a READONLY reference counts as read-only. A null cell or a null
// reference gives false.
bool SmSymbIsReadOnly(const SmValue* cell) {
  while (cell) {
    if (cell->storageClass == SM_CLASS_READONLY_ARG || (cell->flags & SM_FLAG_READONLY)) return true;
    switch (cell->storageClass) {
      case SM_CLASS_GLOBAL_REF:
      case SM_CLASS_CLASSWIDE_REF:
      case SM_CLASS_STATIC_REF:
      case SM_CLASS_CALLER_REF:
        cell = cell->value.ref;
        break;
      default:
        return false;
    }
  }
  return false;
}

// Walks the same chain to find the cell an assignment would store into; null means there is none.
// READONLY is tested on each link, because the cell at the end does not tell how it was reached.
SmValue* SmSymbFindTarget(SmValue* cell) {
  while (cell) {
    switch (cell->storageClass) {
      case SM_CLASS_CONSTANT:
      case SM_CLASS_TEMPORARY:
      case SM_CLASS_READONLY_ARG:
        return nullptr;
      case SM_CLASS_GLOBAL_REF:
      case SM_CLASS_CLASSWIDE_REF:
      case SM_CLASS_STATIC_REF:
      case SM_CLASS_CALLER_REF:
        if (cell->flags & SM_FLAG_READONLY) return nullptr;
        cell = cell->value.ref;
        break;
      case SM_CLASS_ARGUMENT:
        // Script-function arguments need a running call record.
        return nullptr;
      case SM_CLASS_ELEMENT:
        // An element of an array reached through a READONLY argument.
        return (cell->flags & SM_FLAG_READONLY) ? nullptr : cell;
      default:
        return cell;
    }
  }
  return nullptr;
}

// A cell that is not held by pointer gives the address of its own value field, which is valid only
// as long as the cell itself.
void* SmSymbDataPtrUneval(SmValue* cell) {
  cell = SmUnevalValue(cell);
  if (!cell) return nullptr;
  return SmValueHeldByPointer(cell) ? cell->value.p : static_cast<void*>(&cell->value);
}

// Returns -1 for a value that is no array and 0 for a virtual array without dimensions, so callers
// can tell a scalar from an empty array.
int SmBltArrayCount(SmValue* cell) {
  cell = SmSymbResolve(cell);
  if (!cell || !cell->bounds) return -1;
  int n = cell->bounds[0];
  if (n >= SM_VIRTUAL_DIMS) n -= SM_VIRTUAL_DIMS;
  if (n <= 0) return 0;
  long long count = 1;
  for (int d = 0; d < n; ++d) {
    // Bounds are lower and upper pairs after the dimension count: {2, 1, 3, 0, 4} has extents 3
    // and 5, so 15 elements.
    const long long extent = static_cast<long long>(cell->bounds[2 * d + 2]) - cell->bounds[2 * d + 1] + 1;
    count *= extent > 0 ? extent : 0;
    // Capping after each dimension keeps the product within long long.
    if (count > 0x7fffffff) count = 0x7fffffff;
  }
  return static_cast<int>(count);
}

char* SmSymbGetStrPtr(SmValue* cell, int first, int* maxLen, int* count, char** pointer) {
  if (count) *count = 0;
  if (pointer) *pointer = nullptr;
  cell = SmSymbResolve(cell);
  if (!cell || (cell->dataType & SM_TYPE_MASK) != SM_TYPE_STRING || first < 0) return nullptr;
  int elements = SmBltArrayCount(cell);
  if (elements < 0) elements = 1;
  const int left = elements - first;
  if (left <= 0) return nullptr;
  char* data = static_cast<char*>(SmSymbDataPtr(cell));
  // Elements lie maxLen + 1 bytes apart: with maxLen 4, element 2 starts at byte 10.
  char* element = data ? data + static_cast<long long>(first) * (cell->maxLen + 1) : nullptr;
  if (count) *count = left;
  if (maxLen) *maxLen = cell->maxLen;
  if (pointer) *pointer = element;
  return element;
}

int SmSymbGetInfo(SmValue* cell, int* type, int* assignable, int* dimensions) {
  SmValue* data = SmSymbResolve(cell);
  int dims = 0;
  if (data && data->bounds) {
    dims = data->bounds[0];
    if (dims >= SM_VIRTUAL_DIMS) dims -= SM_VIRTUAL_DIMS;
  }
  const int target = SmSymbFindTarget(cell) ? 1 : 0;
  if (type) *type = data ? (data->dataType & SM_TYPE_MASK) : SM_TYPE_NONE;
  if (dimensions) *dimensions = dims;
  if (assignable) *assignable = target;
  return target;
}
