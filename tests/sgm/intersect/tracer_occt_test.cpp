// Traced intersection branches against the modelling library's
// surface/surface intersection on the same geometry: every traced point
// lies on both surfaces, the branch counts agree and the traced polylines
// and the library's curves stay within the tolerance of each other.
#include <gtest/gtest.h>

#include <Extrema_GenLocateExtPS.hxx>
#include <Extrema_POnSurf.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAbs_SurfaceType.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pnt2d.hxx>
#include <Geom_Curve.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "ixocct.h"
#include "geom/eval/geocurve.h"
#include "sgm/intersect/surfacefit.h"
#include "sgm/intersect/tracer.h"
#include "sgm/intersect/tracestate.h"
#include "tests/sgm/ixrandgeom.h"

namespace {

struct Traced {
  int status = -1, branches = 0, points = 0, tangential = 0;
  std::vector<int> counts;
  std::vector<float> records;
};

Traced trace(const std::vector<int32_t>& a, const std::vector<int32_t>& b, float tol = 0.005f, int mode = 2,
             int maxPoints = 400) {
  Traced t;
  const int maxBranches = 50, width = mode == 1 ? 4 : mode == 2 ? 6 : 12;
  t.counts.assign(maxBranches, 0);
  t.records.assign(static_cast<size_t>(2 * maxPoints * width), 0.0f);
  SgmTraceReleaseGeneralData();
  TRACE_SURFACE_INTERSECTION(a.data(), b.data(), &tol, &maxPoints, &maxBranches, &mode, &width, &t.branches,
                             t.counts.data(), &t.points, t.records.data(), &t.tangential, &t.status);
  SgmTraceReleaseGeneralData();
  t.counts.resize(static_cast<size_t>(std::max(t.branches, 0)));
  return t;
}

double distanceToSurface(const gp_Pnt& p, const Handle(Geom_Surface) & s) {
  GeomAPI_ProjectPointOnSurf proj(p, s);
  return proj.NbPoints() > 0 ? proj.LowerDistance() : 1e9;
}

double distanceToCurves(const gp_Pnt& p, const std::vector<Handle(Geom_Curve)>& curves) {
  double best = 1e9;
  for (const Handle(Geom_Curve) & c : curves) {
    GeomAPI_ProjectPointOnCurve proj(p, c);
    if (proj.NbPoints() > 0) best = std::min(best, proj.LowerDistance());
    // The ends, where no perpendicular foot need exist.
    for (double x : {c->FirstParameter(), c->LastParameter()})
      if (!Precision::IsInfinite(x)) best = std::min(best, p.Distance(c->Value(x)));
  }
  return best;
}

double segmentDistance(const gp_Pnt& p, const float* a, const float* b) {
  const gp_Vec ab(b[0] - a[0], b[1] - a[1], b[2] - a[2]), ap(p.X() - a[0], p.Y() - a[1], p.Z() - a[2]);
  const double l2 = ab.SquareMagnitude();
  const double s = l2 > 0 ? std::clamp(ap.Dot(ab) / l2, 0.0, 1.0) : 0.0;
  return p.Distance(gp_Pnt(a[0] + s * ab.X(), a[1] + s * ab.Y(), a[2] + s * ab.Z()));
}

// Connected pieces of the library's curves: curves whose ends meet form
// one branch.
int chains(const std::vector<Handle(Geom_Curve)>& curves) {
  const int n = static_cast<int>(curves.size());
  std::vector<int> parent(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) parent[static_cast<size_t>(i)] = i;
  std::function<int(int)> root = [&](int i) {
    return parent[static_cast<size_t>(i)] == i ? i
                                               : parent[static_cast<size_t>(i)] = root(parent[static_cast<size_t>(i)]);
  };
  auto ends = [](const Handle(Geom_Curve) & c, gp_Pnt * a, gp_Pnt * b) {
    if (Precision::IsInfinite(c->FirstParameter()) || Precision::IsInfinite(c->LastParameter())) return false;
    *a = c->Value(c->FirstParameter()), *b = c->Value(c->LastParameter());
    return true;
  };
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      gp_Pnt a1, b1, a2, b2;
      if (!ends(curves[static_cast<size_t>(i)], &a1, &b1) || !ends(curves[static_cast<size_t>(j)], &a2, &b2)) continue;
      const double d = std::min({a1.Distance(a2), a1.Distance(b2), b1.Distance(a2), b1.Distance(b2)});
      if (d < 1e-4) parent[static_cast<size_t>(root(i))] = root(j);
    }
  int count = 0;
  for (int i = 0; i < n; ++i) count += root(i) == i ? 1 : 0;
  return count;
}

TEST(TraceSurfaceIntersection, TableAgreesWithTheModellingLibrary) {
  const double tol = 0.005;
  for (const ixocct::Pair& pair : ixocct::pairs()) {
    SCOPED_TRACE(pair.name);
    const Traced t = trace(pair.a.blob, pair.b.blob);
    ASSERT_EQ(t.status, 0);
    GeomAPI_IntSS ref(pair.a.occ, pair.b.occ, 1e-7);
    ASSERT_TRUE(ref.IsDone());
    std::vector<Handle(Geom_Curve)> curves;
    for (int i = 1; i <= ref.NbLines(); ++i) curves.push_back(ref.Line(i));
    EXPECT_EQ(t.branches, chains(curves));
    ASSERT_GT(t.points, 0);
    // Every traced point on both surfaces and on a reference curve.
    double worstA = 0, worstB = 0, worstRef = 0;
    for (int i = 0; i < t.points; ++i) {
      const float* r = &t.records[static_cast<size_t>(6 * i)];
      const gp_Pnt p(r[0], r[1], r[2]);
      worstA = std::max(worstA, distanceToSurface(p, pair.a.occ));
      worstB = std::max(worstB, distanceToSurface(p, pair.b.occ));
      worstRef = std::max(worstRef, distanceToCurves(p, curves));
      // Unit tangent along both surfaces.
      const gp_Vec tg(r[3], r[4], r[5]);
      EXPECT_NEAR(tg.Magnitude(), 1.0, 1e-5);
    }
    EXPECT_LT(worstA, 1e-4);
    EXPECT_LT(worstB, 1e-4);
    EXPECT_LT(worstRef, tol);
    // Samples of each bounded reference curve near some traced branch.
    double worstBack = 0;
    for (const Handle(Geom_Curve) & c : curves) {
      const double f = c->FirstParameter(), l = c->LastParameter();
      if (Precision::IsInfinite(f) || Precision::IsInfinite(l)) continue;
      for (int k = 0; k <= 100; ++k) {
        const gp_Pnt q = c->Value(f + (l - f) * k / 100.0);
        double best = 1e9;
        int first = 0;
        for (int br = 0; br < t.branches; ++br) {
          const int n = t.counts[static_cast<size_t>(br)];
          for (int i = 0; i + 1 < n; ++i)
            best = std::min(best, segmentDistance(q, &t.records[static_cast<size_t>(6 * (first + i))],
                                                  &t.records[static_cast<size_t>(6 * (first + i + 1))]));
          if (n == 1) {
            const float* r = &t.records[static_cast<size_t>(6 * first)];
            best = std::min(best, q.Distance(gp_Pnt(r[0], r[1], r[2])));
          }
          first += n;
        }
        worstBack = std::max(worstBack, best);
      }
    }
    EXPECT_LT(worstBack, tol);
    EXPECT_EQ(t.tangential, pair.name == "tangent-cylinder-plane" ? 1 : 0);
    // The loops of the T, the sphere and the torus close on themselves.
    const bool loops = pair.name == "cylinders-T" || pair.name == "sphere-plane" || pair.name == "torus-plane";
    int first = 0;
    for (int br = 0; br < t.branches; ++br) {
      const int n = t.counts[static_cast<size_t>(br)];
      const float* a = &t.records[static_cast<size_t>(6 * first)];
      const float* b = &t.records[static_cast<size_t>(6 * (first + n - 1))];
      const double gap = gp_Pnt(a[0], a[1], a[2]).Distance(gp_Pnt(b[0], b[1], b[2]));
      if (loops)
        EXPECT_LT(gap, 1e-4) << br;
      else
        EXPECT_GT(gap, 1.0) << br;
      first += n;
    }
  }
}

