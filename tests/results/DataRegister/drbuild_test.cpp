// Building data objects from stored results and requests, the cache of built
// objects and the data register with derived results saved and read back.
#include "results/DataRegister/drbuild.h"

#include <gtest/gtest.h>

#include <memory>

#include "db/fa/lc/dblcquery.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/restype.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drmathop.h"
#include "results/DataRegister/drsource.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace {

using drresults::stressAt;
using drresults::vonMisesOf;

class DrBuildTest : public drresults::ResultsModel {
 protected:
  void SetUp() override {
    ResultsModel::SetUp();
    DrContainersReset();
    DrRegistersReset();
    DrRegisterDbHooks();
  }
  void TearDown() override {
    DrContainersReset();
    DrRegistersReset();
    ResultsModel::TearDown();
  }
  // A memory request: the stored stresses, then von Mises.
  std::unique_ptr<DrDataDescriptor> vonMisesRequest() {
    int st = 0;
    DrDbDataSource s("LC1", "Static", "Stress", "Tensor", layerName().c_str(), &st);
    EXPECT_EQ(st, 0);
    auto d = std::make_unique<DrDataDescriptor>(0, 0, 2);
    EXPECT_EQ(d->AddSource(0, static_cast<int>(s.block.size()), s.block.data()), 0);
    const DrOpDerive vonm{DR_DERIVE_VONM, DrCoordSpec{12, 0}};
    EXPECT_EQ(d->AppendOperation(DR_OP_DERIVE, DrOpRecordSize(DR_OP_DERIVE), &vonm), 0);
    return d;
  }
  void expectVonMises(DrDataObject* r) {
    ASSERT_NE(r, nullptr);
    for (int e = 1; e <= 2; ++e)
      for (int k = 0; k < 4; ++k) {
        float t[6];
        stressAt(e, k, t);
        const float* v = r->GetEntityPointData(FEMIndexElemPosition(e), k);
        ASSERT_NE(v, nullptr) << e << " " << k;
        EXPECT_NEAR(v[0], vonMisesOf(t), 1e-3 * vonMisesOf(t)) << e << " " << k;
      }
  }
};

TEST_F(DrBuildTest, StoredResultByIdsForEveryElement) {
  int lc = 0, pri = 0, sec = 0;
  ASSERT_EQ(DbGetLoadCaseId("LC1", &lc), 0);
  ASSERT_EQ(DrGetResultIds("Stress", "Tensor", &pri, &sec), 0);
  int st = -1;
  std::unique_ptr<DrDataObject> o(DrBuildDataObject(lc, rc_, pri, sec, layer_, nullptr, nullptr, &st));
  ASSERT_NE(o, nullptr) << st;
  EXPECT_EQ(o->dataEntCount, 2);
  EXPECT_EQ(o->dataLocation, 2);
  float t[6];
  stressAt(2, 1, t);
  EXPECT_EQ(o->GetEntityPointData(FEMIndexElemPosition(2), 1)[3], t[3]);
}

TEST_F(DrBuildTest, RequestsRunTheirRecordsAndAreCached) {
  auto request = vonMisesRequest();
  int st = -1;
  std::unique_ptr<DrDataObject> direct(DrBuildFromDescriptor(*request, elems_.get(), nullptr, &st));
  ASSERT_NE(direct, nullptr) << st;
  expectVonMises(direct.get());
  // The result remembers how it was made.
  EXPECT_EQ(direct->Compare(*request), 0);

  DrDataObject* a = DrGetDataObject(elems_.get(), nullptr, *request, &st);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(st, 0);
  DrDataObject* b = DrGetDataObject(elems_.get(), nullptr, *request, &st);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refCount, 2);
  EXPECT_EQ(DrCachedObjectCount(), 1);
  // A subset is answered by the same object.
  std::unique_ptr<FEMEntityList> one(ElemEntityListNew());
  const int id = 1;
  ASSERT_EQ(one->AddIds(1, &id, nullptr), 0);
  EXPECT_EQ(DrGetDataObject(one.get(), nullptr, *request, &st), a);
  DrReleaseDataObject(a);
  DrReleaseDataObject(a);
  EXPECT_EQ(DrCachedObjectCount(), 1);
  DrReleaseDataObject(a);
  EXPECT_EQ(DrCachedObjectCount(), 0);

  // A request built for one element, then asked for both, is extended.
  DrDataObject* small = DrGetDataObject(one.get(), nullptr, *request, &st);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->dataEntCount, 1);
  DrReleaseDataObject(small);  // the cache keeps it while... it has no holder
  EXPECT_EQ(DrCachedObjectCount(), 0);
  small = DrGetDataObject(one.get(), nullptr, *request, &st);
  small->refCount = 0;  // cached without holders
  DrDataObject* wide = DrGetDataObject(elems_.get(), nullptr, *request, &st);
  EXPECT_EQ(wide, small);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(wide->dataEntCount, 2);
  expectVonMises(wide);
  DrReleaseDataObject(wide);
}

