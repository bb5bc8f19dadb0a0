// Data objects over a small model: layouts, blocks, sharing, transformation,
// extremes, node queries and operations, against values worked by hand.
#include "results/DataRegister/drobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drregutil.h"
#include "results/util/femindex.h"
#include "results/util/resutlids.h"
#include "tests/db/fem/node/femtest.h"
#include "utilities/strings/utltime.h"

namespace {

// Nodes 1..9 on the 3 x 3 grid of spacing 2; QUAD4 elements 1 (nodes 1 2 5
// 4) and 2 (2 3 6 5), and a QUAD8 element 3 over the whole grid.
class DrObjectTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    FEMIndexFree();
    DrCoordSystemsClear();
    DrPatternsClear();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    elem(4, 1, {1, 2, 5, 4});
    elem(4, 2, {2, 3, 6, 5});
    elem(8, 3, {1, 3, 9, 7, 2, 6, 8, 4});
    ASSERT_EQ(FEMIndexValidate(), 0);
    nodes.reset(NodeEntityListNew());
    elems.reset(ElemEntityListNew());
    ASSERT_TRUE(nodes && elems);
    nodes->SetAll();
    elems->SetAll();
  }
  void TearDown() override {
    DrEndRequest();
    DrCoordSystemsClear();
    DrPatternsClear();
    FEMIndexFree();
    FemSession::TearDown();
  }
  static void elem(int topology, int id, std::vector<int> nodeIds) {
    int tops = topology, zero = 0, conflict = 0, ids = id;
    ASSERT_EQ(
        DbFCreateElems(1, static_cast<int>(nodeIds.size()), &tops, &zero, &zero, nodeIds.data(), -1, &ids, &conflict),
        0);
  }
  // A nodal object of the type over every node, values v[node][c] = 10 node + c.
  std::unique_ptr<DrDataObject> nodal(int type) {
    const int n = DrGetComponentCount(type);
    std::vector<float> v;
    std::vector<int> off;
    for (int i = 0; i < 9; ++i) {
      off.push_back(i * n);
      for (int c = 0; c < n; ++c) v.push_back(10.0f * (i + 1) + c);
    }
    std::vector<DrCoordSystem*> sys(9, DrGetCoordSystem(0, 0));
    return std::unique_ptr<DrDataObject>(DrNewDataObject(0, type, 0, nullptr, nodes.get(), nullptr, nodes.get(),
                                                         static_cast<int>(v.size()), v.data(), nullptr,
                                                         type == 0 ? nullptr : sys.data(), off.data(), nullptr));
  }
  std::unique_ptr<FEMEntityList> nodes, elems;
};

TEST_F(DrObjectTest, NodalLayoutAccessAndBlocks) {
  auto o = nodal(1);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->dataEntCount, 9);
  EXPECT_EQ(o->valueCount, 27);
  const int p5 = FEMIndexNodePosition(5);
  ASSERT_NE(o->GetEntityData(p5), nullptr);
  EXPECT_EQ(o->GetEntityData(p5)[1], 51.0f);
  EXPECT_EQ(o->GetEntityValueCount(8), 3);
  EXPECT_EQ(o->coordFlags, DR_COORD_ALL_SAME | DR_COORD_ALL_GLOBAL);
  // One block: NextBlock answers 1 once, then 0.
  o->ResetBlocks();
  EXPECT_EQ(o->NextBlock(), 1);
  EXPECT_EQ(o->NextBlock(), 0);
  EXPECT_EQ(o->currentBlock, 0);
  // Three blocks built through the descriptor constructor.
  DrNodalObject three(1, nullptr, nodes.get(), nullptr, nodes.get(), 0, 3);
  three.BuildOffsets();
  ASSERT_EQ(three.blockValues.size(), 3u);
  int walked = 0;
  three.ResetBlocks();
  while (three.NextBlock()) {
    three.values[3 * p5] = 100.0f * (three.currentBlock + 1);
    ++walked;
  }
  EXPECT_EQ(walked, 3);
  EXPECT_EQ(three.currentBlock, 0);
  EXPECT_EQ(three.values[3 * p5], 100.0f);
  EXPECT_EQ(three.GetBlockEntityData(p5, 0, 2)[0], 300.0f);
  EXPECT_EQ(three.values[3 * p5], 100.0f);
  float gathered[9];
  int count = 0;
  three.GatherEntityBlocks(p5, 0, 8, gathered, &count);
  EXPECT_EQ(count, 2);  // a third set of three floats does not fit in 8
  EXPECT_EQ(gathered[3], 200.0f);
  // A scalar object needs no transformation and carries no systems.
  auto s = nodal(0);
  EXPECT_TRUE(s->coordSystems.empty());
  int noTransform = 0;
  EXPECT_EQ(s->NeedsTransform(DrCoordSpec{3, 0}, &noTransform), 0);
  EXPECT_EQ(noTransform, 1);
}

