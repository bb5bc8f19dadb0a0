// Data sources over results stored in a small model: the rows of the
// requested entities, arranged by element point layouts, with their
// coordinate systems, loaded into data objects and derived.
#include "results/DataRegister/drsource.h"

#include <gtest/gtest.h>

#include "db/fa/lc/dblcquery.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/respos.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drsave.h"
#include "results/DataRegister/drregutil.h"
#include "results/util/femindex.h"
#include "results/util/reslayer.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace {

using drresults::stressAt;
using drresults::vonMisesOf;
using DrSourceTest = drresults::ResultsModel;

TEST_F(DrSourceTest, ResultNameLookups) {
  int pri = 0, sec = 0;
  ASSERT_EQ(DrGetResultTypeIds(stress_, &pri, &sec), 0);
  int wantPri = 0, wantSec = 0;
  ASSERT_EQ(DrGetResultIds("Stress", "Tensor", &wantPri, &wantSec), 0);
  EXPECT_EQ(pri, wantPri);
  EXPECT_EQ(sec, wantSec);
  EXPECT_NE(DrGetResultTypeIds(9999, &pri, &sec), 0);
  EXPECT_EQ(pri, 0);
  EXPECT_EQ(sec, 0);

  int other = 0;
  ASSERT_EQ(ResUtlCreateLayerPosition(7, 0, "Other", &other), 0);
  EXPECT_EQ(DrCheckLayerId(rc_, stress_, layer_), 0);
  EXPECT_EQ(DrCheckLayerId(rc_, stress_, other), DR_STS_LAYER_NOT_OF_RESULT);

  int lc = 0, second = 0, id2 = 0;
  ASSERT_EQ(DbGetLoadCaseId("LC1", &lc), 0);
  ASSERT_EQ(DbCreateExternalSubCase(lc, "Later", &second, &id2), 0);
  std::vector<DrResultCaseEntry> cases;
  ASSERT_EQ(DrListResultCases(&cases), 0);
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].text, "LC1, Static");
  EXPECT_EQ(cases[0].loadCaseId, lc);
  EXPECT_EQ(cases[0].resultCaseId, rc_);
  EXPECT_EQ(cases[1].text, "LC1, Later");
  EXPECT_EQ(cases[1].resultCaseId, second);
  // The text names the case again.
  int again = 0;
  ASSERT_EQ(DrGetResultCaseId("LC1", "Later", &again), 0);
  EXPECT_EQ(again, second);
}

