// Runtime library: text buffer, value text, line folding, the format
// interpreters, assignment from text, back-quote expansion, virtual
// arrays and host calls of script functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smdynstr.h"
#include "sm/misc/smexpand.h"
#include "sm/misc/smio.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

// The cell only points at the caller's integers and owns nothing, so data and bounds must outlive
// it. Whatever the library assigns through the cell lands in the caller's variable, which the
// assignment tests read back. Null bounds make it a scalar.
SmValue smInt(std::int32_t* data, std::int32_t* bounds = nullptr) {
  SmValue c;
  SmSymbInit(&c);
  c.storageClass = SM_CLASS_ELEMENT;
  c.dataType = SM_TYPE_INTEGER;
  c.bounds = bounds;
  c.value.p = data;
  return c;
}

// The number sits in the cell itself, so no outside storage has to stay alive.
SmValue smReal(float v) {
  SmValue c;
  SmSymbInit(&c);
  c.storageClass = SM_CLASS_TEMPORARY;
  c.dataType = SM_TYPE_REAL;
  c.value.r = v;
  return c;
}

// The text is not copied: the cell borrows the caller's pointer, so the string must outlive the
// cell, and since the const is cast away it must not be written through. The default maxLen leaves
// out the NUL.
SmValue smText(const char* text, int maxLen = -1) {
  SmValue c;
  SmSymbInit(&c);
  c.storageClass = SM_CLASS_TEMPORARY;
  c.dataType = SM_TYPE_STRING;
  c.maxLen = maxLen < 0 ? static_cast<int>(std::strlen(text)) : maxLen;
  c.value.p = const_cast<char*>(text);
  return c;
}

// Mode 0 gives the literal form, mode 1 the form used for writing. The text is copied out before
// the buffer is released, and a buffer that never got storage reads as an empty string.
std::string smTextOf(SmValue* value, int mode) {
  SmDynStr b;
  SmDynStrClear(&b);
  SmValueToText(value, mode, &b);
  std::string s = b.data ? b.data : "";
  SmDynStrRelease(&b);
  return s;
}

TEST(SmDynStr, GrowsInStepsOf256) {
  // Capacity grows once the characters plus the NUL reach it: 254 + 1 = 255 stays in 256, while
  // 255 + 1 = 256 already takes the next step to 512.
  const struct {
    int count;
    int capacity;
  } cases[] = {{300, 512}, {254, 256}, {255, 512}};
  for (const auto& c : cases) {
    SmDynStr b;
    SmDynStrClear(&b);
    const std::string text(static_cast<size_t>(c.count), 'x');
    SmDynStrAppend(&b, text.c_str());
    EXPECT_EQ(b.capacity, c.capacity) << c.count;
    EXPECT_EQ(b.length, c.count);
    SmDynStrRelease(&b);
  }
}

// Text stays in the lent room while it and its NUL fit, then moves whole
// to storage of the buffer's own; the room is never written past its end.
TEST(SmDynStr, LentRoomHoldsTextUntilItOutgrowsIt) {
  for (int run = 0; run < 2; ++run) {
    // Only 8 of the 10 bytes are lent, so the '#' behind them shows whether a write ran past the
    // lent size.
    char room[10];
    std::memset(room, '#', sizeof room);
    SmDynStr b;
    SmDynStrLend(&b, room, 8);
    EXPECT_EQ(b.data, room);
    EXPECT_EQ(b.length, 0);
    SmDynStrAppend(&b, "abc");
    SmDynStrAppend(&b, "defg");  // seven characters and the NUL fill the room
    EXPECT_EQ(b.data, room);
    EXPECT_STREQ(b.data, "abcdefg");
    // The eighth character needs nine bytes with its NUL, one more than was lent, so the text
    // moves to storage of its own with the usual first step of 256.
    SmDynStrAppend(&b, "h");
    EXPECT_NE(b.data, room);
    EXPECT_STREQ(b.data, "abcdefgh");
    EXPECT_EQ(b.capacity, 256);
    EXPECT_EQ(room[8], '#');
    const std::string tail(300, 'z');
    SmDynStrAppend(&b, tail.c_str());
    EXPECT_EQ(std::string(b.data), "abcdefgh" + tail);
    SmDynStrShrink(&b);
    // Shrinking cuts the storage to the exact need: 8 + 300 characters and the NUL make 309.
    EXPECT_EQ(b.capacity, 309);
    SmDynStrRelease(&b);
    EXPECT_EQ(b.data, nullptr);
    // Released while still in the room: nothing to free.
    SmDynStrLend(&b, room, 8);
    SmDynStrAppend(&b, "xy");
    // Shrinking must leave a lent room alone, since it is a stack array here and cannot be
    // reallocated.
    SmDynStrShrink(&b);
    EXPECT_EQ(b.data, room);
    EXPECT_STREQ(room, "xy");
    SmDynStrRelease(&b);
    EXPECT_EQ(b.data, nullptr);
  }
}

