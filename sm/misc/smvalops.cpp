// Value operations of the executor: comparison, string concatenation and
// cell copies.
#include <cctype>
#include <cstdint>
#include <cstring>

#include "sm/execute/smexe.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/parser/smdirective.h"
#include "utilities/memory/mem.h"

namespace {

// A string element takes its maximum length plus the terminator, whatever its present text. A type
// not listed gives 0, which makes the data size of such a cell 0 too.
int smValElementSize(const SmValue* cell) {
  switch (cell->dataType & SM_TYPE_MASK) {
    case SM_TYPE_INTEGER:
    case SM_TYPE_REAL:
    case SM_TYPE_LOGICAL:
    case SM_TYPE_WIDGET:
      return 4;
    case SM_TYPE_STRING:
      return cell->maxLen + 1;
    default:
      return 0;
  }
}

bool smValIsStringScalar(SmValue* cell) {
  return cell && (cell->dataType & SM_TYPE_MASK) == SM_TYPE_STRING && !cell->bounds;
}

const char* smValText(SmValue* cell) {
  const char* text = static_cast<const char*>(SmSymbDataPtr(cell));
  return text ? text : "";
}

int smValSign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// The pattern is a NaN, which compares unequal even to itself, so the bits are compared instead of
// the value.
bool smValIsNullPattern(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == 0x7fffffffu;
}

constexpr int SM_STS_NO_MEMORY = 7000065;

// Bytes of a bounds record: n x 8 + 4, or room for four dimensions for a
// virtual array.
unsigned smValBoundsBytes(const std::int32_t* bounds) {
  int n = bounds[0];
  // The count of a virtual array carries the SM_VIRTUAL_DIMS offset, so it cannot go into the
  // formula below. Its record takes 36 bytes; an ordinary one of two dimensions takes 20.
  if (n >= SM_VIRTUAL_DIMS) return 4 * 8 + 4;
  if (n < 0) n = 0;
  return static_cast<unsigned>(n * 8 + 4);
}

bool smValIsVirtualArray(const SmValue* cell) { return cell->bounds && cell->bounds[0] >= SM_VIRTUAL_DIMS; }

// Data bytes of the cell itself (not resolved): elements x element size.
long long smValOwnDataSize(const SmValue* cell) {
  if (!cell->bounds) return smValElementSize(cell);
  int n = cell->bounds[0];
  if (n >= SM_VIRTUAL_DIMS) n -= SM_VIRTUAL_DIMS;
  long long count = 1;
  for (int d = 0; d < n && d < 4; ++d) {
    const long long extent = static_cast<long long>(cell->bounds[2 * d + 2]) - cell->bounds[2 * d + 1] + 1;
    // A high bound below the low one makes the dimension, and with it the whole array, empty.
    count *= extent > 0 ? extent : 0;
    // Stopping here keeps the next product within 64 bits; smValAlloc refuses the size returned.
    if (count > 0x7fffffff) return 0x7fffffff;
  }
  return n > 0 ? count * smValElementSize(cell) : 0;
}

// Refuses sizes below 1 and from 0x7fffffff on, and reports each failure itself, so callers just
// clean up and return the status.
void* smValAlloc(long long bytes) {
  void* block = bytes >= 1 && bytes < 0x7fffffff ? MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(bytes)) : nullptr;
  if (!block) SmMsgCode(203, SM_STS_NO_MEMORY);
  return block;
}

}  // namespace

// Only the index survives. Nothing the cell pointed to is freed, so the caller must have dealt
// with that before.
void SmSymbClear(SmValue* cell) {
  if (!cell) return;
  const std::int16_t index = cell->index;
  SmSymbInit(cell);
  cell->index = index;
}

long long SmValueDataSize(SmValue* cell) {
  cell = SmSymbResolve(cell);
  if (!cell) return 0;
  long long count = SmBltArrayCount(cell);
  // A negative count is taken as one single value.
  if (count < 0) count = 1;
  return count * smValElementSize(cell);
}

