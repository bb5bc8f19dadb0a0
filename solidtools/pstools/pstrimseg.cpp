// Trimming edge to Hermite segments.
#include "solidtools/pstools/pstrimseg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Turns a planar B-spline edge into one cubic Hermite segment per knot span, taking end points and
// tangents straight from the control polygon. Knots are first scaled to [0, 1] and grouped into
// distinct values with multiplicities; a walk over the spans then carries the last end point and a
// control point index forward. The entry function zeroes the segment count and the walk advances
// it, so an error met midway leaves the segments before it written and counted.
constexpr double kSegKnotEps = 1e-05;
constexpr double kSegBoxFactor = 0.27;

struct SegPt {
  double u, v;
};
SegPt operator+(SegPt a, SegPt b) { return {a.u + b.u, a.v + b.v}; }
SegPt operator-(SegPt a, SegPt b) { return {a.u - b.u, a.v - b.v}; }
SegPt operator*(double s, SegPt a) { return {s * a.u, s * a.v}; }

// Prints five knots a row, so the closing newline is needed just when the last row is short. start
// is an index into k, number the 1-based distinct knot under test.
void segPrintKnots(const std::vector<double>& k, int nVertices, int order, int periodic, int nDistinct, int start,
                   int number) {
  std::printf("Nvrt=%d  Nknots=%d  ord=%d  per=%d  eps=%10.8f  nset=%d  start=%d  i=%d\n", nVertices,
              static_cast<int>(k.size()), order, periodic, kSegKnotEps, nDistinct, start, number);
  std::size_t i = 0;
  for (; i < k.size(); ++i) {
    std::printf("%11.8f  ", k[i]);
    if (i % 5 == 4) std::printf("\n");
  }
  if (i % 5 != 0) std::printf("\n");
}