// The wide table at the list processor's tolerance and one ten times
// finer: every traced point and the middle of every chord between
// neighbouring points lie within the tolerance of both surfaces, so the
// polylines follow the tolerance asked for.
TEST(TraceSurfaceIntersection, PolylinesHoldTheRequestedTolerance) {
  for (const ixocct::Pair& pair : ixocct::widePairs()) {
    for (float tol : {0.005f, 0.0005f}) {
      SCOPED_TRACE(pair.name + " tol " + std::to_string(tol));
      Traced t;
      const int maxPoints = 3000, maxBranches = 50, mode = 2, width = 6;
      t.counts.assign(maxBranches, 0);
      t.records.assign(static_cast<size_t>(2 * maxPoints * width), 0.0f);
      SgmTraceReleaseGeneralData();
      TRACE_SURFACE_INTERSECTION(pair.a.blob.data(), pair.b.blob.data(), &tol, &maxPoints, &maxBranches, &mode, &width,
                                 &t.branches, t.counts.data(), &t.points, t.records.data(), &t.tangential, &t.status);
      SgmTraceReleaseGeneralData();
      ASSERT_EQ(t.status, 0);
      ASSERT_GT(t.points, 0);
      double worstPoint = 0, worstChord = 0;
      int first = 0;
      for (int br = 0; br < t.branches; ++br) {
        const int n = t.counts[static_cast<size_t>(br)];
        for (int i = 0; i < n; ++i) {
          const float* r = &t.records[static_cast<size_t>(6 * (first + i))];
          const gp_Pnt p(r[0], r[1], r[2]);
          worstPoint = std::max({worstPoint, distanceToSurface(p, pair.a.occ), distanceToSurface(p, pair.b.occ)});
          if (i + 1 == n) continue;
          const float* q = r + 6;
          const gp_Pnt m(0.5 * (r[0] + q[0]), 0.5 * (r[1] + q[1]), 0.5 * (r[2] + q[2]));
          worstChord = std::max({worstChord, distanceToSurface(m, pair.a.occ), distanceToSurface(m, pair.b.occ)});
        }
        first += n;
      }
      EXPECT_LE(worstPoint, tol);
      EXPECT_LE(worstChord, tol);
    }
  }
}

