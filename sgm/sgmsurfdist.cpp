// Surface property records, the nearest point of a surface, the sampled box
// and the classification of parameter pairs.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geosortmerge.h"
#include "geom/eval/geosurfbreaks.h"
#include "sgm/sgmblob.h"
#include "geom/eval/geosurfmore.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geotrimparent.h"
#include "geom/math/patchreorient.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmps.h"
#include "sgm/sgmpsfacearea.h"
#include "sgm/sgmrefentries.h"
#include "sgm/sgmtopo.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmtrimuvclass.h"
#include "sgm/sgmsurftrim.h"
#include "sgm/sgmtrimvertices.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int kSrfPrpSteps = 11;
// Least room of the break and sample lists.
constexpr int kSrfPrpRoom = 1000;
// The form whose u list is never short, whatever edge collapses.
constexpr int32_t kSrfPrpFullUForm = 1023;

SgmSurfacePropertyHooks gSrfPrpHooks;

float srfdReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

void srfdPut(int32_t* words, int i, float f) { std::memcpy(words + i, &f, sizeof f); }

float srfdGeoTol() {
  float tol = SGM_GEO_TOL_DEFAULT;
  if (SgmGetGeoTol(&tol) != 0) tol = SGM_GEO_TOL_DEFAULT;
  return tol;
}

// The trimming data of a trimmed surface other than a CAD face: its base
// (the stored one of a reference) and the 0-based position of the data part
// (loop count, parent position, box, loops); false for other forms.
bool srfdTrimDataPart(const int32_t* blob, const int32_t** origin, int* data) {
  const int32_t* base = nullptr;
  if (GeomEvalBaseSurface(blob, &base) != 0) base = blob;
  if (!SgmBlobIsTrimmed(blob) || base[0] == SGM_SURFACE_FORM_CAD_FACE) return false;
  int offset = 0;
  if (SgmBlobGetParentOffset(blob, &offset, origin) != 0 || offset < 1 || !*origin) return false;
  if (offset + 5 > (*origin)[1]) return false;
  *data = offset - 1;
  return true;
}

// Loop count of a trimmed surface's trimming data; 0 for other forms and CAD
// faces.
int srfdLoopCount(const int32_t* blob) {
  const int32_t* origin = nullptr;
  int data = 0;
  return srfdTrimDataPart(blob, &origin, &data) ? std::max(0, origin[data]) : 0;
}

// Boundary vertices: 4 for a surface that is not trimmed, the trimming
// segments of a trimmed surface's own loops, 0 where the loops are held
// elsewhere (CAD faces, composite trim surfaces).
int srfdVertexCount(const int32_t* blob) {
  if (!SgmBlobIsTrimmed(blob)) return 4;
  if (blob[0] != SGM_SURFACE_FORM_TRIMMED) return 0;
  SgmTrimData trim;
  if (!SgmTrimDataOf(blob, &trim)) return 0;
  int count = 0;
  for (int l = 0; l < trim.loops; ++l) count += std::max(0, trim.loop[l].count);
  return count;
}

// Parameter boxes (u low, u high, v low, v high) of the loops' trim-point
// records, from (10000, -10000, 10000, -10000); a loop past the blob's end
// keeps the start box.
void srfdLoopBoxes(const int32_t* blob, int loops, int32_t* out) {
  const int32_t* origin = nullptr;
  int data = 0;
  const bool have = srfdTrimDataPart(blob, &origin, &data);
  const int32_t* p = have ? origin + data + 6 : nullptr;
  const int32_t* end = have ? origin + origin[1] : nullptr;
  for (int l = 0; l < loops; ++l) {
    float box[4] = {10000.0f, -10000.0f, 10000.0f, -10000.0f};
    if (p && p < end && *p >= 0 && (end - (p + 1)) / 12 >= *p) {
      const int n = *p;
      for (int s = 0; s < n; ++s) {
        const int32_t* seg = p + 1 + 12 * s;
        box[0] = std::min(box[0], srfdReal(seg, 8)), box[1] = std::max(box[1], srfdReal(seg, 9));
        box[2] = std::min(box[2], srfdReal(seg, 10)), box[3] = std::max(box[3], srfdReal(seg, 11));
      }
      p += 1 + 12 * n;
    } else {
      p = nullptr;
    }
    for (int k = 0; k < 4; ++k) srfdPut(out, 4 * l + k, box[k]);
  }
}

// m equal steps k / (m - 1) of [0, 1].
std::vector<float> srfdEqualSteps(int m) {
  std::vector<float> list;
  for (int k = 0; k < m; ++k) list.push_back(m > 1 ? static_cast<float>(k) / static_cast<float>(m - 1) : 0.0f);
  return list;
}

// Room for the break and sample values of a surface: no surface lists
// more values than its blob (or the blob it refers to) holds words.
int srfdListRoom(const int32_t* blob) {
  const int32_t* base = nullptr;
  if (GeomEvalBaseSurface(blob, &base) != 0 || base == nullptr) base = blob;
  const long long words = std::max<long long>(std::max(blob[1], base[1]), 0) + 4;
  return static_cast<int>(std::clamp<long long>(words, kSrfPrpRoom, 1 << 28));
}

