// Nearest points on B-spline surfaces whose span patches do not fit the
// room kept for them (their nets built as a query reaches their spans), on
// searches whose splits or pool run out (the regions left searched to the
// end), and on trimmed surfaces over a B-spline parent (the nearest point of
// the parent over the trimming box, whatever the loops and holes), against
// the modelling library on the same data. The room and the work are
// lowered for these tests instead of building surfaces of 65,000 spans.
#include <gtest/gtest.h>

#include <Extrema_GenLocateExtPS.hxx>
#include <Extrema_POnSurf.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sgm/sgmsurface.h"
#include "sgm/sgmsurfkernel.h"
#include "sgmrandgeom.h"

namespace sgmsurfnearlimits {
namespace {

using sgmrand::word;

// Limits of the patch search set for one scope and given back after it.
class LimitsScope {
 public:
  explicit LimitsScope(const SgmSurfacePatchLimits& limits) : old_(SgmSetSurfacePatchLimits(limits)) {}
  ~LimitsScope() { SgmSetSurfacePatchLimits(old_); }
  LimitsScope(const LimitsScope&) = delete;
  LimitsScope& operator=(const LimitsScope&) = delete;

 private:
  SgmSurfacePatchLimits old_;
};

// The library's nearest point of the surface over the box [u0, u1] x [v0,
// v1] of its parameters: the nearest of a dense sample (three values on every
// knot span inside the box, the box's ends included), refined by the
// library's local search from the two nearest samples (its answer put back
// on the box), and on request the library's projection restricted to the
// box.
class Reference {
 public:
  Reference(const Handle(Geom_BSplineSurface) & occ, const std::array<double, 4>& box)
      : occ_(occ), box_(box), adaptor_(occ), local_(adaptor_) {
    fill(us_, box[0], box[1], true);
    fill(vs_, box[2], box[3], false);
    dense_.reserve(us_.size() * vs_.size());
    for (double b : vs_)
      for (double a : us_) dense_.push_back(occ->Value(a, b));
    proj_.Init(occ, box[0], box[1], box[2], box[3]);
  }

  double distance(const gp_Pnt& p, bool project) {
    std::array<std::pair<double, size_t>, 2> best = {{{HUGE_VAL, 0}, {HUGE_VAL, 0}}};
    for (size_t k = 0; k < dense_.size(); ++k) {
      const double d = dense_[k].SquareDistance(p);
      if (d < best[1].first) {
        best[1] = {d, k};
        if (d < best[0].first) std::swap(best[0], best[1]);
      }
    }
    double theirs = std::sqrt(best[0].first);
    for (const auto& [d, at] : best) {
      local_.Perform(p, us_[at % us_.size()], vs_[at / us_.size()], Standard_True);
      if (!local_.IsDone()) continue;
      double pu = 0, pv = 0;
      local_.Point().Parameter(pu, pv);
      theirs = std::min(theirs, onBox(pu, pv).Distance(p));
    }
    if (project) {
      proj_.Perform(p);
      if (proj_.NbPoints() > 0) {
        double pu = 0, pv = 0;
        proj_.LowerDistanceParameters(pu, pv);
        theirs = std::min(theirs, onBox(pu, pv).Distance(p));
      }
    }
    return theirs;
  }

  // A knot value inside the box along u or v, or an end of the box.
  double knot(std::mt19937& g, bool alongU) const {
    const std::vector<double>& k = alongU ? ku_ : kv_;
    return k[g() % k.size()];
  }

 private:
  gp_Pnt onBox(double u, double v) const {
    return occ_->Value(std::clamp(u, box_[0], box_[1]), std::clamp(v, box_[2], box_[3]));
  }

  void fill(std::vector<double>& out, double lo, double hi, bool alongU) {
    std::vector<double>& knots = alongU ? ku_ : kv_;
    knots = {lo};
    const int n = alongU ? occ_->NbUKnots() : occ_->NbVKnots();
    for (int k = 1; k <= n; ++k) {
      const double x = alongU ? occ_->UKnot(k) : occ_->VKnot(k);
      if (x > lo && x < hi) knots.push_back(x);
    }
    knots.push_back(hi);
    for (size_t k = 0; k + 1 < knots.size(); ++k)
      for (int q = 0; q < 3; ++q) out.push_back(knots[k] + (knots[k + 1] - knots[k]) * q / 3.0);
    out.push_back(hi);
  }