int segConvert(int outputMode, int nVertices, int order, int dimension, int periodic, int nKnots, const double* knots,
               const double* vertices, int* nSegments, void* segments, double box[4]) {
  if (nVertices < 2 || dimension != 2) return 1;
  if (order < 2 || order > 4) return 2;
  if (nKnots < nVertices + order) return 4;
  const std::size_t nk = static_cast<std::size_t>(nVertices + order);
  std::vector<double> k(knots, knots + nk);
  std::vector<SegPt> p(static_cast<std::size_t>(nVertices));
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = {vertices[2 * i], vertices[2 * i + 1]};
  const double k0 = k.front(), span = k.back() - k.front();
  // The negated comparison also rejects a NaN span, which would otherwise reach the division
  // below.
  if (!(span > 0.0) || !std::isfinite(span)) return 3;
  // Scaling makes kSegKnotEps relative to the knot range: on a range of 0 to 100, neighbours
  // 0.0005 apart are one knot.
  for (double& x : k) x = (x - k0) / span;

  int nDistinct = 1;
  // Each knot is compared with its neighbour. A knot that decreases adds nothing here but breaks a
  // run below, so the walk cannot use up the vector and ends in status 4.
  for (std::size_t i = 1; i < nk; ++i)
    if (k[i] - k[i - 1] > kSegKnotEps) ++nDistinct;
  if (nDistinct < 2) return 3;

  // Distinct knot values and multiplicities.
  std::vector<double> kv(static_cast<std::size_t>(nDistinct));
  std::vector<int> km(static_cast<std::size_t>(nDistinct));
  std::size_t pos = 0;
  for (int d = 0; d < nDistinct; ++d) {
    if (pos >= nk) return 4;
    kv[d] = k[pos];
    if (d == 0 || d == nDistinct - 1) {
      for (int q = 1; q < order; ++q)
        if (pos + q >= nk || std::fabs(k[pos + q] - k[pos + q - 1]) > kSegKnotEps) {
          if (const char* t = std::getenv("PS2TS"); t && std::strncmp(t, "PrintKnots", 10) == 0)
            segPrintKnots(k, nVertices, order, periodic, nDistinct, static_cast<int>(pos), d + 1);
          return 4;
        }
      km[d] = order;
    } else {
      int m = 1;
      while (m < order && pos + m < nk && std::fabs(k[pos + m] - k[pos + m - 1]) <= kSegKnotEps) ++m;
      km[d] = m;
    }
    pos += static_cast<std::size_t>(km[d]);
  }
  // Runs are cut at order members, so surplus repeats can leave pos short of nk. A cubic with
  // knots 0, 0, 0, 0, 1, 1, 1, 1 gives multiplicities 4 and 4 and pos 8.
  if (pos != nk) return 4;

  box[0] = box[2] = 1e10;
  box[1] = box[3] = -1e10;
  float* outF = static_cast<float*>(segments);
  double* outD = static_cast<double*>(segments);
  std::size_t i = 0;
  SegPt p0 = p[0];
  for (int j = 0; j + 1 < nDistinct; ++j) {
    const int m = km[j + 1];
    // Share of this span in this span plus the next, used to cut a control leg at an interior
    // knot. The final span has multiplicity order, so its 1.0 goes unused.
    const double r = j + 2 < nDistinct ? (kv[j + 1] - kv[j]) / (kv[j + 2] - kv[j]) : 1.0;
    const std::size_t need = i + static_cast<std::size_t>(order - 1);
    if (need >= p.size()) return 4;
    SegPt e{}, t0{}, t1{};
    switch (order) {
      case 2:
        e = p[i + 1];
        t0 = t1 = e - p0;
        i += m == 1 ? 1 : 2;
        break;
      case 3: {
        const SegPt c = p[i + 1];
        // With knots 0, 0.25, 1 and u values p0 = 0, c = 1 and next point 3, r is 0.25 and e is
        // 1.5, so t0 becomes 2 and t1 becomes 1.
        e = m == 1 ? c + r * (p[i + 2] - c) : p[i + 2];
        t0 = 2.0 * (c - p0);
        t1 = 2.0 * (e - c);
        i += m == 1 ? 1 : m == 2 ? 2 : 3;
        break;
      }
      case 4: {
        // A cubic's point at a simple knot blends three control points, which the single cut below
        // cannot produce.
        if (m == 1) return 5;
        const SegPt c1 = p[i + 1], c2 = p[i + 2];
        e = m == 2 ? c2 + r * (p[i + 3] - c2) : p[i + 3];
        t0 = 3.0 * (c1 - p0);
        t1 = 3.0 * (e - c2);
        i += m == 2 ? 2 : m == 3 ? 3 : 4;
        break;
      }
      default:
        return 6;
    }
    const SegPt hull[4] = {p0, p0 + kSegBoxFactor * t0, e - kSegBoxFactor * t1, e};
    double sb[4] = {1e300, -1e300, 1e300, -1e300};
    for (const SegPt& h : hull) {
      sb[0] = std::min(sb[0], h.u);
      sb[1] = std::max(sb[1], h.u);
      sb[2] = std::min(sb[2], h.v);
      sb[3] = std::max(sb[3], h.v);
    }
    box[0] = std::min(box[0], sb[0]);
    box[1] = std::max(box[1], sb[1]);
    box[2] = std::min(box[2], sb[2]);
    box[3] = std::max(box[3], sb[3]);
    const double seg[PS_TRIMSEG_WORDS] = {p0.u, e.u, t0.u, t1.u, p0.v, e.v, t0.v, t1.v, sb[0], sb[1], sb[2], sb[3]};
    // Segment n starts at value 12 n in either output type, so segments needs room for twelve
    // values a span.
    const std::size_t at = static_cast<std::size_t>(*nSegments) * PS_TRIMSEG_WORDS;
    for (int w = 0; w < PS_TRIMSEG_WORDS; ++w) {
      if (outputMode == 1)
        outF[at + w] = static_cast<float>(seg[w]);
      else
        outD[at + w] = seg[w];
    }
    ++*nSegments;
    p0 = e;
  }
  return 0;
}

}  // namespace

int PSFace2TrimSfLp2dCoef(int outputMode, int nVertices, int order, int dimension, int periodic, int nKnots,
                          const double* knots, const double* vertices, int* nSegments, void* segments, double box[4]) {
  *nSegments = 0;
  const int status =
      segConvert(outputMode, nVertices, order, dimension, periodic, nKnots, knots, vertices, nSegments, segments, box);
  if (status != 0 && std::getenv("PS2TS")) std::printf("PSFace2TrimSfLp2dCoef error=%d\n", status);
  return status;
}