// Distance from p to a surface of the library, bounded above by the
// surface's points along the parameter segment between the given unit
// parameters (one or two) and in quarter float steps up to four steps
// about each (the float parameters of a record lie up to a step off its
// point), and lowered by local searches from the seeds and the nearest of
// those points (a global projection wanders on surfaces with weights up to
// 20 and spans of 1e-6). Every search below gives the distance to a point
// of the surface, so each is an upper bound: the searches stop at the first
// that comes within `enough` (the check's limit), and otherwise all run.
double distanceFrom(const gp_Pnt& p, const GeomAdaptor_Surface& s, std::initializer_list<const float*> seeds,
                    double enough = 0.0) {
  const float* a = *seeds.begin();
  const float* b = *(seeds.end() - 1);
  auto at = [&](double u, double v) {
    return gp_Pnt2d(s.FirstUParameter() + u * (s.LastUParameter() - s.FirstUParameter()),
                    s.FirstVParameter() + v * (s.LastVParameter() - s.FirstVParameter()));
  };
  double best = HUGE_VAL;
  gp_Pnt2d nearest;
  auto sample = [&](double u, double v) {
    const gp_Pnt2d uv = at(std::clamp(u, 0.0, 1.0), std::clamp(v, 0.0, 1.0));
    const double d = p.Distance(s.Value(uv.X(), uv.Y()));
    if (d < best) best = d, nearest = uv;
  };
  auto locate = [&](const gp_Pnt2d& uv, bool distanceCriterion) {
    Extrema_GenLocateExtPS ext(s);
    ext.Perform(p, uv.X(), uv.Y(), distanceCriterion);
    if (ext.IsDone()) best = std::min(best, std::sqrt(ext.SquareDistance()));
  };
  // Local searches from the seeds and the middle of their segment.
  for (const float* seed : seeds) sample(seed[0], seed[1]), locate(at(seed[0], seed[1]), true);
  if (seeds.size() > 1) locate(at(0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1])), true);
  if (best <= enough) return best;
  const int n = seeds.size() > 1 ? 256 : 0;
  for (int k = 0; k <= n; ++k) {
    const double f = n > 0 ? static_cast<double>(k) / n : 0.0;
    sample(a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]));
  }
  for (const float* seed : seeds) {
    const double su = std::nextafter(seed[0], 2.0f) - seed[0], sv = std::nextafter(seed[1], 2.0f) - seed[1];
    for (int i = -16; i <= 16; ++i)
      for (int j = -16; j <= 16; ++j) sample(seed[0] + 0.25 * i * su, seed[1] + 0.25 * j * sv);
  }
  std::vector<gp_Pnt2d> starts;
  for (const float* seed : seeds) starts.push_back(at(seed[0], seed[1]));
  if (seeds.size() > 1) starts.push_back(at(0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1])));
  auto search = [&] {
    starts.push_back(nearest);
    for (const gp_Pnt2d& uv : starts)
      for (bool distanceCriterion : {true, false}) locate(uv, distanceCriterion);
  };
  search();
  if (best <= enough) return best;
  // Searches from just either side of every knot line through the seeds:
  // the point may lie in the span beyond a C0 line near the seeds (a
  // record's float parameters beside a narrow span may sit a thousand
  // steps off), where a search from the seeds stalls at the line.
  if (s.GetType() == GeomAbs_BSplineSurface) {
    const Handle(Geom_BSplineSurface) bs = s.BSpline();
    for (const float* seed : seeds) {
      const gp_Pnt2d uv = at(seed[0], seed[1]);
      for (int i = 1; i <= bs->NbUKnots(); ++i)
        for (double side : {-1e-7, -1e-8, -1e-9, 1e-9, 1e-8, 1e-7})
          for (bool distanceCriterion : {true, false})
            locate(gp_Pnt2d(std::clamp(bs->UKnot(i) + side * (s.LastUParameter() - s.FirstUParameter()),
                                       s.FirstUParameter(), s.LastUParameter()),
                            uv.Y()),
                   distanceCriterion);
      for (int i = 1; i <= bs->NbVKnots(); ++i)
        for (double side : {-1e-7, -1e-8, -1e-9, 1e-9, 1e-8, 1e-7})
          for (bool distanceCriterion : {true, false})
            locate(gp_Pnt2d(uv.X(), std::clamp(bs->VKnot(i) + side * (s.LastVParameter() - s.FirstVParameter()),
                                               s.FirstVParameter(), s.LastVParameter())),
                   distanceCriterion);
    }
    if (best <= enough) return best;
  }
  // Still far: a narrow span may carry a unit of surface over 1e-7 of its
  // parameter, beyond what a record's float parameters resolve. Lines
  // through each seed along either parameter sampled every 2e-10 over 1e-6,
  // then the searches again from the nearest.
  if (best > 1e-4) {
    for (const float* seed : seeds)
      for (int i = -2500; i <= 2500; ++i) sample(seed[0] + 2e-10 * i, seed[1]), sample(seed[0], seed[1] + 2e-10 * i);
    search();
  }
  // Still far: the branch may bend away from the straight segment between
  // a chord's records' parameters (a narrow span of one parameter beside a
  // C0 line, where the local searches stall), or a point lie inside narrow
  // spans of both parameters. A grid over the box the seeds span, then
  // grids about the nearest points, each a quarter of the last across.
  if (best > 1e-4) {
    // The box widened by four float steps each way, as the float parameters
    // of a record lie up to a step off its point (a record beside a C0 line
    // may have both of its ends' parameters rounded onto the line, and a
    // point inside narrow spans of both parameters lies off both lines
    // through its seed).
    auto below = [](float x) { return x - 4.0 * (std::nextafter(x, 2.0f) - x); };
    auto above = [](float x) { return x + 4.0 * (std::nextafter(x, 2.0f) - x); };
    const double u0 = below(std::min(a[0], b[0])), u1 = above(std::max(a[0], b[0]));
    const double v0 = below(std::min(a[1], b[1])), v1 = above(std::max(a[1], b[1]));
    const int g = 32;
    auto unitDistance = [&](double u, double v) {
      const gp_Pnt2d uv = at(std::clamp(u, 0.0, 1.0), std::clamp(v, 0.0, 1.0));
      return p.Distance(s.Value(uv.X(), uv.Y()));
    };
    // The distance may have several wells over the box (a surface folded
    // tight beside a C0 line): the grids close in on each of the four
    // nearest grid points, and local searches run from every grid point no
    // farther than its neighbours (a well narrower than a cell, where the
    // branch bends away from the segment, may hold none of the four).
    std::vector<std::pair<double, gp_Pnt2d>> cells;
    for (int i = 0; i <= g; ++i)
      for (int j = 0; j <= g; ++j) {
        const double u = u0 + (u1 - u0) * i / g, v = v0 + (v1 - v0) * j / g;
        cells.emplace_back(unitDistance(u, v), gp_Pnt2d(u, v));
      }
    std::vector<gp_Pnt2d> wells;
    for (int i = 0; i <= g; ++i)
      for (int j = 0; j <= g; ++j) {
        const double here = cells[static_cast<size_t>(i * (g + 1) + j)].first;
        bool lowest = true;
        for (int di = -1; di <= 1 && lowest; ++di)
          for (int dj = -1; dj <= 1 && lowest; ++dj) {
            const int ni = i + di, nj = j + dj;
            if (ni >= 0 && ni <= g && nj >= 0 && nj <= g && cells[static_cast<size_t>(ni * (g + 1) + nj)].first < here)
              lowest = false;
          }
        if (lowest) wells.push_back(cells[static_cast<size_t>(i * (g + 1) + j)].second);
      }
    std::partial_sort(cells.begin(), cells.begin() + 4, cells.end(),
                      [](const auto& x, const auto& y) { return x.first < y.first; });
    double bestUnit = HUGE_VAL;
    for (int c = 0; c < 4; ++c) {
      double bu = cells[static_cast<size_t>(c)].second.X(), bv = cells[static_cast<size_t>(c)].second.Y();
      double here = cells[static_cast<size_t>(c)].first;
      double hu = (u1 - u0) / g, hv = (v1 - v0) / g;
      for (int round = 0; round < 16 && (hu > 1e-12 || hv > 1e-12); ++round) {
        const double cu = bu, cv = bv;
        for (int i = -8; i <= 8; ++i)
          for (int j = -8; j <= 8; ++j) {
            const double u = cu + hu * i / 8, v = cv + hv * j / 8, d = unitDistance(u, v);
            if (d < here) here = d, bu = u, bv = v;
          }
        hu *= 0.25, hv *= 0.25;
      }
      bestUnit = std::min(bestUnit, here);
    }
    best = std::min(best, bestUnit);
    for (size_t k = 0; k < wells.size() && best > enough; ++k)
      for (bool distanceCriterion : {true, false})
        locate(at(std::clamp(wells[k].X(), 0.0, 1.0), std::clamp(wells[k].Y(), 0.0, 1.0)), distanceCriterion);
  }
  // Still beyond the limit: the library's global projection, which finds a
  // fold of the surface nearer than the stretch about the seeds.
  if (best > enough) {
    GeomAPI_ProjectPointOnSurf proj(p, s.Surface());
    if (proj.NbPoints() > 0) best = std::min(best, proj.LowerDistance());
  }
  return best;
}

