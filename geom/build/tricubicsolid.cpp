/*
 * Resamples a solid as a grid of tricubic cells: each knot cell takes the source's derivatives at
 * its eight corners, arranges them as a Hermite tensor, converts that to Bezier form and appends
 * it to the blob. Counts and knots go in first, and a running word index puts each cell directly
 * after the one before. A return from inside the cell loop leaves the length word at 0.
 */
#include "geom/build/tricubicsolid.h"

#include "geom/eval/geosolid.h"
#include "geom/math/blobheader.h"
#include "geom/math/cubicform.h"

namespace {

constexpr int kTcHermiteToBezier = 11;
// Three coordinates with a 4 by 4 by 4 net each: 3 * 64 = 192.
constexpr int kTcCellReals = 192;

// Vector (from 0) of the solid result holding the derivative whose
// directions are flagged in mask (1 u, 2 v, 4 w).
constexpr int kTcDerivativeVector[8] = {0, 1, 2, 4, 3, 5, 6, 10};

}  // namespace

int SgmTricubicSolidSize(int nu, int nv, int nw) {
  if (nu < 2 || nv < 2 || nw < 2) return 0;
  // For 3, 2 and 2 knots: 31 + 7 + 192 * 2 * 1 * 1 = 422 words.
  return 31 + nu + nv + nw + kTcCellReals * (nu - 1) * (nv - 1) * (nw - 1);
}

void SGM_BUILD_TRICUBIC_SOLID(const int* nu, const int* nv, const int* nw, const float* uKnots, const float* vKnots,
                              const float* wKnots, const int32_t* source, int32_t* blob, int* status) {
  *status = 1;
  const int n[3] = {*nu, *nv, *nw};
  if (n[0] < 2 || n[1] < 2 || n[2] < 2) return;
  GeomBlobHeaderInit(GEOM_SOLID_BODY, 2013, source[GEOM_BLOB_COMPANY], 0, nullptr, blob);
  blob[GEOM_BLOB_LENGTH] = 0;
  blob[28] = n[0], blob[29] = n[1], blob[30] = n[2];
  GeomBlobSetReals(blob, 31, uKnots, n[0]);
  GeomBlobSetReals(blob, 31 + n[0], vKnots, n[1]);
  GeomBlobSetReals(blob, 31 + n[0] + n[1], wKnots, n[2]);
  const float* knots[3] = {uKnots, vKnots, wKnots};
  int word = 31 + n[0] + n[1] + n[2];
  double corner[8][SGM_SOLID_RESULT_DOUBLES];
  float hermite[kTcCellReals], bezier[kTcCellReals];
  for (int k = 0; k + 1 < n[2]; ++k)
    for (int j = 0; j + 1 < n[1]; ++j)
      for (int i = 0; i + 1 < n[0]; ++i) {
        const int index[3] = {i, j, k};
        double lo[3], h[3];
        for (int a = 0; a < 3; ++a) {
          lo[a] = knots[a][index[a]];
          h[a] = static_cast<double>(knots[a][index[a] + 1]) - lo[a];
          // status still holds the 1 set at the top, so equal neighbours need no assignment here.
          if (h[a] == 0.0) return;
        }
        // Corner c: bit 0 the upper end in u, bit 1 in v, bit 2 in w.
        int failed = 0;
        for (int c = 0; c < 8; ++c) {
          int st = 0;
          SolevlDbl(source, lo[0] + ((c & 1) ? h[0] : 0.0), lo[1] + ((c & 2) ? h[1] : 0.0),
                    lo[2] + ((c & 4) ? h[2] : 0.0), 4, corner[c], &st);
          if (st != 0 && failed == 0) failed = st;
        }
        if (failed != 0) {
          *status = failed;
          return;
        }
        // Slot s of a direction: 0, 1 the value at the lower, upper end; 2,
        // 3 the derivative there, scaled to the unit cell.
        for (int c3 = 0; c3 < 4; ++c3)
          for (int b = 0; b < 4; ++b)
            for (int a = 0; a < 4; ++a) {
              const int slot[3] = {a, b, c3};
              int at = 0, mask = 0;
              double scale = 1.0;
              for (int d = 0; d < 3; ++d) {
                if (slot[d] & 1) at |= 1 << d;
                // By the chain rule each derivative direction brings in one factor of the cell
                // width. Slot (2, 3, 0) gives corner 2 and mask 3, so the uv derivative, vector 4,
                // is taken times h[0] * h[1].
                if (slot[d] >= 2) mask |= 1 << d, scale *= h[d];
              }
              const double* vec = corner[at] + 3 * kTcDerivativeVector[mask];
              for (int x = 0; x < 3; ++x) hermite[64 * x + a + 4 * b + 16 * c3] = static_cast<float>(scale * vec[x]);
            }
        const int kase = kTcHermiteToBezier, blocks = 3;
        int st = 0;
        FEM_SHAPE_TENSOR_COEFFS(hermite, &kase, &blocks, bezier, &st);
        if (st != 0) {
          *status = st;
          return;
        }
        GeomBlobSetReals(blob, word, bezier, kTcCellReals);
        word += kTcCellReals;
      }
  blob[GEOM_BLOB_LENGTH] = word;
  *status = 0;
}