  Handle(Geom_BSplineSurface) occ_;
  std::array<double, 4> box_;
  GeomAdaptor_Surface adaptor_;
  Extrema_GenLocateExtPS local_;
  GeomAPI_ProjectPointOnSurf proj_;
  std::vector<double> us_, vs_, ku_, kv_;
  std::vector<gp_Pnt> dense_;
};

// A point of kind 0 to 5 near the box of the reference's surface: off a
// knot crossing, off an inner point 1e-7 to 20 away, 2 to 20 off, 1e5 to 2e5
// away, 1e-7 to 1e-3 beside a knot line, beside an edge of the box.
gp_Pnt drawPoint(std::mt19937& g, const Handle(Geom_BSplineSurface) & occ, const Reference& ref,
                 const std::array<double, 4>& box, int kind) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0), in01(0.0, 1.0), away(std::log(1e-7), std::log(20.0)),
      beside(std::log(1e-7), std::log(1e-3));
  double a = box[0] + (box[1] - box[0]) * in01(g), b = box[2] + (box[3] - box[2]) * in01(g);
  if (kind == 0) a = ref.knot(g, true), b = ref.knot(g, false);
  if (kind == 4) {
    const double k = ref.knot(g, true);
    a = std::clamp(k + 1e-5 * unit(g), box[0], box[1]);
  }
  if (kind == 5) {
    const double edge = g() % 2 == 0 ? box[2] : box[3], e = unit(g);
    b = std::clamp(edge + 1e-4 * e * in01(g), box[2], box[3]);
  }
  gp_Vec dir{unit(g), unit(g), unit(g)};
  if (dir.Magnitude() < 1e-3) dir = gp_Vec(0, 0, 1);
  const double off = kind == 3   ? 1e5 * (1 + in01(g))
                     : kind == 2 ? 2 + 18 * in01(g)
                     : kind >= 4 ? std::exp(beside(g))
                                 : std::exp(away(g));
  return occ->Value(a, b).Translated(dir.Normalized() * off);
}

// The blob's (u, v) as (s, t) along the stored surface's own parameters
// under orientation code 0 to 7: u, v exchanged by the odd codes 1, 3, 5, 6
// and either reversed.
std::array<double, 2> oriented(int code, double u, double v) {
  switch (code) {
    case 1:
      return {v, u};
    case 2:
      return {u, 1 - v};
    case 3:
      return {v, 1 - u};
    case 4:
      return {1 - u, 1 - v};
    case 5:
      return {1 - v, 1 - u};
    case 6:
      return {1 - v, u};
    case 7:
      return {1 - u, v};
    default:
      return {u, v};
  }
}

// The kernel's answer for p on blob (E10, or E9 without a record), checked
// against the reference: no farther than it by more than 1e-9 of it, the
// parameters on the square, the point the surface's at the parameters
// oriented by the blob's code, mapped onto the box and oriented by the
// parent's code (a trimmed surface's); and the single-precision entry's.
void checkAnswer(const std::vector<int32_t>& blob, const Handle(Geom_BSplineSurface) & occ,
                 const std::array<double, 4>& box, const gp_Pnt& p, double theirs, int entry, const std::string& at,
                 int parentCode = 0) {
  const double P[3] = {p.X(), p.Y(), p.Z()};
  double u = -1, v = -1, r[12] = {};
  const MemWordIndex none = 0;
  if (entry == 0)
    MDPTSF_KERNEL_E10(P, blob.data(), &u, &v, r);
  else
    MDPTSF_KERNEL_E9(P, blob.data(), &none, &u, &v, r);
  const double ours = p.Distance(gp_Pnt(r[0], r[1], r[2]));
  EXPECT_LE(ours, theirs * (1 + 1e-9) + 5e-11)
      << at << " ours " << ours << " theirs " << theirs << " at (" << u << ", " << v << ")";
  ASSERT_TRUE(u >= 0 && u <= 1 && v >= 0 && v <= 1) << at << " (" << u << ", " << v << ")";
  const auto [s, t] = oriented(blob[4], u, v);
  const auto [ps, pt] = oriented(parentCode, box[0] + s * (box[1] - box[0]), box[2] + t * (box[3] - box[2]));
  const gp_Pnt on = occ->Value(ps, pt);
  EXPECT_LT(on.Distance(gp_Pnt(r[0], r[1], r[2])), 1e-9) << at;
  // The single-precision entry at the point rounded to floats: no farther
  // than the reference by 1e-5 of it, beyond what rounding the point and
  // the answer to floats moves them.
  const float F[3] = {static_cast<float>(P[0]), static_cast<float>(P[1]), static_cast<float>(P[2])};
  float fu = -1, fv = -1, fr[12] = {};
  SGM_NEAREST_POINT_ON_SURFACE(F, blob.data(), &fu, &fv, fr);
  double size = 1;
  for (int c = 0; c < 3; ++c) size = std::max({size, std::fabs(P[c]), std::fabs(static_cast<double>(fr[c]))});
  const double single = p.Distance(gp_Pnt(fr[0], fr[1], fr[2]));
  EXPECT_LE(single, theirs * (1 + 1e-5) + 4e-7 * size) << at << " single " << single << " theirs " << theirs;
  EXPECT_TRUE(fu >= 0 && fu <= 1 && fv >= 0 && fv <= 1) << at << " (" << fu << ", " << fv << ")";
}

