// Math operations, complex forms, combinations and expressions over data
// objects, and the combination of two stored result cases.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "db/fa/lc/dblcquery.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drmathop.h"
#include "results/DataRegister/drsource.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymb.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace {

using drresults::stressAt;

// Looks the operation up by name and applies it to one pair of real numbers; operations of one
// operand leave b at its default. The null pointers take the place of the imaginary parts of both
// operands and of the result. The start value -1 equals none of the results expected below, so a
// routine that writes nothing is noticed.
float op(const char* name, float a, float b = 0) {
  int st = 0;
  const int code = DrGetMathOp(name, &st);
  EXPECT_EQ(st, 0) << name;
  float out = -1;
  DrApplyMathOpGroup(code, 1, &a, &b, &out, nullptr, nullptr, nullptr);
  return out;
}

TEST(DrMathOpTest, RealAndComplexRoutines) {
  // The true quotient, about 5e8, would fit a float, so the largest float shows that a divisor
  // this small already counts as zero. The sign of the numerator is not carried over: -5 gives the
  // positive limit as well.
  EXPECT_EQ(op("/", 5, 1e-8f), 3.4028235e38f);
  EXPECT_EQ(op("/", -5, 1e-8f), 3.4028235e38f);
  EXPECT_EQ(op("/", 1, -2), -0.5f);
  EXPECT_EQ(op("asind", -0.5f), 0.0f);
  EXPECT_NEAR(op("ASIND", 1), 90, 1e-5);
  // Root and logarithm of a negative number are expected to give 0, not NaN, so later sums over
  // the values stay finite.
  EXPECT_EQ(op("SQRT", -4), 0.0f);
  EXPECT_EQ(op("LN", -1), 0.0f);
  // The first operand is y and the second x: (y, x) = (1, -1) lies at 135 degrees, while swapped
  // operands would give -45.
  EXPECT_NEAR(op("atan2d", 1, -1), 135, 1e-4);
  EXPECT_EQ(op("ATAN2D", 0, 0), 0.0f);
  EXPECT_NEAR(op("^", 2, 10), 1024, 0);
  EXPECT_NEAR(op("COSD", 60), 0.5, 1e-6);
  // ">" of equal values takes the second; complex by modulus, second on a tie.
  const float a[1] = {3}, ai[1] = {4}, b[1] = {5}, bi[1] = {0};
  float out[1], outIm[1];
  // Both moduli are 5, a tie, so the second operand 5 + 0i is taken whole: its imaginary part 0
  // comes along, not the 4 of the first.
  DrApplyMathOpGroup(5, 1, a, b, out, ai, bi, outIm);
  EXPECT_EQ(out[0], 5.0f);
  EXPECT_EQ(outIm[0], 0.0f);
  DrApplyMathOpGroup(2, 1, a, a, out, ai, ai, outIm);  // (3+4i)^2 = -7 + 24i
  EXPECT_NEAR(out[0], -7, 1e-5);
  EXPECT_NEAR(outIm[0], 24, 1e-5);
  // DOT and CROSS of vectors, DETERM of a tensor.
  const float x[3] = {1, 2, 3}, y[3] = {4, 5, 6};
  float d[3];
  // The count 3 is the number of components, but a dot product yields one value: 4 + 10 + 18 = 32
  // in d[0].
  DrApplyMathOpGroup(24, 3, x, y, d, nullptr, nullptr, nullptr);
  EXPECT_EQ(d[0], 32.0f);
  // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3); swapped operands would flip every sign.
  DrApplyMathOpGroup(25, 3, x, y, d, nullptr, nullptr, nullptr);
  EXPECT_EQ(d[0], -3.0f);
  EXPECT_EQ(d[1], 6.0f);
  EXPECT_EQ(d[2], -3.0f);
  const float t[6] = {2, 3, 4, 1, 0, 0};  // det = 4 (2*3 - 1)
  DrApplyMathOpGroup(26, 6, t, nullptr, d, nullptr, nullptr, nullptr);
  EXPECT_NEAR(d[0], 20, 1e-4);
}

