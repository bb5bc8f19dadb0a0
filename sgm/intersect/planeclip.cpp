/*
 * Walks a traced chain step by step, classifies each point it reaches against the trimming loops
 * and records runs of points to keep. For a step it first looks for a loop vertex on it, then for
 * two ends nearest the same boundary edge, and then for crossings, which may be inserted as new
 * points. The array uv caches the parameters of the chain points and must stay in step with points
 * and tangents. The used flags keep a claimed loop sample from being taken again. The trace state
 * must already describe this surface's collapsed edges when the walk starts.
 */
#include "sgm/intersect/planeclip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "sgm/intersect/clip.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/intersect/tracer.h"
#include "sgm/intersect/tracestate.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmtrimvertices.h"
#include "utilities/memory/mempool.h"

namespace {

enum PcCode { PC_INSIDE, PC_ON, PC_OUTSIDE };

// Codes above -10 count as inside, -10 itself as on the loop and anything lower as outside. The
// walk treats on and inside differently, so the three cases must stay apart.
PcCode pcClassify(const int32_t* surface, double u, double v) {
  int code = 0;
  IN_OUT_ON_DBL(surface, &u, &v, &code);
  return code > -10 ? PC_INSIDE : (code == -10 ? PC_ON : PC_OUTSIDE);
}

}  // namespace

void TRIM_SAMPLE_ON_SEGMENT(const float* from, const float* to, const int* ne, const float* samples, int* used,
                            const float* tolerance, const int* swap, float* u, float* v, float* t, int* status) {
  *status = 1;
  const double dx = to[0] - from[0], dy = to[1] - from[1];
  const double d2 = dx * dx + dy * dy;
  // A squared length of 1e-12 means a segment of length 1e-6; stopping here also keeps the
  // division by d2 defined.
  if (d2 <= 1e-12 || *ne <= 0) return;
  int best = -1, within = 0;
  double bestDist = 1e30, bestT = 0;
  // The scan ends after ten samples within the tolerance, so the result is then the nearest of
  // those looked at so far.
  for (int k = 0; k < *ne && within < 10; ++k) {
    if (used[k] != 0) continue;
    double su = samples[5 * k + 3], sv = samples[5 * k + 4];
    if (*swap) std::swap(su, sv);
    const double s = ((su - from[0]) * dx + (sv - from[1]) * dy) / d2;
    if (s < 0 || s > 1) continue;
    const double dist = std::hypot(from[0] + s * dx - su, from[1] + s * dy - sv);
    if (dist <= *tolerance) ++within;
    if (dist < bestDist) bestDist = dist, best = k, bestT = s;
  }
  // Only the nearest sample is tested against the end limits; no second choice is tried. From (0,
  // 0) to (1, 0), a sample at (0.3, 0.00005) gives t = 0.3 and passes a tolerance of 0.0001.
  if (best < 0 || bestDist > *tolerance || !(bestT > 0.0001 && bestT < 0.9999)) return;
  *u = samples[5 * best + 3], *v = samples[5 * best + 4];
  if (*swap) std::swap(*u, *v);
  *t = static_cast<float>(bestT);
  used[best] = 1;
  *status = 0;
}

void TRIM_SAMPLE_NEAREST(const float* point, const float* tolerance, const int* ne, const float* samples, int* used,
                         float* u, float* v, float* distance, int* status) {
  *status = 1;
  int best = -1;
  double bestDist = 1e7;
  for (int k = 0; k < *ne; ++k) {
    if (used[k] != 0) continue;
    const double d =
        std::hypot(samples[5 * k] - point[0], samples[5 * k + 1] - point[1], samples[5 * k + 2] - point[2]);
    if (d < bestDist) bestDist = d, best = k;
  }
  *distance = static_cast<float>(bestDist);
  // With no free sample the distance stays 1e7 and u and v are untouched. Otherwise u and v are
  // set even when the status stays 1, which PLANE_TRACE_CLIP_TO_TRIM relies on when it accepts a
  // distance of up to twice its tolerance.
  if (best < 0) return;
  *u = samples[5 * best + 3], *v = samples[5 * best + 4];
  if (bestDist > *tolerance) return;
  used[best] = 1;
  *status = 0;
}