// Records of a trace that lie within tol of another branch's polyline, or
// of their own branch's polyline more than 20 tol away along it (the
// closing point of a closed branch joins its ends): the most of one branch.
// A stretch traced twice puts every record of the later trace on the
// earlier one; branches that meet at a joint share a record or two there.
int retracedRecords(const Traced& t, double tol) {
  std::vector<int> firstOf(static_cast<size_t>(t.branches) + 1, 0);
  for (int br = 0; br < t.branches; ++br)
    firstOf[static_cast<size_t>(br) + 1] = firstOf[static_cast<size_t>(br)] + t.counts[static_cast<size_t>(br)];
  auto rec = [&](int i) { return &t.records[static_cast<size_t>(6 * i)]; };
  int worst = 0;
  for (int br = 0; br < t.branches; ++br) {
    const int f = firstOf[static_cast<size_t>(br)], n = t.counts[static_cast<size_t>(br)];
    const float* a = rec(f);
    const float* z = rec(f + n - 1);
    const bool closed = n > 2 && std::hypot(a[0] - z[0], a[1] - z[1], a[2] - z[2]) <= tol;
    std::vector<double> arc(static_cast<size_t>(n), 0.0);
    for (int i = 1; i < n; ++i) {
      const float* u = rec(f + i - 1);
      const float* v = rec(f + i);
      arc[static_cast<size_t>(i)] = arc[static_cast<size_t>(i - 1)] + std::hypot(u[0] - v[0], u[1] - v[1], u[2] - v[2]);
    }
    const double length = arc.back();
    // Arc length between record i and the nearer end of segment j.
    auto along = [&](int i, int j) {
      if (j <= i && i <= j + 1) return 0.0;
      const double d0 = std::fabs(arc[static_cast<size_t>(j)] - arc[static_cast<size_t>(i)]);
      const double d1 = std::fabs(arc[static_cast<size_t>(j + 1)] - arc[static_cast<size_t>(i)]);
      const double d = std::min(d0, d1);
      return closed ? std::min(d, length - std::max(d0, d1)) : d;
    };
    int count = 0;
    for (int i = 0; i < n; ++i) {
      const gp_Pnt p(rec(f + i)[0], rec(f + i)[1], rec(f + i)[2]);
      bool on = false;
      for (int br2 = 0; br2 < t.branches && !on; ++br2) {
        const int f2 = firstOf[static_cast<size_t>(br2)], n2 = t.counts[static_cast<size_t>(br2)];
        // Blocks of 16 segments whose box, widened by tol, misses p are
        // passed over.
        for (int j0 = 0; j0 + 1 < n2 && !on; j0 += 16) {
          const int j1 = std::min(j0 + 16, n2 - 1);
          bool inside = true;
          for (int c = 0; c < 3 && inside; ++c) {
            double lo = rec(f2 + j0)[c], hi = lo;
            for (int j = j0 + 1; j <= j1; ++j)
              lo = std::min<double>(lo, rec(f2 + j)[c]), hi = std::max<double>(hi, rec(f2 + j)[c]);
            const double x = c == 0 ? p.X() : c == 1 ? p.Y() : p.Z();
            inside = x >= lo - tol && x <= hi + tol;
          }
          for (int j = j0; inside && j < j1 && !on; ++j)
            on = (br2 != br || along(i, j) > 20.0 * tol) && segmentDistance(p, rec(f2 + j), rec(f2 + j + 1)) <= tol;
        }
      }
      count += on ? 1 : 0;
    }
    worst = std::max(worst, count);
  }
  return worst;
}

// Samples of the library's intersection curves of two surfaces that lie on
// both (within 1e-6) where their normals' sine is minSine or more, a list a
// bounded curve; failed is 1 when the library
// fails on the pair (it throws on some, building a curve from its own
// walk). The samples keep away from the curves' ends, where a branch may end
// a tolerance short at a surface's side; the library's curves stray from
// the surfaces inside narrow spans, so only samples on both are crossings.
std::vector<std::vector<gp_Pnt>> libraryCrossings(const ixrand::Surface& sheet, const ixrand::Surface& wall,
                                                  int* failed, double minSine = 0.0) {
  *failed = 0;
  std::vector<Handle(Geom_Curve)> curves;
  try {
    GeomAPI_IntSS ref(sheet.occ, wall.occ, 1e-7);
    if (ref.IsDone())
      for (int i = 1; i <= ref.NbLines(); ++i) curves.push_back(ref.Line(i));
    else
      *failed = 1;
  } catch (const Standard_Failure&) {
    curves.clear();
    *failed = 1;
  }
  std::vector<std::vector<gp_Pnt>> crossings;
  if (curves.empty()) return crossings;
  const GeomAdaptor_Surface onSheet(sheet.occ), onWall(wall.occ);
  GeomAPI_ProjectPointOnSurf toSheet, toWall;
  double u0, u1, v0, v1;
  sheet.occ->Bounds(u0, u1, v0, v1);
  toSheet.Init(sheet.occ, u0, u1, v0, v1);
  wall.occ->Bounds(u0, u1, v0, v1);
  toWall.Init(wall.occ, u0, u1, v0, v1);
  for (const Handle(Geom_Curve) & c : curves) {
    const double f = c->FirstParameter(), l = c->LastParameter();
    if (Precision::IsInfinite(f) || Precision::IsInfinite(l)) continue;
    crossings.emplace_back();
    // A sample is on a surface where a local search from the last
    // sample's foot or else the library's projection comes within 1e-6 of
    // it.
    bool have[2] = {false, false};
    double feet[2][2] = {};
    auto onSurface = [&](const gp_Pnt& q, int k) {
      const GeomAdaptor_Surface& on = k == 0 ? onSheet : onWall;
      if (have[k]) {
        Extrema_GenLocateExtPS ext(on);
        ext.Perform(q, feet[k][0], feet[k][1], true);
        if (ext.IsDone() && ext.SquareDistance() <= 1e-12) {
          ext.Point().Parameter(feet[k][0], feet[k][1]);
          return true;
        }
      }
      GeomAPI_ProjectPointOnSurf& proj = k == 0 ? toSheet : toWall;
      proj.Perform(q);
      if (!proj.NbPoints() || proj.LowerDistance() > 1e-6) return have[k] = false;
      proj.LowerDistanceParameters(feet[k][0], feet[k][1]);
      return have[k] = true;
    };
    // The sine of the angle between the surfaces' normals at the feet.
    auto sine = [&] {
      gp_Pnt x;
      gp_Vec a1, a2, b1, b2;
      sheet.occ->D1(feet[0][0], feet[0][1], x, a1, a2);
      wall.occ->D1(feet[1][0], feet[1][1], x, b1, b2);
      const gp_Vec na = a1.Crossed(a2), nb = b1.Crossed(b2);
      const double l2 = na.SquareMagnitude() * nb.SquareMagnitude();
      return l2 > 0.0 ? na.Crossed(nb).Magnitude() / std::sqrt(l2) : 0.0;
    };
    for (int s = 1; s < 200; ++s) {
      const gp_Pnt q = c->Value(f + (l - f) * s / 200.0);
      if (onSurface(q, 0) && onSurface(q, 1) && (minSine <= 0.0 || sine() >= minSine)) crossings.back().push_back(q);
    }
  }
  return crossings;
}

// Farthest of the crossings from the traced polylines.
double worstMissed(const Traced& t, const std::vector<std::vector<gp_Pnt>>& crossings) {
  double worst = 0;
  for (const std::vector<gp_Pnt>& onBoth : crossings)
    for (const gp_Pnt& q : onBoth) {
      double best = 1e9;
      int first = 0;
      for (int br = 0; br < t.branches; ++br) {
        const int n = t.counts[static_cast<size_t>(br)];
        for (int i = 0; i + 1 < n; ++i)
          best = std::min(best, segmentDistance(q, &t.records[static_cast<size_t>(6 * (first + i))],
                                                &t.records[static_cast<size_t>(6 * (first + i + 1))]));
        first += n;
      }
      worst = std::max(worst, best);
    }
  return worst;
}

// Counts of what the wide walls' checks compared.
struct WideCounts {
  int compared = 0, curvesCompared = 0, samplesOnBoth = 0, libraryFailed = 0;
};

