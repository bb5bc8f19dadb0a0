// Cubic, bicubic and tricubic forms and their conversions.
#include "geom/eval/numerics/cubicforms.h"

#include <cmath>
#include <initializer_list>

#include "geom/math/hermite.h"
#include "geom/math/matrixinvert.h"
#include "geom/math/pwcchain.h"

namespace {

// Hermite basis at t: H1 .. H4 (value at 0, at 1, derivative at 0, at 1).
void cfBasis(float t, float h[4]) {
  const float t2 = t * t, t3 = t2 * t;
  h[0] = 2.0f * t3 - 3.0f * t2 + 1.0f;
  h[2] = t3 - 2.0f * t2 + t;
  h[3] = t2 + h[2] - t;
  h[1] = 1.0f - h[0];
}

constexpr float kThirds[4] = {0.0f, 0.33333334f, 0.6666667f, 1.0f};

float* cfSeg(float* segments, int k) { return segments + 12 * k; }

void cfSwapSegments(float* segments, int* ids, int a, int b) {
  if (a == b) return;
  for (int k = 0; k < 12; ++k) {
    const float t = segments[12 * a + k];
    segments[12 * a + k] = segments[12 * b + k];
    segments[12 * b + k] = t;
  }
  const int t = ids[a];
  ids[a] = ids[b];
  ids[b] = t;
}

void cfReverseSegment(float* segment) {
  const int three = 3;
  HERMITE_CUBIC_REVERSE(segment, &three);
}

// Element (r, s, q) of a Hermite solid, 0-based indices.
inline float cfAt(const float* solid, int r, int s, int q) { return solid[r + 4 * s + 16 * q]; }

}  // namespace

void HERMITE_TO_BEZIER(const float* h, float* b, const int* n) {
  const float w = 0.33333334f;
  for (int k = 0; k < *n; ++k) {
    const float* x = h + 4 * k;
    float* y = b + 4 * k;
    const float p0 = x[0], p1 = x[1], t0 = x[2], t1 = x[3];
    y[0] = p0, y[1] = p0 + t0 * w, y[2] = p1 - t1 * w, y[3] = p1;
  }
}

void BEZIER_TO_HERMITE(const float* b, float* h, const int* n) {
  for (int k = 0; k < *n; ++k) {
    const float* x = b + 4 * k;
    float* y = h + 4 * k;
    const float b0 = x[0], b1 = x[1], b2 = x[2], b3 = x[3];
    y[0] = b0, y[1] = b3, y[2] = 3.0f * (b1 - b0), y[3] = 3.0f * (b3 - b2);
  }
}

void HERMITE_TO_CUBIC_POWER(const float* h, float* p, const int* n) {
  for (int k = 0; k < *n; ++k) {
    const float* x = h + 4 * k;
    float* y = p + 4 * k;
    const float p0 = x[0], p1 = x[1], t0 = x[2], t1 = x[3];
    y[0] = 2.0f * (p0 - p1) + t0 + t1, y[1] = 3.0f * (p1 - p0) - 2.0f * t0 - t1, y[2] = t0, y[3] = p0;
  }
}

void FOUR_POINTS_TO_HERMITE(const float* s, float* h, const int* n) {
  for (int k = 0; k < *n; ++k) {
    const float* x = s + 4 * k;
    float* y = h + 4 * k;
    const float y0 = x[0], y1 = x[1], y2 = x[2], y3 = x[3];
    y[0] = y0, y[1] = y3;
    y[2] = -5.5f * y0 + 9.0f * y1 - 4.5f * y2 + y3;
    y[3] = -y0 + 4.5f * y1 - 9.0f * y2 + 5.5f * y3;
  }
}

void CUBIC_FROM_FOUR_POINTS(const float* s, float* p, const int* n) {
  for (int k = 0; k < *n; ++k) {
    const float* x = s + 4 * k;
    float* y = p + 4 * k;
    const float y0 = x[0], y1 = x[1], y2 = x[2], y3 = x[3];
    y[0] = -4.5f * y0 + 13.5f * y1 - 13.5f * y2 + 4.5f * y3;
    y[1] = 9.0f * y0 - 22.5f * y1 + 18.0f * y2 - 4.5f * y3;
    y[2] = -5.5f * y0 + 9.0f * y1 - 4.5f * y2 + y3;
    y[3] = y0;
  }
}