void PLANE_TRACE_CLIP_TO_TRIM(const float* plane, const int32_t* surface, int* count, int* total, float* points,
                              float* tangents, const int* mode3d, int* nruns, int* runs) {
  *nruns = 0;
  if (*count <= 0) return;
  const TraceState& st = SgmTraceState();
  const int deg = st.degenerate, c0 = st.collapsedAt0, c1 = st.collapsedAt1;
  const bool threeD = *mode3d != 0;
  MemWordIndex general = 0;
  int gs = 1;
  SGM_GEN_SRF_PRP(surface, &general, &gs);
  if (gs != 0) general = 0;
  // Frees the handle on every return from here on, and does nothing when no general form was made.
  struct Free {
    MemWordIndex* h;
    ~Free() {
      if (*h != 0) MEM_FREE_REAL(h);
    }
  } freeGeneral{&general};

  int ne = 0;
  EDGE_LOOP_COUNT(surface, &ne);
  std::vector<float> samples(5 * std::max(ne, 1) + 5);
  int nsamples = ne;
  if (ne > 0) TRIM_LOOP_SAMPLE(surface, &nsamples, samples.data());
  // The buffer was sized for ne records, so a larger reported count is cut back to it.
  nsamples = std::min(nsamples, ne);
  std::vector<int> used(std::max(nsamples, 1), 0);
  const double tol = sgmix::geometryTolerance();
  const double du = 1e-5, dv = 1e-5;
  const float ftol = static_cast<float>(tol);

  const double planeNorm =
      std::max(std::sqrt(static_cast<double>(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2])), 1e-20);
  auto planeValue = [&](const double* p) {
    return (plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] - plane[3]) / planeNorm;
  };
  // The parameter that tells how far a point is from a collapsed edge: u when deg is 1, otherwise
  // v. The edges lie at its values 0 and 1.
  auto across = [&](double u, double v) { return deg == 1 ? u : v; };
  auto onCollapsed = [&](double a, double eps) {
    return deg != 0 && ((c0 != 0 && a <= eps) || (c1 != 0 && a >= 1 - eps));
  };
  // Sized for the most insertions allowed, so the shifts below stay inside the array.
  std::vector<double> uv(2 * (*count + TRACE_CLIP_MAX_INSERTS + 2), -1.0);
  auto params = [&](int i, bool guess) {  // 0-based i
    double u = -1, v = -1;
    if (!threeD) {
      u = points[3 * i], v = points[3 * i + 1];
    } else {
      // The previous point's parameters start the projection, which suits neighbouring points of a
      // chain; without a guess it is given -1, -1.
      if (guess && i > 0) u = uv[2 * (i - 1)], v = uv[2 * (i - 1) + 1];
      const double p[3] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
      double r[12];
      sgmix::project(p, surface, general, &u, &v, r);
    }
    uv[2 * i] = u, uv[2 * i + 1] = v;
  };
  auto putSurfacePoint = [&](int i, double u, double v) {
    uv[2 * i] = u, uv[2 * i + 1] = v;
    if (!threeD) {
      points[3 * i] = static_cast<float>(u), points[3 * i + 1] = static_cast<float>(v), points[3 * i + 2] = 0;
      return;
    }
    double r[12];
    if (sgmix::surfaceD1(surface, u, v, r))
      for (int c = 0; c < 3; ++c) points[3 * i + c] = static_cast<float>(r[c]);
  };
  // dst may be a or b: each component is read before it is written and does not affect the others.
  auto lerpTangent = [&](int dst, int a, int b, double t) {
    for (int c = 0; c < 3; ++c)
      tangents[3 * dst + c] = static_cast<float>(tangents[3 * a + c] + t * (tangents[3 * b + c] - tangents[3 * a + c]));
    if (!threeD) tangents[3 * dst + 2] = 0;
  };
  auto boundaryOf = [&](int i, int* loop, int* seg, double* bu, double* bv) {
    double bt = 0;
    CLOSEST_POINT_TO_BOUNDARY_DBL(surface, &uv[2 * i], &uv[2 * i + 1], bu, bv, &bt, loop, seg);
  };

  // A chain starting on a collapsed edge is turned round.
  if (deg != 0) {
    params(0, false);
    // Reversing the order also reverses the direction of travel, so the tangents change sign. The
    // cached uv[0] then belongs to the old first point and is computed again before the walk.
    if (onCollapsed(across(uv[0], uv[1]), 0.001)) {
      const int three = 3;
      POINT_RECORDS_REVERSE(count, &three, points);
      POINT_RECORDS_REVERSE(count, &three, tangents);
      for (int i = 0; i < 3 * *count; ++i) tangents[i] = -tangents[i];
    }
  }

  std::vector<int> out;  // (first, last) pairs, 1-based
  bool open = false;
  int runStart = 0;
  auto openAt = [&](int i1) {
    open = true;
    runStart = i1;
  };
  // Run numbers are 1-based, while the walk index is 0-based, so point L is number L + 1. Closing
  // with no open run records nothing. A run may be a single point; pfBody skips such runs.
  auto closeAt = [&](int i1) {
    if (open) out.insert(out.end(), {runStart, i1});
    open = false;
  };
  int inserted = 0;
  bool armed = false, restarted = false;

  // Point 1.
  params(0, false);
  PcCode prevCode;
  {
    double u = uv[0], v = uv[1];
    // On a collapsed edge one space point has many parameter pairs, so its own pair says little
    // about inside or outside. A place 1% of the way to point 2 is classified instead.
    if (onCollapsed(across(u, v), 0.0001) && *count > 1) {
      params(1, true);
      u += 0.01 * (uv[2] - u), v += 0.01 * (uv[3] - v);
    }
    prevCode = pcClassify(surface, u, v);
    if (prevCode != PC_OUTSIDE) openAt(1);
  }
  for (int L = 1; L < *count; ++L) {  // 0-based current point
    // A previous point exactly on a collapsed edge has no definite second parameter and is not
    // used as a guess.
    const bool prevOnEdge = onCollapsed(across(uv[2 * (L - 1)], uv[2 * (L - 1) + 1]), 0.0);
    params(L, !prevOnEdge);
    double u = uv[2 * L], v = uv[2 * L + 1];
    // A collapsed edge ends the walk.
    if (onCollapsed(across(u, v), 0.001)) {
      // The reference changes u or v itself, so the run ends exactly on the edge at 0 or 1. Points
      // behind it join no run.
      double& a = deg == 1 ? u : v;
      a = a < 0.5 ? 0.0 : 1.0;
      if (open) {
        putSurfacePoint(L, u, v);
        closeAt(L + 1);
      }
      break;
    }
    // After a step with insertions, a run still open although its last point was outside is
    // dropped, not closed.
    if (restarted && open && prevCode == PC_OUTSIDE) open = false;
    restarted = false;
    const PcCode code = pcClassify(surface, u, v);
    // A loop vertex on the step.
    {
      const float from[2] = {static_cast<float>(uv[2 * (L - 1)]), static_cast<float>(uv[2 * (L - 1) + 1])};
      const float to[2] = {static_cast<float>(u), static_cast<float>(v)};
      const float stol = 0.0001f;
      const int noSwap = 0;
      float su = 0, sv = 0, t = 0;
      int ss = 1;
      // The first step of a chain that starts with an open run is not searched for a vertex.
      if (!(L == 1 && open))
        TRIM_SAMPLE_ON_SEGMENT(from, to, &nsamples, samples.data(), used.data(), &stol, &noSwap, &su, &sv, &t, &ss);
      if (ss == 0) {
        // The nearer end moves onto the vertex: t = 0.3 moves point L - 1, t = 0.5 moves L. No
        // point is added, so the count stays the same.
        const int replaced = t >= 0.5f ? L : L - 1;
        lerpTangent(replaced, L - 1, L, t);
        putSurfacePoint(replaced, su, sv);
        if (!open && code != PC_OUTSIDE)
          openAt(replaced + 1);
        else if (open && code == PC_OUTSIDE)
          closeAt(replaced + 1);
        prevCode = code;
        continue;
      }
    }
    // Both points nearest the same boundary edge.
    int l0 = 0, s0 = 0, l1 = 0, s1 = 0;
    double b0u, b0v, b1u, b1v;
    boundaryOf(L - 1, &l0, &s0, &b0u, &b0v);
    boundaryOf(L, &l1, &s1, &b1u, &b1v);
    bool handled = false;
    // Equal loop and segment numbers suggest a step along one boundary edge, where a loop sample
    // can serve as the run's end in place of a computed crossing.
    if (l0 == l1 && s0 == s1 && nsamples > 0) {
      const float p[3] = {points[3 * L], points[3 * L + 1], points[3 * L + 2]};
      float su = 0, sv = 0, dist = 0;
      int ss = 1;
      if (code == PC_ON && !open) {
        TRIM_SAMPLE_NEAREST(p, &ftol, &nsamples, samples.data(), used.data(), &su, &sv, &dist, &ss);
        double e[12];
        int S = L;
        // A sample is used only if it also lies on the cutting plane; otherwise moving the chain
        // point there would leave the intersection curve. Without a fitting sample the run still
        // opens, at point L unchanged.
        if (ss == 0 && sgmix::surfaceD1(surface, su, sv, e) && std::fabs(planeValue(e)) <= tol) {
          const double dL = std::pow(e[0] - points[3 * L], 2) + std::pow(e[1] - points[3 * L + 1], 2) +
                            std::pow(e[2] - points[3 * L + 2], 2);
          const double dP = std::pow(e[0] - points[3 * (L - 1)], 2) + std::pow(e[1] - points[3 * (L - 1) + 1], 2) +
                            std::pow(e[2] - points[3 * (L - 1) + 2], 2);
          if (dL <= tol && ((dL <= tol && dP <= tol) || dL <= dP))
            S = L;
          else if (dP < dL && dP <= tol)
            S = L - 1;
          putSurfacePoint(S, su, sv);
        }
        openAt(S + 1);
        handled = true;
      } else if (code == PC_OUTSIDE && open) {
        TRIM_SAMPLE_NEAREST(p, &ftol, &nsamples, samples.data(), used.data(), &su, &sv, &dist, &ss);
        double e[12];
        // When this fails, handled stays false and the step goes on to the crossing search.
        if (dist <= 2 * tol && sgmix::surfaceD1(surface, su, sv, e) && std::fabs(planeValue(e)) <= tol) {
          const double dL = std::hypot(e[0] - points[3 * L], e[1] - points[3 * L + 1], e[2] - points[3 * L + 2]);
          const double dP =
              std::hypot(e[0] - points[3 * (L - 1)], e[1] - points[3 * (L - 1) + 1], e[2] - points[3 * (L - 1) + 2]);
          const int S = dL <= dP ? L : L - 1;
          putSurfacePoint(S, su, sv);
          closeAt(S + 1);
          handled = true;
        }
      } else if (code == PC_INSIDE && !open) {
        TRIM_SAMPLE_NEAREST(p, &ftol, &nsamples, samples.data(), used.data(), &su, &sv, &dist, &ss);
        double e[12];
        if (dist <= 2 * tol && sgmix::surfaceD1(surface, su, sv, e) && std::fabs(planeValue(e)) <= tol) {
          putSurfacePoint(L, su, sv);
          openAt(L + 1);
          handled = true;
        }
      }
    }
    if (handled) {
      prevCode = code;
      continue;
    }
    // Crossings of the step with the loops.
    float fractions[64];
    int nf = 0;
    {
      const float fu0 = static_cast<float>(uv[2 * (L - 1)]), fv0 = static_cast<float>(uv[2 * (L - 1) + 1]);
      const float fu1 = static_cast<float>(u), fv1 = static_cast<float>(v);
      TRIM_CROSSINGS_ON_UV_SEGMENT(&fu0, &fv0, &fu1, &fv1, surface, &nf, fractions);
    }
    if (nf == 0) {
      if (onCollapsed(across(u, v), 0.05)) {
        prevCode = code;
        continue;
      }
      if (!open) {
        if (code == PC_ON) {
          openAt(L + 1);
        } else if (code == PC_INSIDE) {
          // Without a crossing, a first inside point only arms the walk; the next such point opens
          // the run at number L, the point before it.
          if (armed) openAt(L);
          armed = !armed;
        }
      } else if (code == PC_OUTSIDE && std::hypot(b1u - u, b1v - v) > 0.001) {
        closeAt(L);
      }
      prevCode = code;
      continue;
    }
    // Insert the crossings before point L.
    const double pu = uv[2 * (L - 1)], pv = uv[2 * (L - 1) + 1];
    int i = 0;
    for (int k = 0; k < nf; ++k) {
      const double t = fractions[k];
      const double cu = pu + t * (u - pu), cv = pv + t * (v - pv);
      // A crossing at the start of the step uses the point already there, number L + i. The
      // runStart tests below keep a run that has just opened there from closing at once.
      if (std::fabs(cu - pu) <= du && std::fabs(cv - pv) <= dv) {
        // Leaving from a point on the loop opens nothing.
        if (!open && code != PC_OUTSIDE)
          openAt(L + i);
        else if (!open)
          continue;
        else if (code == PC_OUTSIDE && runStart != L + i)
          closeAt(L + i);
        else if (code == PC_ON && runStart != L + i)
          closeAt(L + i + 1);
        continue;
      }
      // A crossing at the end of the step needs no new point either, since the current point,
      // number L + i + 1, already lies on it.
      if (std::fabs(cu - u) <= du && std::fabs(cv - v) <= dv) {
        if (!open)
          openAt(L + i + 1);
        else if (code == PC_OUTSIDE)
          closeAt(L + i);
        else if (code == PC_ON)
          closeAt(L + i + 1);
        continue;
      }
      if (onCollapsed(across(cu, cv), 0.05)) continue;
      if (inserted >= TRACE_CLIP_MAX_INSERTS) break;
      const int at = L + i;  // 0-based position of the new point
      // All three arrays shift by the same amount. With L = 3, i = 0 and ten points, at is 3 and
      // the seven points 3 to 9 move to 4 to 10.
      const int tail = *count - at;
      std::memmove(points + 3 * (at + 1), points + 3 * at, sizeof(float) * 3 * tail);
      std::memmove(tangents + 3 * (at + 1), tangents + 3 * at, sizeof(float) * 3 * tail);
      std::memmove(&uv[2 * (at + 1)], &uv[2 * at], sizeof(double) * 2 * tail);
      ++*count, ++*total, ++inserted, ++i;
      // Tangent between the neighbours now at at - 1 and at + 1.
      lerpTangent(at, at - 1, at + 1, t);
      putSurfacePoint(at, cu, cv);
      // Crossings alternately open and close runs, except that the last one leaves an open run
      // open when the step ends inside or on a loop.
      const bool last = k + 1 == nf;
      if (!open)
        openAt(at + 1);
      else if (!(last && code != PC_OUTSIDE))
        closeAt(at + 1);
    }
    if (i > 0) {
      // Brings L back to the point the step was heading for, so the next pass does not walk over
      // the inserted points.
      L += i;
      restarted = true;
      if (L + 1 >= *count && open) open = false;
    }
    prevCode = code;
  }
  if (open) closeAt(*count);
  // Both ends of a two-point chain can lie on the boundary while the stretch between them is
  // outside, so the middle decides.
  if (*count == 2 && out.size() == 2) {
    const double mu = 0.5 * (uv[0] + uv[2]), mv = 0.5 * (uv[1] + uv[3]);
    if (pcClassify(surface, mu, mv) == PC_OUTSIDE) out.clear();
  }
  *nruns = static_cast<int>(out.size() / 2);
  std::copy(out.begin(), out.end(), runs);
}
