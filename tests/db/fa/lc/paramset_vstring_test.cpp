// Reading a parameter-set entry's text into a script string value.
#include <cstring>
#include <string>

#include "db/fa/lc/dbparamset.h"
#include "sm/interface/smvalue.h"
#include "tests/db/fa/lc/lctest.h"
#include "utilities/memory/mem.h"

namespace {

// Reads the text of an entry into a script string whose memory the call sizes to fit. SetUp()
// builds two levels: arg_ is passed to the call and refers to global_, which owns the allocated
// buffer. The tests then inspect global_, since the result arrives there. A sizing can replace the
// buffer, so text() takes the pointer afresh each time and TearDown() frees the one held last.
class ParamSetVstringTest : public lctest::LcDbTest {
 protected:
  void SetUp() override {
    LcDbTest::SetUp();
    // A global virtual string, reached as a built-in's argument would be.
    SmSymbInit(&global_);
    global_.storageClass = SM_CLASS_GLOBAL;
    global_.dataType = SM_TYPE_STRING;
    global_.flags = SM_FLAG_VIRTUAL_STRING;
    global_.maxLen = 1;
    // maxLen counts the terminator, so one byte holds the empty string.
    global_.value.p = MEM_ALLOC(MEM_APPL_SM, 1);
    static_cast<char*>(global_.value.p)[0] = '\0';
    SmSymbInit(&arg_);
    arg_.storageClass = SM_CLASS_CALLER_REF;
    arg_.dataType = SM_TYPE_STRING;
    arg_.value.ref = &global_;
  }
  void TearDown() override {
    if (global_.value.p) MEM_FREE(MEM_APPL_SM, global_.value.p);
    LcDbTest::TearDown();
  }
  std::string text() const { return static_cast<const char*>(global_.value.p); }

  SmValue global_;
  SmValue arg_;
};

TEST_F(ParamSetVstringTest, EntriesOfEveryType) {
  struct Case {
    int type;
    double real;
    const char* text;
    int integer;
    float real_;
    const char* text_;
    int integer_;
    // Length of the text plus its terminator: the 16 characters of "Reader_JobT1.FEM" need 17, and
    // an entry without text needs 1.
    int maxLen_;
  } cases[] = {
      {1, 9.5, "ignored", 3, 0.0f, "", 3, 1},
      {2, 9.5, "TRUE", 3, 0.0f, "TRUE", -1, 5},
      {3, 0.1, "ignored", 3, static_cast<float>(0.1), "", -1, 1},
      {4, 9.5, "Reader_JobT1.FEM", 3, 0.0f, "Reader_JobT1.FEM", -1, 17},
      {4, 9.5, "", 3, 0.0f, "", -1, 1},
      {6, 2.5, "both", 4, 2.5f, "both", 4, 5},
      {9, 2.5, "other", 4, 0.0f, "other", -1, 6},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "V" + std::to_string(n++);
    ASSERT_EQ(DbCreateParamSetEntryF(7, name.c_str(), c.type, c.real, c.text, c.integer), 0);
    // Leave a text behind that a sizing must discard.
    ASSERT_EQ(SmVirtStrAllocate(&arg_, 8), 0);
    // Types 1 and 3 carry no text, so for them the old characters must give way to an empty
    // string; DbFGetParamSetEntry leaves its text buffer alone in that case.
    std::strcpy(static_cast<char*>(global_.value.p), "stale");
    int type = 0, integer = 123;
    float real = 77.0f;
    ASSERT_EQ(DbGetParamSetEntryVstring(7, name.c_str(), &type, &real, &arg_, &integer), 0) << name;
    EXPECT_EQ(type, c.type) << name;
    EXPECT_EQ(real, c.real_) << name;
    EXPECT_EQ(integer, c.integer_) << name;
    EXPECT_EQ(text(), c.text_) << name;
    EXPECT_EQ(global_.maxLen, c.maxLen_) << name;
  }
}

TEST_F(ParamSetVstringTest, MissingEntryGivesTypeMinusOne) {
  ASSERT_EQ(DbCreateParamSetEntryF(7, "PRESENT", 4, 0.0, "x", 0), 0);
  int type = 0, integer = 5;
  float real = 3.0f;
  // A missing entry resets the numbers as well, to -1 and 0, where the plain buffer form keeps the
  // caller's values.
  EXPECT_EQ(DbGetParamSetEntryVstring(7, "ABSENT", &type, &real, &arg_, &integer), DB_STS_PSET_ENTRY_NOT_FOUND);
  EXPECT_EQ(type, -1);
  EXPECT_EQ(integer, -1);
  EXPECT_EQ(real, 0.0f);
  EXPECT_EQ(global_.maxLen, 1);
  EXPECT_EQ(text(), "");
}

TEST_F(ParamSetVstringTest, RefusesValuesThatAreNotDefinedScalarStrings) {
  ASSERT_EQ(DbCreateParamSetEntryF(7, "S", 4, 0.0, "text", 0), 0);
  std::int32_t bounds[] = {1, 1, 2};
  struct Case {
    const char* what;
    std::uint8_t storageClass;
    std::uint8_t dataType;
    std::int32_t* bounds;
  } cases[] = {
      {"integer", SM_CLASS_GLOBAL, SM_TYPE_INTEGER, nullptr},
      {"array", SM_CLASS_GLOBAL, SM_TYPE_STRING, bounds},
      {"constant", SM_CLASS_CONSTANT, SM_TYPE_STRING, nullptr},
      {"temporary", SM_CLASS_TEMPORARY, SM_TYPE_STRING, nullptr},
  };
  for (const Case& c : cases) {
    // The target is altered and arg_ stays as it was, so a refusal shows that the call judges the
    // value behind the reference.
    global_.storageClass = c.storageClass;
    global_.dataType = c.dataType;
    global_.bounds = c.bounds;
    void* before = global_.value.p;
    int type = 9, integer = 9;
    float real = 9.0f;
    EXPECT_EQ(DbGetParamSetEntryVstring(7, "S", &type, &real, &arg_, &integer), DB_STS_PSET_NOT_VSTRING) << c.what;
    // Type 0 tells a refused value from a missing entry, which gives -1.
    EXPECT_EQ(type, 0) << c.what;
    EXPECT_EQ(integer, -1) << c.what;
    EXPECT_EQ(real, 0.0f) << c.what;
    // An unchanged pointer shows that the refusal came before any sizing.
    EXPECT_EQ(global_.value.p, before) << c.what;
  }
  global_.bounds = nullptr;
  int type = 9;
  // A null string value gets the same refusal, and the real and integer outputs may be null.
  EXPECT_EQ(DbGetParamSetEntryVstring(7, "S", &type, nullptr, nullptr, nullptr), DB_STS_PSET_NOT_VSTRING);
}

TEST_F(ParamSetVstringTest, FixedStringReturnsTheSizingStatus) {
  ASSERT_EQ(DbCreateParamSetEntryF(7, "S", 4, 0.0, "text", 0), 0);
  // Without the flag the value is still a scalar string, so it passes the first check and fails at
  // the sizing. By then the entry has been found, hence type 4 with the text still empty.
  global_.flags = 0;
  int type = 0;
  EXPECT_EQ(DbGetParamSetEntryVstring(7, "S", &type, nullptr, &arg_, nullptr), SM_STS_VSTR_NOT_VIRTUAL);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(text(), "");
}

}  // namespace
