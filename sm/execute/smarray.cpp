// Array element and slice references, and the assignment copy.
#include "sm/execute/smarray.h"

#include <cstdint>
#include <cstring>

#include "sm/execute/smexe.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smuneval.h"
#include "utilities/memory/mem.h"

namespace {

// Bytes from one element to the next; a string element has one byte more than its maximum length
// for the terminator.
int smArrElementSize(const SmValue* cell) {
  switch (cell->dataType & SM_TYPE_MASK) {
    case SM_TYPE_STRING:
      return cell->maxLen + 1;
    case SM_TYPE_NONE:
      return 0;
    default:
      return 4;
  }
}

// bounds[0] is the number of dimensions, with SM_VIRTUAL_DIMS added as a mark on some arrays:
// SM_VIRTUAL_DIMS + 2 still gives 2.
int smArrDims(const SmValue* cell) {
  if (!cell->bounds) return 0;
  const int n = cell->bounds[0];
  return n >= SM_VIRTUAL_DIMS ? n - SM_VIRTUAL_DIMS : n;
}

// out points into the array's own storage and shares its name pointer, so it owns nothing and is
// good only as long as that storage stays in place.
void smArrReference(SmValue* array, long long offset, SmValue* out) {
  SmSymbInit(out);
  out->storageClass = SM_CLASS_ELEMENT;
  out->dataType = static_cast<std::uint8_t>(array->dataType & SM_TYPE_MASK);
  out->maxLen = array->maxLen;
  out->name = array->name;
  out->value.p = static_cast<char*>(array->value.p) + offset * smArrElementSize(array);
}

}  // namespace

// Checks one dimension at a time while building up the storage offset, then makes a plain element
// reference and turns it into a section if a dimension was ranged.
int SmArrayRefSlice(SmValue* array, int count, const int* subscripts, int rangeMode, const int* rangeFlags,
                    SmValue* out) {
  SmValue* cell = SmSymbResolve(array);
  const char* name = array->name ? array->name : (cell && cell->name ? cell->name : "");
  if (!cell || !cell->bounds) {
    SmMsgCodeName(103, 7000075, name);
    return 1;
  }
  const int dims = smArrDims(cell);
  if (count != dims || !cell->value.p) {
    SmMsgCodeName(103, cell->value.p ? 7000105 : 7000004, name);
    return 1;
  }
  long long offset = 0;
  int ranged = 0;
  int extents[20];
  int next = 0;
  for (int d = 0; d < dims; ++d) {
    const int lo = cell->bounds[2 * d + 1], hi = cell->bounds[2 * d + 2];
    int start, end;
    bool isRange = false;
    if (!rangeMode) {
      start = end = subscripts[next++];
    } else {
      const int flags = rangeFlags[d];
      // Only subscripts that are flagged as given take an entry, so next runs separately from d. A
      // missing end means the upper bound with SM_RANGE_TO_UPPER, otherwise a single position.
      start = (flags & SM_RANGE_START) ? subscripts[next++] : lo;
      end = (flags & SM_RANGE_END) ? subscripts[next++] : ((flags & SM_RANGE_TO_UPPER) ? hi : start);
      isRange = start < end || (start == end && (flags & SM_RANGE_TO_UPPER));
    }
    const bool whole = start == lo && end == hi;
    // After the first ranged dimension each later one must be whole, or the elements would not lie
    // next to each other. In a 3 by 4 array, rows 1 to 2 with all columns is accepted, with
    // columns 2 to 3 refused.
    if (start < lo || start > end || end > hi || (ranged > 0 && !whole)) {
      SmMsgCodeName(103, 7000004, name);
      return 1;
    }
    if (isRange && ranged < 20) extents[ranged++] = end - start + 1;
    // The last subscript runs fastest: with bounds 1 to 3 and 1 to 4, element (2, 3) is at 1 * 4 +
    // 2 = 6.
    offset = offset * (static_cast<long long>(hi) - lo + 1) + (start - lo);
  }
  smArrReference(cell, offset, out);
  // smArrReference starts from a fresh cell, so the read-only mark has to be carried over from the
  // array as it was passed in.
  if (SmSymbIsReadOnly(array)) out->flags = static_cast<std::uint16_t>(out->flags | SM_FLAG_READONLY);
  if (ranged == 0) return 0;
  // One word for the dimension count and two for each ranged dimension: 20 bytes for two.
  std::int32_t* bounds = static_cast<std::int32_t*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(ranged * 8 + 4)));
  if (!bounds) {
    SmMsgCode(203, 7000065);
    SmSymbInit(out);
    return 1;
  }
  bounds[0] = ranged;
  // A section is numbered from 1 whatever its source: elements 5 to 8 become 1 to 4.
  for (int d = 0; d < ranged; ++d) {
    bounds[2 * d + 1] = 1;
    bounds[2 * d + 2] = extents[d];
  }
  // The block now belongs to the temporary list, so out only borrows it and must not free it.
  SmExeTempAdd(0, 3, bounds);
  out->storageClass = SM_CLASS_SECTION;
  out->bounds = bounds;
  return 0;
}

int SmArrayRefFlat(SmValue* array, int index, SmValue* out) {
  SmValue* cell = SmSymbResolve(array);
  const char* name = array->name ? array->name : "";
  // An unresolved array gives -1 and so ends in the same message as a cell that is not an array.
  const int count = cell ? SmBltArrayCount(cell) : -1;
  if (count < 0) {
    SmMsgCodeName(103, 7000075, name);
    return 1;
  }
  if (index < 0 || index >= count || !cell->value.p) {
    SmMsgCodeName(103, 7000004, name);
    return 1;
  }
  smArrReference(cell, index, out);
  if (SmSymbIsReadOnly(array)) out->flags = static_cast<std::uint16_t>(out->flags | SM_FLAG_READONLY);
  return 0;
}

