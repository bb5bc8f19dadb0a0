// Field evaluation at points: tables (static, dynamic, complex), variable
// placement, frames, definition kinds and the database's field-value entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "db/fem/coord/dbcoord.h"
#include "fields/eval/fldexpr.h"
#include "fields/eval/fldtable.h"
#include "tests/fields/fieldtest_eval.h"

namespace {

using fldtest::FldSession;

class FldEvalTest : public FldSession {
 protected:
  // Variable codes left at 0 mean the table has fewer than three variables. The option decides
  // what happens outside the table's range.
  Def spatial(int v1, int v2 = 0, int v3 = 0, int option = 1) {
    Def d;
    d.ivar[0] = v1;
    d.ivar[1] = v2;
    d.ivar[2] = v3;
    d.option = option;
    return d;
  }
};

TEST_F(FldEvalTest, OneVariableTableOptions) {
  // The table rises by 10 per unit of x. At x = 12, option 1 holds the end value 100, option 2
  // extends the line to 120 and option 3 gives 0. The end itself still counts as inside: option 3
  // at x = 10 gives 100.
  struct Case {
    int option;
    float x, expected;
  } cases[] = {{1, 5, 50},   {1, 12, 100}, {2, 12, 120}, {3, 12, 0},   {1, -5, 0},
               {2, -5, -50}, {3, -5, 0},   {3, 10, 100}, {2, 2.5f, 25}};
  int n = 0;
  for (const Case& c : cases) {
    // The option is part of the field's definition, so each case creates a field of its own under
    // a new name.
    const std::string name = "t" + std::to_string(n++);
    const int id = table(name.c_str(), spatial(FLD_VAR_X, 0, 0, c.option), {0, 10}, {}, {}, {0, 100});
    std::vector<float> out;
    // The 99s fill the y and z positions; a wrong pick of the coordinate would show in the result.
    ASSERT_EQ(eval(id, 3, 1, {c.x, 99, 99}, &out), 0);
    EXPECT_FLOAT_EQ(out[0], c.expected) << "option " << c.option << " x " << c.x;
  }
}

TEST_F(FldEvalTest, TwoAndThreeVariableTables) {
  // f = x + 10 y on 0..4 x 0..2.
  const int id2 = table("t2", spatial(FLD_VAR_X, FLD_VAR_Y), {0, 4}, {0, 2}, {}, {0, 20, 4, 24});
  std::vector<float> out;
  // Three points of three coordinates: (1,1) inside the table, then its far and near corners,
  // which must give the stored values back.
  ASSERT_EQ(eval(id2, 3, 1, {1, 1, 0, 4, 2, 0, 0, 0, 0}, &out), 0);
  EXPECT_FLOAT_EQ(out[0], 11.0f);
  EXPECT_FLOAT_EQ(out[1], 24.0f);
  EXPECT_FLOAT_EQ(out[2], 0.0f);
  // f = x + 10 y + 100 z on the unit cube, variables given Z, X, Y.
  std::vector<float> v(8);
  // i runs over Z, j over X and k over Y, matching the order of the variables in the definition,
  // so the slot is i * 4 + j * 2 + k.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) v[static_cast<size_t>(i * 4 + j * 2 + k)] = 100.0f * i + j + 10.0f * k;
  const int id3 = table("t3", spatial(FLD_VAR_Z, FLD_VAR_X, FLD_VAR_Y), {0, 1}, {0, 1}, {0, 1}, v);
  // The point is still given as x, y, z. The variable codes, not their order in the table, pick
  // the coordinates: 0.5 + 10 * 0.25 + 100 * 0.75 = 78.
  ASSERT_EQ(eval(id3, 3, 1, {0.5f, 0.25f, 0.75f}, &out), 0);
  EXPECT_FLOAT_EQ(out[0], 0.5f + 2.5f + 75.0f);
}

TEST_F(FldEvalTest, VectorTableAndSkipMarker) {
  // Three components, one plane after another.
  Def d = spatial(FLD_VAR_X);
  d.type = 1;
  // The planes are {0, 10}, {1, 2} and {-5, 5}, so x = 5 gives 5, 1.5 and 0.
  const int id = table("vec", d, {0, 10}, {}, {}, {0, 10, 1, 2, -5, 5});
  std::vector<float> out;
  // The marker in the first coordinate of the second point makes its three components 0, while its
  // neighbours are evaluated as usual.
  ASSERT_EQ(eval(id, 3, 3, {5, 0, 0, FLD_SKIP_MARKER, 0, 0, 10, 0, 0}, &out), 0);
  const float expected[9] = {5, 1.5f, 0, 0, 0, 0, 10, 2, 5};
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(out[static_cast<size_t>(i)], expected[i]) << i;
}

TEST_F(FldEvalTest, DynamicTableBlendsSteps) {
  // Steps 0 and 10; at X = 5 the slices give 5 and 105.
  struct Case {
    // The option governs time as it governs x. At t = 20, option 1 holds 105, option 2 carries on
    // by 100 per step length to 205, and option 3 gives 0. Before the first step, option 2 at t =
    // -5 gives 5 - 50 = -45.
    int option;
    float t, expected;
  } cases[] = {{1, 5, 55}, {1, 0, 5}, {1, 10, 105}, {1, 20, 105}, {2, 20, 205}, {3, 20, 0}, {1, -3, 5}, {2, -5, -45}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "d" + std::to_string(n++);
    // The slice of step 0 comes first, {0, 10}, then that of step 10, {100, 110}.
    const int id = table(name.c_str(), spatial(FLD_VAR_X, 0, 0, c.option), {0, 10}, {}, {}, {0, 10, 100, 110},
                         DB_FIELD_VAR_TIME, {0, 10});
    std::vector<float> out;
    ASSERT_EQ(eval(id, 3, 1, {5, 0, 0}, &out, c.t), 0);
    EXPECT_FLOAT_EQ(out[0], c.expected) << "option " << c.option << " t " << c.t;
  }
  // One step and linear extrapolation cannot be evaluated off the step.
  const int one = table("one", spatial(FLD_VAR_X, 0, 0, 2), {0, 10}, {}, {}, {0, 10}, DB_FIELD_VAR_TIME, {4});
  std::vector<float> out;
  // Time 5 is off the only step, 4, and a line needs a second step for its slope, so a status
  // comes back instead of a value. On the step itself no slope is needed and the slice is
  // evaluated normally.
  EXPECT_EQ(eval(one, 3, 1, {5, 0, 0}, &out, 5.0f), FLD_STS_EXTRAP_ONE_POINT);
  EXPECT_EQ(eval(one, 3, 1, {5, 0, 0}, &out, 4.0f), 0);
  EXPECT_FLOAT_EQ(out[0], 5.0f);
}

TEST_F(FldEvalTest, ComplexTableInMagnitudeAndPhase) {
  // Frequency 0..10; magnitude 1 -> 3, phase 0 -> 90 degrees.
  Def d;
  d.object = DB_FIELD_NON_SPATIAL;
  d.type = 10;
  d.ivar[0] = FLD_VAR_FREQ_MPD;
  // The two magnitudes come first, then the two phases in degrees.
  const int id = table("cx", d, {0, 10}, {}, {}, {1, 3, 0, 90});
  std::vector<float> out;
  ASSERT_EQ(eval(id, 1, 2, {5, 10}, &out), 0);
  // Blending is done on real and imaginary parts. The ends are 1 + 0i and 0 + 3i, so the middle is
  // 0.5 + 1.5i: magnitude about 1.58 and phase about 71.6 degrees. Blending magnitude and phase
  // directly would give 2 and 45.
  EXPECT_NEAR(out[0], std::sqrt(0.25f + 2.25f), 1e-5f);
  EXPECT_NEAR(out[1], std::atan2(1.5f, 0.5f) * 57.29578f, 1e-3f);
  // Frequency 10 is a table end, so the stored pair must survive the trip to real and imaginary
  // parts and back.
  EXPECT_NEAR(out[2], 3.0f, 1e-5f);
  EXPECT_NEAR(out[3], 90.0f, 1e-3f);
  int flag = -1, form = -1, dyn = -1;
  EXPECT_EQ(FLD_GET_FIELD_COMPLEX_FORM(&id, &flag, &form, &dyn), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(form, 2);
  EXPECT_EQ(dyn, 14);
  const int plain = table("plain", spatial(FLD_VAR_X, FLD_VAR_Y), {0, 1}, {0, 1}, {}, {0, 0, 0, 0});
  EXPECT_EQ(FLD_GET_FIELD_COMPLEX_FORM(&plain, &flag, &form, &dyn), 0);
  EXPECT_EQ(flag + form + dyn, 0);
  const int missing = 999;
  // An unknown id gives this routine's own status, not the database status that evaluating such a
  // field returns.
  EXPECT_EQ(FLD_GET_FIELD_COMPLEX_FORM(&missing, &flag, &form, &dyn), FLD_STS_COMPLEX_ATTRS);
}

TEST_F(FldEvalTest, VariablePlacement) {
  std::vector<float> out;
  // Cylindrical spatial table over R and Z: R from position 1, Z from 3.
  const int rz = table("rz", spatial(FLD_VAR_R, FLD_VAR_Z), {0, 10}, {0, 10}, {}, {0, 10, 10, 20});
  // Position 2 is not read for these variables, hence the 99: 2 + 3 = 5.
  ASSERT_EQ(eval(rz, 3, 1, {2, 99, 3}, &out), 0);
  EXPECT_FLOAT_EQ(out[0], 5.0f);
  // A non-spatial field takes its variables in order of appearance.
  Def material;
  material.object = DB_FIELD_MATERIAL;
  material.ivar[0] = FLD_VAR_TEMPERATURE;
  const int temp = table("temp", material, {0, 100}, {}, {}, {1, 3});
  // With one value per point the temperature is read from position 1. The table is 1 + T / 50, so
  // 50 gives 2 and 25 gives 1.5.
  ASSERT_EQ(eval(temp, 1, 1, {50, 25}, &out), 0);
  EXPECT_FLOAT_EQ(out[0], 2.0f);
  EXPECT_FLOAT_EQ(out[1], 1.5f);
  // A spatial field over a non-spatial code is refused.
  const int bad = table("bad", spatial(FLD_VAR_TEMPERATURE), {0, 1}, {}, {}, {0, 1});
  // The bad variable is reported as a status of the evaluation, which tests the codes against the
  // kind of field.
  EXPECT_EQ(eval(bad, 3, 1, {0, 0, 0}, &out), FLD_STS_BAD_VARIABLES);
  // Z needs three values per point.
  const int z = table("z", spatial(FLD_VAR_Z), {0, 1}, {}, {}, {0, 1});
  // Two values per point leave no third position to read, so the stride is checked against the
  // variable before evaluation.
  EXPECT_EQ(eval(z, 2, 1, {0, 0}, &out), FLD_STS_BAD_VARIABLES);
}

TEST_F(FldEvalTest, ParametricFields) {
  Def d;
  d.cidType = 1;
  d.entityType = 1;
  d.entityId = 1;
  // C1 and C3 are read from positions 1 and 3. Leaving C2 out shows that the position follows the
  // code and not the slot of the variable.
  d.ivar[0] = FLD_VAR_C1;
  d.ivar[1] = FLD_VAR_C3;
  // f = c1 + 10 c3; a negative id means the points are parametric already.
  const int id = table("par", d, {0, 1}, {0, 1}, {}, {0, 10, 1, 11});
  std::vector<float> out;
  // 0.5 + 10 * 0.25 = 3; the 99 at the C2 position must not be read.
  ASSERT_EQ(eval(-id, 3, 1, {0.5f, 99, 0.25f}, &out), 0);
  EXPECT_FLOAT_EQ(out[0], 3.0f);
  // Global points are not mapped onto the entity.
  EXPECT_EQ(eval(id, 3, 1, {0.5f, 99, 0.25f}, &out), FLD_STS_NO_PARAMETRIC_MAP);
  // A parametric field over X is refused even when the points are given as parametric.
  d.ivar[1] = FLD_VAR_X;
  const int wrong = table("parx", d, {0, 1}, {0, 1}, {}, {0, 10, 1, 11});
  EXPECT_EQ(eval(-wrong, 3, 1, {0.5f, 99, 0.25f}, &out), FLD_STS_BAD_VARIABLES);
  // C3 goes back in, so that the entity id of -1 is the only reason left for the refusal.
  d.ivar[1] = FLD_VAR_C3;
  d.entityId = -1;
  const int noEntity = table("parn", d, {0, 1}, {0, 1}, {}, {0, 10, 1, 11});
  EXPECT_EQ(eval(-noEntity, 3, 1, {0.5f, 99, 0.25f}, &out), FLD_STS_BAD_VARIABLES);
  // The load/BC twin takes variable i as C(i) at position i, unchecked.
  d.entityId = 1;
  // X in the first slot passes here, although the evaluation above refuses X in a parametric
  // field.
  d.ivar[0] = FLD_VAR_X;
  const int lbc = table("parl", d, {0, 1}, {0, 1}, {}, {0, 10, 1, 11});
  const int points = 1, stride = 3, comps = 1;
  // The second variable is C3, yet it is read from position 2: 0.5 + 10 * 0.25 = 3. Reading
  // position 3 would bring in the 99.
  const float values[3] = {0.5f, 0.25f, 99};
  float r = 0;
  EXPECT_EQ(FLD_EVAL_LBC_VALUES(&lbc, &points, &stride, &comps, values, &r), 0);
  EXPECT_FLOAT_EQ(r, 3.0f);
}

TEST_F(FldEvalTest, PointsInACylindricalFrame) {
  int label = 5, next = 0;
  // The frame's origin is shifted along x, so radius and angle must be taken from (1, 0, 0) and
  // not from the global origin.
  const float origin[3] = {1, 0, 0};
  const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(DbFCreateCoordinateFrame(&label, 2, origin, axes, &next), 0);
  // Option 2 is needed for the second point: its angle is negative and lies below the table's
  // range of 0 to 4, where option 1 would hold the value at 0.
  Def d = spatial(FLD_VAR_R, FLD_VAR_THETA, 0, 2);
  d.cid = label;
  // f = r + theta (radians).
  const int id = table("cyl", d, {0, 10}, {0, 4}, {}, {0, 4, 10, 14});
  std::vector<float> out;
  // Relative to the origin, the points are (0, 3) and (0, -2) in the plane: r = 3 at +pi/2 and r =
  // 2 at -pi/2. The z value of 7 plays no part.
  ASSERT_EQ(eval(id, 3, 1, {1, 3, 7, 1, -2, 0}, &out), 0);
  EXPECT_NEAR(out[0], 3.0f + 1.5707964f, 1e-5f);
  EXPECT_NEAR(out[1], 2.0f - 1.5707964f, 1e-5f);
}

TEST_F(FldEvalTest, DefinitionKinds) {
  std::vector<float> out;
  const int discrete = nodeField("dn", {1, 2}, {1, 2});
  // A discrete field holds values at entities and not over space, so it cannot be evaluated at a
  // point.
  EXPECT_EQ(eval(discrete, 3, 1, {0, 0, 0}, &out), FLD_STS_BAD_DEFINITION);
  // FEM fields: the argument checks, then the status for points not located in elements.
  int fem = 0;
  ASSERT_EQ(DbFCreateField(&fem, "fem", 0, 0, 0, 0, 1, 0, -1, DB_FIELD_DEFN_FEM, 1, FLD_VAR_X, 0, 0, 1, 0, 0, "", "",
                           "", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  // The three calls go through the checks in order: too few coordinates, then two components asked
  // of a scalar field, then arguments that pass both and reach the element search.
  EXPECT_EQ(eval(fem, 1, 1, {0}, &out), FLD_STS_FEM_DIMENSION);
  EXPECT_EQ(eval(fem, 3, 2, {0, 0, 0}, &out), FLD_STS_FEM_COMPONENTS);
  EXPECT_EQ(eval(fem, 3, 1, {0, 0, 0}, &out), FLD_STS_FEM_NO_ELEMENT_FORM);
  int femEmpty = 0;
  // Besides the name, this definition differs from the one above in a single argument, 3 in place
  // of 1 after the variable codes, and that alone changes the status.
  ASSERT_EQ(DbFCreateField(&femEmpty, "femEmpty", 0, 0, 0, 0, 1, 0, -1, DB_FIELD_DEFN_FEM, 1, FLD_VAR_X, 0, 0, 3, 0, 0,
                           "", "", "", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(eval(femEmpty, 3, 1, {0, 0, 0}, &out), FLD_STS_FEM_EMPTY_GROUP);
  // A missing field gives the database status.
  EXPECT_EQ(eval(4242, 3, 1, {0, 0, 0}, &out), DB_STS_FIELD_NOT_FOUND);
}

TEST_F(FldEvalTest, NodesAndElementsThroughTheDatabaseEntry) {
  // f = x + 10 y over the grid (0..4 in x and y).
  const int id = table("grid", spatial(FLD_VAR_X, FLD_VAR_Y), {0, 4}, {0, 4}, {}, {0, 40, 4, 44});
  std::vector<int> ids(9), zeros(9, 0);
  std::vector<float> points(27);
  for (int k = 0; k < 9; ++k) {
    // Node ids count from 1 along x and then along y, with a spacing of 2. For k = 4, node 5 sits
    // at (2, 2) and must give 2 + 20 = 22. The z values stay 0 from the vector's construction.
    ids[static_cast<size_t>(k)] = k + 1;
    points[static_cast<size_t>(3 * k)] = (k % 3) * 2.0f;
    points[static_cast<size_t>(3 * k + 1)] = (k / 3) * 2.0f;
  }
  std::vector<float> out(9, -1);
  // The coordinates are passed along with the ids. The entity code is 123 for these nodes and 124
  // for the element below.
  ASSERT_EQ(GetFieldValues25(id, 9, 3, 1, points.data(), 123, ids.data(), zeros.data(), zeros.data(), zeros.data(),
                             out.data()),
            0);
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(out[static_cast<size_t>(k)], (k % 3) * 2.0f + (k / 3) * 20.0f) << k;
  // Element 7 (nodes 1 2 5 4) at its centroid (1, 1).
  const float centroid[3] = {1, 1, 0};
  const int elem = 7, z0 = 0;
  float v = -1;
  ASSERT_EQ(GetFieldValues25(id, 1, 3, 1, centroid, 124, &elem, &z0, &z0, &z0, &v), 0);
  EXPECT_FLOAT_EQ(v, 11.0f);
  // Without the evaluator the entry cannot evaluate the table.
  DbFieldSetGeneralEvaluator(nullptr);
  EXPECT_EQ(GetFieldValues25(id, 1, 3, 1, centroid, 124, &elem, &z0, &z0, &z0, &v), FLD_STS_EVAL_FAILED);
}

TEST_F(FldEvalTest, DynamicSteps) {
  // A discrete node field over time with steps 0 and 10.
  int id = 0;
  const int nodes[2] = {1, 2};
  const float steps[2] = {0, 10};
  const float values[4] = {1, 2, 3, 4};
  ASSERT_EQ(DbFCreateFieldDFem(&id, "dyn", DB_FIELD_NON_SPATIAL, 0, DB_FIELD_ENTITY_NODE, 2, 0, nullptr, nodes, nullptr,
                               nullptr, nullptr, nullptr, DB_FIELD_VAR_TIME, 1, 2, steps, values),
            0);
  int kind = -1, lo = -1, hi = -1;
  float slo = -1, shi = -1;
  const float t = 5;
  // Step indices count from zero: time 5 lies between step 0 at 0 and step 1 at 10.
  ASSERT_EQ(FldEvalDynGetSteps(id, &t, &kind, &lo, &hi, &slo, &shi), 0);
  EXPECT_EQ(kind, FLD_LOC_BETWEEN);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 1);
  EXPECT_EQ(slo, 0.0f);
  EXPECT_EQ(shi, 10.0f);
  const float t10 = 10;
  ASSERT_EQ(FLD_EVAL_DYN_GET_STEPS(&id, &t10, &kind, &lo, &hi, &slo, &shi), 0);
  // On a step, the lower index names that step.
  EXPECT_EQ(kind, FLD_LOC_ON);
  EXPECT_EQ(lo, 1);
  Def material;
  material.object = DB_FIELD_MATERIAL;
  material.ivar[0] = FLD_VAR_TEMPERATURE;
  const int notDyn = table("mat", material, {0, 1}, {}, {}, {0, 1});
  // Two different refusals: a temperature field has no steps to look up, while the non-spatial
  // field over X below gets as far as the check for time or frequency.
  EXPECT_EQ(FldEvalDynGetSteps(notDyn, &t, &kind, &lo, &hi, &slo, &shi), FLD_STS_NOT_DYNAMIC);
  Def overX;
  overX.object = DB_FIELD_NON_SPATIAL;
  overX.ivar[0] = FLD_VAR_X;
  const int xField = table("overx", overX, {0, 1}, {}, {}, {0, 1});
  EXPECT_EQ(FldEvalDynGetSteps(xField, &t, &kind, &lo, &hi, &slo, &shi), FLD_STS_NOT_TIME_OR_FREQ);
  // A table over frequency alone: its steps are the x values, located with
  // the field's extrapolation option.
  Def overFreq;
  overFreq.object = DB_FIELD_NON_SPATIAL;
  overFreq.ivar[0] = FLD_VAR_FREQUENCY;
  overFreq.option = FLD_EXTRAP_LINEAR;
  // The last two frequencies are equal on purpose: they form an interval of length zero at the
  // upper end.
  const int freq = table("overf", overFreq, {0, 10, 20, 20}, {}, {}, {0, 1, 2, 3});
  const float f15 = 15, f25 = 25, fm1 = -1;
  // 15 is matched to the first 20, at index 2, and not to its duplicate.
  ASSERT_EQ(FldEvalDynGetSteps(freq, &f15, &kind, &lo, &hi, &slo, &shi), 0);
  EXPECT_EQ(kind, FLD_LOC_BETWEEN);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 2);
  EXPECT_EQ(slo, 10.0f);
  EXPECT_EQ(shi, 20.0f);
  // Below the range the first interval, 0 to 10, serves for the extrapolation, so the upper step
  // is 10.
  ASSERT_EQ(FldEvalDynGetSteps(freq, &fm1, &kind, &lo, &hi, &slo, &shi), 0);
  EXPECT_EQ(kind, FLD_LOC_BELOW);
  EXPECT_EQ(shi, 10.0f);
  // Above the range the last interval would be used, from 20 to 20. Its slope would divide by
  // zero, so the lookup returns a status.
  EXPECT_EQ(FldEvalDynGetSteps(freq, &f25, &kind, &lo, &hi, &slo, &shi), FLD_STS_EXTRAP_ZERO_LENGTH);
}

TEST_F(FldEvalTest, TimeFieldAtOneTime) {
  Def d;
  d.object = DB_FIELD_NON_SPATIAL;
  d.ivar[0] = FLD_VAR_TIME;
  const int id = table("time", d, {0, 10}, {}, {}, {0, 100});
  const double time = 2.5, freq = 0;
  double out = -1;
  ASSERT_EQ(GetFldValDynamic(id, &time, &freq, &out), 0);
  // A quarter of the way from 0 to 10 gives a quarter of 100.
  EXPECT_DOUBLE_EQ(out, 25.0);
  d.ivar[1] = FLD_VAR_X;
  const int mixed = table("mixed", d, {0, 10}, {0, 1}, {}, {0, 0, 1, 1});
  // A second variable besides time has no value to go with it here, so the field is refused.
  EXPECT_EQ(GetFldValDynamic(mixed, &time, &freq, &out), -1);
  // The output still held 25 from the call before, so this shows that a failure writes 0 to it.
  EXPECT_EQ(out, 0.0);
  EXPECT_EQ(GetFldValDynamic(0, &time, &freq, &out), -1);
  const int spatialField = table("sp", spatial(FLD_VAR_X), {0, 1}, {}, {}, {0, 1});
  EXPECT_EQ(GetFldValDynamic(spatialField, &time, &freq, &out), -1);
}

TEST_F(FldEvalTest, EvaluationContext) {
  // The context outlives a call, so the test starts from a known empty state; reading it then
  // gives -1.
  FldClearEvalContext();
  int type = -1, sub = -1, v[4] = {-1, -1, -1, -1};
  EXPECT_EQ(FldGetEvalContext(&type, &sub, &v[0], &v[1], &v[2], &v[3]), -1);
  const int a1[2] = {11, 12}, a2[2] = {21, 22}, a4[2] = {41, 42};
  const int et = 124, eid = 7, sid = 3;
  // The third array is left null to show that its entry is read back as 0.
  EXPECT_EQ(FLD_SET_EVAL_CONTEXT(&et, &eid, &sid, a1, a2, nullptr, a4), 0);
  const int one = 1;
  // The mode is a zero-based index into the arrays set above: 1 picks 12, 22 and 42.
  EXPECT_EQ(FLD_SET_EVAL_MODE(&one), 0);
  EXPECT_EQ(FldGetEvalContext(&type, &sub, &v[0], &v[1], &v[2], &v[3]), 0);
  EXPECT_EQ(type, 124);
  EXPECT_EQ(sub, 3);
  EXPECT_EQ(v[0], 12);
  EXPECT_EQ(v[1], 22);
  EXPECT_EQ(v[2], 0);
  EXPECT_EQ(v[3], 42);
  EXPECT_EQ(FLD_CLEAR_EVAL_CONTEXT(), 0);
  EXPECT_EQ(FldGetEvalContext(&type, &sub, &v[0], &v[1], &v[2], &v[3]), -1);
}

}  // namespace
