#include "geom/build/uvproject.h"

#include <algorithm>
#include <cmath>

#include "geom/build/buildhooks.h"
#include "geom/math/blobheader.h"

namespace {

constexpr int kTessellatedForm1 = 1036;
constexpr int kTessellatedForm2 = 1042;

float clamp01(float x) { return std::min(1.0f, std::max(0.0f, x)); }

void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Moves one parameter of P (the sample just stored) or R (the one before)
// onto the other side of the seam, by the first rule that applies. With
// `strict` the sample P only moves when R is not already on that side.
void seamRepair(float* pu, float* ru, bool strict) {
  if (!strict) {
    if (*pu <= 0.0001f)
      *pu = 1.0f;
    else if (*pu >= 0.9999f)
      *pu = 0.0f;
    else if (*ru <= 0.0001f)
      *ru = 1.0f;
    else if (*ru >= 0.9999f)
      *ru = 0.0f;
    return;
  }
  if (*pu <= 0.0001f && *ru != 1.0f)
    *pu = 1.0f;
  else if (*pu >= 0.9999f && *ru != 0.0f)
    *pu = 0.0f;
  else if (*ru <= 0.0001f)
    *ru = 1.0f;
  else if (*ru >= 0.9999f)
    *ru = 0.0f;
}

// The step in one parameter between two samples, measured the short way
// round when it exceeds half the square.
float seamStep(float p, float r) {
  float d = std::fabs(p - r);
  if (d > 0.5f) d = std::fabs((1.0f - p) - r);
  return d;
}

// Parameter-space direction of the curve derivative d at a projection
// result (point, normal, dP/du, dP/dv); 0 when none can be formed.
int paramTangent(const float* result, float* d) {
  double n[3] = {result[3], result[4], result[5]};
  const double nl = std::sqrt(dot(n, n));
  if (nl <= 1e-8) return 0;
  for (double& x : n) x /= nl;
  const double D0[3] = {d[0], d[1], d[2]};
  double dn[3], D[3];
  cross(D0, n, dn);
  cross(n, dn, D);
  const double dl = std::sqrt(dot(D, D));
  if (!(dl > 0.0)) return 0;
  for (double& x : D) x /= dl;
  const double su[3] = {result[6], result[7], result[8]}, sv[3] = {result[9], result[10], result[11]};
  double c[3];
  cross(su, sv, c);
  long double k = static_cast<long double>(c[0]) * c[0] + static_cast<long double>(c[1]) * c[1] +
                  static_cast<long double>(c[2]) * c[2];
  if (std::fabs(k) <= 1e-20L) {
    std::copy(n, n + 3, c);
    k = static_cast<long double>(dot(c, c));
  }
  double w[3];
  cross(D, sv, w);
  double du = static_cast<double>(dot(c, w) / k);
  cross(su, D, w);
  double dv = static_cast<double>(dot(c, w) / k);
  const double m = std::max(std::fabs(du), std::fabs(dv));
  if (std::fabs(du) < 0.0001 * m) du = 0.0;
  if (std::fabs(dv) < 0.0001 * m) dv = 0.0;
  if (!(m > 1e-6)) return 0;
  d[0] = static_cast<float>(du), d[1] = static_cast<float>(dv), d[2] = 0.0f;
  return 1;
}

}  // namespace

