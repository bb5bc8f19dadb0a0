/*
 * Finds for each point the element that holds it or lies nearest, with local coordinates and
 * distance. FLD_EVAL_ELEMS_DRIVER numbers the distinct nodes and reads their coordinates;
 * FldLocatePoints then boxes the elements, takes candidates from a shared search grid and projects
 * the point onto them, first those whose box holds it, then those within the limit, then, for
 * option 1, the nearest one. A projection is a foot-point search, Newton from several starts, or
 * damped tangent steps, in that order. The grid is built for the first point and released at the
 * end of the run.
 */
#include "fields/femeval/fldlocate.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/node/dbnode.h"
#include "fields/eval/fldeval.h"
#include "fem/elemmap.h"
#include "geom/eval/evrec/evfoot.h"
#include "utilities/message/message.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// Search grid over the elements: each element is entered in every cell that
// its search region (its box and the ball of limit times its size around its
// centre) overlaps, so one cell lists every element a point in it can reach.
struct FldLocSearchState {
  // While false, the next candidate search builds the grid even if no rebuild was asked for.
  bool built = false;
  double lo[3] = {0, 0, 0};
  double ext[3] = {0, 0, 0};
  int n[3] = {1, 1, 1};
  std::vector<int> start;  // cells + 1 offsets into items
  std::vector<int> items;  // 0-based element positions
  // Scratch list of (ratio, 1-based position), kept between points so that its storage is reused.
  std::vector<std::pair<double, int>> work;
};

// One grid is shared by all searches, so a caller whose elements, boxes or limit have changed must
// ask for a rebuild or release it first.
FldLocSearchState& fldLocSearch() {
  static FldLocSearchState state;
  return state;
}

// The clamp puts the upper border into the last cell: with lo 0, ext 10 and 5 cells, v = 10
// computes index 5 and becomes 4.
int fldLocCell(const FldLocSearchState& s, int axis, double v) {
  if (s.n[axis] == 1 || s.ext[axis] <= 0.0) return 0;
  const int i = static_cast<int>((v - s.lo[axis]) / s.ext[axis] * s.n[axis]);
  return std::clamp(i, 0, s.n[axis] - 1);
}

void fldLocRegion(const double* box, const double* centre, double limit, double* lo, double* hi) {
  // box[6] is the element's size, so the limit is a multiple of it: size 2 and limit 1.5 reach 3
  // from the centre.
  const double reach = limit * box[6];
  for (int a = 0; a < 3; ++a) {
    lo[a] = std::min(box[2 * a], centre[a] - reach);
    hi[a] = std::max(box[2 * a + 1], centre[a] + reach);
  }
}

void fldLocBuildSearch(double limit, int elements, const double* centres, const double* boxes) {
  FldLocSearchState& s = fldLocSearch();
  // Inverted bounds, so the first region replaces them whatever its coordinates.
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  double reachSum = 0.0;
  for (int e = 0; e < elements; ++e) {
    double l[3], h[3];
    fldLocRegion(&boxes[7 * e], &centres[3 * e], limit, l, h);
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], l[a]);
      hi[a] = std::max(hi[a], h[a]);
    }
    reachSum += 2.0 * limit * boxes[7 * e + 6];
  }
  // Cells about as many as elements, but no smaller than the mean search
  // region, so that an element is entered in a few cells only.
  int active = 0;
  double volume = 1.0;
  for (int a = 0; a < 3; ++a) {
    s.lo[a] = elements > 0 ? lo[a] : 0.0;
    s.ext[a] = elements > 0 ? hi[a] - lo[a] : 0.0;
    // A flat axis is left out of the volume; its zero extent would make the product, and with it
    // the cell size, zero.
    if (s.ext[a] > 0.0) {
      ++active;
      volume *= s.ext[a];
    }
  }
  // Edge of a cell that holds one element on average, taken as a root over the axes with extent.
  // For 1000 elements in 10 x 10 x 10 it is 1; a mean region of 3 then raises it to 3, which gives
  // 4 cells per axis.
  double cell = active > 0 ? std::pow(volume / std::max(elements, 1), 1.0 / active) : 1.0;
  if (elements > 0) cell = std::max(cell, reachSum / elements);
  long long total = 1;
  const long long most = 8LL * elements + 64;
  for (;;) {
    total = 1;
    for (int a = 0; a < 3; ++a) {
      // The clamp acts on the double before the cast, so a huge quotient cannot overflow the int.
      s.n[a] = s.ext[a] > 0.0 && cell > 0.0 ? static_cast<int>(std::clamp(std::ceil(s.ext[a] / cell), 1.0, 1024.0)) : 1;
      total *= s.n[a];
    }
    // The loop ends because growing cells bring the axes down to one cell in the end, and a total
    // of 1 is below the bound.
    if (total <= most || cell <= 0.0) break;
    cell *= 1.5;  // never many more cells than elements
  }
  s.start.assign(static_cast<size_t>(total) + 1, 0);
  // Counting and filling both go through this visitor with the same regions, so the number of
  // items written to a cell equals the number counted for it.
  auto forCells = [&](int e, auto&& visit) {
    double l[3], h[3];
    fldLocRegion(&boxes[7 * e], &centres[3 * e], limit, l, h);
    int i0[3], i1[3];
    for (int a = 0; a < 3; ++a) {
      i0[a] = fldLocCell(s, a, l[a]);
      i1[a] = fldLocCell(s, a, h[a]);
    }
    // The cell number runs fastest along x, then y, then z; fldLocCandidates computes it the same
    // way and must be changed together with this.
    for (int k = i0[2]; k <= i1[2]; ++k)
      for (int j = i0[1]; j <= i1[1]; ++j)
        for (int i = i0[0]; i <= i1[0]; ++i) visit((static_cast<long long>(k) * s.n[1] + j) * s.n[0] + i);
  };
  // Counts go one slot too high so that the running sum turns them into start offsets: counts 2,
  // 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
  for (int e = 0; e < elements; ++e) forCells(e, [&](long long c) { ++s.start[c + 1]; });
  for (long long c = 0; c < total; ++c) s.start[c + 1] += s.start[c];
  s.items.assign(static_cast<size_t>(s.start[total]), 0);
  // A separate write position per cell, because start must keep the offsets for the searches.
  std::vector<int> fill(s.start.begin(), s.start.end() - 1);
  for (int e = 0; e < elements; ++e) forCells(e, [&](long long c) { s.items[fill[c]++] = e; });
  s.built = true;
}