// Sheets of the wide family (narrow spans, C0 knot lines, poles, weights
// 0.05 to 20) crossed by walls of the same family, six pairs a seed, traced
// at every tolerance given (or, with one tolerance a pair, pair k at the
// k-th modulo their count; by default 0.0005 and 0.005): every traced point
// and every chord's middle lies within the requested tolerance of both
// surfaces, and every sample of the library's intersection curves on both
// surfaces lies within twice the tolerance of a traced branch. The points
// are judged by their distance to the surfaces: inside a narrow span one
// float step of a record's parameter may move the surface's point farther
// than the tolerance, so a record's parameters only seed the searches.
void checkWideWalls(std::initializer_list<unsigned> seeds, bool bothTolerances, WideCounts* counts,
                    std::initializer_list<float> tolerances = {0.0005f, 0.005f}) {
  int& compared = counts->compared;
  int& curvesCompared = counts->curvesCompared;
  int& samplesOnBoth = counts->samplesOnBoth;
  for (unsigned seed : seeds) {
    std::mt19937 g(seed);
    for (int k = 0; k < 6; ++k) {
      const ixrand::Surface sheet = ixrand::wideSurface(g, 8), wall = ixrand::wideSurface(g, 8, true);
      int failed = 0;
      const std::vector<std::vector<gp_Pnt>> crossings = libraryCrossings(sheet, wall, &failed);
      counts->libraryFailed += failed;
      const GeomAdaptor_Surface onSheet(sheet.occ), onWall(wall.occ);
      for (float tol : tolerances) {
        if (!bothTolerances && tol != tolerances.begin()[static_cast<size_t>(k) % tolerances.size()]) continue;
        SCOPED_TRACE("seed " + std::to_string(seed) + " pair " + std::to_string(k) + " tol " + std::to_string(tol));
        // The same trace as points (mode 2) and as parameters (mode 1),
        // whose (u, v) start the library's foot searches.
        Traced t, q;
        const int maxPoints = 20000, maxBranches = 50;
        for (int mode : {2, 1}) {
          Traced& r = mode == 2 ? t : q;
          const int width = mode == 2 ? 6 : 4;
          r.counts.assign(maxBranches, 0);
          r.records.assign(static_cast<size_t>(2 * maxPoints * width), 0.0f);
          SgmTraceReleaseGeneralData();
          TRACE_SURFACE_INTERSECTION(sheet.blob.data(), wall.blob.data(), &tol, &maxPoints, &maxBranches, &mode, &width,
                                     &r.branches, r.counts.data(), &r.points, r.records.data(), &r.tangential,
                                     &r.status);
          SgmTraceReleaseGeneralData();
          ASSERT_EQ(r.status, 0);
        }
        // Each record of the points' trace is judged from the (u, v) of the
        // record of the parameters' trace whose point on either surface is
        // nearest to it (the two traces drop repeated records by different
        // measures, and a float parameter rounded onto a knot line beside a
        // narrow span may put that surface's point far off, never both),
        // and from that of the record whose point on the surface judged is
        // nearest (where the two traces' records do not pair up).
        std::vector<gp_Pnt> onA(static_cast<size_t>(q.points)), onB(static_cast<size_t>(q.points));
        for (int j = 0; j < q.points; ++j) {
          const float* uv = &q.records[static_cast<size_t>(4 * j)];
          onA[static_cast<size_t>(j)] =
              onSheet.Value(onSheet.FirstUParameter() + uv[0] * (onSheet.LastUParameter() - onSheet.FirstUParameter()),
                            onSheet.FirstVParameter() + uv[1] * (onSheet.LastVParameter() - onSheet.FirstVParameter()));
          onB[static_cast<size_t>(j)] =
              onWall.Value(onWall.FirstUParameter() + uv[2] * (onWall.LastUParameter() - onWall.FirstUParameter()),
                           onWall.FirstVParameter() + uv[3] * (onWall.LastVParameter() - onWall.FirstVParameter()));
        }
        // The parameters' trace may hold fewer records: the search runs
        // about the record at the same share of the trace.
        // which: 0 the sheet's point, 1 the wall's, 2 either.
        auto nearestUV = [&](int i, const float* r, int which) {
          int best = 0;
          double bd = HUGE_VAL;
          const gp_Pnt p(r[0], r[1], r[2]);
          const int at = static_cast<int>(static_cast<int64_t>(i) * q.points / std::max(t.points, 1));
          for (int j = std::max(0, at - 24); j < std::min(q.points, at + 25); ++j) {
            const double da = onA[static_cast<size_t>(j)].Distance(p), db = onB[static_cast<size_t>(j)].Distance(p);
            const double d = which == 0 ? da : which == 1 ? db : std::min(da, db);
            if (d < bd) bd = d, best = j;
          }
          return &q.records[static_cast<size_t>(4 * best)];
        };
        ASSERT_EQ(q.points > 0, t.points > 0);
        double worstPoint = 0, worstChord = 0;
        int first = 0;
        for (int br = 0; br < t.branches; ++br) {
          const int n = t.counts[static_cast<size_t>(br)];
          for (int i = 0; i < n; ++i) {
            const float* r = &t.records[static_cast<size_t>(6 * (first + i))];
            const float* uv = nearestUV(first + i, r, 2);
            const float* uvA = nearestUV(first + i, r, 0);
            const float* uvB = nearestUV(first + i, r, 1);
            const gp_Pnt p(r[0], r[1], r[2]);
            auto onSheetFrom = [&](const gp_Pnt& x, std::initializer_list<const float*> e,
                                   std::initializer_list<const float*> own) {
              const double d = distanceFrom(x, onSheet, e, tol);
              return d <= tol ? d : std::min(d, distanceFrom(x, onSheet, own, tol));
            };
            auto onWallFrom = [&](const gp_Pnt& x, std::initializer_list<const float*> e,
                                  std::initializer_list<const float*> own) {
              const double d = distanceFrom(x, onWall, e, tol);
              return d <= tol ? d : std::min(d, distanceFrom(x, onWall, own, tol));
            };
            worstPoint = std::max({worstPoint, onSheetFrom(p, {uv}, {uvA}), onWallFrom(p, {uv + 2}, {uvB + 2})});
            if (i + 1 == n) continue;
            const float* r2 = r + 6;
            const float* uv2 = nearestUV(first + i + 1, r2, 2);
            const float* uvA2 = nearestUV(first + i + 1, r2, 0);
            const float* uvB2 = nearestUV(first + i + 1, r2, 1);
            const gp_Pnt m(0.5 * (r[0] + r2[0]), 0.5 * (r[1] + r2[1]), 0.5 * (r[2] + r2[2]));
            worstChord = std::max({worstChord, onSheetFrom(m, {uv, uv2}, {uvA, uvA2}),
                                   onWallFrom(m, {uv + 2, uv2 + 2}, {uvB + 2, uvB2 + 2})});
          }
          first += n;
        }
        EXPECT_LE(worstPoint, tol);
        EXPECT_LE(worstChord, tol);
        // No branch is traced twice over: a branch shares at most half of
        // its records (and any number up to 8, about a joint) with the
        // branches before it.
        first = 0;
        for (int br = 0; br < t.branches; ++br) {
          const int n = t.counts[static_cast<size_t>(br)];
          int repeated = 0;
          for (int i = 0; i < n; ++i) {
            const float* r = &t.records[static_cast<size_t>(6 * (first + i))];
            for (int j = 0; j < first; ++j) {
              const float* e = &t.records[static_cast<size_t>(6 * j)];
              if (std::hypot(r[0] - e[0], r[1] - e[1], r[2] - e[2]) <= 1e-6) {
                ++repeated;
                break;
              }
            }
          }
          EXPECT_LE(repeated, std::max(8, n / 2)) << "branch " << br << " of " << n << " records";
          first += n;
        }
        // Nor does a branch go over a stretch of itself or of another.
        EXPECT_LE(retracedRecords(t, tol), 4);
        for (const std::vector<gp_Pnt>& onBoth : crossings) samplesOnBoth += static_cast<int>(onBoth.size());
        curvesCompared += static_cast<int>(crossings.size());
        const double missed = worstMissed(t, crossings);
        EXPECT_LE(missed, 2.0 * tol);
        compared += t.points > 0 ? 1 : 0;
      }
    }
  }
}

