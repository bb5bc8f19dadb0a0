// Virtual strings: STRING values whose storage is sized at run time.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "sm/execute/smexe.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/parser/smcomp.h"
#include "sm/parser/smdirective.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/memory/mem.h"

namespace {

// Trace lines of the string blocks while the IDEBUG MEMORY option is on.
void smVstrTrace(const char* what, long long size, const void* block) {
  if (!SmDirIdebug().memoryTrace) return;
  char line[80];
  const unsigned long address = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(block));
  if (size >= 0)
    std::snprintf(line, sizeof line, "%s %lld 0x%lx", what, size, address);
  else
    std::snprintf(line, sizeof line, "%s 0x%lx", what, address);
  SmTraceWrite(line);
}

// The blocks sized at run time, each with the bytes it counts against the
// executor's memory total (SmExeMemoryTake).
std::unordered_map<const void*, long long>& smVirtCharges() {
  // Keyed by the start of the block, which differs from value.p when the data is guarded.
  static std::unordered_map<const void*, long long> charges;
  return charges;
}

// Counts size bytes more for a block about to be made for a local of a
// running call: false, with "Not enough memory." reported, when they would
// pass the total.
bool smVirtTake(const SmValue* cell, long long size) {
  // Only locals are counted. For other storage classes the test ends before SmExeMemoryTake, so
  // nothing is taken and nothing has to be given back.
  if (cell->storageClass != SM_CLASS_LOCAL || SmExeMemoryTake(size)) return true;
  SmMsgCode(101, 7000065);
  return false;
}

// The block made for the bytes taken is counted as holding them.
void smVirtCharge(const SmValue* cell, const void* block, long long size) {
  if (cell->storageClass != SM_CLASS_LOCAL) return;
  long long& held = smVirtCharges()[block];
  // A block at an address whose earlier block was freed elsewhere.
  if (held > 0) SmExeMemoryGive(held);
  held = size;
}

// Frees the data; `traced` names the trace line of a string block.
void smVstrFreeData(SmValue* cell, const char* traced = nullptr) {
  // Does nothing for a cell without data, so callers need not test first. It leaves maxLen and
  // bounds alone; the caller sets them to match whatever comes next.
  if (!cell->value.p) return;
  if (traced) smVstrTrace(traced, -1, cell->value.p);
  char* block = static_cast<char*>(cell->value.p);
  // Guarded data starts SM_GUARD_BYTES into its block, and both the charge and MEM_FREE need the
  // start of the block.
  if (cell->flags & SM_FLAG_GUARDED) block -= SM_GUARD_BYTES;
  SmVirtualUncharge(block);
  MEM_FREE(MEM_APPL_SM, block);
  cell->value.p = nullptr;
  // Both flags describe the block just freed. Left set, they would make the next block be freed at
  // a wrong address or be taken to have spare room.
  cell->flags &= static_cast<std::uint16_t>(~(SM_FLAG_GUARDED | SM_FLAG_VSTR_ROOM));
}

// Bytes of a single string's block for a text of `length` characters: the
// next power of two at or above length + 1, at least 4.
long long smVstrRoom(long long length) {
  // Length 3 needs 4 bytes and gets 4; length 4 needs 5 and gets 8; length 10 needs 11 and gets
  // 16.
  long long room = 4;
  while (room < length + 1) room *= 2;
  return room;
}

// Returns null for a size of zero or less, for one above 0x7fffffff and when the allocation fails.
// Callers rely on the zeros as text terminators and empty elements.
void* smVstrZeroed(long long size) {
  if (size <= 0 || size > 0x7fffffff) return nullptr;
  void* block = MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(size));
  if (block) std::memset(block, 0, static_cast<size_t>(size));
  return block;
}

}  // namespace

// Gives a block's bytes back to the executor's total and forgets the block. Blocks that were never
// charged, such as those of cells that are not locals, are not in the map and are ignored.
void SmVirtualUncharge(const void* block) {
  if (!block) return;
  std::unordered_map<const void*, long long>& charges = smVirtCharges();
  const auto at = charges.find(block);
  if (at == charges.end()) return;
  SmExeMemoryGive(at->second);
  charges.erase(at);
}