// Candidates of the point's cell; withBox also asks that the element's box
// hold the point.
int fldLocCandidates(bool withBox, int rebuild, int capacity, double limit, const double* p, int elements,
                     const double* centres, const double* boxes, double* ratios, int* positions, int* found) {
  FldLocSearchState& s = fldLocSearch();
  if (rebuild || !s.built) fldLocBuildSearch(limit, elements, centres, boxes);
  s.work.clear();
  bool inGrid = elements > 0;
  // The grid spans the union of the search regions, so a point outside it is within reach of no
  // element. Without this test fldLocCell would clamp the point into a border cell.
  for (int a = 0; a < 3 && inGrid; ++a) inGrid = p[a] >= s.lo[a] && p[a] <= s.lo[a] + s.ext[a];
  if (inGrid) {
    const long long c = (static_cast<long long>(fldLocCell(s, 2, p[2])) * s.n[1] + fldLocCell(s, 1, p[1])) * s.n[0] +
                        fldLocCell(s, 0, p[0]);
    for (int at = s.start[c]; at < s.start[c + 1]; ++at) {
      const int e = s.items[at];
      const double* box = &boxes[7 * e];
      const double* cen = &centres[3 * e];
      const double reach = limit * box[6];
      bool near = true;
      double d2 = 0.0;
      for (int a = 0; a < 3; ++a) {
        const double d = p[a] - cen[a];
        // The cell lists elements whose region merely overlaps it, so the reach has to be tested
        // again for the point itself.
        near = near && std::fabs(d) <= reach;
        if (withBox) near = near && p[a] >= box[2 * a] && p[a] <= box[2 * a + 1];
        d2 += d * d;
      }
      // Distance from the centre in units of the element's size, which lets large and small
      // elements be ranked together. The size must not be zero; FldElementBoxes gives it a floor
      // of twice the distance tolerance.
      const double ratio = std::sqrt(d2) / box[6];
      if (near && ratio <= limit) s.work.emplace_back(ratio, e + 1);
    }
  }
  // Smallest ratio first; equal ratios fall back to the lower element position, which keeps the
  // order repeatable.
  std::sort(s.work.begin(), s.work.end());
  const int n = std::min<int>(capacity, static_cast<int>(s.work.size()));
  // Entries past the found ones are filled too, with a ratio beyond the limit (2.2 for limit 2)
  // and position 1. They are padding, so callers must stop at found.
  for (int k = 0; k < capacity; ++k) {
    ratios[k] = k < n ? s.work[k].first : 1.1 * limit;
    positions[k] = k < n ? s.work[k].second : 1;
  }
  *found = n;
  return 0;
}

struct FldLocProjected {
  // Parameters along the element's axes, 0 to 1 inside. They can lie outside that range when they
  // come from the fallback.
  double u[3] = {0, 0, 0};
  bool ok = false;
};

