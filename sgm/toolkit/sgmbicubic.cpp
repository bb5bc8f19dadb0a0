/*
 * Approximates a surface by one bicubic Bezier patch and a solid by one tricubic Bezier cell, and
 * measures how far each lies from its source. A surface becomes a Hermite patch G, from its corner
 * derivatives or its four boundary curves, and is then converted to Bezier form. A solid is
 * sampled on a 4 x 4 x 4 grid and converted directly. Each result is wrapped in a blob of its own,
 * because the comparison works on blobs.
 */
#include "sgm/toolkit/sgmbicubic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "geom/build/bicubicedges.h"
#include "geom/build/surfaceforms.h"
#include "geom/eval/geotol.h"
#include "geom/eval/geosolid.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfbreaks.h"
#include "geom/eval/geosurfpatch.h"
#include "geom/math/blobheader.h"
#include "geom/math/cubicform.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmcurveforms.h"
#include "sgm/toolkit/sgmsurfdev.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int kBcHermiteToBezier = 11;
constexpr int kBcFourPointsToBezier = 9;

// A pool block released on every path out.
struct BcBlock {
  // Index 0 means that nothing is held. Do not copy a block: both copies would release the same
  // index.
  MemWordIndex index = 0;
  bool take(int words, bool clear) {
    const int zero = clear ? 1 : 0;
    return MEM_ALLOC_REAL(&words, &zero, &index) == 0;
  }
  int32_t* words() const { return MemElementAddress(index); }
  ~BcBlock() {
    if (index != 0) MEM_FREE_REAL(&index);
  }
};

// G from the corners of a surface with a single patch: points, first and
// mixed derivatives; false when an evaluation fails.
bool bcCorners(const int32_t* surface, float* G) {
  for (int b = 0; b < 2; ++b)
    for (int a = 0; a < 2; ++a) {
      float r[21];
      int st = 0;
      SgmSurfaceEvaluate(surface, static_cast<float>(a), static_cast<float>(b), 3, r, &st);
      if (st == 1) return false;
      for (int c = 0; c < 3; ++c) {
        // Each component is a 4 x 4 array with slots 0 and 1 for the ends and 2 and 3 for the
        // derivatives there, u running fastest. The corner u = 1, v = 0 fills 1 (point), 3 (u
        // derivative), 9 (v derivative) and 11 (mixed).
        float* g = G + 16 * c;
        g[a + 4 * b] = r[c];
        g[2 + a + 4 * b] = r[6 + c];
        g[a + 4 * (2 + b)] = r[9 + c];
        g[2 + a + 4 * (2 + b)] = r[18 + c];
      }
    }
  return true;
}

// Reverses a Hermite segment (x, y, z blocks of P0, P1, T0, T1) in place.
void bcReverse(float* s) {
  for (int c = 0; c < 3; ++c) {
    float* b = s + 4 * c;
    // Travelling backwards swaps the ends and also swaps and negates the tangents: (0, 6, 2, 5)
    // becomes (6, 0, -5, -2).
    std::swap(b[0], b[1]);
    const float t0 = b[2];
    b[2] = -b[3], b[3] = -t0;
  }
}

// The four boundary cubics close into a loop: each end within tol of the
// next start.
bool bcLoopCloses(const float* loop, float tol) {
  for (int k = 0; k < 4; ++k) {
    const float* a = loop + 12 * k;
    const float* b = loop + 12 * ((k + 1) % 4);
    float d = 0.0f;
    for (int c = 0; c < 3; ++c) d += (a[4 * c + 1] - b[4 * c]) * (a[4 * c + 1] - b[4 * c]);
    // The negated comparison makes a NaN gap count as open.
    if (!(std::sqrt(d) <= tol)) return false;
  }
  return true;
}

