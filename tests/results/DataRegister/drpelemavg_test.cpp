// Value groups of p-element grid results on quadrilaterals: element 1 spans
// (0, 0) to (2, 2), element 2 (2, 0) to (4, 2) and element 5 (2, 2) to
// (4, 4); with 3 x 3 grids, grid (i, j) lies at the element's corner plus
// (i, j). Coincident grid points are worked out by hand from that.
#include "results/DataRegister/drpelemavg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/pref/dbpref.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drpelem.h"
#include "tests/results/DataRegister/drresultsmodel.h"
#include "utilities/strings/utltime.h"

namespace {

class DrPElemAvgTest : public drresults::ResultsModel {
 protected:
  void SetUp() override {
    ResultsModel::SetUp();
    elem(5, {5, 6, 9, 8});
    FEMIndexMarkModified(1);
    ASSERT_EQ(FEMIndexValidate(), 0);
  }
  void TearDown() override {
    object_.reset();
    ResultsModel::TearDown();
  }
  static std::unique_ptr<FEMEntityList> list(std::vector<int> ids) {
    std::unique_ptr<FEMEntityList> l(ElemEntityListNew());
    EXPECT_EQ(l->AddIds(static_cast<int>(ids.size()), ids.data(), nullptr), 0);
    return l;
  }
  static int position(int id) {
    const FEMIndex* x = FEMIndexGet();
    for (int p = 0; p < x->elemCount; ++p)
      if (x->elemIds[static_cast<size_t>(p)] == id) return p;
    return -1;
  }
  // A PElement:2 object (3 x 3 grids) over the elements, nComp values per
  // grid from value(element id, grid, component), in data-list order.
  template <typename F>
  void makeObject(const std::vector<int>& ids, int dataType, int nComp, F value,
                  std::vector<DrCoordSystem*> systems = {}) {
    data_ = list(ids);
    const int res[3] = {3, 3, 3};
    std::vector<float> values;
    std::vector<int> offsets;
    std::vector<DrDataPattern*> patterns;
    FEMEntityListIter it;
    for (int id = data_->NextId(&it); id >= 0; id = data_->NextId(&it)) {
      offsets.push_back(static_cast<int>(values.size()));
      patterns.push_back(DrStvPElemPatternGet(4, 4, 0, 0, res));
      for (int g = 0; g < 9; ++g)
        for (int c = 0; c < nComp; ++c) values.push_back(value(id, g, c));
    }
    object_.reset(dynamic_cast<DrElDataObject*>(DrNewDataObject(
        5, dataType, 0, nullptr, data_.get(), nullptr, data_.get(), static_cast<int>(values.size()), values.data(),
        nullptr, systems.empty() ? nullptr : systems.data(), offsets.data(), patterns.data())));
    ASSERT_NE(object_, nullptr);
  }
  // A geometry tolerance of 0.009 and quadrilaterals e1 and e2 on nodes
  // first to first + 3 and first + 4 to first + 7 at xyz.
  static void nearQuads(int first, int e1, int e2, const double (&xyz)[24]) {
    if (DbFAddPref(303, DB_PREF_REAL, 0, 0, 0.009f, "") != 0) {
      ASSERT_EQ(DbFSetPref(303, DB_PREF_REAL, 0, 0, 0.009f, ""), 0);
    }
    int ids[8], frames[8] = {};
    for (int k = 0; k < 8; ++k) ids[k] = first + k;
    int dup = 0;
    ASSERT_EQ(DbCreateNodes(8, frames, frames, xyz, 0, ids, &dup), 0);
    elem(e1, {first, first + 1, first + 2, first + 3});
    elem(e2, {first + 4, first + 5, first + 6, first + 7});
    FEMIndexMarkModified(1);
    ASSERT_EQ(FEMIndexValidate(), 0);
  }
  // The row of grid g of an element in dst.
  const float* row(const std::vector<float>& dst, int id, int g) const {
    const int off = object_->GetEntityOffset(position(id));
    return dst.data() + off + object_->dataNcomp * g;
  }
  std::unique_ptr<FEMEntityList> data_;
  std::unique_ptr<DrElDataObject> object_;
};

// Elements 1 and 2 share the edge x = 2: grids 2, 5, 8 of element 1 meet
// grids 0, 3, 6 of element 2. Element 5 is not in the list and keeps its
// rows of dst.
TEST_F(DrPElemAvgTest, SharedEdgeMeanSumAndSpread) {
  makeObject({1, 2, 5}, 0, 1, [](int id, int g, int) { return id == 1 ? 1.0f + g : 100.0f * id + g; });
  const std::unique_ptr<FEMEntityList> pair = list({1, 2});
  struct Case {
    int method;
    float shared[3];
    float interior;
  };
  // Pairs (3, 200), (6, 203), (9, 206); interior grid 4 of element 1 (5).
  const Case cases[] = {{0, {101.5f, 104.5f, 107.5f}, 5.0f},
                        {1, {101.5f, 104.5f, 107.5f}, 5.0f},
                        {2, {203.0f, 209.0f, 215.0f}, 5.0f},
                        {3, {197.0f, 197.0f, 197.0f}, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    std::vector<float> dst(static_cast<size_t>(object_->valueCount), -7.0f);
    const int st =
        c.method == 3
            ? DrPElemVGDifference(pair.get(), object_.get(), nullptr, 1, object_->values, dst.data(), nullptr)
            : DrPElemVGAverage(pair.get(), object_.get(), nullptr, 1, object_->values, dst.data(), nullptr, c.method);
    ASSERT_EQ(st, 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(*row(dst, 1, 2 + 3 * k), c.shared[k]);
      EXPECT_FLOAT_EQ(*row(dst, 2, 3 * k), c.shared[k]);
    }
    EXPECT_FLOAT_EQ(*row(dst, 1, 4), c.interior);
    for (int g = 0; g < 9; ++g) EXPECT_FLOAT_EQ(*row(dst, 5, g), -7.0f);
  }
  // The source values are left as they were.
  EXPECT_FLOAT_EQ(object_->values[object_->GetEntityOffset(position(1)) + 2], 3.0f);
}

// Node 5 (2, 2) carries grid 8 of element 1, grid 6 of element 2 and grid 0
// of element 5: values 1, 2 and 6 give 3, 9 and 5.
TEST_F(DrPElemAvgTest, ThreeGridsAtOnePoint) {
  makeObject({1, 2, 5}, 0, 1, [](int id, int g, int) {
    if (id == 1 && g == 8) return 1.0f;
    if (id == 2 && g == 6) return 2.0f;
    if (id == 5 && g == 0) return 6.0f;
    return 50.0f * id + g;
  });
  const float expected[3] = {3.0f, 9.0f, 5.0f};
  for (int method : {0, 2, 3}) {
    std::vector<float> dst(static_cast<size_t>(object_->valueCount), 0.0f);
    if (method == 3)
      ASSERT_EQ(DrPElemVGDifference(data_.get(), object_.get(), nullptr, 1, object_->values, dst.data(), nullptr), 0);
    else
      ASSERT_EQ(DrPElemVGAverage(data_.get(), object_.get(), nullptr, 1, object_->values, dst.data(), nullptr, method),
                0);
    const float want = expected[method == 0 ? 0 : method == 2 ? 1 : 2];
    EXPECT_FLOAT_EQ(*row(dst, 1, 8), want) << method;
    EXPECT_FLOAT_EQ(*row(dst, 2, 6), want) << method;
    EXPECT_FLOAT_EQ(*row(dst, 5, 0), want) << method;
  }
}

// The same point with element 2's grid 6 missing: 1 and 6 give the mean 3.5,
// the sum 7 and the spread 5, and the missing grid takes the group's value.
// Element 1's interior grid 4 is missing and alone: it stays missing.
TEST_F(DrPElemAvgTest, MissingGridsTakeNoPart) {
  makeObject({1, 2, 5}, 0, 1, [](int id, int g, int) {
    float v = 50.0f * id + g;
    if (id == 1 && g == 8) v = 1.0f;
    if (id == 5 && g == 0) v = 6.0f;
    if ((id == 2 && g == 6) || (id == 1 && g == 4)) UtlSetNullReal(&v);
    return v;
  });
  const std::pair<int, float> cases[] = {{0, 3.5f}, {2, 7.0f}, {3, 5.0f}};
  for (auto [method, want] : cases) {
    SCOPED_TRACE(method);
    std::vector<float> dst(static_cast<size_t>(object_->valueCount), 0.0f);
    if (method == 3)
      ASSERT_EQ(DrPElemVGDifference(data_.get(), object_.get(), nullptr, 1, object_->values, dst.data(), nullptr), 0);
    else
      ASSERT_EQ(DrPElemVGAverage(data_.get(), object_.get(), nullptr, 1, object_->values, dst.data(), nullptr, method),
                0);
    EXPECT_FLOAT_EQ(*row(dst, 1, 8), want);
    EXPECT_FLOAT_EQ(*row(dst, 2, 6), want);
    EXPECT_FLOAT_EQ(*row(dst, 5, 0), want);
    EXPECT_TRUE(UtlIsNullReal(*row(dst, 1, 4)));
  }
}

// With a geometry tolerance of 0.009 (coincidence 0.001): element 6 starts
// 0.0009 beyond element 2's edge x = 4 and joins it; element 7 starts 0.0011
// beyond element 6's far edge and stays apart.
TEST_F(DrPElemAvgTest, CoincidenceTolerance) {
  const double xyz[24] = {4.0009, 0, 0, 6.0009, 0, 0, 6.0009, 2, 0, 4.0009, 2, 0,
                          6.002,  0, 0, 8,      0, 0, 8,      2, 0, 6.002,  2, 0};
  ASSERT_NO_FATAL_FAILURE(nearQuads(11, 6, 7, xyz));
  makeObject({2, 6, 7}, 0, 1, [](int id, int g, int) { return 10.0f * id + g; });
  std::vector<float> dst(static_cast<size_t>(object_->valueCount), 0.0f);
  ASSERT_EQ(DrPElemVGAverage(data_.get(), object_.get(), nullptr, 1, object_->values, dst.data(), nullptr, 0), 0);
  EXPECT_NEAR(DrPElemVGTolerance(), 0.001f, 1e-7f);
  // Element 2 grid 2 (22) with element 6 grid 0 (60).
  EXPECT_FLOAT_EQ(*row(dst, 2, 2), 41.0f);
  EXPECT_FLOAT_EQ(*row(dst, 6, 0), 41.0f);
  // Element 6 grid 2 (62) and element 7 grid 0 (70) stay apart.
  EXPECT_FLOAT_EQ(*row(dst, 6, 2), 62.0f);
  EXPECT_FLOAT_EQ(*row(dst, 7, 0), 70.0f);
  // A difference run keeps the tolerance of the last average.
  ASSERT_EQ(DrPElemVGDifference(data_.get(), object_.get(), nullptr, 1, object_->values, dst.data(), nullptr), 0);
  EXPECT_FLOAT_EQ(*row(dst, 6, 0), 38.0f);
  EXPECT_FLOAT_EQ(*row(dst, 7, 0), 0.0f);
}

// A chain: element 8 starts 0.0008 beyond element 2's edge x = 4 and
// element 9 0.0008 beyond element 8, so grid (0, 0) of element 9 lies 0.0016
// from element 2's grid 2, farther than the tolerance 0.001, yet the three
// form one group through element 8.
TEST_F(DrPElemAvgTest, ChainOfNearPointsFormsOneGroup) {
  const double xyz[24] = {4.0008, 0, 0, 6.0008, 0, 0, 6.0008, 2, 0, 4.0008, 2, 0,
                          4.0016, 0, 0, 6.0016, 0, 0, 6.0016, 2, 0, 4.0016, 2, 0};
  ASSERT_NO_FATAL_FAILURE(nearQuads(21, 8, 9, xyz));
  makeObject({2, 8, 9}, 0, 1, [](int id, int g, int) { return g == 0 || g == 2 ? 10.0f * id : 0.0f; });
  std::vector<float> dst(static_cast<size_t>(object_->valueCount), 0.0f);
  ASSERT_EQ(DrPElemVGAverage(data_.get(), object_.get(), nullptr, 1, object_->values, dst.data(), nullptr, 0), 0);
  // Element 2 grid 2 (20), element 8 grid 0 (80), element 9 grid 0 (90).
  EXPECT_FLOAT_EQ(*row(dst, 2, 2), 190.0f / 3.0f);
  EXPECT_FLOAT_EQ(*row(dst, 8, 0), 190.0f / 3.0f);
  EXPECT_FLOAT_EQ(*row(dst, 9, 0), 190.0f / 3.0f);
}

// Element 1's vectors are in the model's frame whose x runs along global Y;
// element 2's are global. Combined in the global frame: (1, 0, 0) there is
// (0, 1, 0), averaged with (0, 3, 0) to (0, 2, 0).
TEST_F(DrPElemAvgTest, ValuesCombinedInTheTargetSystem) {
  DrCoordSystem* frame = DrGetCoordSystem(frame_, 1);
  DrCoordSystem* global = DrGetCoordSystem(0, 0);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(global, nullptr);
  makeObject({1, 2}, 1, 3,
             [](int id, int, int c) {
               if (id == 1) return c == 0 ? 1.0f : 0.0f;
               return c == 1 ? 3.0f : 0.0f;
             },
             {frame, global});
  std::vector<float> dst(static_cast<size_t>(object_->valueCount), 0.0f);
  std::vector<DrCoordSystem*> systems(2, nullptr);
  ASSERT_EQ(DrPElemVGAverage(data_.get(), object_.get(), global, 3, object_->values, dst.data(), systems.data(), 0), 0);
  const float* shared1 = row(dst, 1, 2);
  const float* shared2 = row(dst, 2, 0);
  for (const float* v : {shared1, shared2}) {
    EXPECT_NEAR(v[0], 0.0f, 1e-6f);
    EXPECT_NEAR(v[1], 2.0f, 1e-6f);
    EXPECT_NEAR(v[2], 0.0f, 1e-6f);
  }
  // Element 1's interior grid in the global frame.
  EXPECT_NEAR(row(dst, 1, 4)[1], 1.0f, 1e-6f);
  EXPECT_EQ(systems[0], global);
  EXPECT_EQ(systems[1], global);
}

TEST_F(DrPElemAvgTest, RecordDumps) {
  float values[2] = {1.5f, 2.5f}, at[3] = {1, 2, 3};
  DrPElemVGAvgAvging r;
  r.m_elemId = 4;
  r.m_VGId = 7;
  r.m_VGData = values;
  r.m_VGLoc = at;
  testing::internal::CaptureStdout();
  r.DumpVGInfo(2);
  const std::string text = testing::internal::GetCapturedStdout();
  EXPECT_EQ(text,
            "***Entering DrPElemVGAvgAvging::DumpVGInfo( int ncomp )***\nm_elemId = 4,  m_VGId = 7\n"
            "m_VGLoc: (1.000000, 2.000000, 3.000000)\nm_VGData[0] = 1.500000\nm_VGData[1] = 2.500000\n"
            "***Leaving DrPElemVGAvgAvging::DumpVGInfo( int ncomp )***\n\n");
}

// Conversions of a PElement:2 object whose grid (i, j) of element id carries
// 100 id + i + 10 j (a field linear in each element's parametric
// coordinates).
class DrPElemConvertTest : public DrPElemAvgTest {
 protected:
  void SetUp() override {
    DrPElemAvgTest::SetUp();
    makeObject({1, 2, 5}, 0, 1, [](int id, int g, int) { return 100.0f * id + g % 3 + 10.0f * (g / 3); });
  }
  std::unique_ptr<DrDataObject> convert(int location, int method, int domain, int extrap, int* st) {
    const DrOpCoerce r{location, DrCoordSpec{12, 0}, 54, method, domain, extrap};
    return std::unique_ptr<DrDataObject>(object_->ApplyOperation(DR_OP_COERCE, &r, 1, nullptr, st));
  }
};

TEST_F(DrPElemConvertTest, GridValuesAveragedAcrossElements) {
  int st = -1;
  std::unique_ptr<DrDataObject> o = convert(5, 0, 0, 0, &st);
  ASSERT_NE(o, nullptr) << st;
  auto* pe = dynamic_cast<DrPElementObject*>(o.get());
  ASSERT_NE(pe, nullptr);
  // Edge x = 2 of elements 1 and 2: (102, 200), (112, 210); (122, 220) is
  // node 5, below.
  for (int k = 0; k < 2; ++k) {
    const float want = (100.0f + 2 + 10.0f * k + 200.0f + 10.0f * k) / 2.0f;
    EXPECT_FLOAT_EQ(pe->GetEntityData(position(1))[2 + 3 * k], want) << k;
    EXPECT_FLOAT_EQ(pe->GetEntityData(position(2))[3 * k], want) << k;
  }
  // Node 5 (2, 2): 122, 220 and 500.
  EXPECT_FLOAT_EQ(pe->GetEntityData(position(5))[0], (122.0f + 220.0f + 500.0f) / 3.0f);
  // An interior grid keeps its value; the source is left.
  EXPECT_FLOAT_EQ(pe->GetEntityData(position(1))[4], 111.0f);
  EXPECT_FLOAT_EQ(object_->GetEntityData(position(1))[2], 102.0f);
  // The spread.
  std::unique_ptr<DrDataObject> d = convert(5, 3, 0, 0, &st);
  ASSERT_NE(d, nullptr) << st;
  EXPECT_FLOAT_EQ(d->GetEntityData(position(1))[2], 98.0f);
  EXPECT_FLOAT_EQ(d->GetEntityData(position(1))[4], 0.0f);
}

TEST_F(DrPElemConvertTest, GridValuesToNodesAndCentroids) {
  int st = -1;
  // Element nodes by the shape functions: element 1's nodes (0,0), (1,0),
  // (1,1), (0,1) of its parametric square carry 100, 102, 122, 120.
  std::unique_ptr<DrDataObject> en = convert(2, 4, 6, 0, &st);
  ASSERT_NE(en, nullptr) << st;
  const float want[4] = {100, 102, 122, 120};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(en->GetEntityPointData(position(1), k)[0], want[k], 1e-4f) << k;
  // Centroids: the mean of the grid values, 111 for element 1.
  std::unique_ptr<DrDataObject> c = convert(3, 4, 6, 1, &st);
  ASSERT_NE(c, nullptr) << st;
  EXPECT_NEAR(c->GetEntityData(position(1))[0], 111.0f, 1e-4f);
  // Nodes averaged over the elements: node 5 (2, 2) gets 122, 220, 500.
  std::unique_ptr<DrDataObject> n = convert(0, 0, 0, 0, &st);
  ASSERT_NE(n, nullptr) << st;
  EXPECT_NEAR(n->GetEntityData(FEMIndexNodePosition(5))[0], (122.0f + 220.0f + 500.0f) / 3.0f, 1e-3f);
  // No path from other locations onto grids.
  const DrOpCoerce toGrid{5, DrCoordSpec{12, 0}, 54, 4, 6, 0};
  std::unique_ptr<DrDataObject> bad(en->ApplyOperation(DR_OP_COERCE, &toGrid, 1, nullptr, &st));
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(st, DR_STS_NO_LOCATION_PAIR);
}

// PElement:2 to PElement:3 with "Average": each element's mean on all 16
// grids of its 4 x 4 grid.
TEST_F(DrPElemConvertTest, ElementMeansOnAnotherResolution) {
  int st = -1;
  std::unique_ptr<DrDataObject> o = convert(6, 4, 6, 1, &st);
  ASSERT_NE(o, nullptr) << st;
  auto* pe = dynamic_cast<DrPElementObject*>(o.get());
  ASSERT_NE(pe, nullptr);
  DrDataPattern* p = pe->GetElementPattern(position(2));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pointCount, 16);
  for (int g = 0; g < 16; ++g) EXPECT_NEAR(pe->GetEntityData(position(2))[g], 211.0f, 1e-4f) << g;
  // Without a transfer, another resolution has no path.
  std::unique_ptr<DrDataObject> same = convert(6, 0, 0, 0, &st);
  EXPECT_EQ(same, nullptr);
  EXPECT_EQ(st, DR_STS_NO_LOCATION_PAIR);
}

}  // namespace