// Adds a second result case, "Thermal", to the stored model. Its stresses are -3 times the Static
// ones, so a sum or a maximum of the two cases can be predicted from stressAt alone.
class DrMathTest : public drresults::ResultsModel {
 protected:
  void SetUp() override {
    ResultsModel::SetUp();
    // Done before and after each test, so that objects held by one test do not reach the next; the
    // check for zero cached objects below relies on this start.
    DrContainersReset();
    // A second result case of the load case: the stresses times -3.
    int lc = 0, id2 = 0;
    ASSERT_EQ(DbGetLoadCaseId("LC1", &lc), 0);
    ASSERT_EQ(DbCreateExternalSubCase(lc, "Thermal", &rc2_, &id2), 0);
    for (int e = 1; e <= 2; ++e)
      for (int k = 0; k < 4; ++k) {
        float s[6];
        stressAt(e, k, s);
        for (float& v : s) v *= -3;
        ASSERT_EQ(ResultsDataBulkAddElemTensor(stress_, rc2_, static_cast<int16_t>(layer_), static_cast<int16_t>(-k), e,
                                               0, 0, s),
                  0);
      }
    // Completes the bulk load, so the Thermal tensors are stored before a test requests them.
    ASSERT_EQ(DbFlushResultsDataBulk(), 0);
  }
  void TearDown() override {
    DrContainersReset();
    ResultsModel::TearDown();
  }
  // Builds the request for the stresses of one result case. Code 54 asks for the whole tensor:
  // data type 2 and no operation. Another code makes the request scalar, type 0, and appends the
  // operation that derives the value from the tensor, so type and operation must be chosen
  // together.
  std::unique_ptr<DrDataDescriptor> request(const char* resultCase, int derive) {
    int st = 0;
    DrDbDataSource s("LC1", resultCase, "Stress", "Tensor", layerName().c_str(), &st);
    EXPECT_EQ(st, 0);
    auto d = std::make_unique<DrDataDescriptor>(0, derive == 54 ? 2 : 0, 2);
    EXPECT_EQ(d->AddSource(0, static_cast<int>(s.block.size()), s.block.data()), 0);
    if (derive != 54) {
      const DrOpDerive r{derive, DrCoordSpec{12, 0}};
      EXPECT_EQ(d->AppendOperation(DR_OP_DERIVE, DrOpRecordSize(DR_OP_DERIVE), &r), 0);
    }
    return d;
  }
  int rc2_ = 0;
};

TEST_F(DrMathTest, TwoResultCasesCombined) {
  // Static + Thermal of the tensors: -2 times the stored Static tensor.
  auto a = request("Static", 54), b = request("Thermal", 54);
  // The outer descriptor has no stored source of its own: its operands are the two embedded
  // requests, in the order added, and the appended operation combines their results.
  DrDataDescriptor sum(0, 2, 2);
  ASSERT_EQ(sum.AddDescriptor(*a), 0);
  ASSERT_EQ(sum.AddDescriptor(*b), 0);
  int st = 0;
  const DrOpMathOp plus{DrGetMathOp("+", &st)};
  ASSERT_EQ(sum.AppendOperation(DR_OP_MATH_OP, DrOpRecordSize(DR_OP_MATH_OP), &plus), 0);
  DrDataObject* r = DrBuildFromDescriptor(sum, elems_.get(), nullptr, &st);
  ASSERT_NE(r, nullptr) << st;
  for (int e = 1; e <= 2; ++e)
    for (int k = 0; k < 4; ++k) {
      float s[6];
      stressAt(e, k, s);
      const float* v = r->GetEntityPointData(FEMIndexElemPosition(e), k);
      // Static s plus Thermal -3s leaves -2s in each component.
      for (int c = 0; c < 6; ++c) EXPECT_NEAR(v[c], -2 * s[c], 1e-3) << e << k << c;
    }
  // The built object is handed back through this call instead of being deleted; afterwards the
  // cache must be empty.
  DrDiscardDataObject(r);
  EXPECT_EQ(DrCachedObjectCount(), 0);
  // The larger XX of the two cases: positive XX of Static wins.
  auto ax = request("Static", 13), bx = request("Thermal", 13);
  DrDataDescriptor larger(0, 0, 2);
  ASSERT_EQ(larger.AddDescriptor(*ax), 0);
  ASSERT_EQ(larger.AddDescriptor(*bx), 0);
  const DrOpMathOp gt{DrGetMathOp(">", &st)};
  ASSERT_EQ(larger.AppendOperation(DR_OP_MATH_OP, DrOpRecordSize(DR_OP_MATH_OP), &gt), 0);
  r = DrBuildFromDescriptor(larger, elems_.get(), nullptr, &st);
  ASSERT_NE(r, nullptr) << st;
  float s[6];
  stressAt(2, 3, s);
  // If XX is s in Static, it is -3s in Thermal; the maximum of both holds for either sign of s.
  EXPECT_EQ(r->GetEntityPointData(FEMIndexElemPosition(2), 3)[0], std::max(s[0], -3 * s[0]));
  DrDiscardDataObject(r);
}

