// Grid bicubic Hermite surfaces: the fit, its kernels over the shared grid
// work block, and the conversion into a B-spline of Bezier spans.
#include "solidtools/pstools/psgridbicubic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/numerics/dblspline.h"
#include "geom/eval/geobicubicldp.h"
#include "geom/eval/geohermseq.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"

namespace psgridbicubic_impl {

constexpr int kHeader = SGM_SURFACE_HEADER_LENGTH;
constexpr int kKind = 5;
constexpr int kRecord = 10;  // reals of a constraint record
// Compared with the summed chord length of a line, scaled by the line's largest coordinate once
// that is above 1.
constexpr double kCollapsed = 1e-12;

// The grid work block of the fit running now.
struct GridWork {
  const double* points = nullptr;
  int32_t* blob = nullptr;
  int frame = 0, nu = 0, nv = 0;
  std::vector<float> records;   // kRecord a point
  std::vector<int16_t> flags;   // u, v a point
  std::vector<double> scratch;  // one a point
  // e1 is the word where the x plane starts and S the length of a plane. vOff and twOff count the
  // values before the v tangents and the twists inside a plane, and d0 counts doubles, not words.
  long long e1 = 0, S = 0, vOff = 0, twOff = 0, d0 = 0;
};
GridWork g_grid;

// Counted in doubles, so twice the result is a word number. The division rounds down: a 3 x 3 grid
// gives (3 + 3 + 28 + 103) / 2 = 68.
long long dBase(int nu, int nv) { return (nu + nv + kHeader + 103) / 2; }
// The terms are the u tangents, the v tangents and the twists: 12 + 12 + 16 = 40 values for a 3 x
// 3 grid. The 64-bit arguments keep the products from overflowing.
long long planeSize(long long nu, long long nv) {
  return 2 * (nu - 1) * nv + 2 * (nv - 1) * nu + 4 * (nu - 1) * (nv - 1);
}

int lineLength(int direction) { return direction == 1 ? g_grid.nu : g_grid.nv; }
int lineCount(int direction) { return direction == 1 ? g_grid.nv : g_grid.nu; }
// Point number (u fastest) of point k (0-based) of a line (1-based).
int pointOf(int direction, int line, int k) {
  return direction == 1 ? (line - 1) * g_grid.nu + k : k * g_grid.nu + (line - 1);
}
const double* pointAt(int j) { return g_grid.points + 3 * static_cast<long long>(j); }

// 1-based value numbers in a plane of the start tangent of span k (1-based)
// of a line; the end tangent is the next value.
long long spanValue(int direction, int line, int k) {
  // With nu = nv = 3, span 1 of row 2 starts at 2 * (1 * 2 + 1) - 1 = 5 and ends at 6. The v spans
  // follow after vOff = 12 values, so span 1 of column 2 starts at 17.
  if (direction == 1) return 2 * (static_cast<long long>(line - 1) * (g_grid.nu - 1) + k) - 1;
  return g_grid.vOff + 2 * (static_cast<long long>(line - 1) * (g_grid.nv - 1) + k) - 1;
}
long long planeWord(int c, long long n) { return g_grid.e1 + c * g_grid.S + n - 1; }
float getValue(int c, long long n) { return GeomBlobReal(g_grid.blob, static_cast<int>(planeWord(c, n))); }
void setValue(int c, long long n, double x) {
  GeomBlobSetReal(g_grid.blob, static_cast<int>(planeWord(c, n)), static_cast<float>(x));
}

double dist(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }
double length(const double* a) { return std::hypot(a[0], a[1], a[2]); }

// Factor index in a point's constraint record for a direction.
int factorIndex(int direction) { return direction == 1 ? 4 : 9; }
// A record is two halves of five reals, u from 0 and v from 5: each starts with the given
// direction and ends with the factor.
int tangentIndex(int direction) { return direction == 1 ? 0 : 5; }

// Whether the first and last points of a line of more than two points
// coincide.
bool lineClosed(int direction, int line) {
  const int n = lineLength(direction);
  if (n < 3) return false;
  const double* a = pointAt(pointOf(direction, line, 0));
  const double* b = pointAt(pointOf(direction, line, n - 1));
  double total = 0.0;
  for (int k = 1; k < n; ++k)
    total += dist(pointAt(pointOf(direction, line, k - 1)), pointAt(pointOf(direction, line, k)));
  // The gap is measured against the line's own length, so the result does not depend on the size
  // of the model. A line of zero length counts as open.
  return total > 0.0 && dist(a, b) <= 1e-9 * total;
}

// An interior point gives its one direction to the spans on both sides, and each span finds its
// own lengths. The tangent call comes first because it also sets the factors read in the loop.
void storeSpanTangents(int direction, int line) {
  const int n = lineLength(direction);
  std::vector<double> t(3 * static_cast<size_t>(n));
  SgmGridLineTangents(direction, line, t.data());
  for (int k = 0; k + 1 < n; ++k) {
    const int ja = pointOf(direction, line, k), jb = pointOf(direction, line, k + 1);
    double d1[3] = {t[3 * k], t[3 * k + 1], t[3 * k + 2]};
    double d2[3] = {t[3 * k + 3], t[3 * k + 4], t[3 * k + 5]};
    double m[12];
    HermiteSegmentFromEndsDbl(pointAt(ja), d1, pointAt(jb), d2, m);
    const double fa = g_grid.records[kRecord * static_cast<size_t>(ja) + factorIndex(direction)];
    const double fb = g_grid.records[kRecord * static_cast<size_t>(jb) + factorIndex(direction)];
    const long long n0 = spanValue(direction, line, k + 1);
    for (int c = 0; c < 3; ++c) {
      // m holds four values a coordinate, the last two being the end tangents. A factor of 0
      // stores zeros, so a collapsed line has no tangents even where directions were given.
      setValue(c, n0, m[4 * c + 2] * fa);
      setValue(c, n0 + 1, m[4 * c + 3] * fb);
    }
  }
}

}  // namespace psgridbicubic_impl

