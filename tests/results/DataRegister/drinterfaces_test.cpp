// Entries of the data register over the small results model: the sources of
// a descriptor counted over stored sources and embedded requests, the
// description of a result for the script functions, one element's values
// re-expressed in a user frame, node coordinates as a nodal object, the
// routines of math operations and complex forms, the connector projection
// and the extension of an object to more entities, each against values
// worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/node/dbnode.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drmathop.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drregutil.h"
#include "results/DataRegister/drsource.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace {

using drresults::stressAt;

class DrInterfacesTest : public drresults::ResultsModel {
 protected:
  std::unique_ptr<DrDataObject> load(const char* primary, const char* secondary, const FEMEntityList* list) {
    int st = 0;
    DrDbDataSource source("LC1", "Static", primary, secondary, layerName().c_str(), &st);
    EXPECT_EQ(st, 0);
    std::unique_ptr<DrDataObject> o(DrLoadDataObject(list, nullptr, &source, &st));
    EXPECT_NE(o, nullptr) << st;
    return o;
  }
};

// Record 0 is a stored source, record 1 an embedded request: the first
// source is the stored one, the second one reads the embedded request, and
// there is no third.
TEST_F(DrInterfacesTest, SourcesCountStoredSourcesAndEmbeddedRequestsTogether) {
  DrDataDescriptor inner(0, 2, 2);
  ASSERT_EQ(
      inner.SetFromDatabase("LC1", "Static", "Stress", "Tensor", layerName().c_str(), "", "", "", "", "", "", 0.0f), 0);
  DrDataDescriptor d(0, 2, 2);
  ASSERT_EQ(d.SetFromDatabase("LC1", "Static", "Stress", "Tensor", layerName().c_str(), "", "", "", "", "", "", 0.0f),
            0);
  ASSERT_EQ(d.AddDescriptor(inner), 0);
  std::unique_ptr<DrDataSource> first(d.CreateSource(0)), second(d.CreateSource(1)), third(d.CreateSource(2));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->kind, 0);
  EXPECT_EQ(first->GetKindName(), "Db");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->kind, 6);
  EXPECT_EQ(third, nullptr);
  EXPECT_EQ(std::unique_ptr<DrDataSource>(d.CreateSource(-1)), nullptr);
  // The embedded request's source delivers the stresses of both elements.
  DrSourceData out;
  ASSERT_EQ(second->GetData(elems_.get(), &out), 0);
  EXPECT_EQ(out.count, 2);

  // The combinations of scalar registers add no record.
  int before = 0, after = 0;
  const DrDbDescriptor* r = d.record(&before);
  ASSERT_NE(r, nullptr);
  before = r->recordCount;
  EXPECT_EQ(d.AddCombineVector(1, 2), 0);
  EXPECT_EQ(d.AddCombineTensor(1, 2), 0);
  r = d.record(&after);
  EXPECT_EQ(r->recordCount, before);
}

// Displacements: node 1 (1, 2, 3), node 2 (4, 5, 6; its second row is not
// read) and node 10 (1, 0, 0) in its analysis frame. Per component the
// first smallest and the first largest value win.
TEST_F(DrInterfacesTest, ResultInfoOfNodalDisplacements) {
  auto o = load("Displacement", "Translation", nodes_.get());
  ASSERT_NE(o, nullptr);
  char a[11], b[11], c[11];
  char* const titles[3] = {a, b, c};
  int sets = 0, type = 0, kind = 0, code = 0, local = 0, mn[12], mx[12];
  ASSERT_EQ(o->GetResultInfo(titles, 10, &sets, &type, &kind, &code, &local, mn, mx), 0);
  EXPECT_EQ(sets, 3);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(local, 1);
  const int n1 = FEMIndexNodePosition(1) + 1, n2 = FEMIndexNodePosition(2) + 1, n10 = FEMIndexNodePosition(10) + 1;
  const int wantMin[3] = {n1, n10, n10}, wantMax[3] = {n2, n2, n2};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(mn[k], wantMin[k]) << k;
    EXPECT_EQ(mx[k], wantMax[k]) << k;
  }
  for (int k = 3; k < 12; ++k) EXPECT_EQ(mn[k] + mx[k], 0) << k;
  for (char* t : titles) EXPECT_LE(std::strlen(t), 10u);

  // Element stresses: the points are reported too. XX is largest at element
  // 2's last node and smallest at element 1's first (stresses of the model:
  // XX grows with element and node).
  auto s = load("Stress", "Tensor", elems_.get());
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->GetResultInfo(titles, 10, &sets, &type, &kind, &code, &local, mn, mx), 0);
  EXPECT_EQ(sets, 8);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(local, 0);
  float lo = 0, hi = 0;
  int loE = 0, loP = 0, hiE = 0, hiP = 0;
  for (int e = 1; e <= 2; ++e)
    for (int k = 0; k < 4; ++k) {
      float t[6];
      stressAt(e, k, t);
      if ((e == 1 && k == 0) || t[0] < lo) lo = t[0], loE = e, loP = k;
      if ((e == 1 && k == 0) || t[0] > hi) hi = t[0], hiE = e, hiP = k;
    }
  EXPECT_EQ(mn[0], FEMIndexElemPosition(loE) + 1);
  EXPECT_EQ(mn[6], loP + 1);
  EXPECT_EQ(mx[0], FEMIndexElemPosition(hiE) + 1);
  EXPECT_EQ(mx[6], hiP + 1);
}

