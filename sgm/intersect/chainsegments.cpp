/*
 * Carries an ordered chain of 3-D points onto a face and returns runs of fitted parameter
 * segments. One CsRun passes through the stages: projection, removal of repeats, splitting by a
 * table of first and last indices, clipping for a face of form 1002, and fitting of each piece.
 * The search for a point starts from the parameters of the one before, so the order of the points
 * matters. The shared trace state is filled before the geometry calls and keeps its values after
 * the return.
 */
#include "sgm/intersect/chainsegments.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/math/paramcondition.h"
#include "geom/math/pwcfit.h"
#include "geom/math/seamcut.h"
#include "geom/math/uvpwc.h"
#include "sgm/intersect/clip.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/intersect/tracestate.h"
#include "sgm/sgmsurface.h"
#include "utilities/memory/mempool.h"

namespace {

// One piece of the chain in parameters: (u, v, 0) points, parameter
// tangents (u, v, 0) and their flags (1 known).
struct CsRun {
  // Three floats a point in pts and tans, one flag in flags. size() looks at pts alone, so the
  // three must be resized together.
  std::vector<float> pts, tans;
  std::vector<int> flags;
  int size() const { return static_cast<int>(pts.size() / 3); }
};

// first and last count from 1 and are both included: 2 and 4 copy three points, floats 3 to 11.
CsRun csSlice(const CsRun& r, int first, int last) {
  CsRun out;
  out.pts.assign(r.pts.begin() + 3 * (first - 1), r.pts.begin() + 3 * last);
  out.tans.assign(r.tans.begin() + 3 * (first - 1), r.tans.begin() + 3 * last);
  out.flags.assign(r.flags.begin() + (first - 1), r.flags.begin() + last);
  return out;
}

// Drops each point within dist (in u and v) of the last one kept.
void csDropClose(CsRun& r, double dist) {
  const int n = r.size();
  if (n < 2) return;
  int kept = 1;
  for (int i = 1; i < n; ++i) {
    const double du = r.pts[3 * i] - r.pts[3 * (kept - 1)], dv = r.pts[3 * i + 1] - r.pts[3 * (kept - 1) + 1];
    // Distance is measured from the last kept point, so slow drift adds up: at 0, 0.6 and 1.2 with
    // dist 1 the first and third stay. With dist 0 just exact repeats go. The first point is kept,
    // but the last may be dropped.
    if (std::hypot(du, dv) <= dist) continue;
    std::copy(r.pts.begin() + 3 * i, r.pts.begin() + 3 * i + 3, r.pts.begin() + 3 * kept);
    std::copy(r.tans.begin() + 3 * i, r.tans.begin() + 3 * i + 3, r.tans.begin() + 3 * kept);
    r.flags[kept] = r.flags[i];
    ++kept;
  }
  r.pts.resize(3 * kept);
  r.tans.resize(3 * kept);
  r.flags.resize(kept);
}

bool csOnSeam(double s) { return s <= 0.0001 || s >= 0.9999; }

}  // namespace

