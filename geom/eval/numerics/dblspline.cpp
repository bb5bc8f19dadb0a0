#include "geom/eval/numerics/dblspline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "geom/math/blobheader.h"
#include "geom/math/geovecdbl.h"

namespace facerefit {
namespace {

constexpr int FORM_SPLINE_SURFACE = 1001;
constexpr int HEADER = 28;
constexpr int TAG_WORD = 27;
constexpr int FIXED_DATA = 13;
constexpr char TAG[4] = {'D', 'b', 'l', ' '};
constexpr double BREAK_MERGE = 0.00001;
constexpr double COINCIDENT = 0.0001;
constexpr double NORMAL_MIN = 0.00005;
constexpr double NUDGE = 0.0001;
constexpr double BASIS_ZERO = 1e-6;

// Span tables of KNOT_PATTERN per direction: the first and last knot index
// of each group.
struct SpanTable {
  std::vector<std::pair<int, int>> groups;
  bool valid = false;
};
SpanTable g_tables[2];

int pad() { return (HEADER + FIXED_DATA) % 2; }

int doubleCount(int nu, int nv, int ku, int kv, int rational, int nbu, int nbv) {
  return nbu + nbv + nu + ku + nv + kv + (rational == 1 ? nu * nv : 0) + 3 * nu * nv;
}

void scaleToUnit(double* x, int n) {
  if (n < 1) return;
  const double first = x[0], span = x[n - 1] - x[0];
  for (int i = 0; i < n; ++i) x[i] = span != 0.0 ? (x[i] - first) / span : 0.0;
}

int breaksFromKnots(const double* knots, int count, double* breaks, int* nBreaks) {
  int m = 0;
  breaks[m++] = knots[0];
  for (int i = 1; i < count; ++i)
    if (std::fabs(knots[i] - breaks[m - 1]) > BREAK_MERGE) breaks[m++] = knots[i];
  if (breaks[m - 1] != knots[count - 1]) breaks[m++] = knots[count - 1];
  *nBreaks = m;
  return 0;
}

// The Bezier span walk: group sizes into sizes; false when the points do
// not end a span on the last point or the walk needs too many groups.
bool walkSpans(const double* p, int n, int k, bool joinCoincident, std::vector<int>& sizes) {
  const int t = k - 1;
  sizes.assign(1, k);
  int start = 0;
  for (;;) {
    const int end = start + t;
    if (end + 1 >= n) {
      if (end != n - 1) return false;
      break;
    }
    if (static_cast<int>(sizes.size()) >= KNOT_PATTERN_MAX_GROUPS) return false;
    if (joinCoincident && SgmPointDistance(p + 3 * end, p + 3 * (end + 1)) < COINCIDENT) {
      start = end + 1;
      sizes.push_back(k);
    } else {
      start = end;
      sizes.push_back(k - 1);
    }
  }
  sizes.push_back(k);
  return true;
}

int patternPass1(int dir, const double* points, int n, int k, double* knots, double* breaks, int* nBreaks) {
  std::vector<int> sizes;
  if (n < k || k < 2 || !walkSpans(points, n, k, true, sizes)) {
    if (n < k || k < 2 || !walkSpans(points, n, k, false, sizes)) {
      std::printf("%s\n", "ERROR 3 -- CANNOT SOLVE KNOT PATTERN");
      return 3;
    }
  }
  const int m = static_cast<int>(sizes.size()) - 1;
  SpanTable& table = g_tables[dir - 1];
  table.groups.clear();
  int at = 0;
  for (int j = 0; j <= m; ++j) {
    table.groups.emplace_back(at, at + sizes[j] - 1);
    for (int q = 0; q < sizes[j]; ++q) knots[at++] = static_cast<double>(j) / m;
  }
  table.valid = true;
  for (int j = 0; j <= m; ++j) breaks[j] = static_cast<double>(j) / m;
  *nBreaks = m + 1;
  return 0;
}

int patternPass2(int dir, double* knots, double* breaks, const int* nBreaks) {
  const SpanTable& table = g_tables[dir - 1];
  if (!table.valid || *nBreaks != static_cast<int>(table.groups.size())) return 4;
  const int nk = table.groups.back().second + 1;
  scaleToUnit(breaks, *nBreaks);
  scaleToUnit(knots, nk);
  for (size_t j = 0; j < table.groups.size(); ++j) {
    const auto [first, last] = table.groups[j];
    const double lastKnot = knots[last];
    const double f = std::fabs(lastKnot) <= BREAK_MERGE ? 0.0 : breaks[j] / lastKnot;
    for (int i = first; i <= last; ++i) knots[i] *= f;
  }
  return 0;
}

// Doubles held either in a double array or in blob words that need not be
// 8-byte aligned.
struct DblArray {
  const double* d = nullptr;
  const int32_t* w = nullptr;
  double operator[](int i) const {
    if (d) return d[i];
    double x;
    std::memcpy(&x, w + 2 * i, sizeof x);
    return x;
  }
  DblArray operator+(int n) const { return d ? DblArray{d + n, nullptr} : DblArray{nullptr, w + 2 * n}; }
  explicit operator bool() const { return d || w; }
};

// Values and derivatives (up to d, at most 2) of the k basis functions
// active on span end index i (functions i - k ... i - 1) at x.
void basis(DblArray knots, int k, int i, double x, int d, double out[3][DBL_SPLINE_MAX_ORDER]) {
  // The knots the recurrence reads: i - k ... i + k - 1, shifted so that
  // T(g) is knot g.
  double window[2 * DBL_SPLINE_MAX_ORDER];
  for (int q = 0; q < 2 * k; ++q) window[q] = knots[i - k + q];
  auto T = [&window, i, k](int g) { return window[g - (i - k)]; };
  // N[q][r]: order q + 1 value of function i - k + r.
  double N[DBL_SPLINE_MAX_ORDER][DBL_SPLINE_MAX_ORDER + 1];
  double D1[DBL_SPLINE_MAX_ORDER][DBL_SPLINE_MAX_ORDER + 1];
  double D2[DBL_SPLINE_MAX_ORDER][DBL_SPLINE_MAX_ORDER + 1];
  for (int q = 0; q < k; ++q) {
    std::fill(N[q], N[q] + k + 1, 0.0);
    std::fill(D1[q], D1[q] + k + 1, 0.0);
    std::fill(D2[q], D2[q] + k + 1, 0.0);
  }
  const int base = i - k;
  N[0][k - 1] = 1.0;
  for (int q = 2; q <= k; ++q) {
    for (int r = k - q; r < k; ++r) {
      const int g = base + r;
      double v = 0.0, d1 = 0.0, d2 = 0.0;
      const double a = T(g + q - 1) - T(g), b = T(g + q) - T(g + 1);
      if (a != 0.0) {
        v += (x - T(g)) / a * N[q - 2][r];
        d1 += N[q - 2][r] / a;
        d2 += D1[q - 2][r] / a;
      }
      if (b != 0.0) {
        v += (T(g + q) - x) / b * N[q - 2][r + 1];
        d1 -= N[q - 2][r + 1] / b;
        d2 -= D1[q - 2][r + 1] / b;
      }
      N[q - 1][r] = v;
      D1[q - 1][r] = (q - 1) * d1;
      D2[q - 1][r] = (q - 1) * d2;
    }
  }
  for (int r = 0; r < k; ++r) {
    const double v = N[k - 1][r];
    out[0][r] = std::fabs(v) < BASIS_ZERO ? 0.0 : v;
    out[1][r] = d >= 1 ? D1[k - 1][r] : 0.0;
    out[2][r] = d >= 2 ? D2[k - 1][r] : 0.0;
  }
}

struct Layout {
  int nu, nv, ku, kv, rational, nbu, nbv;
  DblArray uk, vk, w, p;
};

// The counts and the places of the arrays of a blob.
bool readLayout(const int32_t* blob, Layout& L) {
  if (!blob || blob[GEOM_BLOB_FORM] != FORM_SPLINE_SURFACE || std::memcmp(blob + TAG_WORD, TAG, 4) != 0) return false;
  const int32_t* d = blob + HEADER;
  L = {d[0], d[1], d[2], d[3], d[4] == 1 ? 1 : 0, d[5], d[6], {}, {}, {}, {}};
  if (L.nu < 2 || L.nv < 2 || L.ku < 2 || L.kv < 2 || L.ku > L.nu || L.kv > L.nv || L.ku > DBL_SPLINE_MAX_ORDER ||
      L.kv > DBL_SPLINE_MAX_ORDER || L.nbu < 2 || L.nbv < 2 || L.nbu > L.nu + L.ku || L.nbv > L.nv + L.kv)
    return false;
  const int nd = doubleCount(L.nu, L.nv, L.ku, L.kv, L.rational, L.nbu, L.nbv);
  if (blob[GEOM_BLOB_LENGTH] < HEADER + FIXED_DATA + d[10] + 2 * nd) return false;
  DblArray x{nullptr, d + FIXED_DATA + d[10]};
  L.uk = x + (L.nbu + L.nbv);
  L.vk = L.uk + (L.nu + L.ku);
  x = L.vk + (L.nv + L.kv);
  if (L.rational) {
    L.w = x;
    x = x + L.nu * L.nv;
  }
  L.p = x;
  return true;
}

void writeBlock(int32_t* blob, int nu, int nv, int ku, int kv, int rational, const std::vector<double>& ub,
                const std::vector<double>& vb, const std::vector<double>& uk, const std::vector<double>& vk,
                const double* weights, const double* points) {
  int32_t* d = blob + HEADER;
  const int pd = pad();
  std::fill(d, d + FIXED_DATA + pd, 0);
  d[0] = nu;
  d[1] = nv;
  d[2] = ku;
  d[3] = kv;
  d[4] = rational == 1 ? 1 : 0;
  d[5] = static_cast<int32_t>(ub.size());
  d[6] = static_cast<int32_t>(vb.size());
  d[10] = pd;
  std::vector<double> all;
  all.reserve(ub.size() + vb.size() + uk.size() + vk.size() + 4 * static_cast<size_t>(nu * nv));
  all.insert(all.end(), ub.begin(), ub.end());
  all.insert(all.end(), vb.begin(), vb.end());
  all.insert(all.end(), uk.begin(), uk.end());
  all.insert(all.end(), vk.begin(), vk.end());
  if (rational == 1) all.insert(all.end(), weights, weights + nu * nv);
  all.insert(all.end(), points, points + 3 * nu * nv);
  std::memcpy(d + FIXED_DATA + pd, all.data(), sizeof(double) * all.size());
  blob[GEOM_BLOB_LENGTH] = static_cast<int32_t>(HEADER + FIXED_DATA + pd + 2 * all.size());
}

struct Direction {
  int n = 0, k = 0, given = 0;
  const double* givenKnots = nullptr;
  std::vector<double> knots, breaks;
};

int makeKnots(int dir, Direction& D, const std::vector<double>& row) {
  D.knots.assign(static_cast<size_t>(D.n + D.k), 0.0);
  D.breaks.assign(static_cast<size_t>(D.n + D.k), 0.0);
  int nb = 0;
  if (D.given >= D.n + D.k) {
    std::copy(D.givenKnots, D.givenKnots + D.n + D.k, D.knots.begin());
    const int given = D.n + D.k;
    const int st = KNOT_PATTERN(dir, 1, row.data(), D.n, D.k, D.knots.data(), given, D.breaks.data(), &nb);
    if (st != 0) return st;
  } else if (D.n < 3) {
    D.k = 2;
    D.knots = {0.0, 0.0, 1.0, 1.0};
    D.breaks = {0.0, 1.0};
    return 0;
  } else {
    const int st = KNOT_PATTERN(dir, 1, row.data(), D.n, D.k, D.knots.data(), 0, D.breaks.data(), &nb);
    if (st != 0) return st;
  }
  D.breaks.resize(static_cast<size_t>(nb));
  return 0;
}

double polygonLength(const double* p, int n, int stride) {
  double len = 0.0;
  for (int i = 1; i < n; ++i) len += SgmPointDistance(p + 3 * stride * (i - 1), p + 3 * stride * i);
  return len;
}

int evalTensor(int nu, int nv, int ku, int kv, DblArray U, DblArray V, DblArray weights, DblArray P, double u, double v,
               int order, double* out) {
  const int d = std::clamp(order, 0, 2);
  // Knots are non-decreasing: the first i in [ku, nu) with u < U(i) (else
  // nu), and the first j in [kv, nv) with v <= V(j) (else nv).
  int lo = ku, hi = nu;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (u < U[mid])
      hi = mid;
    else
      lo = mid + 1;
  }
  const int i = lo;
  lo = kv, hi = nv;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (v <= V[mid])
      hi = mid;
    else
      lo = mid + 1;
  }
  const int j = lo;
  double bu[3][DBL_SPLINE_MAX_ORDER], bv[3][DBL_SPLINE_MAX_ORDER];
  basis(U, ku, i, u, d, bu);
  basis(V, kv, j, v, d, bv);
  // Sums per derivative pair (du, dv): 0 (0,0), 1 (1,0), 2 (0,1), 3 (2,0),
  // 4 (0,2), 5 (1,1); four components (x, y, z, w).
  static constexpr int DU[6] = {0, 1, 0, 2, 0, 1}, DV[6] = {0, 0, 1, 0, 2, 1};
  const int pairs = order <= 0 ? 1 : order == 1 ? 3 : order == 2 ? 5 : 6;
  double A[6][4] = {};
  for (int b = 0; b < kv; ++b) {
    const int row = j - kv + b;
    for (int a = 0; a < ku; ++a) {
      const int col = i - ku + a;
      const int at = row * nu + col;
      const double p[3] = {P[3 * at], P[3 * at + 1], P[3 * at + 2]};
      const double w = weights ? weights[at] : 1.0;
      for (int q = 0; q < pairs; ++q) {
        const double f = bu[DU[q]][a] * bv[DV[q]][b] * w;
        A[q][0] += f * p[0];
        A[q][1] += f * p[1];
        A[q][2] += f * p[2];
        A[q][3] += f;
      }
    }
  }
  std::fill(out, out + 21, 0.0);
  static constexpr int SLOT[6] = {0, 2, 3, 4, 5, 6};
  if (!weights) {
    for (int q = 0; q < pairs; ++q) std::copy(A[q], A[q] + 3, out + 3 * SLOT[q]);
    return 0;
  }
  const double w = A[0][3];
  if (w == 0.0) return 1;
  for (int c = 0; c < 3; ++c) {
    const double S = A[0][c] / w;
    out[c] = S;
    if (pairs < 3) continue;
    const double Su = (A[1][c] - S * A[1][3]) / w, Sv = (A[2][c] - S * A[2][3]) / w;
    out[6 + c] = Su;
    out[9 + c] = Sv;
    if (pairs < 5) continue;
    out[12 + c] = (A[3][c] - 2 * Su * A[1][3] - S * A[3][3]) / w;
    out[15 + c] = (A[4][c] - 2 * Sv * A[2][3] - S * A[4][3]) / w;
    if (pairs < 6) continue;
    out[18 + c] = (A[5][c] - Su * A[2][3] - Sv * A[1][3] - S * A[5][3]) / w;
  }
  return 0;
}