TEST(TraceSurfaceIntersection, WideWallsHoldTheToleranceAndMissNoBranch) {
  WideCounts n;
  checkWideWalls({71u, 72u}, true, &n);
  EXPECT_GE(n.compared, 20);
  EXPECT_GE(n.curvesCompared, 10);
  EXPECT_GE(n.samplesOnBoth, 1000);
}

// More seeds of the same, one tolerance a pair: narrow spans right after C0
// knot lines that carry long stretches of a branch, branches that turn by
// more than a right angle there, and chord middles whose nearest branch
// point lies across a C0 line.
TEST(TraceWideWalls, MoreSeedsHoldTheToleranceAtOneTolerance) {
  WideCounts n;
  checkWideWalls({73u, 74u, 75u, 76u}, false, &n);
  EXPECT_LE(n.libraryFailed, 2);
  EXPECT_GE(n.compared, 20);
  EXPECT_GE(n.curvesCompared, 10);
  EXPECT_GE(n.samplesOnBoth, 1000);
}

// Three later seeds, one of three tolerances a pair: narrow spans of both
// parameters of a sheet meeting at a C0 line, crossed where a float step of
// a record's parameters moves the sheet by more than the tolerance (seeds 80
// and 84), and a wall folded across a C0 line that comes back within the
// tolerance of a chord's middle (seed 78).
TEST(TraceWideWalls, LaterSeedsHoldTheToleranceAtOneOfThreeTolerances) {
  WideCounts n;
  checkWideWalls({78u, 80u, 84u}, false, &n, {0.005f, 0.002f, 0.0005f});
  EXPECT_LE(n.libraryFailed, 2);
  EXPECT_GE(n.compared, 15);
  EXPECT_GE(n.curvesCompared, 10);
  EXPECT_GE(n.samplesOnBoth, 1000);
}

// Four more seeds of the wide walls, one of three tolerances a pair,
// judged by what tracing once asks: no record lies on another branch or on
// its own branch away from it (beyond a joint's record or two), and every
// crossing of the library's curves lies within twice the tolerance of a
// traced branch. Seeds 85 and 86 held branches traced two and three times
// over: a march stopped at a C0 line left its far side to a march from
// another start, which went on over it.
TEST(TraceWideWalls, FourMoreSeedsTraceEveryBranchOnceAndMeetEveryCrossing) {
  int traced = 0, samples = 0, failed = 0;
  for (unsigned seed : {85u, 86u, 89u, 91u}) {
    std::mt19937 g(seed);
    for (int k = 0; k < 6; ++k) {
      const ixrand::Surface sheet = ixrand::wideSurface(g, 8), wall = ixrand::wideSurface(g, 8, true);
      const float tol = std::array<float, 3>{0.005f, 0.002f, 0.0005f}[static_cast<size_t>(k) % 3];
      SCOPED_TRACE("seed " + std::to_string(seed) + " pair " + std::to_string(k) + " tol " + std::to_string(tol));
      const Traced t = trace(sheet.blob, wall.blob, tol, 2, 20000);
      ASSERT_EQ(t.status, 0);
      EXPECT_LE(retracedRecords(t, tol), 4);
      int libraryFailed = 0;
      const std::vector<std::vector<gp_Pnt>> crossings = libraryCrossings(sheet, wall, &libraryFailed);
      failed += libraryFailed;
      for (const std::vector<gp_Pnt>& onBoth : crossings) samples += static_cast<int>(onBoth.size());
      EXPECT_LE(worstMissed(t, crossings), 2.0 * tol);
      traced += t.branches > 0 ? 1 : 0;
    }
  }
  EXPECT_GE(traced, 15);
  EXPECT_GE(samples, 1500);
  EXPECT_LE(failed, 2);
}

// Two walls whose branch a held step along a narrow span of the sheet
// carries in one step 1.1 long, bridged by branch points on the span's
// iso-line: a start beside the bent stretch lay more than half a step off
// the step's chord, so it was not passed, and a later branch from it traced
// the stretch again (15 and 23 records on another branch; seed 110 pair 4
// at 0.002 and seed 115 pair 5 at 0.0005). A start is passed by the chords
// between the bridged points; each wall gets one branch, every crossing of
// the library's curves within twice the tolerance of it.
TEST(TraceWideWalls, AStartBesideABridgedStepIsPassed) {
  const struct {
    unsigned seed;
    int pair;
    float tol;
  } cases[] = {{110u, 4, 0.002f}, {115u, 5, 0.0005f}};
  for (const auto& c : cases) {
    std::mt19937 g(c.seed);
    for (int k = 0; k <= c.pair; ++k) {
      const ixrand::Surface sheet = ixrand::wideSurface(g, 8), wall = ixrand::wideSurface(g, 8, true);
      if (k != c.pair) continue;
      SCOPED_TRACE("seed " + std::to_string(c.seed) + " pair " + std::to_string(k));
      const Traced t = trace(sheet.blob, wall.blob, c.tol, 2, 20000);
      ASSERT_EQ(t.status, 0);
      EXPECT_EQ(t.branches, 1);
      EXPECT_LE(retracedRecords(t, c.tol), 4);
      int failed = 0;
      const std::vector<std::vector<gp_Pnt>> crossings = libraryCrossings(sheet, wall, &failed);
      EXPECT_EQ(failed, 0);
      EXPECT_FALSE(crossings.empty());
      EXPECT_LE(worstMissed(t, crossings), 2.0 * c.tol);
    }
  }
}

