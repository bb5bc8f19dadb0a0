// Extent reads of value cells through references, and function names
// resolved for loaded libraries.
#include "sm/interface/smsymbextent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sm/interface/smblt.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"

namespace {

// Builds value cells by hand and reads their extents through references, then resolves function
// names against the built-ins. A reference made here only points at its target, so the target must
// outlive it. Names that are not found go to the callback, which leaves them in the shared string
// reported.
SmValue smRefTo(SmValue* target) {
  SmValue r;
  SmSymbInit(&r);
  r.storageClass = SM_CLASS_GLOBAL_REF;
  r.value.ref = target;
  return r;
}

TEST(SmSymbExtent, BoundsLengthAndSizeOfTheResolvedCell) {
  // One dimension running from 1 to 4: the count comes first, then a low and high bound.
  std::int32_t bounds[3] = {1, 1, 4};
  std::int32_t data[4] = {};
  SmValue array;
  SmSymbInit(&array);
  array.storageClass = SM_CLASS_ELEMENT;
  array.dataType = SM_TYPE_INTEGER;
  array.bounds = bounds;
  array.value.p = data;
  SmValue ref = smRefTo(&array);
  EXPECT_EQ(SmSymbGetBounds(&ref), bounds);
  // The size of one INTEGER, not the 16 bytes of data.
  EXPECT_EQ(SmSymbStorageSize(&ref), 4);

  char text[] = "abc";
  SmValue str;
  SmSymbInit(&str);
  str.storageClass = SM_CLASS_TEMPORARY;
  str.dataType = SM_TYPE_STRING;
  str.maxLen = 16;
  str.value.p = text;
  SmValue strRef = smRefTo(&str);
  EXPECT_EQ(SmSymbGetMaxLen(&strRef), 16);
  // 16 characters and the terminator.
  EXPECT_EQ(SmSymbStorageSize(&strRef), 17);
  EXPECT_EQ(SmSymbGetBounds(&strRef), nullptr);

  SmValue none;
  SmSymbInit(&none);
  EXPECT_EQ(SmSymbStorageSize(&none), 0);
  EXPECT_EQ(SmSymbGetBounds(nullptr), nullptr);
  EXPECT_EQ(SmSymbGetMaxLen(nullptr), 0);
}

std::string reported;
void recordName(const char* name) { reported = name; }

TEST(SmSymbExtent, FunctionNamesResolveInTheirBuffer) {
  SmInit();
  char name[80];
  std::string padded = "str_length";
  padded.resize(80, ' ');
  // std::string::copy writes no terminator, so the buffer holds the 10 letters and 70 blanks and
  // nothing marks its end.
  padded.copy(name, 80);
  reported.clear();
  ASSERT_NE(SmBltFind("str_length"), nullptr);
  EXPECT_EQ(SmResolveFunctionName(name, recordName), 0);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(SmResolveFunctionName("no_such_function_here", recordName), 1);
  EXPECT_EQ(reported, "no_such_function_here");
  // The callback may be null; the status is the same.
  EXPECT_EQ(SmResolveFunctionName("no_such_function_here", nullptr), 1);
}

}  // namespace