// Tries three ways in turn: text order for two scalar strings, numeric order for scalars of at
// most four bytes, and byte order for values of one type and equal size. Other pairs, such as an
// integer with a string, give message 7000032 and 0, the same number as equality.
int SmValueCompare(SmValue* left, SmValue* right) {
  left = SmSymbResolve(left);
  right = SmSymbResolve(right);
  if (!left || !right) {
    SmMsgCode(103, 7000032);
    return 0;
  }
  if (smValIsStringScalar(left) && smValIsStringScalar(right)) {
    const char* a = smValText(left);
    const char* b = smValText(right);
    return SmTextOrder(a, std::strlen(a), b, std::strlen(b));
  }
  const int lt = left->dataType & SM_TYPE_MASK, rt = right->dataType & SM_TYPE_MASK;
  const bool strings = lt == SM_TYPE_STRING || rt == SM_TYPE_STRING;
  const long long ls = SmValueDataSize(left), rs = SmValueDataSize(right);
  if (!strings && ls <= 4 && rs <= 4 && !left->bounds && !right->bounds && lt != SM_TYPE_NONE && rt != SM_TYPE_NONE) {
    const void* lp = SmSymbDataPtr(left);
    const void* rp = SmSymbDataPtr(right);
    std::int32_t li = 0, ri = 0;
    float lr = 0.0f, rr = 0.0f;
    std::memcpy(&li, lp, 4);
    std::memcpy(&ri, rp, 4);
    std::memcpy(&lr, lp, 4);
    std::memcpy(&rr, rp, 4);
    if (lt == rt) {
      // The difference is taken in double because it may not fit 32 bits, as with 2147483647 and
      // -1.
      if (lt != SM_TYPE_REAL) return smValSign(static_cast<double>(li) - static_cast<double>(ri));
      // The null pattern counts as zero, so a null real equals 0.0. Left as a NaN it would make
      // the difference a NaN as well.
      if (smValIsNullPattern(lr)) lr = 0.0f;
      if (smValIsNullPattern(rr)) rr = 0.0f;
      const float d = lr - rr;
      return smValIsNullPattern(d) ? 0 : smValSign(d);
    }
    // The integer is rounded to float first, so 16777217 compares equal to 16777216.0.
    if (lt == SM_TYPE_INTEGER && rt == SM_TYPE_REAL) return smValSign(static_cast<float>(li) - rr);
    if (lt == SM_TYPE_REAL && rt == SM_TYPE_INTEGER) return smValSign(lr - static_cast<float>(ri));
  }
  if (lt == rt && ls == rs && lt != SM_TYPE_NONE) {
    // Equality is exact to the byte, but the sign comes from the first byte that differs and need
    // not follow numeric order. Bounds are not compared: a 2 x 3 and a 3 x 2 array of equal bytes
    // are equal.
    const int c = std::memcmp(SmSymbDataPtr(left), SmSymbDataPtr(right), static_cast<size_t>(ls));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  SmMsgCode(103, 7000032);
  return 0;
}

void SmValueConcat(SmValue* left, SmValue* right, SmValue* result) {
  // Done before the operands are read, so result must be a different cell from both. After an
  // error it stays as initialized here.
  SmSymbInit(result);
  left = SmSymbResolve(left);
  right = SmSymbResolve(right);
  if (!smValIsStringScalar(left) || !smValIsStringScalar(right)) {
    SmMsgCode(103, 7000006);
    return;
  }
  const char* a = smValText(left);
  const char* b = smValText(right);
  const size_t la = std::strlen(a), lb = std::strlen(b);
  char* data = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(la + lb + 1)));
  if (!data) {
    SmMsgCode(204, 7000065);
    return;
  }
  std::memcpy(data, a, la);
  // The extra byte brings the terminator of the second text along.
  std::memcpy(data + la, b, lb + 1);
  // The list owns the block from here on, and SM_FLAG_TEMP_COPY below marks the cell's data as
  // such.
  SmExeTempAdd(0, 5, data);
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_STRING;
  result->maxLen = static_cast<std::int32_t>(la + lb);
  result->flags = SM_FLAG_TEMP_COPY;
  result->value.p = data;
}

