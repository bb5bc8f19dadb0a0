// Script value cells: the cell every interpreter value lives in, following
// references to the cell that holds the data, and the string accessors and
// virtual-string sizing that host code uses.
#pragma once

#include <cstdint>
#include <cstring>

// Storage classes.
enum SmStorageClass : std::uint8_t {
  SM_CLASS_EMPTY = 0,
  SM_CLASS_CONSTANT = 1,
  SM_CLASS_GLOBAL_REF = 2,
  SM_CLASS_CLASSWIDE_REF = 3,
  SM_CLASS_STATIC_REF = 4,
  SM_CLASS_LOCAL = 5,
  SM_CLASS_UNDECLARED = 6,
  SM_CLASS_ARGUMENT = 8,
  SM_CLASS_TEMPORARY = 10,
  SM_CLASS_SECTION = 11,
  SM_CLASS_ELEMENT = 12,
  SM_CLASS_DEAD = 13,
  SM_CLASS_READONLY_ARG = 14,
  SM_CLASS_STATIC_CELL = 15,
  SM_CLASS_CLASS_CELL = 16,
  SM_CLASS_GLOBAL = 17,
  SM_CLASS_CALLER_REF = 18
};

// Data types (low 7 bits of the type byte).
enum SmDataType : std::uint8_t {
  SM_TYPE_NONE = 0,
  SM_TYPE_INTEGER = 1,
  SM_TYPE_REAL = 2,
  SM_TYPE_LOGICAL = 3,
  SM_TYPE_STRING = 4,
  SM_TYPE_WIDGET = 5,
  SM_TYPE_HANDLE7 = 7,
  SM_TYPE_HANDLE8 = 8
};
constexpr std::uint8_t SM_TYPE_MASK = 0x7f;
constexpr std::uint8_t SM_TYPE_UNEVALUATED = 0x80;

// Flags.
constexpr std::uint16_t SM_FLAG_GUARDED = 0x01;
constexpr std::uint16_t SM_FLAG_VIRTUAL_STRING = 0x02;
constexpr std::uint16_t SM_FLAG_TEMP_COPY = 0x04;
constexpr std::uint16_t SM_FLAG_MARK = 0x08;
constexpr std::uint16_t SM_FLAG_REFERENCED = 0x10;
// A reference through which the value may not be assigned (a READONLY
// argument of a running function).
constexpr std::uint16_t SM_FLAG_READONLY = 0x20;
// A virtual string whose block holds the next power of two at or above
// maxLen + 1 bytes: it grows in place up to that size. Set and honoured
// only by the virtual-string functions; a copy of the cell with a block of
// its own leaves it out.
constexpr std::uint16_t SM_FLAG_VSTR_ROOM = 0x40;

// Bytes before a guarded data block's first byte, and after its data
// rounded up to 4; they hold these pickets.
constexpr int SM_GUARD_BYTES = 16;
constexpr unsigned char SM_PICKET_BEFORE = 0xAB, SM_PICKET_AFTER = 0xCD;
// Dimension-count offset of a virtual array's bounds record.
constexpr int SM_VIRTUAL_DIMS = 100000;

// Statuses of the virtual-string calls.
constexpr int SM_STS_VSTR_BAD_LENGTH = 7000126;
constexpr int SM_STS_VSTR_NOT_VIRTUAL = 7000127;
constexpr int SM_VSTR_MAX_LENGTH = 16777215;
constexpr int SM_STS_VARRAY_BAD_BOUNDS = 7000129;
constexpr int SM_STS_VARRAY_NOT_VIRTUAL = 7000130;
constexpr int SM_STS_VARRAY_TOO_BIG = 7000143;

struct SmValue {
  std::int16_t index;         // position in its symbol table; -1 stand-alone
  std::uint8_t storageClass;  // SmStorageClass
  std::uint8_t dataType;      // SmDataType, SM_TYPE_UNEVALUATED bit
  char* name;                 // declared name; null for constants, temporaries
  std::uint16_t flags;
  std::int32_t maxLen;   // STRING: declared maximum length without NUL
  std::int32_t* bounds;  // n, then n (lower, upper) pairs; null for a scalar
  union {
    std::int32_t i;
    float r;
    void* p;       // data held by pointer
    SmValue* ref;  // classes 2, 3, 4, 18
  } value;
};

// Index -1, every other field zero. Returns the cell.
inline SmValue* SmSymbInit(SmValue* cell) {
  std::memset(cell, 0, sizeof *cell);
  cell->index = -1;
  return cell;
}

// A temporary INTEGER or REAL (type) holding the bits given, with no
// name, flags, length or bounds.
inline void SmValueSetTempNumber(SmValue* cell, int type, std::int32_t bits) {
  cell->index = -1;
  cell->storageClass = SM_CLASS_TEMPORARY;
  cell->dataType = static_cast<std::uint8_t>(type);
  cell->name = nullptr;
  cell->flags = 0;
  cell->maxLen = 0;
  cell->bounds = nullptr;
  cell->value.p = nullptr;
  cell->value.i = bits;
}

