// Virtual strings: STRING values whose storage is sized at run time.
#include <cstring>

#include "sm/interface/smvalue.h"
#include "utilities/memory/mem.h"

namespace {

void smVstrFreeData(SmValue* cell) {
  if (!cell->value.p) return;
  char* block = static_cast<char*>(cell->value.p);
  if (cell->flags & SM_FLAG_GUARDED) block -= SM_GUARD_BYTES;
  MEM_FREE(MEM_APPL_SM, block);
  cell->value.p = nullptr;
  cell->flags &= static_cast<std::uint16_t>(~SM_FLAG_GUARDED);
}

void* smVstrZeroed(long long size) {
  if (size <= 0 || size > 0x7fffffff) return nullptr;
  void* block = MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(size));
  if (block) std::memset(block, 0, static_cast<size_t>(size));
  return block;
}

}  // namespace

int SmVirtStrAllocate(SmValue* cell, int length) {
  if (length < 1 || length > SM_VSTR_MAX_LENGTH) return SM_STS_VSTR_BAD_LENGTH;
  cell = SmSymbResolve(cell);
  if (!cell || !(cell->flags & SM_FLAG_VIRTUAL_STRING)) return SM_STS_VSTR_NOT_VIRTUAL;
  long long elements = SmBltArrayCount(cell);
  if (elements < 1) elements = 1;

  smVstrFreeData(cell);
  const long long size = (elements * (length + 1LL) + 3) / 4 * 4;
  void* block = smVstrZeroed(size);
  if (!block) {
    // Out of memory: the value becomes an empty text of length 1.
    cell->value.p = smVstrZeroed(2);
    cell->maxLen = 1;
    return size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
  }
  cell->value.p = block;
  cell->maxLen = length;
  return 0;
}
