// Multilinear table interpolation and complex-value conversions.
#include "fields/eval/fldinterp.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "fields/eval/fldtable.h"

namespace {

constexpr float fldDegPerRad = 57.29578f;
constexpr float fldRadPerDeg = 0.017453292f;

// Each axis has a 1-based lower and upper entry and a weight that is -1 at the lower and +1 at the
// upper one. The defaults make a skipped axis drop out: 1 - w is 0 and 1 + w is 2, so entry 1
// counts in full once the sum is halved.
struct FldBracket {
  int l[3] = {1, 1, 1};
  int u[3] = {1, 1, 1};
  float w[3] = {1.0f, 1.0f, 1.0f};
  bool outside = false;
};

int fldInterpBracket(int n1, int n2, int n3, const float* a1, const float* a2, const float* a3, const float* variables,
                     const int* positions, int mode, FldBracket* b) {
  const int clamp = mode == FLD_EXTRAP_CONSTANT ? 1 : 0;
  const int sizes[3] = {n1, n2, n3};
  const float* axes[3] = {a1, a2, a3};
  for (int i = 0; i < 3; ++i) {
    // A second or third axis of one entry keeps the default bracket; neither its abscissae nor its
    // position is read.
    if (i > 0 && sizes[i] <= 1) continue;
    const float v = variables[positions[i] - 1];
    if (int st = FLD_TABLE_BRACKET(&b->l[i], &b->u[i], &b->w[i], &v, &clamp, axes[i], &sizes[i])) return st;
  }
  // Without clamping, a value past an end gets a weight beyond 1 in size: on an axis from 0 to 10,
  // the value 12 gives 2 * 12 / 10 - 1 = 1.4. The margin of 0.0001 keeps rounding at an end from
  // counting as outside.
  float wmax = b->w[0], wmin = b->w[0];
  for (float w : b->w) {
    if (w > wmax) wmax = w;
    if (w < wmin) wmin = w;
  }
  b->outside = (n1 == 1 && b->w[0] != 0.0f) || wmax > 1.0001f || wmin < -1.0001f;
  return 0;
}

float fldInterpPlane(int n2, int n3, const float* plane, const FldBracket& b) {
  auto at = [&](int k1, int k2, int k3) {
    return plane[static_cast<long>(k1 - 1) * n2 * n3 + static_cast<long>(k2 - 1) * n3 + (k3 - 1)];
  };
  const float w1 = b.w[0], w2 = b.w[1], w3 = b.w[2];
  if (n2 < 2 && n3 < 2) return ((1.0f - w1) * at(b.l[0], 1, 1) + (1.0f + w1) * at(b.u[0], 1, 1)) / 2.0f;
  if (n3 < 2)
    return ((1.0f - w1) * (1.0f - w2) * at(b.l[0], b.l[1], 1) + (1.0f + w1) * (1.0f - w2) * at(b.u[0], b.l[1], 1) +
            (1.0f + w1) * (1.0f + w2) * at(b.u[0], b.u[1], 1) + (1.0f - w1) * (1.0f + w2) * at(b.l[0], b.u[1], 1)) /
           4.0f;
  float sum = 0.0f;
  // Bits 0, 1 and 2 of c choose the upper entry on axes 1, 2 and 3, so c = 5 takes upper, lower,
  // upper. A table with n2 = 1 and n3 > 1 also comes here and relies on the default bracket of
  // axis 2.
  for (int c = 0; c < 8; ++c) {
    const bool h1 = c & 1, h2 = c & 2, h3 = c & 4;
    const float f = (h1 ? 1.0f + w1 : 1.0f - w1) * (h2 ? 1.0f + w2 : 1.0f - w2) * (h3 ? 1.0f + w3 : 1.0f - w3);
    sum += f * at(h1 ? b.u[0] : b.l[0], h2 ? b.u[1] : b.l[1], h3 ? b.u[2] : b.l[2]);
  }
  return sum / 8.0f;
}

// Has the bits of UTL_UNDEFINED_REAL_BITS in fldnull.h, which differ from the null real's, so a
// null test does not catch this value.
float fldNullReal() {
  const std::uint32_t bits = 0xC4653601u;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

int FLD_TABLE_INTERP(const int* n1, const int* n2, const int* n3, const float* axis1, const float* axis2,
                     const float* axis3, const float* data, const float* variables, float* result, const int* positions,
                     const int* /*ignored*/, const int* mode) {
  FldBracket b;
  if (int st = fldInterpBracket(*n1, *n2, *n3, axis1, axis2, axis3, variables, positions, *mode, &b)) return st;
  const float value = fldInterpPlane(*n2, *n3, data, b);
  *result = b.outside && *mode == FLD_EXTRAP_ZERO ? 0.0f : value;
  return 0;
}

int FLD_TABLE_INTERP_MULTI(const int* n1, const int* n2, const int* n3, const int* m, const float* axis1,
                           const float* axis2, const float* axis3, const float* data, const int* form,
                           const float* phaseRef, const float* variables, const int* positions, const int* /*ignored*/,
                           const int* mode, float* out) {
  FldBracket b;
  if (int st = fldInterpBracket(*n1, *n2, *n3, axis1, axis2, axis3, variables, positions, *mode, &b)) return st;
  const long entries = static_cast<long>(*n1) * *n2 * *n3;
  for (int j = 0; j < *m; ++j) out[j] = fldInterpPlane(*n2, *n3, data + j * entries, b);
  // Returns before the form is looked at, so a point outside gets plain zeros in every form.
  if (b.outside && *mode == FLD_EXTRAP_ZERO) {
    for (int j = 0; j < *m; ++j) out[j] = 0.0f;
    return 0;
  }
  if (*form != FLD_COMPLEX_MP_DEG && *form != FLD_COMPLEX_MP_RAD) return 0;
  if (*m != 2) return FLD_STS_COMPLEX_COUNT;
  const float re = out[0], im = out[1];
  const float magnitude = std::sqrt(re * re + im * im);
  // The phases are the second plane of phaseRef. The reference is interpolated along axis 1 only,
  // at the first entry of the other two axes.
  const float* phases = phaseRef + entries;
  const long rowStride = static_cast<long>(*n2) * *n3;
  const float reference =
      ((1.0f - b.w[0]) * phases[(b.l[0] - 1) * rowStride] + (1.0f + b.w[0]) * phases[(b.u[0] - 1) * rowStride]) / 2.0f;
  // A zero vector has no angle, so the reference phase stands.
  float phase = reference;
  if (re != 0.0f || im != 0.0f) {
    phase = std::atan2(im, re);
    const float half = *form == FLD_COMPLEX_MP_DEG ? 180.0f : 3.14159265f;
    if (*form == FLD_COMPLEX_MP_DEG) phase *= fldDegPerRad;
    // Whole turns bring the phase within half a turn of the reference: for -20 degrees against a
    // reference of 350, d is 370 and trunc(550 / 360) = 1, which gives 340.
    const float d = reference - phase;
    if (d < -half || d > half) {
      const float sign = d < 0.0f ? -1.0f : 1.0f;
      phase += 2.0f * half * std::trunc((d + half * sign) / (2.0f * half));
    }
  }
  out[0] = magnitude;
  out[1] = phase;
  return 0;
}

int FLD_COMPLEX_FORM_OF_TYPE(const int* code, int* complexFlag, int* form, int* variableCode) {
  // These are FLD_VAR_FREQ_RI, FLD_VAR_FREQ_MPD and FLD_VAR_FREQ_MPR, in the order of the complex
  // forms; 14 is FLD_VAR_FREQUENCY.
  if (*code >= 19 && *code <= 21) {
    *complexFlag = 1;
    *form = *code - 18;
    *variableCode = 14;
  } else {
    *complexFlag = 0;
    *form = 0;
    *variableCode = 0;
  }
  return 0;
}

int FLD_COMPLEX_CONVERT(const int* source, const int* target, const int* n, float* values) {
  const int s = *source, t = *target;
  if (t < 1 || t > 4) return FLD_STS_COMPLEX_TARGET;
  if (s == t) return 0;
  const bool supported = (t == 1 && (s == 2 || s == 3)) || (t == 2 && (s == 1 || s == 3)) ||
                         (t == 3 && (s == 1 || s == 2)) || (t == 4 && (s >= 1 && s <= 3));
  if (!supported) return FLD_STS_COMPLEX_PAIR;
  const int count = *n;
  // A pair without a decibel value sets the status but does not stop the loop, so the whole array
  // is converted in place even when the result is not 0.
  int status = 0;
  for (int i = 0; i < count; ++i) {
    float& a = values[i];
    float& b = values[count + i];
    if (t == 1) {
      const float phi = s == 2 ? b * fldRadPerDeg : b;
      const float m = a;
      a = m * std::cos(phi);
      b = m * std::sin(phi);
    } else if (t == 2 || t == 3) {
      if (s == 1) {
        const float m = std::sqrt(a * a + b * b);
        b = m > 0.0f ? std::atan2(b, a) * (t == 2 ? fldDegPerRad : 1.0f) : 0.0f;
        a = m;
      } else {
        b *= t == 2 ? fldDegPerRad : fldRadPerDeg;
      }
    } else if (s == 1) {
      // For example, 0 + 10i has magnitude 10 and becomes 20 decibels at 90 degrees.
      const float m = std::sqrt(a * a + b * b);
      if (m > 0.0f) {
        const float phase = std::atan2(b, a) * fldDegPerRad;
        a = 20.0f * std::log10(m);
        b = phase;
      } else {
        a = fldNullReal();
        b = 0.0f;
        status = FLD_STS_COMPLEX_NO_DECIBEL;
      }
    } else {
      if (a > 0.0f) {
        a = 20.0f * std::log10(a);
      } else {
        a = fldNullReal();
        status = FLD_STS_COMPLEX_NO_DECIBEL;
      }
      if (s == 3) b *= fldDegPerRad;
    }
  }
  return status;
}