// The parameter lists of the record: the surface's break parameters within
// the split tolerance merged with its sample parameters and every joint of
// its patches or spans, each distinct value kept; the 11 values k / 10 in
// each direction, with the joints, when the edge scan or the split fails.
// false when the scratch lists cannot be had.
bool srfdParameterLists(const int32_t* blob, float tol, bool scanned, int direction, std::vector<float> lists[2]) {
  const double area = SgmBlobSurfaceArea(blob);
  const float split = static_cast<float>(5.0 * tol + 0.01 * std::sqrt(std::max(area, 0.0)));
  const int room = srfdListRoom(blob);
  std::vector<float> samples, breaks;
  try {
    samples.assign(static_cast<std::size_t>(room) + 2, 0.0f);
    breaks.assign(static_cast<std::size_t>(room) + 2, 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  int ku = 0, kv = 0;
  MemWordIndex kept = 0;
  SURFACE_SAMPLE_ARRAYS(blob, &room, samples.data(), &ku, &kv, &kept);
  if (kept != 0) MEM_FREE_REAL(&kept);
  if (ku < 0 || kv < 0 || static_cast<long long>(ku) + kv > room) ku = kv = 0;
  int nu = 0, nv = 0, splitStatus = 1;
  if (gSrfPrpHooks.surfaceSplitUv)
    gSrfPrpHooks.surfaceSplitUv(blob, &split, &room, &nu, &nv, breaks.data(), &splitStatus);
  const bool splitOk = splitStatus == 0 && nu >= 0 && nv >= 0 && static_cast<long long>(nu) + nv <= room;
  std::vector<double> joints[2];
  const bool haveJoints = SgmSurfaceKnotBreaks(blob, &joints[0], &joints[1]);
  const auto addJoints = [&]() {
    if (!haveJoints) return;
    for (int d = 0; d < 2; ++d)
      for (double x : joints[d])
        if (x > 0.0 && x < 1.0) lists[d].push_back(static_cast<float>(x));
  };
  const auto finish = [&]() {
    for (int d = 0; d < 2; ++d) {
      std::vector<float>& list = lists[d];
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
    }
  };
  if (!scanned || !splitOk) {
    lists[0] = lists[1] = srfdEqualSteps(kSrfPrpSteps);
    addJoints();
    finish();
    return true;
  }
  lists[0].assign(breaks.begin(), breaks.begin() + nu);
  lists[1].assign(breaks.begin() + nu, breaks.begin() + nu + nv);
  const bool fullU = blob[0] == kSrfPrpFullUForm;
  if ((direction == 1 || fullU) && nu < kSrfPrpSteps) lists[0] = srfdEqualSteps(kSrfPrpSteps);
  if (direction == 2 && !fullU && nv < kSrfPrpSteps) lists[1] = srfdEqualSteps(kSrfPrpSteps);
  const float* sampled[2] = {samples.data(), samples.data() + ku};
  const int counts[2] = {ku, kv};
  for (int d = 0; d < 2; ++d) lists[d].insert(lists[d].end(), sampled[d], sampled[d] + counts[d]);
  addJoints();
  finish();
  return true;
}

}  // namespace

namespace {

// The vertices of the stored face, each projected onto the face, moved to
// its nearest boundary point and evaluated there: x, y, z, u, v as doubles
// from `out`. False when a read, projection or evaluation fails.
bool srfdFaceVertices(int surfaceId, const int32_t* blob, MemWordIndex record, int count, int32_t* out) {
  std::vector<int> ids(static_cast<std::size_t>(count), 0);
  if (SgmDbGetGFaceVertexIds(surfaceId, count, ids.data()) != 0) return false;
  for (int k = 0; k < count; ++k) {
    float xyz[3];
    int st = 0;
    SGM_DB_GET_POINT(&ids[static_cast<std::size_t>(k)], xyz, &st);
    if (st != 0) return false;
    const double point[3] = {xyz[0], xyz[1], xyz[2]};
    double u = -1, v = -1, near[12];
    MDPTSF_KERNEL_E9(point, blob, &record, &u, &v, near);
    double bu = u, bv = v, t = 0;
    int loop = 0, segment = 0;
    CLOSEST_POINT_TO_BOUNDARY_DBL(blob, &u, &v, &bu, &bv, &t, &loop, &segment);
    // Loops held by the solid modeller are not readable here: the
    // projection itself is the vertex's place then.
    if (loop == 0) bu = u, bv = v;
    double r[SGM_SURFACE_RESULT_DOUBLES];
    SrfevlDbl(blob, bu, bv, 0, r, &st);
    if (st == 1) return false;
    const double values[5] = {r[0], r[1], r[2], bu, bv};
    std::memcpy(out + 10 * k, values, sizeof values);
  }
  return true;
}

// The vertices of a CAD face from the solid-modeller tools; false without
// them.
bool srfdModellerVertices(const int32_t* blob, int count, int32_t* out) {
  if (!gSrfPrpHooks.faceVertices) return false;
  std::vector<double> values(5 * static_cast<std::size_t>(count), 0.0);
  gSrfPrpHooks.faceVertices(blob, count, values.data());
  std::memcpy(out, values.data(), values.size() * sizeof(double));
  return true;
}

// The property record; with a surface id, a CAD face takes its boundary
// vertices from the database topology of that surface, without one from
// the solid-modeller tools.
void srfdBuildProperties(const int32_t* blob, int surfaceId, MemWordIndex* handle, int* status) {
  *handle = 0;
  *status = 0;
  const float tol = srfdGeoTol();
  int direction = 0, flags[2] = {0, 0}, scanStatus = 0;
  GeomBuildSurfaceUvBoxScan(blob, &direction, &flags[0], &flags[1], &scanStatus);
  std::vector<float> lists[2];
  if (!srfdParameterLists(blob, tol, scanStatus == 0, direction, lists)) {
    *status = 1;
    return;
  }
  if (direction == 1 || direction == 2) {
    std::vector<float>& list = lists[direction - 1];
    if (list.size() >= 2) {
      if (flags[0]) list.front() = list[1] * 0.5f;
      if (flags[1]) list.back() = (list[list.size() - 2] + 1.0f) * 0.5f;
    }
  }
  for (std::vector<float>& list : lists) {
    const size_t n = list.size();
    for (size_t k = 0; k < n; ++k) {
      if (list[k] == 0.0f && k + 1 < n) list[k] = std::min(0.01f, list[k + 1] * 0.5f);
      if (list[k] == 1.0f && k > 0) list[k] = std::max(0.99f, (list[k - 1] + 1.0f) * 0.5f);
    }
  }
  const int nu = static_cast<int>(lists[0].size()), nv = static_cast<int>(lists[1].size());
  const int loops = srfdLoopCount(blob);
  int vertices = 0;
  if (int st = SgmBlobBoundaryVertexCount(blob, &vertices)) {
    *status = st;
    return;
  }
  const int32_t* base = nullptr;
  if (GeomEvalBaseSurface(blob, &base) != 0) base = blob;
  const bool faceVertices = base[0] == SGM_SURFACE_FORM_CAD_FACE && vertices > 0;
  const long long wordsWanted = 6LL + nu + nv + 9LL * nu * nv + 4LL * loops + (faceVertices ? 10LL * vertices + 1 : 0);
  if (wordsWanted > std::numeric_limits<int>::max()) {
    *status = 1;
    return;
  }
  const int words = static_cast<int>(wordsWanted);
  const int zero = 1;
  MemWordIndex index = 0;
  if (MEM_ALLOC_REAL(&words, &zero, &index) != 0) {
    *status = 1;
    return;
  }
  int32_t* rec = MemElementAddress(index);
  rec[0] = direction, rec[1] = flags[0], rec[2] = flags[1], rec[3] = nu, rec[4] = nv;
  for (int i = 0; i < nu; ++i) srfdPut(rec, 5 + i, lists[0][i]);
  for (int j = 0; j < nv; ++j) srfdPut(rec, 5 + nu + j, lists[1][j]);
  int32_t* grid = rec + 5 + nu + nv;
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      float r[12];
      int st = 0;
      SgmSurfaceEvaluate(blob, lists[0][i], lists[1][j], 1, r, &st);
      if (st == 1) {
        MEM_FREE_REAL(&index);
        *status = 1;
        return;
      }
      int32_t* g = grid + 9 * (j * nu + i);
      for (int k = 0; k < 3; ++k) srfdPut(g, k, r[k]), srfdPut(g, 3 + k, r[6 + k]), srfdPut(g, 6 + k, r[9 + k]);
    }
  int32_t* boxes = grid + 9 * nu * nv;
  srfdLoopBoxes(blob, loops, boxes);
  boxes[4 * loops] = vertices;
  if (faceVertices) {
    int32_t* doubles = boxes + 4 * loops + 1;
    if (reinterpret_cast<std::uintptr_t>(doubles) % 8 != 0) ++doubles;
    const bool filled = surfaceId > 0 ? srfdFaceVertices(surfaceId, blob, index, vertices, doubles)
                                      : srfdModellerVertices(blob, vertices, doubles);
    if (!filled) {
      MEM_FREE_REAL(&index);
      *status = 1;
      return;
    }
  }
  *handle = index;
}

}  // namespace