TEST_F(DrMathTest, ComplexFormsAndCombination) {
  // Two nodes stored as magnitude 2 and phase 90 degrees.
  std::unique_ptr<FEMEntityList> two(NodeEntityListNew());
  const int ids[2] = {1, 2};
  ASSERT_EQ(two->AddIds(2, ids, nullptr), 0);
  const float mag[2] = {2, 2}, phase[2] = {90, 90};
  const int off[2] = {0, 1};
  // Makes a fresh object per case, because the complex operation works in place and drops the
  // second value array, so an object can be converted only once. The third argument tells how the
  // pair is stored: 1 for magnitude and phase, 2 for real and imaginary parts, 0 for no second
  // array.
  auto polar = [&]() {
    return std::unique_ptr<DrDataObject>(
        DrNewDataObject(0, 0, 1, nullptr, two.get(), nullptr, two.get(), 2, mag, phase, nullptr, off, nullptr));
  };
  struct Case {
    int form;
    float angle, want;
  } cases[] = {{0, 0, 0}, {1, 0, 2}, {2, 0, 2}, {3, 0, 90}, {4, 90, -2}};
  // The stored value is 2i: real part 0, imaginary part 2, magnitude 2, phase 90. Form 4 evaluates
  // it at an angle: 2 cos 90 cos 90 - 2 sin 90 sin 90 = -2.
  for (const Case& c : cases) {
    auto o = polar();
    const DrOpComplex rec{c.form, c.angle};
    int st = -1;
    DrDataObject* r = o->ApplyOperation(DR_OP_COMPLEX, &rec, 1, nullptr, &st);
    // The result is the object itself, still owned by o, so r must not be released separately.
    ASSERT_EQ(r, o.get()) << st;
    EXPECT_NEAR(o->values[1], c.want, 1e-5) << c.form;
    EXPECT_EQ(o->conjValues, nullptr);
    EXPECT_EQ(o->hasConj, 0);
  }
  // Real and imaginary 0, 0: phase 0.
  const float zero[2] = {0, 0};
  std::unique_ptr<DrDataObject> z(
      DrNewDataObject(0, 0, 2, nullptr, two.get(), nullptr, two.get(), 2, zero, zero, nullptr, off, nullptr));
  const DrOpComplex phaseRec{3, 0};
  int st = 0;
  ASSERT_NE(z->ApplyOperation(DR_OP_COMPLEX, &phaseRec, 1, nullptr, &st), nullptr);
  EXPECT_EQ(z->values[0], 0.0f);
  // Three scalar objects become the components of a vector.
  const float xa[2] = {1, 2}, ya[2] = {3, 4}, za[2] = {5, 6};
  std::unique_ptr<DrDataObject> x(
      DrNewDataObject(0, 0, 0, nullptr, two.get(), nullptr, two.get(), 2, xa, nullptr, nullptr, off, nullptr)),
      y(DrNewDataObject(0, 0, 0, nullptr, two.get(), nullptr, two.get(), 2, ya, nullptr, nullptr, off, nullptr)),
      w(DrNewDataObject(0, 0, 0, nullptr, two.get(), nullptr, two.get(), 2, za, nullptr, nullptr, off, nullptr));
  DrDataObject* parts[3] = {x.get(), y.get(), w.get()};
  const DrOpCombine vec{1, DrCoordSpec{12, 0}};
  // Unlike the complex forms, combining creates a new object, which v owns beside the three
  // operands. The order of parts sets the components: node 2 has 2, 4 and 6.
  std::unique_ptr<DrDataObject> v(x->ApplyOperation(DR_OP_COMBINE, &vec, 3, parts, &st));
  ASSERT_NE(v, nullptr) << st;
  EXPECT_EQ(v->dataType, 1);
  const float* g = v->GetEntityData(FEMIndexNodePosition(2));
  EXPECT_EQ(g[0], 2.0f);
  EXPECT_EQ(g[1], 4.0f);
  EXPECT_EQ(g[2], 6.0f);
  // A math operation on objects of different sizes is refused.
  std::unique_ptr<FEMEntityList> one(NodeEntityListNew());
  ASSERT_EQ(one->AddIds(1, ids, nullptr), 0);
  std::unique_ptr<DrDataObject> small(
      DrNewDataObject(0, 0, 0, nullptr, one.get(), nullptr, one.get(), 1, xa, nullptr, nullptr, off, nullptr));
  DrDataObject* pair[2] = {x.get(), small.get()};
  const DrOpMathOp minus{1};
  // x holds two values and small only one, so there is no pairing by entity; the call returns null
  // and gives the reason in st.
  EXPECT_EQ(x->ApplyOperation(DR_OP_MATH_OP, &minus, 2, pair, &st), nullptr);
  EXPECT_EQ(st, DR_STS_MATH_COUNT_MISMATCH);
}

