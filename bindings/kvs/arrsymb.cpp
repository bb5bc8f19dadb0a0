/*
 * Replaces the contents of one-dimensional virtual script arrays with values from C arrays. The
 * integer and real entries share one store routine and differ only in the form record they pass.
 * The double entry narrows its values into a temporary float buffer and goes through the real
 * entry. The registered database hook takes the integer path. The store releases the old storage
 * first, then checks the cell, allocates and copies, so a failure after the release does not
 * restore the old contents.
 */
#include "bindings/kvs/arrsymb.h"

#include <cstring>

#include "db/util/dbhooks.h"
#include "sm/interface/smvalue.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

// What differs between the integer and real stores: the type code the cell must have, and the
// warning texts.
struct ArrSymbForm {
  int type;
  const char* origin;
  const char* wrongType;
  const char* shortStore;
};

const ArrSymbForm arrSymbInt = {SM_TYPE_INTEGER, "ArrInt1dToSymb",
                                "datatype is not equal to SmDTyInteger (it isn't a virtual INTEGER array)",
                                "( sym_out_qtt < 1 ) from SmSymbGetIntPtr()"};
const ArrSymbForm arrSymbFlt = {SM_TYPE_REAL, "ArrFlt1dToSymb",
                                "datatype is not equal to SmDTyReal (it isn't a virtual REAL array)",
                                "( sym_out_qtt < 1 ) from SmSymbGetRealPtr()"};

// Copies n 4-byte values (or one zero) into the cell's new storage.
int arrSymbStore(const ArrSymbForm& form, int n, const void* values, int lower, SmValue* cell) {
  int status = SmVirtualFree(cell, 0);
  if (status != 0) {
    WarnUser(status, "status!=0 for SmVirtualFree()", form.origin);
    return -1;
  }
  int type = 0, dimensions = 0;
  const int assignable = SmSymbGetInfo(cell, &type, nullptr, &dimensions);
  if (type != form.type) {
    WarnUser(0, form.wrongType, form.origin);
    return -1;
  }
  if (!assignable) {
    WarnUser(0, "The virtual array can't be written to", form.origin);
    return -1;
  }
  const int count = n > 0 ? n : 1;
  // Summed in 64 bits because lower + count - 1 can pass the int range: lower 2147483647 with n 1
  // is accepted, with n 2 it gives 2147483648 and is refused.
  const long long upper = static_cast<long long>(lower) + count - 1;
  if (upper > 0x7fffffff) {
    WarnUser(SM_STS_VARRAY_BAD_BOUNDS, "status!=0 for SmVirtualAllocate()", form.origin);
    return -1;
  }
  const int bounds[2] = {lower, static_cast<int>(upper)};
  status = SmVirtualAllocate(cell, 1, bounds);
  if (status != 0) {
    WarnUser(status, "status!=0 for SmVirtualAllocate()", form.origin);
    return -1;
  }
  void* data = SmSymbDataPtr(SmSymbResolve(cell));
  if (!data || SmBltArrayCount(cell) < 1) {
    WarnUser(0, form.shortStore, form.origin);
    return -1;
  }
  // One byte count serves both forms, as int and float elements take 4 bytes here. With n <= 0
  // values is not read, and zero bits mean 0 in either type.
  if (n > 0)
    std::memcpy(data, values, static_cast<size_t>(n) * 4);
  else
    std::memset(data, 0, 4);
  return 0;
}

// The database's integer-array hook: 0, or 13000211 when the array cannot be made.
int arrSymbDbIntArray(void* value, int n, const int* values) {
  return ArrInt1dToSymb(n, values, 1, static_cast<SmValue*>(value)) == 0 ? 0 : 13000211;
}

}  // namespace

int ArrInt1dToSymb(int n, const int* values, int lower, SmValue* cell) {
  return arrSymbStore(arrSymbInt, n, values, lower, cell);
}

int ArrFlt1dToSymb(int n, const float* values, int lower, SmValue* cell) {
  return arrSymbStore(arrSymbFlt, n, values, lower, cell);
}

int ArrDbl1dToSymb(int n, const double* values, int lower, SmValue* cell) {
  // At least one float is requested, so the size is not zero for n <= 0.
  const int count = n > 0 ? n : 1;
  auto* floats = static_cast<float*>(
      MemAlloc(MEM_APPL_APP, static_cast<unsigned>(count) * sizeof(float), "ArrDbl1dToSymb", __LINE__));
  if (!floats) {
    WarnUser(2001082, "Unable to allocate memory for a_in_float", "ArrDbl1dToSymb");
    return 2001082;
  }
  for (int i = 0; i < n; ++i) floats[i] = static_cast<float>(values[i]);
  const int status = ArrFlt1dToSymb(n, floats, lower, cell);
  // Freed before the status test, so both outcomes release the buffer.
  MemFree(MEM_APPL_APP, floats, "ArrDbl1dToSymb", __LINE__);
  if (status != 0) {
    WarnUser(status, "status!=0 for ArrFlt1dToSymb()", "ArrDbl1dToSymb");
    return status;
  }
  return 0;
}

void ArrSymbRegisterDbHooks() {
  DbScriptArrayHooks hooks{};
  hooks.setIntArray = arrSymbDbIntArray;
  DbSetScriptArrayHooks(hooks);
}
