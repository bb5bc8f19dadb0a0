/*
 * Turns the blob of a B-spline curve or surface into homogeneous Bezier nets, one for each stretch
 * between distinct knots, and finds boxes, points and halves of such nets. Both builders take the
 * same path: check the form, read the knots, split the range, place and weight the control points,
 * then blossom each stretch. A finished net is compared with the blob evaluator at three inner
 * points; one miss fails a whole curve, while a patch is kept and marked inexact. The fixed
 * buffers hold kNetMaxOrder points, so the point and halving functions rely on their caller for a
 * degree below that.
 */
#include "sgm/intersect/beziernets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geocurvespline.h"
#include "geom/eval/geosurface.h"

namespace sgmix {

namespace {

// Copies the bits of word k into a float and widens it, which is exact. A pointer cast instead of
// memcpy would break the aliasing rules.
double word(const int32_t* w, long long k) {
  float f = 0.0f;
  std::memcpy(&f, w + k, sizeof f);
  return f;
}

// The net over [ka, kb] of the span t(i) <= T < t(i + 1) (0-based knots,
// t(i) < t(i + 1)) of degree p whose control points i - p .. i are d (p + 1
// homogeneous points): point j is the blossom at p - j arguments ka and j
// arguments kb, by de Boor's algorithm with one argument a level.
void blossomNet(const double* t, int i, int p, const double* d0, double ka, double kb, double* net) {
  double d[4 * kNetMaxOrder];
  for (int j = 0; j <= p; ++j) {
    // The levels below overwrite d, so each net point starts again from the control points.
    std::copy(d0, d0 + 4 * (p + 1), d);
    for (int r = 1; r <= p; ++r) {
      // The first p - j levels use ka and the rest kb. With p = 3 and j = 1, levels 1 and 2 take
      // ka and level 3 takes kb.
      const double x = r - 1 < p - j ? ka : kb;
      // k runs downwards so that d[k - 1] still holds the level before when it is read.
      for (int k = p; k >= r; --k) {
        // With r <= k <= p, lo is at most t(i) and hi at least t(i + 1), so the divisor is
        // positive whenever the span itself is not empty. The arguments ka and kb play no part in
        // it and may come in either order.
        const double lo = t[i - p + k], hi = t[i + k + 1 - r];
        const double al = (x - lo) / (hi - lo);
        for (int c = 0; c < 4; ++c) d[4 * k + c] = (1.0 - al) * d[4 * (k - 1) + c] + al * d[4 * k + c];
      }
    }
    std::copy(d + 4 * p, d + 4 * p + 4, net + 4 * j);
  }
}

// The stretches of [0, 1] between the distinct knots strictly inside the
// range [r0, r1] (r0 < r1), each with its span: the largest i in [p, n - 1]
// with t(i) < t(i + 1) and t(i) at most the stretch's start.
struct Stretch {
  double a, b;  // in the range's fraction
  int span;
};

// Appends the stretches in rising order. An empty range, a NaN bound or a range beyond t(p) ..
// t(n) gives false. Knots 0 0 0 1 1 2 2 2 with p = 2, n = 5 and range 0.5 to 2 give the fractions
// 0 to 1/3 in span 2 and 1/3 to 1 in span 4.
bool stretchesOf(const std::vector<double>& t, int n, int p, double r0, double r1, std::vector<Stretch>* out) {
  if (!(r1 > r0) || r0 < t[static_cast<size_t>(p)] || r1 > t[static_cast<size_t>(n)]) return false;
  std::vector<double> cuts = {r0};
  for (int k = p + 1; k < n; ++k) {
    const double x = t[static_cast<size_t>(k)];
    // Comparing with the last cut skips knots at or before r0 and takes a repeated knot once, so
    // no stretch has zero length.
    if (x > cuts.back() && x < r1) cuts.push_back(x);
  }
  cuts.push_back(r1);
  for (size_t s = 0; s + 1 < cuts.size(); ++s) {
    // The middle is looked up because the ends may be knots, where the span would be ambiguous.
    // Searching just the first n knots keeps the span at n - 1 or less.
    const double mid = 0.5 * (cuts[s] + cuts[s + 1]);
    const int span = static_cast<int>(std::upper_bound(t.begin(), t.begin() + n, mid) - t.begin()) - 1;
    if (span < p || !(t[static_cast<size_t>(span)] <= mid && mid < t[static_cast<size_t>(span) + 1])) return false;
    out->push_back({(cuts[s] - r0) / (r1 - r0), (cuts[s + 1] - r0) / (r1 - r0), span});
  }
  return true;
}

// Knots read as doubles, in order.
bool knotsOf(const int32_t* w, int count, std::vector<double>* t) {
  t->resize(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    (*t)[static_cast<size_t>(j)] = word(w, j);
    // Equal neighbours are allowed, as multiple knots are normal; a falling or non-finite knot is
    // refused.
    if (!std::isfinite((*t)[static_cast<size_t>(j)]) || (j > 0 && (*t)[static_cast<size_t>(j)] < (*t)[j - 1]))
      return false;
  }
  return true;
}

// The placement of a blob (identity when word 3 is 0).
void placementOf(const int32_t* blob, double* m) {
  const double id[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  std::copy(id, id + 12, m);
  if (blob[3] != 0)
    for (int j = 0; j < 12; ++j) m[j] = word(blob, 6 + j);
}

// Homogeneous control point: weight w, point x placed by m.
bool homogeneous(const double* m, double w, const double* x, double* h) {
  // Written as a negated test so that a NaN weight fails too. Positive weights are what keeps a
  // piece inside the hull of its net points.
  if (!(w > 0.0) || !std::isfinite(w)) return false;
  for (int q = 0; q < 3; ++q) {
    const double y = m[4 * q] * x[0] + m[4 * q + 1] * x[1] + m[4 * q + 2] * x[2] + m[4 * q + 3];
    if (!std::isfinite(y)) return false;
    h[q] = w * y;
  }
  h[3] = w;
  return true;
}

// Compares within 1e-9 times one plus the coordinate sizes of a: for (3, 4, 0) that is 8e-9. The
// negated test makes a NaN count as not close.
bool close(const double* a, const double* b) {
  double size = 1.0;
  for (int c = 0; c < 3; ++c) size += std::fabs(a[c]);
  for (int c = 0; c < 3; ++c)
    if (!(std::fabs(a[c] - b[c]) <= 1e-9 * size)) return false;
  return true;
}

}  // namespace

// Divides each point by its weight before comparing. The first point sets both corners, so lo and
// hi need no start values; after false they may be partly written, and a count of 0 leaves them
// untouched.
bool netBox(const double* net, int count, double* lo, double* hi) {
  for (int k = 0; k < count; ++k) {
    const double* h = net + 4 * k;
    if (!(h[3] > 0.0)) return false;
    for (int c = 0; c < 3; ++c) {
      const double x = h[c] / h[3];
      if (!std::isfinite(x)) return false;
      lo[c] = k == 0 ? x : std::min(lo[c], x);
      hi[c] = k == 0 ? x : std::max(hi[c], x);
    }
  }
  return count > 0;
}

// Interpolates all four homogeneous components and divides by the weight once at the end, which
// gives the rational point. k runs upwards here, so d[k + 1] is still from the level before.
bool curveNetPoint(const double* net, int p, double s, double* out) {
  double d[4 * kNetMaxOrder];
  std::copy(net, net + 4 * (p + 1), d);
  for (int r = 1; r <= p; ++r)
    for (int k = 0; k <= p - r; ++k)
      for (int c = 0; c < 4; ++c) d[4 * k + c] = (1.0 - s) * d[4 * k + c] + s * d[4 * (k + 1) + c];
  if (!(d[3] > 0.0)) return false;
  for (int c = 0; c < 3; ++c) out[c] = d[c] / d[3];
  return true;
}

bool patchNetPoint(const double* net, int pu, int pv, double s, double t, double* out) {
  // Each row along u at s, then the column of those points at t.
  double col[4 * kNetMaxOrder];
  // The row points stay homogeneous in col, so the weights also blend correctly along v; the
  // single division happens in curveNetPoint.
  for (int j = 0; j <= pv; ++j) {
    double d[4 * kNetMaxOrder];
    std::copy(net + 4 * (pu + 1) * j, net + 4 * (pu + 1) * (j + 1), d);
    for (int r = 1; r <= pu; ++r)
      for (int k = 0; k <= pu - r; ++k)
        for (int c = 0; c < 4; ++c) d[4 * k + c] = (1.0 - s) * d[4 * k + c] + s * d[4 * (k + 1) + c];
    std::copy(d, d + 4, col + 4 * j);
  }
  return curveNetPoint(col, pv, t, out);
}

// Works on a copy, so one of the outputs may be the input net itself. In one coordinate with equal
// weights, the points 0, 2, 0 give 0, 1, 1 on the left and 1, 1, 0 on the right.
void halveCurveNet(const double* net, int p, double* left, double* right) {
  double d[4 * kNetMaxOrder];
  std::copy(net, net + 4 * (p + 1), d);
  for (int c = 0; c < 4; ++c) left[c] = d[c], right[4 * p + c] = d[4 * p + c];
  for (int k = 1; k <= p; ++k) {
    for (int i = 0; i <= p - k; ++i)
      for (int c = 0; c < 4; ++c) d[4 * i + c] = 0.5 * (d[4 * i + c] + d[4 * (i + 1) + c]);
    // After level k the first entry is point k of the left half and entry p - k is that point of
    // the right half. At k = p both are the same value, so the halves meet exactly.
    for (int c = 0; c < 4; ++c) left[4 * k + c] = d[c], right[4 * (p - k) + c] = d[4 * (p - k) + c];
  }
}

void halvePatchNet(const double* net, int pu, int pv, bool alongU, double* first, double* second) {
  const int nu = pu + 1;
  double line[4 * kNetMaxOrder], l[4 * kNetMaxOrder], r[4 * kNetMaxOrder];
  if (alongU) {
    for (int j = 0; j <= pv; ++j) {
      halveCurveNet(net + 4 * nu * j, pu, first + 4 * nu * j, second + 4 * nu * j);
    }
    return;
  }
  // Points along v lie nu apart, so each column is gathered into line, halved and scattered back.
  for (int i = 0; i <= pu; ++i) {
    for (int j = 0; j <= pv; ++j) std::copy(net + 4 * (i + nu * j), net + 4 * (i + nu * j) + 4, line + 4 * j);
    halveCurveNet(line, pv, l, r);
    for (int j = 0; j <= pv; ++j) {
      std::copy(l + 4 * j, l + 4 * j + 4, first + 4 * (i + nu * j));
      std::copy(r + 4 * j, r + 4 * j + 4, second + 4 * (i + nu * j));
    }
  }
}

// ok is set last, so each early return reports failure. Nets of earlier stretches can remain in
// the result then, so ok must be read before the vectors.
CurveNets curveNetsOf(const int32_t* blob) {
  CurveNets out;
  if (blob[0] != SGM_CURVE_FORM_NURBS || blob[1] < SGM_CURVE_HEADER_LENGTH || !SgmCurveFormDataFits(blob) ||
      !SgmCurveRealsFinite(blob))
    return out;
  // Word 5 is a position counted from 1, hence the - 1.
  const int32_t* data = blob + blob[5] - 1;
  const long long n = data[0], k = data[1], e = data[3] == 1 ? 1 : 0;
  // The points are read as three coordinates each, so data[2] must be 3. The limit on n keeps n +
  // k within an int for knotsOf.
  if (data[2] != 3 || k < 1 || k > kNetMaxOrder || n < k || n > (1 << 24)) return out;
  const int p = static_cast<int>(k - 1);
  std::vector<double> t;
  if (!knotsOf(data + 4, static_cast<int>(n + k), &t)) return out;
  const double r0 = word(blob, 18), r1 = word(blob, 19);
  const bool reversed = blob[4] != 0;
  std::vector<Stretch> st;
  if (!stretchesOf(t, static_cast<int>(n), p, r0, r1, &st)) return out;
  double m[12];
  placementOf(blob, m);
  std::vector<double> ctrl(static_cast<size_t>(4 * n));
  const int32_t* weights = data + 4 + n + k;
  // The weights are stored just when e is 1; otherwise the points follow the knots directly and
  // each weight is 1.
  const int32_t* points = weights + e * n;
  for (long long j = 0; j < n; ++j) {
    const double x[3] = {word(points, 3 * j), word(points, 3 * j + 1), word(points, 3 * j + 2)};
    if (!homogeneous(m, e != 0 ? word(weights, j) : 1.0, x, &ctrl[static_cast<size_t>(4 * j)])) return out;
  }
  out.degree = p;
  const size_t stride = static_cast<size_t>(4 * (p + 1));
  for (size_t q = 0; q < st.size(); ++q) {
    // A reversed curve takes the stretches from the last to the first, so the nets still come out
    // in rising t.
    const Stretch& s = reversed ? st[st.size() - 1 - q] : st[q];
    // The stretch of the blob's t: t runs from r1 down when reversed.
    const double ta = reversed ? 1.0 - s.b : s.a, tb = reversed ? 1.0 - s.a : s.b;
    // Reversed, ka is above kb and the net runs backwards over the knots. For range 0 to 4 with a
    // knot at 1, the first reversed stretch has ta = 0 and tb = 0.75, hence ka = 4 and kb = 1.
    const double ka = reversed ? r1 + ta * (r0 - r1) : r0 + ta * (r1 - r0);
    const double kb = reversed ? r1 + tb * (r0 - r1) : r0 + tb * (r1 - r0);
    out.ta.push_back(ta), out.tb.push_back(tb);
    out.nets.resize(out.nets.size() + stride);
    double* net = out.nets.data() + out.nets.size() - stride;
    blossomNet(t.data(), s.span, p, &ctrl[static_cast<size_t>(4 * (s.span - p))], ka, kb, net);
    for (double f : {0.25, 0.5, 0.75}) {
      double r[12] = {}, x[3];
      int status = 0;
      CrvevlDbl(blob, ta + f * (tb - ta), 0, r, &status);
      // Evaluator status 1, a weight that is not positive or a mismatch gives up the whole curve.
      if (status == 1 || !curveNetPoint(net, p, f, x) || !close(r, x)) return out;
    }
  }
  // A successful split yields at least one stretch, so front and back exist here.
  out.ta.front() = 0.0, out.tb.back() = 1.0;
  out.ok = true;
  return out;
}

SurfaceNets surfaceNetsOf(const int32_t* blob) {
  SurfaceNets out;
  // The range test on word 4 also guards the lookup in kSource below.
  if (blob[0] != SGM_SURFACE_FORM_BSPLINE || blob[1] < SGM_SURFACE_HEADER_LENGTH || blob[4] < 0 || blob[4] > 7 ||
      !SgmSurfaceFormDataFits(blob) || !SgmSurfaceRealsFinite(blob))
    return out;
  const int32_t* data = blob + blob[5] - 1;
  const long long a = data[0], b = data[1], d = data[2], c = data[3], e = data[4] == 1 ? 1 : 0;
  if (d < 1 || c < 1 || d > kNetMaxOrder || c > kNetMaxOrder || a < d || b < c || a * b > (1 << 24)) return out;
  const int ps = static_cast<int>(d - 1), pt = static_cast<int>(c - 1);
  std::vector<double> sk, tk;
  // The t knots follow directly after the a + d knots of s.
  if (!knotsOf(data + 5, static_cast<int>(a + d), &sk) || !knotsOf(data + 5 + a + d, static_cast<int>(b + c), &tk))
    return out;
  std::vector<Stretch> ss, ts;
  if (!stretchesOf(sk, static_cast<int>(a), ps, word(blob, 18), word(blob, 19), &ss) ||
      !stretchesOf(tk, static_cast<int>(b), pt, word(blob, 20), word(blob, 21), &ts))
    return out;
  const double sr0 = word(blob, 18), sr1 = word(blob, 19), tr0 = word(blob, 20), tr1 = word(blob, 21);
  double m[12];
  placementOf(blob, m);
  const int32_t* weights = data + 5 + a + d + b + c;
  const int32_t* points = weights + e * a * b;
  std::vector<double> ctrl(static_cast<size_t>(4 * a * b));
  for (long long j = 0; j < a * b; ++j) {
    const double x[3] = {word(points, 3 * j), word(points, 3 * j + 1), word(points, 3 * j + 2)};
    if (!homogeneous(m, e != 0 ? word(weights, j) : 1.0, x, &ctrl[static_cast<size_t>(4 * j)])) return out;
  }
  // Where the blob's u and v send the evaluator's s and t (0 u, 1 v, -1
  // 1 - u, -2 1 - v).
  static const int kSource[8][2] = {{0, 1}, {1, 0}, {0, -2}, {1, -1}, {-1, -2}, {-2, -1}, {-2, 0}, {-1, 1}};
  // For word 4 equal to 3 the row is {1, -1}: s is v and t is 1 - u. Then sFromU is false, revT is
  // true, and the degrees pu and pv are those of t and s.
  const int srcS = kSource[blob[4]][0], srcT = kSource[blob[4]][1];
  const bool sFromU = srcS == 0 || srcS == -1, revS = srcS < 0, revT = srcT < 0;
  out.pu = sFromU ? ps : pt, out.pv = sFromU ? pt : ps;
  const int nu = out.pu + 1;
  const size_t stride = static_cast<size_t>(4 * (ps + 1) * (pt + 1));
  // The nets along s of every row of control points, for each stretch of s.
  std::vector<double> rows(ss.size() * static_cast<size_t>(b) * 4 * (ps + 1));
  double line[4 * kNetMaxOrder];
  // The first half of the tensor product: each of the b control rows is blossomed along s once per
  // s stretch, and all t stretches reuse the result. Control points run fastest along s, so row j
  // starts at a * j.
  for (size_t q = 0; q < ss.size(); ++q) {
    const Stretch& s = ss[q];
    for (long long j = 0; j < b; ++j) {
      for (int i = 0; i <= ps; ++i)
        std::copy(&ctrl[static_cast<size_t>(4 * ((s.span - ps + i) + a * j))],
                  &ctrl[static_cast<size_t>(4 * ((s.span - ps + i) + a * j))] + 4, line + 4 * i);
      blossomNet(sk.data(), s.span, ps, line, sr0 + s.a * (sr1 - sr0), sr0 + s.b * (sr1 - sr0),
                 &rows[(q * static_cast<size_t>(b) + static_cast<size_t>(j)) * 4 * (ps + 1)]);
    }
  }
  std::vector<double> st(stride);
  double col[4 * kNetMaxOrder], net[4 * kNetMaxOrder];
  for (size_t r = 0; r < ts.size(); ++r)
    for (size_t q = 0; q < ss.size(); ++q) {
      const Stretch &s = ss[q], &t = ts[r];
      // st holds the patch's net along s (index i) and t (index l).
      for (int i = 0; i <= ps; ++i) {
        // Of the b rows, just the pt + 1 that act on this t span enter the column.
        for (int l = 0; l <= pt; ++l) {
          const double* h = &rows[(q * static_cast<size_t>(b) + static_cast<size_t>(t.span - pt + l)) * 4 * (ps + 1) +
                                  static_cast<size_t>(4 * i)];
          std::copy(h, h + 4, col + 4 * l);
        }
        blossomNet(tk.data(), t.span, pt, col, tr0 + t.a * (tr1 - tr0), tr0 + t.b * (tr1 - tr0), net);
        for (int l = 0; l <= pt; ++l)
          std::copy(net + 4 * l, net + 4 * l + 4, &st[static_cast<size_t>(4 * (i + (ps + 1) * l))]);
      }
      // The patch in the blob's (u, v), its net turned to run along them.
      const double s0 = revS ? 1.0 - s.b : s.a, s1 = revS ? 1.0 - s.a : s.b;
      // A reversed direction mirrors the rectangle, so 0.2 to 0.5 becomes 0.5 to 0.8. The net
      // index is mirrored to match below; changing one without the other would break the patch.
      const double t0 = revT ? 1.0 - t.b : t.a, t1 = revT ? 1.0 - t.a : t.b;
      out.ua.push_back(sFromU ? s0 : t0), out.ub.push_back(sFromU ? s1 : t1);
      out.va.push_back(sFromU ? t0 : s0), out.vb.push_back(sFromU ? t1 : s1);
      out.nets.resize(out.nets.size() + stride);
      double* to = out.nets.data() + out.nets.size() - stride;
      for (int j = 0; j <= out.pv; ++j)
        for (int i = 0; i <= out.pu; ++i) {
          const int is = sFromU ? i : j, it = sFromU ? j : i;
          // Maps net point (i, j) along u and v to its place in st. With s = v and t = 1 - u it
          // reads index j along s and pt - i along t.
          const int from = (revS ? ps - is : is) + (ps + 1) * (revT ? pt - it : it);
          std::copy(&st[static_cast<size_t>(4 * from)], &st[static_cast<size_t>(4 * from)] + 4, to + 4 * (i + nu * j));
        }
      // Checked against the evaluator inside the patch.
      bool exact = true;
      const size_t k = out.ua.size() - 1;
      // The first two pairs differ when u and v are exchanged, so a net turned the wrong way
      // generally fails the comparison.
      for (const auto& f : {std::pair{0.25, 0.5}, std::pair{0.5, 0.25}, std::pair{0.75, 0.75}}) {
        double r[SGM_SURFACE_RESULT_DOUBLES] = {}, x[3];
        int status = 0;
        SrfevlDbl(blob, out.ua[k] + f.first * (out.ub[k] - out.ua[k]), out.va[k] + f.second * (out.vb[k] - out.va[k]),
                  0, r, &status);
        exact = exact && status != 1 && patchNetPoint(to, out.pu, out.pv, f.first, f.second, x) && close(r, x);
      }
      // An inexact patch keeps its place so that all the vectors stay in step, and ok still
      // becomes true. Callers must look at exact for each patch.
      out.exact.push_back(exact ? 1 : 0);
    }
  out.ok = true;
  return out;
}

}  // namespace sgmix
