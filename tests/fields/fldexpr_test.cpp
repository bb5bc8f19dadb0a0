// Function and general fields: texts with the point's values written in,
// evaluated by the interpreter.
#include <gtest/gtest.h>

#include <string>

#include "fields/eval/fldexpr.h"
#include "results/DataRegister/drexpr.h"
#include "tests/fields/fieldtest_eval.h"

namespace {

using fldtest::FldSession;

class FldExprTest : public FldSession {
 protected:
  // Defaults to a scalar field; the type is given only where several components are needed.
  Def over(int v1, int v2 = 0, int v3 = 0, int type = 0) {
    Def d;
    d.type = type;
    d.ivar[0] = v1;
    d.ivar[1] = v2;
    d.ivar[2] = v3;
    return d;
  }
  // Returns void because the ASSERT macros leave the function by a plain return. The label and
  // value are set before update is called on the record.
  void addParam(int id, const char* label, double value) {
    KdbRef<Param> p;
    ASSERT_TRUE(Param::insert(p, id).isOk());
    ASSERT_TRUE(p->set_label(label).isOk());
    ASSERT_TRUE(p->set_defaultValue(value).isOk());
    ASSERT_TRUE(p.update().isOk());
  }
};

// ---- failures found before the interpreter runs ------------------------------------

TEST_F(FldExprTest, SkippedPointsAreNotEvaluated) {
  // An apostrophe marks a variable in the text. Evaluating 'X+1 would not give 0, so the zeros
  // show that the points were skipped, and no interpreter is needed.
  const int id = function("skip", over(FLD_VAR_X), "'X+1");
  std::vector<float> out;
  ASSERT_EQ(eval(id, 3, 1, {FLD_SKIP_MARKER, 1, 1, FLD_SKIP_MARKER, 2, 2}, &out), 0);
  EXPECT_EQ(out, (std::vector<float>{0, 0}));
}

TEST_F(FldExprTest, UnknownVariableAndOverlongExpression) {
  std::vector<float> out;
  const int unknown = function("unknown", over(FLD_VAR_X), "'Q+1");
  // The name is looked up while values are written into the text, so the failure comes before the
  // interpreter is involved.
  EXPECT_EQ(eval(unknown, 3, 1, {1, 2, 3}, &out), FLD_STS_UNKNOWN_VARIABLE);
  // 125 substitutions of 17 characters each exceed 2047.
  std::string text;
  // The limit applies to the text after substitution: the source has only 250 characters, but 125
  // * 17 = 2125.
  for (int i = 0; i < 125; ++i) text += "'X";
  const int longText = function("long", over(FLD_VAR_X), text.c_str());
  EXPECT_EQ(eval(longText, 3, 1, {1, 2, 3}, &out), FLD_STS_EXPRESSION);
  // Function fields evaluate one to three components.
  const int scalar = function("scalar", over(FLD_VAR_X), "'X");
  EXPECT_EQ(eval(scalar, 3, 4, {1, 2, 3}, &out), FLD_STS_BAD_COMPONENTS);
}

TEST_F(FldExprTest, GeneralFieldFailuresBeforeEvaluation) {
  const int codes[1] = {FLD_VAR_X};
  const float values[3] = {1, 0, 0};
  float r = 0;
  const int noTerms = general("none", over(FLD_VAR_X), {});
  EXPECT_EQ(GenFldEval(noTerms, 1, codes, 1, 3, values, &r), FLD_STS_EXPRESSION);
  // Term 0 is the one evaluated; a field that has only term 1 has nothing to start from.
  const int noMain = general("nomain", over(FLD_VAR_X), {{1, "5"}});
  EXPECT_EQ(GenFldEval(noMain, 1, codes, 1, 3, values, &r), FLD_STS_NO_SUCH_TERM);
  // The number before the underscore names the term, and there is no term 3.
  const int badRef = general("badref", over(FLD_VAR_X), {{0, "[3_b] + 1"}, {1, "5"}});
  EXPECT_EQ(GenFldEval(badRef, 1, codes, 1, 3, values, &r), FLD_STS_NO_SUCH_TERM);
  const int ok = general("ok", over(FLD_VAR_X), {{0, "1"}});
  // An unknown variable code gives the same status as a missing term, although term 0 exists here.
  const int badCode[1] = {99};
  EXPECT_EQ(GenFldEval(ok, 1, badCode, 1, 3, values, &r), FLD_STS_NO_SUCH_TERM);
}

// ---- through the interpreter ----------------------------------------------------------

TEST_F(FldExprTest, RealExpressions) {
  FLD_REQUIRE_INTERPRETER();
  float v = -1;
  EXPECT_EQ(DrEvalRealExpression("2*3+1", &v), 0);
  EXPECT_FLOAT_EQ(v, 7.0f);
  EXPECT_EQ(UtlEvalRealExpression("1.5*2", &v), 0);
  EXPECT_FLOAT_EQ(v, 3.0f);
  EXPECT_EQ(DrEvalRealExpression("\"text\"", &v), DR_STS_NOT_A_NUMBER);
  // The failure overwrites the 3 left by the call before with 0.
  EXPECT_EQ(v, 0.0f);
}

TEST_F(FldExprTest, ScalarFunctionField) {
  FLD_REQUIRE_INTERPRETER();
  const int id = function("lin", over(FLD_VAR_X), "2*'X+1");
  std::vector<float> out;
  // 2 * 3 + 1 = 7 and 2 * 0.5 + 1 = 2. The skipped third point gives 0 even when it stands among
  // evaluated ones.
  ASSERT_EQ(eval(id, 3, 1, {3, 0, 0, 0.5f, 9, 9, FLD_SKIP_MARKER, 0, 0}, &out), 0);
  EXPECT_FLOAT_EQ(out[0], 7.0f);
  EXPECT_FLOAT_EQ(out[1], 2.0f);
  EXPECT_FLOAT_EQ(out[2], 0.0f);
}

TEST_F(FldExprTest, VectorFunctionFieldAndNullText) {
  FLD_REQUIRE_INTERPRETER();
  // The lower-case 'y finds Y as well, so matching ignores case. The third text uses two
  // variables: 3 + 1 = 4.
  const int vec = function("vec", over(FLD_VAR_X, FLD_VAR_Y, FLD_VAR_Z, 1), "'X", "'y*2", "'Z+'X");
  std::vector<float> out;
  ASSERT_EQ(eval(vec, 3, 3, {1, 2, 3}, &out), 0);
  EXPECT_EQ(out, (std::vector<float>{1, 4, 4}));
  // Two components, the second without text: the null real.
  const int two = function("two", over(FLD_VAR_X, 0, 0, 10), "'X*3");
  ASSERT_EQ(eval(two, 3, 2, {2, 0, 0}, &out), 0);
  EXPECT_FLOAT_EQ(out[0], 6.0f);
  // The null real is a NaN and compares unequal even to itself, so it needs a test of its own
  // instead of an equality check.
  EXPECT_TRUE(fldtest::isNullReal(out[1]));
}

TEST_F(FldExprTest, CylindricalVariablesAndParameters) {
  FLD_REQUIRE_INTERPRETER();
  const int rz = function("rz", over(FLD_VAR_R, FLD_VAR_Z), "'R*10+'Z");
  std::vector<float> out;
  // R is read from position 1 and Z from position 3: 1 * 10 + 2 = 12.
  ASSERT_EQ(eval(rz, 3, 1, {1, 99, 2}, &out), 0);
  EXPECT_FLOAT_EQ(out[0], 12.0f);
  addParam(1, "L", 2.0);
  addParam(2, "W", 0.5);
  // L and W carry no apostrophe: they are parameters and take their default values, so the text
  // gives 2 * 3 + 0.5 = 6.5.
  const int p = function("param", over(FLD_VAR_X), "L*'X+W");
  ASSERT_EQ(eval(p, 3, 1, {3, 0, 0}, &out), 0);
  EXPECT_FLOAT_EQ(out[0], 6.5f);
}

TEST_F(FldExprTest, VariableNamesMatchByPrefixInListOrder) {
  FLD_REQUIRE_INTERPRETER();
  // The lengths go with the texts one by one: 'ER has three characters and the other two texts are
  // empty.
  const int lengths[3] = {3, 0, 0};
  const char* texts[3] = {"'ER", "", ""};
  const float values[2] = {2, 3};
  float r = 0;
  // E's value 2 at position 1, ER's value 3 at position 2. ER listed first:
  // its value.
  const int erFirst[2] = {FLD_VAR_STRAIN_RATE, FLD_VAR_STRAIN};
  // Positions count from 1 and run parallel to the codes, so swapping the codes means swapping the
  // positions too.
  const int erPositions[2] = {2, 1};
  ASSERT_EQ(FldEvalFunctionPoints(erFirst, erPositions, 2, lengths, texts, values, 1, 1, 2, &r), 0);
  EXPECT_FLOAT_EQ(r, 3.0f);
  // E listed first: E's value followed by the letter R, never ER's value.
  const int eFirst[2] = {FLD_VAR_STRAIN, FLD_VAR_STRAIN_RATE};
  const int positions[2] = {1, 2};
  r = 0;
  // E matches first and leaves the R behind its value, which is no valid expression. The order of
  // the list therefore decides between names that share a beginning.
  const int st = FldEvalFunctionPoints(eFirst, positions, 2, lengths, texts, values, 1, 1, 2, &r);
  EXPECT_EQ(st, FLD_STS_EXPRESSION);
}

TEST_F(FldExprTest, GeneralField) {
  FLD_REQUIRE_INTERPRETER();
  // The reference is replaced by term 1: 5 + 2 * 1 = 7 and 5 + 2 * 2.5 = 10.
  const int id = general("gen", over(FLD_VAR_X), {{0, "[1_a] + 2*'x"}, {1, "5"}});
  std::vector<float> out;
  ASSERT_EQ(eval(id, 3, 1, {1, 0, 0, 2.5f, 0, 0}, &out), 0);
  EXPECT_FLOAT_EQ(out[0], 7.0f);
  EXPECT_FLOAT_EQ(out[1], 10.0f);
  // Through the database entry as well.
  float v = 0;
  const float point[3] = {1, 0, 0};
  // Entity code 0 with null id arrays is enough here, since the expression needs only the
  // coordinates.
  ASSERT_EQ(GetFieldValues25(id, 1, 3, 1, point, 0, nullptr, nullptr, nullptr, nullptr, &v), 0);
  EXPECT_FLOAT_EQ(v, 7.0f);
  // "|" reaches the interpreter as ",".
  const int bar = general("genbar", over(FLD_VAR_X), {{0, "max([1_five]|'x)"}, {1, "5"}});
  ASSERT_EQ(eval(bar, 3, 1, {1, 0, 0, 8, 0, 0}, &out), 0);
  EXPECT_FLOAT_EQ(out[0], 5.0f);
  EXPECT_FLOAT_EQ(out[1], 8.0f);
  // A variable that was not given stays a bare name: not a number.
  const int y = general("geny", over(FLD_VAR_X), {{0, "'Y+1"}});
  // Unlike the unknown name in a function field, this fails only once the text is evaluated, and
  // the interpreter's status is passed back.
  EXPECT_EQ(eval(y, 3, 1, {1, 0, 0}, &out), DR_STS_NOT_A_NUMBER);
}

}  // namespace
