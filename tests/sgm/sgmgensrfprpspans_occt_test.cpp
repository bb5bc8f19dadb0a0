// The surface property record on B-spline surfaces of hundreds of knot
// spans, narrow spans (gaps from 2e-6) and C0 knot lines: its parameter
// lists hold every knot line of the surface, its grid the surface's points
// there, against the knots the surface was built from and the modelling
// library's evaluation of the same surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sgm/sgmsurface.h"
#include "sgmrandgeom.h"
#include "utilities/memory/mempool.h"

namespace sgmgensrfprpspans {
namespace {

using sgmrand::fl;
using sgmrand::word;

// Interior knots of about n spans in (0, 1): random values, a tenth of them
// with a companion 2e-6 to 1e-3 above, some repeated up to the degree (C0
// lines); the distinct values in *distinct.
std::vector<double> interiorKnots(std::mt19937& g, int n, int order, std::vector<double>* distinct) {
  std::uniform_real_distribution<double> at(0.001, 0.995), unit(0.0, 1.0);
  std::vector<double> x;
  for (int i = 0; i < n; ++i) {
    x.push_back(fl(at(g)));
    if (unit(g) < 0.1) x.push_back(fl(x.back() + std::pow(10.0, -5.7 + 2.7 * unit(g))));
  }
  std::sort(x.begin(), x.end());
  distinct->clear();
  for (double k : x)
    if (distinct->empty() || k - distinct->back() >= 2e-6) distinct->push_back(k);
  std::vector<double> out;
  for (double k : *distinct) {
    const int repeat = unit(g) < 0.05 ? order - 1 : 1;
    out.insert(out.end(), static_cast<size_t>(repeat), k);
  }
  return out;
}

struct Spanned {
  std::string name;
  std::vector<int32_t> blob;
  Handle(Geom_BSplineSurface) occ;
  std::vector<double> knots[2];  // distinct interior knots in u and v
};

Spanned spanned(std::mt19937& g, int su, int sv) {
  std::uniform_int_distribution<int> orders(2, 4);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), weight(0.4, 2.5);
  const int ku = orders(g), kv = orders(g);
  const bool rational = g() % 2 == 0;
  Spanned s;
  std::vector<double> uk(static_cast<size_t>(ku), 0.0), vk(static_cast<size_t>(kv), 0.0);
  const std::vector<double> ui = interiorKnots(g, su, ku, &s.knots[0]), vi = interiorKnots(g, sv, kv, &s.knots[1]);
  uk.insert(uk.end(), ui.begin(), ui.end()), vk.insert(vk.end(), vi.begin(), vi.end());
  uk.insert(uk.end(), static_cast<size_t>(ku), 1.0), vk.insert(vk.end(), static_cast<size_t>(kv), 1.0);
  const int a = static_cast<int>(uk.size()) - ku, b = static_cast<int>(vk.size()) - kv;
  std::vector<int32_t> data = {a, b, ku, kv, rational ? 1 : 0};
  for (double x : uk) data.push_back(word(x));
  for (double x : vk) data.push_back(word(x));
  TColgp_Array2OfPnt poles(1, a, 1, b);
  TColStd_Array2OfReal w(1, a, 1, b);
  for (int j = 0; j < b; ++j)
    for (int i = 0; i < a; ++i) {
      const double wt = rational ? fl(weight(g)) : 1.0;
      if (rational) data.push_back(word(wt));
      w.SetValue(i + 1, j + 1, wt);
    }
  for (int j = 0; j < b; ++j)
    for (int i = 0; i < a; ++i) {
      const double x = fl(i * (10.0 / a) + 0.2 * (10.0 / a) * unit(g)),
                   y = fl(j * (8.0 / b) + 0.2 * (8.0 / b) * unit(g)), z = fl(1.2 * unit(g));
      data.insert(data.end(), {word(x), word(y), word(z)});
      poles.SetValue(i + 1, j + 1, gp_Pnt(x, y, z));
    }
  TColStd_Array1OfReal uks(1, 1), vks(1, 1);
  TColStd_Array1OfInteger ums(1, 1), vms(1, 1);
  sgmocct::splitKnots(uk, uks, ums);
  sgmocct::splitKnots(vk, vks, vms);
  s.name = "orders " + std::to_string(ku) + "x" + std::to_string(kv) + " knots " + std::to_string(s.knots[0].size()) +
           "x" + std::to_string(s.knots[1].size()) + (rational ? " rational" : "");
  s.blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, data);
  s.occ = rational ? new Geom_BSplineSurface(poles, w, uks, vks, ums, vms, ku - 1, kv - 1)
                   : new Geom_BSplineSurface(poles, uks, vks, ums, vms, ku - 1, kv - 1);
  return s;
}