void evalOnce(const Layout& L, const int32_t* blob, double u, double v, int order, double* out, int* status) {
  if (evalTensor(L.nu, L.nv, L.ku, L.kv, L.uk, L.vk, L.w, L.p, u, v, order, out) != 0) {
    *status = 1;
    return;
  }
  *status = 0;
  if (blob[GEOM_BLOB_TRANSFORM] != 0) {
    float m[12];
    GeomBlobGetReals(blob, GEOM_BLOB_MATRIX, m, 12);
    auto map = [&](double* x, bool affine) {
      double y[3];
      for (int r = 0; r < 3; ++r)
        y[r] = m[4 * r] * x[0] + m[4 * r + 1] * x[1] + m[4 * r + 2] * x[2] + (affine ? m[4 * r + 3] : 0.0);
      std::copy(y, y + 3, x);
    };
    map(out, true);
    for (int i = 2; i < 7; ++i) map(out + 3 * i, false);
  }
}

}  // namespace

int SplineSurfaceDblMaxWords(int nu, int nv, int ku, int kv, int rational) {
  return HEADER + FIXED_DATA + pad() + 2 * doubleCount(nu, nv, ku, kv, rational, nu + ku, nv + kv);
}

int KNOT_PATTERN(int direction, int pass, const double* points, int n, int k, double* knots, int nGiven, double* breaks,
                 int* nBreaks) {
  if (direction == 3) {
    for (SpanTable& t : g_tables) {
      t.groups.clear();
      t.groups.shrink_to_fit();
      t.valid = false;
    }
    return 0;
  }
  if (direction != 1 && direction != 2) return 3;
  if (n >= 1 && k >= 1 && nGiven == n + k) {
    scaleToUnit(knots, n + k);
    return breaksFromKnots(knots, n + k, breaks, nBreaks);
  }
  if (pass == 2) return patternPass2(direction, knots, breaks, nBreaks);
  return patternPass1(direction, points, n, k, knots, breaks, nBreaks);
}