// Small dense solve A x = b (n <= 3) with partial pivoting; false when
// singular.
bool fldLocSolve(int n, double a[3][3], double* b) {
  // Works in place: a is reduced to triangular form and b ends as the solution, so the caller's
  // system is lost.
  for (int c = 0; c < n; ++c) {
    int piv = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    // The pivot is the largest entry left in the column, so a value this small means that the
    // remaining column is practically zero.
    if (std::fabs(a[piv][c]) < 1e-300) return false;
    std::swap(a[piv], a[c]);
    std::swap(b[piv], b[c]);
    for (int r = c + 1; r < n; ++r) {
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < n; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  // Back substitution from the last unknown, which depends on no other, up to the first.
  for (int c = n - 1; c >= 0; --c) {
    for (int k = c + 1; k < n; ++k) b[c] -= a[c][k] * b[k];
    b[c] /= a[c][c];
  }
  return true;
}

// Sample points of the element's parameter box nearest the point first
// (curves: 1/3 and 2/3; surfaces 3 x 3; solids 3 x 3 x 3); at most 27.
int fldLocStarts(const FemElemMap& m, const double* p, double (*starts)[3]) {
  const int dim = m.dimension;
  // A curve takes four samples and drops both ends, leaving 1/3 and 2/3. The other dimensions take
  // 0, 0.5 and 1 per axis.
  const int per = dim == 1 ? 4 : 3;
  std::pair<double, int> order[27];
  double samples[27][3];
  int count = 0, total = 1;
  for (int k = 0; k < dim; ++k) total *= per;
  for (int s = 0; s < total; ++s) {
    double t[3] = {0, 0, 0};
    // The sample number is read as digits in base per, one digit per axis: s = 5 on a surface has
    // the digits 2 and 1, which gives t = (1, 0.5).
    int rest = s;
    bool skip = false;
    for (int k = 0; k < dim; ++k) {
      t[k] = static_cast<double>(rest % per) / (per - 1);
      rest /= per;
      if (dim == 1 && (t[k] < 0.001 || t[k] > 0.999)) skip = true;
    }
    if (skip) continue;
    double x[3];
    FemElemMapEval(m, t, x, nullptr);
    const double d2 = (x[0] - p[0]) * (x[0] - p[0]) + (x[1] - p[1]) * (x[1] - p[1]) + (x[2] - p[2]) * (x[2] - p[2]);
    std::copy(t, t + 3, samples[count]);
    order[count] = {d2, count};
    ++count;
  }
  // Sorting by squared distance gives the same order as the distance itself, and the stored index
  // leads back to the sample.
  std::sort(order, order + count);
  for (int k = 0; k < count; ++k) std::copy(samples[order[k].second], samples[order[k].second] + 3, starts[k]);
  if (count == 0) {
    starts[0][0] = starts[0][1] = starts[0][2] = 0.0;
    count = 1;
  }
  return count;
}

// Gauss-Newton on |x(u) - p|^2: exact Newton for solids, the foot point for
// curves and surfaces.
bool fldLocNewton(const FemElemMap& m, const double* p, int iterations, double* u) {
  const int dim = m.dimension;
  for (int it = 0; it < iterations; ++it) {
    double x[3], d[3][3];
    FemElemMapEval(m, u, x, d);
    double a[3][3] = {}, b[3] = {};
    for (int i = 0; i < dim; ++i) {
      // Normal equations of the linearised problem: a holds the products of the tangents, b the
      // remaining offset projected on them. On curves and surfaces the steps thus vanish where the
      // offset is perpendicular to the tangents, even if the point lies off the element.
      for (int j = 0; j < dim; ++j) a[i][j] = d[i][0] * d[j][0] + d[i][1] * d[j][1] + d[i][2] * d[j][2];
      b[i] = -(d[i][0] * (x[0] - p[0]) + d[i][1] * (x[1] - p[1]) + d[i][2] * (x[2] - p[2]));
    }
    if (!fldLocSolve(dim, a, b) || !std::isfinite(b[0] + b[1] + b[2])) {
      // A collapsed corner or edge has no tangent plane: step off it
      // towards the middle of the element.
      for (int i = 0; i < dim; ++i) u[i] += 0.01 * (0.5 - u[i]);
      continue;
    }
    double step = 0.0;
    for (int i = 0; i < dim; ++i) {
      u[i] += b[i];
      step = std::max(step, std::fabs(b[i]));
      // Parameters this far outside 0 to 1 count as divergence.
      if (!std::isfinite(u[i]) || std::fabs(u[i]) > 1e3) return false;
    }
    if (step < 1e-13) return true;
  }
  // On failure u holds the last iterate, not the start, so callers take u over only when the
  // result is true.
  return false;
}

// Parameter-wise tangent steps with a divergence watch.
bool fldLocFallback(const FemElemMap& m, const double* p, const FldLocateSettings& st, double* u) {
  const int dim = m.dimension;
  double previous[3] = {0, 0, 0};
  int signs[3] = {0, 0, 0};
  for (int it = 0; it < st.iterations; ++it) {
    double x[3], d[3][3];
    FemElemMapEval(m, u, x, d);
    const double r[3] = {p[0] - x[0], p[1] - x[1], p[2] - x[2]};
    // Already close enough to the point: accepted even if the steps have not settled.
    if (std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) <= st.distTol) return true;
    bool small = true;
    double step[3] = {0, 0, 0};
    for (int k = 0; k < dim; ++k) {
      double t2 = d[k][0] * d[k][0] + d[k][1] * d[k][1] + d[k][2] * d[k][2];
      // A nearly vanishing tangent would blow up the quotient below, so its squared length is
      // replaced by 1.
      if (t2 <= st.distTol) t2 = 1.0;
      step[k] = (r[0] * d[k][0] + r[1] * d[k][1] + r[2] * d[k][2]) / t2;
      // A step that grows and also differs from the last by more than 10 counts as divergence. The
      // count per axis is not reset, and the fourth such step gives up. The first pass has no
      // earlier step to compare with.
      if (it > 0 && std::fabs(step[k]) > std::fabs(previous[k]) && std::fabs(step[k] - previous[k]) > 10.0 &&
          ++signs[k] > 3)
        return false;
      small = small && std::fabs(step[k]) <= 1e-6;
    }
    // Tested after the steps of all axes are known and before they are added, so u stays at the
    // place where they were measured.
    if (small) return true;
    for (int k = 0; k < dim; ++k) {
      u[k] += step[k];
      previous[k] = step[k];
    }
  }
  return false;
}

// Tries the methods in turn and takes the first that succeeds. The first two must end inside the
// element; the fallback need not, so its result can describe a point beyond the edge, which
// fldLocEvalCandidates clamps and measures.
FldLocProjected fldLocProject(const FemElemMap& m, const double* p, const FldLocateSettings& st) {
  FldLocProjected out;
  if (m.dimension == 0) {
    // A point element has no parameters to solve for. Its distance is not judged here but by the
    // caller.
    out.u[0] = 1.0;
    out.ok = true;
    return out;
  }
  double starts[27][3];
  const int count = fldLocStarts(m, p, starts);
  const double* start = starts[0];
  double u[3];
  // The foot-point search from the nearest sample; the double-precision
  // Newton sharpens what it finds inside the element.
  if (FldElemFootPoint(m, p, start, st.iterations, u)) {
    bool inside = true;
    // The band lets a point on a shared edge pass despite rounding: with paramTol 0.0005, values
    // from -0.0005 to 1.0005 count as inside.
    for (int a = 0; a < m.dimension; ++a) inside = inside && u[a] >= -st.paramTol && u[a] <= 1.0 + st.paramTol;
    if (inside) {
      std::copy(u, u + 3, out.u);
      out.ok = true;
      // The foot point is stored first, so it stands if the refinement does not converge.
      if (fldLocNewton(m, p, st.iterations, u)) std::copy(u, u + 3, out.u);
      return out;
    }
  }
  // Newton from the nearest samples in turn until it ends inside.
  for (int k = 0; k < count && k < 8; ++k) {
    std::copy(starts[k], starts[k] + 3, u);
    if (!fldLocNewton(m, p, st.iterations, u)) continue;
    bool inside = true;
    for (int a = 0; a < m.dimension; ++a) inside = inside && u[a] >= -st.paramTol && u[a] <= 1.0 + st.paramTol;
    if (inside) {
      std::copy(u, u + 3, out.u);
      out.ok = true;
      return out;
    }
  }
  // u was changed by the Newton attempts, so the fallback begins again from the nearest sample.
  std::copy(start, start + 3, u);
  if (fldLocFallback(m, p, st, u)) {
    std::copy(u, u + 3, out.u);
    out.ok = true;
    // Newton from the fallback's answer sharpens it.
    if (fldLocNewton(m, p, st.iterations, u)) std::copy(u, u + 3, out.u);
  }
  return out;
}

void fldLocPost(int code, int type, int count) {
  if (count <= 0) return;
  MsgToFormC(code, type, 30000000, &count, nullptr, 0, nullptr);
}

// Best projection of a point in one phase.
struct FldLocKept {
  // While false the other members carry no result; dist in particular is just a placeholder.
  bool any = false;
  // 1-based position in the element list, not the element's id.
  int element = 0;
  double u[3] = {0, 0, 0};
  double x[3] = {0, 0, 0};
  double dist = -1.0;
};

}  // namespace