// Surfaces of the wide family (narrow spans, C0 knot lines, weights 0.05 to
// 20, poles) with tens to hundreds of spans, their patches past a room
// lowered to 2,000 doubles (about 30 bicubic spans): the nets are built as
// the query's blocks of spans reach them. Under a search cut short after 8
// splits, or a pool of room for three nets, the regions left are searched
// to the end: the answers stay the nearest points.
TEST(SgmSurfaceNearestSpans, SurfacesPastThePatchRoomAndSearchesCutShort) {
  const int cfg[][6] = {{4, 3, 120, 20, 1, 0}, {3, 4, 30, 90, 1, 1}, {2, 2, 200, 10, 0, 0}, {4, 4, 40, 40, 1, 2}};
  struct Case {
    const char* name;
    SgmSurfacePatchLimits limits;
  };
  SgmSurfacePatchLimits onDemand, cutShort, smallPool;
  onDemand.maxDoubles = 2000;
  cutShort.maxDoubles = 2000, cutShort.basePops = 8, cutShort.popsPerSpan = 0;
  smallPool.poolDoubles = 3 * 4 * 4 * 4;
  const Case cases[] = {{"nets on demand", onDemand}, {"8 splits", cutShort}, {"pool of 3 nets", smallPool}};
  constexpr int kPoints = 12;
  for (unsigned seed : {11u, 2024u, 31337u}) {
    std::mt19937 g(seed);
    for (unsigned ci = 0; ci < std::size(cfg); ++ci) {
      const int* c = cfg[ci];
      sgmrand::Surface s = sgmrand::wideSurface(g, c[0], c[1], c[2], c[3], c[4] != 0, c[5]);
      s.blob[4] = static_cast<int32_t>((seed + ci) % 8);
      const std::array<double, 4> box = {0, 1, 0, 1};
      Reference ref(s.occ, box);
      for (const Case& k : cases) {
        const LimitsScope scope(k.limits);
        for (int i = 0; i < kPoints; ++i) {
          const int kind = i % 6;
          const gp_Pnt p = drawPoint(g, s.occ, ref, box, kind);
          const double theirs = ref.distance(p, static_cast<unsigned>(i) == (seed + ci) % kPoints);
          const std::string at = std::to_string(seed) + " " + s.name + " code " + std::to_string(s.blob[4]) + " " +
                                 k.name + " kind " + std::to_string(kind);
          checkAnswer(s.blob, s.occ, box, p, theirs, i / 6 % 2, at);
        }
      }
    }
  }
}