void QUADRATIC_FROM_THREE_POINTS(const float* samples, const float* sp, float* power, int* status) {
  const float s = *sp;
  if (s < 0.0f || s > 1.0f) {
    *status = 1;
    return;
  }
  *status = 0;
  // A by columns: rows (0,0,0,1), (s^3,s^2,s,1), (1,1,1,1), (1,0,0,0).
  const float s3 = s * s * s, s2 = s * s;
  float A[16] = {0, s3, 1, 1, 0, s2, 1, 0, 0, s, 1, 0, 1, 1, 1, 0};
  const int four = 4;
  const float pivotTolerance = 1e-6f;
  int st = 0;
  MATRIX_INVERT(A, &four, &pivotTolerance, &st);
  if (st != 0) {
    *status = st;
    return;
  }
  // Result column k = A^-1 (f0, fs, f1, 0) of coordinate k.
  for (int k = 0; k < 3; ++k) {
    const float b[4] = {samples[3 * k], samples[3 * k + 1], samples[3 * k + 2], 0.0f};
    for (int i = 0; i < 4; ++i) {
      float v = 0.0f;
      for (int j = 0; j < 4; ++j) v += A[i + 4 * j] * b[j];
      power[4 * k + i] = v;
    }
  }
}

void PWC_SEGMENT_SCALE_ABOUT_MID(float* seg, const float* sp) {
  const float s = *sp, half = 0.5f;
  const int three = 3;
  float m[3];
  HERMITE_CUBIC_EVAL(seg, &half, &three, m);
  for (int c = 0; c < 3; ++c) {
    float* x = seg + 4 * c;
    x[0] = x[0] * (1.0f - s) + s * m[c];
    x[1] = x[1] * (1.0f - s) + s * m[c];
    x[2] *= 1.0f - s;
    x[3] *= 1.0f - s;
  }
}

void PWC_SEGMENTS_CHAIN(float* segments, const int* np, int* ids, const float* tolerance, int* chained, int* closed) {
  PWC_CHAIN_SEGMENTS(segments, np, ids, tolerance, chained, closed);
}

void PWC_CURVE_REORDER(float* segments, const int* n, int* ids, const float* tolerance, int* failed, int* closed) {
  *failed = 0, *closed = 0;
  int k = 0;
  PWC_SEGMENTS_CHAIN(segments, n, ids, tolerance, &k, closed);
  if (k >= *n) return;
  // The first segment lay inside the chain: start again from the chain's
  // far end, reversed.
  cfReverseSegment(cfSeg(segments, k - 1));
  cfSwapSegments(segments, ids, 0, k - 1);
  PWC_SEGMENTS_CHAIN(segments, n, ids, tolerance, &k, closed);
  if (k < *n) *failed = 1;
}

const float* BICUBIC_HERMITE_EVAL(const float* patches, const float* u, const float* v, const int* n, float* values) {
  float hu[4], hv[4];
  cfBasis(*u, hu);
  cfBasis(*v, hv);
  const float* p = patches;
  for (int k = 0; k < *n; ++k, p += 16) {
    float value = 0.0f;
    for (int r = 0; r < 4; ++r) {
      float inner = 0.0f;
      for (int s = 0; s < 4; ++s) inner += hv[s] * p[r + 4 * s];
      value += hu[r] * inner;
    }
    values[k] = value;
  }
  return p;
}

const float* TRICUBIC_HERMITE_EVAL(const float* solids, const float* u, const float* v, const float* w, const int* n,
                                   float* values) {
  float hu[4], hv[4], hw[4];
  cfBasis(*u, hu);
  cfBasis(*v, hv);
  cfBasis(*w, hw);
  const float* p = solids;
  for (int k = 0; k < *n; ++k, p += 64) {
    float value = 0.0f;
    for (int q = 0; q < 4; ++q) {
      float overU = 0.0f;
      for (int r = 0; r < 4; ++r) {
        float overV = 0.0f;
        for (int s = 0; s < 4; ++s) overV += hv[s] * cfAt(p, r, s, q);
        overU += hu[r] * overV;
      }
      value += hw[q] * overU;
    }
    values[k] = value;
  }
  return p;
}

void HERMITE_PATCH_TO_POWER(const float* h, float* a, const int* n) {
  static constexpr float M[4][4] = {{2, -2, 1, 1}, {-3, 3, -2, -1}, {0, 0, 1, 0}, {1, 0, 0, 0}};
  for (int k = 0; k < *n; ++k) {
    const float* P = h + 16 * k;
    float* A = a + 16 * k;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0.0f;
        for (int r = 0; r < 4; ++r)
          for (int q = 0; q < 4; ++q) s += M[i][r] * P[r + 4 * q] * M[j][q];
        A[i + 4 * j] = s;
      }
  }
}

