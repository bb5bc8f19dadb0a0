#include "geom/build/spansample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/knotbreaks.h"
#include "geom/eval/sgmcurve.h"
#include "geom/math/blobheader.h"

namespace {

constexpr float kNoRadius = 2123.0f;
constexpr float kNearlyOne = 0.99999988f;

struct SpanRow {
  float p[3];
  float t[3];
  float s;
};

// Point and unit tangent at s; false when the evaluation fails or (after
// the first sample) the tangent is shorter than 1e-20.
bool spanEval(const int32_t* blob, float s, bool first, SpanRow* row) {
  float r[12];
  int st = 0;
  const int order = 1;
  SGM_CURVE_EVALUATE(blob, &s, &order, r, &st);
  if (st == 1) return false;
  const double l =
      std::sqrt(static_cast<double>(r[3]) * r[3] + static_cast<double>(r[4]) * r[4] + static_cast<double>(r[5]) * r[5]);
  if (!first && l < 1e-20) return false;
  const double f = 1.0 / std::max(l, 1e-10);
  for (int c = 0; c < 3; ++c) row->p[c] = r[c], row->t[c] = static_cast<float>(r[3 + c] * f);
  row->s = s;
  return true;
}

double dot3(const float* a, const float* b) {
  return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] + static_cast<double>(a[2]) * b[2];
}