long long SgmGridSurfaceWords(int nu, int nv) {
  using namespace psgridbicubic_impl;
  return 2 * (dBase(nu, nv) + 3LL * nu * nv) + 3 * planeSize(nu, nv);
}

// Each line contributes its own proportions. Points at 0, 1, 4 on one line and 0, 2, 4 on another
// give 0.25 and 0.5 for the middle, averaged to 0.375.
void SgmGridLineParams(int direction, double* values) {
  using namespace psgridbicubic_impl;
  const int n = lineLength(direction), lines = lineCount(direction);
  std::fill(values, values + n, 0.0);
  int used = 0;
  std::vector<double> cum(static_cast<size_t>(n));
  for (int line = 1; line <= lines; ++line) {
    cum[0] = 0.0;
    for (int k = 1; k < n; ++k)
      cum[static_cast<size_t>(k)] = cum[static_cast<size_t>(k - 1)] + dist(pointAt(pointOf(direction, line, k - 1)),
                                                                           pointAt(pointOf(direction, line, k)));
    // A line shrunk to one point has no proportions and would divide by zero, so it is left out of
    // the average. If that holds for every line, the spacing below is even.
    if (cum.back() <= 0.0) continue;
    for (int k = 0; k < n; ++k) values[k] += cum[static_cast<size_t>(k)] / cum.back();
    ++used;
  }
  for (int k = 0; k < n; ++k) values[k] = used > 0 ? values[k] / used : static_cast<double>(k) / (n - 1);
  values[0] = 0.0, values[n - 1] = 1.0;
}