// The user frame has x along global Y, y along -X and z along Z: a tensor
// becomes (yy, xx, zz, -xy, -zx, yz). Only element 1 is re-expressed.
TEST_F(DrInterfacesTest, OneElementsValuesInAUserFrame) {
  auto o = load("Stress", "Tensor", elems_.get());
  ASSERT_NE(o, nullptr);
  auto* el = dynamic_cast<DrElDataObject*>(o.get());
  ASSERT_NE(el, nullptr);
  const int e1 = FEMIndexElemPosition(1), e2 = FEMIndexElemPosition(2);
  DrCoordSystem* from = o->GetCoordSystem(o->Rank(e1));
  if (!from) from = DrGetCoordSystem(0, 0);
  DrCoordSystem* target = DrGetCoordSystem(frame_, 1);
  ASSERT_NE(from, nullptr);
  ASSERT_NE(target, nullptr);
  DrCoordSystem* result = nullptr;
  from->TransformObjectValues(el, e1, target, &result);
  EXPECT_EQ(result, target);
  for (int k = 0; k < 4; ++k) {
    float t[6];
    stressAt(1, k, t);
    const float* v = o->GetEntityPointData(e1, k);
    const float want[6] = {t[1], t[0], t[2], -t[3], -t[5], t[4]};
    for (int q = 0; q < 6; ++q) EXPECT_NEAR(v[q], want[q], 1e-3 * (1 + std::fabs(want[q]))) << k << " " << q;
    stressAt(2, k, t);
    const float* w = o->GetEntityPointData(e2, k);
    for (int q = 0; q < 6; ++q) EXPECT_FLOAT_EQ(w[q], t[q]) << k << " " << q;
  }
}

// Frame F: origin (1, 2, 0), x along global Y, y along -X. Nodes 5 (2, 2, 0),
// 9 (4, 4, 0) and 10 (9, 9, 0) are global; node 11 is (1, 1, 0) in F, that
// is (0, 3, 0) globally.
TEST_F(DrInterfacesTest, NodeCoordinatesInAFrame) {
  int label = 0, next = 0;
  const float origin[3] = {1, 2, 0}, axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
  int ids[1] = {11}, ref[1] = {label}, analysis[1] = {0}, dup = 0;
  const double xyz[3] = {1, 1, 0};
  ASSERT_EQ(DbCreateNodes(1, ref, analysis, xyz, 0, ids, &dup), 0);
  FEMIndexFree();
  ASSERT_EQ(FEMIndexValidate(), 0);
  std::unique_ptr<FEMEntityList> list(NodeEntityListNew());
  const int members[4] = {11, 5, 10, 9};
  ASSERT_EQ(list->AddIds(4, members, nullptr), 0);
  struct Case {
    int frame, component;
    float n5, n9, n10, n11;
  };
  const Case cases[] = {{label, 0, 0, 2, 7, 1}, {label, 1, -1, -3, -8, 1}, {0, 0, 2, 4, 9, 0}, {0, 1, 2, 4, 9, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame * 10 + c.component);
    int st = -1;
    std::unique_ptr<DrDataObject> o(DrNewCoordinateObject(list.get(), nullptr, c.frame, c.component, &st));
    ASSERT_NE(o, nullptr) << st;
    EXPECT_EQ(st, 0);
    EXPECT_EQ(o->dataType, 0);
    EXPECT_EQ(o->dataLocation, 0);
    EXPECT_EQ(o->dataEntCount, 4);
    const std::pair<int, float> want[4] = {{5, c.n5}, {9, c.n9}, {10, c.n10}, {11, c.n11}};
    for (auto [id, v] : want) {
      const float* got = o->GetEntityData(FEMIndexNodePosition(id));
      ASSERT_NE(got, nullptr) << id;
      EXPECT_NEAR(got[0], v, 1e-5) << id;
    }
  }
  int st = 0;
  std::unique_ptr<FEMEntityList> empty(NodeEntityListNew());
  EXPECT_EQ(DrNewCoordinateObject(empty.get(), nullptr, 0, 0, &st), nullptr);
  EXPECT_EQ(st, DR_STS_NO_DATA);
  EXPECT_EQ(DrNewCoordinateObject(list.get(), nullptr, 0, 3, &st), nullptr);
  EXPECT_EQ(st, DR_STS_NO_OBJECT);
}

