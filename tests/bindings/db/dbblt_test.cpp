// The wrapper scheme of the database built-ins (argument checks, fetches and
// results, through probe built-ins and through scripts) and the text
// conversions of the by-reference entries.
#include "bindings/common/dbblt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "tests/sm/smtestrun.h"

namespace {

// What the probe database function last received.
struct DbBltProbeSeen {
  int calls = 0;
  int ints[4] = {};
  float reals[4] = {};
  const void* pointers[4] = {};
  std::string text;
};
DbBltProbeSeen& dbBltProbe() {
  static DbBltProbeSeen seen;
  return seen;
}

int dbBltProbeScalars(int i, float r, int l) {
  DbBltProbeSeen& s = dbBltProbe();
  ++s.calls;
  s.ints[0] = i;
  s.reals[0] = r;
  s.ints[1] = l;
  return 42;
}
int dbBltProbePointers(const void* a, const void* b, const void* c, const void* d) {
  DbBltProbeSeen& s = dbBltProbe();
  ++s.calls;
  s.pointers[0] = a;
  s.pointers[1] = b;
  s.pointers[2] = c;
  s.pointers[3] = d;
  if (d) s.text = static_cast<const char*>(d);
  return 7;
}
int dbBltProbeText(const char* text, char* out) {
  DbBltProbeSeen& s = dbBltProbe();
  ++s.calls;
  s.text = text;
  std::strcpy(out, "a name longer than its variable");
  return 0;
}
int dbBltProbeStrings(char** names, int count) {
  DbBltProbeSeen& s = dbBltProbe();
  ++s.calls;
  s.pointers[0] = names;
  s.ints[0] = names ? static_cast<int>(names[1] - names[0]) : -1;
  s.ints[1] = names ? static_cast<int>(names[2] - names[1]) : -1;
  for (int k = 0; k < count && names; ++k) std::strcpy(names[k], "nm");
  return 0;
}
int dbBltProbeFill(int n, int* out) {
  ++dbBltProbe().calls;
  for (int k = 0; k < n; ++k) out[k] = k + 1;
  return 0;
}

DB_BLT_STATUS(dbBltProbeIRL, "i r l", dbBltProbeScalars(a.i(0), a.r(1), a.i(2)))
DB_BLT_STATUS(dbBltProbeArrays, "i[] r[] R[3] s", dbBltProbePointers(a.ia(0), a.ra(1), a.ra(2), a.s(3)))
DB_BLT_STATUS(dbBltProbeS32, "s S(32)", dbBltProbeText(a.s(0), a.S(1)))
DB_BLT_STATUS(dbBltProbeSOut, "s S", dbBltProbeText(a.s(0), a.S(1)))
DB_BLT_STATUS(dbBltProbeStringArray, "S[](32)", dbBltProbeStrings(a.sa(0), a.n(0)))
DB_BLT_STATUS(dbBltProbeFour, "i S[] l i", dbBltProbePointers(a.sa(1), nullptr, nullptr, nullptr))
DB_BLT_NONE(dbBltProbeNone, "i", dbBltProbeScalars(a.i(0), 0, 0))
DB_BLT_STATUS(dbBltProbeFillOut, "i I[]", dbBltProbeFill(a.i(0), a.ia(1, a.i(0))))

const DbBltRow kDbBltProbeRows[] = {
    {"probe_irl", dbBltProbeIRL},   {"probe_arrays", dbBltProbeArrays},       {"probe_s32", dbBltProbeS32},
    {"probe_sout", dbBltProbeSOut}, {"probe_strings", dbBltProbeStringArray}, {"probe_four", dbBltProbeFour},
    {"probe_none", dbBltProbeNone}, {"probe_fill", dbBltProbeFillOut},
};

const char* const kDbBltProbeGlobals[] = {"st", "n", "x", "ia", "ra", "r2", "rr", "s16", "s32", "sa", "sb", "out"};

class DbBltScheme : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    if (!SmBltFind("probe_irl")) DbBltRegisterRows(kDbBltProbeRows, static_cast<int>(std::size(kDbBltProbeRows)));
    clean();
  }
  void TearDown() override { clean(); }
  static void clean() {
    smtest::Clean({});
    for (const char* g : kDbBltProbeGlobals) SmSymbDeleteGlobal(g);
    SmMsgLastClear();
    dbBltProbe() = DbBltProbeSeen{};
  }
  // Runs the text; the lines written.
  static std::vector<std::string> run(const std::string& text) {
    SmMsgFirstClear();
    SmMsgLastClear();
    return smtest::Run("INTEGER st\n" + text);
  }
};

}  // namespace