// Wide pairs whose branches went back over a traced stretch: on seeds 151
// and 176 a wall folded within the tolerance brought a branch back along
// an earlier one up to the fold (8 and 25 records at 0.0005), and on seed
// 53 a march that turned back at a C0 line into a span moving its parameter
// slowly ran back over its own 80 records. No record lies on another branch or on its own away
// from it beyond a joint's record or two, at most two repeat an earlier
// record (within 1e-6); on those three pairs, traced at three tolerances,
// every crossing of the library's curves lies within twice the tolerance
// of a traced branch. The other pairs of the four seeds at one tolerance.
TEST(TraceWideWalls, NoBranchComesBackOverATracedStretch) {
  int traced = 0, samples = 0;
  const std::array<float, 3> tolerances = {0.0005f, 0.002f, 0.005f};
  for (unsigned seed : {53u, 113u, 151u, 176u}) {
    std::mt19937 g(seed);
    for (int k = 0; k < 6; ++k) {
      const ixrand::Surface sheet = ixrand::wideSurface(g, 8), wall = ixrand::wideSurface(g, 8, true);
      const bool known = (seed == 53u && k == 0) || (seed == 151u && k == 4) || (seed == 176u && k == 1);
      int failed = 0;
      std::vector<std::vector<gp_Pnt>> crossings;
      if (known) crossings = libraryCrossings(sheet, wall, &failed);
      for (const std::vector<gp_Pnt>& onBoth : crossings) samples += static_cast<int>(onBoth.size());
      for (float tol : tolerances) {
        if (!known && tol != tolerances[static_cast<size_t>(k) % 3]) continue;
        SCOPED_TRACE("seed " + std::to_string(seed) + " pair " + std::to_string(k) + " tol " + std::to_string(tol));
        const Traced t = trace(sheet.blob, wall.blob, tol, 2, 20000);
        ASSERT_EQ(t.status, 0);
        EXPECT_LE(retracedRecords(t, tol), 2);
        int repeated = 0;
        for (int i = 0; i < t.points; ++i)
          for (int j = 0; j < i; ++j) {
            const float* r = &t.records[static_cast<size_t>(6 * i)];
            const float* e = &t.records[static_cast<size_t>(6 * j)];
            if (std::hypot(r[0] - e[0], r[1] - e[1], r[2] - e[2]) <= 1e-6) {
              ++repeated;
              break;
            }
          }
        EXPECT_LE(repeated, 2);
        EXPECT_LE(worstMissed(t, crossings), 2.0 * tol);
        traced += t.branches > 0 ? 1 : 0;
      }
    }
  }
  EXPECT_GE(traced, 28);
  EXPECT_GE(samples, 300);
}

// A sheet of the wide family (narrow spans, C0 knot lines, poles, weights
// 0.05 to 20) and a wall standing on it, ruled and 1.5 high, whose foot is
// the sheet's iso-line u = at: at 0 a side of both surfaces, inside the
// square a side of the wall only. The foot is a crossing of the two by
// construction.
struct StandingWall {
  ixrand::Surface sheet, wall;
  Handle(Geom_BSplineCurve) foot;
};

StandingWall standingWall(std::mt19937& g, bool onTheSheetsSide) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  StandingWall out;
  out.sheet = ixrand::wideSurface(g, 8);
  const double at = onTheSheetsSide ? 0.0 : 0.1 + 0.8 * unit(g);
  out.foot = Handle(Geom_BSplineCurve)::DownCast(out.sheet.occ->UIso(at));
  const int n = out.foot->NbPoles(), order = out.foot->Degree() + 1;
  const bool rational = out.foot->IsRational();
  std::vector<int32_t> d = {n, 2, order, 2, rational ? 1 : 0};
  TColStd_Array1OfReal k(1, n + order);
  out.foot->KnotSequence(k);
  for (int i = k.Lower(); i <= k.Upper(); ++i) d.push_back(ixrand::word(k(i)));
  for (double x : {0.0, 0.0, 1.0, 1.0}) d.push_back(ixrand::word(x));
  if (rational)
    for (int j = 0; j < 2; ++j)
      for (int i = 1; i <= n; ++i) d.push_back(ixrand::word(out.foot->Weight(i)));
  for (int j = 0; j < 2; ++j)
    for (int i = 1; i <= n; ++i) {
      const gp_Pnt q = out.foot->Pole(i);
      d.insert(d.end(), {ixrand::word(q.X()), ixrand::word(q.Y()), ixrand::word(q.Z() + 1.5 * j)});
    }
  out.wall.orderU = order, out.wall.orderV = 2, out.wall.spansU = out.foot->NbKnots() - 1, out.wall.spansV = 1;
  out.wall.rational = rational;
  ixrand::build(out.wall, d);
  return out;
}

// Crossings along a side: walls standing on wide sheets along a side of
// both or inside the sheet, three of each a seed over four seeds, one of
// three tolerances a pair. The march runs along the side instead of ending
// at it (on seed 301, before, branches stopped every few records and left
// stretches of 0.4 to 3.5 untraced). No record lies on another branch or on
// its own away from it (beyond a joint's record or two); every sample of
// the foot, and every crossing of the library's curves where the surfaces
// meet at a sine of 0.05 or more (the first pair of each kind), lies
// within twice the tolerance of a traced branch.
TEST(TraceWideWalls, WallsStandingOnASheetAlongASideOfOneOrBothAreTracedOnce) {
  int traced = 0, librarySamples = 0, footSamples = 0, failed = 0;
  for (unsigned seed : {305u, 306u, 307u, 308u}) {
    std::mt19937 g(seed);
    for (bool onTheSheetsSide : {true, false})
      for (int k = 0; k < 3; ++k) {
        const StandingWall pair = standingWall(g, onTheSheetsSide);
        const float tol = std::array<float, 3>{0.005f, 0.002f, 0.0005f}[static_cast<size_t>(k)];
        SCOPED_TRACE("seed " + std::to_string(seed) + (onTheSheetsSide ? " side" : " inside") + " pair " +
                     std::to_string(k) + " tol " + std::to_string(tol));
        const Traced t = trace(pair.sheet.blob, pair.wall.blob, tol, 2, 20000);
        ASSERT_EQ(t.status, 0);
        EXPECT_LE(retracedRecords(t, tol), 4);
        if (k == 0) {
          int libraryFailed = 0;
          const std::vector<std::vector<gp_Pnt>> crossings =
              libraryCrossings(pair.sheet, pair.wall, &libraryFailed, 0.05);
          failed += libraryFailed;
          for (const std::vector<gp_Pnt>& onBoth : crossings) librarySamples += static_cast<int>(onBoth.size());
          EXPECT_LE(worstMissed(t, crossings), 2.0 * tol);
        }
        std::vector<std::vector<gp_Pnt>> foot(1);
        const double f = pair.foot->FirstParameter(), l = pair.foot->LastParameter();
        for (int i = 2; i <= 98; ++i) foot[0].push_back(pair.foot->Value(f + (l - f) * i / 100.0));
        footSamples += static_cast<int>(foot[0].size());
        EXPECT_LE(worstMissed(t, foot), 2.0 * tol);
        traced += t.branches > 0 ? 1 : 0;
      }
  }
  EXPECT_EQ(traced, 24);
  EXPECT_GE(footSamples, 2000);
  EXPECT_GE(librarySamples, 500);
  EXPECT_LE(failed, 2);
}

// A trace as parameters (mode 1) follows the same branches as one as
// points (mode 2): a short first branch is measured on the surface in
// either, so neither retraces with a shorter step alone. Wide pairs of two
// seeds at the list processor's tolerance: equal branch counts, and record
// counts within a fifth (repeats are dropped by parameters in one and by
// points in the other).
TEST(TraceSurfaceIntersection, ParametersAndPointsTraceTheSameBranches) {
  int pairs = 0;
  for (unsigned seed : {79u, 80u}) {
    std::mt19937 g(seed);
    for (int k = 0; k < 6; ++k) {
      const ixrand::Surface sheet = ixrand::wideSurface(g, 8), wall = ixrand::wideSurface(g, 8, true);
      SCOPED_TRACE("seed " + std::to_string(seed) + " pair " + std::to_string(k));
      const Traced points = trace(sheet.blob, wall.blob, 0.005f, 2, 20000);
      const Traced params = trace(sheet.blob, wall.blob, 0.005f, 1, 20000);
      ASSERT_EQ(points.status, 0);
      ASSERT_EQ(params.status, 0);
      EXPECT_EQ(params.branches, points.branches);
      EXPECT_LE(params.points, 1.2 * points.points + 2);
      EXPECT_GE(params.points, 0.8 * points.points - 2);
      pairs += points.branches > 0 ? 1 : 0;
    }
  }
  EXPECT_GE(pairs, 6);
}

