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
  cell->flags &= static_cast<std::uint16_t>(~(SM_FLAG_GUARDED | SM_FLAG_VSTR_ROOM));
}

// Bytes of a single string's block for a text of `length` characters: the
// next power of two at or above length + 1, at least 4.
long long smVstrRoom(long long length) {
  long long room = 4;
  while (room < length + 1) room *= 2;
  return room;
}

void* smVstrZeroed(long long size) {
  if (size <= 0 || size > 0x7fffffff) return nullptr;
  void* block = MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(size));
  if (block) std::memset(block, 0, static_cast<size_t>(size));
  return block;
}

}  // namespace

bool SmVirtStrHasRoom(SmValue* cell, int length) {
  cell = SmSymbResolve(cell);
  return cell && !cell->bounds && cell->value.p && (cell->flags & SM_FLAG_VSTR_ROOM) &&
         !(cell->flags & SM_FLAG_GUARDED) && length >= cell->maxLen && length + 1LL <= smVstrRoom(cell->maxLen);
}

int SmVirtStrAllocate(SmValue* cell, int length) { return SmVirtStrResize(cell, length, 0); }

int SmVirtStrReallocate(SmValue* cell, int length) { return SmVirtStrResize(cell, length, 1); }

int SmVirtStrResize(SmValue* cell, int length, int keep) {
  if (length < 1 || length > SM_VSTR_MAX_LENGTH) return SM_STS_VSTR_BAD_LENGTH;
  cell = SmSymbResolve(cell);
  if (!cell || !(cell->flags & SM_FLAG_VIRTUAL_STRING)) return SM_STS_VSTR_NOT_VIRTUAL;
  char* old = static_cast<char*>(cell->value.p);
  const int oldLen = cell->maxLen;
  // A single string grows in place while its block has room: the bytes past
  // the old length read as zeros, as in a new block.
  const bool single = !cell->bounds;
  if (keep && SmVirtStrHasRoom(cell, length)) {
    std::memset(old + oldLen, 0, static_cast<size_t>(length - oldLen) + 1);
    cell->maxLen = length;
    return 0;
  }
  long long elements = SmBltArrayCount(cell);
  if (elements < 1) elements = 1;
  const long long size = single ? smVstrRoom(length) : (elements * (length + 1LL) + 3) / 4 * 4;
  if (!keep || !old) {
    smVstrFreeData(cell);
    old = nullptr;
  }
  char* block = static_cast<char*>(smVstrZeroed(size));
  if (!block) {
    // Out of memory: the value keeps its data, or becomes an empty text.
    if (!cell->value.p) {
      cell->value.p = smVstrZeroed(2);
      cell->maxLen = 1;
    }
    return size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
  }
  if (old) {
    const int copy = oldLen < length ? oldLen : length;
    for (long long e = 0; e < elements; ++e) {
      std::memcpy(block + e * (length + 1LL), old + e * (oldLen + 1LL), static_cast<size_t>(copy));
      block[e * (length + 1LL) + copy] = '\0';
    }
    smVstrFreeData(cell);
  }
  cell->value.p = block;
  cell->maxLen = length;
  if (single) cell->flags |= SM_FLAG_VSTR_ROOM;
  return 0;
}

int SmVirtStrFree(SmValue* cell, int release) {
  cell = SmSymbResolve(cell);
  if (!cell || !(cell->flags & SM_FLAG_VIRTUAL_STRING)) return SM_STS_VSTR_NOT_VIRTUAL;
  smVstrFreeData(cell);
  cell->value.p = release ? nullptr : smVstrZeroed(4);
  cell->maxLen = 1;
  if (cell->value.p && !cell->bounds) cell->flags |= SM_FLAG_VSTR_ROOM;
  return 0;
}

int SmVirtualAllocate(SmValue* cell, int dims, const int* bounds) { return SmVirtualResize(cell, dims, bounds, 0); }

int SmVirtualArrayReallocate(SmValue* cell, int dims, const int* bounds) {
  return SmVirtualResize(cell, dims, bounds, 1);
}

int SmVirtualResize(SmValue* cell, int dims, const int* bounds, int keep) {
  if (dims < 1 || dims > 4 || !bounds) return SM_STS_VARRAY_BAD_BOUNDS;
  long long count = 1;
  for (int d = 0; d < dims; ++d) {
    if (bounds[2 * d + 1] < bounds[2 * d]) return SM_STS_VARRAY_BAD_BOUNDS;
    count *= static_cast<long long>(bounds[2 * d + 1]) - bounds[2 * d] + 1;
    if (count > 0x7fffffff) return SM_STS_VARRAY_TOO_BIG;
  }
  cell = SmSymbResolve(cell);
  if (!cell || !cell->bounds || cell->bounds[0] < SM_VIRTUAL_DIMS) return SM_STS_VARRAY_NOT_VIRTUAL;
  const int type = cell->dataType & SM_TYPE_MASK;
  const long long element = type == SM_TYPE_STRING ? cell->maxLen + 1LL : 4;
  const long long bytes = (count * element + 3) / 4 * 4;
  if (bytes > 0x7fffffff) return SM_STS_VARRAY_TOO_BIG;
  long long oldBytes = 0;
  if (keep && cell->value.p) {
    const int oldCount = SmBltArrayCount(cell);
    oldBytes = (oldCount > 0 ? oldCount : 0) * element;
  } else {
    smVstrFreeData(cell);
    cell->bounds[0] = SM_VIRTUAL_DIMS;
  }
  char* block = static_cast<char*>(smVstrZeroed(bytes));
  if (!block) {
    if (!cell->value.p) {
      cell->value.p = smVstrZeroed(4);
      cell->bounds[0] = SM_VIRTUAL_DIMS;
    }
    return static_cast<int>(count);
  }
  if (oldBytes > 0) {
    std::memcpy(block, cell->value.p, static_cast<size_t>(oldBytes < bytes ? oldBytes : bytes));
    smVstrFreeData(cell);
  }
  cell->value.p = block;
  cell->bounds[0] = SM_VIRTUAL_DIMS + dims;
  for (int d = 0; d < dims; ++d) {
    cell->bounds[2 * d + 1] = bounds[2 * d];
    cell->bounds[2 * d + 2] = bounds[2 * d + 1];
  }
  return 0;
}

int SmVirtualFree(SmValue* cell, int release) {
  cell = SmSymbResolve(cell);
  if (!cell || !cell->bounds || cell->bounds[0] < SM_VIRTUAL_DIMS) return SM_STS_VARRAY_NOT_VIRTUAL;
  smVstrFreeData(cell);
  cell->value.p = release ? nullptr : smVstrZeroed(4);
  cell->bounds[0] = SM_VIRTUAL_DIMS;
  return 0;
}