// Classes 2, 3, 4 and 18: the value field refers to another cell.
inline bool SmValueIsReference(const SmValue* cell) {
  constexpr std::uint32_t references = (1u << SM_CLASS_GLOBAL_REF) | (1u << SM_CLASS_CLASSWIDE_REF) |
                                       (1u << SM_CLASS_STATIC_REF) | (1u << SM_CLASS_CALLER_REF);
  return cell->storageClass < 32 && ((references >> cell->storageClass) & 1u) != 0;
}

// Follows references (classes 2, 3, 4, 18) to the cell holding the data;
// an unresolved reference (null pointer) ends the walk at itself.
inline SmValue* SmSymbResolve(SmValue* cell) {
  while (cell && SmValueIsReference(cell) && cell->value.ref) cell = cell->value.ref;
  return cell;
}
// The cell an assignment would change, or null when it may not be assigned.
// True when the cell is reached through a READONLY argument or a reference
// that may not be assigned through.
bool SmSymbIsReadOnly(const SmValue* cell);
SmValue* SmSymbFindTarget(SmValue* cell);
// Data held by pointer: element references, arrays and STRING values.
inline bool SmValueHeldByPointer(const SmValue* cell) {
  return cell->storageClass == SM_CLASS_ELEMENT || cell->bounds != nullptr ||
         (cell->dataType & SM_TYPE_MASK) == SM_TYPE_STRING;
}
// SmSymbDataPtr of an unevaluated value: the data of its evaluation.
void* SmSymbDataPtrUneval(SmValue* cell);
// The data: the pointer in the value field when data is held by pointer
// (element reference, array or STRING), else the value field itself.
inline void* SmSymbDataPtr(SmValue* cell) {
  if (!cell) return nullptr;
  if (cell->dataType & SM_TYPE_UNEVALUATED) return SmSymbDataPtrUneval(cell);
  return SmValueHeldByPointer(cell) ? cell->value.p : static_cast<void*>(&cell->value);
}
// Element count of the resolved cell: -1 for a scalar.
int SmBltArrayCount(SmValue* cell);

// STRING values only: *count = elements from `first` on (0 and nothing else
// set when none), *maxLen the declared length, *pointer element `first`.
// Returns *pointer.
char* SmSymbGetStrPtr(SmValue* cell, int first, int* maxLen, int* count, char** pointer);
// On the resolved cell: data type, assignable flag (returned) and the
// dimension count (0 for a scalar).
int SmSymbGetInfo(SmValue* cell, int* type, int* assignable, int* dimensions);

// Gives a virtual string new, empty storage of `length` characters per
// element. 0, SM_STS_VSTR_BAD_LENGTH, SM_STS_VSTR_NOT_VIRTUAL, or the byte
// size asked for when memory runs out (the string is then empty, length 1).
// The storage comes from MEM_ALLOC with MEM_APPL_SM.
int SmVirtStrAllocate(SmValue* cell, int length);

// Resizing with keep: the text of each element is kept (cut to the new
// length); SmVirtStrAllocate empties it.
int SmVirtStrReallocate(SmValue* cell, int length);
int SmVirtStrResize(SmValue* cell, int length, int keep);
// True when SmVirtStrReallocate(cell, length) grows the string in place:
// a single virtual string whose block has room for `length` characters.
bool SmVirtStrHasRoom(SmValue* cell, int length);
// Frees a virtual string's storage: an empty text (release 0) or none.
int SmVirtStrFree(SmValue* cell, int release);
// Virtual arrays: dims 1 to 4 and (lower, upper) pairs. 0; 7000129 bad
// count or bounds; 7000130 not a virtual array; 7000143 too large; the
// element count when memory runs out. Reallocation keeps the data in
// storage order and zeroes what is new.
int SmVirtualAllocate(SmValue* cell, int dims, const int* bounds);
int SmVirtualArrayReallocate(SmValue* cell, int dims, const int* bounds);
int SmVirtualResize(SmValue* cell, int dims, const int* bounds, int keep);
int SmVirtualFree(SmValue* cell, int release);
// The data of virtual strings and arrays that are locals of running calls
// (class SM_CLASS_LOCAL), made by the calls above, counts against the
// executor's memory total (SmExeMemoryTake): past it a resize
// reports 7000065 ("Not enough memory.", severity 103) and fails as when
// memory runs out. A block freed other than through these calls is given
// back with SmVirtualUncharge before it is freed.
void SmVirtualUncharge(const void* block);