TEST(SmValueText, WriteAndLiteralForms) {
  std::int32_t grid[4] = {1, 2, 3, 4};
  // Bounds hold the number of dimensions, then a lower and an upper bound for each: here two
  // dimensions, both 1 to 2. The last index runs fastest, so the literal form groups 1, 2 and then
  // 3, 4.
  std::int32_t bounds[5] = {2, 1, 2, 1, 2};
  SmValue g = smInt(grid, bounds);
  EXPECT_EQ(smTextOf(&g, 0), "[[1, 2][3, 4]]");
  EXPECT_EQ(smTextOf(&g, 1), "1 2 3 4");
  // The literal form doubles inner quotes and drops the line break; the written form drops both
  // the quotes and the line break.
  SmValue quoted = smText("say \"x\"\nok");
  EXPECT_EQ(smTextOf(&quoted, 0), "\"say \"\"x\"\"ok\"");
  EXPECT_EQ(smTextOf(&quoted, 1), "say xok");
  SmValue hundred = smReal(100.0f), big = smReal(1.5e20f);
  EXPECT_EQ(smTextOf(&hundred, 1), "100.");
  EXPECT_EQ(smTextOf(&big, 1).find('.'), 1u);  // 1.5E+20: no point added
  // The virtual mark with no dimension count added to it stands for a virtual array without
  // storage, which is why a null data pointer is valid here.
  std::int32_t virtualBounds[9] = {SM_VIRTUAL_DIMS};
  SmValue empty = smInt(nullptr, virtualBounds);
  EXPECT_EQ(smTextOf(&empty, 0), "[\"empty\"]");
  EXPECT_EQ(smTextOf(&empty, 1), "");
}

TEST(SmValueText, DeclarationText) {
  float data[15] = {};
  // Dimensions 0 to 4 and 1 to 3 give 5 * 3 = 15 elements, the size of data. In the declaration a
  // lower bound of 1 is left out, so the second one reads 3 and not 1:3.
  std::int32_t bounds[5] = {2, 0, 4, 1, 3};
  SmValue x = smReal(0.0f);
  x.storageClass = SM_CLASS_ELEMENT;
  x.bounds = bounds;
  x.value.p = data;
  SmDynStr b;
  SmDynStrClear(&b);
  SmValueDeclText(&x, "x", &b);
  EXPECT_STREQ(b.data, "REAL x(0:4,3)");
  SmDynStrRelease(&b);
}

// The fold callback gets nothing but the line, so its destination is passed through this global.
// It must be set before folding, as the callback does not check for null.
std::vector<std::string>* smFolded = nullptr;
void smFoldCapture(const char* line) { smFolded->push_back(line); }

// Every line but the last must end in the mark, and the mark's two characters may come on top of
// the width: 12 + 2 = 14 at most.
TEST(SmFold, LongLinesContinueWithAMark) {
  std::vector<std::string> lines;
  smFolded = &lines;
  SmFoldLine("abc, def, ghi, jkl, mno", 12, "", 0, smFoldCapture);
  ASSERT_GE(lines.size(), 2u);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(lines[i].size() - 2), " @") << lines[i];
    EXPECT_LE(lines[i].size(), 12u + 2u);
  }
  lines.clear();
  SmFoldLine("short", 5, "   ", 2, smFoldCapture);  // width 5 means 80
  EXPECT_EQ(lines, std::vector<std::string>{"short"});
  smFolded = nullptr;
}