TEST_F(DrSourceTest, ElementNodalTensorsComeInNodeOrder) {
  int st = -1;
  DrDbDataSource s("LC1", "Static", "Stress", "Tensor", layerName().c_str(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(s.dataType, 2);
  EXPECT_EQ(s.dataLocation, 1);
  EXPECT_EQ(s.complexForm, 0);
  EXPECT_EQ(s.GetLayerId(), layer_);
  DrSourceData d;
  ASSERT_EQ(s.GetData(elems_.get(), &d), 0);
  EXPECT_EQ(d.count, 2);
  EXPECT_EQ(d.location, 2);  // every element has the nodes layout
  EXPECT_EQ(d.valueCount, 48);
  ASSERT_EQ(d.patterns.size(), 2u);
  EXPECT_EQ(d.patterns[0]->kind, 2);
  ASSERT_EQ(d.systems.size(), 2u);
  EXPECT_EQ(d.systems[0], DrGetCoordSystem(0, 0));
  for (int e = 0; e < 2; ++e)
    for (int k = 0; k < 4; ++k) {
      float want[6];
      stressAt(e + 1, k, want);
      for (int c = 0; c < 6; ++c)
        EXPECT_EQ(d.values[static_cast<size_t>(d.offsets[static_cast<size_t>(e)] + 6 * k + c)], want[c])
            << e << " " << k << " " << c;
    }
  // Asked for nodes: the elements of those nodes (nodes 1 and 4 belong to
  // element 1 only).
  std::unique_ptr<FEMEntityList> some(NodeEntityListNew());
  const int ids[2] = {1, 4};
  ASSERT_EQ(some->AddIds(2, ids, nullptr), 0);
  DrSourceData one;
  ASSERT_EQ(s.GetData(some.get(), &one), 0);
  EXPECT_EQ(one.count, 1);
  // One element's rows in the pattern's order.
  float rows[24] = {};
  ASSERT_EQ(s.GetElementData(FEMIndexElemPosition(2), d.patterns[1], rows), 0);
  float want[6];
  stressAt(2, 3, want);
  EXPECT_EQ(rows[18], want[0]);
  std::unique_ptr<FEMEntityList> empty(ElemEntityListNew());
  DrSourceData none;
  EXPECT_EQ(s.GetData(empty.get(), &none), DR_STS_NO_DATA);
  char* text = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&text, &size);
  s.Dump(f);
  std::fclose(f);
  EXPECT_EQ(std::string(text, size),
            "  DrDbDataSource Dump: \n  ResultCase= LC1,Static\n  ResultType= Stress,Tensor\n"
            "  LayerPostn= " +
                layerName() + "\n");
  std::free(text);
}

TEST_F(DrSourceTest, NodalVectorsKeepTheFirstRowAndTheAnalysisFrame) {
  int st = -1;
  DrDbDataSource s("LC1", "Static", "Displacement", "Translation", layerName().c_str(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(s.dataLocation, 0);
  DrSourceData d;
  ASSERT_EQ(s.GetData(nodes_.get(), &d), 0);
  ASSERT_EQ(d.count, 3);
  EXPECT_EQ(d.values[3], 4.0f);  // node 2: its first row
  ASSERT_EQ(d.systems.size(), 3u);
  EXPECT_EQ(d.systems[2]->kind, 1);
  EXPECT_EQ(d.systems[2]->id, frame_);
  // Loaded and transformed: node 10's (1, 0, 0) in its frame is global +Y.
  std::unique_ptr<DrDataObject> o(DrLoadDataObject(nodes_.get(), nullptr, &s, &st));
  ASSERT_NE(o, nullptr) << st;
  EXPECT_EQ(o->Transform(DrCoordSpec{0, 0}), 0);
  const float* v = o->GetEntityData(FEMIndexNodePosition(10));
  ASSERT_NE(v, nullptr);
  EXPECT_NEAR(v[0], 0, 1e-7);
  EXPECT_NEAR(v[1], 1, 1e-7);
  EXPECT_EQ(o->GetEntityData(FEMIndexNodePosition(3)), nullptr);
  // The object remembers its source; the source is made again from it.
  int kind = -1;
  const void* body = nullptr;
  EXPECT_EQ(o->GetRecordType(0, &st), DR_REC_SOURCE);
  EXPECT_EQ(DrFirstSourceLayerId(*o), layer_);
  (void)kind;
  (void)body;
  std::unique_ptr<DrDataSource> again(CreateDrDataSource(0, static_cast<int>(s.block.size()), s.block.data()));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetResultCaseId(), s.GetResultCaseId());
  EXPECT_EQ(CreateDrDataSource(6, 1, s.block.data()), nullptr);
  int bad = 0;
  DrDbDataSource missing("LC1", "Static", "Nothing", "Translation", layerName().c_str(), &bad);
  EXPECT_NE(bad, 0);
}

TEST_F(DrSourceTest, StoredStressesBecomeVonMisesPerElementNode) {
  int st = -1;
  DrDbDataSource s("LC1", "Static", "Stress", "Tensor", layerName().c_str(), &st);
  ASSERT_EQ(st, 0);
  std::unique_ptr<DrDataObject> o(DrLoadDataObject(elems_.get(), nullptr, &s, &st));
  ASSERT_NE(o, nullptr) << st;
  EXPECT_EQ(o->dataLocation, 2);
  const DrOpDerive vonm{DR_DERIVE_VONM, DrCoordSpec{12, 0}};
  std::unique_ptr<DrDataObject> r(o->ApplyOperation(DR_OP_DERIVE, &vonm, 1, nullptr, &st));
  ASSERT_NE(r, nullptr) << st;
  for (int e = 1; e <= 2; ++e)
    for (int k = 0; k < 4; ++k) {
      float t[6];
      stressAt(e, k, t);
      const float* v = r->GetEntityPointData(FEMIndexElemPosition(e), k);
      ASSERT_NE(v, nullptr);
      EXPECT_NEAR(v[0], vonMisesOf(t), 1e-3 * vonMisesOf(t)) << e << " " << k;
    }
}

// The strain stored at point k of element e, and the imaginary part of a
// harmonic stress there.
void strainAt(int e, int k, float t[6]) {
  for (int c = 0; c < 6; ++c) t[c] = 1000.0f * e + 100.0f * k + c;
}
void harmonicImagAt(int e, int k, float t[6]) {
  for (int c = 0; c < 6; ++c) t[c] = -0.5f * e - 0.25f * k - 0.125f * c;
}

// Element 1 with its rows in node order, element 2 with one row.
TEST_F(DrSourceTest, RequestsOfEveryShapeGetTheirOwnRowsWhateverWasReadBefore) {
  const int strain = type("Strain", "Tensor", 3);
  const int16_t layer = static_cast<int16_t>(layer_);
  for (int k = 0; k < 4; ++k) {
    float t[6];
    strainAt(1, k, t);
    ASSERT_EQ(ResultsDataBulkAddElemTensor(strain, rc_, layer, static_cast<int16_t>(-k), 1, 0, 0, t), 0);
  }
  float c2[6];
  strainAt(2, 0, c2);
  ASSERT_EQ(ResultsDataBulkAddElemTensor(strain, rc_, layer, DR_PTN_CENTROID_ID, 2, 0, 0, c2), 0);
  ASSERT_EQ(DbFlushResultsDataBulk(), 0);
  int st = -1;
  DrDbDataSource s("LC1", "Static", "Strain", "Tensor", layerName().c_str(), &st);
  ASSERT_EQ(st, 0);
  // Each request, after those above it: its elements, their point counts.
  const struct {
    std::vector<int> elems;
    bool endRequestFirst;
  } requests[] = {{{2}, false}, {{1, 2}, false}, {{1}, false}, {{2}, false}, {{1}, true}, {{1, 2}, false}};
  for (const auto& r : requests) {
    if (r.endRequestFirst) DrEndRequest();
    std::unique_ptr<FEMEntityList> list(ElemEntityListNew());
    ASSERT_EQ(list->AddIds(static_cast<int>(r.elems.size()), r.elems.data(), nullptr), 0);
    DrSourceData d;
    ASSERT_EQ(s.GetData(list.get(), &d), 0);
    ASSERT_EQ(d.count, static_cast<int>(r.elems.size()));
    ASSERT_EQ(d.offsets.size(), r.elems.size());
    int values = 0;
    for (size_t i = 0; i < r.elems.size(); ++i) {
      const int e = r.elems[i], points = e == 1 ? 4 : 1;
      ASSERT_EQ(d.patterns[i]->pointCount, points) << e;
      ASSERT_EQ(d.offsets[i], values) << e;
      for (int k = 0; k < points; ++k) {
        float want[6];
        strainAt(e, k, want);
        for (int c = 0; c < 6; ++c)
          EXPECT_EQ(d.values[static_cast<size_t>(values + 6 * k + c)], want[c]) << e << " " << k << " " << c;
      }
      values += 6 * points;
    }
    EXPECT_EQ(d.valueCount, values);
    EXPECT_EQ(d.values.size(), static_cast<size_t>(values));
  }
}

// A harmonic stress in real and imaginary members: element 1 with its rows
// in node order, element 2 with its rows from the last node to the first.
TEST_F(DrSourceTest, ImaginaryMembersFollowTheirRealRowsIntoNodeOrder) {
  char p[160], q[160];
  std::memset(p, ' ', sizeof p);
  std::memset(q, ' ', sizeof q);
  for (int i = 0; i < 2; ++i) {
    std::memcpy(p + 80 * i, "Stress", 6);
    std::memcpy(q + 80 * i, "Harmonic", 8);
  }
  int dataTypes[2] = {3, 3}, forms[2] = {1, 2}, units[2] = {0, 0}, ids[2] = {0, 0};
  ASSERT_EQ(DbFCreateResTypes(2, p, q, dataTypes, forms, "Result_Utilities", units, ids), 0);
  ASSERT_NE(ids[0], ids[1]);
  ASSERT_EQ(DbFAssocResTypes(1, &ids[0], &ids[1]), 0);
  const int16_t layer = static_cast<int16_t>(layer_);
  for (int e = 1; e <= 2; ++e)
    for (int j = 0; j < 4; ++j) {
      const int k = e == 1 ? j : 3 - j;
      float re[6], im[6];
      stressAt(e, k, re);
      harmonicImagAt(e, k, im);
      ASSERT_EQ(ResultsDataBulkAddElemTensor(ids[0], rc_, layer, static_cast<int16_t>(-k), e, 0, 0, re), 0);
      ASSERT_EQ(ResultsDataBulkAddElemTensor(ids[1], rc_, layer, static_cast<int16_t>(-k), e, 0, 0, im), 0);
    }
  ASSERT_EQ(DbFlushResultsDataBulk(), 0);
  int st = -1;
  DrDbDataSource s("LC1", "Static", "Stress", "Harmonic", layerName().c_str(), &st);
  ASSERT_EQ(st, 0);
  // The read buffers of a complex result hold the second members.
  DrReadBuffers b;
  ASSERT_EQ(s.AllocNodalReadBuffers(2, &b), 0);
  EXPECT_EQ(b.values.size(), 12u);
  EXPECT_EQ(b.second.size(), 12u);
  for (const std::vector<int>& elems : {std::vector<int>{1, 2}, std::vector<int>{1}, std::vector<int>{2}}) {
    std::unique_ptr<FEMEntityList> list(ElemEntityListNew());
    ASSERT_EQ(list->AddIds(static_cast<int>(elems.size()), elems.data(), nullptr), 0);
    DrSourceData d;
    ASSERT_EQ(s.GetData(list.get(), &d), 0);
    ASSERT_EQ(d.count, static_cast<int>(elems.size()));
    ASSERT_EQ(d.values.size(), 24 * elems.size());
    ASSERT_EQ(d.conjValues.size(), d.values.size());
    for (size_t i = 0; i < elems.size(); ++i)
      for (int k = 0; k < 4; ++k) {
        float re[6], im[6];
        stressAt(elems[i], k, re);
        harmonicImagAt(elems[i], k, im);
        for (int c = 0; c < 6; ++c) {
          const size_t at = static_cast<size_t>(d.offsets[i] + 6 * k + c);
          EXPECT_EQ(d.values[at], re[c]) << elems[i] << " " << k << " " << c;
          EXPECT_EQ(d.conjValues[at], im[c]) << elems[i] << " " << k << " " << c;
        }
      }
  }
}

// The buffers of the bulk reads: their arrays by data type and location,
// room for every element position of the database per element, and the
// statuses of an empty request, of a database without element positions
// and of a count beyond what the allocator can give (refused before any
// allocation, the buffers given back).
TEST_F(DrSourceTest, ReadBuffersByDataTypeAndTheirFailures) {
  int st = -1;
  DrDbDataSource disp("LC1", "Static", "Displacement", "Translation", layerName().c_str(), &st);
  ASSERT_EQ(st, 0);
  DrReadBuffers b;
  ASSERT_EQ(disp.AllocNodalReadBuffers(5, &b), 0);
  EXPECT_EQ(b.componentCount, 3);
  EXPECT_EQ(b.rowBytes, 12);
  EXPECT_EQ(b.rows, 5u);
  EXPECT_EQ(b.ids.size(), 5u);
  EXPECT_NE(b.ids.data(), nullptr);
  EXPECT_EQ(b.values.size(), 15u);
  EXPECT_EQ(b.cids.size(), 5u);
  EXPECT_EQ(b.cidTypes.size(), 5u);
  EXPECT_TRUE(b.positions.empty());
  EXPECT_TRUE(b.second.empty());
  EXPECT_EQ(disp.AllocNodalReadBuffers(0, &b), DR_STS_NO_DATA);
  // 2^31 - 1 vectors need 24 GiB of values.
  EXPECT_EQ(disp.AllocNodalReadBuffers(INT32_MAX, &b), DR_STS_NO_MEMORY);
  EXPECT_EQ(b.ids.data(), nullptr);
  EXPECT_EQ(b.rows, 0u);
  EXPECT_TRUE(b.values.empty());
  EXPECT_TRUE(b.cids.empty());

  DrDbDataSource stress("LC1", "Static", "Stress", "Tensor", layerName().c_str(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(stress.AllocElemReadBuffers(3, &b), DR_STS_NO_ELEM_POSITIONS);
  const float corners[16] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0};
  int positions[4] = {};
  ASSERT_EQ(DbFCreateElemPositions(4, 1, corners, positions), 0);
  ASSERT_EQ(stress.AllocElemReadBuffers(3, &b), 0);
  EXPECT_EQ(b.componentCount, 6);
  EXPECT_EQ(b.rowBytes, 24);
  EXPECT_EQ(b.rows, 12u);
  EXPECT_EQ(b.ids.size(), 13u);
  EXPECT_EQ(b.positions.size(), 12u);
  EXPECT_EQ(b.values.size(), 72u);
  EXPECT_EQ(b.cids.size(), 12u);
  EXPECT_TRUE(b.second.empty());
  EXPECT_EQ(stress.AllocElemReadBuffers(0, &b), DR_STS_NO_DATA);
  // Four positions for each of 2^30 elements: more sets than a read counts.
  EXPECT_EQ(stress.AllocElemReadBuffers(1 << 30, &b), DR_STS_NO_MEMORY);
  EXPECT_EQ(b.ids.data(), nullptr);
  EXPECT_TRUE(b.positions.empty());
  EXPECT_TRUE(b.values.empty());
}

// A nodal read makes room for one row per requested node; node 2 has two
// rows, so the read of node 2 alone grows its buffers and keeps the first.
TEST_F(DrSourceTest, ANodeWithMoreRowsThanRoomKeepsItsFirst) {
  int st = -1;
  DrDbDataSource s("LC1", "Static", "Displacement", "Translation", layerName().c_str(), &st);
  ASSERT_EQ(st, 0);
  for (const std::vector<int>& nodes : {std::vector<int>{2}, std::vector<int>{2, 1}, std::vector<int>{10, 2}}) {
    std::unique_ptr<FEMEntityList> list(NodeEntityListNew());
    ASSERT_EQ(list->AddIds(static_cast<int>(nodes.size()), nodes.data(), nullptr), 0);
    DrSourceData d;
    ASSERT_EQ(s.GetData(list.get(), &d), 0);
    ASSERT_EQ(d.count, static_cast<int>(nodes.size()));
    const float* v2 =
        d.values.data() + d.offsets[static_cast<size_t>(d.entities->MapPosition(FEMIndexNodePosition(2)))];
    EXPECT_EQ(v2[0], 4.0f);
    EXPECT_EQ(v2[1], 5.0f);
    EXPECT_EQ(v2[2], 6.0f);
  }
}

// The row savers stop at the first row whose node or element the model
// does not have: 13000020 for a node, 13000021 for an element; the rows
// before it are stored, the rows after it are not.
TEST_F(DrSourceTest, SaversStopAtAnEntityTheModelLacks) {
  const int scalar = type("Pressure", "Scalar", 1);
  const int layers[3] = {layer_, layer_, layer_};
  const int nodes[3] = {1, 99, 2};
  const float values[3] = {1.5f, 2.5f, 3.5f};
  EXPECT_EQ(DrSaveNodalScalarResults(3, scalar, rc_, layers, nodes, values), DR_STS_NO_NODE);
  const int elemScalar = type("Pressure", "Element", 1);
  const int elems[3] = {1, 99, 2}, points[3] = {0, 0, 0};
  EXPECT_EQ(DrSaveElemScalarResults(3, elemScalar, rc_, layers, points, elems, values), DR_STS_NO_ELEMENT);
  ASSERT_EQ(DbFlushResultsDataBulk(), 0);
  int st = -1;
  DrDbDataSource s("LC1", "Static", "Pressure", "Scalar", layerName().c_str(), &st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(s.dataLocation, 0);
  DrSourceData d;
  ASSERT_EQ(s.GetData(nodes_.get(), &d), 0);
  ASSERT_EQ(d.count, 1);
  EXPECT_TRUE(d.entities->IsSet(FEMIndexNodePosition(1)));
  EXPECT_EQ(d.values[0], 1.5f);
}

TEST(DrDeriveSourceTest, ZeroValuesOnTheRequest) {
  DrDeriveDataSource s("frame", 1, 0);
  float v = 1;
  EXPECT_EQ(s.GetGlobalVariable("TIME", &v), DR_STS_NO_GLOBAL_VARIABLE);
  EXPECT_EQ(v, 0.0f);
  std::unique_ptr<DrDataSource> again(CreateDrDataSource(7, static_cast<int>(s.block.size()), s.block.data()));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->dataType, 1);
  EXPECT_EQ(again->dataLocation, 0);
}

TEST_F(DrSourceTest, DeriveSourceGivesGlobalSystemsForVectors) {
  DrDeriveDataSource s("frame", 1, 1);
  DrSourceData d;
  ASSERT_EQ(s.GetData(elems_.get(), &d), 0);
  EXPECT_EQ(d.count, 2);
  EXPECT_EQ(d.location, 3);
  EXPECT_EQ(d.valueCount, 6);
  ASSERT_EQ(d.systems.size(), 2u);
  EXPECT_EQ(d.systems[1], DrGetCoordSystem(0, 0));
  ASSERT_EQ(d.patterns.size(), 2u);
  EXPECT_EQ(d.patterns[0]->pointCount, 1);
  // An empty request: status 0 and nothing handed over.
  std::unique_ptr<FEMEntityList> none(NodeEntityListNew());
  ASSERT_EQ(s.GetData(none.get(), &d), 0);
  EXPECT_EQ(d.count, 0);
  EXPECT_TRUE(d.values.empty());
  EXPECT_EQ(d.entities, nullptr);
  DrDeriveDataSource scalar("s", 0, 0);
  ASSERT_EQ(scalar.GetData(nodes_.get(), &d), 0);
  EXPECT_EQ(d.count, 10);
  EXPECT_TRUE(d.systems.empty());
}

}  // namespace