void HERMITE_PATCH_TO_BEZIER(const float* h, float* b, const int* n) {
  const float a = 0.3333333f, c = 0.1111111f;
  for (int k = 0; k < *n; ++k) {
    const float* P = h + 16 * k;
    float* B = b + 16 * k;
    // Hermite entries: P(r, s) with r, s over (value 0, value 1, d 0, d 1).
    auto p = [P](int r, int s) { return P[r + 4 * s]; };
    auto set = [B](int i, int j, float x) { B[i + 4 * j] = x; };
    const float P00 = p(0, 0), P10 = p(1, 0), P01 = p(0, 1), P11 = p(1, 1);
    const float Pu00 = p(2, 0), Pu10 = p(3, 0), Pu01 = p(2, 1), Pu11 = p(3, 1);
    const float Pv00 = p(0, 2), Pv10 = p(1, 2), Pv01 = p(0, 3), Pv11 = p(1, 3);
    const float T00 = p(2, 2), T10 = p(3, 2), T01 = p(2, 3), T11 = p(3, 3);
    set(0, 0, P00), set(3, 0, P10), set(0, 3, P01), set(3, 3, P11);
    set(1, 0, P00 + a * Pu00), set(2, 0, P10 - a * Pu10);
    set(1, 3, P01 + a * Pu01), set(2, 3, P11 - a * Pu11);
    set(0, 1, P00 + a * Pv00), set(0, 2, P01 - a * Pv01);
    set(3, 1, P10 + a * Pv10), set(3, 2, P11 - a * Pv11);
    set(1, 1, P00 + a * Pu00 + a * Pv00 + c * T00);
    set(2, 1, P10 - a * Pu10 + a * Pv10 - c * T10);
    set(1, 2, P01 + a * Pu01 - a * Pv01 - c * T01);
    set(2, 2, P11 - a * Pu11 - a * Pv11 + c * T11);
  }
}

void BEZIER_PATCH_TO_HERMITE(const float* b, float* h, const int* n) {
  for (int k = 0; k < *n; ++k) {
    const float* B = b + 16 * k;
    float* P = h + 16 * k;
    auto q = [B](int i, int j) { return B[i + 4 * j]; };
    auto set = [P](int r, int s, float x) { P[r + 4 * s] = x; };
    set(0, 0, q(0, 0)), set(1, 0, q(3, 0)), set(0, 1, q(0, 3)), set(1, 1, q(3, 3));
    set(2, 0, 3.0f * (q(1, 0) - q(0, 0))), set(3, 0, 3.0f * (q(3, 0) - q(2, 0)));
    set(2, 1, 3.0f * (q(1, 3) - q(0, 3))), set(3, 1, 3.0f * (q(3, 3) - q(2, 3)));
    set(0, 2, 3.0f * (q(0, 1) - q(0, 0))), set(0, 3, 3.0f * (q(0, 3) - q(0, 2)));
    set(1, 2, 3.0f * (q(3, 1) - q(3, 0))), set(1, 3, 3.0f * (q(3, 3) - q(3, 2)));
    set(2, 2, 9.0f * (q(1, 1) - q(0, 1) - q(1, 0) + q(0, 0)));
    set(3, 2, 9.0f * (q(3, 1) - q(2, 1) - q(3, 0) + q(2, 0)));
    set(2, 3, 9.0f * (q(1, 3) - q(0, 3) - q(1, 2) + q(0, 2)));
    set(3, 3, 9.0f * (q(3, 3) - q(2, 3) - q(3, 2) + q(2, 2)));
  }
}

void BICUBIC_PATCH_EDGE(const float* patches, const int* edge, const int* n, float* records) {
  for (int k = 0; k < *n; ++k) {
    const float* P = patches + 16 * k;
    float* y = records + 4 * k;
    for (int i = 0; i < 4; ++i) {
      switch (*edge) {
        case 1:
          y[i] = P[0 + 4 * i];
          break;
        case 2:
          y[i] = P[i + 4];
          break;
        case 3:
          y[i] = P[1 + 4 * i];
          break;
        default:
          y[i] = P[i];
          break;
      }
    }
  }
}

void TRICUBIC_SOLID_EDGE(const float* solids, const int* edge, const int* n, float* records) {
  // Per edge: the running direction (0 u, 1 v, 2 w) and the value indices
  // of the two fixed ones, in the order u, v, w with the running one -1.
  static constexpr int kEdge[12][3] = {{0, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, 0, 0}, {0, -1, 1}, {-1, 1, 1},
                                       {1, -1, 1}, {-1, 0, 1}, {0, 0, -1}, {0, 1, -1}, {1, 1, -1}, {1, 0, -1}};
  const int e = *edge - 1;
  for (int k = 0; k < *n; ++k) {
    const float* P = solids + 64 * k;
    for (int i = 0; i < 4; ++i) {
      int idx[3];
      for (int d = 0; d < 3; ++d) idx[d] = kEdge[e][d] < 0 ? i : kEdge[e][d];
      records[4 * k + i] = cfAt(P, idx[0], idx[1], idx[2]);
    }
  }
}