// The adaptive walk over one span [s0, s1]: rows appended to out, at most
// room; returns the rows written (0 when fewer than 2).
int spanWalk(const int32_t* blob, float s0, float s1, float tol, int room, bool paramRows, std::vector<SpanRow>& out) {
  if (s0 > s1 || room < 1) return 0;
  const float tp = std::max(std::fabs(tol), 1e-5f);
  const float h0 = std::min(0.34f, std::max(0.05f, 20.0f * tp));
  float hmin = 1e-5f;
  float r = kNoRadius, rOld = kNoRadius, chord = 10.0f * std::fabs(tol);
  std::vector<SpanRow> rows;
  SpanRow P0;
  if (!spanEval(blob, s0, true, &P0)) return 0;
  rows.push_back(P0);
  // Estimates as they stood before each accepted sample, for a removal.
  struct Saved {
    float chord, r, rOld;
  };
  std::vector<Saved> saved(1, {chord, r, rOld});
  float s = s0, h = h0, hAccepted = h0;
  int steps = 1;
  while (true) {
    int retry = 0;
    bool forced = false, last = false;
    SpanRow P1;
    float sp = 0.0f, L = 0.0f, sinT = 0.0f;
    while (true) {
      sp = s + h;
      last = false;
      if (sp >= s1) {
        if (h == h0) h *= 0.5f;
        if (h > 2.0f * hAccepted) h *= 0.5f;
        sp = s + h;
        if (sp >= s1) sp = s1, last = true;
      }
      if (!spanEval(blob, sp, false, &P1)) goto done;
      const float C[3] = {P1.p[0] - P0.p[0], P1.p[1] - P0.p[1], P1.p[2] - P0.p[2]};
      L = static_cast<float>(std::sqrt(dot3(C, C)));
      if (L < 1e-20f) {
        sinT = 0.0f;
        L = chord;
        break;
      }
      const double c = dot3(P0.t, P1.t);
      sinT = 1.0 - c * c > 0.0 ? static_cast<float>(std::sqrt(1.0 - c * c)) : 0.0f;
      const float Ch[3] = {C[0] / L, C[1] / L, C[2] / L};
      const double a = std::max(dot3(P0.t, Ch), dot3(P1.t, Ch));
      double ratio;
      bool force;
      if (a > c) {
        if (c > kNearlyOne) break;
        const double d = c < 0.0 ? 1.0 - c : sinT;
        ratio = d * L / (8.0 * tp);
        force = c <= 0.5;
      } else {
        if (a >= kNearlyOne) break;
        const double d = a < 0.0 ? 1.0 - a : (1.0 - a * a > 0.0 ? std::sqrt(1.0 - a * a) : 0.0);
        ratio = d * L / (4.0 * tp);
        force = a <= 0.7;
      }
      if (force && !forced) {
        forced = true;
        ratio = std::max(ratio, 9.0);
        retry = -3;
      }
      if (ratio < 1.1 || h == hmin) break;
      if (++retry > 3) break;
      h = std::max(hmin, static_cast<float>(h / std::sqrt(ratio)));
    }
    // Acceptance: the sample before may lie on the parabola's chord.
    if (rows.size() >= 2) {
      const SpanRow& Pp = rows[rows.size() - 2];
      const float D[3] = {P1.p[0] - Pp.p[0], P1.p[1] - Pp.p[1], P1.p[2] - Pp.p[2]};
      const double dd = dot3(D, D);
      double dev = 0.0;
      if (dd >= 1e-20) {
        const float Q[3] = {P0.p[0] - Pp.p[0], P0.p[1] - Pp.p[1], P0.p[2] - Pp.p[2]};
        const double u = dot3(Q, D) / dd;
        if (!(std::fabs(1.0 - u) <= hmin || std::fabs(u) < 1e-20)) {
          double w2 = 0.0;
          for (int k = 0; k < 3; ++k) {
            const double w = P0.p[k] / (u * (1.0 - u)) - Pp.p[k] / u - P1.p[k] / (1.0 - u);
            w2 += w * w;
          }
          dev = std::sqrt(w2) / 4.0;
        }
      }
      if (dev <= tol) {
        rows.pop_back();
        chord = saved.back().chord, r = saved.back().r, rOld = saved.back().rOld;
        saved.pop_back();
        P0 = rows.back();
      }
    }
    if (static_cast<int>(rows.size()) == room) break;
    saved.push_back({chord, r, rOld});
    rows.push_back(P1);
    if (last) break;
    hAccepted = sp - s;
    P0 = P1;
    s = sp;
    // Next step from the radius of curvature.
    chord = L;
    rOld = r;
    float cand;
    if (sinT <= 4.472e-5f) {
      r = kNoRadius;
      cand = h0;
    } else {
      if (L > 0.001f) r = std::fabs(L / sinT);
      if (rOld / r > 1.9f || rOld / r < 0.55f) rOld = r;
      const float rr = std::max(2.0f * r - rOld, 0.015f);
      cand = std::min(h0, static_cast<float>(h * std::sqrt(rr * 8.0f * tp) / L));
    }
    cand = std::min(cand, 1.5f * h);
    h = std::max(cand, hmin);
    ++steps;
    if (steps == 1000 || steps == 2000) hmin *= 10.0f;
    if (steps > 5000) break;
  }
done:
  int count = static_cast<int>(rows.size());
  if (count > 3 && count < room) {
    const SpanRow& a = rows[count - 2];
    const SpanRow& b = rows[count - 1];
    const float d[3] = {a.p[0] - b.p[0], a.p[1] - b.p[1], a.p[2] - b.p[2]};
    const bool close = paramRows ? std::fabs(a.s - b.s) <= 0.001f : std::sqrt(dot3(d, d)) < 1e-4;
    if (close) rows[count - 2] = rows[count - 1], rows.pop_back(), --count;
  }
  if (count < 2) return 0;
  out.insert(out.end(), rows.begin(), rows.end());
  return count;
}

