/*
 * Assigns parameters in [0, 1] to a sequence of points and suggests end-tangent magnitudes. One
 * pass over the chords stores their lengths and the turning angles between neighbours, with the
 * given tangents standing in beyond the two ends. A second pass accumulates the parameters by mode
 * and normalises them. The magnitudes come last because they need the normalised end spans.
 */
#include "geom/math/chordparams.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

float chordAngleBetween(const float* a, float la, const float* b, float lb, int nc) {
  // A chord of zero length has no direction, so it counts as no turn and the division below is
  // avoided.
  if (la == 0.0f || lb == 0.0f) return 0.0f;
  float dot = 0.0f;
  for (int c = 0; c < nc; ++c) dot += a[c] * b[c];
  return std::acos(std::clamp(dot / (la * lb), -1.0f, 1.0f));
}

float chordVecLength(const float* v, int nc) {
  float s = 0.0f;
  for (int c = 0; c < nc; ++c) s += v[c] * v[c];
  return std::sqrt(s);
}

// End-tangent magnitude for the end chord L, its angle h and the parameter
// chordVecLength of the end span; the plain chord where the formula has no value.
float chordEndLength(float L, float h, float span) {
  // For a straight end (h = 0) with L = 3 and span 0.5 this gives 12 / (3 * 0.5 * 2) = 4. At h =
  // 120 degrees the bracket vanishes and the plain chord is returned.
  const float c = std::cos(0.75f * h), den = (1.0f + 2.0f * std::cos(h)) * span * (1.0f + c);
  if (!(std::fabs(den) > 1e-12f)) return L;
  return 4.0f * L * c / den;
}

}  // namespace

void CHORD_LENGTH_PARAMS(const int* n, const int* ld, const int* nc, const float* points, const float* startTangent,
                         const float* endTangent, const int* mode, float* params, float* lengths) {
  // At most three coordinates are used, because the local vectors hold three.
  const int np = *n, dims = std::min(*nc, 3), stride = *ld;
  auto P = [&](int k) { return points + stride * (k - 1); };
  auto chord = [&](int k, float* d) {
    for (int c = 0; c < dims; ++c) d[c] = P(k + 1)[c] - P(k)[c];
    return chordVecLength(d, dims);
  };
  float d[3] = {};
  if (np < 2) {
    if (np == 1) params[0] = 0.0f;
    return;
  }
  std::vector<float> W;
  try {
    // The first half holds chord lengths at 1 to np - 1, the second half the angle at point k in
    // np + k.
    W.resize(2 * static_cast<size_t>(np));
  } catch (const std::bad_alloc&) {
    for (int k = 1; k <= np; ++k) params[k - 1] = static_cast<float>(k - 1) / static_cast<float>(np - 1);
    lengths[0] = chord(1, d);
    lengths[1] = chord(np - 1, d);
    return;
  }
  if (np == 2) {
    params[0] = 0.0f, params[1] = 1.0f;
    lengths[0] = lengths[1] = chord(1, d);
    return;
  }
  auto w = [&](int i) -> float& { return W[i - 1]; };
  float prev[3] = {};
  float lprev = chord(1, prev);
  w(1) = lprev;
  // End angles, here and at the last point, are stored doubled; they are halved again before the
  // tangent magnitudes are computed.
  w(np + 1) = 2.0f * chordAngleBetween(startTangent, 1.0f, prev, lprev, dims);
  params[0] = 0.0f;
  for (int k = 2; k <= np; ++k) {
    float cur[3] = {};
    float lcur;
    if (k < np) {
      lcur = chord(k, cur);
      w(k) = lcur;
    } else {
      for (int c = 0; c < dims; ++c) cur[c] = endTangent[c];
      lcur = 1.0f;
    }
    float a = chordAngleBetween(prev, lprev, cur, lcur, dims);
    if (k == np) a *= 2.0f;
    w(np + k) = a;
    std::copy(cur, cur + 3, prev);
    lprev = lcur;
  }
  for (int k = 2; k <= np; ++k) {
    switch (*mode) {
      case 1:
        params[k - 1] = params[k - 2] + w(k - 1);
        break;
      case 2:
        // The chord is stretched by the mean angle at its two ends: length 2 with angles 0.2 and
        // 0.4 advances by 2 * 1.3 = 2.6.
        params[k - 1] = params[k - 2] + w(k - 1) * (1.0f + (w(np + k - 1) + w(np + k)) / 2.0f);
        break;
      case 3:
        params[k - 1] = params[k - 2] + 1.0f;
        break;
      default:
        break;
    }
  }
  const float last = params[np - 1];
  // Written as a negated comparison so that a NaN total also falls back to uniform parameters, as
  // a zero total does.
  if (!(last > 0.0f) || !std::isfinite(last)) {
    for (int k = 1; k <= np; ++k) params[k - 1] = static_cast<float>(k - 1) / static_cast<float>(np - 1);
  } else {
    for (int k = 2; k <= np; ++k) params[k - 1] /= last;
  }
  const float h0 = w(np + 1) / 2.0f, hn = w(2 * np) / 2.0f;
  lengths[0] = chordEndLength(w(1), h0, params[1]);
  lengths[1] = chordEndLength(w(np - 1), hn, 1.0f - params[np - 2]);
}