// G from the four boundary curves of the surface; false on a failure.
bool bcBoundary(const int32_t* surface, float tol, int32_t* work, float* G) {
  // Loop order from (0, 0): v = 0 forwards, u = 1 forwards, v = 1 and u = 0
  // backwards. Selector 1 holds u, 2 holds v.
  const struct {
    int selector;
    float value;
    bool reversed;
  } sides[4] = {{2, 0.0f, false}, {1, 1.0f, false}, {2, 1.0f, true}, {1, 0.0f, true}};
  float loop[48];
  const int word2 = 0, noMatrix = 0;
  for (int k = 0; k < 4; ++k) {
    // work is reused for each side; only the 12 Hermite values kept in loop outlast the pass.
    CURVE_FIT_SEGMENTS_B(&sides[k].selector, &sides[k].value, surface, &word2, &noMatrix, nullptr, work);
    float deviation = 0.0f;
    int st = 0;
    CURVE_TO_HERMITE_FORM(work, &tol, loop + 12 * k, &deviation, &st);
    if (st != 0) return false;
    if (sides[k].reversed) bcReverse(loop + 12 * k);
  }
  // The sides were fitted one by one, so their shared corners may differ a little. Five times the
  // tolerance is accepted before the patch is built from them.
  if (!bcLoopCloses(loop, 5.0f * tol)) return false;
  int st = 0;
  BICUBIC_PATCH_FROM_EDGES(loop, surface, &tol, G, &st);
  return st == 0;
}

// The unit normal direction of the Hermite patch G at its middle; false
// when it cannot be formed.
bool bcPatchNormal(const float* G, float tol, double* n) {
  const double half = 0.5;
  const int order = 1;
  double r[21];
  int st = 0;
  // The patch is passed as raw words; words 3 to 5 of the result hold the normal that decides the
  // orientation.
  BICUBIC_HERMITE_PATCH_EVAL_DBL(reinterpret_cast<const int32_t*>(G), &half, &half, &order, &tol, r, &st);
  if (st != 0) return false;
  std::copy(r + 3, r + 6, n);
  return true;
}

}  // namespace

void SURFACE_TO_BICUBIC_FORM(const int32_t* surface, float* patch, float* deviation, int* status) {
  *status = 0;
  const double area = SgmBlobSurfaceArea(surface);
  float tol = 0.0f;
  const int quiet = 0;
  if (APP_DB_GET_GEO_TOL(&quiet, &tol) != 0) {
    *status = 1;
    return;
  }
  const float devTol = 5.0f * tol;
  BcBlock block;
  if (!block.take(surface[1] + 3000, false)) {
    *status = 1;
    return;
  }
  float centre[12];
  int centreStatus = 0;
  SgmSurfaceEvaluate(surface, 0.5f, 0.5f, 1, centre, &centreStatus);
  float G[48];
  // A Bezier patch is a single cubic piece, so its corner derivatives determine it. A patch
  // network qualifies only with two breaks in each direction; other surfaces go through their
  // boundary curves.
  bool corners = surface[0] == SGM_SURFACE_FORM_BEZIER_PATCH;
  if (surface[0] == SGM_SURFACE_FORM_PATCH_NETWORK) {
    float list[100];
    int nu = 0, nv = 0;
    const int capacity = 100;
    MemWordIndex kept = 0;
    SURFACE_SAMPLE_ARRAYS(surface, &capacity, list, &nu, &nv, &kept);
    if (kept != 0) MEM_FREE_REAL(&kept);
    corners = nu == 2 && nv == 2;
  }
  if (corners) {
    if (!bcCorners(surface, G)) {
      *status = 1;
      return;
    }
  } else {
    if (!bcBoundary(surface, tol, block.words(), G)) {
      *status = 1;
      return;
    }
    // The tolerance follows the surface's area with a floor: an area of 1e6 gives 1e-4, an area of
    // 100 gives the floor of 1e-5.
    const float w = std::max(static_cast<float>(area) * 1e-10f, 0.00001f);
    double n[3];
    // A patch built from edges may face the other way from the surface. Exchanging u and v turns
    // its normal round; if either normal is missing, the patch stays as built.
    if (centreStatus == 0 && bcPatchNormal(G, w, n) && n[0] * centre[3] + n[1] * centre[4] + n[2] * centre[5] < 0.0) {
      const int three = 3;
      BICUBIC_TRANSPOSE_PATCHES(G, &three);
    }
  }
  // The form-1009 blob: a 28-word header and the Bezier net behind it.
  int32_t* blob = block.words();
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, SGM_SURFACE_FORM_BEZIER_PATCH, 0, 0, nullptr, blob);
  // The net starts at index GEOM_SURFACE_BODY - 1 and has 48 words, so the blob ends after
  // GEOM_SURFACE_BODY + 47 words.
  blob[GEOM_BLOB_LENGTH] = GEOM_SURFACE_BODY + 47;
  float* net = reinterpret_cast<float*>(blob + GEOM_SURFACE_BODY - 1);
  const int kase = kBcHermiteToBezier, three = 3;
  int st = 0;
  FEM_SHAPE_CUBIC_COEFFS(G, &kase, &three, net, &st);
  if (st != 0) {
    *status = 1;
    return;
  }
  std::memcpy(patch, net, sizeof(float) * 48);
  *deviation = -1.0f;
  SURFACE_POINT_PROJECT_E3(surface, blob, &devTol, deviation);
}

