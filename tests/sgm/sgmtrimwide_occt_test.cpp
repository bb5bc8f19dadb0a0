// Area, centroid and inertia of trimmed surfaces whose parents are of the
// wide seeded family (narrow knot spans, C0 knot lines, weights 0.05 to 20,
// poles), trimmed by random star polygons with a round hole, against a
// Gauss rule of the modelling library's surface over the same trimmed
// parameter square: strips between the loops' vertices, the knot lines and
// where the loops cross the knot lines, lines cut at the knots.
#include <gtest/gtest.h>

#include <Geom_BSplineSurface.hxx>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sgm/sgmmassprop.h"
#include "sgm/sgmsurface.h"
#include "sgmrandgeom.h"
#include "trimclassfixtures.h"

namespace sgmtrimwide {
namespace {

constexpr unsigned kSeeds[] = {17u, 2024u, 77003u};

// The loops as stored (single precision), each segment a pair of Hermite
// cubics in (u, v).
struct StoredSeg {
  double p0[2], p1[2], t0[2], t1[2];
  double at(int c, double t) const {
    const double h[4] = {2 * t * t * t - 3 * t * t + 1, 3 * t * t - 2 * t * t * t, t * t * t - 2 * t * t + t,
                         t * t * t - t * t};
    return h[0] * p0[c] + h[1] * p1[c] + h[2] * t0[c] + h[3] * t1[c];
  }
};

std::vector<StoredSeg> stored(const std::vector<trimclass::Loop>& loops) {
  std::vector<StoredSeg> out;
  const auto f = [](double x) { return static_cast<double>(static_cast<float>(x)); };
  for (const trimclass::Loop& l : loops)
    for (const trimclass::Seg& g : l)
      out.push_back(
          {{f(g.p0[0]), f(g.p0[1])}, {f(g.p1[0]), f(g.p1[1])}, {f(g.t0[0]), f(g.t0[1])}, {f(g.t1[0]), f(g.t1[1])}});
  return out;
}

constexpr int kSteps = 64;

// Parameters where coordinate c of a segment equals x: sign changes over
// kSteps samples, closed in on by bisection.
void roots(const StoredSeg& s, int c, double x, std::vector<double>* out) {
  for (int k = 0; k < kSteps; ++k) {
    double a = static_cast<double>(k) / kSteps, b = static_cast<double>(k + 1) / kSteps;
    const double fa = s.at(c, a) - x, fb = s.at(c, b) - x;
    if ((fa < 0) == (fb < 0)) continue;
    for (int it = 0; it < 100; ++it) {
      const double m = 0.5 * (a + b);
      if ((s.at(c, m) - x < 0) == (fa < 0))
        a = m;
      else
        b = m;
    }
    out->push_back(0.5 * (a + b));
  }
}

// Area, first moments and the six products of SRF_INTEGRAND_INERTIA.
struct Props {
  double v[10] = {};
};

struct Reference {
  Handle(Geom_BSplineSurface) s;
  std::vector<StoredSeg> segs;
  std::vector<double> uk, vk;  // distinct knots inside (0, 1)
  std::vector<double> gx, gw;

  // The rule on `pieces` equal pieces of [a, b] along the line at v.
  void piece(double a, double b, double v, int pieces, Props* p) const {
    const double h = (b - a) / pieces;
    for (int q = 0; q < pieces; ++q)
      for (size_t n = 0; n < gx.size(); ++n) {
        gp_Pnt pt;
        gp_Vec du, dv;
        s->D1(a + h * (q + gx[n]), v, pt, du, dv);
        const double f = h * gw[n] * du.Crossed(dv).Magnitude(), x = pt.X(), y = pt.Y(), z = pt.Z();
        const double add[10] = {x * f,
                                y * f,
                                z * f,
                                f,
                                x * y * f,
                                x * z * f,
                                y * z * f,
                                (y * y + z * z) * f,
                                (x * x + z * z) * f,
                                (x * x + y * y) * f};
        for (int c = 0; c < 10; ++c) p->v[c] += add[c];
      }
  }

  // The line at v over the stretches inside the loops, each cut at the
  // knots and its pieces halved until their areas agree to 1e-13.
  void line(double v, int pieces, Props* p) const {
    std::vector<double> cross;
    for (const StoredSeg& g : segs) {
      std::vector<double> r;
      roots(g, 1, v, &r);
      for (double t : r) cross.push_back(g.at(0, t));
    }
    std::sort(cross.begin(), cross.end());
    EXPECT_EQ(cross.size() % 2, 0u);
    for (size_t k = 0; k + 1 < cross.size(); k += 2) {
      std::vector<double> cuts = {cross[k]};
      for (double x : uk)
        if (x > cross[k] && x < cross[k + 1]) cuts.push_back(x);
      cuts.push_back(cross[k + 1]);
      for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        Props coarse, fine;
        for (int n = pieces; n <= 64 * pieces; n *= 2) {
          fine = Props{};
          piece(cuts[i], cuts[i + 1], v, n, &fine);
          if (n > pieces && std::fabs(fine.v[3] - coarse.v[3]) <= 1e-13 * std::fabs(fine.v[3])) break;
          coarse = fine;
        }
        for (int c = 0; c < 10; ++c) p->v[c] += fine.v[c];
      }
    }
  }

