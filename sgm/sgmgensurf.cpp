// The trimmed-surface image of a CAD face.
#include "sgm/sgmgensurf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geom/build/trimsurface.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmstatus.h"

namespace {

float gsReal(const int32_t* blob, int word) {
  float v;
  std::memcpy(&v, blob + word, sizeof v);
  return v;
}

// Kernel arrays released on every path.
struct GsKernelArray {
  int* data = nullptr;
  ~GsKernelArray() {
    if (data) PK_MEMORY_free(data);
  }
};

// The face's parameters at t of the fin, in fractions of the box.
bool gsFinPoint(int fin, double t, const double box[4], double out[2]) {
  double uv[2];
  if (PK_FIN_find_surf_parameters(fin, t, uv) != 0) return false;
  out[0] = (uv[0] - box[0]) / (box[1] - box[0]);
  out[1] = (uv[1] - box[2]) / (box[3] - box[2]);
  return std::isfinite(out[0]) && std::isfinite(out[1]);
}

// Periods of the face's surface in fractions of the box (0: not periodic).
struct GsPeriods {
  double p[2] = {0, 0};
};

// x moved by whole periods to within half a period of near.
double gsNearest(double x, double near, double period) {
  if (period <= 0) return x;
  return x - period * std::round((x - near) / period);
}

// Derivative of the fin's box fractions along t, by differences that stay
// within the interval.
bool gsFinDerivative(int fin, double t, const double interval[2], const double box[4], const GsPeriods& per,
                     double out[2]) {
  const double span = interval[1] - interval[0];
  const double h = 1e-5 * span;
  const double a = std::max(interval[0], t - h), b = std::min(interval[1], t + h);
  double pa[2], pb[2];
  if (!gsFinPoint(fin, a, box, pa) || !gsFinPoint(fin, b, box, pb)) return false;
  for (int c = 0; c < 2; ++c) out[c] = (gsNearest(pb[c], pa[c], per.p[c]) - pa[c]) / (b - a);
  return true;
}

// The segments of one fin, run the way the fin runs round its loop: its
// samples follow each other across the periods of a closed surface, and the
// fin starts where the previous one ended (the loop is placed in the box
// once all its fins are built; gsPlaceLoop).
bool gsFinSegments(int fin, const double box[4], const GsPeriods& per, int count, const double* previousEnd,
                   double end[2], std::vector<double>* segments) {
  int curve = 0, positive = 1;
  double interval[2];
  if (PK_FIN_ask_geometry(fin, &curve, interval) != 0 || PK_FIN_is_positive(fin, &positive) != 0) return false;
  if (!(interval[1] > interval[0])) return false;
  const double t0 = positive ? interval[0] : interval[1], t1 = positive ? interval[1] : interval[0];
  const double dt = (t1 - t0) / count;
  std::vector<double> p(2 * static_cast<size_t>(count + 1)), d(2 * static_cast<size_t>(count + 1));
  for (int s = 0; s <= count; ++s) {
    const double t = s == count ? t1 : t0 + s * dt;
    if (!gsFinPoint(fin, t, box, &p[2 * static_cast<size_t>(s)]) ||
        !gsFinDerivative(fin, t, interval, box, per, &d[2 * static_cast<size_t>(s)]))
      return false;
    if (s > 0)
      for (int c = 0; c < 2; ++c) {
        double& x = p[2 * static_cast<size_t>(s) + c];
        x = gsNearest(x, p[2 * static_cast<size_t>(s - 1) + c], per.p[c]);
      }
  }
  for (int c = 0; c < 2; ++c) {
    if (!previousEnd) continue;
    const double shift = gsNearest(p[static_cast<size_t>(c)], previousEnd[c], per.p[c]) - p[static_cast<size_t>(c)];
    for (int s = 0; s <= count; ++s) p[2 * static_cast<size_t>(s) + c] += shift;
  }
  for (int s = 0; s < count; ++s) {
    const double* a = &p[2 * static_cast<size_t>(s)];
    const double* b = &p[2 * static_cast<size_t>(s + 1)];
    const double* da = &d[2 * static_cast<size_t>(s)];
    const double* db = &d[2 * static_cast<size_t>(s + 1)];
    const double seg[12] = {a[0],
                            b[0],
                            da[0] * dt,
                            db[0] * dt,
                            a[1],
                            b[1],
                            da[1] * dt,
                            db[1] * dt,
                            std::fmin(a[0], b[0]),
                            std::fmax(a[0], b[0]),
                            std::fmin(a[1], b[1]),
                            std::fmax(a[1], b[1])};
    segments->insert(segments->end(), seg, seg + 12);
  }
  end[0] = p[2 * static_cast<size_t>(count)], end[1] = p[2 * static_cast<size_t>(count) + 1];
  return true;
}

// Moves the loop's segments by whole periods so that the middle of their
// box lies nearest the middle of the face's box: a loop round the whole
// period of a closed face then spans the box, wherever its first fin lies
// (a seam fin at one end of the period is as near the middle as at the
// other).
void gsPlaceLoop(const GsPeriods& per, std::vector<double>* segments) {
  if (segments->empty()) return;
  for (int c = 0; c < 2; ++c) {
    if (per.p[c] <= 0) continue;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (size_t s = 0; s < segments->size(); s += 12) {
      const double* seg = segments->data() + s;
      lo = std::min({lo, seg[4 * c], seg[4 * c + 1]});
      hi = std::max({hi, seg[4 * c], seg[4 * c + 1]});
    }
    const double mid = 0.5 * (lo + hi), shift = gsNearest(mid, 0.5, per.p[c]) - mid;
    for (size_t s = 0; s < segments->size(); s += 12) {
      double* seg = segments->data() + s;
      seg[4 * c] += shift, seg[4 * c + 1] += shift, seg[8 + 2 * c] += shift, seg[9 + 2 * c] += shift;
    }
  }
}

int gsBuildFaceImage(const int32_t* blob, std::vector<int32_t>& image) {
  const int32_t* d = blob + blob[5] - 1;
  const int face = d[0];
  double box[4] = {gsReal(blob, 18), gsReal(blob, 19), gsReal(blob, 20), gsReal(blob, 21)};
  if (!(box[1] > box[0]) || !(box[3] > box[2])) return SGM_CAD_FACE_IMAGE_FAILED;
  int nLoops = 0;
  GsKernelArray loops;
  if (PK_FACE_ask_loops(face, &nLoops, &loops.data) != 0 || nLoops < 1) return SGM_CAD_FACE_IMAGE_FAILED;
  std::vector<int> finCounts(static_cast<size_t>(nLoops));
  std::vector<std::vector<int>> fins(static_cast<size_t>(nLoops));
  for (int k = 0; k < nLoops; ++k) {
    int n = 0;
    GsKernelArray f;
    if (PK_LOOP_ask_fins(loops.data[k], &n, &f.data) != 0 || n < 1) return SGM_CAD_FACE_IMAGE_FAILED;
    fins[static_cast<size_t>(k)].assign(f.data, f.data + n);
    finCounts[static_cast<size_t>(k)] = n;
  }
  const int per = SGM_CAD_FACE_IMAGE_FIN_SEGMENTS;
  const int maxFins = *std::max_element(finCounts.begin(), finCounts.end());
  std::vector<int> segmentCounts(static_cast<size_t>(nLoops)), edgeSegments(static_cast<size_t>(nLoops * maxFins), 0);
  GsPeriods periods;
  int surf = 0, periodic[2] = {0, 0};
  double ranges[4];
  if (PK_FACE_ask_surf(face, &surf) == 0 && PK_SURF_ask_params(surf, ranges, periodic) == 0) {
    if (periodic[0] == SK_PERIODICITY_PERIODIC) periods.p[0] = (ranges[1] - ranges[0]) / (box[1] - box[0]);
    if (periodic[1] == SK_PERIODICITY_PERIODIC) periods.p[1] = (ranges[3] - ranges[2]) / (box[3] - box[2]);
  }
  std::vector<float> segments;
  for (int k = 0; k < nLoops; ++k) {
    const std::vector<int>& loopFins = fins[static_cast<size_t>(k)];
    segmentCounts[static_cast<size_t>(k)] = per * static_cast<int>(loopFins.size());
    double end[2] = {0, 0};
    std::vector<double> loop;
    for (size_t j = 0; j < loopFins.size(); ++j) {
      const double previous[2] = {end[0], end[1]};
      if (!gsFinSegments(loopFins[j], box, periods, per, j > 0 ? previous : nullptr, end, &loop))
        return SGM_CAD_FACE_IMAGE_FAILED;
      edgeSegments[static_cast<size_t>(k) + j * static_cast<size_t>(nLoops)] = per;
    }
    gsPlaceLoop(periods, &loop);
    for (double x : loop) segments.push_back(static_cast<float>(x));
  }
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(blob, &nLoops, segmentCounts.data(), finCounts.data(), edgeSegments.data(), &size);
  image.assign(static_cast<size_t>(size), 0);
  std::vector<int> flags(static_cast<size_t>(nLoops), 0);
  const float lo = 0.0f, hi = 1.0f;
  const int origin = blob[2], noTransform = 0;
  SGM_BUILD_TRIMMED_SURFACE(blob, &nLoops, segmentCounts.data(), finCounts.data(), edgeSegments.data(), segments.data(),
                            &lo, &hi, &lo, &hi, &origin, &noTransform, nullptr, flags.data(), image.data());
  image.resize(static_cast<size_t>(image[1]));
  return 0;
}

}  // namespace

int SgmCadFaceTrimmedImage(const int32_t* face, std::vector<int32_t>* out) {
  if (!out) return SGM_CAD_FACE_IMAGE_FAILED;
  out->clear();
  if (!face || face[0] != 1010 || face[1] < face[5] + 1) return SGM_CAD_FACE_IMAGE_FAILED;
  try {
    const int st = gsBuildFaceImage(face, *out);
    if (st != 0) std::vector<int32_t>().swap(*out);
    return st;
  } catch (const std::bad_alloc&) {
    std::vector<int32_t>().swap(*out);
    return SGM_STS_NO_MEMORY;
  }
}
