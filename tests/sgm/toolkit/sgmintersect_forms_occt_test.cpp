// The closest pair of two curves of the segment, conic, offset, projected,
// composite and iso-line forms against the modelling library's curve-curve extrema
// and a dense sampling of its curves on the same data; and the B-spline
// blob reader the search's nets and interpolations share.
#include <gtest/gtest.h>

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <gp.hxx>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/geocurve.h"
#include "sgm/sgmintersect.h"
#include "sgm/sgmixspline.h"
#include "tests/geom/geomtestblobs.h"
#include "tests/sgm/ixformsgeom.h"

namespace h111_intersect_forms_test {

using geomtest::word;

// A rational B-spline of three control points (order 2) with the given
// middle weight, placed by a shift of (10, 20, 30).
std::vector<int32_t> splineWithWeight(double w) {
  std::vector<int32_t> d = {3, 2, 3, 1};
  for (double k : {0.0, 0.0, 0.5, 1.0, 1.0}) d.push_back(word(k));
  for (double x : {1.0, w, 2.0}) d.push_back(word(x));
  for (double x : {0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 4.0, 0.0, 0.0}) d.push_back(word(x));
  const double m[12] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30};
  return geomtest::curveBlob(102, d, 0.0, 1.0, 0, m);
}

// The nets refuse a weight that is not positive, the interpolations take
// any finite one; both give (w x, w y, w z, w) of the placed points, and
// neither takes a weight that is no number.
TEST(SgmIntersectForms, SplineReaderTakesWeightsAsAsked) {
  for (double w : {0.5, 0.0, -0.25}) {
    const std::vector<int32_t> blob = splineWithWeight(w);
    SgmIxSplineBlob nets, values;
    EXPECT_EQ(SgmIxSplineRead(blob.data(), 16, true, &nets), w > 0.0) << w;
    ASSERT_TRUE(SgmIxSplineRead(blob.data(), 16, false, &values)) << w;
    const double want[12] = {10, 20, 30, 1, w * 11, w * 22, w * 33, w, 2 * 14, 2 * 20, 2 * 30, 2};
    ASSERT_EQ(values.ctrl.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(values.ctrl[static_cast<size_t>(i)], want[i]) << w << " " << i;
    EXPECT_EQ(values.n, 3);
    EXPECT_EQ(values.k, 2);
    EXPECT_EQ(values.knots, (std::vector<double>{0.0, 0.0, 0.5, 1.0, 1.0}));
  }
  const std::vector<int32_t> bad = splineWithWeight(std::nan(""));
  SgmIxSplineBlob out;
  EXPECT_FALSE(SgmIxSplineRead(bad.data(), 16, true, &out));
  EXPECT_FALSE(SgmIxSplineRead(bad.data(), 16, false, &out));
  // An order above the nets' largest.
  EXPECT_FALSE(SgmIxSplineRead(splineWithWeight(1.0).data(), 1, false, &out));
}

// The blob evaluates over its whole range, and its points lie on the
// library's curves drawn beside it (so that the reference is the same
// curve).
void expectSameCurve(const ixforms::FormCurve& f, const std::string& what) {
  for (int i = 0; i <= 4; ++i) {
    double r[12];
    int status = 0;
    CrvevlDbl(f.blob.data(), i / 4.0, 0, r, &status);
    ASSERT_NE(status, 1) << what << " at " << i / 4.0;
    const gp_Pnt p(r[0], r[1], r[2]);
    // The nearest of 120 samples of each library curve, narrowed by
    // golden sections between its neighbours.
    double near = HUGE_VAL;
    for (const Handle(Geom_Curve) & c : f.occ) {
      const double a = c->FirstParameter(), h = (c->LastParameter() - a) / 120;
      int best = 0;
      for (int k = 0; k <= 120; ++k)
        if (p.Distance(c->Value(a + h * k)) < p.Distance(c->Value(a + h * best))) best = k;
      double lo = a + h * std::max(0, best - 1), hi = a + h * std::min(120, best + 1);
      for (int k = 0; k < 60; ++k) {
        const double x = hi - 0.618 * (hi - lo), y = lo + 0.618 * (hi - lo);
        if (p.Distance(c->Value(x)) < p.Distance(c->Value(y)))
          hi = y;
        else
          lo = x;
      }
      near = std::min({near, p.Distance(c->Value(0.5 * (lo + hi))), p.Distance(c->Value(a + h * best))});
    }
    EXPECT_LT(near, 1e-9 * (1.0 + p.Distance(gp::Origin()))) << what << " at " << i / 4.0;
  }
}

const char* kindName(ixforms::Kind k) {
  static const char* names[] = {"109",      "116",    "114",       "arc",       "ellipse", "hyperbola",
                                "parabola", "offset", "projected", "composite", "iso"};
  return names[static_cast<int>(k)];
}

// Every kind against every kind, meeting in every way: the pair found is
// never farther apart than the library's extrema over every pair of their
// segments or members nor than a dense sampling of them (by more than 1e-9
// of the distance), its points lie on the curves at its parameters, and
// curves that meet come out at distance 0 within what the single-precision
// placement leaves.
TEST(SgmIntersectForms, PairsOfEveryFormFindTheClosestPair) {
  using ixrand::WideMeeting;
  const WideMeeting kinds[4] = {WideMeeting::cross, WideMeeting::grazing, WideMeeting::touch, WideMeeting::gap};
  for (unsigned seed : {71u, 72u, 73u}) {
    std::mt19937 g(seed);
    for (int k = 0; k < ixforms::kKinds * ixforms::kKinds; ++k) {
      const auto ka = static_cast<ixforms::Kind>(k % ixforms::kKinds);
      const auto kb = static_cast<ixforms::Kind>((k / ixforms::kKinds + seed) % ixforms::kKinds);
      const WideMeeting how = kinds[(k + seed) % 4];
      const ixforms::FormPair pair = ixforms::formPair(g, ka, kb, how);
      const std::string what = "seed " + std::to_string(seed) + " pair " + std::to_string(k) + " " + kindName(ka) +
                               "/" + kindName(kb) + " meeting " + std::to_string(static_cast<int>(how));
      expectSameCurve(pair.a, what + " first");
      expectSameCurve(pair.b, what + " second");
      double want = HUGE_VAL, sampled = HUGE_VAL;
      std::vector<gp_Pnt> sa, sb;
      for (const auto& [f, s] : {std::pair{&pair.a, &sa}, std::pair{&pair.b, &sb}})
        for (const Handle(Geom_Curve) & c : f->occ)
          for (int i = 0; i <= 150; ++i)
            s->push_back(c->Value(c->FirstParameter() + (c->LastParameter() - c->FirstParameter()) * i / 150));
      for (const gp_Pnt& p : sa)
        for (const gp_Pnt& q : sb) sampled = std::min(sampled, p.SquareDistance(q));
      sampled = std::sqrt(sampled);
      for (const Handle(Geom_Curve) & ca : pair.a.occ)
        for (const Handle(Geom_Curve) & cb : pair.b.occ) {
          GeomAPI_ExtremaCurveCurve ext(ca, cb);
          if (ext.NbExtrema() > 0) want = std::min(want, ext.LowerDistance());
        }
      float d = -1, t1 = -1, t2 = -1, p1[3], p2[3];
      SGM_INTERSECT_CURVES(pair.a.blob.data(), pair.b.blob.data(), &d, &t1, &t2, p1, p2);
      EXPECT_LE(d, want + 1e-9 * (1 + want)) << what << " library " << want;
      EXPECT_LE(d, sampled + 1e-9 * (1 + sampled)) << what;
      if (how != WideMeeting::gap) EXPECT_LE(d, 1e-5) << what;
      const std::vector<int32_t>* blobs[2] = {&pair.a.blob, &pair.b.blob};
      const float ts[2] = {t1, t2};
      const float* ps[2] = {p1, p2};
      for (int c = 0; c < 2; ++c) {
        ASSERT_GE(ts[c], 0.0f) << what;
        ASSERT_LE(ts[c], 1.0f) << what;
        // Within what one single-precision step of the parameter moves the
        // point.
        double r[12], n[12];
        int status = 0;
        CrvevlDbl(blobs[c]->data(), ts[c], 0, r, &status);
        double step = 0.0;
        for (float x : {std::nextafter(ts[c], 0.0f), std::nextafter(ts[c], 1.0f)}) {
          CrvevlDbl(blobs[c]->data(), x, 0, n, &status);
          step = std::max(step, std::hypot(n[0] - r[0], n[1] - r[1], n[2] - r[2]));
        }
        EXPECT_LT(std::hypot(r[0] - ps[c][0], r[1] - ps[c][1], r[2] - ps[c][2]), 1e-5 + 2.0 * step) << what;
      }
    }
  }
}

// Two offsets meeting at a grazing angle along a long, nearly parallel
// stretch (the 41st pair of seed 81) keep the search's pairs of pieces open
// down to the rounding of the offset's direction: the search stops at its
// work bound and says so, with a pair of the curves no farther apart than
// the library's extrema.
TEST(SgmIntersectForms, ASearchThatReachesItsWorkBoundSaysSo) {
  using ixrand::WideMeeting;
  const WideMeeting kinds[4] = {WideMeeting::cross, WideMeeting::grazing, WideMeeting::touch, WideMeeting::gap};
  const unsigned seed = 81;
  std::mt19937 g(seed);
  for (int k = 0; k <= 40; ++k) {
    const auto ka = static_cast<ixforms::Kind>(k % ixforms::kKinds);
    const auto kb = static_cast<ixforms::Kind>((k / ixforms::kKinds + seed) % ixforms::kKinds);
    const ixforms::FormPair pair = ixforms::formPair(g, ka, kb, kinds[(k + seed) % 4]);
    if (k < 40) continue;
    ASSERT_EQ(ka, ixforms::Kind::offset);
    ASSERT_EQ(kb, ixforms::Kind::offset);
    double want = HUGE_VAL;
    for (const Handle(Geom_Curve) & ca : pair.a.occ)
      for (const Handle(Geom_Curve) & cb : pair.b.occ) {
        GeomAPI_ExtremaCurveCurve ext(ca, cb);
        if (ext.NbExtrema() > 0) want = std::min(want, ext.LowerDistance());
      }
    float d = -1, t1 = -1, t2 = -1, p1[3] = {}, p2[3] = {};
    EXPECT_EQ(SgmIntersectCurves(pair.a.blob.data(), pair.b.blob.data(), &d, &t1, &t2, p1, p2), 1);
    EXPECT_LE(d, want + 1e-9 * (1 + want));
    EXPECT_GE(d, 0.0f);
    const std::vector<int32_t>* blobs[2] = {&pair.a.blob, &pair.b.blob};
    const float ts[2] = {t1, t2};
    const float* ps[2] = {p1, p2};
    for (int c = 0; c < 2; ++c) {
      double r[12] = {};
      int status = 0;
      CrvevlDbl(blobs[c]->data(), ts[c], 0, r, &status);
      ASSERT_EQ(status, 0);
      EXPECT_LT(std::hypot(r[0] - ps[c][0], r[1] - ps[c][1], r[2] - ps[c][2]), 1e-5);
    }
  }
}

}  // namespace h111_intersect_forms_test