// A trimmed surface (form 1002) over parent: the box {u0, u1, v0, v1} of the
// parent's parameters as its trimming box and outer loop, around the hole.
std::vector<int32_t> trimmedOver(const std::vector<int32_t>& parent, const std::array<double, 4>& box,
                                 const std::array<double, 4>& hole) {
  std::vector<int32_t> loops;
  for (const auto* b : {&box, &hole}) {
    const double a = (*b)[0], c = (*b)[1], d = (*b)[2], e = (*b)[3];
    const double ccw[5][2] = {{a, d}, {c, d}, {c, e}, {a, e}, {a, d}};
    const double cw[5][2] = {{a, d}, {a, e}, {c, e}, {c, d}, {a, d}};
    const auto& pts = b == &box ? ccw : cw;
    loops.push_back(4);
    for (int k = 0; k < 4; ++k) {
      const double u0 = pts[k][0], v0 = pts[k][1], u1 = pts[k + 1][0], v1 = pts[k + 1][1];
      for (double f : {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::fmin(u0, u1), std::fmax(u0, u1),
                       std::fmin(v0, v1), std::fmax(v0, v1)})
        loops.push_back(word(f));
    }
  }
  std::vector<int32_t> data = {2, static_cast<int32_t>(6 + loops.size() + 1)};
  for (double f : box) data.push_back(word(f));
  data.insert(data.end(), loops.begin(), loops.end());
  data.insert(data.end(), parent.begin(), parent.end());
  for (int32_t w : {4, 1, 1, 1, 1, 4, 1, 1, 1, 1}) data.push_back(w);
  return sgmtest::surfaceBlob(SGM_SURFACE_FORM_TRIMMED, 1, 1, data);
}

// Trimmed surfaces over wide B-spline parents: the kernel knows no
// trimming, and answers the parent's nearest point over the trimming box
// (on the trimmed surface's square), with a hole anywhere inside, with the
// patches kept and built on demand, both surfaces' parameters exchanged or
// reversed by their orientation codes. The box's corners are float values,
// as the blob stores them.
TEST(SgmSurfaceNearestSpans, TrimmedSurfacesOverBSplineParents) {
  const int cfg[][6] = {{4, 3, 60, 12, 1, 0}, {3, 3, 24, 30, 1, 1}, {2, 4, 40, 8, 0, 2}};
  SgmSurfacePatchLimits kept, onDemand;
  onDemand.maxDoubles = 1500;
  constexpr int kPoints = 12;
  for (unsigned seed : {5u, 4242u, 99991u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> in01(0.0, 1.0);
    for (unsigned ci = 0; ci < std::size(cfg); ++ci) {
      const int* c = cfg[ci];
      sgmrand::Surface s = sgmrand::wideSurface(g, c[0], c[1], c[2], c[3], c[4] != 0, c[5]);
      const int parentCode = static_cast<int>((seed + ci) % 8);
      s.blob[4] = parentCode;
      std::array<double, 4> box{}, hole{};
      for (int k = 0; k < 2; ++k) {
        // Every third box reaches an edge of the parent's square.
        double lo = sgmrand::fl(0.45 * in01(g)), hi = sgmrand::fl(0.55 + 0.45 * in01(g));
        if ((seed + ci + k) % 3 == 0) (k == 0 ? lo : hi) = k == 0 ? 0.0 : 1.0;
        box[2 * k] = lo, box[2 * k + 1] = hi;
        const double w = hi - lo, h0 = lo + w * (0.05 + 0.6 * in01(g));
        hole[2 * k] = h0, hole[2 * k + 1] = h0 + w * (0.05 + 0.25 * in01(g));
      }
      std::vector<int32_t> blob = trimmedOver(s.blob, box, hole);
      blob[4] = static_cast<int32_t>((seed + 3 * ci) % 8);
      // The box in the stored surface's own parameters.
      const auto c0 = oriented(parentCode, box[0], box[2]), c1 = oriented(parentCode, box[1], box[3]);
      const std::array<double, 4> own = {std::min(c0[0], c1[0]), std::max(c0[0], c1[0]), std::min(c0[1], c1[1]),
                                         std::max(c0[1], c1[1])};
      Reference ref(s.occ, own);
      for (const SgmSurfacePatchLimits& limits : {kept, onDemand}) {
        const LimitsScope scope(limits);
        for (int i = 0; i < kPoints; ++i) {
          const int kind = i % 6;
          const gp_Pnt p = drawPoint(g, s.occ, ref, own, kind);
          const double theirs = ref.distance(p, static_cast<unsigned>(i) == (seed + 3 * ci) % kPoints);
          const std::string at = std::to_string(seed) + " trimmed " + s.name + " codes " + std::to_string(blob[4]) +
                                 " " + std::to_string(parentCode) + " room " + std::to_string(limits.maxDoubles) +
                                 " kind " + std::to_string(kind);
          checkAnswer(blob, s.occ, box, p, theirs, i / 6 % 2, at, parentCode);
        }
      }
    }
  }
}

}  // namespace
}  // namespace sgmsurfnearlimits
