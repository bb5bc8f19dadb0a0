// The routines of the derivations: one per code and input kind, real and
// complex, each storing its results by the single-precision rule.
#include <cmath>
#include <cstring>
#include <utility>

#include "results/DataRegister/drcomplex.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drprincipal.h"
#include "results/DataRegister/drsingle.h"

namespace {

// Shared by every derivation; gMaskSet is true only while some byte of gMask is non-zero.
uint8_t gMask[6] = {};
bool gMaskSet = false;

// The largest finite float, used as the start value when searching for an extreme.
constexpr float kBig = 3.4028235e38f;

// Simple narrowing, for results that do not go through DrSingle.
float plain(double v) { return static_cast<float>(v); }

// ---- tensors ---------------------------------------------------------------------------

double vonMises(const float* t) {
  const double xx = t[0], yy = t[1], zz = t[2], xy = t[3], yz = t[4], zx = t[5];
  // Double arithmetic keeps the squares of large floats from overflowing. A lone xx of 100 gives
  // sqrt(0.5 * (10000 + 10000)) = 100.
  return std::sqrt(3 * (xy * xy + yz * yz + zx * zx) +
                   0.5 * ((yy - zz) * (yy - zz) + (xx - yy) * (xx - yy) + (zz - xx) * (zz - xx)));
}
// This is sqrt(2) / 3 times the von Mises value: a lone xx of 100 gives sqrt(20000) / 3 = 47.14.
double octahedral(const float* t) {
  const double xx = t[0], yy = t[1], zz = t[2], xy = t[3], yz = t[4], zx = t[5];
  return std::sqrt(6 * (xy * xy + yz * yz + zx * zx) + (yy - zz) * (yy - zz) + (xx - yy) * (xx - yy) +
                   (zz - xx) * (zz - xx)) /
         3.0;
}
template <class T>
T invariant2(const T* t) {
  // Written with only +, - and * so that it works for double and for the complex wrapper in
  // tensorDerive.
  return t[0] * t[1] + t[1] * t[2] + t[0] * t[2] - (t[3] * t[3] + t[4] * t[4] + t[5] * t[5]);
}
template <class T>
T invariant3(const T* t) {
  // The determinant of the symmetric matrix, expanded along its first row (xx, xy, zx).
  return t[0] * (t[1] * t[2] - t[4] * t[4]) - t[3] * (t[3] * t[2] - t[4] * t[5]) + t[5] * (t[3] * t[4] - t[1] * t[5]);
}

// The complex von Mises value: the largest over the phase cycle.
double complexVonMises(const float* r, const float* i) {
  // The square of the von Mises value of one part.
  auto g = [](const float* a) {
    const double xx = a[0], yy = a[1], zz = a[2], xy = a[3], yz = a[4], zx = a[5];
    return xx * xx + yy * yy + zz * zz - (yy * zz + yy * xx + zz * xx) + 3 * (xy * xy + yz * yz + zx * zx);
  };
  const double gr = g(r), gi = g(i);
  // The mixed term of the real and imaginary parts. Over the phase, the squared value swings about
  // (gr + gi) / 2 with amplitude sqrt(((gr - gi) / 2)^2 + b^2). With xx = 3 + 4i and all else
  // zero, gr = 9, gi = 16 and b = 12, so the peak is 12.5 + 12.5 = 25 and the result 5.
  const double b = 3 * (double(r[3]) * i[3] + double(r[4]) * i[4] + double(r[5]) * i[5]) +
                   (double(r[1]) * i[1] + double(r[0]) * i[0] + double(r[2]) * i[2]) -
                   0.5 * (double(r[0]) * i[1] + double(r[1]) * i[2] + double(r[2]) * i[0] + double(r[1]) * i[0] +
                          double(r[2]) * i[1] + double(r[0]) * i[2]);
  const double inner = std::sqrt(((gr - gi) / 2) * ((gr - gi) / 2) + b * b) + (gr + gi) / 2;
  // Round-off could leave a tiny negative number, whose root would be NaN; the test also turns a
  // NaN into 0.
  return std::sqrt(inner > 0 ? inner : 0.0);
}

// Principal values (descending) and directions (rows), real or complex.
struct Principal {
  double value[3];
  double valueIm[3];
  // Real input fills dir and complex input cdir, and only when directions were asked for; row k
  // belongs to value k.
  float dir[9];
  DrComplex cdir[9];
};
// A null i selects the real solver. Callers pass a zeroed Principal, so whatever is not filled
// here reads as zero.
void principal3(const float* r, const float* i, Principal* p, bool directions) {
  if (!i) {
    float v[3];
    MathPrincipal3D(r, v, directions ? p->dir : nullptr);
    for (int k = 0; k < 3; ++k) p->value[k] = v[k], p->valueIm[k] = 0;
    return;
  }
  float t[12];
  // The complex solver takes real and imaginary parts interleaved: the imaginary part of xy (k =
  // 3) goes to t[7].
  for (int k = 0; k < 6; ++k) t[2 * k] = r[k], t[2 * k + 1] = i[k];
  DrComplex v[3];
  MathPrincipal3DComplex(t, v, directions ? p->cdir : nullptr);
  for (int k = 0; k < 3; ++k) p->value[k] = v[k].re, p->valueIm[k] = v[k].im;
}
void principal2(const float* r, const float* i, Principal* p, bool directions) {
  if (!i) {
    float v[3];
    MathPrincipal2D(r, v, directions ? p->dir : nullptr);
    // Only two principal values exist in the plane; value[2] is left as the caller set it.
    for (int k = 0; k < 2; ++k) p->value[k] = v[k], p->valueIm[k] = 0;
    return;
  }
  float t[12];
  for (int k = 0; k < 6; ++k) t[2 * k] = r[k], t[2 * k + 1] = i[k];
  DrComplex v[2], d[6];
  MathPrincipal2DComplex(t, v, directions ? d : nullptr);
  for (int k = 0; k < 2; ++k) p->value[k] = v[k].re, p->valueIm[k] = v[k].im;
  if (directions) {
    // Two rows of three components, so direction k starts at 3 * k just as in the 3D case.
    for (int k = 0; k < 6; ++k) p->cdir[k] = d[k];
  }
}

// A null outIm drops the imaginary part.
void put(float* out, float* outIm, int k, double re, double im) {
  out[k] = DrSingle(re);
  if (outIm) outIm[k] = DrSingle(im);
}

// A principal vector (value times direction), or one component of it.
void principalVector(const float* r, const float* i, float* out, float* outIm, bool planar, int which, int component) {
  Principal p{};
  if (planar)
    principal2(r, i, &p, true);
  else
    principal3(r, i, &p, true);
  for (int c = 0; c < 3; ++c) {
    // A component of -1 writes the whole vector; otherwise the one component goes to out[0], since
    // the output then has room for a single value.
    if (component >= 0 && c != component) continue;
    const int slot = component >= 0 ? 0 : c;
    if (!i) {
      double d = 0;
      if (planar) {
        // In-plane directions: (cos, sin, 0) and (-sin, cos, 0).
        d = p.dir[3 * which + c];
      } else {
        d = p.dir[3 * which + c];
      }
      out[slot] = DrSingle(p.value[which] * d);
    } else {
      const DrComplexD v(p.value[which], p.valueIm[which]);
      const DrComplexD d(p.cdir[3 * which + c]);
      // Value and direction are both complex, so they need a complex product; scaling the parts
      // separately would lose the cross terms.
      const DrComplexD prod = v * d;
      put(out, outIm, slot, prod.re, prod.im);
    }
  }
}

// The largest (or smallest) of the first n components the mask leaves.
float maskedExtreme(bool largest, const float* r, int n) {
  // With every component masked the start value is returned: -kBig for the largest, kBig for the
  // smallest. A NaN component fails both comparisons and is passed over.
  float best = largest ? -kBig : kBig;
  for (int k = 0; k < n; ++k) {
    if (gMaskSet && gMask[k]) continue;
    if (largest ? r[k] > best : r[k] < best) best = r[k];
  }
  return best;
}

void tensorDerive(int code, const float* r, float* out, const float* i, float* outIm) {
  // Applies f to the real and imaginary parts independently, which is valid only for a linear f
  // such as a sum of components.
  auto both = [&](double (*f)(const float*), double scale) {
    out[0] = DrSingle(f(r) * scale);
    if (i && outIm) outIm[0] = DrSingle(f(i) * scale);
  };
  switch (code) {
    case 0:
    case 58:
    case 1: {
      // Code 58 is the von Mises formula times two thirds. The real and complex factors are
      // rounded differently, so merging them could shift the last digits of results.
      const double scale = code == 0 ? 1.0 : code == 58 ? (i ? 0.6666667f : 0.666666667) : 1.0;
      if (!i) {
        out[0] = DrSingle((code == 1 ? octahedral(r) : vonMises(r)) * scale);
      } else {
        const double vm = complexVonMises(r, i) * (code == 1 ? 0.47140452 : scale);
        // The result is a peak over the phase cycle, a real number, so the imaginary output is 0.
        put(out, outIm, 0, vm, 0);
      }
      return;
    }
    case 2:
      return both([](const float* t) { return (double(t[0]) + t[1] + t[2]) / 3.0; }, 1.0);
    case 4:
      return both([](const float* t) { return double(t[0]) + t[1] + t[2]; }, 1.0);
    case 5:
    case 6: {
      if (!i) {
        double t[6];
        // Widened before multiplying, so that the products are formed in double.
        for (int k = 0; k < 6; ++k) t[k] = r[k];
        out[0] = DrSingle(code == 5 ? invariant2(t) : invariant3(t));
        return;
      }
      // Invariants multiply components, so complex input must go through whole: (1 + i) * (1 + i)
      // is 2i, while treating the parts separately would give 1 and 1.
      struct C {
        DrComplexD z;
        C operator*(const C& o) const { return C{z * o.z}; }
        C operator+(const C& o) const { return C{z + o.z}; }
        C operator-(const C& o) const { return C{z - o.z}; }
      };
      C t[6];
      for (int k = 0; k < 6; ++k) t[k] = C{DrComplexD(r[k], i[k])};
      const C v = code == 5 ? invariant2(t) : invariant3(t);
      put(out, outIm, 0, v.z.re, v.z.im);
      return;
    }
    case 3:
    case 7:
    case 10:
    case 11:
    case 12:
    case 50:
    case 51:
    case 52:
    case 53: {
      Principal p{};
      principal3(r, i, &p, false);
      // Each case is linear in the principal values, so the same lambda serves the real and then
      // the imaginary values. The determinant is a product and is handled apart below.
      auto value = [&](const double* l, bool imaginary) -> double {
        switch (code) {
          case 3:
            return l[0] - l[2];
          case 7:
            return (l[0] - l[2]) / 2;
          case 10:
            return l[0];
          case 11:
            return l[1];
          case 12:
            return l[2];
          default: {
            const double mean = (l[0] + l[1] + l[2]) / 3;
            (void)imaginary;
            // Codes 50 to 52 pick value 0 to 2 less the mean: principals 300, 0, 0 have mean 100
            // and give 200, -100, -100.
            return l[code - 50] - mean;
          }
        }
      };
      if (code == 53) {
        if (!i) {
          out[0] = DrSingle(p.value[0] * p.value[1] * p.value[2]);
        } else {
          const DrComplexD a(p.value[0], p.valueIm[0]), b(p.value[1], p.valueIm[1]), c(p.value[2], p.valueIm[2]);
          const DrComplexD d = a * b * c;
          put(out, outIm, 0, d.re, d.im);
        }
        return;
      }
      // For real input the principal values came from floats, so plain narrowing returns them
      // unchanged.
      const bool copy = code >= 10 && code <= 12;
      out[0] = copy ? plain(value(p.value, false)) : DrSingle(value(p.value, false));
      if (i && outIm) outIm[0] = copy ? plain(value(p.valueIm, true)) : DrSingle(value(p.valueIm, true));
      return;
    }
    case 8:
    case 9:
      out[0] = maskedExtreme(code == 8, r, 6);
      return;
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
      out[0] = r[code - 13];
      if (i && outIm) outIm[0] = i[code - 13];
      return;
    case 19:
    case 20:
    case 21:
      // Codes 19 to 21 read the shear slots 3 to 5; engineering shear is twice the tensor shear.
      out[0] = plain(2.0 * r[code - 16]);
      if (i && outIm) outIm[0] = plain(2.0 * i[code - 16]);
      return;
    case 22:
    case 25:
    case 26:
    case 27: {
      Principal p{};
      principal2(r, i, &p, false);
      // Linear again, so it is applied to each part: in-plane values 100 and 20 give 40 for code
      // 22 and 80 for code 27.
      auto value = [&](const double* m) {
        switch (code) {
          case 22:
            return (m[0] - m[1]) / 2;
          case 25:
            return m[0];
          case 26:
            return m[1];
          default:
            return m[0] - m[1];
        }
      };
      out[0] = DrSingle(value(p.value));
      if (i && outIm) outIm[0] = DrSingle(value(p.valueIm));
      return;
    }
    case 23:
    case 24: {
      // Compares xx, yy and xy (slots 0, 1 and 3) only, and without regard to the component mask.
      float best = r[0];
      for (int k : {1, 3})
        if (code == 23 ? r[k] > best : r[k] < best) best = r[k];
      out[0] = best;
      return;
    }
    case 30:
    case 31:
    case 32:
      return principalVector(r, i, out, outIm, false, code - 30, -1);
    case 33:
    case 34:
      return principalVector(r, i, out, outIm, true, code - 33, -1);
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
      // Nine codes run through three components of each vector in turn: 39 gives (39 - 35) / 3 = 1
      // and remainder 1, the y component of the intermediate vector.
      return principalVector(r, i, out, outIm, false, (code - 35) / 3, (code - 35) % 3);
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
      return principalVector(r, i, out, outIm, true, (code - 44) / 3, (code - 44) % 3);
    case 54:
      // The output may be the input itself, or overlap it, hence the test and memmove.
      if (out != r) std::memmove(out, r, 6 * sizeof(float));
      if (i && outIm && outIm != i) std::memmove(outIm, i, 6 * sizeof(float));
      return;
    case 59:
      // The three normal components go out as a vector.
      for (int k = 0; k < 3; ++k) {
        out[k] = r[k];
        if (i && outIm) outIm[k] = i[k];
      }
      return;
    default:
      return;
  }
}

// ---- vectors ---------------------------------------------------------------------------

double maskedLength(const float* r, const float* i, int dropped) {
  double s = 0;
  for (int k = 0; k < 3; ++k) {
    // A dropped index of -1 matches no component, so only the mask excludes any.
    if (k == dropped || (gMaskSet && gMask[k])) continue;
    s += double(r[k]) * r[k];
    // Adding the imaginary squares gives the length of the complex vector, which is real; callers
    // therefore store 0 as its imaginary part.
    if (i) s += double(i[k]) * i[k];
  }
  return std::sqrt(s);
}

void vectorDerive(int code, const float* r, float* out, const float* i, float* outIm) {
  switch (code) {
    case 8:
    case 9:
      out[0] = maskedExtreme(code == 8, r, 3);
      return;
    case 13:
    case 14:
    case 15:
      out[0] = r[code - 13];
      if (i && outIm) outIm[0] = i[code - 13];
      return;
    case 28:
      out[0] = i ? DrSingle(maskedLength(r, i, -1)) : plain(maskedLength(r, nullptr, -1));
      if (i && outIm) outIm[0] = 0;
      return;
    case 29:
      out[0] = DrSingle((double(r[0]) + r[1] + r[2]) / 3.0);
      if (i && outIm) outIm[0] = DrSingle((double(i[0]) + i[1] + i[2]) / 3.0);
      return;
    case 54:
      if (out != r) std::memmove(out, r, 3 * sizeof(float));
      if (i && outIm && outIm != i) std::memmove(outIm, i, 3 * sizeof(float));
      return;
    case 55:
    case 56:
    case 57:
      // The modulus for complex input: 3 + 4i gives 5.
      out[0] = i ? DrSingle(DrCAbs(DrComplexD(r[code - 55], i[code - 55]))) : std::fabs(r[code - 55]);
      if (i && outIm) outIm[0] = 0;
      return;
    case 61:
    case 62:
    case 63:
      for (int k = 0; k < 3; ++k) {
        // Code 61 (YZPROJ) zeroes x, 62 zeroes y and 63 zeroes z.
        out[k] = k == code - 61 ? 0.0f : r[k];
        if (i && outIm) outIm[k] = k == code - 61 ? 0.0f : i[k];
      }
      return;
    case 64:
    case 65:
    case 66:
      // The dropped index is the axis normal to the plane: code 64 on (7, 3, 4) leaves out 7 and
      // gives 5.
      out[0] = i ? DrSingle(maskedLength(r, i, code - 64)) : plain(maskedLength(r, nullptr, code - 64));
      if (i && outIm) outIm[0] = 0;
      return;
    default:
      return;
  }
}

void scalarCopy(const float* in, float* out, const float* inIm, float* outIm) {
  out[0] = in[0];
  if (inIm && outIm) outIm[0] = inIm[0];
}

template <int Code>
void tensorFn(const float* in, float* out, const float* inIm, float* outIm) {
  // The code is a template argument because DrDeriveFn is a bare function pointer with no place to
  // carry it.
  tensorDerive(Code, in, out, inIm, outIm);
}
template <int Code>
void vectorFn(const float* in, float* out, const float* inIm, float* outIm) {
  vectorDerive(Code, in, out, inIm, outIm);
}

template <int... Codes>
constexpr DrDeriveFn tensorTable(std::integer_sequence<int, Codes...>, int code) {
  // Entry k is the routine for code k, refused codes included. The index is not checked here, so
  // the caller must have limited code to the table.
  constexpr DrDeriveFn table[] = {&tensorFn<Codes>...};
  return table[code];
}
template <int... Codes>
constexpr DrDeriveFn vectorTable(std::integer_sequence<int, Codes...>, int code) {
  constexpr DrDeriveFn table[] = {&vectorFn<Codes>...};
  return table[code];
}

// A refused type maps to 0 components, which DrGetDeriveCallback takes as having no routine.
int outputCount(int type) { return type == 0 ? 1 : type == 1 ? 3 : type == 2 ? 6 : 0; }

}  // namespace