float real(const int32_t* w, long long i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

// A split routine that finds 21 equal steps in each direction.
void equalSplit(const int32_t*, const float*, const int* room, int* nu, int* nv, float* list, int* status) {
  *nu = *nv = 0, *status = 1;
  if (*room < 42) return;
  for (int k = 0; k < 42; ++k) list[k] = static_cast<float>(k % 21) / 20.0f;
  *nu = *nv = 21, *status = 0;
}

TEST(SgmGenSrfPrpSpans, TheRecordHoldsEveryKnotLine) {
  const SgmSurfacePropertyHooks saved = SgmGetSurfacePropertyHooks();
  for (int split = 0; split < 2; ++split) {
    SgmSurfacePropertyHooks hooks = saved;
    hooks.surfaceSplitUv = split ? equalSplit : nullptr;
    SgmSetSurfacePropertyHooks(hooks);
    for (unsigned seed : {5u, 61u, 777u}) {
      std::mt19937 g(seed + 1000u * static_cast<unsigned>(split));
      std::uniform_int_distribution<int> many(150, 350), some(10, 60);
      const int su = many(g), sv = some(g);
      const Spanned s = spanned(g, su, sv);
      const std::string at = "seed " + std::to_string(seed) + " split " + std::to_string(split) + " " + s.name;
      MemWordIndex handle = 0;
      int status = -1;
      SgmGenSrfPrp(s.blob.data(), &handle, &status);
      ASSERT_EQ(status, 0) << at;
      const int32_t* rec = MemElementAddress(handle);
      const int nu = rec[3], nv = rec[4];
      std::vector<float> lists[2];
      for (int i = 0; i < nu; ++i) lists[0].push_back(real(rec, 5 + i));
      for (int j = 0; j < nv; ++j) lists[1].push_back(real(rec, 5 + nu + j));
      for (int d = 0; d < 2; ++d) {
        const std::vector<float>& l = lists[d];
        ASSERT_TRUE(std::is_sorted(l.begin(), l.end())) << at;
        for (double k : s.knots[d]) {
          const bool found = std::binary_search(l.begin(), l.end(), static_cast<float>(k));
          EXPECT_TRUE(found) << at << " direction " << d << " knot " << k;
          if (!found) break;
        }
      }
      // The grid's points are the surface's at the listed parameters.
      std::uniform_int_distribution<int> pu(0, nu - 1), pv(0, nv - 1);
      const int32_t* grid = rec + 5 + nu + nv;
      for (int n = 0; n < 400; ++n) {
        const int i = pu(g), j = pv(g);
        const gp_Pnt p = s.occ->Value(lists[0][static_cast<size_t>(i)], lists[1][static_cast<size_t>(j)]);
        const int32_t* node = grid + 9 * (static_cast<long long>(j) * nu + i);
        EXPECT_NEAR(real(node, 0), p.X(), 1e-4) << at;
        EXPECT_NEAR(real(node, 1), p.Y(), 1e-4) << at;
        EXPECT_NEAR(real(node, 2), p.Z(), 1e-4) << at;
      }
      MEM_FREE_REAL(&handle);
    }
  }
  SgmSetSurfacePropertyHooks(saved);
}

}  // namespace
}  // namespace sgmgensrfprpspans