TEST_F(DrMathTest, ExpressionsOverScalarOperands) {
  SmInit();
  SmValue probe;
  SmSymbInit(&probe);
  // A trial sum shows whether the interpreter works in this build; if it gives no integer, the
  // test is skipped instead of failing. The probe is freed before that decision, so both paths
  // release it.
  SmExecString("1+1", &probe);
  const bool ready = (probe.dataType & SM_TYPE_MASK) == SM_TYPE_INTEGER;
  SmSymbFree(&probe);
  if (!ready) GTEST_SKIP() << "the interpreter does not evaluate expressions";
  std::unique_ptr<FEMEntityList> two(NodeEntityListNew());
  const int ids[2] = {1, 2}, off[2] = {0, 1};
  ASSERT_EQ(two->AddIds(2, ids, nullptr), 0);
  const float av[2] = {1, 2}, bv[2] = {10, 20};
  std::unique_ptr<DrDataObject> a(
      DrNewDataObject(0, 0, 0, nullptr, two.get(), nullptr, two.get(), 2, av, nullptr, nullptr, off, nullptr)),
      b(DrNewDataObject(0, 0, 0, nullptr, two.get(), nullptr, two.get(), 2, bv, nullptr, nullptr, off, nullptr));
  // $1 and $2 stand for the operands in the order of ops, and the expression is evaluated per
  // value: 1*2 + 10 = 12 and 2*2 + 20 = 24.
  DrOpCalcKVS rec{};
  std::snprintf(rec.kvsFunction, sizeof rec.kvsFunction, "%s", "$1*2+$2");
  rec.length = static_cast<int>(std::strlen(rec.kvsFunction));
  DrDataObject* ops[2] = {a.get(), b.get()};
  int st = -1;
  DrDataObject* r = a->ApplyOperation(DR_OP_CALC_KVS, &rec, 2, ops, &st);
  ASSERT_NE(r, nullptr) << st;
  EXPECT_EQ(r, a.get());  // a scalar of the same location: in place
  EXPECT_NEAR(r->values[0], 12, 1e-5);
  EXPECT_NEAR(r->values[1], 24, 1e-5);
}

}  // namespace