TEST_F(DrObjectTest, ArraysAreKeptWhileShared) {
  DrNodalObject empty(1, nullptr, nodes.get(), nullptr, nodes.get(), 0, 4);
  empty.valueCount = 0;
  empty.AllocateArrays();
  EXPECT_EQ(empty.values, nullptr);
  EXPECT_EQ(empty.blockValues.size(), 1u);
  auto o = nodal(1);
  o->refCount = 1;
  o->FreeArrays();
  EXPECT_EQ(o->offsetsBuilt, 1);
  ASSERT_NE(o->values, nullptr);
  // An operation on a shared object makes a new one.
  const DrCoordSpec global{0, 0};
  int status = -1;
  DrDataObject* r = o->ApplyOperation(DR_OP_TRANSFORM, &global, 1, nullptr, &status);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_NE(r, o.get());
  EXPECT_EQ(r->GetEntityData(FEMIndexNodePosition(2))[2], 22.0f);
  int kind = -1;
  const void* body = nullptr;
  ASSERT_EQ(r->GetOperation(0, &kind, &body), 0);
  EXPECT_EQ(kind, DR_OP_TRANSFORM);
  delete r;
  o->refCount = 0;
  // Unshared, the same operation works in place; an operation kind without
  // a body gives 4600606 and no object.
  EXPECT_EQ(o->ApplyOperation(DR_OP_TRANSFORM, &global, 1, nullptr, &status), o.get());
  const DrOpCompFlags flags{1};
  EXPECT_EQ(o->ApplyOperation(DR_OP_COMP_FLAGS, &flags, 2, nullptr, &status), nullptr);
  EXPECT_EQ(status, DR_STS_UNKNOWN_OPERATION);
  // TakeArrays moves the arrays; the donor forgets them.
  auto other = nodal(1);
  auto taker = std::make_unique<DrNodalObject>(1, nullptr, nodes.get(), nullptr, nodes.get(), 0, 1);
  taker->TakeArrays(other.get());
  other->TakeArrays(nullptr);
  EXPECT_EQ(other->values, nullptr);
  ASSERT_NE(taker->values, nullptr);
  EXPECT_EQ(taker->values[4], 21.0f);
}

TEST_F(DrObjectTest, NodalTransformSkipsEntitiesWithoutValues) {
  int label = 0, next = 0;
  const float origin[3] = {0, 0, 0}, axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
  std::vector<float> v(27, 0.0f);
  std::vector<int> off(9);
  for (int i = 0; i < 9; ++i) {
    off[static_cast<size_t>(i)] = i * 3;
    v[static_cast<size_t>(3 * i)] = 1.0f;  // (1, 0, 0) in the frame: global +Y
  }
  off[4] = -1;
  std::vector<DrCoordSystem*> sys(9, DrGetCoordSystem(label, 1));
  sys[4] = nullptr;
  std::unique_ptr<DrDataObject> o(DrNewDataObject(0, 1, 0, nullptr, nodes.get(), nullptr, nodes.get(), 27, v.data(),
                                                  nullptr, sys.data(), off.data(), nullptr));
  EXPECT_EQ(o->Transform(DrCoordSpec{0, 0}), 0);
  EXPECT_EQ(o->coordSystems[4], nullptr);
  EXPECT_EQ(o->coordSystems[0], DrGetCoordSystem(0, 0));
  EXPECT_NEAR(o->values[0], 0, 1e-7);
  EXPECT_NEAR(o->values[1], 1, 1e-7);
  EXPECT_EQ(o->values[12], 1.0f);  // left as it was
  // Back into the frame: (1, 0, 0) again.
  EXPECT_EQ(o->Transform(DrCoordSpec{1, label}), 0);
  EXPECT_NEAR(o->values[0], 1, 1e-7);
  EXPECT_EQ(o->coordFlags & DR_COORD_ALL_GLOBAL, 0);
}

