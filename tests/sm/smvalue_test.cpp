// Value cells: reference resolution, element counts, string access and
// virtual-string sizing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/strutil.h"

namespace {

// A virtual STRING scalar (or array with `bounds`) owning an empty 1-byte text.
void makeVirtualString(SmValue& cell, std::int32_t* bounds = nullptr) {
  // Must come first, since it resets the fields that are set below.
  SmSymbInit(&cell);
  cell.storageClass = SM_CLASS_GLOBAL;
  cell.dataType = SM_TYPE_STRING;
  cell.flags = SM_FLAG_VIRTUAL_STRING;
  cell.maxLen = 1;
  cell.bounds = bounds;
  cell.value.p = MEM_ALLOC(MEM_APPL_SM, 1);
  static_cast<char*>(cell.value.p)[0] = '\0';
}

void freeData(SmValue& cell) {
  if (cell.value.p) MEM_FREE(MEM_APPL_SM, cell.value.p);
  cell.value.p = nullptr;
}

// The reference takes over the target's type but holds only its address, so the target must
// outlive it, and later changes to the target are seen through it.
SmValue refTo(SmValue& target, std::uint8_t storageClass) {
  SmValue ref;
  SmSymbInit(&ref);
  ref.storageClass = storageClass;
  ref.dataType = target.dataType;
  ref.value.ref = &target;
  return ref;
}

TEST(SmValueCell, InitGivesStandAloneEmptyCell) {
  SmValue cell;
  // Filled with a pattern first, so a field that SmSymbInit left out would not pass as empty by
  // chance.
  std::memset(&cell, 0x5a, sizeof cell);
  EXPECT_EQ(SmSymbInit(&cell), &cell);
  EXPECT_EQ(cell.index, -1);
  EXPECT_EQ(cell.storageClass, SM_CLASS_EMPTY);
  EXPECT_EQ(cell.dataType, SM_TYPE_NONE);
  EXPECT_EQ(cell.name, nullptr);
  EXPECT_EQ(cell.bounds, nullptr);
  EXPECT_EQ(cell.value.p, nullptr);
}

TEST(SmValueCell, ReferencesResolveToTheDataCell) {
  SmValue global;
  SmSymbInit(&global);
  global.storageClass = SM_CLASS_GLOBAL;
  global.dataType = SM_TYPE_INTEGER;
  global.value.i = 42;
  for (std::uint8_t cls : {SM_CLASS_GLOBAL_REF, SM_CLASS_CLASSWIDE_REF, SM_CLASS_STATIC_REF, SM_CLASS_CALLER_REF}) {
    SmValue ref = refTo(global, cls);
    // A reference to a reference: both lookups must follow the two steps, not just one.
    SmValue outer = refTo(ref, SM_CLASS_CALLER_REF);
    EXPECT_EQ(SmSymbResolve(&outer), &global) << int(cls);
    EXPECT_EQ(SmSymbFindTarget(&outer), &global) << int(cls);
  }
  // An element reference holds its data itself.
  SmValue element;
  SmSymbInit(&element);
  element.storageClass = SM_CLASS_ELEMENT;
  // The element cell points straight at the integer inside the global, so its data pointer is that
  // address and resolving stops at the cell itself.
  element.value.p = &global.value.i;
  EXPECT_EQ(SmSymbResolve(&element), &element);
  element.dataType = SM_TYPE_INTEGER;
  EXPECT_EQ(SmSymbDataPtr(&element), &global.value.i);
  // A scalar INTEGER's data is the value field itself.
  EXPECT_EQ(SmSymbDataPtr(&global), &global.value);
}

TEST(SmValueCell, UnassignableValuesHaveNoTarget) {
  SmValue data;
  SmSymbInit(&data);
  data.dataType = SM_TYPE_STRING;
  for (std::uint8_t cls : {SM_CLASS_CONSTANT, SM_CLASS_TEMPORARY, SM_CLASS_READONLY_ARG}) {
    data.storageClass = cls;
    // Asked through a reference, so it is the class of the cell behind it that decides. The type
    // and the dimensions are still reported when the value cannot be assigned.
    SmValue ref = refTo(data, SM_CLASS_CALLER_REF);
    int type = -1, assignable = -1, dims = -1;
    EXPECT_EQ(SmSymbGetInfo(&ref, &type, &assignable, &dims), 0) << int(cls);
    EXPECT_EQ(assignable, 0);
    EXPECT_EQ(type, SM_TYPE_STRING);
    EXPECT_EQ(dims, 0);
  }
  SmValue dangling;
  SmSymbInit(&dangling);
  dangling.storageClass = SM_CLASS_GLOBAL_REF;
  // With nothing behind the reference the two lookups differ: one gives null, the other gives back
  // the reference cell itself.
  EXPECT_EQ(SmSymbFindTarget(&dangling), nullptr);
  EXPECT_EQ(SmSymbResolve(&dangling), &dangling);
}

TEST(SmValueCell, InfoReportsTypeAndDimensions) {
  std::int32_t twoDims[] = {2, 0, 9, 1, 3};
  std::int32_t virtualOne[] = {SM_VIRTUAL_DIMS + 1, 1, 4, 0, 0, 0, 0, 0, 0};
  SmValue cell;
  SmSymbInit(&cell);
  cell.storageClass = SM_CLASS_LOCAL;
  // The unevaluated bit is combined with the type; the reported type comes without it.
  cell.dataType = SM_TYPE_REAL | SM_TYPE_UNEVALUATED;
  cell.bounds = twoDims;
  int type = 0, assignable = 0, dims = 0;
  EXPECT_EQ(SmSymbGetInfo(&cell, &type, &assignable, &dims), 1);
  EXPECT_EQ(type, SM_TYPE_REAL);
  EXPECT_EQ(dims, 2);
  cell.bounds = virtualOne;
  SmSymbGetInfo(&cell, &type, &assignable, &dims);
  // The virtual marker is taken off the first entry, so SM_VIRTUAL_DIMS + 1 reports one dimension.
  EXPECT_EQ(dims, 1);
  EXPECT_EQ(SmSymbGetInfo(nullptr, &type, &assignable, &dims), 0);
  // With a null cell the type left from the calls above is overwritten.
  EXPECT_EQ(type, SM_TYPE_NONE);
}

TEST(SmValueCell, ElementCounts) {
  // A scalar counts -1, which sets it apart from an array without elements, 0. Otherwise the
  // extents are multiplied: (0:9, 1:3) gives 10 x 3 = 30 and (5:5) gives 1. A virtual array counts
  // the same way once it has dimensions, 2 x 3 = 6, and gives 0 before that.
  struct Case {
    std::int32_t bounds[9];
    bool scalar;
    int count;
  } cases[] = {
      {{}, true, -1},  {{2, 0, 9, 1, 3}, false, 30},  {{1, 5, 5}, false, 1},
      {{0}, false, 0}, {{SM_VIRTUAL_DIMS}, false, 0}, {{SM_VIRTUAL_DIMS + 2, 1, 2, 1, 3}, false, 6},
  };
  for (Case& c : cases) {
    SmValue cell;
    SmSymbInit(&cell);
    cell.storageClass = SM_CLASS_LOCAL;
    cell.dataType = SM_TYPE_INTEGER;
    cell.bounds = c.scalar ? nullptr : c.bounds;
    SmValue ref = refTo(cell, SM_CLASS_CALLER_REF);
    EXPECT_EQ(SmBltArrayCount(&ref), c.count) << c.bounds[0];
  }
}

TEST(SmValueCell, StringPointerOfArrayElements) {
  // Elements lie maxLen + 1 = 5 bytes apart, so the short texts are padded with zeros to that
  // stride.
  char data[3 * 5] = "ab\0\0\0cd\0\0\0ef";
  std::int32_t bounds[] = {1, 1, 3};
  SmValue cell;
  SmSymbInit(&cell);
  cell.storageClass = SM_CLASS_LOCAL;
  cell.dataType = SM_TYPE_STRING;
  cell.maxLen = 4;
  cell.bounds = bounds;
  cell.value.p = data;
  SmValue ref = refTo(cell, SM_CLASS_CALLER_REF);

  int maxLen = 0, count = 0;
  char* p = nullptr;
  // The position counts from 0 whatever the array's lower bound: 1 is the second element, 5 bytes
  // in.
  EXPECT_EQ(SmSymbGetStrPtr(&ref, 1, &maxLen, &count, &p), data + 5);
  EXPECT_EQ(p, data + 5);
  EXPECT_STREQ(p, "cd");
  // Elements left from this one to the end, itself included: 3 - 1 = 2.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(maxLen, 4);

  // Past the last element (or before the first): nothing.
  for (int first : {3, 4, -1}) {
    // Values the call could not give by itself show what a refusal writes: count and pointer are
    // cleared, while maxLen keeps its 77.
    maxLen = 77;
    count = 9;
    p = data;
    EXPECT_EQ(SmSymbGetStrPtr(&ref, first, &maxLen, &count, &p), nullptr) << first;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(maxLen, 77);
  }

  // Not a string.
  cell.dataType = SM_TYPE_INTEGER;
  count = 9;
  EXPECT_EQ(SmSymbGetStrPtr(&ref, 0, &maxLen, &count, &p), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(SmVirtString, AllocateGivesEmptyStorageOfTheLength) {
  SmValue cell;
  makeVirtualString(cell);
  SmValue ref = refTo(cell, SM_CLASS_CALLER_REF);
  // Called on the reference, but the new block and length end up in the cell behind it.
  ASSERT_EQ(SmVirtStrAllocate(&ref, 10), 0);
  EXPECT_EQ(cell.maxLen, 10);
  int maxLen = 0, count = 0;
  char* p = nullptr;
  SmSymbGetStrPtr(&ref, 0, &maxLen, &count, &p);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(maxLen, 10);
  EXPECT_STREQ(p, "");
  // Ten characters and the terminator, 11 bytes, fill the new storage to its end.
  std::memcpy(p, "0123456789", 11);

  // A new allocation discards the text.
  ASSERT_EQ(SmVirtStrAllocate(&ref, 20), 0);
  // The pointer has to be fetched again, because the allocation replaced the block it pointed
  // into.
  SmSymbGetStrPtr(&ref, 0, &maxLen, &count, &p);
  EXPECT_EQ(maxLen, 20);
  EXPECT_STREQ(p, "");
  std::memset(p, 'x', 20);
  freeData(cell);
}

TEST(SmVirtString, ArrayGetsStorageForEveryElement) {
  std::int32_t bounds[] = {1, 1, 3};
  SmValue cell;
  makeVirtualString(cell, bounds);
  // Three elements of 5 + 1 bytes need 18; the last starts at byte 12, and the 6 bytes written
  // below end exactly at the end of the block.
  ASSERT_EQ(SmVirtStrAllocate(&cell, 5), 0);
  int maxLen = 0, count = 0;
  char* p = nullptr;
  SmSymbGetStrPtr(&cell, 2, &maxLen, &count, &p);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(count, 1);
  std::memcpy(p, "abcde", 6);  // last element, full length (ASan checks the bound)
  freeData(cell);
}

TEST(SmVirtString, BadRequestsChangeNothing) {
  SmValue cell;
  makeVirtualString(cell);
  void* before = cell.value.p;
  // Zero, a negative length and one more than the greatest length are refused.
  for (int length : {0, -3, SM_VSTR_MAX_LENGTH + 1})
    EXPECT_EQ(SmVirtStrAllocate(&cell, length), SM_STS_VSTR_BAD_LENGTH) << length;
  EXPECT_EQ(cell.value.p, before);
  EXPECT_EQ(cell.maxLen, 1);

  char fixed[8] = "text";
  SmValue plain;
  SmSymbInit(&plain);
  plain.storageClass = SM_CLASS_LOCAL;
  plain.dataType = SM_TYPE_STRING;
  plain.maxLen = 7;
  plain.value.p = fixed;
  // The text lies in a local array, which must not be freed or exchanged; without the virtual flag
  // the call refuses before touching it.
  EXPECT_EQ(SmVirtStrAllocate(&plain, 3), SM_STS_VSTR_NOT_VIRTUAL);
  EXPECT_EQ(plain.value.p, fixed);
  EXPECT_EQ(plain.maxLen, 7);
  freeData(cell);
}

TEST(SmVirtString, GuardedBlockIsFreedFromItsStart) {
  SmValue cell;
  makeVirtualString(cell);
  // The one-byte block made by the helper is given back, so that a guarded one can take its place.
  MEM_FREE(MEM_APPL_SM, cell.value.p);
  char* block = static_cast<char*>(MEM_ALLOC(MEM_APPL_SM, SM_GUARD_BYTES + 4 + SM_GUARD_BYTES));
  // The value points at the 4 data bytes between the guards, so freeing has to step back by
  // SM_GUARD_BYTES to reach the address that was allocated.
  cell.value.p = block + SM_GUARD_BYTES;
  cell.flags |= SM_FLAG_GUARDED;
  ASSERT_EQ(SmVirtStrAllocate(&cell, 3), 0);  // ASan reports a wrong free
  // The new block has no guards. The flag must go with the old one, or the next free would step
  // back to a wrong address.
  EXPECT_EQ(cell.flags & SM_FLAG_GUARDED, 0);
  freeData(cell);
}

}  // namespace

// The string utilities store texts into script string values through the
// storage the interpreter installs.
TEST(StrToSymb, StoresTheTextAsTheStringValue) {
  SmInit();
  SmValue cell;
  makeVirtualString(cell);
  SmValue ref = refTo(cell, SM_CLASS_CALLER_REF);
  struct Case {
    const char* text;
    const char* value;
    // The maxLen expected afterwards. It follows the length of the text, but an empty or null text
    // still gets 1, since a length of 0 cannot be allocated.
    int room;
  };
  const Case cases[] = {{"hello", "hello", 5}, {"", "", 1}, {nullptr, "", 1}, {"a longer text", "a longer text", 13}};
  for (const Case& c : cases) {
    // The same cell serves the whole table, so its storage shrinks from 5 to 1 and grows again to
    // 13.
    ASSERT_EQ(StrToSymb(c.text, &ref), 0) << c.value;
    int maxLen = 0, count = 0;
    char* p = nullptr;
    SmSymbGetStrPtr(&ref, 0, &maxLen, &count, &p);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(maxLen, c.room);
    EXPECT_STREQ(p, c.value);
  }
  freeData(cell);

  SmValue number;
  SmSymbInit(&number);
  number.dataType = SM_TYPE_INTEGER;
  // Output is caught while the refusal runs, so a message written there stays out of the test log;
  // the texts are then dropped.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(StrToSymb("x", &number), -1);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
}

namespace {

// A STRING scalar of the literal kind, pointing at the given text.
SmValue textCell(const char* text) {
  SmValue cell;
  SmSymbInit(&cell);
  cell.storageClass = SM_CLASS_TEMPORARY;
  cell.dataType = SM_TYPE_STRING;
  // Trailing blanks count towards the length, so ignoring them is left to the comparison.
  cell.maxLen = static_cast<std::int32_t>(std::strlen(text));
  // The cell has no const pointer. The text must only be read and never freed through it.
  cell.value.p = const_cast<char*>(text);
  return cell;
}

// Texts compare without regard to case or trailing blanks, and by length
// when one is the start of the other; an integer and a real compare by
// their values.
TEST(SmValueCompare, TextsByCaseBlindTrimmedOrderAndNumbersByValue) {
  SmValue padded = textCell("abc  "), upper = textCell("ABC"), ab = textCell("ab"), abc = textCell("abc");
  EXPECT_EQ(SmValueCompare(&padded, &upper), 0);
  EXPECT_LT(SmValueCompare(&ab, &abc), 0);
  EXPECT_GT(SmValueCompare(&abc, &ab), 0);
  // The first differing characters after folding decide, by their codes:
  // "Z" is "z" (122) against "a" (97); "_" (95) against "A" as "a" (97).
  const struct {
    const char* left;
    const char* right;
    int sign;
  } orders[] = {{"Z", "a", 1}, {"_", "A", -1}, {"A", "_", 1}, {"aBc", "abD", -1}, {"xY z ", "XY Z", 0}, {"b", "B ", 0}};
  for (const auto& o : orders) {
    SmValue l = textCell(o.left), r = textCell(o.right);
    const int c = SmValueCompare(&l, &r);
    // For texts only the sign of the result is compared, as its size is not fixed here; the
    // numbers below must give exactly -1 or 1.
    EXPECT_EQ((c > 0) - (c < 0), o.sign) << o.left << " " << o.right;
  }
  SmValue two, twoAndAHalf;
  SmSymbInit(&two);
  SmSymbInit(&twoAndAHalf);
  two.storageClass = twoAndAHalf.storageClass = SM_CLASS_TEMPORARY;
  two.dataType = SM_TYPE_INTEGER;
  two.value.i = 2;
  twoAndAHalf.dataType = SM_TYPE_REAL;
  twoAndAHalf.value.r = 2.5f;
  // If the real were cut to an integer, 2 and 2.5 would be equal; the integer has to be compared
  // as a real.
  EXPECT_EQ(SmValueCompare(&two, &twoAndAHalf), -1);
  EXPECT_EQ(SmValueCompare(&twoAndAHalf, &two), 1);
}

}  // namespace
