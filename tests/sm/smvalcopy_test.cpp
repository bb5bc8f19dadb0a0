// Cell copies: field-by-field copies into given buffers, deep copies with
// blocks of their own, and temporary copies listed with a call level.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "sm/execute/smexe.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/parser/smdirective.h"
#include "utilities/memory/mem.h"

namespace {

// Builds source cells by hand, copies them in the different ways and checks which blocks the copy
// shares with its source and which it owns. Deep copies are released by freeCopy, while the blocks
// of temporary copies belong to a list that SmExeTempFreeGlobal empties. StringArray supplies the
// usual source, whose blocks lie inside the object and must never be freed through a cell. After
// each test the fixture turns the picket directive off, so guarded blocks do not reach the next
// one.
void* blockOf(const void* bytes, unsigned size) {
  void* block = MEM_ALLOC(MEM_APPL_SM, size);
  std::memcpy(block, bytes, size);
  return block;
}

// Frees a deep copy's name, bounds and data (guarded data from its start).
void freeCopy(SmValue& cell) {
  if (cell.name) MEM_FREE(MEM_APPL_SM, cell.name);
  if (cell.bounds) MEM_FREE(MEM_APPL_SM, cell.bounds);
  if (cell.value.p) {
    char* block = static_cast<char*>(cell.value.p);
    // A guarded value points past the leading guard bytes, so the allocation starts SM_GUARD_BYTES
    // earlier.
    if (cell.flags & SM_FLAG_GUARDED) block -= SM_GUARD_BYTES;
    MEM_FREE(MEM_APPL_SM, block);
  }
  // Clears the freed pointers, so a second call on the same cell frees nothing.
  SmSymbInit(&cell);
}

// A global STRING[3] array with bounds (0:1, 5:5): two elements of 4 bytes.
struct StringArray {
  // The number of dimensions, then a low and high bound for each: (0:1) gives two elements, (5:5)
  // one, so two in total.
  std::int32_t bounds[5] = {2, 0, 1, 5, 5};
  // An element takes maxLen + 1 = 4 bytes; "ab" is padded to that stride and "cde" fills it.
  char data[8] = {'a', 'b', 0, 0, 'c', 'd', 'e', 0};
  char name[8] = "names";
  SmValue cell;
  StringArray() {
    SmSymbInit(&cell);
    cell.index = 12;
    cell.storageClass = SM_CLASS_GLOBAL;
    cell.dataType = SM_TYPE_STRING;
    cell.maxLen = 3;
    cell.flags = SM_FLAG_REFERENCED | SM_FLAG_TEMP_COPY;
    cell.name = name;
    cell.bounds = bounds;
    cell.value.p = data;
  }
};

class SmValCopyTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The directive is switched by running script text, so it outlasts the test that set it.
    SmExecString("!!idebug off picketgen\n", nullptr);
    SmExeTempFreeGlobal();
  }
};

TEST_F(SmValCopyTest, DuplicateOwnsNameBoundsAndData) {
  StringArray a;
  SmValue copy;
  SmSymbInit(&copy);
  ASSERT_EQ(SmSymbDuplicate(&a.cell, &copy), 0);
  EXPECT_EQ(copy.index, 12);
  EXPECT_EQ(copy.storageClass, SM_CLASS_GLOBAL);
  EXPECT_EQ(copy.dataType, SM_TYPE_STRING);
  EXPECT_EQ(copy.maxLen, 3);
  EXPECT_EQ(copy.flags, SM_FLAG_REFERENCED);  // owns its data: no longer a temporary copy
  ASSERT_NE(copy.name, a.name);
  EXPECT_STREQ(copy.name, "names");
  ASSERT_NE(copy.bounds, a.bounds);
  const std::int32_t bounds[5] = {2, 0, 1, 5, 5};
  EXPECT_EQ(std::memcmp(copy.bounds, bounds, sizeof bounds), 0);
  ASSERT_NE(copy.value.p, static_cast<void*>(a.data));
  EXPECT_EQ(std::memcmp(copy.value.p, "ab\0\0cde\0", 8), 0);
  // A change to the source after the copy must not reach the copy's own block.
  a.data[0] = 'z';
  EXPECT_EQ(static_cast<char*>(copy.value.p)[0], 'a');
  freeCopy(copy);
}