// The stretch cut into spans and walked; rows of all spans, joints once.
void spanSubdivide(float t0, float t1, float tol, const int32_t* blob, int room, bool paramRows,
                   std::vector<SpanRow>& rows) {
  rows.clear();
  std::vector<float> joints;
  joints.push_back(t0);
  const int form = blob[GEOM_BLOB_FORM];
  if (form == 114) {
    const int m = blob[blob[GEOM_BLOB_BODY_START] - 2];
    const float step = std::fabs(static_cast<float>(m)) < 1e-20f ? 0.0f : 1.0f / static_cast<float>(m);
    const int first = std::min(m, static_cast<int>(static_cast<float>(m) * t0) + 1);
    const int lastPiece = std::min(m, static_cast<int>(static_cast<float>(m) * t1) + 1);
    for (int k = 1; k < lastPiece - first + 1; ++k) joints.push_back(t0 + step * static_cast<float>(k));
  } else if (form == 102 || form == 116) {
    std::vector<float> list(GEOM_KNOT_BREAKPOINTS_MAX + 2);
    int nb = 0;
    CURVE_KNOT_BREAKPOINTS(blob, &nb, list.data());
    if (nb > 2) {
      const float w18 = GeomBlobReal(blob, 18), w19 = GeomBlobReal(blob, 19);
      const float a = w18 + t0 * (w19 - w18), b = w18 + t1 * (w19 - w18);
      const float eps = std::max({(b - a) * 1e-5f, std::fabs(a) * 1e-6f, std::fabs(b) * 1e-6f});
      for (int i = 1; i < nb - 1; ++i)
        if (list[i] > a + eps && list[i] < b - eps) joints.push_back((list[i] - w18) / (w19 - w18));
    }
  }
  joints.push_back(t1);
  int left = room;
  for (size_t k = 0; k + 1 < joints.size(); ++k) {
    if (joints[k] < t0 || joints[k + 1] > t1) continue;
    std::vector<SpanRow> span;
    int c = spanWalk(blob, joints[k], joints[k + 1], tol, left, paramRows, span);
    if (c == 0) continue;
    const bool final = k + 2 == joints.size();
    if (!final) --c;
    rows.insert(rows.end(), span.begin(), span.begin() + c);
    left -= c;
    if (static_cast<int>(rows.size()) >= room) {
      rows.resize(static_cast<size_t>(room));
      return;
    }
    if (left == 1 && !final) {
      rows.push_back(span[static_cast<size_t>(c)]);
      return;
    }
    if (final) return;
  }
}

}  // namespace

void GEOM_SPAN_SUBDIVIDE_E2(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* points, float* tangents, int* count) {
  std::vector<SpanRow> rows;
  spanSubdivide(*t0, *t1, *tol, blob, *room, false, rows);
  *count = static_cast<int>(rows.size());
  for (int i = 0; i < *count; ++i)
    for (int c = 0; c < 3; ++c) points[3 * i + c] = rows[i].p[c], tangents[3 * i + c] = rows[i].t[c];
}

void GEOM_SPAN_SUBDIVIDE_E4(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* params, int* count) {
  std::vector<SpanRow> rows;
  spanSubdivide(*t0, *t1, *tol, blob, *room, true, rows);
  *count = static_cast<int>(rows.size());
  for (int i = 0; i < *count; ++i) params[i] = rows[i].s;
}

void GEOM_SPAN_SUBDIVIDE_E5(const float* t0, const float* t1, const float* tol, const int32_t* blob, const int* room,
                            float* points, float* params, int* count) {
  std::vector<SpanRow> rows;
  spanSubdivide(*t0, *t1, *tol, blob, *room, true, rows);
  *count = static_cast<int>(rows.size());
  for (int i = 0; i < *count; ++i) {
    for (int c = 0; c < 3; ++c) points[3 * i + c] = rows[i].p[c];
    params[i] = rows[i].s;
  }
}

void PARAM_LIST_BISECT(const int* n, float* values, const int* maximum, const int* minimum, int* out) {
  int m = *n;
  while (m >= 2 && 2 * m - 1 < *maximum && m < *minimum) {
    for (int i = m - 1; i >= 0; --i) values[2 * i] = values[i];
    for (int i = 1; i < 2 * m - 1; i += 2) values[i] = 0.5f * (values[i - 1] + values[i + 1]);
    m = 2 * m - 1;
  }
  *out = m;
}