TEST_F(DrObjectTest, ElementNodalLayoutExtremesAndTransform) {
  DrENodalObject o(2, nullptr, elems.get(), nullptr, elems.get(), 0, 1);
  EXPECT_EQ(o.valueCount, 6 * (4 + 4 + 8));
  o.BuildOffsets();
  EXPECT_EQ(o.offsets[0], 0);
  EXPECT_EQ(o.offsets[1], 24);
  EXPECT_EQ(o.offsets[2], 48);
  ASSERT_NE(o.patterns[2], nullptr);
  EXPECT_EQ(o.patterns[2]->pointCount, 8);
  // Uniaxial xx stress 10 (element + point) at every point; point 1 of
  // element 2 missing.
  for (int e = 0; e < 3; ++e)
    for (int p = 0; p < o.patterns[static_cast<size_t>(e)]->pointCount; ++p) {
      float* t = o.values + o.offsets[e] + 6 * p;
      t[0] = 10.0f * (e + 1) + p;
      t[3] = 1.0f;
    }
  UtlSetNullReal(o.values + o.offsets[1] + 6);
  for (auto& s : o.coordSystems) s = DrGetCoordSystem(0, 0);
  o.UpdateCoordFlags();
  DrMinMaxRecord r;
  DrInitMinMaxRecord(&r);
  r.deriveType = DR_DERIVE_VONM;
  ASSERT_EQ(o.FindExtremes(elems.get(), &r), 0);
  // von Mises of (s, 0, 0, 1, 0, 0): sqrt(s^2 + 3).
  EXPECT_NEAR(r.minimum, std::sqrt(100.0 + 3), 1e-4);
  EXPECT_NEAR(r.maximum, std::sqrt(37.0 * 37 + 3), 1e-3);
  EXPECT_EQ(r.maxEntity, FEMIndexElemPosition(3));
  EXPECT_EQ(r.maxPoint, 7);
  EXPECT_EQ(r.dataLocation, 2);
  // XY as the derivation and a smaller list: element 2 only; its point 1 is
  // skipped, points 0, 2 and 3 give xx 20, 22, 23.
  std::unique_ptr<FEMEntityList> two(ElemEntityListNew());
  const int id2 = 2;
  ASSERT_EQ(two->AddIds(1, &id2, nullptr), 0);
  DrInitMinMaxRecord(&r);
  r.deriveType = 13;
  ASSERT_EQ(o.FindExtremes(two.get(), &r), 0);
  EXPECT_EQ(r.minimum, 20.0f);
  EXPECT_EQ(r.maximum, 23.0f);
  EXPECT_EQ(r.maxPoint, 3);
  r.deriveType = 30;  // a vector: not one value
  EXPECT_EQ(o.FindExtremes(two.get(), &r), DR_STS_DERIVE_NOT_SCALAR);
  // ASIS over the components not flagged.
  DrInitMinMaxRecord(&r);
  for (int k = 1; k < 6; ++k) r.componentFlags[k] = 1;
  ASSERT_EQ(o.FindExtremes(two.get(), &r), 0);
  EXPECT_EQ(r.maximum, 23.0f);
  std::unique_ptr<FEMEntityList> none(ElemEntityListNew());
  EXPECT_EQ(o.FindExtremes(none.get(), &r), DR_STS_NO_DATA);
  // Into the IJK system of each element: the quads' IJK is global; xx stays.
  EXPECT_EQ(o.Transform(DrCoordSpec{3, 0}), 0);
  EXPECT_EQ(o.coordSystems[0]->kind, 3);
  EXPECT_NEAR(o.values[0], 10, 1e-5);
  int kind = 0, code = -1;
  o.GetTableKind(&kind, &code);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(code, DrGetLocationCode(2));
  // A clone with its data is independent of the original.
  std::unique_ptr<DrDataObject> c(o.Clone(1));
  ASSERT_NE(c->values, nullptr);
  EXPECT_EQ(c->values[o.offsets[2] + 6 * 7], o.values[o.offsets[2] + 6 * 7]);
  c->values[0] = -1;
  EXPECT_NEAR(o.values[0], 10, 1e-5);
}