// Power-form coefficients of an element map (at most cubic along each
// axis): each coordinate sampled at 0, 1/3, 2/3 and 1 along every axis of
// the map and the samples turned into the coefficients of t^3, t^2, t, 1.
// Curves give 4 reals per coordinate, surfaces 16 by columns (entry (i, j)
// multiplies u^(4-i) v^(4-j)), solids four slices of 16 (slice k multiplies
// w^(4-k)).
void FldElemPowerForm(const FemElemMap& m, float* coeffs) {
  // Inverse of the matrix whose row r is (t^3, t^2, t, 1) at t = r/3.
  static const double kInv[4][4] = {
      {-4.5, 13.5, -13.5, 4.5}, {9.0, -22.5, 18.0, -4.5}, {-5.5, 9.0, -4.5, 1.0}, {1.0, 0.0, 0.0, 0.0}};
  const int dim = m.dimension;
  // An axis the map does not have gets one sample, so the same loops serve curves, surfaces and
  // solids.
  const int nu = 4, nv = dim >= 2 ? 4 : 1, nw = dim >= 3 ? 4 : 1;
  double samples[4][4][4][3];
  for (int k = 0; k < nw; ++k)
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        const double t[3] = {i / 3.0, j / 3.0, k / 3.0};
        FemElemMapEval(m, t, samples[k][j][i], nullptr);
      }
  // The inverse applied one axis at a time: along u, then v, then w.
  for (int k = 0; k < nw; ++k)
    for (int j = 0; j < nv; ++j) {
      double row[4][3];
      for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) {
          double x = 0.0;
          // Example for a coordinate equal to t, with samples 0, 1/3, 2/3 and 1: the row for t
          // gives 3 - 3 + 1 = 1 and the row for t^3 gives 4.5 - 9 + 4.5 = 0.
          for (int ii = 0; ii < 4; ++ii) x += kInv[i][ii] * samples[k][j][ii][c];
          row[i][c] = x;
        }
      // Written back only now, because each of the four coefficients needs all four original
      // samples.
      for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) samples[k][j][i][c] = row[i][c];
    }
  if (dim >= 2)
    for (int k = 0; k < nw; ++k)
      for (int i = 0; i < 4; ++i) {
        double col[4][3];
        for (int j = 0; j < 4; ++j)
          for (int c = 0; c < 3; ++c) {
            double x = 0.0;
            for (int jj = 0; jj < 4; ++jj) x += kInv[j][jj] * samples[k][jj][i][c];
            col[j][c] = x;
          }
        for (int j = 0; j < 4; ++j)
          for (int c = 0; c < 3; ++c) samples[k][j][i][c] = col[j][c];
      }
  if (dim >= 3)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        double pile[4][3];
        for (int k = 0; k < 4; ++k)
          for (int c = 0; c < 3; ++c) {
            double x = 0.0;
            for (int kk = 0; kk < 4; ++kk) x += kInv[k][kk] * samples[kk][j][i][c];
            pile[k][c] = x;
          }
        for (int k = 0; k < 4; ++k)
          for (int c = 0; c < 3; ++c) samples[k][j][i][c] = pile[k][c];
      }
  // Reals per coordinate; x, y and z follow one another in blocks of this length. On a surface the
  // y entry with i = 2 and j = 3 lands at 16 + 2 + 12 = 30.
  const int per = dim == 1 ? 4 : (dim == 2 ? 16 : 64);
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < nw; ++k)
      for (int j = 0; j < nv; ++j)
        for (int i = 0; i < 4; ++i) coeffs[per * c + 16 * k + i + 4 * j] = static_cast<float>(samples[k][j][i][c]);
}