// The letter conversions: a real truncates toward zero for i, an integer
// becomes a real for r, a logical becomes 1 or 0; the status is the result.
TEST_F(DbBltScheme, ScalarsAreConvertedByTheirLetters) {
  const struct {
    const char* text;
    int i;
    float r;
    int l;
  } cases[] = {
      {"write(probe_irl(2.9, 7, TRUE))", 2, 7.0f, 1},
      {"write(probe_irl(-2.9, 1.5, FALSE))", -2, 1.5f, 0},
  };
  for (const auto& c : cases) {
    clean();
    const std::vector<std::string> lines = run(c.text);
    ASSERT_EQ(dbBltProbe().calls, 1) << c.text;
    EXPECT_EQ(dbBltProbe().ints[0], c.i) << c.text;
    EXPECT_EQ(dbBltProbe().reals[0], c.r) << c.text;
    EXPECT_EQ(dbBltProbe().ints[1], c.l) << c.text;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "42");
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.text;
  }
}

// Each refused argument gives its code and the numbers of the table, and
// the database function is not called.
TEST_F(DbBltScheme, RefusedArgumentsReportAndCallNothing) {
  const struct {
    const char* text;
    int code;
    const char* numbers;
  } cases[] = {
      {"st = probe_irl(1, 2, TRUE, 4)", DB_BLT_MSG_COUNT, "3 , 4"},
      {"st = probe_irl(1, 2, 3)", DB_BLT_MSG_KIND, "3"},
      {"st = probe_irl(\"x\", 2, TRUE)", DB_BLT_MSG_KIND, "1"},
      {"INTEGER ia(2)\nst = probe_irl(ia, 2, TRUE)", DB_BLT_MSG_KIND, "1"},
      {"INTEGER ia(2)\nREAL rr(3)\nst = probe_arrays(ia, ia, rr, 5)", DB_BLT_MSG_KIND, "2"},
      {"INTEGER ia(2)\nREAL ra(2), rr(3)\nst = probe_arrays(ia, ra, rr, 5)", DB_BLT_MSG_KIND, "4"},
      {"REAL ra(2), rr(3)\nst = probe_arrays(3, ra, rr, \"s\")", DB_BLT_MSG_NOT_ARRAY, "1"},
      {"INTEGER ia(2)\nREAL ra(2), r2(2)\nst = probe_arrays(ia, ra, r2, \"s\")", DB_BLT_MSG_TOO_FEW, "3 , 3"},
      {"STRING s16[16]\nst = probe_s32(\"a\", s16)", DB_BLT_MSG_SHORT_STRING, "32 , 2"},
      {"STRING s32[32]\nst = probe_s32(\"a\", 5)", DB_BLT_MSG_KIND, "2"},
  };
  for (const auto& c : cases) {
    clean();
    run(c.text);
    EXPECT_EQ(dbBltProbe().calls, 0) << c.text;
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.text;
    EXPECT_NE(std::string(SmMsgFirstText()).find(c.numbers), std::string::npos) << c.text << " -> " << SmMsgFirstText();
  }
}

// Arrays hand on their first element's address; an empty array warns and
// hands on a null address, and the call goes ahead.
TEST_F(DbBltScheme, ArraysAndTheEmptyArray) {
  run("INTEGER ia(2)\nREAL ra(2), rr(3)\nwrite(probe_arrays(ia, ra, rr, \"s\"))");
  ASSERT_EQ(dbBltProbe().calls, 1);
  EXPECT_NE(dbBltProbe().pointers[0], nullptr);
  EXPECT_EQ(dbBltProbe().text, "s");
  clean();
  SmMsgSetWarnings(1);
  const std::vector<std::string> lines =
      run("INTEGER ia(VIRTUAL)\nREAL ra(2), rr(3)\nwrite(probe_arrays(ia, ra, rr, \"s\"))");
  SmMsgSetWarnings(0);
  ASSERT_EQ(dbBltProbe().calls, 1);
  EXPECT_EQ(dbBltProbe().pointers[0], nullptr);
  EXPECT_EQ(SmMsgLastCode(), DB_BLT_MSG_EMPTY_ARRAY);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "7");
}

