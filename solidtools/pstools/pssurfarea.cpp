// Surface area estimate from first derivatives on a small grid.
#include "solidtools/pstools/pssurfarea.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/sgmsurface.h"

namespace {

struct Derivs {
  double su = 0.0, sv = 0.0, sine = 0.0;
  bool ok = false;
};

Derivs derivs(const int32_t* blob, double u, double v) {
  double r[21] = {};
  int status = 1;
  SrfevlDbl(blob, u, v, 1, r, &status);
  Derivs d;
  if (status != 0 && status != 2) return d;
  const double* pu = r + 6;
  const double* pv = r + 9;
  d.su = std::sqrt(pu[0] * pu[0] + pu[1] * pu[1] + pu[2] * pu[2]);
  d.sv = std::sqrt(pv[0] * pv[0] + pv[1] * pv[1] + pv[2] * pv[2]);
  // A vanishing derivative gives cosine 1 and so sine 0: the point adds nothing to the v sum, and
  // there is no division by zero.
  const double c = d.su > 0.0 && d.sv > 0.0 ? (pu[0] * pv[0] + pu[1] * pv[1] + pu[2] * pv[2]) / (d.su * d.sv) : 1.0;
  d.sine = std::sqrt(std::fabs(1.0 - c * c));
  d.ok = true;
  return d;
}

// Points of a direction: odd, at most 9.
int countOf(double longer, double shorter) {
  // Three points for equal lengths, more with the ratio: 2 to 1 gives 6, made odd as 7. A shorter
  // length near 0 falls back to 3 before the division.
  int n = shorter < 1e-8 ? 3 : static_cast<int>(std::min(3.0 * longer / shorter, 9.0));
  if (n % 2 == 0) ++n;
  return std::min(n, 9);
}

}  // namespace

double SgmSurfaceAreaEstimate(const int32_t* blob) {
  if (!blob || blob[0] < 1001 || blob[0] > 1050) return -1.0;
  double a = 0.0, b = 0.0;
  // Four probe points compare the summed derivative lengths to find the direction that needs the
  // finer grid.
  for (double u : {1.0 / 3.0, 2.0 / 3.0})
    for (double v : {1.0 / 3.0, 2.0 / 3.0}) {
      const Derivs d = derivs(blob, u, v);
      a += d.su;
      b += d.sv;
    }
  int nu = 3, nv = 3;
  if (a > b)
    nu = countOf(a, b);
  else
    nv = countOf(b, a);
  double du = nu > 1 ? 0.8 / (nu - 1) : 0.4, dv = nv > 1 ? 0.8 / (nv - 1) : 0.4;
  // Grids of 3 x 3 and 3 x 5 become 5 x 5, whose step of 0.2 again runs from 0.1 to 0.9.
  if (nu * nv == 9 || nu * nv == 15) {
    nu = nv = 5;
    du = dv = 0.2;
  }
  double sumU = 0.0, sumV = 0.0;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const Derivs d = derivs(blob, 0.1 + i * du, 0.1 + j * dv);
      // A failed point is skipped in the sums but still counted in n, so it lowers the means.
      if (!d.ok) continue;
      sumU += d.su;
      sumV += d.sv * d.sine;
    }
  const double n = static_cast<double>(nu) * nv;
  return (sumU / n) * (sumV / n);
}

double SgmSurfaceAreaEstimateShim(const int32_t* blob) { return SgmSurfaceAreaEstimate(blob); }