std::vector<std::string>* smFormatLines = nullptr;
void smFormatCapture(const char* line) { smFormatLines->push_back(line); }

// One format and the values it is applied to; edit picks the edit-descriptor interpreter instead
// of the printf one. The values may point into local variables of the test, so a case must not
// outlive them.
struct SmFormatCase {
  bool edit;
  std::string format;
  std::vector<SmValue> values;
  std::vector<std::string> lines;
  int code;  // message expected, 0 for none
};

// Printf lines come without a line break, edit lines end in one. A missing printf value prints as
// ? with a message, while an integer under %s prints **BAD** with none. A value that no edit
// descriptor can take gives a message and no line at all.
TEST(SmFormat, BothLanguages) {
  SmInit();
  std::int32_t three = 3, one = 1, two = 2, four = 4, five = 5;
  std::int32_t four4[4] = {1, 2, 3, 4};
  std::int32_t bounds4[3] = {1, 1, 4};
  // With five values 3I4 starts over after the third, which opens a second line. F5.2 cuts 123.456
  // to its five columns, giving 123.4. An array counts as its elements, so 2I3 spreads four of
  // them over two lines.
  const std::vector<SmFormatCase> cases = {
      {false, "x=%d, y=%5.2f", {smInt(&three), smReal(2.5f)}, {"x=3, y= 2.50"}, 0},
      {false, "x=%d, y=%5.2f", {smInt(&three)}, {"x=3, y=?"}, 7000017},
      {false, "%s|\\t%d|100%%", {smInt(&one), smInt(&two)}, {"**BAD**|\t2|100%"}, 0},
      {false, "%g", {smReal(2.0f)}, {"2."}, 0},
      {true, "3I4", {smInt(&one), smInt(&two), smInt(&three)}, {"   1   2   3\n"}, 0},
      {true,
       "3I4",
       {smInt(&one), smInt(&two), smInt(&three), smInt(&four), smInt(&five)},
       {"   1   2   3\n", "   4   5\n"},
       0},
      {true, "F5.2", {smReal(123.456f)}, {"123.4\n"}, 0},
      {true, "'it''s', /, I2", {smInt(&one)}, {"it's\n", " 1\n"}, 0},
      {true, "'only'", {smInt(&one)}, {}, 7000016},
      {true, "2I3", {smInt(four4, bounds4)}, {"  1  2\n", "  3  4\n"}, 0},
  };
  for (const SmFormatCase& c : cases) {
    // Both interpreters take the format as cell 0 and the values after it, and the count passed
    // includes the format.
    std::vector<SmValue> cells;
    cells.push_back(smText(c.format.c_str()));
    for (const SmValue& v : c.values) cells.push_back(v);
    std::vector<std::string> lines;
    smFormatLines = &lines;
    // The last code stays until it is cleared, so without this a case expecting 0 would see the
    // code of the case before.
    SmMsgLastClear();
    if (c.edit)
      SmIoFormatEdit(static_cast<int>(cells.size()), cells.data(), nullptr, 80, smFormatCapture);
    else
      SmIoFormatPrintf(static_cast<int>(cells.size()), cells.data(), nullptr, 80, smFormatCapture);
    smFormatLines = nullptr;
    EXPECT_EQ(lines, c.lines) << c.format;
    EXPECT_EQ(SmMsgLastCode(), c.code) << c.format;
    // Ends an abort that an error case may have left pending, so that the next case starts clear
    // of it.
    SmAbortEnd();
  }
}

// With a target area the text goes there and no line callback is needed. The size counts the NUL,
// so 8 bytes take seven of the ten characters.
TEST(SmFormat, TargetIsFilledUpToItsCapacity) {
  char area[8];
  SmValue cells[2] = {smText("%s"), smText("abcdefghij")};
  SmIoFormatPrintf(2, cells, area, sizeof area, nullptr);
  EXPECT_STREQ(area, "abcdefg");
}

// The values are the whole array after the assignment, including elements the text does not
// mention.
struct SmAssignCase {
  const char* text;
  std::vector<std::int32_t> values;
  bool error;
};

