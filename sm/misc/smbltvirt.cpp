// Built-ins that size virtual arrays and virtual strings at run time.
#include "sm/misc/smbltvirt.h"

#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"

namespace {

// The built-ins below call this with 0 before checking anything, so an early return after a
// message leaves 0 as the answer. A null result is accepted and ignored.
void smVirtSetInt(SmValue* result, int value) {
  if (!result) return;
  SmSymbInit(result);
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = value;
}

// The integer value of a bound argument, or false after 7000019.
bool smVirtBound(SmValue* cell, int number, int* value) {
  SmValue* data = SmSymbResolve(cell);
  const int type = data ? data->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
  // Only INTEGER and REAL scalars pass; a cell with bounds is an array and is refused. The message
  // carries the argument's position, counted from 1.
  if (!data || data->bounds || (type != SM_TYPE_INTEGER && type != SM_TYPE_REAL)) {
    SmMsgCodeInt(103, 7000019, number);
    return false;
  }
  *value = type == SM_TYPE_INTEGER ? data->value.i : static_cast<int>(data->value.r);
  // A REAL bound loses its fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
  const void* p = SmSymbDataPtr(data);
  if (type == SM_TYPE_INTEGER)
    *value = *static_cast<const int*>(p);
  else
    *value = static_cast<int>(*static_cast<const float*>(p));
  return true;
}

void smVirtArray(int argc, SmValue* argv, SmValue* result, int keep) {
  smVirtSetInt(result, 0);
  // The array is followed by one to four pairs of low and high bound, which is also why bounds has
  // room for 8 integers.
  if (argc != 3 && argc != 5 && argc != 7 && argc != 9) {
    SmMsgCode(103, 7000018);
    return;
  }
  SmValue* array = SmSymbResolve(&argv[0]);
  // A dimension count of SM_VIRTUAL_DIMS or more marks a virtual array; fixed arrays are refused
  // here.
  if (!array || !array->bounds || array->bounds[0] < SM_VIRTUAL_DIMS) {
    SmMsgCodeInt(103, 7000019, 1);
    return;
  }
  int bounds[8];
  const int dims = (argc - 1) / 2;
  for (int d = 0; d < dims; ++d) {
    // For d = 1 this reads argv[3] and argv[4], reported as arguments 4 and 5.
    if (!smVirtBound(&argv[1 + 2 * d], 2 + 2 * d, &bounds[2 * d]) ||
        !smVirtBound(&argv[2 + 2 * d], 3 + 2 * d, &bounds[2 * d + 1]))
      return;
    // Equal bounds are accepted and give one element. The message names the low bound of the pair.
    if (bounds[2 * d + 1] < bounds[2 * d]) {
      SmMsgCodeInt(103, 7000021, 2 + 2 * d);
      return;
    }
  }
  smVirtSetInt(result, SmVirtualResize(array, dims, bounds, keep));
}

void smVirtString(int argc, SmValue* argv, SmValue* result, int keep) {
  smVirtSetInt(result, 0);
  if (argc != 2) {
    SmMsgCode(103, 7000018);
    return;
  }
  SmValue* cell = SmSymbResolve(&argv[0]);
  if (!cell || !(cell->flags & SM_FLAG_VIRTUAL_STRING)) {
    SmMsgCodeInt(103, 7000019, 1);
    return;
  }
  int length = 0;
  if (!smVirtBound(&argv[1], 2, &length)) return;
  // The length is checked before the resize, so a refused call leaves the string as it was.
  if (length < 1 || length > SM_VSTR_MAX_LENGTH) {
    SmMsgCodeInt(103, 7000021, 2);
    return;
  }
  smVirtSetInt(result, SmVirtStrResize(cell, length, keep));
}

}  // namespace

void SmBltSysAllocateArray(int argc, SmValue* argv, SmValue* result) { smVirtArray(argc, argv, result, 0); }
void SmBltSysReallocateArray(int argc, SmValue* argv, SmValue* result) { smVirtArray(argc, argv, result, 1); }

// Takes the array alone, with the same test for a virtual array as the sizing calls; the answer is
// what SmVirtualFree returns.
void SmBltSysFreeArray(int argc, SmValue* argv, SmValue* result) {
  smVirtSetInt(result, 0);
  if (argc != 1) {
    SmMsgCode(103, 7000018);
    return;
  }
  SmValue* array = SmSymbResolve(&argv[0]);
  if (!array || !array->bounds || array->bounds[0] < SM_VIRTUAL_DIMS) {
    SmMsgCodeInt(103, 7000019, 1);
    return;
  }
  smVirtSetInt(result, SmVirtualFree(array, 0));
}

void SmBltSysAllocateString(int argc, SmValue* argv, SmValue* result) { smVirtString(argc, argv, result, 0); }
void SmBltSysReallocateString(int argc, SmValue* argv, SmValue* result) { smVirtString(argc, argv, result, 1); }