// Copies the whole cell, then swaps in the caller's buffers for bounds and data. A null buffer
// leaves the destination sharing the source's pointer. The buffers must hold smValBoundsBytes and
// smValOwnDataSize bytes.
void SmSymbCopyInto(SmValue* destination, SmValue* source, std::int32_t* boundsBuffer, void* dataBuffer) {
  if (!destination || !source) return;
  *destination = *source;
  if (source->bounds && boundsBuffer) {
    std::memcpy(boundsBuffer, source->bounds, smValBoundsBytes(source->bounds));
    destination->bounds = boundsBuffer;
  }
  // The value pointer of an unevaluated cell leads to its text block, not to data of the type's
  // size, so it is shared and not copied.
  if (!dataBuffer || (source->dataType & SM_TYPE_UNEVALUATED) || !SmValueHeldByPointer(source)) return;
  const long long size = smValOwnDataSize(source);
  if (source->value.p) {
    if (size > 0) std::memcpy(dataBuffer, source->value.p, static_cast<size_t>(size));
  } else if ((source->flags & SM_FLAG_VIRTUAL_STRING) && (source->dataType & SM_TYPE_MASK) == SM_TYPE_STRING) {
    static_cast<char*>(dataBuffer)[0] = '\0';
  } else if (smValIsVirtualArray(source)) {
    // A virtual array without storage stays without it: the null pointer copied above is kept.
    return;
  } else if (size > 0) {
    std::memset(dataBuffer, 0, static_cast<size_t>(size));
  }
  destination->value.p = dataBuffer;
}

// All allocations come before the first write to destination, so a failure leaves it unchanged.
// Its earlier contents are overwritten, not freed. Name, bounds and data become the copy's own,
// except that an unevaluated source shares its block.
int SmSymbDuplicate(SmValue* source, SmValue* destination) {
  if (!source || !destination) return 0;
  char* name = nullptr;
  std::int32_t* bounds = nullptr;
  char* block = nullptr;
  char* data = nullptr;
  bool failed = false;
  if (source->name) {
    const size_t length = std::strlen(source->name);
    name = static_cast<char*>(smValAlloc(static_cast<long long>(length) + 1));
    if (name)
      std::memcpy(name, source->name, length + 1);
    else
      failed = true;
  }
  if (!failed && source->bounds) {
    bounds = static_cast<std::int32_t*>(smValAlloc(smValBoundsBytes(source->bounds)));
    failed = !bounds;
  }
  const bool byPointer = !(source->dataType & SM_TYPE_UNEVALUATED) && SmValueHeldByPointer(source);
  const bool hasData = byPointer && !(smValIsVirtualArray(source) && !source->value.p);
  const bool guarded = hasData && SmDirIdebug().picketGen;
  if (!failed && hasData) {
    long long size = smValOwnDataSize(source);
    if (size < 1) size = 1;
    // Rounded up to a multiple of four: 5 bytes become 8.
    const long long rounded = (size + 3) / 4 * 4;
    block = static_cast<char*>(smValAlloc(guarded ? rounded + 2 * SM_GUARD_BYTES : rounded));
    if (block) {
      std::memset(block, 0, static_cast<size_t>(guarded ? rounded + 2 * SM_GUARD_BYTES : rounded));
      data = block;
      // The layout is guard bytes, rounded data, guard bytes; the cell points at the data,
      // SM_GUARD_BYTES into the block.
      if (guarded) {
        std::memset(block, SM_PICKET_BEFORE, SM_GUARD_BYTES);
        std::memset(block + SM_GUARD_BYTES + rounded, SM_PICKET_AFTER, SM_GUARD_BYTES);
        data = block + SM_GUARD_BYTES;
      }
    } else {
      failed = true;
    }
  }
  // The data block is requested last, so when anything failed there is none to free.
  if (failed) {
    if (name) MEM_FREE(MEM_APPL_SM, name);
    if (bounds) MEM_FREE(MEM_APPL_SM, bounds);
    return SM_STS_NO_MEMORY;
  }
  SmSymbCopyInto(destination, source, bounds, data);
  // Replaces the source's name pointer, which the cell copy has just brought over.
  destination->name = name;
  if (hasData) {
    // The copy owns a block of its own, sized to the data.
    destination->flags &= static_cast<std::uint16_t>(~(SM_FLAG_GUARDED | SM_FLAG_TEMP_COPY | SM_FLAG_VSTR_ROOM));
    if (guarded) destination->flags = static_cast<std::uint16_t>(destination->flags | SM_FLAG_GUARDED);
  }
  return 0;
}