// An object of element 1 covers element 2 as well once extended, with
// element 2's stored tensors.
TEST_F(DrInterfacesTest, ExtendedToMoreElements) {
  DrDataDescriptor d(0, 2, 2);
  ASSERT_EQ(d.SetFromDatabase("LC1", "Static", "Stress", "Tensor", layerName().c_str(), "", "", "", "", "", "", 0.0f),
            0);
  std::unique_ptr<FEMEntityList> one(ElemEntityListNew());
  const int id = 1;
  ASSERT_EQ(one->AddIds(1, &id, nullptr), 0);
  int st = -1;
  std::unique_ptr<DrDataObject> o(DrBuildFromDescriptor(d, one.get(), nullptr, &st));
  ASSERT_NE(o, nullptr) << st;
  EXPECT_EQ(o->dataEntCount, 1);
  EXPECT_EQ(o->GetEntityData(FEMIndexElemPosition(2)), nullptr);
  ASSERT_EQ(o->ExtendToList(elems_.get()), 0);
  EXPECT_EQ(o->dataEntCount, 2);
  for (int e = 1; e <= 2; ++e)
    for (int k = 0; k < 4; ++k) {
      float t[6];
      stressAt(e, k, t);
      const float* v = o->GetEntityPointData(FEMIndexElemPosition(e), k);
      ASSERT_NE(v, nullptr);
      for (int q = 0; q < 6; ++q) EXPECT_FLOAT_EQ(v[q], t[q]) << e << " " << k;
    }
  // No pattern answers the two spare queries.
  auto* el = dynamic_cast<DrElDataObject*>(o.get());
  ASSERT_NE(el, nullptr);
  DrDataPattern* p = el->GetElementPattern(FEMIndexElemPosition(1));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->SpareQuery1(0, 6), nullptr);
  EXPECT_EQ(p->SpareQuery2(0, 6, 0), nullptr);
}

TEST(DrRoutines, MathOperationsByCode) {
  float out[3] = {}, outIm[3] = {};
  const float six = 6, three = 3, zero = 0;
  DrGetMathOpRoutine(3)(1, &six, &three, out, nullptr, nullptr, nullptr);
  EXPECT_FLOAT_EQ(out[0], 2.0f);
  DrGetMathOpRoutine(3)(1, &six, &zero, out, nullptr, nullptr, nullptr);
  EXPECT_FLOAT_EQ(out[0], 3.4028235e38f);
  const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  DrGetMathOpRoutine(25)(3, x, y, out, nullptr, nullptr, nullptr);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[1], 0.0f);
  EXPECT_FLOAT_EQ(out[2], 1.0f);
  // (1 + 2i)(3 + 4i) = -5 + 10i.
  const float ar = 1, ai = 2, br = 3, bi = 4;
  DrGetMathOpRoutine(2)(1, &ar, &br, out, &ai, &bi, outIm);
  EXPECT_FLOAT_EQ(out[0], -5.0f);
  EXPECT_FLOAT_EQ(outIm[0], 10.0f);
  EXPECT_EQ(DrGetMathOpRoutine(27), nullptr);
  EXPECT_EQ(DrGetMathOpRoutine(-1), nullptr);
}