TEST(SmAssignText, IntegerArraysAndErrors) {
  SmInit();
  const SmAssignCase cases[] = {
      {"1, 2 ,3", {1, 2, 3, 0, 0}, false},
      {"[1 2 3 4 5 6]", {1, 2, 3, 4, 5}, true},
      {"0x1F", {31, 0, 0, 0, 0}, false},
      {"-0x1F", {0, 0, 0, 0, 0}, true},
  };
  for (const SmAssignCase& c : cases) {
    // Starting from 9 shows which elements are written: those the text gives no value for become
    // 0. Six values for five elements store the first five and still report the error, and the
    // refused -0x1F leaves all zeros.
    std::int32_t data[5] = {9, 9, 9, 9, 9};
    std::int32_t bounds[3] = {1, 1, 5};
    SmValue target = smInt(data, bounds);
    SmMsgLastClear();
    SmAssignFromText(&target, c.text);
    EXPECT_EQ(std::vector<std::int32_t>(data, data + 5), c.values) << c.text;
    EXPECT_EQ(SmMsgLastCode() == 7000006, c.error) << c.text;
    SmAbortEnd();
  }
}

TEST(SmAssignText, LogicalsAndReals) {
  SmInit();
  std::int32_t flag = 0;
  // The helper builds an integer cell; changing its type afterwards makes the same storage a
  // logical.
  SmValue logical = smInt(&flag);
  logical.dataType = SM_TYPE_LOGICAL;
  SmAssignFromText(&logical, "t");
  EXPECT_EQ(flag, 1);
  SmMsgLastClear();
  // The refused word must leave the 1 stored by the assignment before it.
  SmAssignFromText(&logical, "Yes");
  EXPECT_EQ(SmMsgLastCode(), 7000006);
  EXPECT_EQ(flag, 1);
  float r = 4.0f;
  SmValue real = smInt(reinterpret_cast<std::int32_t*>(&r));
  real.dataType = SM_TYPE_REAL;
  SmMsgLastClear();
  // An exponent without digits is refused as a whole: the leading 1.5 is not stored and r keeps
  // 4.0. Blanks around a valid number, as in the next assignment, are accepted.
  SmAssignFromText(&real, "1.5e");
  EXPECT_EQ(SmMsgLastCode(), 7000006);
  EXPECT_EQ(r, 4.0f);
  SmAssignFromText(&real, " -2.25 ");
  EXPECT_EQ(r, -2.25f);
  SmAbortEnd();
}

TEST(SmExpand, BackQuotesAreReplacedByValues) {
  SmInit();
  // A doubled back quote stands for one plain back quote. Each quoted expression is evaluated and
  // put in as its written form, so the real 4.0 appears as "4.". A back quote left open makes the
  // whole expansion fail.
  const struct {
    const char* text;
    const char* expanded;  // null: the expansion fails
  } cases[] = {
      {"x = `1+2`", "x = 3"},
      {"a``b", "a`b"},
      {"`'p' // 'q'` and `2.0 * 2`", "pq and 4."},
      {"open `1", nullptr},
  };
  for (const auto& c : cases) {
    char* out = SmExpandDynamic(c.text);
    if (c.expanded) {
      ASSERT_NE(out, nullptr) << c.text;
      EXPECT_STREQ(out, c.expanded);
    } else {
      EXPECT_EQ(out, nullptr) << c.text;
    }
    SmDynStrFree(out);
  }
  SmValue result;
  // The back quotes are replaced before the text is evaluated: 3 * 4 becomes 12, and 12 + 1 gives
  // 13.
  SmExecText("`3 * 4` + 1", &result);
  EXPECT_EQ(result.dataType, SM_TYPE_INTEGER);
  EXPECT_EQ(result.value.i, 13);
  SmSymbFree(&result);
}

