// The transform built-ins called by name from scripts: the values each hands
// its service, in order, the status it stores, and the argument checks.
#include "bindings/sgm/sgmtransformblt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "tests/bindings/db/bindingtest.h"

namespace {

// What the recording services received, one text per call.
std::string& received() {
  // The text is built on the first call and lives for the whole run, so the recorders, the fixture
  // and the tests all share one string. It is returned by reference so that a test can clear it
  // between calls; without clearing, entries pile up across cases.
  static std::string text;
  return text;
}

// With %g a whole number prints without a decimal point and trailing zeros are dropped, so 90.0 is
// recorded as "90" and 0.25 as "0.25". The expected texts in the tables rely on that form.
std::string fmt(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
  return b;
}

// The bar is put only between entries, so a single call leaves its plain text. A service called
// twice by mistake would show as "x|x" and fail the exact comparison.
void note(std::string text) { received() += (received().empty() ? "" : "|") + text; }

const char* typeOf(const SmValue* cell) {
  if (!cell) return "none";
  // The mask strips whatever other bits the data type word carries, so the cases compare the bare
  // type alone.
  switch (cell->dataType & SM_TYPE_MASK) {
    case SM_TYPE_STRING:
      return "S";
    case SM_TYPE_INTEGER:
      return "I";
    case SM_TYPE_REAL:
      return "R";
    default:
      return "?";
  }
}

// The entries are matched to the table's fields by position, so their order must follow the
// struct's declaration. Each recorder returns its own status, 11 to 22, which ties the value a
// script stores to the one service that ran.
const SgmTransformServices kRecord = {
    [](const char* a, const char* b, const char* c, const char* d, int n, int f, const char* e, SmValue* out) {
      note(std::string("translate ") + a + "," + b + "," + c + "," + d + "," + std::to_string(n) + "," +
           std::to_string(f) + "," + e + "," + typeOf(out));
      return 11;
    },
    [](const char* a, const char* b, const char* c, float r, int f1, const char* d, int n, int f2, const char* e,
       SmValue* out) {
      note(std::string("v1 ") + a + "," + b + "," + c + "," + fmt(r) + "," + std::to_string(f1) + "," + d + "," +
           std::to_string(n) + "," + std::to_string(f2) + "," + e + "," + typeOf(out));
      return 12;
    },
    [](const char* a, const char* b, const char* c, float r1, float r2, const char* d, int n, int f, const char* e,
       SmValue* out) {
      note(std::string("rotate ") + a + "," + b + "," + c + "," + fmt(r1) + "," + fmt(r2) + "," + d + "," +
           std::to_string(n) + "," + std::to_string(f) + "," + e + "," + typeOf(out));
      return 13;
    },
    [](const char* a, const char* b, const float* v, const char* c, const char* d, int n, int f, const char* e,
       SmValue* out) {
      // The factor pointer is tested before it is read because an empty script array arrives as
      // null; the record then says "null" in place of three numbers.
      note(std::string("scale ") + a + "," + b + "," + (v ? fmt(v[0]) + ";" + fmt(v[1]) + ";" + fmt(v[2]) : "null") +
           "," + c + "," + d + "," + std::to_string(n) + "," + std::to_string(f) + "," + e + "," + typeOf(out));
      return 14;
    },
    [](const char* a, const char* b, const char* c, float r, int f1, int f2, const char* d, SmValue* out) {
      note(std::string("mirror ") + a + "," + b + "," + c + "," + fmt(r) + "," + std::to_string(f1) + "," +
           std::to_string(f2) + "," + d + "," + typeOf(out));
      return 15;
    },
    [](const char* a, const char* b, const char* c, const char* d, int f, const char* e, SmValue* out) {
      note(std::string("mcord ") + a + "," + b + "," + c + "," + d + "," + std::to_string(f) + "," + e + "," +
           typeOf(out));
      return 16;
    },
    [](const char* a, const char* b, const char* c, const char* d, const char* e, int f, const char* g, SmValue* out) {
      note(std::string("pivot ") + a + "," + b + "," + c + "," + d + "," + e + "," + std::to_string(f) + "," + g + "," +
           typeOf(out));
      return 17;
    },
    [](const char* const t[8], int f, const char* last, SmValue* out) {
      std::string s = "position ";
      // Each text is followed by a comma, so the flag can be appended directly: the texts 1 to 8
      // with flag 1 and last text 9 give "position 1,2,3,4,5,6,7,8,1,9,".
      for (int k = 0; k < 8; ++k) s += std::string(t[k]) + ",";
      note(s + std::to_string(f) + "," + last + "," + typeOf(out));
      return 18;
    },
    [](const char* const t[5], const float* m, int f, const char* last, SmValue* out) {
      std::string s = "mscale ";
      for (int k = 0; k < 5; ++k) s += std::string(t[k]) + ",";
      // Only the first and the ninth element are recorded. They are the two the script prologue
      // sets, 0.25 and 9, and reading the ninth shows that the whole array is reachable.
      note(s + fmt(m[0]) + ";" + fmt(m[8]) + "," + std::to_string(f) + "," + last + "," + typeOf(out));
      return 19;
    },
    [](const float* o, const float* m, const float* a, const float* b, const float* c, const float* d, float r,
       float* out) {
      // Writes something the test can check element by element: the sum of
      // the inputs' first elements, then the factor times the position.
      for (int k = 0; k < 16; ++k) out[k] = r * static_cast<float>(k);
      // This must follow the loop, which has just put r * 0 into the first element. The inputs are
      // read at different positions, up to m[8], so the sum depends on more than the start of each
      // array.
      out[0] = o[0] + m[8] + a[2] + b[0] + c[1] + d[2];
      note("calc " + fmt(r));
      return 20;
    },
    [](void*, int a, int b, int c, void*) {
      note("reorient " + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
      return 21;
    },
    [](const char* text, void*, int n, void*) {
      // The brackets make the end of the text visible, so a trailing blank left in by the
      // conversion would change the record.
      note(std::string("ids [") + text + "]," + std::to_string(n));
      return 22;
    },
};

const char* const kTransformGlobals[] = {"st", "out", "v3", "v9", "v8", "r16", "r12", "v0"};

class SgmTransformBlt : public ::testing::Test {
 protected:
  // The interpreter is initialised before the built-ins are registered and the recorders
  // installed. The record is cleared last because its string outlives each test and may still hold
  // the previous one's calls.
  void SetUp() override {
    SmInit();
    SgmBltTransformRegister();
    SgmBltTransformSetServices(&kRecord);
    received().clear();
  }
  void TearDown() override {
    // Passing null takes the recorders out again, so later tests in the same process do not call
    // them.
    SgmBltTransformSetServices(nullptr);
    bindingtest::cleanScript(kTransformGlobals);
  }
  // Runs one script behind a common prologue and returns what it wrote. Since st starts at -1, a
  // value no recorder returns, a script that writes -1 shows that no status was stored.
  static std::string run(const std::string& text) {
    return bindingtest::runScript(kTransformGlobals,
                                  "INTEGER st\nSTRING out[64]\nREAL v3(3), v9(9), v8(8), r16(16), r12(12)\n"
                                  "v3(1) = 1.5\nv3(2) = 2.5\nv3(3) = 3.5\nv9(1) = 0.25\nv9(9) = 9.0\nst = -1\n",
                                  text);
  }
};

TEST_F(SgmTransformBlt, RegistersTheTenNamesInOrderAndCaseBlind) {
  const char* const names[] = {"sgm_transform_translate", "sgm_transform_translate_v1", "sgm_transform_rotate",
                               "sgm_transform_scale",     "sgm_transform_mirror",       "sgm_transform_mcord",
                               "sgm_transform_pivot",     "sgm_transform_position",     "sgm_transform_mscale",
                               "sgm_u_calc_mscale_mat"};
  for (const char* n : names) {
    EXPECT_NE(SmBltFind(n), nullptr) << n;
    std::string upper = n;
    // Subtracting 32 turns an ASCII lower-case letter into its capital, 'a' (97) into 'A' (65);
    // underscores and digits stay as they are.
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    EXPECT_EQ(SmBltFind(upper.c_str()), SmBltFind(n)) << upper;
  }
  // Registering the table again reports each name as present.
  SmMsgFirstClear();
  // SetUp has already registered the rows, so this second pass meets names that exist. The message
  // state is cleared just before, so the code checked next can only come from here.
  SgmBltTransformRegisterRows();
  EXPECT_EQ(SmMsgFirstCode(), 7000138);
}

// Each built-in hands its values in order (reals converted, integers
// truncated toward zero, flags as 1 or 0, the last argument as the variable
// that holds the data) and stores the service's result as an integer.
TEST_F(SgmTransformBlt, EachBuiltinPassesItsValuesInOrderAndStoresTheStatus) {
  // The value -2.9 must arrive as -2, which tells truncation from rounding down to -3, and the
  // integer 4 is accepted where a real is wanted. The rotate case passes st itself as the last
  // argument, so its record ends in I, and st still ends up holding the status 13.
  const struct {
    const char* call;
    const char* received;
    const char* status;
  } cases[] = {
      {"sgm_transform_translate(\"a\", \"b\", \"c\", \"d\", 2.9, TRUE, \"e\", out)", "translate a,b,c,d,2,1,e,S", "11"},
      {"sgm_transform_translate_v1(\"a\", \"b\", \"c\", 4, FALSE, \"d\", -2.9, TRUE, \"e\", out)",
       "v1 a,b,c,4,0,d,-2,1,e,S", "12"},
      {"sgm_transform_rotate(\"a\", \"b\", \"c\", 90.0, 1.5, \"d\", 2.7, TRUE, \"e\", st)",
       "rotate a,b,c,90,1.5,d,2,1,e,I", "13"},
      {"sgm_transform_scale(\"a\", \"b\", v3, \"c\", \"d\", 3, FALSE, \"e\", out)", "scale a,b,1.5;2.5;3.5,c,d,3,0,e,S",
       "14"},
      {"sgm_transform_mirror(\"a\", \"b\", \"c\", 2, TRUE, FALSE, \"d\", out)", "mirror a,b,c,2,1,0,d,S", "15"},
      {"sgm_transform_mcord(\"a\", \"b\", \"c\", \"d\", TRUE, \"e\", out)", "mcord a,b,c,d,1,e,S", "16"},
      {"sgm_transform_pivot(\"a\", \"b\", \"c\", \"d\", \"e\", FALSE, \"f\", out)", "pivot a,b,c,d,e,0,f,S", "17"},
      {"sgm_transform_position(\"1\", \"2\", \"3\", \"4\", \"5\", \"6\", \"7\", \"8\", TRUE, \"9\", out)",
       "position 1,2,3,4,5,6,7,8,1,9,S", "18"},
      {"sgm_transform_mscale(\"a\", \"b\", \"c\", \"d\", \"e\", v9, TRUE, \"f\", out)", "mscale a,b,c,d,e,0.25;9,1,f,S",
       "19"},
  };
  for (const auto& c : cases) {
    received().clear();
    const std::string line = run(std::string("st = ") + c.call + "\nwrite(st)");
    EXPECT_EQ(SmMsgFirstCode(), 0) << c.call << ": " << SmMsgFirstText();
    EXPECT_EQ(received(), c.received) << c.call;
    EXPECT_EQ(line, c.status) << c.call;
  }
}

TEST_F(SgmTransformBlt, ScalingMatrixIsWrittenIntoTheOutputArray) {
  // Script arrays count from 1, so r16(1), r16(2) and r16(16) are the service's out[0], out[1] and
  // out[15].
  const std::string line =
      run("st = sgm_u_calc_mscale_mat(v3, v9, v3, v3, v3, v3, 2, r16)\n"
          "write(st, r16(1), r16(2), r16(16))");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  EXPECT_EQ(received(), "calc 2");
  // 1.5 + 9 + 3.5 + 1.5 + 2.5 + 3.5 = 21.5; then 2 * 1 and 2 * 15.
  EXPECT_EQ(line, "20 21.5 2. 30.") << line;
}

// The first failing argument is reported with its number; nothing is called
// and the result keeps its value.
TEST_F(SgmTransformBlt, ArgumentErrorsCallNothingAndLeaveTheResult) {
  // The third column is a piece of the message text. For size errors it holds the needed count and
  // the argument's number: "9 , 6" is nine elements for argument 6. For a missing argument it
  // holds the expected and the given count, "8 , 7". The last row has wrong types in arguments 1
  // and 7 and must report 1.
  const struct {
    const char* call;
    int code;
    const char* where;
  } cases[] = {
      {"sgm_transform_rotate(\"a\", \"b\", \"c\", 1.0, 1.0, \"d\", \"x\", TRUE, \"e\", out)", 7000019, "7"},
      {"sgm_transform_mscale(\"a\", \"b\", \"c\", \"d\", \"e\", v8, TRUE, \"f\", out)", 7000005, "9 , 6"},
      {"sgm_transform_mscale(\"a\", \"b\", \"c\", \"d\", \"e\", 1.0, TRUE, \"f\", out)", 7000075, "6"},
      {"sgm_transform_translate(\"a\", \"b\", \"c\", \"d\", 2, TRUE, \"e\")", 7000018, "8 , 7"},
      {"sgm_transform_mirror(\"a\", \"b\", \"c\", 2, 1, FALSE, \"d\", out)", 7000019, "5"},
      {"sgm_u_calc_mscale_mat(v3, v9, v3, v3, v3, v3, 2, r12)", 7000005, "16 , 8"},
      {"sgm_u_calc_mscale_mat(v3, v8, v3, v3, v3, v3, 2, r16)", 7000005, "9 , 2"},
      // A plain real array checks the type first, then the shape.
      {"sgm_transform_scale(\"a\", \"b\", 1, \"c\", \"d\", 3, FALSE, \"e\", out)", 7000019, "3"},
      {"sgm_transform_scale(\"a\", \"b\", 1.0, \"c\", \"d\", 3, FALSE, \"e\", out)", 7000075, "3"},
      {"sgm_transform_translate(1, \"b\", \"c\", \"d\", 2, TRUE, 5, out)", 7000019, "1"},
  };
  for (const auto& c : cases) {
    received().clear();
    const std::string line = run(std::string("st = ") + c.call + "\nwrite(st)");
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.call;
    EXPECT_NE(std::string(SmMsgFirstText()).find(c.where), std::string::npos) << c.call << ": " << SmMsgFirstText();
    EXPECT_EQ(received(), "") << c.call;
    EXPECT_EQ(line, "-1") << c.call;
  }
}

// A scale factor array given as a real array with no elements warns and the
// service receives no storage.
TEST_F(SgmTransformBlt, EmptyFactorArrayWarnsAndPassesNoStorage) {
  // Warnings are switched on only around this run and off again before the checks. The warning
  // does not stop the call: the service still runs and its status 14 is stored.
  SmMsgSetWarnings(1);
  const std::string line =
      run("REAL v0(VIRTUAL)\n"
          "st = sgm_transform_scale(\"a\", \"b\", v0, \"c\", \"d\", 3, FALSE, \"e\", out)\nwrite(st)");
  SmMsgSetWarnings(0);
  EXPECT_EQ(SmMsgLastCode(), 7000008) << SmMsgLastText();
  EXPECT_EQ(received(), "scale a,b,null,c,d,3,0,e,S");
  EXPECT_EQ(line, "14");
}

// Without installed services the unavailable-service stubs run: their line
// goes to the error stream and their result (its character count) is the
// status.
TEST_F(SgmTransformBlt, WithoutServicesTheStubIsCalled) {
  // Undoes the installation made in SetUp, so the call reaches the stub instead of a recorder.
  SgmBltTransformSetServices(nullptr);
  ::testing::internal::CaptureStderr();
  const std::string line = run("st = sgm_transform_mcord(\"a\", \"b\", \"c\", \"d\", TRUE, \"e\", out)\nwrite(st)");
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string expected = "invalid call to stub SgmTransformMcord !\n";
  EXPECT_NE(err.find(expected), std::string::npos) << err;
  // The count includes the closing newline: the line is 41 characters long, so the script writes
  // 41.
  EXPECT_EQ(line, std::to_string(expected.size()));
}

TEST_F(SgmTransformBlt, ByReferenceEntriesDereferenceAndConvertTheText) {
  const int a = 3, b = -4, c = 5, n = 7;
  EXPECT_EQ(SGM_U_SURFACE_REORIENT(nullptr, &a, &b, &c, nullptr), 21);
  const char text[] = "Surface 1:4   ";
  // The length 14 covers the eleven characters of "Surface 1:4" and three trailing blanks, without
  // the terminator. The service must receive the text without those blanks, and the count as the
  // value 7 instead of an address.
  EXPECT_EQ(SGM_TRANSFORM_GET_IDS(text, 14, nullptr, &n, nullptr), 22);
  EXPECT_EQ(received(), "reorient 3,-4,5|ids [Surface 1:4],7");
}

}  // namespace