TEST(DrRoutines, ComplexFormsOfAStoredPair) {
  const float c30 = std::cos(30.0 * 0.017453292519943295), s30 = std::sin(30.0 * 0.017453292519943295);
  // Real and imaginary parts (3, 4).
  EXPECT_FLOAT_EQ(DrGetComplexFormRoutine(0, 0)(3, 4, c30, s30), 3.0f);
  EXPECT_FLOAT_EQ(DrGetComplexFormRoutine(1, 0)(3, 4, c30, s30), 4.0f);
  EXPECT_FLOAT_EQ(DrGetComplexFormRoutine(2, 0)(3, 4, c30, s30), 5.0f);
  EXPECT_NEAR(DrGetComplexFormRoutine(3, 0)(3, 4, c30, s30), 53.130102f, 1e-4);
  EXPECT_NEAR(DrGetComplexFormRoutine(4, 0)(3, 4, c30, s30), 3 * 0.8660254f - 4 * 0.5f, 1e-6);
  EXPECT_FLOAT_EQ(DrGetComplexFormRoutine(9, 0)(3, 4, c30, s30), 3.0f);
  // Magnitude 2 and phase 90 degrees: 2i.
  EXPECT_NEAR(DrGetComplexFormRoutine(0, 1)(2, 90, c30, s30), 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(DrGetComplexFormRoutine(1, 1)(2, 90, c30, s30), 2.0f);
  EXPECT_FLOAT_EQ(DrGetComplexFormRoutine(2, 1)(2, 90, c30, s30), 2.0f);
  EXPECT_FLOAT_EQ(DrGetComplexFormRoutine(3, 1)(2, 90, c30, s30), 90.0f);
  EXPECT_NEAR(DrGetComplexFormRoutine(4, 1)(2, 90, c30, s30), -2 * 0.5f, 1e-6);
}

// A unit square in z = 0: the point (0.3, 0.4, 2) projects to (0.3, 0.4, 0)
// inside; (3, 0.5, 1) lies outside.
TEST(DrRoutines, ConnectorProjectionOntoAQuadrilateral) {
  const double nodes[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const double inside[3] = {0.3, 0.4, 2}, outside[3] = {3, 0.5, 1};
  double projected[3], direction[3], r[3], s[3], shape[16] = {}, size = 0;
  EXPECT_EQ(DrConnProjectSolve(0, -1, 4, 0.01f, nodes, inside, projected, direction, r, s, shape, &size), 0);
  EXPECT_NEAR(projected[0], 0.3, 1e-6);
  EXPECT_NEAR(projected[1], 0.4, 1e-6);
  EXPECT_NEAR(projected[2], 0.0, 1e-9);
  EXPECT_NEAR(shape[0] + shape[1] + shape[2] + shape[3], 1.0, 1e-9);
  EXPECT_EQ(DrConnProjectSolve(0, -1, 4, 0.01f, nodes, outside, projected, direction, r, s, shape, &size), 2);
}

// Worked by hand: a triangle patch (0,0,0) (2,0,0) (0,2,0) with the axis
// point on both reference points gives x = the patch normal (0, 0, 1), y the
// global x (least aligned, first on ties), z = x cross y = (0, 1, 0); the
// size tolerance is the mean edge (4 + 2 sqrt 2) / 3 times 1e-4.
TEST(DrRoutines, ConnectorFrameFromThreeAndFourPoints) {
  const double triangle[9] = {0, 0, 0, 2, 0, 0, 0, 2, 0};
  const double p[3] = {1, 1, 5}, same[6] = {1, 1, 5, 1, 1, 5};
  double frame[9], tol = -3;
  char method[] = "PA";
  ASSERT_EQ(DrConnProjectFrame(-1, 3, p, same, triangle, frame, &tol, -1, method), 0);
  const double normalFrame[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(frame[k], normalFrame[k], 1e-12) << k;
  EXPECT_NEAR(tol, (4 + 2 * std::sqrt(2.0)) / 3 * 1e-4, 1e-15);
  EXPECT_STREQ(method, "PA");  // the routine's name output never reaches the caller's text

  // A square patch of side 2; end B at the origin, the axis point on end C
  // = (0, 3, 4): x = (0, 0.6, 0.8); global choice: y = (1, 0, 0), z = (0,
  // 0.8, -0.6).
  const double square[12] = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0};
  const double c[3] = {0, 3, 4}, bc[6] = {0, 0, 0, 0, 3, 4};
  ASSERT_EQ(DrConnProjectFrame(-1, 4, c, bc, square, frame, &tol, -1, "PA"), 0);
  const double global[9] = {0, 0.6, 0.8, 1, 0, 0, 0, 0.8, -0.6};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(frame[k], global[k], 1e-12) << k;
  EXPECT_NEAR(tol, 2 * std::sqrt(8.0) / 2 * 1e-4, 1e-15);
  // Option 0: frame 0's local y (global y) is the reference: z = unit (x
  // cross (0, 1, 0)) = (-1, 0, 0), y = z cross x = (0, 0.8, -0.6).
  ASSERT_EQ(DrConnProjectFrame(0, 4, c, bc, square, frame, &tol, 0, "PA"), 0);
  const double fromFrame[9] = {0, 0.6, 0.8, 0, 0.8, -0.6, -1, 0, 0};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(frame[k], fromFrame[k], 1e-12) << k;
  // A connector along global y has no second axis from it: status 1, the
  // frame not written.
  const double up[3] = {0, 5, 0}, along[6] = {0, 0, 0, 0, 5, 0};
  for (double& f : frame) f = 7;
  EXPECT_EQ(DrConnProjectFrame(0, 4, up, along, square, frame, &tol, 0, "PA"), 1);
  for (double f : frame) EXPECT_EQ(f, 7);
  EXPECT_EQ(DrConnProjectFrame(-1, 5, c, bc, square, frame, nullptr, -1, "PA"), DR_STS_DEGENERATE_FRAME);
  EXPECT_EQ(DrConnProjectFrame(-1, 2, c, bc, square, frame, nullptr, -1, ""), DR_STS_DEGENERATE_FRAME);
  for (double f : frame) EXPECT_EQ(f, 7);
}

// The patches of the worked case: V = (1, 1, 0), s = 1, end A = (10, 0, 0)
// with normal (0, 0, 1); end B = (0, 5, 0) with normal (0, 1, 0): e1 = (1,
// 0, 0), e2 = n x e1 = (0, 0, -1).
TEST(DrRoutines, ConnectorPatchSquaresAroundBothEnds) {
  const double v[3] = {1, 1, 0}, a[3] = {10, 0, 0}, b[3] = {0, 5, 0}, na[3] = {0, 0, 1}, nb[3] = {0, 1, 0};
  double pa[12], pb[12], fa[9], fb[9];
  ASSERT_EQ(DrConnPatchPoints(v, 1.0, a, b, na, nb, pa, pb, fa, fb), 0);
  const double r = std::sqrt(0.5), q = std::sqrt(2.0);
  const double wantFa[9] = {r, r, 0, -r, r, 0, 0, 0, 1};
  const double wantPa[12] = {10, -q, 0, 10 + q, 0, 0, 10, q, 0, 10 - q, 0, 0};
  const double wantFb[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
  const double wantPb[12] = {-1, 5, 1, 1, 5, 1, 1, 5, -1, -1, 5, -1};
  for (int k = 0; k < 9; ++k) {
    EXPECT_NEAR(fa[k], wantFa[k], 1e-12) << k;
    EXPECT_NEAR(fb[k], wantFb[k], 1e-12) << k;
  }
  for (int k = 0; k < 12; ++k) {
    EXPECT_NEAR(pa[k], wantPa[k], 1e-12) << k;
    EXPECT_NEAR(pb[k], wantPb[k], 1e-12) << k;
  }
  // A direction along a normal, or no number, leaves e1 without a length.
  const double alongA[3] = {0, 0, 2}, nan3[3] = {std::nan(""), 0, 0};
  for (double& f : fa) f = 9;
  EXPECT_EQ(DrConnPatchPoints(alongA, 1.0, a, b, na, nb, pa, pb, fa, fb), DR_STS_DEGENERATE_FRAME);
  EXPECT_EQ(DrConnPatchPoints(nan3, 1.0, a, b, na, nb, pa, pb, fa, fb), DR_STS_DEGENERATE_FRAME);
  for (double f : fa) EXPECT_EQ(f, 9);
}

// Indices packed by hand, five bits each at bits 0, 6, 12 and 18 of each
// word; bit 5 (32) lies between fields and is not read.
TEST(DrRoutines, PackedIndicesAreUnpackedByCount) {
  const int words[2] = {7 + 32 + 12 * 64 + 31 * 4096 + 1 * 262144, 9 + 2 * 64 + 17 * 4096 + 30 * 262144};
  struct Case {
    int count;
    int result;
    std::vector<int> values;
  };
  const Case cases[] = {
      {8, 8, {7, 12, 31, 1, 9, 2, 17, 30}}, {3, 3, {7, 12, 31, 0, 0, 0, 0, 0}}, {5, 5, {7, 12, 31, 1, 9, 0, 0, 0}},
      {1, 1, {7, 12, 31, 1, 0, 0, 0, 0}},   {4, 4, {7, 12, 31, 1, 0, 0, 0, 0}}, {9, -1, {0, 0, 0, 0, 0, 0, 0, 0}},
      {-2, -1, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    int values[8];
    for (int& v : values) v = 99;
    EXPECT_EQ(DrConnUnpackIndices(c.count, words, values), c.result) << c.count;
    EXPECT_EQ(std::vector<int>(values, values + 8), c.values) << c.count;
  }
}

}  // namespace
