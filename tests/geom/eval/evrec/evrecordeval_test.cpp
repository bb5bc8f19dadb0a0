// The record evaluation entries and their status codes, and curves and
// surfaces of the record-carrying forms evaluated through the curve and
// surface dispatchers against closed forms and the modelling library.
#include "geom/eval/evrec/evrecordeval.h"

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geosurface.h"
#include "tests/geom/eval/evrec/evtest_util.h"

namespace {

using evt::near;

int32_t evrWord(double d) {
  const float f = static_cast<float>(d);
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A curve blob of form 118 naming the record handle, range [r0, r1].
std::vector<int32_t> recordCurveBlob(int32_t handle, double r0, double r1) {
  std::vector<int32_t> w(21, 0);
  w[0] = SGM_CURVE_FORM_RECORD;
  w[5] = SGM_CURVE_HEADER_LENGTH;
  w[18] = evrWord(r0), w[19] = evrWord(r1), w[20] = evrWord(-1.0);
  w.insert(w.end(), {0, 0, 7, handle, 9});
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

// A surface blob of form 1029 naming the record handle, ranges [0, 1].
std::vector<int32_t> recordSurfaceBlob(int32_t handle) {
  std::vector<int32_t> b(27, 0);
  b[0] = SGM_SURFACE_FORM_RECORD;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = evrWord(1.0);
  b[19] = evrWord(1.0), b[21] = evrWord(1.0);
  b[26] = evrWord(-1.0);
  b.insert(b.end(), {0, 0, 7, handle, 9});
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// A unit circle in the xy plane about (1, 2, 0) as a type-5 record.
EvCurveRecord* circleRecord() { return evt::makeCurve(evt::curve(5, {0, 6, 0, 1, 2, 0, 1, 0, 0, 0, 1, 0})); }

TEST(EvRecordEval, CurveEntryStatuses) {
  EvCurveRecord* c = circleRecord();
  EvCurveRecord* const slot = c;
  const double t = M_PI / 2;
  const int d1 = EV_REC_CURVE_D1, d2 = EV_REC_CURVE_D2, d3 = EV_REC_CURVE_D3, none = EV_REC_POINT;
  double p[3] = {7, 7, 7}, d[9];
  int st = -5;
  const int a = 0;
  EvalCurveRecord(&slot, &a, &a, &t, &d3, p, d, nullptr);  // no status: nothing
  EXPECT_EQ(p[0], 7.0);
  EvalCurveRecord(nullptr, &a, &a, &t, &d3, p, d, &st);
  EXPECT_EQ(st, 1);
  EvalCurveRecord(&slot, nullptr, &a, &t, &d3, p, d, &st);
  EXPECT_EQ(st, 2);
  EvalCurveRecord(&slot, &a, nullptr, &t, &d3, p, d, &st);
  EXPECT_EQ(st, 3);
  EvalCurveRecord(&slot, &a, &a, &t, &d3, nullptr, d, &st);
  EXPECT_EQ(st, 6);
  EvalCurveRecord(&slot, &a, &a, &t, &d2, p, nullptr, &st);
  EXPECT_EQ(st, 8);
  EXPECT_EQ(p[0], 7.0) << "nothing copied";
  // Point alone for a code outside 30007..30009; the block untouched.
  for (double& x : d) x = 4.0;
  EvalCurveRecord(&slot, &a, &a, &t, &none, p, d, &st);
  EXPECT_EQ(st, EV_REC_OK);
  near(p, {1, 3, 0}, "point");
  EXPECT_EQ(d[0], 4.0);
  // 30007: the first derivative only; 30009: all three.
  EvalCurveRecord(&slot, &a, &a, &t, &d1, p, d, &st);
  near(d, {-1, 0, 0}, "C'");
  EXPECT_EQ(d[3], 4.0);
  EvalCurveRecord(&slot, &a, &a, &t, &d3, p, d, &st);
  near(d + 3, {0, -1, 0}, "C''");
  near(d + 6, {1, 0, 0}, "C'''");
  // A slot that holds no record.
  EvCurveRecord* const empty = nullptr;
  EvalCurveRecord(&empty, &a, &a, &t, &d3, p, d, &st);
  EXPECT_EQ(st, EV_REC_NO_RECORD);
  evcrvf(c);
}

TEST(EvRecordEval, SurfaceEntryStatuses) {
  // A cylinder of radius 1 about z: the line (1, 0, 0) + p (0, 0, 1) revolved, p along u.
  EvSurfaceRecord* s = evt::makeSurface(evt::surface(17, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0}}, 1));
  EvSurfaceRecord* const slot = s;
  const double uv[2] = {0.5, M_PI / 2};
  const int a = 0;
  double p[3], n[3], d[15];
  int st = 0;
  const int point = EV_REC_POINT, first = EV_REC_FIRST, mixed = EV_REC_MIXED, normal = EV_REC_NORMAL;
  SgmEvalSurfaceRecord(&slot, &a, nullptr, uv, &point, p, nullptr, nullptr, &st);
  EXPECT_EQ(st, EV_REC_OK);
  near(p, {0, 1, 0.5}, "point alone");
  for (double& x : d) x = 3.0;
  SgmEvalSurfaceRecord(&slot, &a, nullptr, uv, &first, p, n, nullptr, &st);
  EXPECT_EQ(st, EV_REC_NO_DERIVATIVES);
  SgmEvalSurfaceRecord(&slot, &a, nullptr, uv, &mixed, p, n, d, &st);
  EXPECT_EQ(st, EV_REC_OK);
  near(d, {0, 0, 1}, "Su");
  near(d + 3, {-1, 0, 0}, "Sv");
  near(d + 6, {0, 0, 0}, "Suu");
  near(d + 9, {0, -1, 0}, "Svv");
  near(d + 12, {0, 0, 0}, "Suv");
  near(n, {0, -1, 0}, "unit normal");
  // No normal output: the derivatives written, status 7, no point.
  for (double& x : d) x = 3.0;
  p[0] = 9.0;
  SgmEvalSurfaceRecord(&slot, &a, nullptr, uv, &first, p, nullptr, d, &st);
  EXPECT_EQ(st, EV_REC_NO_NORMAL);
  near(d, {0, 0, 1}, "Su written");
  EXPECT_EQ(p[0], 9.0);
  SgmEvalSurfaceRecord(&slot, &a, nullptr, uv, &normal, p, nullptr, nullptr, &st);
  EXPECT_EQ(st, EV_REC_NO_NORMAL);
  EvSurfaceRecord* const empty = nullptr;
  SgmEvalSurfaceRecord(&empty, &a, nullptr, uv, &point, p, n, d, &st);
  EXPECT_EQ(st, EV_REC_NO_RECORD);
  SgmEvalSurfaceRecord(nullptr, &a, nullptr, uv, &point, p, n, d, &st);
  EXPECT_EQ(st, 1);
  SgmEvalSurfaceRecord(&slot, nullptr, nullptr, uv, &point, p, n, d, &st);
  EXPECT_EQ(st, 2);
  SgmEvalSurfaceRecord(&slot, &a, nullptr, uv, &point, nullptr, n, d, &st);
  EXPECT_EQ(st, 6);
  evsrff(s);
}

TEST(EvRecordEval, RecordCurveFormThroughTheDispatcher) {
  // A rational quadratic B-spline record (a quarter circle), and the same
  // curve in the library; the blob maps t in [0, 1] onto [0.25, 0.75].
  const double w = std::sqrt(0.5);
  std::vector<double> d = {3, 3, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, w, w, 0, w, 0, 1, 0, 1};
  EvCurveRecord* c = evt::makeCurve(evt::curve(9, d));
  const int32_t handle = EvRecordEnterCurve(c);
  const std::vector<int32_t> blob = recordCurveBlob(handle, 0.25, 0.75);
  TColgp_Array1OfPnt P(1, 3);
  P.SetValue(1, gp_Pnt(1, 0, 0)), P.SetValue(2, gp_Pnt(1, 1, 0)), P.SetValue(3, gp_Pnt(0, 1, 0));
  TColStd_Array1OfReal W(1, 3), K(1, 2);
  W.SetValue(1, 1), W.SetValue(2, w), W.SetValue(3, 1);
  K.SetValue(1, 0), K.SetValue(2, 1);
  TColStd_Array1OfInteger M(1, 2);
  M.SetValue(1, 3), M.SetValue(2, 3);
  Handle(Geom_BSplineCurve) lib = new Geom_BSplineCurve(P, W, K, M, 2);
  for (double t : {0.0, 0.4, 1.0}) {
    double r[12];
    int st = -1;
    CrvevlDbl(blob.data(), t, 3, r, &st);
    ASSERT_EQ(st, 0);
    gp_Pnt X;
    gp_Vec D1, D2, D3;
    const double T = 0.25 + 0.5 * t;
    lib->D3(T, X, D1, D2, D3);
    near(r, X, "point");
    near(r + 3, D1 * 0.5, "C' with the range's chain rule");
    near(r + 6, D2 * 0.25, "C''");
    near(r + 9, D3 * 0.125, "C'''");
    EXPECT_NEAR(r[0] * r[0] + r[1] * r[1], 1.0, 1e-12) << "on the circle";
  }
  // A withdrawn record and an unknown handle fail.
  EvRecordWithdrawCurve(handle);
  double r[12];
  int st = 0;
  CrvevlDbl(blob.data(), 0.5, 1, r, &st);
  EXPECT_NE(st, 0);
  CrvevlDbl(recordCurveBlob(handle + 1000, 0, 1).data(), 0.5, 1, r, &st);
  EXPECT_NE(st, 0);
  evcrvf(c);
}

TEST(EvRecordEval, RecordSurfaceFormThroughTheDispatcher) {
  // The cylinder record behind a form-1029 blob.
  EvSurfaceRecord* s = evt::makeSurface(evt::surface(17, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0}}, 1));
  const int32_t handle = EvRecordEnterSurface(s);
  const std::vector<int32_t> blob = recordSurfaceBlob(handle);
  double r[21];
  int st = -1;
  const double u = 0.3, v = 0.8;
  SrfevlDbl(blob.data(), u, v, 3, r, &st);
  ASSERT_EQ(st, 0);
  near(r, {std::cos(v), std::sin(v), u}, "point");
  near(r + 6, {0, 0, 1}, "Su");
  near(r + 9, {-std::sin(v), std::cos(v), 0}, "Sv");
  near(r + 15, {-std::cos(v), -std::sin(v), 0}, "Svv");
  EvRecordWithdrawSurface(handle);
  SrfevlDbl(blob.data(), u, v, 1, r, &st);
  EXPECT_EQ(st, 1) << "a withdrawn record fails the form";
  evsrff(s);
}

}  // namespace