void SOLID_TO_TRICUBIC_FORM(const int32_t* solid, float* cell, float* deviation, int* status) {
  *deviation = 0.0f;
  *status = 0;
  float tol = 0.0f;
  const int quiet = 0;
  if (APP_DB_GET_GEO_TOL(&quiet, &tol) != 0) {
    *status = 1;
    return;
  }
  const int L = solid[GEOM_BLOB_LENGTH];
  const bool bezierCell = solid[0] == SGM_SOLID_FORM_BEZIER_CELL;
  float devTol = 5.0f * tol;
  if (!bezierCell) {
    // The volume is measured on a copy, so the caller's solid stays unchanged.
    std::vector<int32_t> copy(solid, solid + L);
    float volume = -1.0f;
    int vs = 0;
    SOL_VOLUME(copy.data(), &volume, &vs);
    // Large solids are compared less finely: a volume of 8000 has the cube root 20, which gives
    // 0.1. A volume that fails or is not positive leaves five times the tolerance.
    if (vs == 0 && volume > 0.0f) devTol = std::max(devTol, 0.005f * std::pow(volume, 0.33333334f));
  }
  BcBlock block;
  if (!block.take(2 * L + 3494, true) || DbIsSolidFormWithDefn(solid[0]) == 0) {
    *status = 1;
    return;
  }
  float samples[192];
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        float p[3];
        int st = 0;
        SgmSolidEvaluate(solid, static_cast<float>(i) / 3.0f, static_cast<float>(j) / 3.0f,
                         static_cast<float>(k) / 3.0f, 0, p, &st);
        if (st != 0) {
          *status = 1;
          return;
        }
        // Samples lie at thirds of the parameter range with i fastest: i = 3, j = 0, k = 1 is the
        // point (1, 0, 1/3) in slot 19, its y value in slot 83.
        for (int c = 0; c < 3; ++c) samples[64 * c + i + 4 * j + 16 * k] = p[c];
      }
  const int kase = kBcFourPointsToBezier, three = 3;
  int st = 0;
  FEM_SHAPE_TENSOR_COEFFS(samples, &kase, &three, cell, &st);
  if (st != 0) {
    *status = 1;
    return;
  }
  // A solid that is already a Bezier cell is a single tricubic, so no comparison is made and the
  // deviation stays 0.
  if (bezierCell) return;
  // The new cell as a form-2001 blob, and the six faces of both compared.
  int32_t* fresh = block.words();
  GeomBlobHeaderInit(GEOM_SOLID_BODY, SGM_SOLID_FORM_BEZIER_CELL, 52054, 0, nullptr, fresh);
  std::memcpy(fresh + GEOM_SOLID_BODY - 1, cell, sizeof(float) * 192);
  fresh[GEOM_BLOB_LENGTH] = GEOM_SOLID_BODY - 1 + 192;
  std::vector<int32_t> mine(30 + fresh[GEOM_BLOB_LENGTH]), theirs(30 + L);
  float worst = 0.0f;
  for (int f = 1; f <= 6; ++f) {
    // Faces come in pairs, parameter 0 before 1 in each direction: f = 4 is direction 2 at value
    // 1.
    const int direction = (f + 1) / 2;
    const float value = f % 2 == 1 ? 0.0f : 1.0f;
    int s1 = 0, s2 = 0;
    SURFACE_FROM_EVALUATIONS_B(fresh, &direction, &value, mine.data(), &s1);
    SURFACE_FROM_EVALUATIONS_B(solid, &direction, &value, theirs.data(), &s2);
    // The cell has already been written here, so callers must go by the status and not by the
    // cell's contents.
    if (s1 != 0 || s2 != 0) {
      *status = 1;
      return;
    }
    float result = -1.0f;
    SURFACE_POINT_PROJECT_E3(mine.data(), theirs.data(), &devTol, &result);
    worst = std::max(worst, result);
  }
  *deviation = worst;
}