void TS_POINTS_TO_TRIM_SEGMENTS(int* n, const float* points, int32_t* face, const int* closedU, const int* closedV,
                                const int* poleDir, const int* poleFlags, int* nruns, int* nseg, int* runLengths,
                                float* segments) {
  *nruns = 0;
  *nseg = 0;
  const int np = *n;
  if (np < 2) return;
  // Word 4 is put back at the very end, so a return added after this point must restore it and
  // free general as well.
  const int32_t savedWord4 = face[4];
  face[4] = 0;
  TraceState& st = SgmTraceState();
  const int dir = *poleDir;
  // The flags are read just when there is a collapsed direction; with dir 0 both count as not
  // collapsed.
  const int c0 = dir != 0 ? poleFlags[0] : 0, c1 = dir != 0 ? poleFlags[1] : 0;
  const bool collapsed = dir != 0 && (c0 != 0 || c1 != 0);
  st.closedU = *closedU;
  st.closedV = *closedV;
  st.extrapolate = face[24] == 1 ? 1 : 0;
  st.degenerate = dir;
  st.collapsedAt0 = c0;
  st.collapsedAt1 = c1;
  const bool bothPoles = c0 != 0 && c1 != 0;
  const double pole = bothPoles ? 0.0 : (c0 != 0 ? 0.0 : 1.0);

  MemWordIndex general = 0;
  int genStatus = 1;
  SGM_GEN_SRF_PRP(face, &general, &genStatus);
  // An index of 0 selects the projection that works without the prepared properties.
  if (genStatus != 0) general = 0;

  // 3-D tangents of a spline through the points.
  std::vector<float> t3(3 * np), given(3 * np, 0.0f), work(SplineTangentsWorkWords(np));
  std::vector<int> free(np, 0);
  SPLINE_TANGENTS(points, given.data(), t3.data(), free.data(), &np, work.data());
  const double g = sgmix::geometryTolerance();
  const double area = std::max(SgmBlobSurfaceArea(face), 1.0);
  // The fitting and snapping tolerance in parameters shrinks with the area: a tolerance of 0.001
  // and an area of 4 give 0.000025. The floor of 1 on the area keeps it at or below a tenth of g.
  const float p = static_cast<float>(0.1 * g / area);

  const bool closed = *closedU == 1 || *closedV == 1;
  // across is the parameter that is constant on a collapsed edge, along the one that runs freely
  // on it: u and v for dir 1, v and u otherwise.
  auto across = [&](const float* q) { return dir == 1 ? q[0] : q[1]; };
  auto along = [&](float* q) -> float& { return dir == 1 ? q[1] : q[0]; };
  auto onPole = [&](double c) { return bothPoles ? (c < 0.0001 || c > 0.9999) : std::fabs(c - pole) <= 0.0001; };

  CsRun chain;
  chain.pts.assign(3 * np, 0.0f);
  chain.tans.assign(3 * np, 0.0f);
  chain.flags.assign(np, 0);
  std::vector<int> lateFill;
  double u = -1, v = -1;
  for (int i = 0; i < np; ++i) {
    double su = i == 0 ? -1.0 : u, sv = i == 0 ? -1.0 : v;
    // Moves the start off the collapsed edge, where a surface derivative vanishes and a search can
    // stall. With the edge at 0, a previous value of 0.02 starts from 0.1.
    if (collapsed && i > 0) {
      double& a = dir == 1 ? su : sv;
      if (bothPoles)
        a = std::clamp(a, 0.1, 0.9);
      else if (c0 != 0)
        a = std::max(a, 0.1);
      else
        a = std::min(a, 0.9);
    }
    const double pt[3] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
    double r[12] = {};
    u = su, v = sv;
    if (general != 0)
      MDPTSF_KERNEL_E9(pt, face, &general, &u, &v, r);
    else
      MDPTSF_KERNEL_E10(pt, face, &u, &v, r);
    float* q = &chain.pts[3 * i];
    q[0] = static_cast<float>(u), q[1] = static_cast<float>(v), q[2] = 0.0f;
    // On a collapsed edge each value along it gives the same 3-D point, so the projected one is
    // arbitrary. It is extended in a line from the two points before: across 0.4 then 0.2 with
    // along 0.2 then 0.3 gives 0.4 at the edge. If they do not approach the edge, the last value
    // is repeated.
    if (collapsed && onPole(across(q))) {
      if (i >= 2) {
        const float* a = &chain.pts[3 * (i - 1)];
        const float* b = &chain.pts[3 * (i - 2)];
        const double ca = across(a), cb = across(b);
        const bool approaching = std::fabs(ca - pole) < std::fabs(cb - pole) && std::fabs(ca - cb) > 1e-12;
        const double oa = dir == 1 ? a[1] : a[0], ob = dir == 1 ? b[1] : b[0];
        double o = oa;
        if (approaching) o = std::clamp(ob + (across(q) - cb) / (ca - cb) * (oa - ob), 0.0, 1.0);
        along(q) = static_cast<float>(o);
      } else {
        lateFill.push_back(i);
      }
    }
    if (closed) {
      float& s = *closedU == 1 ? q[0] : q[1];
      if (i == 0 || i == np - 1) {
        if (s < 0.0001f) s = 0.0f;
        if (s > 0.9999f) s = 1.0f;
      }
      if (i > 0) {
        float& prev = *closedU == 1 ? chain.pts[3 * (i - 1)] : chain.pts[3 * (i - 1) + 1];
        // A jump above half the range means the two lie on opposite sides of the seam. A point on
        // the seam can be written as 0 or 1, so it moves to its neighbour's side: after 0.97, a 0
        // becomes 1. If neither is on the seam, the jump stays for the seam cut.
        if (std::fabs(s - prev) > 0.5f) {
          if (csOnSeam(s))
            s = s < 0.5f ? 1.0f : 0.0f;
          else if (csOnSeam(prev))
            prev = prev < 0.5f ? 1.0f : 0.0f;
        }
      }
    }
    u = q[0], v = q[1];
    // With collapsed edges the flags stay 0, so the parameter spline later supplies the tangents.
    if (!collapsed) {
      // Parameter tangent of the unit 3-D tangent: T = du Su + dv Sv.
      const double T[3] = {t3[3 * i], t3[3 * i + 1], t3[3 * i + 2]};
      const double* Su = r + 6;
      const double* Sv = r + 9;
      double N[3];
      sgmix::cross(Su, Sv, N);
      double nn = sgmix::dot(N, N);
      // Where the derivatives are parallel or vanish, their cross product cannot serve as divisor,
      // so reals 3 to 5 of the result replace it.
      if (nn < 1e-20) {
        std::copy(r + 3, r + 6, N);
        nn = std::max(sgmix::dot(N, N), 1e-20);
      }
      double a[3], b[3];
      sgmix::cross(T, Sv, a);
      sgmix::cross(Su, T, b);
      // Solves T = du Su + dv Sv by cross products. For Su = (2, 0, 0), Sv = (0, 1, 0) and T = (1,
      // 0, 0), N is (0, 0, 2), nn is 4 and du is 2 / 4 = 0.5.
      double du = sgmix::dot(a, N) / nn, dv = sgmix::dot(b, N) / nn;
      const double big = std::max(std::fabs(du), std::fabs(dv));
      if (std::fabs(du) < 0.0001 * big) du = 0;
      if (std::fabs(dv) < 0.0001 * big) dv = 0;
      // A tangent that nearly vanishes in parameters has no usable direction and stays flagged
      // unknown.
      if (big > 0.000001) {
        chain.tans[3 * i] = static_cast<float>(du);
        chain.tans[3 * i + 1] = static_cast<float>(dv);
        chain.flags[i] = 1;
      }
    }
  }
  // Points of the first two on a collapsed edge take their free parameter
  // from the two points that follow.
  for (auto it = lateFill.rbegin(); it != lateFill.rend(); ++it) {
    // Taken from the back, so point 1 is corrected before point 0 reads it.
    const int i = *it;
    if (i + 2 >= np) continue;
    float* q = &chain.pts[3 * i];
    const float* a = &chain.pts[3 * (i + 1)];
    const float* b = &chain.pts[3 * (i + 2)];
    const double ca = across(a), cb = across(b);
    const double oa = dir == 1 ? a[1] : a[0], ob = dir == 1 ? b[1] : b[0];
    double o = oa;
    if (std::fabs(ca - cb) > 1e-12 && std::fabs(ca - pole) < std::fabs(cb - pole))
      o = std::clamp(ob + (across(q) - cb) / (ca - cb) * (oa - ob), 0.0, 1.0);
    along(q) = static_cast<float>(o);
  }

  // Consecutive coincident points are dropped.
  csDropClose(chain, 0.0);
  *n = chain.size();

  std::vector<CsRun> pieces;
  bool fitAsTheyAre = false;
  int m = chain.size();
  // The calls below take m by address and work in these arrays, so they need space beyond the
  // current points.
  const int room = m + TS_CHAIN_EXTRA;
  chain.pts.resize(3 * room, 0.0f);
  chain.tans.resize(3 * room, 0.0f);
  chain.flags.resize(room, 0);
  std::vector<int> table(2 * (UV_SEAM_MAX_PIECES + room), 0);
  int tableCount = 0;
  if (collapsed && m > 2) {
    const int edgeFlags[2] = {c0, c1};
    int capacity = room;
    SGM_SNAP_CLOSED_PARAMS(&m, &dir, edgeFlags, closedU, closedV, chain.pts.data(), &p, &tableCount, table.data(),
                           &capacity);
    // More than one piece skips the tangent spline, the seam cut and the clipping; otherwise the
    // table is built afresh below.
    fitAsTheyAre = tableCount > 1;
  }
  if (!fitAsTheyAre) {
    // Parameter tangents of a spline through the parameters, the known ones kept.
    std::vector<float> ptans(3 * room, 0.0f), w(SplineTangentsWorkWords(m));
    std::vector<float> known(chain.tans.begin(), chain.tans.begin() + 3 * m);
    SPLINE_TANGENTS(chain.pts.data(), known.data(), ptans.data(), chain.flags.data(), &m, w.data());
    std::copy(ptans.begin(), ptans.begin() + 3 * m, chain.tans.begin());
    tableCount = 0;
    if (closed) {
      if (UvSamplesCutAtSeams(*closedU, *closedV, &m, chain.pts.data(), chain.tans.data(), p, table.data(),
                              &tableCount) != 0)
        tableCount = 0;
    } else {
      table[0] = 1, table[1] = m, tableCount = 1;
    }
    if (collapsed && tableCount < 2 && m > 2) {
      const int edgeFlags[2] = {c0, c1};
      int pc = 0;
      SGM_SNAP_BOUNDARY_PARAMS(&dir, edgeFlags, &m, chain.pts.data(), chain.tans.data(), &pc, table.data());
      tableCount = pc;
    }
  }
  // If no split succeeded, the whole chain is one piece.
  if (tableCount < 1) table[0] = 1, table[1] = m, tableCount = 1;
  for (int k = 0; k < tableCount; ++k) {
    const int first = std::max(table[2 * k], 1), last = std::min(table[2 * k + 1], m);
    // A piece needs two points to carry a segment.
    if (last - first < 1) continue;
    CsRun run = csSlice(chain, first, last);
    csDropClose(run, 0.00001);
    if (fitAsTheyAre || face[0] != 1002) {
      pieces.push_back(std::move(run));
      continue;
    }
    // Cut to the trimmed face.
    int count = run.size();
    const int total = count;
    // Clipping can insert boundary points, so the arrays are enlarged first; count afterwards
    // tells how many entries are valid.
    run.pts.resize(3 * (count + TRACE_CLIP_MAX_INSERTS), 0.0f);
    run.tans.resize(3 * (count + TRACE_CLIP_MAX_INSERTS), 0.0f);
    std::vector<int> inside(2 * (count + TRACE_CLIP_MAX_INSERTS), 0);
    int pieceCount = 0;
    const int projection = 0;
    CLIP_SINGLE_SURFACE_BRANCH(face, &count, &total, run.pts.data(), run.tans.data(), &projection, &pieceCount,
                               inside.data());
    run.flags.assign(count, 1);
    for (int j = 0; j < pieceCount; ++j) {
      const int f = inside[2 * j], l = inside[2 * j + 1];
      if (l - f >= 1) pieces.push_back(csSlice(run, f, l));
    }
  }
  for (CsRun& run : pieces) {
    int cnt = run.size();
    // Dropping close points may have left a single one.
    if (cnt < 2) continue;
    std::vector<int> indices(cnt);
    int segs = 0;
    const int noClamp = st.extrapolate;
    // Writes behind the segments already accepted, 12 reals each. A piece without segments leaves
    // nseg unchanged, so the next piece uses the same place.
    PWC_BUILD_FROM_POINTS(&cnt, run.pts.data(), run.tans.data(), &p, closedU, closedV, &noClamp, indices.data(), &segs,
                          segments + 12 * *nseg);
    if (segs <= 0) continue;
    runLengths[(*nruns)++] = segs;
    *nseg += segs;
  }
  face[4] = savedWord4;
  if (general != 0) MEM_FREE_REAL(&general);
}