// The foot-point search of the element's power form from a start: the
// Newton iteration on the gradient of the squared distance, accepted at a
// minimum (positive leading minors; for curves a second derivative above
// -tolerance).
bool FldElemFootPoint(const FemElemMap& m, const double* p, const double* start, int iterations, double* u) {
  const int n = m.dimension;
  if (n < 1 || n > 3) return false;
  double size = 0.0;
  {
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) lo[a] = hi[a] = m.grid[0][a];
    for (int g = 1; g < m.gridCount; ++g)
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], m.grid[g][a]), hi[a] = std::max(hi[a], m.grid[g][a]);
    for (int a = 0; a < 3; ++a) size = std::max(size, hi[a] - lo[a]);
  }
  // Coincident grid points leave nothing to search on, and the tolerance below would be zero.
  // Written as a negation so that a NaN size is refused too.
  if (!(size > 0.0)) return false;
  // Room for the largest case, a solid: 3 coordinates of 64 coefficients.
  float coeffs[192];
  FldElemPowerForm(m, coeffs);
  const float target[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  // The residual functions receive just the parameters, so the coefficients and the target must be
  // loaded before the solve, by the loader that matches the chosen function.
  NewtonResidualFn objective = CURVE_FOOT_POINT_RESIDUAL;
  if (n == 1) {
    FootPointLoadCurve(coeffs, target);
  } else if (n == 2) {
    FootPointLoadPatch(coeffs, target);
    objective = PATCH_FOOT_POINT_RESIDUAL;
  } else {
    FootPointLoadSolid(coeffs, target);
    objective = m.order == 2   ? SOLID_FOOT_POINT_RESIDUAL_LINEAR
                : m.order == 3 ? SOLID_FOOT_POINT_RESIDUAL_QUADRATIC
                               : SOLID_FOOT_POINT_RESIDUAL_CUBIC;
  }
  // The gradient is a length squared: its tolerance follows the element's
  // size and the start's distance, above the rounding of single precision.
  double x0[3];
  FemElemMapEval(m, start, x0, nullptr);
  const double d0 =
      std::sqrt((x0[0] - p[0]) * (x0[0] - p[0]) + (x0[1] - p[1]) * (x0[1] - p[1]) + (x0[2] - p[2]) * (x0[2] - p[2]));
  // With size 10 and a start 5 away this is 1e-5 * 10 * 15 = 0.0015.
  const float tol = static_cast<float>(1e-5 * size * (size + d0));
  float x[3] = {static_cast<float>(start[0]), static_cast<float>(start[1]), static_cast<float>(start[2])};
  float work[12], step[3], scale[3], F[3], H[9];
  int pivot[3], iter = 0, status = 1;
  const int minIter = n == 1 ? 0 : 1;
  NONLINEAR_SOLVE_NEWTON(x, &n, objective, &tol, work, step, pivot, scale, &minIter, &iterations, &iter, &status);
  if (status != 0) return false;
  const int withH = 1;
  // Evaluated once more at the solution with second derivatives requested, since the minimum test
  // below needs H at exactly this place.
  objective(x, F, H, &withH, &status);
  if (status != 0) return false;
  // A zero gradient also occurs at maxima and saddles, which are refused here. The curve test
  // tolerates a slightly negative value, so a flat minimum still passes.
  if (n == 1 ? !(H[0] > -tol) : MATRIX_LEADING_MINORS_POSITIVE(H, &n, &tol) == 0) return false;
  // u is written only on success, and parameters beyond the dimension become 0.
  for (int k = 0; k < 3; ++k) u[k] = k < n ? x[k] : 0.0;
  return true;
}

int FLD_COUNT_TARGET_ELEMS(const int* groupId, int* maxNodes) {
  int count = 0;
  // A group id of 0 or below stands for the elements of the whole database.
  int status = *groupId > 0 ? DbFCountElemsInGroup(*groupId, &count) : DbFCountElems(&count);
  if (status != 0) return status;
  if (count <= 0) {
    *maxNodes = 64;
    return 0;
  }
  std::vector<int> ids(count), codes(count);
  status = *groupId > 0 ? DbFGetElemIdsInGroup(count, *groupId, ids.data()) : DbFGetElemIds(count, ids.data());
  if (status != 0) return status;
  status = DbFGetElemEtop(count, ids.data(), codes.data());
  if (status != 0) return status;
  std::sort(codes.begin(), codes.end());
  // The topology lookup needs one entry per distinct code, not per element; sorting first is what
  // lets unique find the repeats.
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  std::vector<int> shapes(codes.size()), nodes(codes.size());
  DbFGetElemTopologyData(static_cast<int>(codes.size()), codes.data(), shapes.data(), nodes.data());
  // Starts at 1, so the slot count given to callers is positive even if no code reports nodes.
  int largest = 1;
  for (int n : nodes) largest = std::max(largest, n);
  *maxNodes = largest;
  return 0;
}

int FLD_GET_ELEM_TOPO_INFO(const int* count, const int* slots, const int* elemIds, int* nodeIds, int* shapes,
                           int* nodeCounts) {
  const int n = *count;
  if (n <= 0) return 0;
  std::vector<int> codes(n);
  if (DbFGetElemEtop(n, elemIds, codes.data()) != 0) return FLD_STS_UNKNOWN_TOPOLOGY;
  // A sorted copy, because codes has to stay in element order for the loop below.
  std::vector<int> distinct(codes);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::vector<int> dShapes(distinct.size()), dNodes(distinct.size());
  DbFGetElemTopologyData(static_cast<int>(distinct.size()), distinct.data(), dShapes.data(), dNodes.data());
  for (int e = 0; e < n; ++e) {
    // The code is certain to be found, since distinct was made from these same codes.
    const size_t at = std::lower_bound(distinct.begin(), distinct.end(), codes[e]) - distinct.begin();
    // A code without nodes cannot be placed. Elements before this one have already been written,
    // so the output arrays are incomplete on this return.
    if (dNodes[at] <= 0) return FLD_STS_UNKNOWN_TOPOLOGY;
    shapes[e] = dShapes[at];
    nodeCounts[e] = dNodes[at];
  }
  // 0 marks an absent node, so slots beyond an element's own nodes must be cleared before the node
  // read.
  for (int k = 0; k < n * *slots; ++k) nodeIds[k] = 0;
  return DbFGetNodesForElems(n, *slots, elemIds, nodeIds);
}

int FldGatherGroupElems(int groupId, FldElemData* elems) {
  int maxNodes = 0;
  int status = FLD_COUNT_TARGET_ELEMS(&groupId, &maxNodes);
  if (status != 0) return status;
  int count = 0;
  status = groupId > 0 ? DbFCountElemsInGroup(groupId, &count) : DbFCountElems(&count);
  if (status != 0) return status;
  elems->count = std::max(count, 0);
  // maxNodes is the largest node count among these same elements, so an element's nodes fit into
  // its row of slots.
  elems->maxNodes = maxNodes;
  elems->ids.assign(elems->count, 0);
  elems->shapes.assign(elems->count, 0);
  elems->nodeCounts.assign(elems->count, 0);
  elems->nodeIds.assign(static_cast<size_t>(elems->count) * maxNodes, 0);
  // An empty target is a success with empty arrays, not an error.
  if (elems->count == 0) return 0;
  status =
      groupId > 0 ? DbFGetElemIdsInGroup(count, groupId, elems->ids.data()) : DbFGetElemIds(count, elems->ids.data());
  if (status != 0) return status;
  return FLD_GET_ELEM_TOPO_INFO(&elems->count, &elems->maxNodes, elems->ids.data(), elems->nodeIds.data(),
                                elems->shapes.data(), elems->nodeCounts.data());
}