// Name, value, maximum length, flags, class, type and bounds cleared; the
// index is kept. Frees nothing.
void SmSymbClear(SmValue* cell);
// Cell copies. Allocation is through MEM_ALLOC with MEM_APPL_SM; a failed
// allocation reports 7000065 and stops the copy, which then returns 7000065
// (0 on success).
//
// Every field of source into destination; the bounds record goes into
// boundsBuffer (when the source has bounds) and, when dataBuffer is given
// and the data is held by pointer, the data goes into dataBuffer. A null
// data pointer gives an empty text for a virtual string, zero bytes for
// anything but a virtual array and no data for a virtual array.
void SmSymbCopyInto(SmValue* destination, SmValue* source, std::int32_t* boundsBuffer, void* dataBuffer);
// Deep copy into an existing cell: its own name, bounds and data blocks (the
// data guarded by pickets while picket generation is on). The copy owns its
// blocks: it is not marked as a temporary copy.
int SmSymbDuplicate(SmValue* source, SmValue* destination);
// SmSymbClear of the destination, then SmSymbDuplicate.
int SmSymbReplace(SmValue* source, SmValue* destination);
// A new cell (MEM_ALLOC) holding a deep copy; *result null on failure.
int SmSymbNewCopy(SmValue* source, SmValue** result);
// The cell without its name and with its own bounds record, listed as a
// temporary of the current call level.
int SmSymbCopyBoundsTemp(SmValue* source, SmValue* destination);
// A stand-alone copy of the resolved source whose bounds (virtual marker
// removed) and data are temporaries of the call level `level` back from
// the current one (-1: the global list). An unevaluated source gives an
// unevaluated copy of the same expression.
int SmSymbMakeTemp(int level, SmValue* source, SmValue* destination);
// Bytes of the value's data: elements (1 for a scalar) x element size.
long long SmValueDataSize(SmValue* cell);
// Orders two values (the sign of the result); 0 after 7000032 when they
// cannot be compared. Strings compare without regard to case or trailing
// blanks.
int SmValueCompare(SmValue* left, SmValue* right);
// Orders two texts of la and lb characters as SmValueCompare orders STRING
// values (the sign of the result): trailing blanks left out, upper-case
// letters as their lower-case forms, then the shorter first.
inline int SmTextOrder(const char* a, size_t la, const char* b, size_t lb) {
  while (la > 0 && a[la - 1] == ' ') --la;
  while (lb > 0 && b[lb - 1] == ' ') --lb;
  const size_t common = la < lb ? la : lb;
  for (size_t i = 0; i < common; ++i) {
    const unsigned char xa = static_cast<unsigned char>(a[i]), xb = static_cast<unsigned char>(b[i]);
    if (xa == xb) continue;
    const int ca = xa >= 'A' && xa <= 'Z' ? xa - 'A' + 'a' : xa;
    const int cb = xb >= 'A' && xb <= 'Z' ? xb - 'A' + 'a' : xb;
    if (ca != cb) return ca - cb;
  }
  return static_cast<int>(la) - static_cast<int>(lb);
}
// result becomes a temporary STRING holding left then right (both STRING
// scalars, else 7000006); its data is listed as a temporary of the current
// call level.
void SmValueConcat(SmValue* left, SmValue* right, SmValue* result);

// Pointer access for host code on the resolved cell of one data type: the
// data pointer and the element count (1 for a scalar); 0 and null when the
// type differs. Returns the pointer.
void* SmSymbGetIntPtr(SmValue* cell, int* count, void** pointer);
void* SmSymbGetRealPtr(SmValue* cell, int* count, void** pointer);
void* SmSymbGetLogicalPtr(SmValue* cell, int* count, void** pointer);
void* SmSymbGetWidgetPtr(SmValue* cell, int* count, void** pointer);

// Virtual variables made and read by host code. Kinds: 1 string, 2 string
// array, 3 integer array, 4 real array, 5 logical array.
struct SmVirtualPSymDesc {
  const char* name;
  int kind;
  int dims;
  const int* extents;  // one per dimension
  const void* data;    // kind 1 a text, 2 an array of texts, 3 to 5 32-bit values
};
// Declares a global virtual variable of that name and kind with bounds
// (1, extent) per dimension (a logical array: one dimension, the first
// extent) and fills it from the data; its cell, or null for an unknown
// kind or when it cannot be declared.
SmValue* SmVirtualPSymCreate(const SmVirtualPSymDesc* desc);
struct SmVirtualPSymData {
  SmValue* cell;
  int kind;
  int* count;   // element count written here (may be null)
  void** data;  // null on entry; receives a new copy of the data
};
// Copies the variable's data into new memory (kind 2: an array of count
// texts); 0, or -1 for a pointer that is not null, an unknown kind or
// memory run out.
int SmVirtualPSymGetData(const SmVirtualPSymData* desc);
// Frees a copy of kinds 1, 3, 4 or 5 and nulls the pointer.
void SmVirtualPSymFreeData(void** data);
// Frees the count texts of a kind-2 copy and the array; nulls the pointer.
void SmVirtualPSymFreeTexts(int count, char*** texts);