namespace {

// The area of a trimmed surface (form 1002) over the region of its loops,
// in double precision, by Green's theorem in the fractions (s, t) of its
// trimming box: the loops' line integral of P dt, P(s, t) the integral of
// |Su x Sv| along s from a base to s, round each loop: the first loop's
// region less the holes', whichever way each loop runs. The surface's
// speed may jump or kink
// at its break lines (knots, patch edges), where a Gauss rule loses its
// order: the panels of P and the steps along a loop end there and at a
// grid of equal cells, kSrfdAreaPanelsFirst a side at first, doubled until
// two grids agree. false when the trimming data cannot be read or the
// surface cannot be evaluated.
constexpr int kSrfdAreaPanelsFirst = 16;
constexpr int kSrfdAreaPanelsMost = 128;
// Gauss-Legendre nodes and weights on [-1, 1], five points.
constexpr double kSrfdGx[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
constexpr double kSrfdGw[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                               0.2369268850561891};
// Largest relative difference of the area on two grids that settles it.
constexpr double kSrfdAreaSettled = 2e-8;
// Most surface evaluations one area may take.
constexpr long long kSrfdAreaEvaluationsMax = 20000000;
// Most break values of a surface the area is measured between.
constexpr int kSrfdBreaksRoomMax = 1 << 22;

class SrfdTrimArea {
 public:
  explicit SrfdTrimArea(const int32_t* blob) : blob_(blob), code_(blob[4] >= 0 && blob[4] <= 7 ? blob[4] : 0) {}

  // The area in *area; false when the trimming data cannot be read, the
  // surface cannot be evaluated, its break values pass
  // kSrfdBreaksRoomMax or the loops cross or run along each other
  // (*crossing set), where the region is taken by the parity of the loops
  // rather than by their winding, or the rule did not settle (*unsettled
  // set).
  bool measure(double* area, bool* crossing, bool* unsettled) {
    *crossing = false, *unsettled = false;
    SgmTrimData trim;
    if (!SgmTrimDataOf(blob_, &trim) || trim.loops < 1) return false;
    const double du = trim.umax - trim.umin, dv = trim.vmax - trim.vmin;
    if (!(std::fabs(du) > 1e-20 && std::fabs(dv) > 1e-20)) return false;
    std::vector<std::vector<std::array<double, 8>>> loops(static_cast<size_t>(trim.loops));
    for (int l = 0; l < trim.loops; ++l) {
      const SgmTrimLoopData& loop = trim.loop[static_cast<size_t>(l)];
      std::vector<std::array<double, 8>>& segs = loops[static_cast<size_t>(l)];
      segs.resize(static_cast<size_t>(std::max(loop.count, 0)));
      for (int k = 0; k < loop.count; ++k) {
        float w[8];
        std::memcpy(w, loop.segments + 12 * k, sizeof w);
        std::array<double, 8>& g = segs[static_cast<size_t>(k)];
        for (int e = 0; e < 2; ++e) {
          g[e] = (w[e] - trim.umin) / du, g[e + 2] = w[e + 2] / du;
          g[e + 4] = (w[e + 4] - trim.vmin) / dv, g[e + 6] = w[e + 6] / dv;
        }
      }
    }
    if (loopsCross(loops)) {
      *crossing = true;
      return false;
    }
    // A side of the box that collapses to a point (a pole): the speed
    // vanishes along it, which the rule below does not settle on.
    if (collapsedSide()) {
      *unsettled = true;
      return false;
    }
    // The rule on grids of cells halved in turn until two grids agree: an
    // area no two grids agree on is not settled (near a pole the
    // integrand's root-like rise is not a polynomial's), and the caller
    // measures otherwise, as it does when the evaluations run out.
    std::vector<double> surfaceLines[2];
    if (!breaks(trim.umin, du, trim.vmin, dv, surfaceLines)) return false;
    double previous = 0.0;
    for (panels_ = kSrfdAreaPanelsFirst; panels_ <= kSrfdAreaPanelsMost; panels_ *= 2) {
      for (int d = 0; d < 2; ++d) {
        std::vector<double>& l = lines_[d];
        l = surfaceLines[d];
        for (int i = 1; i < panels_; ++i) l.push_back(static_cast<double>(i) / panels_);
        std::sort(l.begin(), l.end());
        l.erase(std::unique(l.begin(), l.end(), [](double a, double b) { return b - a < 1e-12; }), l.end());
      }
      double sum = 0.0;
      for (int l = 0; l < trim.loops; ++l) {
        const std::vector<std::array<double, 8>>& segs = loops[static_cast<size_t>(l)];
        const double base = loopBase(trim.loop[static_cast<size_t>(l)], segs);
        double enclosed = 0.0;
        for (const std::array<double, 8>& g : segs) {
          double part = 0.0;
          if (!segment(g, base, &part)) {
            *unsettled = left_ < 0;
            return false;
          }
          enclosed += part;
        }
        sum += l == 0 ? std::fabs(enclosed) : -std::fabs(enclosed);
      }
      if (!std::isfinite(sum)) return false;
      if (panels_ > kSrfdAreaPanelsFirst && std::fabs(sum - previous) <= kSrfdAreaSettled * std::fabs(sum)) {
        *area = sum;
        return true;
      }
      previous = sum;
    }
    *unsettled = true;
    return false;
  }

 private:
  static double hermite(const double* w, double x) {
    const double x2 = x * x, x3 = x2 * x;
    return (2 * x3 - 3 * x2 + 1) * w[0] + (-2 * x3 + 3 * x2) * w[1] + (x3 - 2 * x2 + x) * w[2] + (x3 - x2) * w[3];
  }
  static double hermiteSlope(const double* w, double x) {
    const double x2 = x * x;
    return (6 * x2 - 6 * x) * w[0] + (-6 * x2 + 6 * x) * w[1] + (3 * x2 - 4 * x + 1) * w[2] + (3 * x2 - 2 * x) * w[3];
  }

  // Whether two chords of the loops (four a segment) cross or overlap
  // along a line, chords next to each other in a loop aside: the chords
  // are filed in the cells of a grid over the box that their boxes meet,
  // and the pairs of a cell are tested.
  static bool loopsCross(const std::vector<std::vector<std::array<double, 8>>>& loops) {
    constexpr int kChords = 4, kGrid = 64;
    struct Chord {
      double x0, y0, x1, y1;
      size_t loop, index, count;
    };
    std::vector<Chord> chords;
    for (size_t l = 0; l < loops.size(); ++l) {
      const size_t count = kChords * loops[l].size();
      for (size_t k = 0; k < loops[l].size(); ++k)
        for (int c = 0; c < kChords; ++c) {
          const double* g = loops[l][k].data();
          const double a = static_cast<double>(c) / kChords, b = static_cast<double>(c + 1) / kChords;
          chords.push_back({hermite(g, a), hermite(g + 4, a), hermite(g, b), hermite(g + 4, b), l,
                            kChords * k + static_cast<size_t>(c), count});
        }
    }
    auto cell = [](double x) { return std::clamp(static_cast<int>(std::floor(x * kGrid)), 0, kGrid - 1); };
    std::vector<std::vector<size_t>> cells(kGrid * kGrid);
    for (size_t i = 0; i < chords.size(); ++i) {
      const Chord& c = chords[i];
      const int i0 = cell(std::min(c.x0, c.x1)), i1 = cell(std::max(c.x0, c.x1));
      const int j0 = cell(std::min(c.y0, c.y1)), j1 = cell(std::max(c.y0, c.y1));
      if (static_cast<long long>(i1 - i0 + 1) * (j1 - j0 + 1) > 4 * kGrid) return true;
      for (int x = i0; x <= i1; ++x)
        for (int y = j0; y <= j1; ++y) cells[static_cast<size_t>(x * kGrid + y)].push_back(i);
    }
    auto cross = [](double ax, double ay, double bx, double by, double px, double py) {
      return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    for (const std::vector<size_t>& list : cells)
      for (size_t m = 0; m < list.size(); ++m)
        for (size_t n = m + 1; n < list.size(); ++n) {
          const Chord &a = chords[list[m]], &b = chords[list[n]];
          if (a.loop == b.loop) {
            const size_t d = a.index > b.index ? a.index - b.index : b.index - a.index;
            if (d <= 1 || d + 1 >= a.count) continue;
          }
          const double scale = std::max({std::fabs(a.x1 - a.x0) + std::fabs(a.y1 - a.y0),
                                         std::fabs(b.x1 - b.x0) + std::fabs(b.y1 - b.y0), 1e-300});
          const double eps = 1e-9 * scale * scale;
          const double d1 = cross(a.x0, a.y0, a.x1, a.y1, b.x0, b.y0), d2 = cross(a.x0, a.y0, a.x1, a.y1, b.x1, b.y1);
          const double d3 = cross(b.x0, b.y0, b.x1, b.y1, a.x0, a.y0), d4 = cross(b.x0, b.y0, b.x1, b.y1, a.x1, a.y1);
          if (((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) &&
              ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps)))
            return true;
          // Along one line: the chords overlap over more than a point.
          if (std::fabs(d1) <= eps && std::fabs(d2) <= eps) {
            const double ex = a.x1 - a.x0, ey = a.y1 - a.y0, len2 = ex * ex + ey * ey;
            if (!(len2 > 0.0)) continue;
            double t0 = ((b.x0 - a.x0) * ex + (b.y0 - a.y0) * ey) / len2;
            double t1 = ((b.x1 - a.x0) * ex + (b.y1 - a.y0) * ey) / len2;
            if (t0 > t1) std::swap(t0, t1);
            if (std::min(t1, 1.0) - std::max(t0, 0.0) > 1e-6) return true;
          }
        }
    return false;
  }

  // The break lines of the surface, in the parameters the box spans, as
  // fractions of the box: every joint of a parent built of patches, spans
  // or curves, whose speed is smooth between them; else its break values,
  // their room doubled while they run out of it, false when they pass
  // kSrfdBreaksRoomMax.
  bool breaks(double u0, double du, double v0, double dv, std::vector<double> lines[2]) const {
    auto add = [&](const auto* values, size_t n, double lo, double span, std::vector<double>* out) {
      for (size_t i = 0; i < n; ++i) {
        const double f = (values[i] - lo) / span;
        if (f > 0.0 && f < 1.0) out->push_back(f);
      }
    };
    std::vector<double> ku, kv;
    if (SgmTrimmedParentFits(blob_) && SgmSurfaceKnotBreaks(blob_ + blob_[5] + blob_[blob_[5]] - 2, &ku, &kv)) {
      add(ku.data(), ku.size(), u0, du, &lines[0]);
      add(kv.data(), kv.size(), v0, dv, &lines[1]);
      return true;
    }
    int room = std::max(2 * kSrfPrpRoom, srfdListRoom(blob_));
    std::vector<float> list;
    const float tol = 100.0f * srfdGeoTol();
    int nu = 0, nv = 0, st = 0;
    for (;;) {
      list.assign(static_cast<size_t>(room) + 4, 0.0f);
      nu = nv = 0, st = 0;
      SURFACE_UV_BREAKS(blob_, &tol, &room, &nu, &nv, list.data(), &st);
      if (st != -1) break;
      if (room > kSrfdBreaksRoomMax / 2) return false;
      room *= 2;
    }
    auto addBoth = [&](const auto* values, int n0, int n1, std::vector<double>* out) {
      add(values, static_cast<size_t>(n0), u0, du, &out[0]);
      add(values + n0, static_cast<size_t>(n1), v0, dv, &out[1]);
    };
    if (st == 0 && nu >= 0 && nv >= 0 && nu + nv <= room) addBoth(list.data(), nu, nv, lines);
    MemWordIndex kept = 0;
    nu = nv = 0;
    SURFACE_SAMPLE_ARRAYS(blob_, &room, list.data(), &nu, &nv, &kept);
    if (kept != 0) MEM_FREE_REAL(&kept);
    if (nu >= 0 && nv >= 0 && nu + nv <= room) addBoth(list.data(), nu, nv, lines);
    return true;
  }

  // Whether a side of the box is one point: its points at nine fractions
  // lie within 1e-9 of the surface's size of each other.
  bool collapsedSide() {
    double r[SGM_SURFACE_RESULT_DOUBLES];
    std::array<double, 3> p[4][9];
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int side = 0; side < 4; ++side)
      for (int i = 0; i < 9; ++i) {
        const double f = i / 8.0, s = side < 2 ? side : f, t = side < 2 ? f : side - 2;
        double u = s, v = t;
        PatchOrientationUnmap(code_, s, t, &u, &v);
        int st = 0;
        SrfevlDbl(blob_, u, v, 0, r, &st);
        if (st == 1) return false;
        for (int c = 0; c < 3; ++c) {
          p[side][i][static_cast<size_t>(c)] = r[c];
          lo[c] = std::min(lo[c], r[c]), hi[c] = std::max(hi[c], r[c]);
        }
      }
    const double size = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    for (int side = 0; side < 4; ++side) {
      double spread = 0.0;
      for (int i = 1; i < 9; ++i)
        for (int c = 0; c < 3; ++c)
          spread = std::max(spread, std::fabs(p[side][i][static_cast<size_t>(c)] - p[side][0][static_cast<size_t>(c)]));
      if (spread <= 1e-9 * size) return true;
    }
    return false;
  }

  // |Su x Sv| at the box fractions (s, t), which the blob's own parameters
  // map one to one (its orientation code only swaps or turns them).
  bool speed(double s, double t, double* out) {
    if (--left_ < 0) return false;
    double u = s, v = t;
    PatchOrientationUnmap(code_, s, t, &u, &v);
    double r[SGM_SURFACE_RESULT_DOUBLES];
    int st = 0;
    SrfevlDbl(blob_, u, v, 1, r, &st);
    if (st == 1) return false;
    const double *a = r + 6, *b = r + 9;
    *out = std::hypot(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
    return std::isfinite(*out);
  }

  // The integral of the speed along s from a to b at t (negative when
  // b < a), its panels ending at the break lines in s.
  bool along(double a, double b, double t, double* out) {
    *out = 0.0;
    if (a == b) return true;
    const double sign = b < a ? -1.0 : 1.0;
    if (b < a) std::swap(a, b);
    const std::vector<double>& l = lines_[0];
    double x0 = a, sum = 0.0;
    for (auto it = std::upper_bound(l.begin(), l.end(), a);; ++it) {
      const double x1 = it != l.end() && *it < b ? *it : b;
      if (x1 > x0) {
        const double mid = 0.5 * (x0 + x1), half = 0.5 * (x1 - x0);
        for (int k = 0; k < 5; ++k) {
          double f = 0.0;
          if (!speed(mid + half * kSrfdGx[k], t, &f)) return false;
          sum += half * kSrfdGw[k] * f;
        }
      }
      x0 = x1;
      if (x1 >= b) break;
    }
    *out = sign * sum;
    return true;
  }

  // The line integral of P dt along one segment (u cubic, then v cubic, in
  // box fractions), P integrated along s from base, in steps that end at
  // the break lines it crosses.
  bool segment(const std::array<double, 8>& g, double base, double* out) {
    *out = 0.0;
    if (g[4] == g[5] && g[6] == 0.0 && g[7] == 0.0) return true;
    const int steps =
        std::clamp(static_cast<int>(std::ceil(panels_ * (std::fabs(g[1] - g[0]) + std::fabs(g[5] - g[4])))), 1, 4096);
    std::vector<double> xs;
    for (int i = 0; i <= steps; ++i) xs.push_back(static_cast<double>(i) / steps);
    for (int dir = 0; dir < 2; ++dir) {
      const double* w = g.data() + 4 * dir;
      for (int i = 0; i < steps; ++i) {
        const double xa = static_cast<double>(i) / steps, xb = static_cast<double>(i + 1) / steps;
        const double fa = hermite(w, xa), fb = hermite(w, xb);
        const std::vector<double>& l = lines_[dir];
        for (auto it = std::lower_bound(l.begin(), l.end(), std::min(fa, fb)); it != l.end() && *it <= std::max(fa, fb);
             ++it) {
          const double c = *it;
          if ((fa - c) * (fb - c) >= 0.0) continue;
          double lo = xa, hi = xb;
          for (int n = 0; n < 60; ++n) {
            const double m = 0.5 * (lo + hi);
            ((hermite(w, m) - c) * (fa - c) > 0.0 ? lo : hi) = m;
          }
          xs.push_back(0.5 * (lo + hi));
        }
      }
    }
    std::sort(xs.begin(), xs.end());
    double sum = 0.0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      const double a = xs[i], b = xs[i + 1];
      if (!(b > a)) continue;
      const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
      for (int k = 0; k < 5; ++k) {
        const double x = mid + half * kSrfdGx[k];
        double p = 0.0;
        if (!along(base, hermite(g.data(), x), hermite(g.data() + 4, x), &p)) return false;
        sum += half * kSrfdGw[k] * p * hermiteSlope(g.data() + 4, x);
      }
    }
    *out = sum;
    return true;
  }

  // Where the integrals along s of a loop's segments start. Round a loop
  // whose t values chain exactly from each segment to the next, the line
  // integral of any function of t alone is zero, so P may start from any
  // base: the break line nearest the middle of the loop's s range, which
  // leaves out the panels whose contributions cancel round it. 0 for a loop
  // whose t values do not chain.
  double loopBase(const SgmTrimLoopData& loop, const std::vector<std::array<double, 8>>& segs) const {
    if (segs.empty()) return 0.0;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (int k = 0; k < loop.count; ++k) {
      const int32_t* w = loop.segments + 12 * k;
      const int32_t* next = loop.segments + 12 * ((k + 1) % loop.count);
      if (w[5] != next[4]) return 0.0;
      const std::array<double, 8>& g = segs[static_cast<size_t>(k)];
      lo = std::min({lo, g[0], g[1]}), hi = std::max({hi, g[0], g[1]});
    }
    if (!(lo <= hi)) return 0.0;
    const double mid = 0.5 * (lo + hi);
    const std::vector<double>& l = lines_[0];
    double best = 0.0;
    for (double x : l)
      if (std::fabs(x - mid) < std::fabs(best - mid)) best = x;
    return best;
  }

  const int32_t* blob_;
  int code_;
  std::vector<double> lines_[2];
  int panels_ = kSrfdAreaPanelsFirst;
  long long left_ = kSrfdAreaEvaluationsMax;
};

}  // namespace