int BSPLINE_SURFACE_EVAL_DBL(int nu, int nv, int ku, int kv, const double* U, const double* V, const double* weights,
                             const double* P, double u, double v, int order, double* out) {
  return evalTensor(nu, nv, ku, kv, DblArray{U, nullptr}, DblArray{V, nullptr}, DblArray{weights, nullptr},
                    DblArray{P, nullptr}, u, v, order, out);
}

void SPLINE_SURFACE_EVAL_DBL(const int32_t* blob, double u, double v, int order, double* out, int* status) {
  Layout L;
  if (!readLayout(blob, L)) {
    *status = 1;
    return;
  }
  u = std::clamp(u, 0.0, 1.0);
  v = std::clamp(v, 0.0, 1.0);
  evalOnce(L, blob, u, v, order, out, status);
  if (*status != 0 || order <= 0) return;
  double kept[3] = {};
  for (int attempt = 0;; ++attempt) {
    SgmVecCrossArray(out + 6, out + 9, out + 3, 1);
    if (attempt == 1) std::copy(kept, kept + 3, out);
    if (SgmVecLength(out + 3) >= NORMAL_MIN) {
      if (blob[GEOM_BLOB_DIRECTION] != 0)
        for (int c = 3; c < 6; ++c) out[c] = -out[c];
      *status = 0;
      return;
    }
    if (attempt == 1) {
      *status = 2;
      return;
    }
    std::copy(out, out + 3, kept);
    u += u < 0.5 ? NUDGE : -NUDGE;
    v += v < 0.5 ? NUDGE : -NUDGE;
    evalOnce(L, blob, u, v, order, out, status);
    if (*status != 0) return;
  }
}