int UvSamplesProject(int32_t* surface, MemWordIndex handle, const UvEdgeRecord& edges, int n, float* points,
                     float* derivatives, int* flags) {
  if (n <= 0) return 0;
  const int cu = surface[GEOM_SURFACE_CLOSED_U], cv = surface[GEOM_SURFACE_CLOSED_V];
  const int e = edges.direction, f0 = edges.flagAt0, f1 = edges.flagAt1;
  const bool closed = cu != 0 || cv != 0;
  const bool bothEdges = e != 0 && f0 + f1 >= 2;
  const float edgeValue = f0 == 1 ? 0.0f : 1.0f;
  const int32_t noClamp = surface[GEOM_SURFACE_NO_CLAMP] == 1 ? 1 : 0;
  const int ai = e == 2 ? 1 : 0, bi = 1 - ai;
  const bool tessellated = surface[GEOM_BLOB_FORM] == kTessellatedForm1 || surface[GEOM_BLOB_FORM] == kTessellatedForm2;
  auto P = [points](int i) { return points + 3 * i; };
  float stored[2] = {-1.0f, -1.0f};
  int pending = -1;
  for (int i = 0; i < n; ++i) {
    // 1. Start guess.
    float guess[2] = {-1.0f, -1.0f};
    if (i > 0) {
      guess[0] = stored[0], guess[1] = stored[1];
      const float ga = guess[ai];
      const bool keep = !closed || (e != 0 && ((f0 != 0 && ga <= 0.005f) || (f1 != 0 && ga >= 0.995f)));
      if (!keep) {
        if (cu == 1 && (guess[0] < 0.1f || guess[0] > 0.9f)) guess[0] = guess[1] = -1.0f;
        if (cv == 1 && (guess[1] < 0.1f || guess[1] > 0.9f)) guess[0] = guess[1] = -1.0f;
      }
    }
    // 2. The no-clamp flag is switched off for a projection that starts
    // next to a degenerate edge.
    bool restore = false;
    if (noClamp == 1 && e != 0) {
      const float ga = guess[ai];
      if ((bothEdges && (ga < 0.25f || ga > 0.75f)) || (!bothEdges && std::fabs(ga - edgeValue) < 0.25f)) {
        surface[GEOM_SURFACE_NO_CLAMP] = 0;
        restore = true;
      }
    }
    // 3. Project.
    float uv[2] = {guess[0], guess[1]}, result[12];
    const int st = GeomBuildSurfaceNearestPoint(P(i), surface, handle, &uv[0], &uv[1], result);
    if (restore) surface[GEOM_SURFACE_NO_CLAMP] = noClamp;
    if (st != 0) return 1;
    // 4. Snap onto a degenerate edge and repair the parameter along it.
    if (e != 0) {
      bool snapped = false;
      if (bothEdges) {
        if (uv[ai] < 0.002f)
          uv[ai] = 0.0f, snapped = true;
        else if (uv[ai] > 0.998f)
          uv[ai] = 1.0f, snapped = true;
      } else if (std::fabs(uv[ai] - edgeValue) < 0.002f) {
        uv[ai] = edgeValue, snapped = true;
      }
      if (snapped) {
        if (i < 2) {
          pending = i;
        } else {
          const float* r1 = P(i - 1);
          const float* r2 = P(i - 2);
          const float da = r1[ai] - r2[ai];
          if (da > 0.0f)
            uv[bi] = clamp01(r1[bi] + (r1[bi] - r2[bi]) / da * std::fabs(uv[ai] - r1[ai]));
          else
            uv[bi] = r1[bi];
        }
      }
    }
    // 5. The ends of the list on a closed surface settle onto the square.
    if ((i == 0 || i == n - 1) && closed) {
      const int c = cu != 0 ? 0 : 1;
      if (uv[c] < 0.0001f)
        uv[c] = 0.0f;
      else if (uv[c] > 0.9999f)
        uv[c] = 1.0f;
    }
    // 6. Clamp across a degenerate edge.
    if (e != 0) {
      if (uv[ai] < 0.0f && f0 == 1) uv[ai] = 0.0f;
      if (uv[ai] > 1.0f && f1 == 1) uv[ai] = 1.0f;
    }
    // 7. Store.
    P(i)[0] = uv[0], P(i)[1] = uv[1], P(i)[2] = 0.0f;
    stored[0] = uv[0], stored[1] = uv[1];
    // 8. Jumps across a seam put one of the two samples on the other side.
    if (closed && i > 0) {
      float* p = P(i);
      float* r = P(i - 1);
      const float du = seamStep(p[0], r[0]), dv = seamStep(p[1], r[1]);
      if (cu == 1 && std::fabs(p[0] - r[0]) > 0.5f) seamRepair(&p[0], &r[0], du > dv);
      if (cv == 1 && std::fabs(p[1] - r[1]) > 0.5f) seamRepair(&p[1], &r[1], dv > du);
    }
    // 9. Parameter-space tangent.
    float* d = derivatives + 3 * i;
    flags[i] = (e != 0 || tessellated) ? 0 : paramTangent(result, d);
  }
  // A snapped sample among the first two takes its parameter along the edge
  // from the two samples after it.
  if (pending >= 0 && pending + 2 < n) {
    const int j = pending;
    const float da = P(j + 2)[ai] - P(j + 1)[ai], db = P(j + 2)[bi] - P(j + 1)[bi];
    const float step = std::fabs(P(j + 1)[ai] - P(j)[ai]);
    if (std::fabs(da) < std::fabs(db) || std::fabs(da) <= 0.0f)
      P(j)[bi] = P(j + 1)[bi];
    else
      P(j)[bi] = clamp01(P(j + 1)[bi] - db / da * step);
  }
  return 0;
}