void SgmSetSurfacePropertyHooks(const SgmSurfacePropertyHooks& hooks) { gSrfPrpHooks = hooks; }
SgmSurfacePropertyHooks SgmGetSurfacePropertyHooks() { return gSrfPrpHooks; }

void SgmGenSrfPrp(const int32_t* blob, MemWordIndex* handle, int* status) {
  srfdBuildProperties(blob, 0, handle, status);
}

void SGM_GEN_SRF_PRP_FACE(const int* surfaceId, const int32_t* blob, MemWordIndex* handle, int* status) {
  srfdBuildProperties(blob, *surfaceId, handle, status);
}

void SGM_GEN_SRF_PRP(const int32_t* blob, MemWordIndex* handle, int* status) { SgmGenSrfPrp(blob, handle, status); }

int SgmBlobBoundaryVertexCount(const int32_t* blob, int* count) {
  if (blob == nullptr || count == nullptr) return 1;
  const int32_t* base = nullptr;
  if (GeomEvalBaseSurface(blob, &base) != 0) base = blob;
  if (base[0] == SGM_SURFACE_FORM_CAD_FACE) {
    int surface = 0, st = 0;
    if (int rc = SgmBlobGetModelTagEntity(base, &surface)) return rc;
    (void)SgmDbGetNumVerticesSurface(surface, count, &st);
    return st;
  }
  if (base[0] == SGM_SURFACE_FORM_MDC_PARENT) {
    *count = 4;
    return 0;
  }
  *count = srfdVertexCount(base);
  return 0;
}