TEST_F(DrObjectTest, NodeQueriesAverageAndInterpolate) {
  // Values at the grid's corner nodes 1, 3, 9, 7 only.
  std::vector<float> v(9, 0.0f);
  std::vector<int> off(9, -1);
  const int corners[4] = {1, 3, 9, 7};
  const float cv[4] = {1, 3, 9, 7};
  for (int k = 0; k < 4; ++k) {
    const int p = FEMIndexNodePosition(corners[k]);
    off[static_cast<size_t>(p)] = p;
    v[static_cast<size_t>(p)] = cv[k];
  }
  std::unique_ptr<DrDataObject> o(DrNewDataObject(0, 0, 0, nullptr, nodes.get(), nullptr, nodes.get(), 9, v.data(),
                                                  nullptr, nullptr, off.data(), nullptr));
  auto* n = dynamic_cast<DrNodalObject*>(o.get());
  ASSERT_NE(n, nullptr);
  const int quad8 = FEMIndexElemPosition(3), quad4 = FEMIndexElemPosition(1);
  // Element 1 has one corner (node 1) with values: no average.
  EXPECT_EQ(n->AverageOverElement(quad4), nullptr);
  const float* avg = n->AverageOverElement(quad8);
  ASSERT_NE(avg, nullptr);
  EXPECT_EQ(avg[0], 5.0f);
  // Every edge of the QUAD8: its mid-side value is the mean of its corners.
  for (int edge = 0; edge < 4; ++edge) {
    int count = 0;
    const float* d = n->GetEdgeData(quad8, edge, &count);
    ASSERT_NE(d, nullptr) << edge;
    ASSERT_EQ(count, 3);
    EXPECT_FLOAT_EQ(d[2], 0.5f * (d[0] + d[1])) << edge;
  }
  EXPECT_EQ(n->GetEdgeData(quad4, 0), nullptr);  // node 2 is a corner there
  std::vector<float> out(9);
  ASSERT_EQ(n->ExtractValues(out.data(), DR_DERIVE_ASIS, nullptr), 0);
  EXPECT_EQ(out[static_cast<size_t>(FEMIndexNodePosition(9))], 9.0f);
  EXPECT_EQ(n->ExtractValues(nullptr, DR_DERIVE_ASIS, nullptr), 4600303);
}

TEST_F(DrObjectTest, DumpsNameEveryEntity) {
  auto o = nodal(1);
  o->offsets[1] = -1;
  char* text = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&text, &size);
  o->DumpValues(f);
  std::fclose(f);
  const std::string dump(text, size);
  std::free(text);
  EXPECT_NE(dump.find(" DrDataObjectDump: dataLocation=Nodal, dataType=Vector\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  entityCount=9, dataEntCount=9, dataNcomp=3, listDataCount=1\n"), std::string::npos);
  EXPECT_NE(dump.find("   NID=2:  NO DATA\n"), std::string::npos);
  EXPECT_NE(dump.find("NID= 1        CID= 0, CTYPE= Global: 1.000000e+01, 1.100000e+01, 1.200000e+01\n"),
            std::string::npos)
      << dump;
  EXPECT_EQ(dump.find("History Block"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(DrObjectTest, DerivedObjectsDropEntitiesWithoutValues) {
  DrENodalObject o(2, nullptr, elems.get(), nullptr, elems.get(), 0, 1);
  o.BuildOffsets();
  for (int e = 0; e < 3; ++e)
    for (int p = 0; p < o.patterns[static_cast<size_t>(e)]->pointCount; ++p) {
      float* t = o.values + o.offsets[e] + 6 * p;
      t[0] = 10.0f * (e + 1) + p;  // xx
      t[1] = -5.0f;                // yy
      t[4] = 2.0f;                 // yz
    }
  for (auto& s : o.coordSystems) s = DrGetCoordSystem(0, 0);
  o.UpdateCoordFlags();
  o.offsets[1] = -1;  // element 2 has no values
  const DrOpDerive vonm{DR_DERIVE_VONM, DrCoordSpec{12, 0}};
  int status = -1;
  std::unique_ptr<DrDataObject> r(o.ApplyOperation(DR_OP_DERIVE, &vonm, 1, nullptr, &status));
  ASSERT_NE(r, nullptr) << status;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r->dataType, 0);
  EXPECT_EQ(r->dataLocation, 2);
  EXPECT_TRUE(r->coordSystems.empty());
  EXPECT_EQ(r->offsets[1], -1);
  EXPECT_EQ(r->offsets[2], 4);  // moved down over the dropped element
  EXPECT_EQ(r->valueCount, 12);
  // von Mises of (xx, -5, 0, 0, 2, 0): sqrt(0.5((xx+5)^2 + 25 + xx^2) + 12).
  auto vm = [](double xx) { return std::sqrt(0.5 * ((xx + 5) * (xx + 5) + 25 + xx * xx) + 12); };
  EXPECT_NEAR(r->values[0], vm(10), 1e-4);
  EXPECT_NEAR(r->values[4 + 7], vm(37), 1e-4);
  EXPECT_NEAR(r->GetEntityPointData(FEMIndexElemPosition(3), 5)[0], vm(35), 1e-4);
  EXPECT_EQ(r->GetEntityData(FEMIndexElemPosition(2)), nullptr);
  // A derivation refused by the data type makes no object.
  const DrOpDerive mag{28, DrCoordSpec{12, 0}};
  EXPECT_EQ(o.ApplyOperation(DR_OP_DERIVE, &mag, 1, nullptr, &status), nullptr);
  EXPECT_EQ(status, DR_STS_UNKNOWN_OPERATION);
}

}  // namespace
