// Requests built from names: the records they append, the registers they
// embed, the values the built requests give and the names read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "db/fa/lc/dblcquery.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "db/util/dbresdisp.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drdesc.h"
#include "results/DataRegister/drop.h"
#include "results/DataRegister/drsource.h"
#include "results/util/rdmutil.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace {

using drresults::stressAt;
using drresults::vonMisesOf;

// The fixture adds to the base model a second result case whose stresses are twice those of
// "Static", so a test can predict a combination of the two as a plain multiple of von Mises.
// Registers and containers are reached through free functions and outlive a fixture object, which
// is why both are reset before and after a test.
class DrRequestTest : public drresults::ResultsModel {
 protected:
  // The base SetUp has to come first: the stress type, the layer and the "LC1" load case used
  // below are its work. The registers start empty, so a test that needs one fills it itself.
  void SetUp() override {
    ResultsModel::SetUp();
    DrContainersReset();
    DrRegistersReset();
    DrRegisterDbHooks();
    // A second result case "Doubled" with twice the stresses.
    int lc = 0, id2 = 0;
    ASSERT_EQ(DbGetLoadCaseId("LC1", &lc), 0);
    ASSERT_EQ(DbCreateExternalSubCase(lc, "Doubled", &rc2_, &id2), 0);
    // The positions are written as -k with k counting down, so the stored numbers rise from -3 to
    // 0 within an element. A reader asks for the same node as k = 0 to 3.
    for (int e = 1; e <= 2; ++e)
      for (int k = 3; k >= 0; --k) {
        float t[6];
        stressAt(e, k, t);
        // Von Mises is homogeneous of degree one, so doubling the six components doubles it: a
        // node with 50 in "Static" has 100 in "Doubled".
        for (float& v : t) v *= 2.0f;
        ASSERT_EQ(ResultsDataBulkAddElemTensor(stress_, rc2_, static_cast<int16_t>(layer_), static_cast<int16_t>(-k), e,
                                               0, 0, t),
                  0);
      }
    // The adds above go through the bulk writer, so they are flushed here, before a test builds a
    // request that reads them.
    ASSERT_EQ(DbFlushResultsDataBulk(), 0);
  }
  // The order mirrors SetUp: containers and registers go while the model they were built from
  // still exists, then the base class takes the model down.
  void TearDown() override {
    DrContainersReset();
    DrRegistersReset();
    ResultsModel::TearDown();
  }
  // Von Mises of the stored stresses of a result case, as a caller names it.
  int vonMises(DrDataDescriptor& d, const char* resultCase = "Static") {
    // The status is returned, not asserted, so the caller's own ASSERT_EQ stops the test at the
    // point of use. The first five texts name the stored result, the sixth the derivation;
    // averaging and complex texts follow, and the number at the end is the complex angle.
    return d.SetFromDatabase("LC1", resultCase, "Stress", "Tensor", layerName().c_str(), "VONM", "", "", "", "", "",
                             0.0f);
  }
  // Every element-node value against factor x von Mises of "Static".
  void expectTimesVonMises(DrDataObject* o, double factor) {
    // An ASSERT in a void helper leaves the helper alone: the calling test is marked as failed but
    // runs on.
    ASSERT_NE(o, nullptr);
    for (int e = 1; e <= 2; ++e)
      for (int k = 0; k < 4; ++k) {
        float t[6];
        stressAt(e, k, t);
        const float* v = o->GetEntityPointData(FEMIndexElemPosition(e), k);
        ASSERT_NE(v, nullptr) << e << " " << k;
        const double expected = factor * vonMisesOf(t);
        // The factor may be negative, as for a weighted difference, so the relative part uses the
        // absolute value. With 200 expected the tolerance is 0.201, and the fixed 1e-3 keeps it
        // above zero where von Mises itself is zero.
        EXPECT_NEAR(v[0], expected, 1e-3 * std::fabs(expected) + 1e-3) << e << " " << k;
      }
  }
  // Counts the request's own operation records of one kind. Sources and embedded requests are
  // skipped by record type, and the records inside an embedded request are not searched. A null
  // record gives 0.
  static int operationCount(const DrDataDescriptor& d, int kind) {
    int st = 0, n = 0;
    const DrDbDescriptor* r = d.record(&st);
    for (int i = 0; r && i < r->recordCount; ++i) {
      // Both outputs are cleared for each record, so a failed read cannot leave the kind of the
      // previous record behind.
      int k = DR_OP_NONE;
      const void* body = nullptr;
      if (d.GetRecordType(i, &st) == DR_REC_OPERATION && d.GetOperation(i, &k, &body) == 0 && k == kind) ++n;
    }
    return n;
  }
  // A scalar element-nodal register holding von Mises of "Static".
  void registerVonMises(int id) {
    int st = 0;
    // A register is addressed by id, data type and location together: 0 and 2 here are what the
    // requests below name as "Scalar" and "ENodal". The pointer is borrowed from the register
    // store and must not be deleted.
    DrDataRegister* reg = DrFindOrCreateRegister(id, 0, 2, &st);
    ASSERT_NE(reg, nullptr) << st;
    ASSERT_EQ(vonMises(*reg), 0);
  }
  // Id of the "Doubled" result case, set in SetUp and used as the key of the bulk adds.
  int rc2_ = 0;
};

// Follows one request the whole way: names in, the coerce record they produce, the built values,
// then names and ids read back from the same descriptor.
TEST_F(DrRequestTest, StoredResultByNamesGivesVonMisesAndReadsBack) {
  // The third argument is the data location. It reappears as dataLocation in the coerce record,
  // since the names given here do not ask for another one.
  DrDataDescriptor d(0, 0, 2);
  ASSERT_EQ(vonMises(d), 0);
  DrOpCoerce c{};
  ASSERT_EQ(d.GetCoerce(&c), 0);
  EXPECT_EQ(c.dataLocation, 2);
  EXPECT_EQ(c.deriveType, DR_DERIVE_VONM);
  EXPECT_EQ(c.coordSysData.kind, 12);  // an invariant ignores the frame text
  EXPECT_EQ(c.avgMethod, 4);
  EXPECT_EQ(c.avgDomain, 6);
  EXPECT_EQ(c.extrapMethod, 5);
  int st = -1;
  // The builder hands over a new object that the caller owns, hence the unique_ptr; the element
  // list is only lent to it.
  std::unique_ptr<DrDataObject> o(DrBuildFromDescriptor(d, elems_.get(), nullptr, &st));
  ASSERT_NE(o, nullptr) << st;
  expectTimesVonMises(o.get(), 1.0);

  DrRequestAttributes a{};
  ASSERT_EQ(d.GetAttributes(&a), 0);
  EXPECT_STREQ(a.loadCase, "LC1");
  EXPECT_STREQ(a.resultCase, "Static");
  EXPECT_STREQ(a.primary, "Stress");
  EXPECT_STREQ(a.secondary, "Tensor");
  EXPECT_EQ(std::string(a.layer), layerName());
  EXPECT_STREQ(a.derivation, "VONM");
  EXPECT_STREQ(a.avgMethod, "");  // none
  EXPECT_STREQ(a.complexForm, "Real");
  EXPECT_EQ(a.listFlag, 0);
  EXPECT_EQ(a.extraLayerFlag, 0);
  char kind[33] = {};
  ASSERT_EQ(d.GetSourceKindName(kind), 0);
  EXPECT_STREQ(kind, "Db");
  int lc = 0;
  ASSERT_EQ(DbGetLoadCaseId("LC1", &lc), 0);
  // Index 0 is the request's own source and list members start at 1. An index with no member
  // yields id 0 and not an error.
  EXPECT_EQ(d.GetSourceLoadCaseId(0), lc);
  EXPECT_EQ(d.GetSourceLayerId(0), layer_);
  EXPECT_EQ(d.GetSourceLoadCaseId(1), 0);  // no list
  EXPECT_EQ(d.IsStrainResult(), 0);
  EXPECT_EQ(d.IsErrorResult(), 0);

  // Building again empties the request first.
  ASSERT_EQ(vonMises(d), 0);
  // Had the second call appended to the first, there would be two coerce records here.
  EXPECT_EQ(operationCount(d, DR_OP_COERCE), 1);
}