// A sheet with one bump, a few knot spans wide, away from the middle of
// either parameter, cut by a gently curved wall below its top: one small
// closed branch that no iso-line through the middle or the sides of either
// surface meets. It is traced, and the library's branch (its points on
// both surfaces) lies within the tolerance of it, every traced point on
// both surfaces.
TEST(TraceSurfaceIntersection, ABumpInsideFewSpansGetsABranch) {
  int loops = 0;
  for (unsigned seed : {81u, 82u, 83u, 84u, 85u, 86u}) {
    std::mt19937 g(seed);
    std::uniform_int_distribution<int> spans(8, 16), coin(0, 1);
    std::uniform_real_distribution<double> p(-1, 1);
    const int su = spans(g), sv = spans(g), nu = su + 2, nv = sv + 2;
    // The bump's control point, its support (3 spans) inside one half of
    // each parameter.
    std::uniform_int_distribution<int> atU(2, su / 2 - 1), atV(2, sv / 2 - 1);
    int bu = atU(g), bv = atV(g);
    if (coin(g) == 1) bu = nu - 1 - bu;
    if (coin(g) == 1) bv = nv - 1 - bv;
    auto uniformKnots = [](int n) {
      std::vector<double> k{0.0, 0.0};
      for (int i = 0; i <= n - 2; ++i) k.push_back(static_cast<double>(i) / (n - 2));
      k.insert(k.end(), {1.0, 1.0});
      return k;
    };
    std::vector<int32_t> d = {nu, nv, 3, 3, 0};
    for (double x : uniformKnots(nu)) d.push_back(ixrand::word(x));
    for (double x : uniformKnots(nv)) d.push_back(ixrand::word(x));
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        const double z = i == bu && j == bv ? 1.0 + 0.2 * p(g) : -0.3 + 0.05 * p(g);
        d.insert(d.end(), {ixrand::word(ixrand::fl(i * 10.0 / (nu - 1))), ixrand::word(ixrand::fl(j * 8.0 / (nv - 1))),
                           ixrand::word(ixrand::fl(z))});
      }
    ixrand::Surface sheet;
    sheet.orderU = sheet.orderV = 3, sheet.spansU = su, sheet.spansV = sv;
    ixrand::build(sheet, d);
    std::vector<int32_t> w = {3, 3, 3, 3, 0};
    for (int k = 0; k < 2; ++k)
      for (double x : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) w.push_back(ixrand::word(x));
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        w.insert(w.end(), {ixrand::word(ixrand::fl(-1.0 + 6.0 * i)), ixrand::word(ixrand::fl(-1.0 + 5.0 * j)),
                           ixrand::word(ixrand::fl(0.25 + 0.05 * p(g)))});
    ixrand::Surface wall;
    wall.orderU = wall.orderV = 3, wall.spansU = wall.spansV = 1;
    ixrand::build(wall, w);
    GeomAPI_IntSS ref(sheet.occ, wall.occ, 1e-7);
    ASSERT_TRUE(ref.IsDone());
    std::vector<Handle(Geom_Curve)> curves;
    for (int i = 1; i <= ref.NbLines(); ++i) curves.push_back(ref.Line(i));
    const int expected = chains(curves);
    for (float tol : {0.005f, 0.0005f}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " tol " + std::to_string(tol));
      const Traced t = trace(sheet.blob, wall.blob, tol, 2, 20000);
      ASSERT_EQ(t.status, 0);
      EXPECT_EQ(t.branches, expected);
      double worstPoint = 0;
      for (int i = 0; i < t.points; ++i) {
        const gp_Pnt q(t.records[static_cast<size_t>(6 * i)], t.records[static_cast<size_t>(6 * i + 1)],
                       t.records[static_cast<size_t>(6 * i + 2)]);
        worstPoint = std::max({worstPoint, distanceToSurface(q, sheet.occ), distanceToSurface(q, wall.occ)});
      }
      EXPECT_LE(worstPoint, tol);
      double worstMissed = 0;
      for (const Handle(Geom_Curve) & c : curves) {
        const double f = c->FirstParameter(), l = c->LastParameter();
        for (int s = 0; s < 100; ++s) {
          const gp_Pnt q = c->Value(f + (l - f) * s / 100.0);
          if (distanceToSurface(q, sheet.occ) > 0.1 * tol || distanceToSurface(q, wall.occ) > 0.1 * tol) continue;
          double best = 1e9;
          int first = 0;
          for (int br = 0; br < t.branches; ++br) {
            const int n = t.counts[static_cast<size_t>(br)];
            for (int i = 0; i + 1 < n; ++i)
              best = std::min(best, segmentDistance(q, &t.records[static_cast<size_t>(6 * (first + i))],
                                                    &t.records[static_cast<size_t>(6 * (first + i + 1))]));
            first += n;
          }
          worstMissed = std::max(worstMissed, best);
        }
      }
      EXPECT_LE(worstMissed, 2.0 * tol);
    }
    loops += expected;
  }
  EXPECT_EQ(loops, 6);
}

TEST(IntersectSurfacesByFit, FittedCurvesOfTheTableStayOnTheModellingLibrarysCurves) {
  const double tol = 0.005;
  for (const ixocct::Pair& pair : ixocct::pairs()) {
    SCOPED_TRACE(pair.name);
    std::vector<int32_t> a = pair.a.blob, b = pair.b.blob;
    const float traceTol = 0.005f, fitTol = 0.005f;
    const int capacity = 40000;
    std::vector<int32_t> curves(capacity);
    std::vector<int> offsets(60);
    int count = 0, status = -1;
    INTERSECT_SURFACES_BY_FIT(a.data(), b.data(), &traceTol, &fitTol, &capacity, &count, curves.data(), offsets.data(),
                              &status);
    ASSERT_EQ(status, 0);
    GeomAPI_IntSS ref(pair.a.occ, pair.b.occ, 1e-7);
    ASSERT_TRUE(ref.IsDone());
    std::vector<Handle(Geom_Curve)> lines;
    for (int i = 1; i <= ref.NbLines(); ++i) lines.push_back(ref.Line(i));
    EXPECT_EQ(count, chains(lines));
    double worst = 0;
    for (int k = 0; k < count; ++k) {
      const int32_t* c = curves.data() + offsets[static_cast<size_t>(k)] - 1;
      for (int i = 0; i <= 100; ++i) {
        float r[12];
        int st = 1;
        SgmCurveEvaluate(c, i / 100.0f, 0, r, &st);
        ASSERT_EQ(st, 0);
        const gp_Pnt p(r[0], r[1], r[2]);
        worst = std::max(
            {worst, distanceToCurves(p, lines), distanceToSurface(p, pair.a.occ), distanceToSurface(p, pair.b.occ)});
      }
    }
    EXPECT_LT(worst, tol);
  }
}

}  // namespace