int SGM_BLOB_BOUNDARY_VERTEX_COUNT(const int32_t* blob, int* count) { return SgmBlobBoundaryVertexCount(blob, count); }

namespace {

// The areas of the last trimmed surfaces of their own loops measured on
// this thread, by their words: a search on a surface without a stored area
// asks for it once per point, and the measure integrates over the loops.
struct TrimAreaMemo {
  std::vector<int32_t> words;
  double area = -1.0;
};
constexpr size_t kTrimAreaMemos = 4;
thread_local std::array<TrimAreaMemo, kTrimAreaMemos> tTrimAreaMemo;
thread_local size_t tTrimAreaNext = 0;

const TrimAreaMemo* trimAreaMemoOf(const int32_t* blob, size_t words) {
  for (const TrimAreaMemo& m : tTrimAreaMemo)
    if (m.words.size() == words && std::equal(m.words.begin(), m.words.end(), blob)) return &m;
  return nullptr;
}

void trimAreaRemember(const int32_t* blob, size_t words, double area) {
  TrimAreaMemo& m = tTrimAreaMemo[tTrimAreaNext];
  tTrimAreaNext = (tTrimAreaNext + 1) % kTrimAreaMemos;
  try {
    m.words.assign(blob, blob + words);
    m.area = area;
  } catch (const std::bad_alloc&) {
    m.words.clear();
  }
}

}  // namespace