int FldElementBoxes(int elements, int maxNodes, const int* nodeRows, const double* xyz, double distTol, double* boxes,
                    double* centres) {
  for (int e = 0; e < elements; ++e) {
    // Seven values per element: low and high along x, y and z, then the size.
    double* box = &boxes[7 * e];
    for (int a = 0; a < 3; ++a) {
      box[2 * a] = 1e300;
      box[2 * a + 1] = -1e300;
    }
    bool any = false;
    for (int k = 0; k < maxNodes; ++k) {
      const int row = nodeRows[static_cast<size_t>(e) * maxNodes + k];
      // A negative row stands for an absent node.
      if (row < 0) continue;
      any = true;
      for (int a = 0; a < 3; ++a) {
        box[2 * a] = std::min(box[2 * a], xyz[3 * row + a]);
        box[2 * a + 1] = std::max(box[2 * a + 1], xyz[3 * row + a]);
      }
    }
    if (!any) {
      // Without nodes the inverted bounds would remain and give a huge size; a zero box at the
      // origin replaces them.
      for (int a = 0; a < 6; ++a) box[a] = 0.0;
    }
    double diag2 = 0.0;
    for (int a = 0; a < 3; ++a) {
      const double w = box[2 * a + 1] - box[2 * a];
      diag2 += w * w;
      centres[3 * e + a] = 0.5 * (box[2 * a] + box[2 * a + 1]);
    }
    // The size is the box diagonal: a 3 x 4 x 0 box gives 5. The floor gives a one-node element a
    // reach and keeps the ratio from dividing by zero for a positive tolerance.
    box[6] = std::max(std::sqrt(diag2), 2.0 * distTol);
  }
  return 0;
}

int FldCandidatesGrid(int rebuild, int capacity, double limit, const double* point, int elements, const double* centres,
                      const double* boxes, double* ratios, int* positions, int* found) {
  return fldLocCandidates(true, rebuild, capacity, limit, point, elements, centres, boxes, ratios, positions, found);
}

// Uses the same grid as FldCandidatesGrid but without the box test, so for the same point and
// limit it returns at least the elements that one does.
int FldCandidatesScan(int rebuild, int capacity, double limit, const double* point, int elements, const double* centres,
                      const double* boxes, double* ratios, int* positions, int* found) {
  return fldLocCandidates(false, rebuild, capacity, limit, point, elements, centres, boxes, ratios, positions, found);
}

// Ranks the elements without grid or limit, for points that no search region reaches. Both output
// arrays need room for the full element count.
int FldCandidatesAll(const double* point, const double* centres, int elements, const double* boxes, double* ratios,
                     int* positions) {
  std::vector<std::pair<double, int>> all(elements);
  for (int e = 0; e < elements; ++e) {
    const double* c = &centres[3 * e];
    const double d = std::sqrt((point[0] - c[0]) * (point[0] - c[0]) + (point[1] - c[1]) * (point[1] - c[1]) +
                               (point[2] - c[2]) * (point[2] - c[2]));
    all[e] = {d / boxes[7 * e + 6], e + 1};
  }
  std::sort(all.begin(), all.end());
  for (int e = 0; e < elements; ++e) {
    ratios[e] = all[e].first;
    positions[e] = all[e].second;
  }
  return 0;
}

int FldReleaseSearch() {
  FldLocSearchState& s = fldLocSearch();
  s.built = false;
  // Swapping with an empty vector gives the storage back, which clear would not do.
  std::vector<int>().swap(s.start);
  std::vector<int>().swap(s.items);
  std::vector<std::pair<double, int>>().swap(s.work);
  return 0;
}

namespace {

// Evaluates the candidates of one phase for point pi; true when the point is
// accepted inside an element.
bool fldLocEvalCandidates(const FldElemData& elems, const int* nodeRows, const double* xyz, const double* p,
                          const FldLocateSettings& st, const int* positions, int n, FldLocKept* kept, int* failure) {
  double nodeXyz[3 * FEM_ELEM_MAP_MAX_GRID];
  int present[FEM_ELEM_MAP_MAX_GRID];
  *kept = FldLocKept();
  for (int c = 0; c < n; ++c) {
    const int e = positions[c] - 1;
    // Bounded by the row length and by the local arrays, whichever is smaller.
    const int nn = std::min({elems.nodeCounts[e], elems.maxNodes, FEM_ELEM_MAP_MAX_GRID});
    for (int k = 0; k < nn; ++k) {
      const int row = nodeRows[static_cast<size_t>(e) * elems.maxNodes + k];
      present[k] = row >= 0 ? 1 : 0;
      // Zeros merely fill the place of an absent node; present tells the map builder which ones
      // are real.
      for (int a = 0; a < 3; ++a) nodeXyz[3 * k + a] = row >= 0 ? xyz[3 * row + a] : 0.0;
    }
    FemElemMap map;
    if (FemElemMapBuild(elems.shapes[e], nn, nodeXyz, present, &map) != 0) {
      *failure = FLD_STS_ELEMENT_FORM;
      return false;
    }
    const FldLocProjected pr = fldLocProject(map, p, st);
    if (!pr.ok) continue;
    double clamped[3], at[3], x[3];
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      // Parameters pulled onto the element: 1.2 becomes 1.0. The distance is measured from there,
      // so it is the distance to the element and not to its extension past the edge.
      clamped[k] = std::clamp(pr.u[k], 0.0, 1.0);
      if (k < map.dimension) inside = inside && pr.u[k] >= -st.paramTol && pr.u[k] <= 1.0 + st.paramTol;
    }
    FemElemMapEval(map, clamped, at, nullptr);
    const double dist =
        std::sqrt((p[0] - at[0]) * (p[0] - at[0]) + (p[1] - at[1]) * (p[1] - at[1]) + (p[2] - at[2]) * (p[2] - at[2]));
    // Option 1 reports the clamped place on the element; other options keep the unclamped
    // parameters and the position they map to.
    const double* u = st.option == 1 ? clamped : pr.u;
    if (st.option == 1) {
      std::copy(at, at + 3, x);
    } else {
      FemElemMapEval(map, pr.u, x, nullptr);
    }
    // A point element has no parameter range to leave, so only the distance decides whether it is
    // accepted.
    if (map.dimension == 0) {
      inside = true;
      std::copy(pr.u, pr.u + 3, clamped);
      u = pr.u;
    }
    if (inside && dist < st.distTol) {
      kept->any = true;
      kept->element = e + 1;
      std::copy(u, u + 3, kept->u);
      std::copy(x, x + 3, kept->x);
      // An accepted point is reported at distance 0, whatever small distance was measured, so it
      // is not counted as beyond the tolerance later.
      kept->dist = 0.0;
      return true;
    }
    // The strict comparison keeps the earlier candidate when two are equally far, for instance on
    // a shared edge.
    if (!kept->any || dist < kept->dist) {
      kept->any = true;
      kept->element = e + 1;
      std::copy(u, u + 3, kept->u);
      std::copy(x, x + 3, kept->x);
      kept->dist = dist;
    }
  }
  return false;
}