// Tells whether a single string can take the new length in its present block. The block size is
// not stored but worked out again from maxLen, which holds only for blocks marked
// SM_FLAG_VSTR_ROOM. With maxLen 5 the block has 8 bytes, so lengths 5 to 7 fit and 8 does not.
bool SmVirtStrHasRoom(SmValue* cell, int length) {
  cell = SmSymbResolve(cell);
  return cell && !cell->bounds && cell->value.p && (cell->flags & SM_FLAG_VSTR_ROOM) &&
         !(cell->flags & SM_FLAG_GUARDED) && length >= cell->maxLen && length + 1LL <= smVstrRoom(cell->maxLen);
}

int SmVirtStrAllocate(SmValue* cell, int length) { return SmVirtStrResize(cell, length, 0); }

int SmVirtStrReallocate(SmValue* cell, int length) { return SmVirtStrResize(cell, length, 1); }

// Gives each text of the cell the new maximum length, keeping the old contents if keep is set.
// Returns 0 on success, a status code for a bad length or cell, and the number of bytes wanted, at
// most 0x7fffffff, when no block could be made.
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
    // Clears from the old terminator up to and including the new one, hence the extra byte.
    std::memset(old + oldLen, 0, static_cast<size_t>(length - oldLen) + 1);
    cell->maxLen = length;
    return 0;
  }
  // A scalar gives -1 and an unallocated virtual array 0; both are sized as one element.
  long long elements = SmBltArrayCount(cell);
  if (elements < 1) elements = 1;
  // Array blocks are packed and only rounded up to a multiple of 4: three elements of length 4
  // take 15 bytes, so 16 are allocated.
  const long long size = single ? smVstrRoom(length) : (elements * (length + 1LL) + 3) / 4 * 4;
  // With nothing to keep, the old block goes first, so its bytes are back in the total before the
  // new ones are taken.
  if (!keep || !old) {
    smVstrFreeData(cell, "VStrFreeX");
    old = nullptr;
  }
  // The new block counts against the total while the old one is held.
  const bool taken = size > 0 && size <= 0x7fffffff && smVirtTake(cell, size);
  char* block = taken ? static_cast<char*>(smVstrZeroed(size)) : nullptr;
  if (block) {
    smVirtCharge(cell, block, size);
    smVstrTrace("VStrAlloc", size, block);
  } else if (taken && cell->storageClass == SM_CLASS_LOCAL) {
    // The bytes were taken but no block came of them, so they go back here; no map entry exists
    // that would return them later.
    SmExeMemoryGive(size);
  }
  if (!block) {
    // Out of memory: the value keeps its data, or becomes an empty text.
    if (!cell->value.p) {
      // This 2-byte block is smaller than the 4 bytes smVstrRoom gives for length 1, so
      // SM_FLAG_VSTR_ROOM is not set for it.
      cell->value.p = smVstrZeroed(2);
      cell->maxLen = 1;
    }
    return size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
  }
  if (old) {
    const int copy = oldLen < length ? oldLen : length;
    for (long long e = 0; e < elements; ++e) {
      // The distance between elements changes with the length, so each one is moved by itself.
      // Going from length 5 to 2, element 1 moves from byte 6 to byte 3 and keeps two characters.
      std::memcpy(block + e * (length + 1LL), old + e * (oldLen + 1LL), static_cast<size_t>(copy));
      block[e * (length + 1LL) + copy] = '\0';
    }
    smVstrFreeData(cell, "VStrFreeX");
  }
  cell->value.p = block;
  cell->maxLen = length;
  // Has to come after smVstrFreeData, which clears this flag along with the old block.
  if (single) cell->flags |= SM_FLAG_VSTR_ROOM;
  return 0;
}

int SmVirtStrFree(SmValue* cell, int release) {
  cell = SmSymbResolve(cell);
  if (!cell || !(cell->flags & SM_FLAG_VIRTUAL_STRING)) return SM_STS_VSTR_NOT_VIRTUAL;
  smVstrFreeData(cell, "VStrFree");
  // Without release the cell keeps a small zeroed block, so it still reads as an empty text. Its 4
  // bytes match smVstrRoom(1), which is why a single string may be marked as having room.
  cell->value.p = release ? nullptr : smVstrZeroed(4);
  cell->maxLen = 1;
  if (cell->value.p && !cell->bounds) cell->flags |= SM_FLAG_VSTR_ROOM;
  return 0;
}