  // Each strip by the rule on 2^j pieces, lines on pieces between the
  // knots in halves, j raised until the area agrees to 1e-11 of the scale.
  Props whole(double scale) const {
    std::vector<double> vb = {0.0, 1.0};
    for (const StoredSeg& g : segs) {
      vb.push_back(g.p0[1]), vb.push_back(g.p1[1]);
      for (double x : uk) {
        std::vector<double> r;
        roots(g, 0, x, &r);
        for (double t : r) vb.push_back(g.at(1, t));
      }
    }
    vb.insert(vb.end(), vk.begin(), vk.end());
    std::sort(vb.begin(), vb.end());
    vb.erase(std::unique(vb.begin(), vb.end()), vb.end());
    Props all;
    for (size_t j = 0; j + 1 < vb.size(); ++j) {
      Props coarse, fine;
      for (int pieces = 1; pieces <= 32; pieces *= 2) {
        fine = Props{};
        const double h = (vb[j + 1] - vb[j]) / pieces;
        for (int q = 0; q < pieces; ++q)
          for (size_t n = 0; n < gx.size(); ++n) {
            Props l;
            line(vb[j] + h * (q + gx[n]), 1, &l);
            for (int c = 0; c < 10; ++c) fine.v[c] += h * gw[n] * l.v[c];
          }
        if (pieces > 1 && std::fabs(fine.v[3] - coarse.v[3]) <= 1e-11 * scale) break;
        coarse = fine;
      }
      for (int c = 0; c < 10; ++c) all.v[c] += fine.v[c];
    }
    return all;
  }
};

std::vector<double> inside(const std::vector<double>& knots) {
  std::vector<double> out;
  for (double x : knots)
    if (x > 0.0 && x < 1.0 && (out.empty() || x != out.back())) out.push_back(x);
  return out;
}

// A star polygon about (0.5, 0.5) of 5 to 9 corners at radii 0.25 to 0.48,
// with a round hole of 8 arcs about its centre.
std::vector<trimclass::Loop> randomLoops(std::mt19937& g) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int n = 5 + static_cast<int>(unit(g) * 5);
  constexpr double kPi = 3.14159265358979323846;
  trimclass::Pts p;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * kPi * (k + 0.3 * unit(g)) / n, r = 0.25 + 0.23 * unit(g);
    p.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
  }
  const double cu = 0.5 + 0.05 * unit(g), cv = 0.5 + 0.05 * unit(g);
  return {trimclass::polygon(p), trimclass::circle(cu, cv, 0.1, 8, true)};
}

// The trimmed blob of the fixture with the parent replaced by the surface.
std::vector<int32_t> withParent(const std::vector<int32_t>& b, const std::vector<int32_t>& parent) {
  const int h = b[5];
  const int at = h - 1 + b[h] - 1;
  std::vector<int32_t> blob(b.begin(), b.begin() + at);
  blob.insert(blob.end(), parent.begin(), parent.end());
  blob.insert(blob.end(), b.begin() + at + b[at + 1], b.end());
  blob[1] = static_cast<int32_t>(blob.size());
  return blob;
}

TEST(SgmTrimmedWideGeometry, AreaCentroidAndInertiaOverEveryKnotSpan) {
  // Orders u x v, spans u x v, rational, poles.
  const int cfg[][6] = {{4, 4, 5, 4, 1, 0}, {3, 2, 6, 3, 1, 1}, {2, 3, 4, 5, 0, 2}, {5, 3, 3, 3, 1, 1}};
  Reference ref;
  sgmrand::gaussLegendre(20, ref.gx, ref.gw);
  for (size_t i = 0; i < ref.gx.size(); ++i) ref.gx[i] = 0.5 * (1 + ref.gx[i]), ref.gw[i] *= 0.5;
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed);
    for (const auto& c : cfg) {
      const sgmrand::Surface s = sgmrand::wideSurface(g, c[0], c[1], c[2], c[3], c[4] != 0, c[5]);
      const std::vector<trimclass::Loop> loops = randomLoops(g);
      const std::vector<int32_t> blob = withParent(trimclass::trimmedPlane(loops).blob, s.blob);
      ref.s = s.occ;
      ref.segs = stored(loops);
      ref.uk.clear(), ref.vk.clear();
      for (int k = 1; k <= s.occ->NbUKnots(); ++k) ref.uk.push_back(s.occ->UKnot(k));
      for (int k = 1; k <= s.occ->NbVKnots(); ++k) ref.vk.push_back(s.occ->VKnot(k));
      ref.uk = inside(ref.uk), ref.vk = inside(ref.vk);
      const int n = 9, nsub = 1, four = 4, six = 6;
      float m[4] = {}, t[6] = {};
      int status = -1;
      SRF_INTEGRATE(blob.data(), SRF_INTEGRAND_CENTROID, &n, &nsub, &four, m, &status);
      const std::string at = std::to_string(seed) + " " + s.name;
      ASSERT_EQ(status, 0) << at;
      SRF_INTEGRATE(blob.data(), SRF_INTEGRAND_INERTIA, &n, &nsub, &six, t, &status);
      ASSERT_EQ(status, 0) << at;
      const Props want = ref.whole(m[3]);
      const double area = want.v[3];
      EXPECT_NEAR(m[3], area, 1e-6 * area) << at;
      // The area of the blob by Green's theorem over its loops.
      EXPECT_NEAR(SgmBlobSurfaceArea(blob.data()), area, 1e-6 * area) << at << " green";
      for (int i = 0; i < 3; ++i) {
        const double ci = want.v[i] / area;
        EXPECT_NEAR(m[i] / m[3], ci, 1e-6 * std::max(1.0, std::fabs(ci))) << at << " " << i;
      }
      const double big = std::max({want.v[7], want.v[8], want.v[9]});
      for (int i = 0; i < 6; ++i) EXPECT_NEAR(t[i], want.v[4 + i], 1e-6 * big) << at << " " << i;
    }
  }
}

}  // namespace
}  // namespace sgmtrimwide