void DrGetDeriveCallback(int code, int inputCount, int* count, DrDeriveFn* routine) {
  *count = 0;
  *routine = nullptr;
  if (code < 0 || code >= DR_DERIVE_COUNT) return;
  // Decided before the type lookup, so a scalar gets the copy routine for any valid code, even
  // those for which DrDeriveOutputType refuses a scalar.
  if (inputCount == 1) {
    *count = 1;
    *routine = scalarCopy;
    return;
  }
  if (inputCount != 3 && inputCount != 6) return;
  // Codes 55 to 57 have no tensor routine.
  if (inputCount == 6 && code >= 55 && code <= 57) return;
  // Six components mean a tensor and three a vector: code 30 on a tensor yields a vector, so the
  // count is 3.
  const int type = DrDeriveOutputType(inputCount == 6 ? 2 : 1, code);
  const int n = outputCount(type);
  if (n == 0) return;
  *count = n;
  *routine = inputCount == 6 ? tensorTable(std::make_integer_sequence<int, DR_DERIVE_COUNT>{}, code)
                             : vectorTable(std::make_integer_sequence<int, DR_DERIVE_COUNT>{}, code);
}

void DrSetComponentMask(const uint8_t flags[6]) {
  // Rebuilt from scratch on each call, so that an all-zero or null mask switches the masking off
  // again.
  gMaskSet = false;
  for (int k = 0; k < 6; ++k) {
    gMask[k] = flags ? flags[k] : 0;
    gMaskSet |= gMask[k] != 0;
  }
}