// Frame form (r, theta, z or rho, polar angle, azimuth; radians) back to
// global rectangular coordinates.
void fldLocFromFrame(int type, const double* origin, const double* axes, double* p) {
  double l[3] = {p[0], p[1], p[2]};
  if (type == 2) {
    l[0] = p[0] * std::cos(p[1]);
    l[1] = p[0] * std::sin(p[1]);
  } else if (type == 3) {
    // The polar angle is measured from the third axis: (2, pi/2, 0) gives rxy = 2 and the local
    // point (2, 0, 0), up to rounding.
    const double rxy = p[0] * std::sin(p[1]);
    l[0] = rxy * std::cos(p[2]);
    l[1] = rxy * std::sin(p[2]);
    l[2] = p[0] * std::cos(p[1]);
  }
  // axes holds the three axis directions one after another, three values each, so this is the
  // origin plus the local coordinates along them. Types other than 2 and 3 come here unchanged.
  for (int a = 0; a < 3; ++a) p[a] = origin[a] + axes[a] * l[0] + axes[3 + a] * l[1] + axes[6 + a] * l[2];
}

// Nodes into the frame's form, the taken-out coordinate replaced on nodes
// and points, both back to global coordinates.
int fldLocFrameAndNvar(const FldLocateSettings& st, int nodes, std::vector<double>* xyz, int points,
                       std::vector<double>* pts) {
  int type = 0, id = 0;
  double origin[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (st.frame > 0) {
    if (int status = DbFGetCoordinateFrameD(st.frame, &id, &type, origin, axes)) return status;
    // The frame conversion takes single-precision coordinates, so the nodes pass through float
    // here. The points are not converted because they are already given in the frame's form.
    std::vector<float> single(xyz->begin(), xyz->end());
    const int frame = st.frame;
    if (int status = FLD_POINTS_TO_FRAME(&frame, &type, &nodes, single.data())) return status;
    xyz->assign(single.begin(), single.end());
  }
  if (st.nvar >= 1 && st.nvar <= 3) {
    const int a = st.nvar - 1;
    // The constant for the removed coordinate. A radius takes the largest nodal radius, since 0
    // would collapse the elements onto the axis or the origin, and a sphere's polar angle takes
    // pi/2, since 0 would put them on the polar axis. Other coordinates can take 0.
    double c = 0.0;
    if (type == 2 || type == 3) {
      if (st.nvar == 1) {
        c = nodes > 0 ? (*xyz)[a] : 0.0;
        for (int k = 1; k < nodes; ++k) c = std::max(c, (*xyz)[3 * k + a]);
      } else if (type == 3 && st.nvar == 2) {
        c = 1.5707964;
      }
    }
    // Giving nodes and points the same value flattens the elements along this coordinate, so it no
    // longer adds to a distance.
    for (int k = 0; k < nodes; ++k) (*xyz)[3 * k + a] = c;
    for (int k = 0; k < points; ++k) (*pts)[3 * k + a] = c;
  }
  if (st.frame > 0) {
    for (int k = 0; k < nodes; ++k) fldLocFromFrame(type, origin, axes, &(*xyz)[3 * k]);
    for (int k = 0; k < points; ++k) fldLocFromFrame(type, origin, axes, &(*pts)[3 * k]);
  }
  return 0;
}

}  // namespace