// Finds the free directions of the whole line first, because those of the end points depend on
// their neighbours, and only then chooses between given and free at each point.
void SgmGridLineTangents(int direction, int line, double* tangents) {
  using namespace psgridbicubic_impl;
  const int n = lineLength(direction);
  std::vector<double> h(static_cast<size_t>(n), 0.0);  // chord before point k
  double total = 0.0, scale = 0.0;
  for (int k = 0; k < n; ++k) {
    const double* p = pointAt(pointOf(direction, line, k));
    scale = std::max({scale, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
    if (k > 0) total += h[static_cast<size_t>(k)] = dist(pointAt(pointOf(direction, line, k - 1)), p);
  }
  const bool collapsed = total <= kCollapsed * std::max(scale, 1.0);
  auto chordDir = [&](int k, double* out) {  // unit chord from point k to k + 1
    const double* a = pointAt(pointOf(direction, line, k));
    const double* b = pointAt(pointOf(direction, line, k + 1));
    const double l = h[static_cast<size_t>(k + 1)];
    for (int c = 0; c < 3; ++c) out[c] = l > 0.0 ? (b[c] - a[c]) / l : 0.0;
  };
  // Interior directions of the parabola through neighbours (chord-length
  // parameters): weighted unit chords.
  std::vector<double> free(3 * static_cast<size_t>(n), 0.0);
  if (!collapsed) {
    for (int k = 1; k + 1 < n; ++k) {
      double c0[3], c1[3];
      chordDir(k - 1, c0), chordDir(k, c1);
      const double h0 = h[static_cast<size_t>(k)], h1 = h[static_cast<size_t>(k + 1)];
      // The shorter chord has the larger weight: h0 = 1 and h1 = 3 give w0 = 0.75. When both are
      // zero the unit chords are zero vectors too, and 0.5 only avoids 0 / 0.
      const double w0 = h0 + h1 > 0.0 ? h1 / (h0 + h1) : 0.5;
      for (int c = 0; c < 3; ++c) free[3 * k + c] = w0 * c0[c] + (1.0 - w0) * c1[c];
    }
    if (n == 2) {
      chordDir(0, &free[0]);
      std::copy(&free[0], &free[0] + 3, &free[3]);
    } else {
      // End directions mirror the neighbour's about the end chord.
      double c0[3], c1[3];
      chordDir(0, c0), chordDir(n - 2, c1);
      for (int c = 0; c < 3; ++c) {
        // The end slopes of a parabola over a span average to its chord slope, so the end is twice
        // the chord less the neighbour. Chord (1, 0) and neighbour (0.8, 0.4) give (1.2, -0.4),
        // brought to unit length below.
        free[c] = 2.0 * c0[c] - free[3 + c];
        free[3 * (n - 1) + c] = 2.0 * c1[c] - free[3 * (n - 2) + c];
      }
    }
  }
  for (int k = 0; k < n; ++k) {
    const int j = pointOf(direction, line, k);
    float* rec = &g_grid.records[kRecord * static_cast<size_t>(j)];
    const int16_t flag = g_grid.flags[2 * static_cast<size_t>(j) + (direction == 1 ? 0 : 1)];
    double* t = tangents + 3 * k;
    const float* given = rec + tangentIndex(direction);
    const double gl = std::hypot(given[0], given[1], given[2]);
    // Only the direction of a given tangent counts, not its length. A given zero vector cannot be
    // normalised and falls back to the free direction.
    if ((flag == PS_GRID_GIVEN || flag == PS_GRID_BOTH) && gl > 0.0) {
      for (int c = 0; c < 3; ++c) t[c] = given[c] / gl;
    } else {
      const double l = length(&free[3 * k]);
      for (int c = 0; c < 3; ++c) t[c] = l > 0.0 ? free[3 * k + c] / l : 0.0;
    }
    rec[factorIndex(direction)] = collapsed ? 0.0f : 1.0f;
  }
}

// flag carries the mode in and the answer out, so callers must set it again before each call. Mode
// 2 answers 0.
void SgmGridLineTest(int direction, int line, int* flag) {
  using namespace psgridbicubic_impl;
  const int n = lineLength(direction);
  const int mode = *flag;
  *flag = 0;
  for (int k = 1; k < n; ++k) {
    const double chord = dist(pointAt(pointOf(direction, line, k - 1)), pointAt(pointOf(direction, line, k)));
    const long long n0 = spanValue(direction, line, k);
    double t0[3], t1[3];
    for (int c = 0; c < 3; ++c) t0[c] = getValue(c, n0), t1[c] = getValue(c, n0 + 1);
    if (mode == 1) {
      // With chord 2 a tangent of length 6 still passes and one of 6.1 does not. On a zero chord a
      // tangent of any length above zero is reported.
      if (std::max(length(t0), length(t1)) > 3.0 * chord) *flag = 1;
    } else if (mode == 2 && chord <= 0.0) {
      for (int c = 0; c < 3; ++c) setValue(c, n0, 0.0), setValue(c, n0 + 1, 0.0);
    }
  }
}

void SgmGridLineScale(int direction, int line, double* factor) {
  using namespace psgridbicubic_impl;
  const int n = lineLength(direction);
  *factor = 1.0;
  for (int k = 1; k < n; ++k) {
    const double chord = dist(pointAt(pointOf(direction, line, k - 1)), pointAt(pointOf(direction, line, k)));
    const long long n0 = spanValue(direction, line, k);
    double t0[3], t1[3];
    for (int c = 0; c < 3; ++c) t0[c] = getValue(c, n0), t1[c] = getValue(c, n0 + 1);
    const double longest = std::max(length(t0), length(t1));
    // The worst span decides for the whole line: chord 2 and longest tangent 12 give 0.5. A zero
    // chord with a nonzero tangent gives 0.
    if (longest > 3.0 * chord) *factor = std::min(*factor, 3.0 * chord / longest);
  }
}

// One factor for the whole line keeps the ratio between the tangent lengths on the two sides of
// each point.
void SgmGridScaleLineTangents(int direction, int line, double factor) {
  using namespace psgridbicubic_impl;
  const int n = lineLength(direction);
  for (int k = 1; k < n; ++k) {
    const long long n0 = spanValue(direction, line, k);
    for (int c = 0; c < 3; ++c) {
      setValue(c, n0, getValue(c, n0) * factor);
      setValue(c, n0 + 1, getValue(c, n0 + 1) * factor);
    }
  }
}

// Two passes each add one estimate to every patch corner, and the last loop stores half the sum.
// Both directions' span tangents must already be in the blob.
void SgmGridTwists() {
  using namespace psgridbicubic_impl;
  const int nu = g_grid.nu, nv = g_grid.nv;
  const size_t patches = static_cast<size_t>(nu - 1) * static_cast<size_t>(nv - 1);
  // Per patch and corner (00, 10, 01, 11) and coordinate: the sum of the
  // two estimates.
  std::vector<double> sum(12 * patches, 0.0);
  auto add = [&](int i, int r, int corner, const double* t) {
    const size_t at = 12 * (static_cast<size_t>(r) * static_cast<size_t>(nu - 1) + static_cast<size_t>(i - 1)) +
                      3 * static_cast<size_t>(corner);
    for (int c = 0; c < 3; ++c) sum[at + static_cast<size_t>(c)] += t[c];
  };
  // Derivatives by the span parameter of a sequence of n vectors f (3 a
  // point) over spans of lengths h (n - 1): the parabola through each
  // point and its neighbours (one-sided at the ends; the slope for n = 2).
  auto derivatives = [](int n, const std::vector<double>& f, const std::vector<double>& h, bool closed,
                        std::vector<double>& d) {
    d.assign(3 * static_cast<size_t>(n), 0.0);
    std::vector<double> m(3 * static_cast<size_t>(n - 1), 0.0);
    for (int k = 0; k + 1 < n; ++k)
      for (int c = 0; c < 3; ++c)
        m[3 * k + c] =
            h[static_cast<size_t>(k)] > 0.0 ? (f[3 * (k + 1) + c] - f[3 * k + c]) / h[static_cast<size_t>(k)] : 0.0;
    for (int c = 0; c < 3; ++c) {
      if (n == 2) {
        d[c] = d[3 + c] = m[c];
        continue;
      }
      for (int k = 1; k + 1 < n; ++k) {
        const double h0 = h[static_cast<size_t>(k - 1)], h1 = h[static_cast<size_t>(k)];
        // The weights are crossed, so the shorter span's slope counts more: h0 = 1, h1 = 3 and
        // slopes 4 and 8 give (3 * 4 + 1 * 8) / 4 = 5.
        d[3 * k + c] = h0 + h1 > 0.0 ? (h1 * m[3 * (k - 1) + c] + h0 * m[3 * k + c]) / (h0 + h1) : 0.0;
      }
      if (closed) {
        // The ends are one point: the parabola across the seam.
        const double h0 = h[static_cast<size_t>(n - 2)], h1 = h[0];
        // The last span lies before the seam and the first one after it. Both ends get the same
        // value, so the rate of change agrees across the seam.
        const double v = h0 + h1 > 0.0 ? (h1 * m[3 * (n - 2) + c] + h0 * m[c]) / (h0 + h1) : 0.0;
        d[c] = d[3 * (n - 1) + c] = v;
        continue;
      }
      const double a0 = h[0], a1 = h[1], b0 = h[static_cast<size_t>(n - 3)], b1 = h[static_cast<size_t>(n - 2)];
      // Lengths 1 and 3 with slopes 4 and 8 give 4 - 4 * 1 / 4 = 3 at the start. This reads two
      // spans, which holds because n = 2 was dealt with above.
      d[c] = a0 + a1 > 0.0 ? m[c] - (m[3 + c] - m[c]) * a0 / (a0 + a1) : m[c];
      const double mb = m[3 * (n - 2) + c], ma = m[3 * (n - 3) + c];
      d[3 * (n - 1) + c] = b0 + b1 > 0.0 ? mb + (mb - ma) * b1 / (b0 + b1) : mb;
    }
  };
  // Length of the parameter of a span: the mean length of its tangents.
  auto spanLength = [](int direction, int line, int k) {
    const long long n0 = spanValue(direction, line, k);
    double t0[3], t1[3];
    for (int c = 0; c < 3; ++c) t0[c] = getValue(c, n0), t1[c] = getValue(c, n0 + 1);
    return 0.5 * (length(t0) + length(t1));
  };
  std::vector<double> f, h, d;
  // v tangents differentiated along u, on the lower and upper sides of
  // every row of patches.
  for (int r = 0; r < nv - 1; ++r)
    for (int side = 0; side < 2; ++side) {
      f.assign(3 * static_cast<size_t>(nu), 0.0), h.assign(static_cast<size_t>(nu - 1), 0.0);
      for (int i = 1; i <= nu; ++i) {
        // Side 0 takes the start tangent of v span r + 1, lying on row r + 1. Side 1 takes the
        // next value, the end tangent, lying on row r + 2.
        const long long n0 = spanValue(2, i, r + 1) + side;
        for (int c = 0; c < 3; ++c) f[3 * static_cast<size_t>(i - 1) + static_cast<size_t>(c)] = getValue(c, n0);
        if (i < nu) h[static_cast<size_t>(i - 1)] = spanLength(1, r + 1 + side, i);
      }
      derivatives(nu, f, h, lineClosed(1, r + 1 + side), d);
      for (int i = 1; i < nu; ++i) {
        // d is a rate per unit of span length, and multiplying by the length turns it into a rate
        // per unit-square parameter. Patches on both sides of a point share d but use their own
        // lengths.
        const double len = h[static_cast<size_t>(i - 1)];
        const double l[3] = {d[3 * (i - 1)] * len, d[3 * (i - 1) + 1] * len, d[3 * (i - 1) + 2] * len};
        const double rt[3] = {d[3 * i] * len, d[3 * i + 1] * len, d[3 * i + 2] * len};
        add(i, r, 2 * side, l), add(i, r, 2 * side + 1, rt);
      }
    }
  // u tangents differentiated along v, on the left and right sides of every
  // column of patches.
  for (int i = 1; i < nu; ++i)
    for (int side = 0; side < 2; ++side) {
      f.assign(3 * static_cast<size_t>(nv), 0.0), h.assign(static_cast<size_t>(nv - 1), 0.0);
      for (int j = 1; j <= nv; ++j) {
        const long long n0 = spanValue(1, j, i) + side;
        for (int c = 0; c < 3; ++c) f[3 * static_cast<size_t>(j - 1) + static_cast<size_t>(c)] = getValue(c, n0);
        if (j < nv) h[static_cast<size_t>(j - 1)] = spanLength(2, i + side, j);
      }
      derivatives(nv, f, h, lineClosed(2, i + side), d);
      for (int r = 0; r < nv - 1; ++r) {
        const double len = h[static_cast<size_t>(r)];
        const double lo[3] = {d[3 * r] * len, d[3 * r + 1] * len, d[3 * r + 2] * len};
        const double up[3] = {d[3 * (r + 1)] * len, d[3 * (r + 1) + 1] * len, d[3 * (r + 1) + 2] * len};
        add(i, r, side, lo), add(i, r, 2 + side, up);
      }
    }
  for (int r = 0; r < nv - 1; ++r)
    for (int i = 1; i < nu; ++i) {
      const long long tw = g_grid.twOff + 4LL * (nu - 1) * r;
      // The lower twists of a patch row come before its upper ones. With nu = nv = 3, r = 1 and i
      // = 2, tw is 24 + 8 = 32 and the places are 35, 36, 39 and 40, the last of the plane.
      const long long at[4] = {tw + 2 * i - 1, tw + 2 * i, tw + 2 * (nu - 1) + 2 * i - 1, tw + 2 * (nu - 1) + 2 * i};
      const size_t base = 12 * (static_cast<size_t>(r) * static_cast<size_t>(nu - 1) + static_cast<size_t>(i - 1));
      for (int corner = 0; corner < 4; ++corner)
        for (int c = 0; c < 3; ++c) setValue(c, at[corner], 0.5 * sum[base + 3 * static_cast<size_t>(corner) + c]);
    }
}

void SgmGridTwoLineCorrect() {
  using namespace psgridbicubic_impl;
  const int nu = g_grid.nu, nv = g_grid.nv;
  for (int r = 0; r < nv - 1; ++r)
    for (int i = 1; i < nu; ++i) {
      const long long tw = g_grid.twOff + 4LL * (nu - 1) * r;
      const long long w00 = tw + 2 * i - 1, w10 = tw + 2 * i;
      const long long w01 = tw + 2 * (nu - 1) + 2 * i - 1, w11 = w01 + 1;
      for (int c = 0; c < 3; ++c) {
        if (nu == 2) {
          const double lo = 0.5 * (getValue(c, w00) + getValue(c, w10));
          const double up = 0.5 * (getValue(c, w01) + getValue(c, w11));
          setValue(c, w00, lo), setValue(c, w10, lo), setValue(c, w01, up), setValue(c, w11, up);
        }
        // On a 2 x 2 grid both branches run, and this one reads the means just stored: twists 1,
        // 3, 5, 7 become 2, 2, 6, 6 and then 4 at every corner.
        if (nv == 2) {
          const double left = 0.5 * (getValue(c, w00) + getValue(c, w01));
          const double right = 0.5 * (getValue(c, w10) + getValue(c, w11));
          setValue(c, w00, left), setValue(c, w01, left), setValue(c, w10, right), setValue(c, w11, right);
        }
      }
    }
}

// The order is fixed: work block, header and points, span tangents, line factors, twists, scaling,
// parameters. tangents and flags are read only with constraints on, so they may be null otherwise.
int SgmGridSurfaceFit(int constraintsOn, int frame, int nu, int nv, const double* points, int32_t* blob,
                      const double* tangents, int16_t* flags) {
  using namespace psgridbicubic_impl;
  if (nu < 2 || nv < 2 || nu > PS_GRID_MAX_LINES || nv > PS_GRID_MAX_LINES ||
      static_cast<long long>(nu - 1) * (nv - 1) > PS_GRID_MAX_PATCHES)
    return 1;
  const size_t np = static_cast<size_t>(nu) * static_cast<size_t>(nv);
  GridWork& w = g_grid;
  w.points = points, w.blob = blob, w.frame = frame, w.nu = nu, w.nv = nv;
  w.records.assign(kRecord * np, 0.0f);
  w.flags.assign(2 * np, 0);
  w.scratch.assign(np, 0.0);
  if (constraintsOn != 0) {
    for (size_t j = 0; j < np; ++j) {
      float* rec = &w.records[kRecord * j];
      const double* tu = tangents + 6 * j;
      const double* tv = tu + 3;
      int16_t* f = flags + 2 * j;
      if (f[0] == PS_GRID_GIVEN || f[0] == PS_GRID_BOTH) {
        w.flags[2 * j] = f[0];
        for (int c = 0; c < 3; ++c) rec[c] = static_cast<float>(tu[c]);
        if (f[0] == PS_GRID_BOTH) {
          w.flags[2 * j + 1] = PS_GRID_BOTH;
          for (int c = 0; c < 3; ++c) rec[5 + c] = static_cast<float>(tu[c]);
          f[1] = PS_GRID_FREE;
        }
      }
      if (f[1] == PS_GRID_GIVEN || f[1] == PS_GRID_BOTH) {
        w.flags[2 * j + 1] = f[1];
        for (int c = 0; c < 3; ++c) rec[5 + c] = static_cast<float>(tv[c]);
        if (f[1] == PS_GRID_BOTH) {
          w.flags[2 * j] = PS_GRID_BOTH;
          for (int c = 0; c < 3; ++c) rec[c] = static_cast<float>(tv[c]);
          // Flags (1, 2) end with the v direction in both halves of the record and the caller's
          // pair changed to (0, 2). With (2, 2) the u direction wins, because the block above has
          // already cleared f[1].
          f[0] = PS_GRID_FREE;
        }
      }
    }
  }

  // Header, kind, counts; the points.
  const long long words = SgmGridSurfaceWords(nu, nv);
  std::fill(blob, blob + words, 0);
  GeomBlobHeaderInit(kHeader, SGM_SURFACE_FORM_PATCH_NETWORK, frame, 0, nullptr, blob);
  blob[kHeader - 1] = kKind;
  blob[kHeader] = nu, blob[kHeader + 1] = nv;
  // The offsets must be set before any span tangent is stored, since setValue finds its place in
  // the blob from them.
  w.d0 = dBase(nu, nv);
  w.e1 = 2 * (w.d0 + 3LL * nu * nv);
  w.S = planeSize(nu, nv);
  w.vOff = 2LL * (nu - 1) * nv;
  w.twOff = w.vOff + 2LL * nu * (nv - 1);
  // Copied as bytes because an array of 32-bit words need not be aligned for doubles. A 3 x 3 grid
  // starts at byte 8 * (68 - 3) = 520.
  std::memcpy(reinterpret_cast<char*>(blob) + 8 * (w.d0 - 3), points, 3 * np * sizeof(double));

  // Span tangents of both directions, then the twists and line scaling.
  for (int direction = 1; direction <= 2; ++direction)
    for (int line = 1; line <= lineCount(direction); ++line) storeSpanTangents(direction, line);
  std::vector<double> factors[2];
  for (int direction = 1; direction <= 2; ++direction) {
    // Indexed by line number from 1, where 0 means no scaling was asked for. The first and last
    // lines are not tested for length, so they are never scaled.
    factors[direction - 1].assign(static_cast<size_t>(lineCount(direction)) + 1, 0.0);
    for (int line = 2; line < lineCount(direction); ++line) {
      int flag = 1;
      SgmGridLineTest(direction, line, &flag);
      if (flag != 0) SgmGridLineScale(direction, line, &factors[direction - 1][static_cast<size_t>(line)]);
    }
  }
  // Twists are taken while the tangents still have their first lengths. Scaling earlier would
  // change both the tangents differentiated here and the span lengths they are divided by.
  SgmGridTwists();
  if (nu == 2 || nv == 2) SgmGridTwoLineCorrect();
  for (int direction = 1; direction <= 2; ++direction)
    for (int line = 2; line < lineCount(direction); ++line) {
      const double f = factors[direction - 1][static_cast<size_t>(line)];
      // Skips unflagged lines and also factors near zero, which a zero chord causes and which
      // would wipe out the tangents of the whole line.
      if (f > 1e-06) SgmGridScaleLineTangents(direction, line, f);
    }
  for (int direction = 1; direction <= 2; ++direction)
    for (int line = 1; line <= lineCount(direction); ++line) {
      // Mode 2 runs on the outer lines too, and only after the twists, which measure span lengths
      // from these same tangents.
      int flag = 2;
      SgmGridLineTest(direction, line, &flag);
    }

  // Parameters of the grid lines.
  std::vector<double> params(static_cast<size_t>(std::max(nu, nv)));
  SgmGridLineParams(1, params.data());
  for (int i = 0; i < nu; ++i)
    GeomBlobSetReal(blob, kHeader + 2 + i, static_cast<float>(params[static_cast<size_t>(i)]));
  SgmGridLineParams(2, params.data());
  for (int i = 0; i < nv; ++i)
    GeomBlobSetReal(blob, kHeader + 2 + nu + i, static_cast<float>(params[static_cast<size_t>(i)]));
  blob[GEOM_BLOB_LENGTH] = static_cast<int32_t>(words);

  w.records.clear(), w.flags.clear(), w.scratch.clear();
  w.records.shrink_to_fit(), w.flags.shrink_to_fit(), w.scratch.shrink_to_fit();
  // From here the kernels have no grid to work on: the pointers are null and the records empty
  // until the next fit fills them.
  w.points = nullptr, w.blob = nullptr;
  return 0;
}

long long SgmBicubicBSplineWords(const int32_t* bicubic) {
  using namespace psgridbicubic_impl;
  if (bicubic[0] != SGM_SURFACE_FORM_PATCH_NETWORK || bicubic[kHeader - 1] != kKind) return 0;
  const int hl = bicubic[5];
  // n grid lines bound n - 1 cubic spans that share their end poles, so there are 3 (n - 1) + 1 =
  // 3 n - 2 poles, 7 for three lines.
  return facerefit::SplineSurfaceDblMaxWords(3 * bicubic[hl] - 2, 3 * bicubic[hl + 1] - 2, 4, 4, 0);
}

// The form is checked before the header length is used to find the kind and counts. out is written
// only at the very end, so a failure leaves it untouched.
int SgmBicubicToBSpline(int frame, const int32_t* bicubic, int32_t* out) {
  using namespace psgridbicubic_impl;
  if (bicubic[0] != SGM_SURFACE_FORM_PATCH_NETWORK) return 2;
  const int hl = bicubic[5];
  if (bicubic[hl - 1] != kKind) return 1;
  const int a = bicubic[hl], b = bicubic[hl + 1];
  if (a < 2 || b < 2) return 3;
  const int NU = 3 * a - 2, NV = 3 * b - 2;
  std::vector<double> net(3 * static_cast<size_t>(NU) * static_cast<size_t>(NV), 0.0);
  double h[48];
  for (int r = 0; r < b - 1; ++r)
    for (int i = 0; i < a - 1; ++i) {
      if (BiCubicSfLdp(0, bicubic, r * (a - 1) + i + 1, h) != 0) return 3;
      for (int c = 0; c < 3; ++c) {
        const double* g = h + 16 * c;
        const double P00 = g[0], P10 = g[1], Pu00 = g[2], Pu10 = g[3];
        const double P01 = g[4], P11 = g[5], Pu01 = g[6], Pu11 = g[7];
        const double Pv00 = g[8], Pv10 = g[9], W00 = g[10], W10 = g[11];
        const double Pv01 = g[12], Pv11 = g[13], W01 = g[14], W11 = g[15];
        // Inner poles lie a third of a tangent from their corner, added at the start and
        // subtracted at the end, and a twist takes the product of both signs. P00 = 0, P10 = 3 and
        // u tangents of 3 give 0, 1, 2, 3.
        const double q[4][4] = {
            {P00, P00 + Pu00 / 3, P10 - Pu10 / 3, P10},
            {P00 + Pv00 / 3, P00 + Pu00 / 3 + Pv00 / 3 + W00 / 9, P10 - Pu10 / 3 + Pv10 / 3 - W10 / 9, P10 + Pv10 / 3},
            {P01 - Pv01 / 3, P01 + Pu01 / 3 - Pv01 / 3 - W01 / 9, P11 - Pu11 / 3 - Pv11 / 3 + W11 / 9, P11 - Pv11 / 3},
            {P01, P01 + Pu01 / 3, P11 - Pu11 / 3, P11}};
        for (int jj = 0; jj < 4; ++jj)
          for (int ii = 0; ii < 4; ++ii) {
            const size_t at =
                static_cast<size_t>(3 * r + jj) * static_cast<size_t>(NU) + static_cast<size_t>(3 * i + ii);
            // Neighbouring patches both write the poles of their common border. Those depend only
            // on the border's corners and the tangents along it, so the two writes agree.
            net[3 * at + static_cast<size_t>(c)] = q[jj][ii];
          }
      }
    }
  auto knots = [](int patches) {
    std::vector<double> k(4, 0.0);
    // Triple inner knots make each patch its own Bezier span, one unit long like its unit square.
    // Two patches give 0 four times, 1 three times and 2 four times, 11 knots for 7 poles.
    for (int j = 1; j < patches; ++j) k.insert(k.end(), 3, static_cast<double>(j));
    k.insert(k.end(), 4, static_cast<double>(patches));
    return k;
  };
  const std::vector<double> uk = knots(a - 1), vk = knots(b - 1);
  std::vector<int32_t> work(static_cast<size_t>(facerefit::SplineSurfaceDblMaxWords(NU, NV, 4, 4, 0)) + 16, 0);
  if (facerefit::SPLINE_SURFACE_BUILD_DBL(frame, NU, NV, 4, 4, 0, nullptr, net.data(), NU + 4, uk.data(), NV + 4,
                                          vk.data(), work.data()) != 0)
    return 3;
  // The work array is sized for the largest case, so only the length recorded in the built blob is
  // copied.
  std::memcpy(out, work.data(), 4 * static_cast<size_t>(work[GEOM_BLOB_LENGTH]));
  return 0;
}