double SgmBlobSurfaceArea(const int32_t* blob) {
  const float cached = srfdReal(blob, 26);
  if (cached >= 0.0f) return cached;
  // A face of the solid modeller asks the modeller tools (a positive area
  // is their answer); they cache the area in the blob they are given, here
  // a copy of the caller's. A face they do not know is measured by the
  // modeller, as SRF_AREA measures it.
  if (blob[0] == SGM_SURFACE_FORM_CAD_FACE && blob[1] >= SGM_SURFACE_HEADER_LENGTH) {
    std::vector<int32_t> copy(blob, blob + blob[1]);
    int status = 1;
    float area = -1.0f;
    SgmPsSurfaceAreaF(copy.data(), &status, &area);
    if (status == 0 && area > 0.0f && std::isfinite(area)) return area;
    // A face that no stored surface names: as the modeller holds it.
    double measured = 0.0, moments[3], second[9];
    if (SgmCadFaceMoments(blob, &measured, moments, second)) return static_cast<float>(measured);
  }
  // A trimmed surface of its own loops measures its trimmed region by
  // Green's theorem over them; one whose loops cross or run along each
  // other, and other trimmed forms (a modeller's face through its
  // trimmed-surface image), by the trimmed integration.
  if (blob[0] == SGM_SURFACE_FORM_TRIMMED) {
    // Remembered only over a parent whose words are all of it: not a
    // reference, nor a face of the modeller, whose geometry may change
    // under the same words.
    const long long length = blob[1], start = static_cast<long long>(blob[5]) - 1;
    const long long at = start >= 0 && start + 2 <= length ? start + static_cast<long long>(blob[start + 1]) - 1 : -1;
    bool own = at > start && at + 2 <= length && blob[at + 1] >= 2 && at + blob[at + 1] <= length;
    if (own) {
      const int32_t* parent = blob + at;
      const int32_t* base = nullptr;
      own = parent[0] != SGM_SURFACE_FORM_REFERENCE && parent[0] != SGM_SURFACE_FORM_CAD_FACE &&
            parent[0] != SGM_SURFACE_FORM_MDC_PARENT && GeomEvalBaseSurface(parent, &base) == 0 && base == parent;
    }
    const size_t words = own ? static_cast<size_t>(blob[1]) : 0;
    if (own)
      if (const TrimAreaMemo* m = trimAreaMemoOf(blob, words)) return m->area;
    double area = -1.0;
    bool crossing = false, unsettled = false;
    if (SrfdTrimArea(blob).measure(&area, &crossing, &unsettled)) {
      if (own) trimAreaRemember(blob, words, area);
      return area;
    }
    if (!crossing && !unsettled) return -1.0;
  }
  if (SgmBlobIsTrimmed(blob)) {
    const int n = 9, nsub = 1, nvals = 1;
    float area = 0.0f;
    int st = 0;
    SRF_INTEGRATE(blob, SRF_INTEGRAND_AREA, &n, &nsub, &nvals, &area, &st);
    return st == 0 ? area : -1.0;
  }
  return SgmSurfaceAreaBySpans(blob);
}