TEST_F(SmValCopyTest, DuplicateGuardsTheDataWithPicketsWhenAskedFor) {
  SmInit();
  SmExecString("!!idebug picketgen\n", nullptr);
  ASSERT_TRUE(SmDirIdebug().picketGen);
  char text[6] = "four";
  SmValue s;
  SmSymbInit(&s);
  s.storageClass = SM_CLASS_LOCAL;
  s.dataType = SM_TYPE_STRING;
  s.maxLen = 4;
  s.value.p = text;
  SmValue copy;
  SmSymbInit(&copy);
  ASSERT_EQ(SmSymbDuplicate(&s, &copy), 0);
  // Only the guard flag is set: the source had no flags, and the copy owns its data.
  EXPECT_EQ(copy.flags, SM_FLAG_GUARDED);
  const unsigned char* data = static_cast<const unsigned char*>(copy.value.p);
  EXPECT_STREQ(reinterpret_cast<const char*>(data), "four");
  // 5 bytes of data round up to 8; 16 picket bytes either side.
  for (int i = 1; i <= SM_GUARD_BYTES; ++i) EXPECT_EQ(data[-i], SM_PICKET_BEFORE) << i;
  for (int i = 8; i < 8 + SM_GUARD_BYTES; ++i) EXPECT_EQ(data[i], SM_PICKET_AFTER) << i;
  // The text and its terminator take bytes 0 to 4, so byte 5 is the first of the rounding and is
  // zero.
  EXPECT_EQ(data[5], 0);
  freeCopy(copy);
}