void TRICUBIC_SOLID_FACE(const float* solids, const int* face, const int* n, float* patches) {
  const int dir = (*face + 1) / 2 - 1;  // 0 u, 1 v, 2 w
  const int at = (*face % 2 == 1) ? 0 : 1;
  for (int k = 0; k < *n; ++k) {
    const float* P = solids + 64 * k;
    float* out = patches + 16 * k;
    for (int r = 0; r < 4; ++r)
      for (int s = 0; s < 4; ++s) {
        // The cyclic order puts the fixed direction third: (v, w), (w, u), (u, v).
        float x;
        if (dir == 0)
          x = cfAt(P, at, r, s);
        else if (dir == 1)
          x = cfAt(P, s, at, r);
        else
          x = cfAt(P, r, s, at);
        out[r + 4 * s] = x;
      }
  }
}

void BICUBIC_ISO_CURVE_U(const float* patches, const float* u, float* records, const int* n) {
  for (int k = 0; k < *n; ++k) {
    float samples[4];
    const int one = 1;
    for (int i = 0; i < 4; ++i) BICUBIC_HERMITE_EVAL(patches + 16 * k, u, &kThirds[i], &one, &samples[i]);
    FOUR_POINTS_TO_HERMITE(samples, records + 4 * k, &one);
  }
}

void BICUBIC_ISO_CURVE_V(const float* patches, const float* v, float* records, const int* n) {
  for (int k = 0; k < *n; ++k) {
    float samples[4];
    const int one = 1;
    for (int i = 0; i < 4; ++i) BICUBIC_HERMITE_EVAL(patches + 16 * k, &kThirds[i], v, &one, &samples[i]);
    FOUR_POINTS_TO_HERMITE(samples, records + 4 * k, &one);
  }
}

namespace {

// The iso-patch of each solid with direction `fixed` held at x.
void cfIsoPatch(const float* solids, int fixed, float x, float* patches, int n) {
  const int one = 1;
  for (int k = 0; k < n; ++k) {
    float grid[16];
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        // The free directions in order, the first running fastest.
        float p[3];
        const float a = kThirds[i], b = kThirds[j];
        if (fixed == 0)
          p[0] = x, p[1] = a, p[2] = b;
        else if (fixed == 1)
          p[0] = a, p[1] = x, p[2] = b;
        else
          p[0] = a, p[1] = b, p[2] = x;
        TRICUBIC_HERMITE_EVAL(solids + 64 * k, &p[0], &p[1], &p[2], &one, &grid[i + 4 * j]);
      }
    BICUBIC_POINTS_TO_HERMITE(grid, patches + 16 * k, &one);
  }
}

}  // namespace

void TRICUBIC_ISO_PATCH_U(const float* solids, const float* u, float* patches, const int* n) {
  cfIsoPatch(solids, 0, *u, patches, *n);
}
void TRICUBIC_ISO_PATCH_V(const float* solids, const float* v, float* patches, const int* n) {
  cfIsoPatch(solids, 1, *v, patches, *n);
}
void TRICUBIC_ISO_PATCH_W(const float* solids, const float* w, float* patches, const int* n) {
  cfIsoPatch(solids, 2, *w, patches, *n);
}

const float* BICUBIC_PATCH_SCALE_ABOUT_MID(float* patches, const float* s) {
  const float half = 0.5f;
  const int three = 3;
  float m[3];
  BICUBIC_HERMITE_EVAL(patches, &half, &half, &three, m);
  for (int k = 0; k < 3; ++k) {
    float* P = patches + 16 * k;
    for (int i = 0; i < 16; ++i) P[i] *= 1.0f - *s;
    for (int corner : {0, 1, 4, 5}) P[corner] += *s * m[k];
  }
  return patches + 48;
}

void CUBIC_POWER_TO_FOUR_POINTS(const float* power, float* samples, const int* n) {
  for (int k = 0; k < *n; ++k) {
    float h[4];
    const int one = 1;
    CUBIC_POWER_TO_HERMITE(power + 4 * k, h, &one);
    HERMITE_CUBIC_THIRDS(h, samples + 4 * k, &one);
  }
}

void BICUBIC_POINTS_TO_HERMITE(const float* grids, float* patches, const int* n) {
  static constexpr float W[4][4] = {{1, 0, 0, 0}, {0, 0, 0, 1}, {-5.5f, 9, -4.5f, 1}, {-1, 4.5f, -9, 5.5f}};
  for (int k = 0; k < *n; ++k) {
    const float* g = grids + 16 * k;
    float* P = patches + 16 * k;
    for (int r = 0; r < 4; ++r)
      for (int s = 0; s < 4; ++s) {
        float x = 0.0f;
        for (int i = 0; i < 4; ++i)
          for (int j = 0; j < 4; ++j) x += W[r][i] * W[s][j] * g[i + 4 * j];
        P[r + 4 * s] = x;
      }
  }
}
