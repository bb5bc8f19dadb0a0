/*
 * Converts a surface of bicubic patches, stored by corner values and derivatives, into one cubic
 * B-spline surface. BICUBIC_PATCH_POINTS turns the patches into a joint control net, and
 * BICUBIC_SURFACE_TO_BSPLINE adds knots from the parameter lists and passes both to the surface
 * builder. The working arrays come from the memory pool and are released before returning.
 */
#include "sgm/toolkit/sgmpowerpatch.h"

#include <vector>

#include "geom/build/bsplinesurface.h"
#include "geom/eval/geobicubicldp.h"
#include "sgm/toolkit/sgmblobutil.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int kPatchForm = 1003;
constexpr int kPatchKind = 5;

}  // namespace

// The two unnamed arguments are ignored. The net must hold 3 (3p - 2)(3q - 2) floats, and it may
// be partly filled when a later patch fails.
int BICUBIC_PATCH_POINTS(const int32_t* blob, int, int, float* net) {
  const int h = blob[5];
  if (blob[0] != kPatchForm || blob[h - 1] != kPatchKind) return 1;
  int p = 0, q = 0;
  SgmBlobDataCounts(blob, &p, &q);
  if (p < 2 || q < 2) return 2;
  // Adjoining patches share their border column, so p = 3 gives two patches and 7 columns, not 8.
  const int columns = 3 * p - 2;
  double g[48];
  for (int j = 1; j < q; ++j)
    for (int i = 1; i < p; ++i) {
      // Patches are numbered from 1 with i running fastest: for p = 4, the patch j = 2, i = 1 is
      // number 4.
      const int k = (j - 1) * (p - 1) + i;
      if (SgmCopyNameField(0, blob, k, g) != 0) return 2;
      for (int c = 0; c < 3; ++c) {
        const double* G = g + 16 * c;
        const double P00 = G[0], P10 = G[1], Pu00 = G[2], Pu10 = G[3], P01 = G[4], P11 = G[5], Pu01 = G[6], Pu11 = G[7],
                     Pv00 = G[8], Pv10 = G[9], Puv00 = G[10], Puv10 = G[11], Pv01 = G[12], Pv11 = G[13], Puv01 = G[14],
                     Puv11 = G[15];
        // Hermite to Bezier form: an inner edge point is the corner plus or minus a third of the
        // derivative, and the four middle points add a ninth of the twist. P00 = 0 with Pu00 = 3
        // puts the next point at 1.
        const double rows[4][4] = {{P00, P00 + Pu00 / 3, P10 - Pu10 / 3, P10},
                                   {P00 + Pv00 / 3, P00 + Pu00 / 3 + Pv00 / 3 + Puv00 / 9,
                                    P10 - Pu10 / 3 + Pv10 / 3 - Puv10 / 9, P10 + Pv10 / 3},
                                   {P01 - Pv01 / 3, P01 + Pu01 / 3 - Pv01 / 3 - Puv01 / 9,
                                    P11 - Pu11 / 3 - Pv11 / 3 + Puv11 / 9, P11 - Pv11 / 3},
                                   {P01, P01 + Pu01 / 3, P11 - Pu11 / 3, P11}};
        for (int r = 0; r < 4; ++r)
          for (int s = 0; s < 4; ++s) {
            // The last row or column of a patch is also the first of the next, and the later patch
            // overwrites it: r = 3 at j = 1 and r = 0 at j = 2 both give row 3.
            const int row = 3 * (j - 1) + r, column = 3 * (i - 1) + s;
            net[3 * (row * columns + column) + c] = static_cast<float>(rows[r][s]);
          }
      }
    }
  return 0;
}

int BicubicBsplineCapacity(int p, int q) {
  const int nu = 3 * p - 2, nv = 3 * q - 2;
  // Net, both knot lists and 64 further words: p = q = 2 gives 64 + 48 + 8 + 8 = 128.
  return 64 + 3 * nu * nv + (nu + 4) + (nv + 4);
}

void BICUBIC_SURFACE_TO_BSPLINE(const int32_t* blob, const int* option, int32_t* result, int* status) {
  *status = 0;
  int p = 0, q = 0;
  SgmBlobDataCounts(blob, &p, &q);
  if (p < 2 || q < 2) {
    *status = 2;
    return;
  }
  const int nu = 3 * p - 2, nv = 3 * q - 2, nuk = 3 * p + 2, nvk = 3 * q + 2;
  // One block holds the net followed by the u and v knots; a knot list has four more entries than
  // control points in its direction.
  const int listWords = p + q, netWords = 3 * nu * nv + nuk + nvk, noClear = 0;
  MemWordIndex lists = 0, work = 0;
  if (MEM_ALLOC_REAL(&listWords, &noClear, &lists) != 0) {
    *status = 1;
    return;
  }
  if (MEM_ALLOC_REAL(&netWords, &noClear, &work) != 0) {
    // The first block must be returned here, because this exit bypasses the releases at the end.
    MEM_FREE_REAL(&lists);
    *status = 1;
    return;
  }
  float* values = reinterpret_cast<float*>(MemElementAddress(lists));
  float* net = reinterpret_cast<float*>(MemElementAddress(work));
  float* uKnots = net + 3 * nu * nv;
  float* vKnots = uKnots + nuk;
  int pp = 0, qq = 0;
  SgmBlobParamList(blob, listWords, &pp, &qq, values);
  // The counts are compared before the net is filled, because the array sizes were derived from p
  // and q.
  if (pp != p || qq != q || BICUBIC_PATCH_POINTS(blob, 0, 0, net) != 0) {
    *status = 2;
  } else {
    // Writes each parameter three times plus one extra at both ends: 0, 0.5, 1 becomes four 0s,
    // three 0.5s and four 1s, which is 3 * 3 + 2 = 11 knots. The triple inner knots let the Bezier
    // nets serve unchanged as the B-spline net.
    const auto knots = [](const float* list, int n, float* out) {
      int k = 0;
      out[k++] = list[0];
      for (int i = 0; i < n; ++i)
        for (int m = 0; m < 3; ++m) out[k++] = list[i];
      out[k] = list[n - 1];
    };
    knots(values, p, uKnots);
    knots(values + p, q, vKnots);
    const int order = 4, rational = 0, convert = 0, transform = blob[3] != 0 ? 1 : 0;
    const int capacity = BicubicBsplineCapacity(p, q);
    const float lo = 0.0f, hi = 1.0f;
    const float* matrix = reinterpret_cast<const float*>(blob + 6);
    int built = 0;
    SGM_BUILD_BSPLINE_SURFACE(&nu, &nv, &order, &order, net, &rational, nullptr, &nuk, uKnots, &nvk, vKnots, &lo, &hi,
                              &lo, &hi, &transform, matrix, option, &convert, &capacity, result, &built);
    if (built != 0) *status = 2;
  }
  // Reached on success and on status 2 alike, so neither block is leaked.
  MEM_FREE_REAL(&work);
  MEM_FREE_REAL(&lists);
}
