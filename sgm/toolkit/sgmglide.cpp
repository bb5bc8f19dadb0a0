// The glide surface builder.
#include "sgm/toolkit/sgmglide.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "geom/eval/geocurve.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmstatus.h"
#include "sgm/toolkit/sgmblobutil.h"
#include "sgm/toolkit/sgmbuildshims.h"

namespace {

constexpr int kGlideForm = 1027;
constexpr int kGlideData = 16;  // curve copies start at D[16]
constexpr double kCoincident = 1e-6;

// Evaluates at t and widens to double; d may be null, and otherwise needs order 1 or more for the
// tangent to be there.
int glPoint(const int32_t* curve, float t, int order, double p[3], double d[3]) {
  float r[24] = {};
  int st = 0;
  SgmCurveEvaluate(curve, t, order, r, &st);
  if (st) return st;
  for (int i = 0; i < 3; ++i) {
    p[i] = r[i];
    if (d) d[i] = r[3 + i];
  }
  return 0;
}

void glCross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// The negated test refuses a NaN length along with a near-zero one; u is then left unset.
bool glUnit(const double a[3], double u[3]) {
  const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  if (!(n > 1e-12)) return false;
  for (int i = 0; i < 3; ++i) u[i] = a[i] / n;
  return true;
}

// The frame (x1, x2, x3) of direction x and tangent t: x1 = unit(x),
// x3 = unit(x1 x t), x2 = x3 x x1.
bool glFrame(const double x[3], const double t[3], double x1[3], double x2[3], double x3[3]) {
  double c[3];
  if (!glUnit(x, x1)) return false;
  glCross(x1, t, c);
  if (!glUnit(c, x3)) return false;
  glCross(x3, x1, x2);
  return true;
}

void glSetReal(int32_t* blob, int word, double v) {
  const float f = static_cast<float>(v);
  std::memcpy(blob + word, &f, sizeof f);
}
float glReal(const int32_t* blob, int word) {
  float f;
  std::memcpy(&f, blob + word, sizeof f);
  return f;
}

}  // namespace

void SgmCurveChainOrient(int n, int32_t* curves, int* status) { CURVE_CHAIN_CONTINUITY_CHECK_SHIM(n, curves, status); }

// 28 is taken as the 1-based word where the data start, which leaves 27 words ahead of them.
// Curves of 40, 50 and 60 words need 27 + 16 + 150 = 193.
int SrfGlideBlobWords(const int32_t* glide, const int32_t* guide1, const int32_t* guide2) {
  return 28 - 1 + kGlideData + glide[1] + guide1[1] + guide2[1];
}