void SgmBoxsrf2(const int32_t* blob, int nu, int nv, float* box) {
  const float tol = srfdGeoTol();
  for (int k = 0; k < 3; ++k) box[k] = 1e10f, box[3 + k] = -1e10f;
  const float du = 1.0f / static_cast<float>(nu - 1), dv = 1.0f / static_cast<float>(nv - 1);
  const bool trimmed = blob[0] == SGM_SURFACE_FORM_TRIMMED;
  // Grid points go through the interval classification against the outer loop (the pair clamped
  // to [0, 1], or the nearest point of the outer loop of a trimmed surface or composite trim
  // surface when it lies outside).
  const int outerLoop = 1;
  const double classifyTol = 1e-5;
  const auto fold = [box](const float* p) {
    for (int k = 0; k < 3; ++k) {
      if (!(box[k] <= p[k])) box[k] = p[k];
      if (!(box[3 + k] >= p[k])) box[3 + k] = p[k];
    }
  };
  bool any = false;
  for (int j = 1; j <= nv; ++j)
    for (int i = 1; i <= nu; ++i) {
      const double gu = static_cast<float>(i - 1) * du, gv = static_cast<float>(j - 1) * dv;
      double u = gu, v = gv, list[2] = {};
      int nU = 0, nV = 0;
      SGM_TRM_SF_UV_IN_OUT_ON(&outerLoop, blob, &gu, &gv, &classifyTol, &nU, &nV, list, &u, &v);
      float p[3];
      int st = 0;
      SgmSurfaceEvaluate(blob, static_cast<float>(u), static_cast<float>(v), 0, p, &st);
      if (st > 0) continue;
      fold(p);
      any = true;
    }
  if (trimmed) {
    int edges = 0, n = 0;
    EDGE_LOOP_COUNT(blob, &edges);
    std::vector<float> vertices(5 * static_cast<size_t>(std::max(edges, 0)));
    if (edges > 0) TRIM_LOOP_SAMPLE(blob, &n, vertices.data());
    for (int k = 0; k < n; ++k) fold(vertices.data() + 5 * k);
  }
  if (!any) {
    for (int k = 0; k < 6; ++k) box[k] = 0.0f;
    return;
  }
  for (int k = 0; k < 3; ++k) {
    const float m = std::max(0.05f * (box[3 + k] - box[k]), tol);
    box[k] -= m, box[3 + k] += m;
  }
}

void SGM_BOXSRF2(const int32_t* blob, const int* nu, const int* nv, float* box) { SgmBoxsrf2(blob, *nu, *nv, box); }

void SgmClassifyUvOnSurface(const int32_t* blob, double u, double v, int* result) {
  if (SgmBlobIsTrimmed(blob)) {
    int code = 1;
    const int st = blob[0] == SGM_SURFACE_FORM_CAD_FACE ? SgmPsFaceClassifyPoint(blob, u, v, &code)
                                                        : IN_OUT_ON_DBL_SHIM(blob, u, v, &code);
    *result = st ? -1 : code == 0 ? 0 : (code == -10 ? 1 : -1);
    return;
  }
  if (u < -0.0001 || u > 1.0001 || v < -0.0001 || v > 1.0001)
    *result = -1;
  else if (u > 0.0001 && u < 0.9999 && v > 0.0001 && v < 0.9999)
    *result = 0;
  else
    *result = 1;
}