int SmVirtualAllocate(SmValue* cell, int dims, const int* bounds) { return SmVirtualResize(cell, dims, bounds, 0); }

int SmVirtualArrayReallocate(SmValue* cell, int dims, const int* bounds) {
  return SmVirtualResize(cell, dims, bounds, 1);
}

// Gives a virtual array new bounds, passed as lower and upper pairs. Returns 0 on success, a
// status code for bad bounds, excessive size or a cell that is no virtual array, and the element
// count wanted when memory runs out. Bounds are checked before the cell is touched, so a refused
// call changes nothing.
int SmVirtualResize(SmValue* cell, int dims, const int* bounds, int keep) {
  if (dims < 1 || dims > 4 || !bounds) return SM_STS_VARRAY_BAD_BOUNDS;
  long long count = 1;
  for (int d = 0; d < dims; ++d) {
    if (bounds[2 * d + 1] < bounds[2 * d]) return SM_STS_VARRAY_BAD_BOUNDS;
    count *= static_cast<long long>(bounds[2 * d + 1]) - bounds[2 * d] + 1;
    // Tested inside the loop so that the product cannot overflow before the next dimension is
    // multiplied in.
    if (count > 0x7fffffff) return SM_STS_VARRAY_TOO_BIG;
  }
  cell = SmSymbResolve(cell);
  if (!cell || !cell->bounds || cell->bounds[0] < SM_VIRTUAL_DIMS) return SM_STS_VARRAY_NOT_VIRTUAL;
  const int type = cell->dataType & SM_TYPE_MASK;
  // String elements take their size from the cell's present maxLen, so the string length has to be
  // set before the array is allocated.
  const long long element = type == SM_TYPE_STRING ? cell->maxLen + 1LL : 4;
  const long long bytes = (count * element + 3) / 4 * 4;
  if (bytes > 0x7fffffff) return SM_STS_VARRAY_TOO_BIG;
  long long oldBytes = 0;
  if (keep && cell->value.p) {
    const int oldCount = SmBltArrayCount(cell);
    oldBytes = (oldCount > 0 ? oldCount : 0) * element;
  } else {
    smVstrFreeData(cell);
    // SM_VIRTUAL_DIMS alone means no dimensions, so the cell counts 0 elements if the allocation
    // below fails.
    cell->bounds[0] = SM_VIRTUAL_DIMS;
  }
  const bool taken = smVirtTake(cell, bytes);
  char* block = taken ? static_cast<char*>(smVstrZeroed(bytes)) : nullptr;
  if (block)
    smVirtCharge(cell, block, bytes);
  else if (taken && cell->storageClass == SM_CLASS_LOCAL)
    SmExeMemoryGive(bytes);
  if (!block) {
    if (!cell->value.p) {
      cell->value.p = smVstrZeroed(4);
      cell->bounds[0] = SM_VIRTUAL_DIMS;
    }
    return static_cast<int>(count);
  }
  if (oldBytes > 0) {
    // The old data is copied as one flat run, cut off at the smaller size. Elements keep their
    // position in storage, not necessarily their subscripts when extents change.
    std::memcpy(block, cell->value.p, static_cast<size_t>(oldBytes < bytes ? oldBytes : bytes));
    smVstrFreeData(cell);
  }
  cell->value.p = block;
  cell->bounds[0] = SM_VIRTUAL_DIMS + dims;
  for (int d = 0; d < dims; ++d) {
    // The cell's pairs start at index 1, after the dimension count, while the caller's start at 0.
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
  // The array stays declared as virtual but has no dimensions, so SmBltArrayCount gives 0 until it
  // is allocated again.
  cell->bounds[0] = SM_VIRTUAL_DIMS;
  return 0;
}

namespace {

// Shared by the typed getters below. A missing cell or one of another type gives null and count 0;
// a scalar of the right type counts as one element.
void* smSymbTypedPtr(SmValue* cell, int type, int* count, void** pointer) {
  if (count) *count = 0;
  if (pointer) *pointer = nullptr;
  cell = SmSymbResolve(cell);
  if (!cell || (cell->dataType & SM_TYPE_MASK) != type) return nullptr;
  void* data = SmSymbDataPtr(cell);
  const int elements = SmBltArrayCount(cell);
  if (count) *count = elements < 0 ? 1 : elements;
  if (pointer) *pointer = data;
  return data;
}

}  // namespace

void* SmSymbGetIntPtr(SmValue* cell, int* count, void** pointer) {
  return smSymbTypedPtr(cell, SM_TYPE_INTEGER, count, pointer);
}
void* SmSymbGetRealPtr(SmValue* cell, int* count, void** pointer) {
  return smSymbTypedPtr(cell, SM_TYPE_REAL, count, pointer);
}
void* SmSymbGetLogicalPtr(SmValue* cell, int* count, void** pointer) {
  return smSymbTypedPtr(cell, SM_TYPE_LOGICAL, count, pointer);
}
void* SmSymbGetWidgetPtr(SmValue* cell, int* count, void** pointer) {
  return smSymbTypedPtr(cell, SM_TYPE_WIDGET, count, pointer);
}

// Declares a global virtual variable and fills it from the descriptor. Kind 1 is a single string;
// kinds 2 to 5 are arrays of strings, integers, reals and logicals. Once the variable is declared
// its cell is returned even if the data could not be stored, so a non-null result does not prove
// that the data arrived.
SmValue* SmVirtualPSymCreate(const SmVirtualPSymDesc* desc) {
  if (!desc || desc->kind < 1 || desc->kind > 5) {
    std::fputs("\nSmVirtualPSymCreate: Unsupported virtual KVS type.\n", stdout);
    return nullptr;
  }
  if (!desc->name || !*desc->name || SmSymbInFunction()) return nullptr;
  static const int types[] = {0, SM_TYPE_STRING, SM_TYPE_STRING, SM_TYPE_INTEGER, SM_TYPE_REAL, SM_TYPE_LOGICAL};
  const int kind = desc->kind;
  const int type = types[kind];
  const int flags = type == SM_TYPE_STRING ? SM_FLAG_VIRTUAL_STRING : 0;
  const int dims = kind == 1 ? 0 : SM_VIRTUAL_DIMS;
  if (SmDeclare(desc->name, SM_CLASS_GLOBAL, type, 1, flags, dims, nullptr, nullptr) < 0) return nullptr;
  SmValue* cell = SmSymbFindGlobal(desc->name);
  if (!cell || !desc->data) return cell;
  if (kind == 1) {
    const char* text = static_cast<const char*>(desc->data);
    const size_t n = std::strlen(text);
    // The new block is zeroed and longer than n, so the text needs no terminator of its own.
    if (n > 0 && SmVirtStrAllocate(cell, static_cast<int>(n)) == 0) std::memcpy(cell->value.p, text, n);
    return cell;
  }
  // Logical arrays are taken as one-dimensional, whatever desc->dims says.
  const int count = kind == 5 ? 1 : desc->dims;
  if (count < 1 || count > 4 || !desc->extents) return cell;
  int bounds[8];
  long long elements = 1;
  for (int d = 0; d < count; ++d) {
    // Extents become bounds starting at 1: extents 3 and 2 give the pairs 1..3 and 1..2 and 6
    // elements.
    bounds[2 * d] = 1;
    bounds[2 * d + 1] = desc->extents[d];
    elements *= desc->extents[d] > 0 ? desc->extents[d] : 0;
  }
  if (kind == 2) {
    const char* const* texts = static_cast<const char* const*>(desc->data);
    long long all = 1;
    for (int d = 0; d < desc->dims && d < 4; ++d) all *= desc->extents[d] > 0 ? desc->extents[d] : 0;
    size_t longest = 0;
    for (long long i = 0; i < all; ++i)
      if (texts[i]) longest = std::max(longest, std::strlen(texts[i]));
    // The length comes first, since SmVirtualAllocate sizes its elements by maxLen. For "ab" and
    // "abcd" the longest is 4, so elements are 5 bytes apart. If all texts are empty, the array
    // stays unallocated.
    if (longest == 0 || SmVirtStrAllocate(cell, static_cast<int>(longest)) != 0 ||
        SmVirtualAllocate(cell, count, bounds) != 0)
      return cell;
    char* data = static_cast<char*>(cell->value.p);
    for (long long i = 0; i < elements && i < all; ++i)
      if (texts[i]) std::memcpy(data + i * (cell->maxLen + 1), texts[i], std::strlen(texts[i]));
    return cell;
  }
  if (SmVirtualAllocate(cell, count, bounds) == 0 && elements > 0)
    std::memcpy(cell->value.p, desc->data, static_cast<size_t>(elements) * 4);
  return cell;
}

// Copies a variable's data into memory the caller then owns. Kind 2 is released with
// SmVirtualPSymFreeTexts, the others with SmVirtualPSymFreeData. A value without data, or one of
// another type, returns 0 with *desc->data still null, so callers must test the pointer as well as
// the result.
int SmVirtualPSymGetData(const SmVirtualPSymData* desc) {
  if (!desc) return -1;
  if (desc->count) *desc->count = 0;
  static const char* const unassignable[] = {"",
                                             "\nSmVirtualPSymGetData: Unassignable string pointer.\n",
                                             "\nSmVirtualPSymGetData: Unassignable string array pointer.\n",
                                             "\nSmVirtualPSymGetData: Unassignable integer array pointer.\n",
                                             "\nSmVirtualPSymGetData: Unassignable float array pointer.\n",
                                             "\nSmVirtualPSymGetData: Unassignable logical array pointer.\n"};
  if (desc->kind < 1 || desc->kind > 5) {
    std::fputs("\nSmVirtualPSymGetData: Unsupported virtual KVS type.\n", stdout);
    return -1;
  }
  // The target pointer must be null on entry, so that a copy from an earlier call is not
  // overwritten and lost.
  if (!desc->data || *desc->data) {
    std::fputs(unassignable[desc->kind], stdout);
    return -1;
  }
  if (desc->kind <= 2) {
    // SmSymbGetStrPtr leaves maxLen alone when it fails, so it has to start at 0 for the test
    // below.
    int maxLen = 0, count = 0;
    char* text = nullptr;
    SmSymbGetStrPtr(desc->cell, 0, &maxLen, &count, &text);
    if (maxLen <= 0 || count <= 0 || !text) return 0;
    if (desc->kind == 1) {
      char* copy = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(maxLen + 1)));
      if (!copy) return -1;
      std::memcpy(copy, text, static_cast<size_t>(maxLen));
      copy[maxLen] = '\0';
      *desc->data = copy;
      return 0;
    }
    char** texts = static_cast<char**>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(count * sizeof(char*))));
    if (!texts) return -1;
    for (int i = 0; i < count; ++i) {
      texts[i] = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(maxLen + 1)));
      if (!texts[i]) {
        // Passing i releases just the texts made so far, together with the pointer table.
        SmVirtualPSymFreeTexts(i, &texts);
        return -1;
      }
      std::memcpy(texts[i], text + static_cast<long long>(i) * (maxLen + 1), static_cast<size_t>(maxLen));
      texts[i][maxLen] = '\0';
    }
    *desc->data = texts;
    if (desc->count) *desc->count = count;
    return 0;
  }
  int count = 0;
  void* from = nullptr;
  if (desc->kind == 3)
    SmSymbGetIntPtr(desc->cell, &count, &from);
  else if (desc->kind == 4)
    SmSymbGetRealPtr(desc->cell, &count, &from);
  else
    SmSymbGetLogicalPtr(desc->cell, &count, &from);
  if (count <= 0 || !from) return 0;
  void* copy = MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(count * 4));
  if (!copy) return -1;
  std::memcpy(copy, from, static_cast<size_t>(count) * 4);
  *desc->data = copy;
  if (desc->count) *desc->count = count;
  return 0;
}

void SmVirtualPSymFreeData(void** data) {
  if (!data || !*data) return;
  MEM_FREE(MEM_APPL_SM, *data);
  *data = nullptr;
}

// The count must be the one SmVirtualPSymGetData returned, as the table has no end mark. Null
// entries are skipped.
void SmVirtualPSymFreeTexts(int count, char*** texts) {
  if (!texts || !*texts) return;
  for (int i = 0; i < count; ++i)
    if ((*texts)[i]) MEM_FREE(MEM_APPL_SM, (*texts)[i]);
  MEM_FREE(MEM_APPL_SM, *texts);
  *texts = nullptr;
}