// The destination is cleared before the source is read, so the two must be different cells. If
// memory runs out the destination remains cleared.
int SmSymbReplace(SmValue* source, SmValue* destination) {
  if (!destination) return 0;
  SmSymbClear(destination);
  return SmSymbDuplicate(source, destination);
}

int SmSymbNewCopy(SmValue* source, SmValue** result) {
  if (!result) return 0;
  *result = nullptr;
  SmValue* cell = static_cast<SmValue*>(smValAlloc(sizeof(SmValue)));
  if (!cell) return SM_STS_NO_MEMORY;
  SmSymbInit(cell);
  const int status = SmSymbDuplicate(source, cell);
  if (status) {
    MEM_FREE(MEM_APPL_SM, cell);
    return status;
  }
  *result = cell;
  return 0;
}

// Only the bounds are copied, onto the temporaries list; the data pointer is still the source's,
// so the result must not outlive that data.
int SmSymbCopyBoundsTemp(SmValue* source, SmValue* destination) {
  if (!source || !destination) return 0;
  std::int32_t* bounds = nullptr;
  if (source->bounds) {
    bounds = static_cast<std::int32_t*>(smValAlloc(smValBoundsBytes(source->bounds)));
    if (!bounds) return SM_STS_NO_MEMORY;
  }
  SmSymbCopyInto(destination, source, bounds, nullptr);
  destination->name = nullptr;
  if (bounds) SmExeTempAdd(0, 3, bounds);
  return 0;
}

int SmSymbMakeTemp(int level, SmValue* source, SmValue* destination) {
  SmValue* from = SmSymbResolve(source);
  if (!from || !destination) return 0;
  const bool unevaluated = (from->dataType & SM_TYPE_UNEVALUATED) != 0;
  std::int32_t* bounds = nullptr;
  if (from->bounds) {
    bounds = static_cast<std::int32_t*>(smValAlloc(smValBoundsBytes(from->bounds)));
    if (!bounds) return SM_STS_NO_MEMORY;
    std::memcpy(bounds, from->bounds, smValBoundsBytes(from->bounds));
    // The copy gets real storage below, so it becomes an ordinary array with the same bounds.
    if (bounds[0] >= SM_VIRTUAL_DIMS) bounds[0] -= SM_VIRTUAL_DIMS;
  }
  const bool byPointer = SmValueHeldByPointer(from);
  void* data = nullptr;
  if (byPointer && !unevaluated) {
    long long size = smValOwnDataSize(from);
    if (size < 1) size = 1;
    data = smValAlloc(size);
    if (!data) {
      // The bounds are not on the temporaries list yet, so they are freed by hand. Both blocks are
      // listed only once nothing more can fail.
      if (bounds) MEM_FREE(MEM_APPL_SM, bounds);
      return SM_STS_NO_MEMORY;
    }
    if (from->value.p)
      std::memcpy(data, from->value.p, static_cast<size_t>(size));
    else
      std::memset(data, 0, static_cast<size_t>(size));
  }
  // Built apart and stored in the last step, so destination may be the source cell itself.
  SmValue copy;
  SmSymbInit(&copy);
  copy.storageClass = from->storageClass;
  copy.dataType = unevaluated ? from->dataType : static_cast<std::uint8_t>(from->dataType & SM_TYPE_MASK);
  copy.maxLen = from->maxLen;
  copy.flags = static_cast<std::uint16_t>(from->flags & ~(SM_FLAG_GUARDED | SM_FLAG_VSTR_ROOM));
  copy.bounds = bounds;
  // Right as it stands for a value held in the cell and for an unevaluated block, which is shared;
  // copied data replaces it below.
  copy.value = from->value;
  if (bounds) SmExeTempAdd(level, 3, bounds);
  if (data) {
    SmExeTempAdd(level, 5, data);
    copy.value.p = data;
  }
  // The copy never frees its data: it is a temporary, or the source's
  // expression block.
  if (byPointer || unevaluated) copy.flags = static_cast<std::uint16_t>(copy.flags | SM_FLAG_TEMP_COPY);
  *destination = copy;
  return 0;
}