TEST(SmVirtual, ArraysGetAndKeepTheirStorage) {
  std::int32_t bounds[9] = {SM_VIRTUAL_DIMS};
  SmValue v;
  SmSymbInit(&v);
  v.storageClass = SM_CLASS_GLOBAL;
  v.dataType = SM_TYPE_INTEGER;
  v.bounds = bounds;
  // A lower bound above the upper one is refused; the call after next shows that five dimensions
  // are refused with the same code.
  const int bad[2] = {5, 4};
  EXPECT_EQ(SmVirtualAllocate(&v, 1, bad), 7000129);
  const int ok[2] = {1, 3};
  EXPECT_EQ(SmVirtualAllocate(&v, 5, ok), 7000129);
  ASSERT_EQ(SmVirtualAllocate(&v, 1, ok), 0);
  EXPECT_EQ(SmBltArrayCount(&v), 3);
  for (int i = 0; i < 3; ++i) static_cast<std::int32_t*>(v.value.p)[i] = i + 7;
  const int grown[2] = {1, 5};
  // Growing from 1:3 to 1:5 keeps 7, 8, 9 and sets the two new elements to 0. The data pointer is
  // fetched only afterwards, because reallocation may move the storage.
  ASSERT_EQ(SmVirtualArrayReallocate(&v, 1, grown), 0);
  const std::int32_t* data = static_cast<std::int32_t*>(v.value.p);
  EXPECT_EQ(std::vector<std::int32_t>(data, data + 5), (std::vector<std::int32_t>{7, 8, 9, 0, 0}));
  EXPECT_EQ(SmVirtualFree(&v, 1), 0);
  EXPECT_EQ(v.value.p, nullptr);
  // Without the virtual mark in its first entry the array has fixed bounds and cannot be
  // allocated, which has a code of its own.
  std::int32_t plain[3] = {1, 1, 3};
  SmValue fixed = smInt(nullptr, plain);
  EXPECT_EQ(SmVirtualAllocate(&fixed, 1, ok), 7000130);
}

TEST(SmVirtual, StringsKeepTheirTextOnReallocation) {
  SmValue s;
  SmSymbInit(&s);
  s.storageClass = SM_CLASS_GLOBAL;
  s.dataType = SM_TYPE_STRING;
  s.flags = SM_FLAG_VIRTUAL_STRING;
  ASSERT_EQ(SmVirtStrAllocate(&s, 10), 0);
  std::strcpy(static_cast<char*>(s.value.p), "keep me");
  ASSERT_EQ(SmVirtStrReallocate(&s, 20), 0);
  EXPECT_STREQ(static_cast<char*>(s.value.p), "keep me");
  EXPECT_EQ(s.maxLen, 20);
  // Allocating again, unlike reallocating, discards the text even when the size stays the same.
  ASSERT_EQ(SmVirtStrAllocate(&s, 20), 0);
  EXPECT_STREQ(static_cast<char*>(s.value.p), "");
  EXPECT_EQ(SmVirtStrFree(&s, 1), 0);
}

// Answers -999 when the result is not an integer, which includes an expression that gives no
// value, so no test should expect that number. The value is read before the cell is freed.
int smRuntimeInt(const char* expression) {
  SmValue result;
  SmSymbInit(&result);
  SmExecString(expression, &result);
  const int value = (result.dataType & SM_TYPE_MASK) == SM_TYPE_INTEGER ? result.value.i : -999;
  SmSymbFree(&result);
  return value;
}

