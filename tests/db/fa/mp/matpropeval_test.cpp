// Material property evaluation: stored values, material fields at the
// material variables, and the failures warned on the way.
#include "db/fa/mp/dbmatpropeval.h"

#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldeval.h"
#include "db/fa/mp/dbmaterial.h"
#include "tests/db/fa/mp/materialtest.h"

using dbtest::MessageCapture;

namespace {

// The point the general evaluator saw last.
float matEvalSeen[3];
// Counts evaluator calls, not points. SetUp sets it back to zero, so a test can show that a
// failure was found before the evaluator was reached.
int matEvalCalls = 0;

// Table fields of one variable interpolate linearly between their stored
// points (clamped at the ends); function fields give x + 10 y + 100 z.
int matEvalTestEvaluator(int fieldId, int n, int m, int k, const float* variables, float, float* out) {
  ++matEvalCalls;
  // Records the first point alone and fills the unused slots with zero, so a test can compare all
  // three slots whatever the variable count.
  for (int i = 0; i < 3; ++i) matEvalSeen[i] = i < m ? variables[i] : 0.0f;
  int defn = 0, object = 0;
  DbFGetFieldObjMth(fieldId, &object, &defn);
  for (int p = 0; p < n; ++p) {
    const float* v = variables + p * m;
    if (defn != DB_FIELD_DEFN_TABLE) {
      out[p * k] = v[0] + (m > 1 ? 10.0f * v[1] : 0.0f) + (m > 2 ? 100.0f * v[2] : 0.0f);
      continue;
    }
    int count = 0;
    char name[32];
    int fo, ft, et, ei, ex, ct, cid, dt, nv, i1, i2, i3, k1, k2, k3, lin, ny, nz;
    DbFGetField(fieldId, name, &fo, &ft, &et, &ei, &ex, &ct, &cid, &dt, &nv, &i1, &i2, &i3, &k1, &k2, &k3, &lin, &count,
                &ny, &nz);
    std::vector<float> xs(count), ys(count);
    // An empty table has no xs[0] or ys[count - 1], so the evaluation stops before they are read.
    if (count < 1) return -1;
    DbFGetFieldTable(fieldId, 1, count, 1, 1, xs.data(), nullptr, nullptr, ys.data());
    // Starts from an end value, which stands when no interval below contains the input: the first
    // value at or below the first point, otherwise the last.
    float r = v[0] <= xs[0] ? ys[0] : ys[count - 1];
    // With x {0, 100, 200} and y {210000, 200000, 180000}, an input of 150 matches j = 1 and gives
    // 200000 - 20000 * 50 / 100 = 190000. An input on an inner point matches two intervals, and
    // both give the stored value there.
    for (int j = 0; j + 1 < count; ++j)
      if (v[0] >= xs[j] && v[0] <= xs[j + 1]) r = ys[j] + (ys[j + 1] - ys[j]) * (v[0] - xs[j]) / (xs[j + 1] - xs[j]);
    out[p * k] = r;
  }
  return 0;
}

// The tests attach fields and values to steel_ and read them back through GetMatPropVal, while
// bare_ stays without values for the lookup that must fail. Field evaluation goes through the
// replaceable evaluator, so results can be worked out by hand.
class MatPropEvalTest : public materialtest::MaterialDbTest {
 protected:
  void SetUp() override {
    MaterialDbTest::SetUp();
    // The evaluator is shared by the whole process, so the one in place before is kept for
    // TearDown to put back.
    previous_ = DbFieldSetGeneralEvaluator(&matEvalTestEvaluator);
    matEvalCalls = 0;
    ASSERT_EQ(DbFCreateMaterial("steel", "", 1, 1, 1, 0, &steel_), 0);
    ASSERT_EQ(DbFCreateMaterial("bare", "", 1, 1, 1, 0, &bare_), 0);
  }
  void TearDown() override {
    DbFieldSetGeneralEvaluator(previous_);
    MaterialDbTest::TearDown();
  }
  // Creates a field and returns the id that comes back through the first argument. The point count
  // is taken from x, so y must have as many entries; empty lists are passed as null pointers. A
  // failed creation is reported under the field's name, but the test goes on.
  int field(const char* name, int object, int defn, int nvar, int v1, int v2, int v3, std::vector<float> x = {},
            std::vector<float> y = {}, int fieldType = 0, int cidType = 0) {
    int id = 0;
    EXPECT_EQ(DbFCreateField(&id, name, object, fieldType, 0, 0, 0, cidType, -1, defn, nvar, v1, v2, v3, 0, 0, 0, "",
                             "", "", 0, static_cast<int>(x.size()), 0, 0, x.empty() ? nullptr : x.data(), nullptr,
                             nullptr, y.empty() ? nullptr : y.data()),
              0)
        << name;
    return id;
  }
  // A failed ASSERT leaves this helper, not the test that called it, so the test's later checks
  // still run.
  void value(int prop, int fieldId, float v) {
    ASSERT_EQ(DbCreateMaterialPropValue(steel_, &prop, &fieldId, &v, 1), 0);
  }
  // The five inputs are the values of variable types 10 to 14, in that order. A list passed in
  // must hold five numbers, because the indexes are not checked.
  int eval(int prop, int* found, double* out, std::vector<double> in = {300, 0.1, 2, 5, 60}) {
    return GetMatPropVal(steel_, prop, &in[0], &in[1], &in[2], &in[3], &in[4], found, out);
  }
  DbFieldGeneralEvaluator previous_ = nullptr;
  int steel_ = 0;
  int bare_ = 0;
};

TEST_F(MatPropEvalTest, StoredValuesAndTemperatureTable) {
  // Young's modulus falls linearly between tabulated temperatures.
  const int table =
      field("E_of_T", DB_FIELD_MATERIAL, DB_FIELD_DEFN_TABLE, 1, 10, 0, 0, {0, 100, 200}, {210000, 200000, 180000});
  // 0.25 is exact in single precision, so widening it to double gives exactly 0.25 and the strict
  // comparison below holds.
  value(2, 0, 0.25f);
  // The stored value is zero, so a result of 205000 can only come from the table.
  value(1, table, 0.0f);
  struct Case {
    int prop;
    double temperature;
    int found;
    double value;
  };
  const Case cases[] = {
      {2, 300, 1, 0.25},    // no field: the stored value, widened
      {1, 50, 1, 205000},   // halfway in the first interval
      {1, 150, 1, 190000},  // halfway in the second
      {1, 175, 1, 185000},  // three quarters
      {1, 0, 1, 210000},    // on the first point
      {3, 150, 0, 0},       // a property the material lacks
  };
  MessageCapture capture;
  for (const Case& c : cases) {
    // Both outputs start at -1 to show that they are written even for property 3. A property the
    // material lacks is no error: the status is 0, found is 0 and nothing is warned.
    int found = -1;
    double out = -1;
    EXPECT_EQ(eval(c.prop, &found, &out, {c.temperature, 0.1, 2, 5, 60}), 0) << c.prop << " " << c.temperature;
    EXPECT_EQ(found, c.found) << c.temperature;
    EXPECT_DOUBLE_EQ(out, c.value) << c.temperature;
  }
  EXPECT_TRUE(MessageCapture::lines().empty());

  // The single-precision entry narrows inputs and result.
  const float t = 150, e = 0.1f, er = 2, tm = 5, f = 60;
  int found = 0;
  float out = 0;
  EXPECT_EQ(GetMatPropValC(steel_, 1, &t, &e, &er, &tm, &f, &found, &out), 0);
  EXPECT_EQ(found, 1);
  EXPECT_FLOAT_EQ(out, 190000.0f);
}

// The weights 1, 10 and 100 in the evaluator make the order of the variables visible in the
// result. Types (14, 12, 11) pick 60, 2 and 0.1, which gives 60 + 20 + 10 = 90.
TEST_F(MatPropEvalTest, VariableTypesSelectInputs) {
  struct Case {
    int v1, v2, v3;
    int nvar;
    float seen[3];
  };
  // Inputs (300, 0.1, 2, 5, 60) are the values of types 10..14.
  const Case cases[] = {
      {10, 0, 0, 1, {300, 0, 0}},
      {13, 10, 0, 2, {5, 300, 0}},
      {14, 12, 11, 3, {60, 2, 0.1f}},
  };
  // Keeps field names and property ids (10, 11, 12) distinct, since all cases store their values
  // on the same material.
  int n = 0;
  for (const Case& c : cases) {
    const int id =
        field(("fn" + std::to_string(n)).c_str(), DB_FIELD_MATERIAL, DB_FIELD_DEFN_FUNCTION, c.nvar, c.v1, c.v2, c.v3);
    int prop = 10 + n++;
    value(prop, id, 0.0f);
    int found = 0;
    double out = 0;
    ASSERT_EQ(eval(prop, &found, &out), 0);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(matEvalSeen[i], c.seen[i]) << c.v1 << " var " << i;
    EXPECT_EQ(found, 1);
    // The evaluator works in single precision, so 0.1 is not exact and the sum is compared with a
    // tolerance.
    EXPECT_NEAR(out, c.seen[0] + 10.0 * c.seen[1] + 100.0 * c.seen[2], 1e-3);
  }
}

// Each field below departs from a usable one in a single respect, so each status and warning can
// be tied to one check. Every failure must leave found and the value at zero.
TEST_F(MatPropEvalTest, FailuresAreWarnedOnceAndClearOutputs) {
  const int spatial = field("spatial", DB_FIELD_SPATIAL, DB_FIELD_DEFN_FUNCTION, 1, 10, 0, 0);
  const int vector = field("vector", DB_FIELD_MATERIAL, DB_FIELD_DEFN_FUNCTION, 1, 10, 0, 0, {}, {}, 1);
  const int framed = field("framed", DB_FIELD_MATERIAL, DB_FIELD_DEFN_FUNCTION, 1, 10, 0, 0, {}, {}, 0, 1);
  const int notMaterial = field("type5", DB_FIELD_MATERIAL, DB_FIELD_DEFN_FUNCTION, 1, 5, 0, 0);
  // The first variable is valid and the second is not, which shows that the later variables are
  // checked too.
  const int badSecond = field("second", DB_FIELD_MATERIAL, DB_FIELD_DEFN_FUNCTION, 2, 10, 7, 0);
  // A general definition is reported through the status, which equals the definition code, and
  // without a warning.
  const int general = field("general", DB_FIELD_MATERIAL, DB_FIELD_DEFN_GENERAL, 1, 10, 0, 0);
  value(1, spatial, 1);
  value(2, vector, 1);
  value(3, framed, 1);
  value(4, notMaterial, 1);
  value(5, badSecond, 1);
  value(6, general, 1);
  struct Case {
    int material;
    int prop;
    int status;
    const char* warning;  // null: nothing warned
  };
  const Case cases[] = {
      {0, 1, -1, "( mat_id < 1 )"},
      {steel_, 0, -1, "( mat_prop_id < 1 )"},
      {bare_, 1, 13000168, "status!=0 for DbGetMaterialPropValueCount()"},
      {steel_, 1, -1, "(field_var!=1) meaning that field 'spatial' isn't a material field"},
      {steel_, 2, -1, "(field_dim!=0) from DbFGetField()"},
      {steel_, 3, -1, "(data_type!=0) from DbFGetField()"},
      {steel_, 4, -1, "var_type_1='5' doesn't correspond to a material variable"},
      {steel_, 5, -1, "var_type_2='7' doesn't correspond to a material variable"},
      {steel_, 6, DB_FIELD_DEFN_GENERAL, nullptr},
  };
  for (const Case& c : cases) {
    MessageCapture capture;
    // Both outputs start at 7, so a zero afterwards proves that they were cleared.
    int found = 7;
    double out = 7;
    std::vector<double> in = {300, 0.1, 2, 5, 60};
    EXPECT_EQ(GetMatPropVal(c.material, c.prop, &in[0], &in[1], &in[2], &in[3], &in[4], &found, &out), c.status)
        << c.prop;
    EXPECT_EQ(found, 0) << c.prop;
    EXPECT_EQ(out, 0.0) << c.prop;
    if (!c.warning) {
      EXPECT_TRUE(MessageCapture::lines().empty()) << c.prop;
      continue;
    }
    EXPECT_EQ(capture.count(c.warning), 1) << c.warning;
    // A -1 from the field is warned there and once more by the caller.
    const int expected = c.status == -1 && c.prop >= 1 && c.material == steel_ ? 2 : 1;
    EXPECT_EQ(capture.count("Occured in"), expected) << c.warning;
  }
  // All nine cases end before the evaluator is called, the general field included.
  EXPECT_EQ(matEvalCalls, 0);

  // Field ids below 1 and missing fields fail in the field evaluation itself.
  double in = 1, out = 5;
  MessageCapture capture;
  EXPECT_EQ(GetFldValForMat(0, &in, &in, &in, &in, &in, &out), -1);
  EXPECT_EQ(capture.count("( field_id < 1 )"), 1);
  EXPECT_EQ(out, 0.0);
  // The field does not exist, so the warning shows an empty name.
  EXPECT_EQ(GetFldValForMat(99, &in, &in, &in, &in, &in, &out), DB_STS_FIELD_NOT_FOUND);
  EXPECT_EQ(capture.count("status!=0 from DbFGetField() with field name=''"), 1);
}

// The field itself is valid here, and the failure comes from evaluating it. The stored value 3 is
// not used in its place: the result is zero and found is 0.
TEST_F(MatPropEvalTest, EvaluatorFailureIsPassedOn) {
  const int id = field("fn", DB_FIELD_MATERIAL, DB_FIELD_DEFN_FUNCTION, 1, 10, 0, 0);
  value(1, id, 3);
  // Removes the evaluator for this test. TearDown still restores the one saved in previous_.
  DbFieldSetGeneralEvaluator(nullptr);
  MessageCapture capture;
  int found = 1;
  double out = 1;
  EXPECT_EQ(eval(1, &found, &out), FLD_STS_EVAL_FAILED);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(out, 0.0);
  EXPECT_EQ(capture.count("name = fn gave status!=0 for GetFieldValues25()"), 1);
  // This failure is warned once, unlike the -1 statuses of the previous test, which are warned
  // twice for a field.
  EXPECT_EQ(capture.count("Occured in"), 1);
}

}  // namespace