TEST_F(SmValCopyTest, CopyIntoFillsMissingDataByKind) {
  struct Case {
    const char* what;
    std::int32_t bounds[9];
    bool hasBounds;
    int type;
    std::uint16_t flags;
    // Size of the bounds record to be copied: 5 integers make 20 bytes for two plain dimensions,
    // while a virtual array has the full record of 9 integers, 36 bytes, whatever its number of
    // dimensions.
    unsigned boundsBytes;
    bool pointsAtBuffer;
    // Bytes the copy must clear when the source has no data: one terminator for the virtual string
    // although maxLen is 9, 2 x 3 x 4 = 24 for the integer array (1:2, -1:1), and none for the
    // virtual array, whose data pointer stays null.
    int zeroBytes;
  };
  const Case cases[] = {
      {"virtual string", {0}, false, SM_TYPE_STRING, SM_FLAG_VIRTUAL_STRING, 0, true, 1},
      {"integer array", {2, 1, 2, -1, 1}, true, SM_TYPE_INTEGER, 0, 20, true, 24},
      {"virtual array", {SM_VIRTUAL_DIMS + 1, 3, 4, 7, 7, 9, 9, 11, 11}, true, SM_TYPE_REAL, 0, 36, false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t source[9];
    std::memcpy(source, c.bounds, sizeof source);
    SmValue from;
    SmSymbInit(&from);
    from.storageClass = SM_CLASS_GLOBAL;
    from.dataType = static_cast<std::uint8_t>(c.type);
    from.maxLen = c.type == SM_TYPE_STRING ? 9 : 0;
    from.flags = c.flags;
    from.bounds = c.hasBounds ? source : nullptr;
    std::int32_t boundsBuffer[9];
    // The fill patterns differ from zero and from the bounds used, so a byte that was written can
    // be told from one left alone.
    std::memset(boundsBuffer, 0x5a, sizeof boundsBuffer);
    unsigned char data[32];
    std::memset(data, 0x77, sizeof data);
    SmValue to;
    // The target is not initialized first: the copy has to set the fields checked below.
    SmSymbCopyInto(&to, &from, boundsBuffer, data);
    if (c.hasBounds) {
      EXPECT_EQ(to.bounds, boundsBuffer) << c.what;
      EXPECT_EQ(std::memcmp(boundsBuffer, source, c.boundsBytes), 0) << c.what;
      if (c.boundsBytes < sizeof boundsBuffer) {
        EXPECT_EQ(boundsBuffer[c.boundsBytes / 4], 0x5a5a5a5a) << c.what;  // nothing past the record
      }
    }
    EXPECT_EQ(to.value.p, c.pointsAtBuffer ? static_cast<void*>(data) : nullptr) << c.what;
    for (int i = 0; i < c.zeroBytes; ++i) EXPECT_EQ(data[i], 0) << c.what << " byte " << i;
    // The byte just after the cleared part still has the fill; for the virtual array this is byte
    // 0, so the buffer was not touched.
    EXPECT_EQ(data[c.zeroBytes], 0x77) << c.what;
  }
}

TEST_F(SmValCopyTest, ReplaceAndNewCopyGiveIndependentCells) {
  StringArray a;
  SmValue target;
  SmSymbInit(&target);
  // The target starts as a REAL that owns no blocks, so nothing is lost when its fields, index
  // included, are replaced.
  target.index = 3;
  target.dataType = SM_TYPE_REAL;
  target.value.r = 2.5f;
  ASSERT_EQ(SmSymbReplace(&a.cell, &target), 0);
  EXPECT_EQ(target.index, 12);
  EXPECT_EQ(target.dataType, SM_TYPE_STRING);
  EXPECT_EQ(std::memcmp(target.value.p, "ab\0\0cde\0", 8), 0);
  freeCopy(target);

  SmValue number;
  SmSymbInit(&number);
  number.storageClass = SM_CLASS_LOCAL;
  number.dataType = SM_TYPE_INTEGER;
  number.value.i = -41;
  SmValue* made = nullptr;
  ASSERT_EQ(SmSymbNewCopy(&number, &made), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->dataType, SM_TYPE_INTEGER);
  EXPECT_EQ(made->value.i, -41);
  EXPECT_EQ(made->bounds, nullptr);
  EXPECT_EQ(made->name, nullptr);
  // The cell itself was allocated by the copy and now belongs to the caller. An INTEGER without
  // name or bounds has no further blocks to free.
  MEM_FREE(MEM_APPL_SM, made);
}

TEST_F(SmValCopyTest, CopyBoundsTempSharesDataButNotBounds) {
  StringArray a;
  SmValue copy;
  ASSERT_EQ(SmSymbCopyBoundsTemp(&a.cell, &copy), 0);
  EXPECT_EQ(copy.name, nullptr);
  EXPECT_EQ(copy.value.p, static_cast<void*>(a.data));
  ASSERT_NE(copy.bounds, a.bounds);
  // Changing the source's bounds shows that the copy has a record of its own: its upper bound is
  // still 1.
  a.bounds[2] = 9;
  EXPECT_EQ(copy.bounds[2], 1);
  EXPECT_EQ(copy.bounds[4], 5);
}

TEST_F(SmValCopyTest, MakeTempCopiesTheResolvedVirtualArray) {
  // REAL virtual array (2:4) reached through a global reference.
  std::int32_t bounds[9] = {SM_VIRTUAL_DIMS + 1, 2, 4, 0, 0, 0, 0, 0, 0};
  // Three values for the elements 2 to 4.
  const float values[3] = {1.5f, -2.0f, 8.25f};
  void* data = blockOf(values, sizeof values);
  char name[4] = "arr";
  SmValue array;
  SmSymbInit(&array);
  array.index = 4;
  array.name = name;
  array.storageClass = SM_CLASS_GLOBAL;
  array.dataType = SM_TYPE_REAL;
  array.flags = SM_FLAG_GUARDED | SM_FLAG_REFERENCED;
  array.bounds = bounds;
  array.value.p = data;
  SmValue ref;
  SmSymbInit(&ref);
  ref.storageClass = SM_CLASS_GLOBAL_REF;
  ref.value.ref = &array;
  SmValue temp;
  // The reference is followed first, so the copy takes the class and type of the array and not
  // those of ref.
  ASSERT_EQ(SmSymbMakeTemp(-1, &ref, &temp), 0);
  EXPECT_EQ(temp.index, -1);
  EXPECT_EQ(temp.name, nullptr);
  EXPECT_EQ(temp.storageClass, SM_CLASS_GLOBAL);
  EXPECT_EQ(temp.dataType, SM_TYPE_REAL);
  // The guard flag is not carried over to the new block, and the temporary mark is added.
  EXPECT_EQ(temp.flags, SM_FLAG_REFERENCED | SM_FLAG_TEMP_COPY);
  ASSERT_NE(temp.bounds, bounds);
  // The copy gets a plain record: SM_VIRTUAL_DIMS + 1 in the source becomes just 1, with the
  // bounds 2 and 4 unchanged.
  EXPECT_EQ(temp.bounds[0], 1);
  EXPECT_EQ(temp.bounds[1], 2);
  EXPECT_EQ(temp.bounds[2], 4);
  ASSERT_NE(temp.value.p, data);
  EXPECT_EQ(std::memcmp(temp.value.p, values, sizeof values), 0);
  // The source block can go first because the copy's data lies in another block.
  MEM_FREE(MEM_APPL_SM, data);
  // The copy's blocks belong to the global temporaries list.
  SmExeTempFreeGlobal();
}

TEST_F(SmValCopyTest, MakeTempKeepsAnUnevaluatedExpression) {
  SmValue lazy;
  SmSymbInit(&lazy);
  lazy.storageClass = SM_CLASS_GLOBAL;
  lazy.dataType = SM_TYPE_INTEGER | SM_TYPE_UNEVALUATED;
  // Four zero bytes come before the expression text.
  char expression[12] =
      "\0\0\0\0"
      "1+2";
  lazy.value.p = expression;
  SmValue temp;
  ASSERT_EQ(SmSymbMakeTemp(-1, &lazy, &temp), 0);
  EXPECT_EQ(temp.dataType, SM_TYPE_INTEGER | SM_TYPE_UNEVALUATED);
  EXPECT_EQ(temp.value.p, static_cast<void*>(expression));
  EXPECT_EQ(temp.flags, SM_FLAG_TEMP_COPY);  // the shared block is never freed through the copy
  EXPECT_EQ(temp.bounds, nullptr);

  SmValue number;
  SmSymbInit(&number);
  number.storageClass = SM_CLASS_LOCAL;
  number.dataType = SM_TYPE_REAL;
  number.value.r = 0.75f;
  ASSERT_EQ(SmSymbMakeTemp(0, &number, &temp), 0);
  EXPECT_EQ(temp.storageClass, SM_CLASS_LOCAL);
  EXPECT_EQ(temp.value.r, 0.75f);
  // A REAL lies in the cell itself, so no block is shared and the temporary mark is not needed.
  EXPECT_EQ(temp.flags, 0);
}

}  // namespace