// Settles the directions of the curves first, then places the glide curve, and only then copies
// the three into out, since the copies must carry the changed words. A failure midway can leave
// the input blobs already turned, so callers must not count on them being unchanged.
void SrfGlideBld2(int32_t* glide, int32_t* guide1, int32_t* guide2, int type, int32_t* out, int* status) {
  *status = 0;
  if (!glide || !guide1 || !guide2 || !out) {
    *status = SGM_STS_BAD_INPUT;
    return;
  }
  double g0[3], g1[3];
  if ((*status = glPoint(glide, 0.0f, 0, g0, nullptr)) != 0) return;
  if ((*status = glPoint(glide, 1.0f, 0, g1, nullptr)) != 0) return;
  double D[3] = {g1[0] - g0[0], g1[1] - g0[1], g1[2] - g0[2]};
  const double L = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);

  const int form = kGlideForm, company = glide[2], noMatrix = 0;
  int header = 0;
  SGM_BLOB_HEADER_INIT(&form, &company, &noMatrix, nullptr, &header, out);
  // header is the 1-based number of the first data word, so one is taken off for the pointer.
  int32_t* d = out + header - 1;

  double A0[3], T[3], B0[3];
  if ((*status = glPoint(guide1, 0.0f, 1, A0, T)) != 0) return;
  try {
    // Chaining wants the curves back to back, so it runs on a joined copy and the second guide's
    // direction word is then read back: after a first guide of 40 words it sits at 40 + 4 = 44.
    std::vector<int32_t> pair(guide1, guide1 + guide1[1]);
    pair.insert(pair.end(), guide2, guide2 + guide2[1]);
    SgmCurveChainOrient(2, pair.data(), status);
    if (*status) return;
    guide2[4] = pair[static_cast<size_t>(guide1[1]) + 4];
  } catch (const std::bad_alloc&) {
    *status = 1;
    return;
  }
  if ((*status = glPoint(guide2, 0.0f, 0, B0, nullptr)) != 0) return;
  const auto apart = [&]() {
    const double dx = B0[0] - A0[0], dy = B0[1] - A0[1], dz = B0[2] - A0[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) >= kCoincident;
  };
  // V below needs two distinct starts. Turning both guides round makes their former ends the
  // starts, which is tried once before giving up.
  if (!apart()) {
    guide1[4] = 1 - guide1[4];
    guide2[4] = 1 - guide2[4];
    if ((*status = glPoint(guide1, 0.0f, 0, A0, nullptr)) != 0) return;
    if ((*status = glPoint(guide2, 0.0f, 0, B0, nullptr)) != 0) return;
    if (!apart()) {
      *status = 1;
      return;
    }
  }

  const double V[3] = {B0[0] - A0[0], B0[1] - A0[1], B0[2] - A0[2]};
  // A negative product means the glide curve runs away from the second guide's start: V = (1, 0,
  // 0) with D = (-2, 0, 0) gives -2. Swapping the end points and negating D matches the new
  // direction without evaluating again, and L keeps its value.
  if (V[0] * D[0] + V[1] * D[1] + V[2] * D[2] < 0) {
    glide[4] = 1 - glide[4];
    std::swap(g0, g1);
    for (double& c : D) c = -c;
  }
  double e1[3], e2[3], e3[3], f1[3], f2[3], f3[3];
  // Both frames are built on the same T, so the rotation between them takes the chord's direction
  // to that of the line between the starts. A chord or line parallel to T leaves no third axis and
  // fails.
  if (!glFrame(V, T, e1, e2, e3) || !glFrame(D, T, f1, f2, f3)) {
    *status = 1;
    return;
  }
  d[0] = type;
  // Offsets of the later copies, counted from D[16]: the second guide starts d[1] words on and the
  // glide curve d[2] words on.
  d[1] = guide1[1];
  d[2] = guide1[1] + guide2[1];
  glSetReal(d, 3, L);
  for (int i = 0; i < 3; ++i) {
    glSetReal(d, 4 + i, A0[i]);
    glSetReal(d, 7 + i, e1[i]);
    glSetReal(d, 10 + i, e2[i]);
    glSetReal(d, 13 + i, e3[i]);
  }

  // R takes f1, f2, f3 to e1, e2, e3: R = E F^T, no translation.
  float R[12] = {};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) R[4 * r + c] = static_cast<float>(e1[r] * f1[c] + e2[r] * f2[c] + e3[r] * f3[c]);
  // A curve without a placement (word 3 of 0) is at the identity.
  float M[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  if (glide[3] != 0)
    for (int k = 0; k < 12; ++k) M[k] = glReal(glide, 6 + k);
  // Moves the start to the origin before the rotation and on to A0 after it, so that g0 lands on
  // A0 whatever R is. The translation sits in elements 3, 7 and 11.
  for (int i = 0; i < 3; ++i) M[4 * i + 3] -= static_cast<float>(g0[i]);
  XformCompose(R, M, M);
  for (int i = 0; i < 3; ++i) M[4 * i + 3] += static_cast<float>(A0[i]);
  // Word 3 must be non-zero for the matrix in words 6 to 17 to count, also for a curve that came
  // without one.
  glide[3] = 1;
  std::memcpy(glide + 6, M, sizeof M);

  int32_t* at = d + kGlideData;
  for (const int32_t* c :
       {static_cast<const int32_t*>(guide1), static_cast<const int32_t*>(guide2), static_cast<const int32_t*>(glide)}) {
    std::memcpy(at, c, sizeof(int32_t) * static_cast<size_t>(c[1]));
    at += c[1];
  }
  // The length is set before the closure test, which is given the finished blob.
  out[1] = static_cast<int32_t>(at - out);
  int closedU = 0, closedV = 0;
  SURFACE_CLOSURE_TEST_SHIM(out, &closedU, &closedV);
  out[22] = closedU;
  out[23] = closedV;
  *status = 0;
}