TEST_F(DrRequestTest, ComponentsInTheGlobalFrame) {
  // Node 10's displacement (1, 0, 0) is stored in its analysis frame, whose
  // x axis is global Y; nodes 1 and 2 are stored in the global frame.
  struct Case {
    const char* derivation;
    float node1, node2, node10;
  };
  // Nodes 1 and 2 hold (1, 2, 3) and (4, 5, 6), hence the magnitudes sqrt(1 + 4 + 9) and sqrt(16 +
  // 25 + 36). Node 10 shows 1 under YY and 0 under XX only if its stored vector is turned into the
  // global frame; its magnitude is the same in both frames.
  const Case cases[] = {
      {"XX", 1, 4, 0}, {"YY", 2, 5, 1}, {"ZZ", 3, 6, 0}, {"MAG", std::sqrt(14.0f), std::sqrt(77.0f), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.derivation);
    DrContainersReset();
    DrDataDescriptor d(0, 0, 0);
    ASSERT_EQ(d.SetFromDatabase("LC1", "Static", "Displacement", "Translation", layerName().c_str(), c.derivation,
                                "Global", "", "", "", "", 0.0f),
              0);
    DrRequestAttributes a{};
    ASSERT_EQ(d.GetAttributes(&a), 0);
    EXPECT_STREQ(a.derivation, c.derivation);
    int st = -1;
    std::unique_ptr<DrDataObject> o(DrBuildFromDescriptor(d, nodes_.get(), nullptr, &st));
    ASSERT_NE(o, nullptr) << st;
    const int ids[3] = {1, 2, 10};
    const float want[3] = {c.node1, c.node2, c.node10};
    for (int i = 0; i < 3; ++i) {
      // Built data is indexed by internal position, so the external node id is translated first.
      const float* v = o->GetEntityData(FEMIndexNodePosition(ids[i]));
      ASSERT_NE(v, nullptr) << ids[i];
      EXPECT_NEAR(v[0], want[i], 1e-6) << ids[i];
    }
  }
}

TEST_F(DrRequestTest, CoerceRecordsFromNames) {
  struct Case {
    const char* derivation;
    const char* coords;
    const char* method;
    const char* domain;
    int derive, kind, id, avgMethod, avgDomain;
  };
  // The first two rows have the same derivation and frame text. Naming "AverageDerive" and
  // "Target" changes the frame kind from 12 to 10, so an invariant drops its frame under the
  // default averaging but not under this one.
  const Case cases[] = {
      {"VONM", "Material", "", "", DR_DERIVE_VONM, 12, 0, 4, 6},  // invariant: the text is ignored
      {"VONM", "Material", "AverageDerive", "Target", DR_DERIVE_VONM, 10, 0, 1, 3},
      {"", "", "", "", DR_DERIVE_ASIS, 12, 0, 4, 6},  // ASIS keeps the stored frame
      {nullptr, "", "", "", DR_DERIVE_ASIS, 12, 0, 4, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.derivation ? c.derivation : "null") + " " + c.coords + " " + c.method);
    DrDataDescriptor d(0, 2, 2);
    // Register id -1 with null type and location means that no operand is embedded; the record
    // applies to what the request already holds.
    ASSERT_EQ(d.AddCoerce(nullptr, c.derivation, c.coords, c.method, c.domain, "", -1, nullptr, nullptr), 0);
    DrOpCoerce r{};
    ASSERT_EQ(d.GetCoerce(&r), 0);
    EXPECT_EQ(r.deriveType, c.derive);
    EXPECT_EQ(r.coordSysData.kind, c.kind);
    EXPECT_EQ(r.coordSysData.id, c.id);
    EXPECT_EQ(r.avgMethod, c.avgMethod);
    EXPECT_EQ(r.avgDomain, c.avgDomain);
    // Domain 3, the one "Target" maps to, is what the flag reports; the default domain 6 gives 0.
    EXPECT_EQ(d.HasTargetAveraging(), c.avgDomain == 3 ? 1 : 0);
  }
  // A component in a frame reads the frame text.
  DrDataDescriptor xx(0, 2, 2);
  // The location name wins over the constructor: the request was made with location 2, yet "Nodal"
  // puts 0 in the record. The same "Material" text that was ignored or became kind 10 above is
  // kind 2 for a component.
  ASSERT_EQ(xx.AddCoerce("Nodal", "XX", "Material", "", "", "", -1, nullptr, nullptr), 0);
  DrOpCoerce r{};
  ASSERT_EQ(xx.GetCoerce(&r), 0);
  EXPECT_EQ(r.dataLocation, 0);
  EXPECT_EQ(r.coordSysData.kind, 2);
  EXPECT_EQ(r.coordSysData.id, 0);
  // A request without a coerce record reads the default one.
  DrDataDescriptor none(0, 1, 3);
  // GetCoerce succeeds even when no coerce has been added, filling in defaults and taking the
  // location, 3, from the constructor. A status of 0 therefore does not prove that the record
  // exists.
  ASSERT_EQ(none.GetCoerce(&r), 0);
  EXPECT_EQ(r.dataLocation, 3);
  EXPECT_EQ(r.deriveType, DR_DERIVE_ASIS);
  EXPECT_EQ(r.coordSysData.kind, 12);
  EXPECT_EQ(r.extrapMethod, 5);
}