namespace {

TEST_F(SmValCopyTest, CopiesTooLargeForMemoryStopWithTheirStatus) {
  // 200 million STRING[999] elements: more bytes than one block may hold.
  std::int32_t bounds[3] = {1, 1, 200000000};
  char name[5] = "huge";
  SmValue big;
  SmSymbInit(&big);
  big.storageClass = SM_CLASS_GLOBAL;
  big.dataType = SM_TYPE_STRING;
  big.maxLen = 999;
  big.name = name;
  big.bounds = bounds;
  // Only five bytes stand behind this pointer, so the copy has to be refused on its size,
  // 200000000 x 1000 bytes, before any data is read.
  big.value.p = name;
  SmValue target;
  SmSymbInit(&target);
  target.value.i = 77;
  SmMsgFirstClear();
  EXPECT_EQ(SmSymbDuplicate(&big, &target), 7000065);
  EXPECT_EQ(SmMsgFirstCode(), 7000065);
  EXPECT_EQ(target.value.i, 77);  // the destination is left as it was
  EXPECT_EQ(target.name, nullptr);
  // Starts as a valid pointer, so the null found afterwards was written by the failing call.
  SmValue* made = &target;
  EXPECT_EQ(SmSymbNewCopy(&big, &made), 7000065);
  EXPECT_EQ(made, nullptr);
  // Cleared again so that the code checked next comes from SmSymbMakeTemp and not from the calls
  // above.
  SmMsgFirstClear();
  EXPECT_EQ(SmSymbMakeTemp(-1, &big, &target), 7000065);
  EXPECT_EQ(SmMsgFirstCode(), 7000065);
  EXPECT_EQ(target.value.i, 77);
}

}  // namespace