int SPLINE_SURFACE_BUILD_DBL(int frame, int nu, int nv, int ku, int kv, int rational, const double* weights,
                             const double* points, int nGivenU, const double* uKnots, int nGivenV, const double* vKnots,
                             int32_t* blob) {
  if (!blob || !points || nu < 2 || nv < 2 || ku < 2 || kv < 2 || ku > DBL_SPLINE_MAX_ORDER ||
      kv > DBL_SPLINE_MAX_ORDER || (rational == 1 && !weights) || (nGivenU > 0 && !uKnots) || (nGivenV > 0 && !vKnots))
    return 1;
  if (nu == 2) ku = 2;
  if (nv == 2) kv = 2;
  if (ku > nu || kv > nv) return 1;
  GeomBlobHeaderInit(HEADER, FORM_SPLINE_SURFACE, frame, 0, nullptr, blob);
  std::memcpy(blob + TAG_WORD, TAG, 4);

  // The longest row along u and column along v.
  int bestRow = 0, bestCol = 0;
  double rowLen = -1.0, colLen = -1.0;
  for (int r = 0; r < nv; ++r) {
    const double len = polygonLength(points + 3 * r * nu, nu, 1);
    if (len > rowLen) rowLen = len, bestRow = r;
  }
  for (int c = 0; c < nu; ++c) {
    const double len = polygonLength(points + 3 * c, nv, nu);
    if (len > colLen) colLen = len, bestCol = c;
  }
  std::vector<double> row(points + 3 * bestRow * nu, points + 3 * (bestRow + 1) * nu), col(3 * nv);
  for (int r = 0; r < nv; ++r)
    std::copy(points + 3 * (r * nu + bestCol), points + 3 * (r * nu + bestCol) + 3, &col[3 * r]);

  Direction D[2];
  D[0] = {nu, ku, nGivenU, uKnots, {}, {}};
  D[1] = {nv, kv, nGivenV, vKnots, {}, {}};
  const std::vector<double>* lines[2] = {&row, &col};
  for (int dir = 0; dir < 2; ++dir) {
    const int st = makeKnots(dir + 1, D[dir], *lines[dir]);
    if (st != 0) {
      KNOT_PATTERN(3, 0, nullptr, 0, 0, nullptr, 0, nullptr, nullptr);
      return st;
    }
  }
  ku = D[0].k;
  kv = D[1].k;
  writeBlock(blob, nu, nv, ku, kv, rational, D[0].breaks, D[1].breaks, D[0].knots, D[1].knots, weights, points);

  if (D[0].breaks.size() > 2 || D[1].breaks.size() > 2) {
    // New break-points from the first-derivative lengths at the span ends,
    // both directions measured on the surface as first written.
    std::vector<double> fresh[2];
    for (int dir = 0; dir < 2; ++dir) {
      const std::vector<double>& t = D[dir].breaks;
      if (t.size() <= 2) continue;
      fresh[dir].assign(t.size(), 0.0);
      for (size_t i = 1; i < t.size(); ++i) {
        double out[21];
        int st = 0;
        double len = 0.0;
        for (double at : {t[i - 1] + 1e-8, t[i] - 1e-8}) {
          if (dir == 0)
            SPLINE_SURFACE_EVAL_DBL(blob, at, 0.5, 1, out, &st);
          else
            SPLINE_SURFACE_EVAL_DBL(blob, 0.5, at, 1, out, &st);
          len += SgmVecLength(out + (dir == 0 ? 6 : 9));
        }
        fresh[dir][i] = fresh[dir][i - 1] + len;
      }
    }
    for (int dir = 0; dir < 2; ++dir) {
      Direction& d = D[dir];
      if (fresh[dir].empty()) continue;
      if (fresh[dir].back() <= 0.0) continue;
      if (d.given >= d.n + d.k) std::copy(d.givenKnots, d.givenKnots + d.n + d.k, d.knots.begin());
      int nb = static_cast<int>(fresh[dir].size());
      fresh[dir].resize(std::max(fresh[dir].size(), static_cast<size_t>(d.n + d.k)));
      const int given = d.given >= d.n + d.k ? d.n + d.k : 0;
      const int st =
          KNOT_PATTERN(dir + 1, 2, lines[dir]->data(), d.n, d.k, d.knots.data(), given, fresh[dir].data(), &nb);
      if (st != 0) {
        KNOT_PATTERN(3, 0, nullptr, 0, 0, nullptr, 0, nullptr, nullptr);
        return st;
      }
      fresh[dir].resize(static_cast<size_t>(nb));
      d.breaks = fresh[dir];
    }
    writeBlock(blob, nu, nv, ku, kv, rational, D[0].breaks, D[1].breaks, D[0].knots, D[1].knots, weights, points);
  }
  KNOT_PATTERN(3, 0, nullptr, 0, 0, nullptr, 0, nullptr, nullptr);
  return 0;
}

}  // namespace facerefit