TEST_F(DrRequestTest, BadNamesAndMissingRegistersAddNothing) {
  DrDataDescriptor d(0, 0, 2);
  int noLc = 0;
  // The status of an unknown load case is taken from the database call itself, so the list source
  // row below checks that SetListSources passes that status on unchanged.
  const int noLcStatus = DbGetLoadCaseId("NOLC", &noLc);
  ASSERT_NE(noLcStatus, 0);
  struct Case {
    const char* what;
    int status;
    int got;
  };
  const float w[3] = {1, 1, 1};
  const int ids[1] = {77};
  // The failing calls run while this array is initialised, in the order of the rows and on the one
  // descriptor d. The loop afterwards only compares statuses, and a single look at the record
  // count then covers all of them.
  const Case cases[] = {
      {"derivation", 4600204, d.AddCoerce(nullptr, "NOPE", "", "", "", "", -1, nullptr, nullptr)},
      {"method", 4600206, d.AddCoerce(nullptr, "VONM", "", "Zzz", "", "", -1, nullptr, nullptr)},
      {"domain", 4600207, d.AddCoerce(nullptr, "VONM", "", "", "Zzz", "", -1, nullptr, nullptr)},
      {"extrapolation", 4600208, d.AddCoerce(nullptr, "VONM", "", "", "", "Zzz", -1, nullptr, nullptr)},
      {"coerce register", DR_STS_NO_REGISTER, d.AddCoerce(nullptr, "", "", "", "", "", 9, "Scalar", "ENodal")},
      {"math operation", DR_STS_UNKNOWN_MATH_OPERATION, d.AddMathOp(-1, "NOPE", -1)},
      {"math register", DR_STS_NO_REGISTER, d.AddMathOp(5, "+", -1)},
      {"derive type", DR_STS_DERIVE_TYPE_MISMATCH, d.AddVectorFromTensor("", "VONM", -1)},
      {"derive register", DR_STS_NO_REGISTER, d.AddScalarFromTensor("", "VONM", 8)},
      {"expression without operands", DR_STS_BAD_EXPRESSION, d.AddExpression("1+2")},
      {"expression of a vector", DR_STS_BAD_EXPRESSION, d.AddExpression("$1;$2;$3")},
      {"expression operand", DR_STS_NO_REGISTER, d.AddExpression("$4*2")},
      {"complex form", 4600205, d.SetComplexFormByName("Zzz", 1.0f)},
      {"list sum", DR_STS_NO_LIST, d.AddListSum(2, w)},
      {"list average", DR_STS_NO_LIST, d.AddListAverage()},
      {"list max", DR_STS_NO_LIST, d.AddListMax("Algebraic", "")},
      {"list interpolation", DR_STS_NO_LIST, d.AddListInterpValue(1.0f, "", "")},
      {"list register", DR_STS_NO_REGISTER, d.SetListRegisters(1, ids)},
      {"list source", noLcStatus,
       [&] {
         const char* lc[1] = {"NOLC"};
         const char* rc[1] = {"Static"};
         const char* p[1] = {"Stress"};
         const char* s[1] = {"Tensor"};
         // The layer name needs a named string: the array below keeps its c_str(), which would
         // dangle if it came from a temporary.
         const std::string layer = layerName();
         const char* l[1] = {layer.c_str()};
         return d.SetListSources(1, lc, rc, p, s, l);
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.status) << c.what;
  int st = 0;
  EXPECT_EQ(d.record(&st)->recordCount, 0);
  // The size counts the request itself, so 1 means that no list exists.
  EXPECT_EQ(d.GetListSize(), 1);  // failed lists leave no list
  DrRequestAttributes a{};
  // The same empty request gives different statuses here and below: reading the attributes misses
  // the first source, reading the source kind misses the rows.
  EXPECT_EQ(d.GetAttributes(&a), DR_STS_NO_FIRST_SOURCE);
  char kind[33] = {};
  EXPECT_EQ(d.GetSourceKindName(kind), DR_STS_NO_ROWS);
  // A missing stored result leaves the request empty.
  EXPECT_NE(d.SetFromDatabase("LC1", "Static", "Nothing", "Here", layerName().c_str(), "VONM", "", "", "", "", "", 0),
            0);
  EXPECT_EQ(d.record(&st)->recordCount, 0);
}

TEST_F(DrRequestTest, RegistersAreEmbeddedAsOperands) {
  registerVonMises(1);
  registerVonMises(2);
  // 1 + 2 of two registers: twice von Mises.
  DrDataDescriptor sum(0, 0, 2);
  ASSERT_EQ(sum.AddMathOp(1, "+", 2), 0);
  int st = 0;
  // An operation takes its operands from the records before it, so the two embedded registers come
  // ahead of the addition at index 2.
  EXPECT_EQ(sum.record(&st)->descCount, 2);
  EXPECT_EQ(sum.GetRecordType(0, &st), DR_REC_DESCRIPTOR);
  EXPECT_EQ(sum.GetRecordType(2, &st), DR_REC_OPERATION);
  std::unique_ptr<DrDataObject> o(DrBuildFromDescriptor(sum, elems_.get(), nullptr, &st));
  ASSERT_NE(o, nullptr) << st;
  expectTimesVonMises(o.get(), 2.0);

  // A coerce on a register named by type and location: the register comes
  // first, then the record.
  DrDataDescriptor coerce(0, 0, 2);
  ASSERT_EQ(coerce.AddCoerce(nullptr, "", "", "", "", "", 2, "Scalar", "ENodal"), 0);
  EXPECT_EQ(coerce.GetRecordType(0, &st), DR_REC_DESCRIPTOR);
  std::unique_ptr<DrDataObject> c(DrBuildFromDescriptor(coerce, elems_.get(), nullptr, &st));
  ASSERT_NE(c, nullptr) << st;
  expectTimesVonMises(c.get(), 1.0);

  // An expression empties the request and embeds its operands in the order
  // written.
  DrDataDescriptor expr(0, 0, 2);
  // The request is filled first so that there is something to empty: a stored source left over
  // would show in sourceCount, and its coerce would push recordCount past 3.
  ASSERT_EQ(vonMises(expr), 0);
  ASSERT_EQ(expr.AddExpression("$2*2+$1"), 0);
  const DrDbDescriptor* r = expr.record(&st);
  EXPECT_EQ(r->sourceCount, 0);
  EXPECT_EQ(r->descCount, 2);
  EXPECT_EQ(r->recordCount, 3);
  int kind = 0;
  const void* body = nullptr;
  // Two operands occupy records 0 and 1, so the expression is at index 2. The body is untyped, and
  // the casts below are valid only for the kind DR_OP_CALC_KVS.
  ASSERT_EQ(expr.GetOperation(2, &kind, &body), 0);
  EXPECT_EQ(kind, DR_OP_CALC_KVS);
  EXPECT_STREQ(static_cast<const DrOpCalcKVS*>(body)->kvsFunction, "$2*2+$1");
  // The length counts the 7 characters of the expression without the terminating null.
  EXPECT_EQ(static_cast<const DrOpCalcKVS*>(body)->length, 7);

  // A transform of a scalar adds nothing.
  DrDataDescriptor scalar(0, 0, 2);
  // The call succeeds although nothing is added, so a caller cannot tell from the status whether a
  // record was written.
  ASSERT_EQ(scalar.AddTransform("Global", 1), 0);
  EXPECT_EQ(scalar.record(&st)->recordCount, 0);
}

// The list starts with the request itself ("Static", factor 1) and adds "Doubled" (factor 2). The
// minimum is thus 1 times von Mises, as the smaller of two non-negative values.
TEST_F(DrRequestTest, ListOfTwoResultCasesCombines) {
  const std::string layer = layerName();
  const char* lc[1] = {"LC1"};
  const char* rc[1] = {"Doubled"};
  const char* p[1] = {"Stress"};
  const char* s[1] = {"Tensor"};
  const char* l[1] = {layer.c_str()};
  struct Case {
    const char* what;
    double factor;
  };
  // Weights +1 and -1: VM(t) - VM(2t) = -VM(t); the average: 1.5 VM(t);
  // the maximum: 2 VM(t).
  const Case cases[] = {{"sum", -1.0}, {"average", 1.5}, {"max", 2.0}, {"min", 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrContainersReset();
    DrDataDescriptor d(0, 0, 2);
    ASSERT_EQ(vonMises(d), 0);
    ASSERT_EQ(d.SetListSources(1, lc, rc, p, s, l), 0);
    const float w[2] = {1.0f, -1.0f};
    // Weights go one to a list entry, the request's own first. The list has two entries, so a
    // count of 3 is refused and the proper sum can still be added below.
    EXPECT_EQ(d.AddListSum(3, w), DR_STS_WEIGHT_COUNT);
    const std::string what = c.what;
    if (what == "sum") {
      ASSERT_EQ(d.AddListSum(2, w), 0);
    }
    if (what == "average") {
      ASSERT_EQ(d.AddListAverage(), 0);
    }
    if (what == "max") {
      ASSERT_EQ(d.AddListMax("Algebraic", ""), 0);
    }
    if (what == "min") {
      ASSERT_EQ(d.AddListMin("Algebraic", ""), 0);
    }
    int st = -1;
    std::unique_ptr<DrDataObject> o(DrBuildFromDescriptor(d, elems_.get(), nullptr, &st));
    ASSERT_NE(o, nullptr) << st;
    expectTimesVonMises(o.get(), c.factor);
    // A second list operation replaces the first.
    ASSERT_EQ(d.AddListAverage(), 0);
    EXPECT_EQ(operationCount(d, DR_OP_LIST_AVERAGE) + operationCount(d, DR_OP_LIST_MINMAX), 1);
  }
  // The list reads back in names, and its members' ids.
  DrDataDescriptor d(0, 0, 2);
  ASSERT_EQ(vonMises(d), 0);
  ASSERT_EQ(d.SetListSources(1, lc, rc, p, s, l), 0);
  ASSERT_EQ(d.SetListSources(1, lc, rc, p, s, l), 0);  // the list is emptied, not grown
  // Five columns (load case, result case, primary, secondary, layer), each with one row per list
  // member. The caller must supply the rows: a list of three members would need [5][3][81].
  char names[5][1][81] = {};
  ASSERT_EQ(d.GetListSourceDescriptions(names[0], names[1], names[2], names[3], names[4]), 0);
  EXPECT_STREQ(names[1][0], "Doubled");
  EXPECT_STREQ(names[3][0], "Tensor");
  // "Doubled" was created right after "Static" and so has the next id. Index 1 is the single list
  // member, and index 2 is past the end and gives 0.
  EXPECT_EQ(d.GetSourceSubCaseId(1), d.GetSourceSubCaseId(0) + 1);
  EXPECT_EQ(d.GetSourceSubCaseId(2), 0);
  DrRequestAttributes a{};
  ASSERT_EQ(d.GetAttributes(&a), 0);
  EXPECT_EQ(a.listFlag, 1);
  DrDataDescriptor plain(0, 0, 2);
  EXPECT_EQ(plain.GetListSourceDescriptions(names[0], names[1], names[2], names[3], names[4]), DR_STS_NO_LIST_MEMBER);
}

TEST_F(DrRequestTest, ListOfRegistersSums) {
  registerVonMises(4);
  DrDataDescriptor d(0, 0, 2);
  ASSERT_EQ(vonMises(d), 0);
  // One register may appear twice. Duplicates are kept: the list has size 3 with the request
  // itself, and its descriptor embeds two requests.
  const int ids[2] = {4, 4};
  ASSERT_EQ(d.SetListRegisters(2, ids), 0);
  EXPECT_EQ(d.GetListSize(), 3);
  const float w[3] = {1.0f, 2.0f, 0.5f};
  ASSERT_EQ(d.AddListSum(3, w), 0);
  int st = -1;
  // The list comes back as a descriptor of its own, which the caller must free. It holds the
  // members without the request they belong to, hence 2 against a size of 3.
  std::unique_ptr<DrDataDescriptor> list(d.GetListDescriptor());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->record(&st)->descCount, 2);
}

TEST_F(DrRequestTest, ComplexFormLocationAndCoerceOverwrites) {
  DrDataDescriptor d(0, 2, 2);
  // The angle is kept for "Angle" only, and one record is overwritten.
  ASSERT_EQ(d.SetComplexFormByName("Magnitude", 30.0f), 0);
  ASSERT_EQ(d.SetComplexFormByName("Angle", 30.0f), 0);
  EXPECT_EQ(operationCount(d, DR_OP_COMPLEX), 1);
  int kind = 0;
  const void* body = nullptr;
  ASSERT_EQ(d.GetOperation(0, &kind, &body), 0);
  EXPECT_EQ(static_cast<const DrOpComplex*>(body)->complexForm, 4);
  EXPECT_EQ(static_cast<const DrOpComplex*>(body)->complexAngle, 30.0f);
  ASSERT_EQ(d.SetComplexFormByName("Real", 30.0f), 0);
  ASSERT_EQ(d.GetOperation(0, &kind, &body), 0);
  EXPECT_EQ(static_cast<const DrOpComplex*>(body)->complexAngle, 0.0f);

  // A location change lands in the last coerce record, or in a new one.
  ASSERT_EQ(d.SetDataLocation(0), 0);
  EXPECT_EQ(operationCount(d, DR_OP_COERCE), 1);
  ASSERT_EQ(d.AddCoerce(nullptr, "", "", "", "", "", -1, nullptr, nullptr), 0);
  ASSERT_EQ(d.SetDataLocation(3), 0);
  int st = 0;
  const DrDbDescriptor* r = d.record(&st);
  // Record 0 is the complex form, record 1 the coerce made by the first location change and record
  // 2 the one added after it. The second change reaches only record 2, so record 1 keeps location
  // 0.
  ASSERT_EQ(r->recordCount, 3);
  ASSERT_EQ(d.GetOperation(1, &kind, &body), 0);
  EXPECT_EQ(static_cast<const DrOpCoerce*>(body)->dataLocation, 0);
  ASSERT_EQ(d.GetOperation(2, &kind, &body), 0);
  EXPECT_EQ(static_cast<const DrOpCoerce*>(body)->dataLocation, 3);
  // Setting the location that is already there succeeds and does not grow the request.
  EXPECT_EQ(d.SetDataLocation(3), 0);
  EXPECT_EQ(d.record(&st)->recordCount, 3);

  // Every coerce, in embedded requests too, takes the new record.
  registerVonMises(6);
  DrDataDescriptor outer(0, 0, 2);
  ASSERT_EQ(outer.AddCoerce(nullptr, "VONM", "", "", "", "", 6, "Scalar", "ENodal"), 0);
  const DrOpCoerce all{2, DrCoordSpec{12, 0}, DR_DERIVE_ASIS, 0, 0, 0};
  // Both levels start with VONM, the outer one from its own coerce and the inner one from the
  // register's request. ASIS and averaging domain 0 in both show that the call goes down into
  // embedded requests.
  ASSERT_EQ(outer.SetCoerceAll(all), 0);
  std::unique_ptr<DrDataDescriptor> inner(outer.GetDescriptor(0));
  ASSERT_NE(inner, nullptr);
  const DrDataDescriptor* both[2] = {&outer, inner.get()};
  for (const DrDataDescriptor* x : both) {
    DrOpCoerce c{};
    ASSERT_EQ(x->GetCoerce(&c), 0);
    EXPECT_EQ(c.deriveType, DR_DERIVE_ASIS);
    EXPECT_EQ(c.avgDomain, 0);
  }
  // The register itself shares the embedded record.
  DrDataRegister* reg = DrFindRegister(6, 0, 2, &st);
  ASSERT_NE(reg, nullptr);
  DrOpCoerce c{};
  ASSERT_EQ(reg->GetCoerce(&c), 0);
  // Register 6 still reads VONM: rewriting the coerces of the outer request changes the embedded
  // request but not the register it was taken from.
  EXPECT_EQ(c.deriveType, DR_DERIVE_VONM);
}

TEST_F(DrRequestTest, ExtraLayersAnswerWhatTheFirstLayerLacks) {
  // Layer "Top": node 1 (other values) and node 3; layer "Bottom": nodes 3
  // and 4. The request's own layer holds nodes 1, 2 and 10.
  int top = 0, bottom = 0;
  ASSERT_EQ(ResUtlCreateLayerPosition(1, 0, "Top", &top), 0);
  ASSERT_EQ(ResUtlCreateLayerPosition(2, 0, "Bottom", &bottom), 0);
  // The negative values mark entries that must lose. If -1 or -3 turns up in the result, a later
  // layer has answered for a node that an earlier one already covers.
  const float n1top[3] = {-1, -1, -1}, n3top[3] = {30, 31, 32}, n3bottom[3] = {-3, -3, -3}, n4bottom[3] = {40, 41, 42};
  ASSERT_EQ(ResultsDataBulkAddNodalVector(disp_, rc_, static_cast<int16_t>(top), 1, 0, 0, n1top), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalVector(disp_, rc_, static_cast<int16_t>(top), 3, 0, 0, n3top), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalVector(disp_, rc_, static_cast<int16_t>(bottom), 3, 0, 0, n3bottom), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalVector(disp_, rc_, static_cast<int16_t>(bottom), 4, 0, 0, n4bottom), 0);
  ASSERT_EQ(DbFlushResultsDataBulk(), 0);
  char topLabel[101] = {}, bottomLabel[101] = {};
  // The labels are read back from the database because requests name layers by label, not by the
  // text the layer was created with.
  ASSERT_EQ(ResUtlGetLayerLabel(top, topLabel), 0);
  ASSERT_EQ(ResUtlGetLayerLabel(bottom, bottomLabel), 0);

  DrDataDescriptor d(0, 0, 0);
  ASSERT_EQ(d.SetFromDatabase("LC1", "Static", "Displacement", "Translation", layerName().c_str(), "ZZ", "Global", "",
                              "", "", "", 0.0f),
            0);
  char names[2][81] = {};
  EXPECT_EQ(d.GetSourceLayerNames(names), DR_STS_NO_DATA);
  EXPECT_EQ(d.GetSourceLayerCount(), 0);
  const char* bad[1] = {"No Such Layer"};
  // An unknown name makes the whole call fail and leaves the extra layers as they were, here none.
  EXPECT_NE(d.SetSourceLayerNames(1, bad), 0);
  EXPECT_EQ(d.GetSourceLayerCount(), 0);
  const char* extra[2] = {topLabel, bottomLabel};
  // The order of the names is the order of precedence after the request's own layer.
  ASSERT_EQ(d.SetSourceLayerNames(2, extra), 0);
  EXPECT_EQ(d.GetSourceLayerCount(), 2);
  ASSERT_EQ(d.GetSourceLayerNames(names), 0);
  EXPECT_STREQ(names[0], topLabel);
  EXPECT_STREQ(names[1], bottomLabel);
  DrRequestAttributes a{};
  ASSERT_EQ(d.GetAttributes(&a), 0);
  EXPECT_EQ(a.extraLayerFlag, 1);
  EXPECT_EQ(std::string(a.layer), layerName());

  int st = -1;
  std::unique_ptr<DrDataObject> o(DrBuildFromDescriptor(d, nodes_.get(), nullptr, &st));
  ASSERT_NE(o, nullptr) << st;
  struct Case {
    int node;
    float z;
  };
  // Expected z by layer: nodes 1, 2 and 10 come from the request's own layer (3, not the -1 of
  // "Top"), node 3 from "Top" (32, not the -3 of "Bottom") and node 4 from "Bottom" (42).
  const Case cases[] = {{1, 3}, {2, 6}, {3, 32}, {4, 42}, {10, 0}};
  for (const Case& c : cases) {
    const float* v = o->GetEntityData(FEMIndexNodePosition(c.node));
    ASSERT_NE(v, nullptr) << c.node;
    EXPECT_NEAR(v[0], c.z, 1e-6) << c.node;
  }
  // A node found in none of the layers has no data at all: the lookup returns null and not a zero
  // value, so callers must test the pointer.
  EXPECT_EQ(o->GetEntityData(FEMIndexNodePosition(5)), nullptr);

  // Not a database source.
  DrDataDescriptor derived(0, 0, 0);
  const uint8_t zero[268] = {};
  ASSERT_EQ(derived.AddSource(7, 268, zero), 0);
  // Extra layers belong to stored results. A source of another kind is refused for reading and
  // writing, and a request without records gets a different status.
  EXPECT_EQ(derived.GetSourceLayerNames(names), DR_STS_NOT_DB_SOURCE);
  EXPECT_EQ(derived.SetSourceLayerNames(2, extra), DR_STS_NOT_DB_SOURCE);
  DrDataDescriptor empty(0, 0, 0);
  EXPECT_EQ(empty.GetSourceLayerNames(names), DR_STS_NO_ROWS);
}

TEST_F(DrRequestTest, LocalDirectionsFromAStoredResult) {
  int lc = 0, pri = 0, sec = 0;
  ASSERT_EQ(DbGetLoadCaseId("LC1", &lc), 0);
  ASSERT_EQ(DrGetResultIds("Stress", "Tensor", &pri, &sec), 0);
  // The loaded directions are kept outside the test until DrEndRequest, and lookups return null
  // after that. The six tensor components come back exactly as stored, which is why they are
  // compared for equality.
  ASSERT_EQ(DrLoadLocalDirections(0, lc, rc_, pri, sec, layer_), 0);
  for (int e = 1; e <= 2; ++e)
    for (int k = 0; k < 4; ++k) {
      float t[6];
      stressAt(e, k, t);
      const float* dir = DrGetLocalDirection(FEMIndexElemPosition(e), k);
      ASSERT_NE(dir, nullptr) << e << " " << k;
      for (int c = 0; c < 6; ++c) EXPECT_EQ(dir[c], t[c]) << e << " " << k << " " << c;
    }
  DrEndRequest();
  EXPECT_EQ(DrGetLocalDirection(FEMIndexElemPosition(1), 0), nullptr);
  // A result that does not exist keeps none.
  EXPECT_NE(DrLoadLocalDirections(0, lc, rc_, pri, sec + 100, layer_), 0);
  EXPECT_EQ(DrGetLocalDirection(FEMIndexElemPosition(1), 0), nullptr);
}

TEST_F(DrRequestTest, ListsFilteredByResultValues) {
  // Displacement magnitudes: node 1 sqrt(14) = 3.74, node 2 sqrt(77) =
  // 8.77, node 10 1.
  DrDataDescriptor mag(0, 0, 0);
  ASSERT_EQ(mag.SetFromDatabase("LC1", "Static", "Displacement", "Translation", layerName().c_str(), "MAG", "", "", "",
                                "", "", 0.0f),
            0);
  int st = -1;
  std::unique_ptr<DrDataObject> m(DrBuildFromDescriptor(mag, nodes_.get(), nullptr, &st));
  ASSERT_NE(m, nullptr) << st;
  struct Case {
    const char* name;
    float a, b;
    std::vector<int> kept;
  };
  // "Maximum" keeps values above a, "Minimum" those below b, "Range" those between and "Exclude"
  // those outside. Range 1 to 8 keeps node 1 (3.74) alone: node 2 is too large, and node 10, at 1,
  // lies on the bound and is dropped. Exclude 2 to 5 keeps 8.77 and 1.
  const Case cases[] = {
      {"Maximum", 3.0f, 0.0f, {1, 2}},  {"Minimum", 0.0f, 4.0f, {1, 10}}, {"Range", 1.0f, 8.0f, {1}},
      {"Exclude", 2.0f, 5.0f, {2, 10}}, {"Other", 2.0f, 5.0f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FEMEntityList> l(NodeEntityListNew());
    l->SetAll();  // node 3 and others have no values and are dropped
    FEMValueFilter f{};
    std::strcpy(f.name, c.name);
    f.a = c.a;
    f.b = c.b;
    // The return value is the number of entries kept. An unknown filter name also returns 0 but
    // leaves the list as it was, so 0 alone does not mean that the list is empty.
    EXPECT_EQ(l->FilterByValue(f, m.get()), static_cast<int>(c.kept.size()));
    if (std::string(c.name) == "Other") {
      EXPECT_EQ(l->Count(), nodes_->Count());  // unchanged
      continue;
    }
    EXPECT_EQ(l->Count(), static_cast<int>(c.kept.size()));
    for (int id : c.kept) EXPECT_TRUE(l->IsSet(FEMIndexNodePosition(id))) << id;
    // The position map has to be built from the filtered list before MapPosition is used. It
    // numbers the kept entries from 0: with nodes 1 and 10 kept, node 10 maps to 1.
    ASSERT_EQ(l->BuildPositionMap(), 0);
    EXPECT_EQ(l->MapPosition(FEMIndexNodePosition(c.kept.back())), static_cast<int>(c.kept.size()) - 1);
  }

  // Elements: every element-node value must pass.
  DrDataDescriptor vm(0, 0, 2);
  ASSERT_EQ(vonMises(vm), 0);
  std::unique_ptr<DrDataObject> o(DrBuildFromDescriptor(vm, elems_.get(), nullptr, &st));
  ASSERT_NE(o, nullptr) << st;
  // Indexed by element id, so slot 0 takes no part. Starting the maxima at 0 is enough because von
  // Mises is not negative.
  double low[3] = {1e30, 1e30, 1e30}, high[3] = {0, 0, 0};
  for (int e = 1; e <= 2; ++e)
    for (int k = 0; k < 4; ++k) {
      float t[6];
      stressAt(e, k, t);
      low[e] = std::min(low[e], vonMisesOf(t));
      high[e] = std::max(high[e], vonMisesOf(t));
    }
  // The thresholds below rely on this gap: the middle of element 1's range must lie under the
  // smallest value of element 2, or the first case could not let element 2 pass.
  ASSERT_LT(high[1], low[2]);
  struct ElemCase {
    float a;
    bool one, two;
  };
  // Above a value between two nodes of element 1: element 1 fails at one node.
  const ElemCase ec[] = {{static_cast<float>(0.5 * (low[1] + high[1])), false, true},
                         {static_cast<float>(low[1] - 1), true, true},
                         {static_cast<float>(high[2] + 1), false, false}};
  for (const ElemCase& c : ec) {
    std::unique_ptr<FEMEntityList> l(ElemEntityListNew());
    l->SetAll();
    FEMValueFilter f{};
    std::strcpy(f.name, "Maximum");
    f.a = c.a;
    EXPECT_EQ(l->FilterByValue(f, o.get()), int(c.one) + int(c.two)) << c.a;
    EXPECT_EQ(l->IsSet(FEMIndexElemPosition(1)), c.one) << c.a;
    EXPECT_EQ(l->IsSet(FEMIndexElemPosition(2)), c.two) << c.a;
  }
}

TEST_F(DrRequestTest, RegisterTitlesFromItsRequestAndSource) {
  DrDataRegister* reg = nullptr;
  int st = 0;
  // registerVonMises can only leave itself when an assertion fails; this wrapper stops the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(registerVonMises(3));
  reg = DrFindRegister(3, 0, 2, &st);
  ASSERT_NE(reg, nullptr);
  const char* labels[1] = {"Stress check"};
  ASSERT_EQ(reg->SetLabels(1, labels), 0);
  // Makes a source object from the register's first source, which the caller owns. The title
  // expansion takes the load case and result names from it.
  std::unique_ptr<DrDataSource> source(DrDescCreateSource(*reg, 0));
  ASSERT_NE(source, nullptr);
  const RDMTitleContext context;
  std::vector<char> out(400, 0);
  int mainTitle = -1;
  ASSERT_EQ(RDMUtlExpandTitle("$DATA_TITLE: $LCN $SCN $PRN $SRN $DRVL%N%$PON$LC_NAME $DERIVATION", 3, reg, source.get(),
                              0, 0, 2, 0, 400, context, 1.0f, 0, 0.0f, 0.0f, 0, &mainTitle, out.data()),
            0);
  EXPECT_EQ(mainTitle, 1);
  // $DATA_TITLE gives the register's label, $DRVL the long form "von Mises" and %N% the line
  // break. $LC_NAME and $DERIVATION bring their own prefixes, "Loadcase:" and "Deriv:", and $PON
  // leaves nothing here.
  EXPECT_STREQ(out.data(), "Stress check: LC1 Static Stress Tensor von Mises\nLoadcase:LC1 Deriv:VONM");
  // A title line leaves the request's texts out; no source, no names.
  char line[258] = {};
  ASSERT_EQ(RDMUtlExpandTitleLine("$DATA_TITLE $LCN $DRV.", 3, reg, nullptr, 0, 80, context, line), 0);
  // $LCN and $DRV expand to nothing, but the text around them stays: the two blanks are those on
  // either side of $LCN. A newline is added at the end.
  EXPECT_STREQ(line, "Stress check  .\n");
}

// Writes an element scalar table: a title, then (element id, values).
int writeScalarTable(const char* title, const std::vector<std::pair<int32_t, std::vector<float>>>& entries) {
  // The record has a 96-byte head with the title at 0 and the entry count at 92, then for each
  // entry an element id, a value count and the values. Entries of 4, 2 and 4 values take 24, 16
  // and 24 bytes, 160 in all.
  size_t bytes = 96;
  for (const auto& e : entries) bytes += 8 + 4 * e.second.size();
  const RelationMethods* m = dbRelMethods(DB_REL_GRAPHICS_ELEM_SCALAR);
  RecordKey key{0, 0};
  // EXPECT is used throughout because the function returns an id, and gtest's ASSERT macros need a
  // void function.
  EXPECT_EQ(m->allocate(static_cast<int32_t>(bytes), &key), 0);
  char* record = nullptr;
  EXPECT_EQ(dbAddressForWrite(key, reinterpret_cast<void**>(&record)), 0);
  std::memset(record, 0, bytes);
  std::strcpy(record, title);
  int32_t id = 0;
  // The new id is one above the highest in the relation. It has to be read before the insert and
  // stored in the record, since the returned id is how a request finds the table.
  EXPECT_EQ(dbRelHighestId(DB_REL_GRAPHICS_ELEM_SCALAR, &id), 0);
  ++id;
  std::memcpy(record + DB_RESDISP_ID_OFFSET, &id, 4);
  const int32_t count = static_cast<int32_t>(entries.size());
  std::memcpy(record + 92, &count, 4);
  size_t at = 96;
  for (const auto& [elem, values] : entries) {
    const int32_t n = static_cast<int32_t>(values.size());
    std::memcpy(record + at, &elem, 4);
    std::memcpy(record + at + 4, &n, 4);
    std::memcpy(record + at + 8, values.data(), 4 * values.size());
    at += 8 + 4 * values.size();
  }
  // The insert comes last, when the title, id, count and entries are already in the record.
  EXPECT_EQ(m->insert(&key), 0);
  return id;
}

TEST_F(DrRequestTest, ElementScalarTableAtTheElementNodes) {
  // Element 7 is not in the model.
  const int table = writeScalarTable("Thickness", {{2, {5, 6, 7, 8}}, {7, {9, 9}}, {1, {1, 2, 3, 4}}});
  DrDataDescriptor d(0, 0, 2);
  ASSERT_EQ(d.SetElemScalarSource(table), 0);
  char kind[33] = {};
  ASSERT_EQ(d.GetSourceKindName(kind), 0);
  EXPECT_STREQ(kind, "ElemScalar");
  DrRequestAttributes a{};
  EXPECT_EQ(d.GetAttributes(&a), DR_STS_NOT_DB_SOURCE);
  int st = -1;
  std::unique_ptr<DrDataObject> o(DrBuildFromDescriptor(d, elems_.get(), nullptr, &st));
  ASSERT_NE(o, nullptr) << st;
  EXPECT_EQ(o->dataLocation, 2);
  // Element 7 is dropped, which leaves the model's two elements.
  EXPECT_EQ(o->dataEntCount, 2);
  for (int e = 1; e <= 2; ++e)
    for (int k = 0; k < 4; ++k) {
      const float* v = o->GetEntityPointData(FEMIndexElemPosition(e), k);
      ASSERT_NE(v, nullptr) << e << " " << k;
      // Element 1 holds 1 to 4 and element 2 holds 5 to 8: for e = 2 and k = 0 this is 4 * 1 + 0 +
      // 1 = 5.
      EXPECT_EQ(v[0], 4.0f * (e - 1) + k + 1) << e << " " << k;
    }

  // A request outside the table, an empty table and a missing one.
  std::unique_ptr<DrElemScalarDataSource> s(new DrElemScalarDataSource(table, &st));
  ASSERT_EQ(st, 0);
  EXPECT_STREQ(s->title, "Thickness");
  // A new list has nothing set, so no element of the table is asked for. That is reported as no
  // data, while a table without entries gives the no-rows status below.
  std::unique_ptr<FEMEntityList> outside(ElemEntityListNew());
  DrSourceData got;
  EXPECT_EQ(s->GetData(outside.get(), &got), DR_STS_NO_DATA);
  const int empty = writeScalarTable("Empty", {});
  DrElemScalarDataSource none(empty, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(none.GetData(elems_.get(), &got), DR_STS_NO_ROWS);
  // The request still held the first table. A failed call empties it and does not keep the earlier
  // source.
  EXPECT_NE(d.SetElemScalarSource(empty + 100), 0);
  EXPECT_EQ(d.record(&st)->recordCount, 0);
  // The stored kind and block make the source again.
  std::unique_ptr<DrDataSource> again(CreateDrDataSource(5, 4, s->block.data()));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetKindName(), "ElemScalar");
}

TEST_F(DrRequestTest, StrainLabelsUseTheStrainVonMises) {
  const int strain = type("Strain", "Tensor", 3);
  for (int e = 1; e <= 2; ++e) {
    float t[6];
    stressAt(e, 0, t);
    ASSERT_EQ(ResultsDataBulkAddElemTensor(strain, rc_, static_cast<int16_t>(layer_), 0, e, 0, 0, t), 0);
  }
  ASSERT_EQ(DbFlushResultsDataBulk(), 0);
  DrDataDescriptor d(0, 0, 2);
  ASSERT_EQ(
      d.SetFromDatabase("LC1", "Static", "Strain", "Tensor", layerName().c_str(), "VONM", "", "", "", "", "", 0.0f), 0);
  DrOpCoerce c{};
  ASSERT_EQ(d.GetCoerce(&c), 0);
  // The text "VONM" is the same as for a stress, which gives DR_DERIVE_VONM; the type of the
  // stored result decides which formula is recorded.
  EXPECT_EQ(c.deriveType, DR_DERIVE_VMSTRN);
  EXPECT_EQ(d.IsStrainResult(), 1);
}

}  // namespace

namespace {

// A list of registers: register 5 holds von Mises of "Doubled"; the request
// (von Mises of "Static") sums and averages itself with it.
TEST_F(DrRequestTest, ListOfRegistersIsBuilt) {
  {
    int st = 0;
    DrDataRegister* reg = DrFindOrCreateRegister(5, 0, 2, &st);
    ASSERT_NE(reg, nullptr) << st;
    ASSERT_EQ(vonMises(*reg, "Doubled"), 0);
  }
  const int ids[1] = {5};
  const float ones[2] = {1.0f, 1.0f};
  struct Case {
    bool sum;
    double factor;
  };
  // The request counts as 1 and register 5 as 2 times von Mises of "Static": the sum is 1 + 2 = 3
  // and the average 1.5.
  for (const Case& c : {Case{true, 3.0}, Case{false, 1.5}}) {
    SCOPED_TRACE(c.sum);
    // Only the containers are reset between the passes. Resetting the registers too would remove
    // register 5, which the list needs.
    DrContainersReset();
    DrDataDescriptor d(0, 0, 2);
    ASSERT_EQ(vonMises(d), 0);
    ASSERT_EQ(d.SetListRegisters(1, ids), 0);
    ASSERT_EQ(c.sum ? d.AddListSum(2, ones) : d.AddListAverage(), 0);
    int st = -1;
    std::unique_ptr<DrDataObject> o(DrBuildFromDescriptor(d, elems_.get(), nullptr, &st));
    ASSERT_NE(o, nullptr) << st;
    expectTimesVonMises(o.get(), c.factor);
  }
}

// A history over "Static" and "Doubled": the object keeps "Doubled" as its
// list member, and a history over a register keeps the register's request.
TEST_F(DrRequestTest, HistoryObjectsKeepTheirMemberSources) {
  const std::string layer = layerName();
  const char* lcs[1] = {"LC1"};
  const char* rcs[1] = {"Doubled"};
  const char* pri[1] = {"Stress"};
  const char* sec[1] = {"Tensor"};
  const char* lay[1] = {layer.c_str()};
  DrDataDescriptor d(0, 0, 2);
  ASSERT_EQ(vonMises(d), 0);
  ASSERT_EQ(d.SetListSources(1, lcs, rcs, pri, sec, lay), 0);
  DrOpListHistory history{};
  // The history record is appended directly, with its size looked up by kind. Unlike a sum or a
  // maximum, a history does not merge the list: the object keeps one block per entry, here two.
  ASSERT_EQ(d.AppendOperation(DR_OP_LIST_HISTORY, DrOpRecordSize(DR_OP_LIST_HISTORY), &history), 0);
  int st = -1;
  std::unique_ptr<DrDataObject> o(DrBuildFromDescriptor(d, elems_.get(), nullptr, &st));
  ASSERT_NE(o, nullptr) << st;
  ASSERT_EQ(o->listDataCount, 2);
  char names[5][1][81] = {};
  ASSERT_EQ(o->GetListSourceDescriptions(names[0], names[1], names[2], names[3], names[4]), 0);
  EXPECT_STREQ(names[0][0], "LC1");
  EXPECT_STREQ(names[1][0], "Doubled");
  EXPECT_STREQ(names[2][0], "Stress");
  DrRequestAttributes a{};
  ASSERT_EQ(o->GetAttributes(&a), 0);
  EXPECT_EQ(a.listFlag, 1);

  // The same over register 5 (von Mises of "Doubled"): block 1 holds twice
  // block 0 and the object's list embeds the register's request.
  {
    DrDataRegister* reg = DrFindOrCreateRegister(5, 0, 2, &st);
    ASSERT_NE(reg, nullptr) << st;
    ASSERT_EQ(vonMises(*reg, "Doubled"), 0);
  }
  DrContainersReset();
  const int ids[1] = {5};
  DrDataDescriptor r(0, 0, 2);
  ASSERT_EQ(vonMises(r), 0);
  ASSERT_EQ(r.SetListRegisters(1, ids), 0);
  ASSERT_EQ(r.AppendOperation(DR_OP_LIST_HISTORY, DrOpRecordSize(DR_OP_LIST_HISTORY), &history), 0);
  std::unique_ptr<DrDataObject> h(DrBuildFromDescriptor(r, elems_.get(), nullptr, &st));
  ASSERT_NE(h, nullptr) << st;
  ASSERT_EQ(h->listDataCount, 2);
  const int e = FEMIndexElemPosition(1);
  float both[2] = {};
  int blocks = 0;
  // Reads up to two blocks for the first node of element 1. The data is scalar, so each block
  // fills one float: the request's own value, then the register's.
  h->GatherEntityBlocks(e, 0, 2, both, &blocks);
  ASSERT_EQ(blocks, 2);
  EXPECT_NEAR(both[1], 2.0f * both[0], 1e-3f * std::fabs(both[1]));
  std::unique_ptr<DrDataDescriptor> list(h->GetListDescriptor());
  ASSERT_NE(list, nullptr);
  const DrDbDescriptor* lr = list->record(&st);
  ASSERT_NE(lr, nullptr);
  // The member is one embedded request and no stored source, so the object can still tell that it
  // came from a register's request.
  EXPECT_EQ(lr->descCount, 1);
  EXPECT_EQ(lr->sourceCount, 0);
}

}  // namespace