namespace {

// A curve blob around form data over [0, 1].
std::vector<int32_t> plainCurveBlob(int32_t form, const std::vector<int32_t>& data) {
  std::vector<int32_t> w(21, 0);
  w[0] = form;
  w[5] = SGM_CURVE_HEADER_LENGTH;
  w[19] = evrWord(1.0), w[20] = evrWord(-1.0);
  w.insert(w.end(), data.begin(), data.end());
  w[1] = static_cast<int32_t>(w.size());
  return w;
}

TEST(EvRecordEval, InvoluteProjectedAndCompositeForms) {
  // Involute A = 1, theta0 = 0, B = 1 at T = 0.
  const std::vector<int32_t> inv = {evrWord(1), evrWord(0), evrWord(1)};
  double r[12];
  int st = -1;
  CrvevlDblForm121(inv.data(), 0.0, 3, r, &st);
  EXPECT_EQ(st, 0);
  near(r, {1, 0, 0}, "involute point");
  near(r + 3, {0, 0, 0}, "involute C'");
  near(r + 6, {1, 0, 0}, "involute C''");
  near(r + 9, {0, 2, 0}, "involute C'''");
  // Projection along a = (0, 1, 1) onto z = 2 of an involute of radius 2:
  // P = C + ((2 - z) / 1) a, derivatives C(k) - (n . C(k)) a.
  const std::vector<int32_t> member = plainCurveBlob(SGM_CURVE_FORM_INVOLUTE, {evrWord(2), evrWord(0.5), evrWord(3)});
  std::vector<int32_t> proj = {2, evrWord(0), evrWord(1), evrWord(1), evrWord(0), evrWord(0), evrWord(1), evrWord(2)};
  proj.insert(proj.end(), member.begin(), member.end());
  double c[12], p[12];
  CrvevlDbl(member.data(), 0.3, 2, c, &st);
  ASSERT_EQ(st, 0);
  CrvevlDblForm120(proj.data(), 0.3, 2, p, &st);
  ASSERT_EQ(st, 0);
  near(p, {c[0], c[1] + 2, 2}, "projected point");
  near(p + 3, {c[3], c[4], 0}, "projected C'");
  near(p + 6, {c[6], c[7], 0}, "projected C''");
  // A direction parallel to the plane has no projection.
  std::vector<int32_t> flat = {2, evrWord(1), evrWord(0), evrWord(0), evrWord(0), evrWord(0), evrWord(1), evrWord(2)};
  flat.insert(flat.end(), member.begin(), member.end());
  CrvevlDblForm120(flat.data(), 0.3, 1, p, &st);
  EXPECT_EQ(st, 1);
  // Composite of two members over breakpoints 0, 0.5, 1.
  const std::vector<int32_t> m2 = plainCurveBlob(SGM_CURVE_FORM_INVOLUTE, {evrWord(1), evrWord(0), evrWord(2)});
  std::vector<int32_t> comp = {2, evrWord(0), evrWord(0.5), evrWord(1), 7, 7 + static_cast<int32_t>(member.size())};
  comp.insert(comp.end(), member.begin(), member.end());
  comp.insert(comp.end(), m2.begin(), m2.end());
  struct Case {
    double T;
    const std::vector<int32_t>* member;
    double local;
  };
  for (const Case& k : {Case{0.5, &member, 1.0}, Case{0.5000001, &m2, 2e-7}, Case{1.2, &m2, 1.4}}) {
    double got[12], want[12];
    CrvevlDblForm105(comp.data(), static_cast<long long>(comp.size()), k.T, 1, got, &st);
    ASSERT_EQ(st, 0);
    CrvevlDbl(k.member->data(), k.local, 1, want, &st);
    near(got, {want[0], want[1], want[2]}, "member point", 1e-6);
    near(got + 3, {want[3] / 0.5, want[4] / 0.5, want[5] / 0.5}, "member C' over h", 1e-6);
  }
  // Two equal breakpoints around T: status 1.
  std::vector<int32_t> zero = comp;
  zero[2] = evrWord(0.0);
  CrvevlDblForm105(zero.data(), static_cast<long long>(zero.size()), 0.0, 1, r, &st);
  EXPECT_EQ(st, 1);
}

}  // namespace