// Host code makes global virtual variables that scripts read, and reads
// back copies of what scripts assigned.
TEST(SmVirtual, HostVariablesAreMadeAndReadBack) {
  SmInit();
  // Globals outlive a test, so leftovers of these names are removed before they are made anew.
  for (const char* name : {"hv_text", "hv_texts", "hv_ints", "hv_reals", "hv_flags"}) SmSymbDeleteGlobal(name);
  // A descriptor gives name, type number, number of dimensions, extents and data. The numbers used
  // here are 1 for one text, 2 for an array of texts, 3 integers, 4 reals and 5 logicals; 6 is
  // refused below with null.
  const SmVirtualPSymDesc text{"hv_text", 1, 0, nullptr, "hello"};
  SmValue* cell = SmVirtualPSymCreate(&text);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->storageClass, SM_CLASS_GLOBAL);
  EXPECT_EQ(smRuntimeInt("str_length(hv_text)"), 5);

  const int twoByTwo[2] = {2, 2};
  const char* const words[4] = {"a", "bcd", "ef", ""};
  const SmVirtualPSymDesc texts{"hv_texts", 2, 2, twoByTwo, words};
  SmValue* textCell = SmVirtualPSymCreate(&texts);
  ASSERT_NE(textCell, nullptr);
  // All elements share one maximum length, taken from the longest word, "bcd".
  EXPECT_EQ(textCell->maxLen, 3);
  // Row by row: the last index runs fastest.
  EXPECT_EQ(smRuntimeInt("str_length(hv_texts(1, 2))"), 3);
  EXPECT_EQ(smRuntimeInt("str_length(hv_texts(2, 1))"), 2);

  const int three[1] = {3};
  const std::int32_t ints[3] = {4, 5, 6};
  // The cast to a const reference allows taking the address of a temporary, which lives until the
  // whole statement ends and so through the call.
  ASSERT_NE(SmVirtualPSymCreate(&(const SmVirtualPSymDesc&)SmVirtualPSymDesc{"hv_ints", 3, 1, three, ints}), nullptr);
  EXPECT_EQ(smRuntimeInt("hv_ints(1) * 100 + hv_ints(3)"), 406);
  const float reals[3] = {0.5F, 1.5F, 2.5F};
  ASSERT_NE(SmVirtualPSymCreate(&(const SmVirtualPSymDesc&)SmVirtualPSymDesc{"hv_reals", 4, 1, three, reals}), nullptr);
  // smRuntimeInt reads integers only, so the real goes through an integer variable: 2.5 * 2.0 = 5.
  SmExecString("GLOBAL INTEGER hv_k; hv_k = hv_reals(3) * 2.0", nullptr);
  EXPECT_EQ(smRuntimeInt("hv_k"), 5);
  // A logical array has one dimension, over the first extent.
  const int twoByThree[2] = {2, 3};
  const std::int32_t flags[2] = {1, 0};
  SmValue* flagCell =
      SmVirtualPSymCreate(&(const SmVirtualPSymDesc&)SmVirtualPSymDesc{"hv_flags", 5, 2, twoByThree, flags});
  ASSERT_NE(flagCell, nullptr);
  EXPECT_EQ(SmBltArrayCount(flagCell), 2);
  // An allocated virtual array keeps the mark and adds its number of dimensions to it, here one
  // although the descriptor said two.
  EXPECT_EQ(flagCell->bounds[0], SM_VIRTUAL_DIMS + 1);
  EXPECT_EQ(SmVirtualPSymCreate(&(const SmVirtualPSymDesc&)SmVirtualPSymDesc{"hv_bad", 6, 0, nullptr, nullptr}),
            nullptr);

  // Read back after the script changed them.
  SmExecString("hv_ints(2) = 50; hv_texts(2, 1) = \"xyz\"", nullptr);
  int count = -1;
  void* copy = nullptr;
  // The request holds the addresses of count and copy, so the answers arrive in these locals, and
  // copy must be null when the call is made.
  SmVirtualPSymData ask{SmSymbFindGlobal("hv_ints"), 3, &count, &copy};
  ASSERT_EQ(SmVirtualPSymGetData(&ask), 0);
  ASSERT_EQ(count, 3);
  const std::int32_t* got = static_cast<std::int32_t*>(copy);
  EXPECT_EQ(std::vector<std::int32_t>(got, got + 3), (std::vector<std::int32_t>{4, 50, 6}));
  // A pointer that is not null is refused.
  EXPECT_EQ(SmVirtualPSymGetData(&ask), -1);
  SmVirtualPSymFreeData(&copy);
  EXPECT_EQ(copy, nullptr);

  SmVirtualPSymData askTexts{textCell, 2, &count, &copy};
  ASSERT_EQ(SmVirtualPSymGetData(&askTexts), 0);
  ASSERT_EQ(count, 4);
  char** list = static_cast<char**>(copy);
  EXPECT_EQ(std::vector<std::string>(list, list + 4), (std::vector<std::string>{"a", "bcd", "xyz", ""}));
  // An array of texts is a list of separate strings, so it has its own release call, which needs
  // the count.
  SmVirtualPSymFreeTexts(count, &list);
  EXPECT_EQ(list, nullptr);

  // The release above cleared list, not copy, which still holds the old address. Without this
  // reset the next request would be refused.
  copy = nullptr;
  SmVirtualPSymData askText{cell, 1, &count, &copy};
  ASSERT_EQ(SmVirtualPSymGetData(&askText), 0);
  // A single text has no dimensions and reports a count of 0, though its data is returned.
  EXPECT_EQ(count, 0);
  EXPECT_STREQ(static_cast<char*>(copy), "hello");
  SmVirtualPSymFreeData(&copy);

  // Typed pointers answer only for their own type.
  void* pointer = nullptr;
  EXPECT_NE(SmSymbGetLogicalPtr(flagCell, &count, &pointer), nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(static_cast<std::int32_t*>(pointer)[0], 1);
  // Asking for the wrong type returns null and also resets count and pointer, so values from the
  // call before cannot be mistaken for an answer.
  EXPECT_EQ(SmSymbGetWidgetPtr(flagCell, &count, &pointer), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(pointer, nullptr);
  // EXPECT_EQ takes pointer by reference, so the comparison sees the address that the call has
  // just stored in it.
  EXPECT_EQ(SmSymbGetRealPtr(SmSymbFindGlobal("hv_reals"), &count, &pointer), pointer);
  EXPECT_EQ(count, 3);
  for (const char* name : {"hv_text", "hv_texts", "hv_ints", "hv_reals", "hv_flags", "hv_k"}) SmSymbDeleteGlobal(name);
}

int smNotified = 0;
int smNotify() { return ++smNotified; }

// Each error message the interpreter ends tells the host's notification hook.
TEST(SmMessages, TheEndOfAnErrorMessageNotifiesTheHost) {
  SmInit();
  // Swallows the error texts this test provokes, so that only the notification is observed.
  UiTitledTextHook quiet = [](const char*, const char*) {};
  UiSetErrorHooks(quiet, quiet, nullptr);
  // An abort that an earlier run left pending is ended before the hook is watched.
  SmAbortEnd();
  UiPollHook old = UiSetNotifyHook(smNotify);
  smNotified = 0;
  // Ordinary output must not notify; only the call of an unknown name after it, which ends in an
  // error message, does.
  SmExecString("write_line(3)", nullptr);
  EXPECT_EQ(smNotified, 0);
  SmExecString("hv_nowhere(1)", nullptr);
  EXPECT_GE(smNotified, 1);
  UiSetErrorHooks(nullptr, nullptr, nullptr);
  UiSetNotifyHook(old);
}

TEST(SmCallScript, ByReferenceArgumentsSeeAssignments) {
  SmInit();
  SmExecString(
      "FUNCTION hostbump(n, s)\nINTEGER n\nSTRING s[VIRTUAL]\nn = n + 1\ns = \"assigned text\"\nRETURN n * 10\n"
      "END FUNCTION",
      nullptr);
  std::int32_t byRef = 4, byValue = 4, out = 0;
  SmValue text;
  SmSymbInit(&text);
  text.storageClass = SM_CLASS_GLOBAL;
  text.dataType = SM_TYPE_STRING;
  text.flags = SM_FLAG_VIRTUAL_STRING;
  // Room for one character is enough to start with: assigning the 13 characters of "assigned text"
  // in the script enlarges the string.
  ASSERT_EQ(SmVirtStrAllocate(&text, 1), 0);
  // Each entry starts with a pointer, a type number and a by-reference flag, and an entry with a
  // null pointer and type 0 ends the list. The text is passed as its cell, so the script's
  // assignment reaches it with the flag at 0.
  SmCallArg args[] = {{&byRef, 1, 1, 0, 0}, {&text, 6, 0, 0, 0}, {nullptr, 0, 0, 0, 0}};
  SmCallResult result{&out, 0};
  SmCallScript("hostbump", args, &result);
  EXPECT_EQ(byRef, 5);
  EXPECT_EQ(result.type, SM_TYPE_INTEGER);
  EXPECT_EQ(out, 50);
  EXPECT_STREQ(static_cast<char*>(text.value.p), "assigned text");
  // The same call with the flag off: the script still computes 4 + 1 = 5 and returns 50, but
  // byValue keeps its 4.
  args[0] = {&byValue, 1, 0, 0, 0};
  SmCallScript("hostbump", args, &result);
  EXPECT_EQ(byValue, 4);
  EXPECT_EQ(out, 50);
  // The cell is a local that no symbol table knows, so its string storage has to be given back
  // here.
  MEM_FREE(MEM_APPL_SM, text.value.p);
}

}  // namespace