int FldLocatePoints(const FldElemData& elems, const int* nodeRows, const double* nodeXyz, int points,
                    const double* pointXyz, const FldLocateSettings& st, FldLocated* out) {
  const int E = elems.count;
  // Later values are the 1-based element position, 0 for a point beyond the search limit when
  // option is not 1, and -1 where no projection was found.
  out->element.assign(points, -1);
  out->local.assign(3 * static_cast<size_t>(points), 0.0);
  out->distance.assign(points, -1.0);
  out->projected.assign(3 * static_cast<size_t>(points), 0.0);
  out->outside.assign(points, 1);
  out->beyondTolerance = out->withoutElement = out->beyondLimit = 0;
  // A coordinate taken out of the search is the same constant everywhere.
  int nodeCount = 0;
  // The number of nodes is not passed in; it follows from the highest row in use and is 0 when no
  // slot has a node.
  for (int k = 0; k < E * elems.maxNodes; ++k) nodeCount = std::max(nodeCount, nodeRows[k] + 1);
  // Copies, because the frame step changes coordinates in place and the caller's arrays are
  // read-only.
  std::vector<double> xyz(nodeXyz, nodeXyz + 3 * static_cast<size_t>(nodeCount));
  std::vector<double> pts(pointXyz, pointXyz + 3 * static_cast<size_t>(points));
  if (st.frame > 0 || (st.nvar >= 1 && st.nvar <= 3)) {
    const int status = fldLocFrameAndNvar(st, nodeCount, &xyz, points, &pts);
    if (status != 0) {
      // Also drops a grid left from an earlier search, as the normal end of the run does.
      FldReleaseSearch();
      return status;
    }
  }
  std::vector<double> boxes(7 * static_cast<size_t>(E)), centres(3 * static_cast<size_t>(E));
  FldElementBoxes(E, elems.maxNodes, nodeRows, xyz.data(), st.distTol, boxes.data(), centres.data());
  std::vector<double> ratios(std::max(E, 1));
  std::vector<int> positions(std::max(E, 1));
  int status = 0;
  bool rebuild = true;
  for (int pi = 0; pi < points && status == 0; ++pi) {
    // Asked at the first point and then at every 200th, which keeps the cost of the check low.
    if (pi % 200 == 0 && UTL_CONTINUE_CHECK() == 0) {
      status = UTL_STS_INTERRUPTED;
      break;
    }
    const double* p = &pts[3 * static_cast<size_t>(pi)];
    FldLocKept kept;
    int found = 0;
    bool settled = false;
    // Phase 1: elements whose box holds the point.
    FldCandidatesGrid(rebuild, E, st.limit, p, E, centres.data(), boxes.data(), ratios.data(), positions.data(),
                      &found);
    // The boxes and the limit stay fixed during the run, so the grid made for the first point
    // serves the others.
    rebuild = false;
    if (found > 0) {
      settled = fldLocEvalCandidates(elems, nodeRows, xyz.data(), p, st, positions.data(), found, &kept, &status);
    }
    bool anyProjection = kept.any;
    // Phase 2: every element within the search limit.
    if (!settled && status == 0) {
      // Phase 2 resets kept, but loses nothing: its candidates include those of phase 1, as the
      // limit is the same and only the box test is dropped.
      FldCandidatesScan(0, E, st.limit, p, E, centres.data(), boxes.data(), ratios.data(), positions.data(), &found);
      if (found > 0) {
        settled = fldLocEvalCandidates(elems, nodeRows, xyz.data(), p, st, positions.data(), found, &kept, &status);
        anyProjection = kept.any;
      } else if (E > 0) {
        // Phase 3: nothing within the limit.
        ++out->beyondLimit;
        if (st.option != 1) {
          // This point is counted as beyond the limit only; the continue skips the count of points
          // without an element.
          out->element[pi] = 0;
          continue;
        }
        FldCandidatesAll(p, centres.data(), E, boxes.data(), ratios.data(), positions.data());
        // Of the ranked list just the first element is projected on, the one whose centre is
        // nearest relative to its size.
        settled = fldLocEvalCandidates(elems, nodeRows, xyz.data(), p, st, positions.data(), 1, &kept, &status);
        anyProjection = kept.any;
      }
    }
    if (status != 0) break;
    // Reached when no candidate could be projected on, or when there are no elements; element
    // stays -1.
    if (!anyProjection) {
      ++out->withoutElement;
      continue;
    }
    out->element[pi] = kept.element;
    std::copy(kept.u, kept.u + 3, &out->local[3 * static_cast<size_t>(pi)]);
    std::copy(kept.x, kept.x + 3, &out->projected[3 * static_cast<size_t>(pi)]);
    out->distance[pi] = kept.dist;
    out->outside[pi] = settled ? 0 : 1;
    // Settled points carry distance 0 and so do not count here.
    if ((st.option == 1 || st.option == 2) && kept.dist > st.distTol) ++out->beyondTolerance;
  }
  // The counts are posted once per run, and not after a failure or an interruption, when they
  // would cover part of the points.
  if (status == 0) {
    if (st.option == 1 || st.option == 2) fldLocPost(FLD_MSG_BEYOND_TOLERANCE, 3, out->beyondTolerance);
    fldLocPost(FLD_MSG_NO_ELEMENT, 2, out->withoutElement);
    fldLocPost(FLD_MSG_BEYOND_LIMIT, 1, out->beyondLimit);
  }
  // The grid describes the boxes of this run alone, so it must not survive into a search over
  // other elements.
  FldReleaseSearch();
  return status;
}

int FLD_EVAL_ELEMS_DRIVER(const FldElemData& elems, int points, const double* pointXyz,
                          const FldLocateSettings& settings, std::vector<int>* nodeTable, std::vector<int>* nodeRows,
                          FldLocated* out) {
  if (UTL_CONTINUE_CHECK() == 0) return UTL_STS_INTERRUPTED;
  const size_t slots = static_cast<size_t>(elems.count) * elems.maxNodes;
  nodeTable->clear();
  nodeTable->reserve(slots);
  for (size_t k = 0; k < slots; ++k) {
    if (elems.nodeIds[k] != 0) nodeTable->push_back(elems.nodeIds[k]);
  }
  // Sorted and without repeats, so that a node's row can be found by binary search. Node ids 7, 3,
  // 0, 7 give the table 3, 7 and the rows 1, 0, -1, 1.
  std::sort(nodeTable->begin(), nodeTable->end());
  nodeTable->erase(std::unique(nodeTable->begin(), nodeTable->end()), nodeTable->end());
  nodeRows->assign(slots, -1);
  for (size_t k = 0; k < slots; ++k) {
    if (elems.nodeIds[k] == 0) continue;
    (*nodeRows)[k] =
        static_cast<int>(std::lower_bound(nodeTable->begin(), nodeTable->end(), elems.nodeIds[k]) - nodeTable->begin());
  }
  const int n = static_cast<int>(nodeTable->size());
  std::vector<double> xyz(3 * static_cast<size_t>(n));
  std::vector<int> frames(n), analysis(n);
  // The coordinates come in table order, which is what makes the rows valid indices into xyz.
  // Without nodes the read is skipped and the search goes on with empty boxes.
  if (n > 0 && DbFGetNodesVec(n, nodeTable->data(), frames.data(), analysis.data(), xyz.data()) != 0) {
    FldReleaseSearch();
    return FLD_STS_NODE_COORDS;
  }
  return FldLocatePoints(elems, nodeRows->data(), xyz.data(), points, pointXyz, settings, out);
}