// Tries the cases in order: an unevaluated source, two single strings, two scalars, and last two
// arrays of the same type and byte size. Any other pairing is refused with 7000006.
int SmValueCopy(SmValue* target, SmValue* source) {
  SmValue* to = SmSymbFindTarget(target);
  const char* name = target->name ? target->name : "";
  if (!to || (to->dataType & SM_TYPE_MASK) == SM_TYPE_NONE) {
    SmMsgCodeName(103, 7000047, name);
    return 1;
  }
  SmValue* from = SmSymbResolve(source);
  // Comes before the type checks, so an unevaluated source is assigned without any conversion.
  if (from && (from->dataType & SM_TYPE_UNEVALUATED)) {
    SmUnevalAssignCell(to, from);
    return 0;
  }
  SmUnevalDrop(to);
  const int tt = to->dataType & SM_TYPE_MASK, st = from ? from->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
  if (!from || st == SM_TYPE_NONE) {
    SmMsgCodeName(103, 7000006, name);
    return 1;
  }
  if (tt == SM_TYPE_STRING && st == SM_TYPE_STRING && !to->bounds && !from->bounds) {
    const char* text = static_cast<const char*>(SmSymbDataPtr(from));
    if (!text) text = "";
    const size_t n = std::strlen(text);
    // The room check must come before the resize, since && stops at the first failure and leaves
    // the string untouched for the copying path below.
    if ((to->flags & SM_FLAG_VIRTUAL_STRING) && n > static_cast<size_t>(to->maxLen) &&
        SmVirtStrHasRoom(to, static_cast<int>(n)) && SmVirtStrResize(to, static_cast<int>(n), 1) == 0) {
      // Grown in place: the source, shorter than the old length or elsewhere, stays where it is.
      std::memmove(to->value.p, text, n + 1);
      return 0;
    }
    if ((to->flags & SM_FLAG_VIRTUAL_STRING) && n > static_cast<size_t>(to->maxLen)) {
      // Copy first: the source may be the target's own text.
      char* copy = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(n + 1)));
      if (!copy) {
        SmMsgCode(103, 7000065);
        return 1;
      }
      std::memcpy(copy, text, n + 1);
      // The new length is at least 1, and the temporary copy is freed whether or not the resize
      // succeeds.
      const int status = SmVirtStrResize(to, n > 0 ? static_cast<int>(n) : 1, 0);
      if (status == 0) std::memcpy(to->value.p, copy, n + 1);
      MEM_FREE(MEM_APPL_SM, copy);
      if (status != 0) SmMsgCode(103, 7000065);
      return status != 0;
    }
    char* data = static_cast<char*>(SmSymbDataPtr(to));
    if (!data) return 1;
    // A text that is too long is cut, not refused: ABCDEF into a string of maximum length 4 gives
    // ABCD, with the terminator in the extra byte. memmove allows source and target to overlap.
    const size_t copy = n < static_cast<size_t>(to->maxLen) ? n : static_cast<size_t>(to->maxLen);
    std::memmove(data, text, copy);
    data[copy] = '\0';
    return 0;
  }
  const bool scalarTo = !to->bounds && tt != SM_TYPE_STRING, scalarFrom = !from->bounds && st != SM_TYPE_STRING;
  if (scalarTo && scalarFrom) {
    std::int32_t word;
    // Scalars travel as a raw 4-byte word, which is read as a real only where the type calls for
    // it.
    std::memcpy(&word, SmSymbDataPtr(from), 4);
    void* dest = SmSymbDataPtr(to);
    if (tt == st) {
      std::memcpy(dest, &word, 4);
      return 0;
    }
    float r;
    std::memcpy(&r, &word, 4);
    // The fraction is dropped, so -2.7 gives -2.
    if (tt == SM_TYPE_INTEGER && st == SM_TYPE_REAL) {
      const std::int32_t i = SmRealToInteger(r);
      std::memcpy(dest, &i, 4);
      return 0;
    }
    // Between INTEGER and LOGICAL any nonzero word becomes 1, so 5 is stored as 1. REAL and
    // LOGICAL do not convert into each other and fall through to the message.
    if ((tt == SM_TYPE_INTEGER && st == SM_TYPE_LOGICAL) || (tt == SM_TYPE_LOGICAL && st == SM_TYPE_INTEGER)) {
      const std::int32_t i = word != 0;
      std::memcpy(dest, &i, 4);
      return 0;
    }
    if (tt == SM_TYPE_REAL && st == SM_TYPE_INTEGER) {
      // A float holds whole numbers exactly only up to 16777216; 16777217 is rounded to that
      // value.
      const float v = static_cast<float>(word);
      std::memcpy(dest, &v, 4);
      return 0;
    }
    SmMsgCodeName(103, 7000006, name);
    return 1;
  }
  // Only type and total bytes must agree, not the shape: a 2 by 6 array can be copied into a 3 by
  // 4 one of the same type.
  const long long toBytes = SmValueDataSize(to), fromBytes = SmValueDataSize(from);
  if (tt != st || toBytes != fromBytes || !to->bounds || !from->bounds) {
    SmMsgCodeName(103, 7000006, name);
    return 1;
  }
  void* dest = SmSymbDataPtr(to);
  const void* src = SmSymbDataPtr(from);
  // Both sides may be sections of one array, so the copy has to cope with overlap.
  if (dest && src && toBytes > 0) std::memmove(dest, src, static_cast<size_t>(toBytes));
  return 0;
}