// Output texts are cut to the declared length; a string array is handed on
// as element addresses one declared length plus one apart.
TEST_F(DbBltScheme, OutputTextsAndStringArrays) {
  std::vector<std::string> lines = run("STRING out[6]\nst = probe_sout(\"in\", out)\nwrite(\"[\" // out // \"]\")");
  ASSERT_EQ(dbBltProbe().calls, 1);
  EXPECT_EQ(dbBltProbe().text, "in");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "[a name]");
  clean();
  lines = run("STRING sa[32](3)\nst = probe_strings(sa)\nwrite(sa(3))");
  ASSERT_EQ(dbBltProbe().calls, 1);
  EXPECT_EQ(dbBltProbe().ints[0], 33);
  EXPECT_EQ(dbBltProbe().ints[1], 33);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "nm");
  clean();
  run("STRING sb[31](3)\nst = probe_strings(sb)");
  EXPECT_EQ(dbBltProbe().calls, 0);
  EXPECT_EQ(SmMsgFirstCode(), DB_BLT_MSG_SHORT_STRING);
}

// An output array shorter than the count keeps what fits: the database
// function writes into room of its own.
TEST_F(DbBltScheme, OutputArraysStayWithinTheScriptArray) {
  const std::vector<std::string> lines = run("INTEGER ia(2)\nst = probe_fill(5, ia)\nwrite(ia)");
  ASSERT_EQ(dbBltProbe().calls, 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "1 2");
  // A count beyond any room is refused before the call.
  clean();
  run("INTEGER ia(2)\nst = probe_fill(1000000000, ia)");
  EXPECT_EQ(dbBltProbe().calls, 0);
  EXPECT_EQ(SmMsgFirstCode(), 7000065);
}

// Calling a wrapper directly: a failing third argument leaves the result
// without a value and frees the pointer array of the second; a result of
// none leaves the result cell as it was.
TEST_F(DbBltScheme, ResultCellOnFailureAndForNone) {
  char text[3 * 9] = {};
  std::int32_t bounds[3] = {1, 1, 3};
  SmValue cells[4];
  for (SmValue& c : cells) SmSymbInit(&c);
  cells[0].dataType = SM_TYPE_INTEGER;
  cells[0].storageClass = SM_CLASS_TEMPORARY;
  cells[1].dataType = SM_TYPE_STRING;
  cells[1].storageClass = SM_CLASS_GLOBAL;
  cells[1].maxLen = 8;
  cells[1].bounds = bounds;
  cells[1].value.p = text;
  cells[2].dataType = SM_TYPE_INTEGER;  // not a logical
  cells[2].storageClass = SM_CLASS_TEMPORARY;
  cells[3].dataType = SM_TYPE_INTEGER;
  cells[3].storageClass = SM_CLASS_TEMPORARY;
  SmValue result;
  SmSymbInit(&result);
  SmBltFind("probe_four")(4, cells, &result);
  EXPECT_EQ(dbBltProbe().calls, 0);
  EXPECT_EQ(result.dataType, SM_TYPE_NONE);
  EXPECT_EQ(SmMsgLastCode(), DB_BLT_MSG_KIND);
  SmMsgSetExecAbort(0);
  SmBltFind("probe_none")(1, cells, &result);
  EXPECT_EQ(dbBltProbe().calls, 1);
  EXPECT_EQ(result.dataType, SM_TYPE_NONE);
}

// By-reference texts: trailing blanks dropped, leading blanks kept; output
// copied back blank-padded or cut to the caller's length.
TEST(DbRefTexts, InputAndOutputConversions) {
  const struct {
    const char* text;
    int length;
    const char* expected;
  } inputs[] = {
      {"ab  ", 4, "ab"}, {"    ", 4, ""}, {"", 0, ""}, {"  ab", 4, "  ab"}, {"abcdefgh", 3, "abc"},
  };
  for (const auto& c : inputs) {
    DbRefText t(c.text, c.length);
    EXPECT_STREQ(t.c_str(), c.expected) << c.text;
  }
  const struct {
    const char* written;
    int length;
    const char* expected;
  } outputs[] = {
      {"QUAD4", 8, "QUAD4   "},
      {"QUAD4", 3, "QUA"},
      {"", 4, "    "},
  };
  for (const auto& c : outputs) {
    char field[16];
    std::memset(field, '#', sizeof field);
    {
      DbRefTextOut out(field, c.length, false);
      std::strcpy(out.c_str(), c.written);
    }
    EXPECT_EQ(std::string(field, static_cast<std::size_t>(c.length)), c.expected) << c.written;
    EXPECT_EQ(field[c.length], '#');
  }
  char both[6] = {'a', 'b', ' ', ' ', ' ', '#'};
  {
    DbRefTextOut io(both, 5, true);
    EXPECT_STREQ(io.c_str(), "ab");
    std::strcat(io.c_str(), "cd");
  }
  EXPECT_EQ(std::string(both, 6), "abcd #");
  char untouched = '#';
  { DbRefTextOut none(&untouched, 0, false); }
  EXPECT_EQ(untouched, '#');
}