TEST_F(DrBuildTest, EmbeddedRequestsAndMissingOperands) {
  auto inner = vonMisesRequest();
  // An outer request whose only operand is the embedded one: the derivation
  // ASIS on the scalar leaves it as it is.
  DrDataDescriptor outer(0, 0, 2);
  ASSERT_EQ(outer.AddDescriptor(*inner), 0);
  int st = -1;
  DrDataObject* r = DrBuildFromDescriptor(outer, elems_.get(), nullptr, &st);
  ASSERT_NE(r, nullptr) << st;
  expectVonMises(r);
  DrDiscardDataObject(r);
  // A math operation of two operands with one on the stack: 4600001.
  DrDataDescriptor two(0, 0, 2);
  ASSERT_EQ(two.AddDescriptor(*inner), 0);
  DrOpMathOp add{};
  add.mathOp = DrGetMathOp("+", &st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(two.AppendOperation(DR_OP_MATH_OP, DrOpRecordSize(DR_OP_MATH_OP), &add), 0);
  EXPECT_EQ(DrBuildFromDescriptor(two, elems_.get(), nullptr, &st), nullptr);
  EXPECT_EQ(st, DR_STS_NO_LOCATION_PAIR);
  EXPECT_EQ(DrCachedObjectCount(), 0);
  // No source at all.
  DrDataDescriptor empty(0, 0, 2);
  EXPECT_EQ(DrBuildFromDescriptor(empty, elems_.get(), nullptr, &st), nullptr);
  EXPECT_EQ(st, DR_STS_NO_OBJECT);
}

TEST_F(DrBuildTest, RegisteredResultIsSavedAndReadBack) {
  int st = -1;
  EXPECT_EQ(DrNextRegisterId("Scalar", "ENodal"), 0);
  DrDataRegister* reg = DrFindOrCreateRegisterByNames(3, "Scalar", "ENodal", &st);
  ASSERT_NE(reg, nullptr) << st;
  EXPECT_EQ(DrNextRegisterId("Scalar", "ENodal"), 4);
  // The same register by its location name or its type name; another
  // location is another register; an unknown name or a status handed in
  // finds nothing.
  st = 0;
  EXPECT_EQ(DrFindRegisterByLocName(3, 0, "ENodal", &st), reg);
  EXPECT_EQ(DrFindOrCreateRegisterByLocName(3, 0, "ENodal", &st), reg);
  EXPECT_EQ(DrFindOrCreateRegisterByTypeName(3, "Scalar", 2, &st), reg);
  EXPECT_EQ(st, 0);
  DrDataRegister* nodal = DrFindOrCreateRegisterByLocName(3, 0, "Nodal", &st);
  ASSERT_NE(nodal, nullptr) << st;
  EXPECT_NE(nodal, reg);
  EXPECT_EQ(DrFindRegisterByLocName(3, 0, "Nowhere", &st), nullptr);
  EXPECT_NE(st, 0);
  EXPECT_EQ(DrFindOrCreateRegisterByTypeName(3, "Scalar", 2, &st), nullptr);
  DrRemoveRegister(nodal);
  st = 0;
  auto request = vonMisesRequest();
  int kind = 0;
  const void* body = nullptr;
  DrDbDataSource s("LC1", "Static", "Stress", "Tensor", layerName().c_str(), &st);
  ASSERT_EQ(reg->AddSource(0, static_cast<int>(s.block.size()), s.block.data()), 0);
  ASSERT_EQ(request->GetOperation(1, &kind, &body), 0);
  ASSERT_EQ(reg->AppendOperation(kind, DrOpRecordSize(kind), body), 0);
  ASSERT_EQ(reg->StoreAsResult("LC1", "Static", "", "Von Mises", "Derived"), 0);
  ASSERT_EQ(DbFlushResultsDataBulk(), 0);

  // The saved result reads back through a database source.
  DrDbDataSource saved("LC1", "Static", "Von Mises", "Derived", "(NON-LAYERED)", &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(saved.dataType, 0);
  int lc = 0;
  ASSERT_EQ(DbGetLoadCaseId("LC1", &lc), 0);
  std::unique_ptr<DrDataObject> back(DrLoadDataObject(elems_.get(), nullptr, &saved, &st));
  ASSERT_NE(back, nullptr) << st;
  EXPECT_EQ(back->dataLocation, 2);
  expectVonMises(back.get());

  // The register is found again from its stored row once the registers in
  // memory are gone (their addresses may be reused, so the rebuilt register
  // is told by its contents, not its address).
  EXPECT_EQ(DrFindRegister(3, 0, 2, &st), reg);
  DrRegistersReset();
  DrDataRegister* again = DrFindRegister(3, 0, 2, &st);
  ASSERT_NE(again, nullptr) << st;
  EXPECT_EQ(again->Compare(*request), 0);
  EXPECT_EQ(DrFindRegister(4, 0, 2, &st), nullptr);
  EXPECT_EQ(st, DR_STS_NO_REGISTER);
  DrRemoveRegister(again);
  EXPECT_EQ(DrFindRegister(3, 0, 2, &st), nullptr);
}

}  // namespace
