// Math operations, expressions, complex forms and the combination of scalar
// objects, value by value over data objects.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "geom/math/mathvec.h"
#include "results/DataRegister/drcomplex.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drexpr.h"
#include "results/DataRegister/drmathop.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drprincipal.h"
#include "results/DataRegister/drsingle.h"

namespace {

constexpr double kDeg = 0.017453292519943295;
constexpr float kDegF = 0.017453292f;
// Two arguments both smaller than this in magnitude count as zero for the arctangents, and the
// angle is then 0.
constexpr double kFlat = 1.1102230246251564e-13;

// Works one component in double precision and rounds through DrSingle. Codes 0 to 6, 17 and 18 use
// b; the others ignore it.
float realOp(int code, float a, float b) {
  switch (code) {
    case 0:
      return DrSingle(double(a) + b);
    case 1:
      return DrSingle(double(a) - b);
    case 2:
      return DrSingle(double(a) * b);
    case 3:
      // A divisor of magnitude 1e-7 or less gives the largest finite float, so no infinity from a
      // zero divisor enters the results.
      return std::fabs(b) > 1e-7f ? DrSingle(double(a) / b) : 3.4028235e38f;
    case 4:
      return DrSingle(std::pow(double(a), double(b)));
    case 5:
      return a > b ? a : b;
    case 6:
      return a < b ? a : b;
    case 7:
      return DrSingle(std::sin(a * kDeg));
    case 8:
      return DrSingle(std::cos(a * kDeg));
    case 9:
      return a >= 0 && a <= 1 ? DrSingle(std::asin(double(a)) / kDeg) : 0.0f;
    case 10:
      return a >= 0 && a <= 1 ? DrSingle(std::acos(double(a)) / kDeg) : 0.0f;
    case 11:
      return DrSingle(std::sin(double(a)));
    case 12:
      return DrSingle(std::cos(double(a)));
    case 13:
      return DrSingle(std::tan(a * kDeg));
    case 14:
      return DrSingle(std::tan(double(a)));
    case 15:
      return DrSingle(std::atan(double(a)) / kDeg);
    case 16:
      return DrSingle(std::atan(double(a)));
    case 17:
    case 18: {
      if (std::fabs(a) < kFlat && std::fabs(b) < kFlat) return 0.0f;
      // The first operand is the ordinate: a = 1 and b = 0 give 90 for code 17 and about 1.5708
      // for code 18.
      const double t = std::atan2(double(a), double(b));
      return DrSingle(code == 17 ? t / kDeg : t);
    }
    case 19:
      // Negative arguments of the root and the logarithms give 0 rather than NaN, while the
      // logarithm of zero is minus infinity.
      return a < 0 ? 0.0f : DrSingle(std::sqrt(double(a)));
    case 20:
      return a < 0 ? 0.0f : a == 0 ? -INFINITY : DrSingle(std::log(double(a)));
    case 21:
      return a < 0 ? 0.0f : a == 0 ? -INFINITY : DrSingle(std::log10(double(a)));
    case 22:
      return DrSingle(std::exp(double(a)));
    case 23:
      return std::fabs(a);
    default:
      return 0.0f;
  }
}

// Uses the same code numbers as realOp, so a code added to one needs its counterpart here. The
// variants in degrees scale the argument or the result by kDegF.
DrComplex complexOp(int code, DrComplex a, DrComplex b) {
  switch (code) {
    case 0:
      return a + b;
    case 1:
      return a - b;
    case 2:
      return DrComplex(a * b);
    case 3:
      return DrComplex(a / b);
    case 4:
      // A zero base is settled before the general power: to the power zero it gives 1, to any
      // other exponent 0.
      if (a.re == 0 && a.im == 0) return b.re == 0 && b.im == 0 ? DrComplex(1, 0) : DrComplex(0, 0);
      return DrCPow(a, b);
    // Complex numbers have no order, so maximum and minimum compare magnitudes and return the
    // whole number; on a tie b is returned.
    case 5:
      return DrCAbs(a) > DrCAbs(b) ? a : b;
    case 6:
      return DrCAbs(a) < DrCAbs(b) ? a : b;
    case 7:
      return DrCSin(a * kDegF);
    case 8:
      return DrCCos(a * kDegF);
    case 9:
      return DrCAsin(a) / kDegF;
    case 10:
      return DrCAcos(a) / kDegF;
    case 11:
      return DrCSin(a);
    case 12:
      return DrCCos(a);
    case 13:
      return DrCTan(a * kDegF);
    case 14:
      return DrCTan(a);
    case 15:
      return DrCAtan(a) / kDegF;
    case 16:
      return DrCAtan(a);
    case 17:
      return DrCAtan2(a, b) / kDegF;
    case 18:
      return DrCAtan2(a, b);
    case 19:
      return DrCSqrt(a);
    case 20:
      return DrCLog(a);
    case 21:
      return DrCLog10(a);
    case 22:
      return DrCExp(a);
    case 23:
      return DrComplex(DrCAbs(a), 0);
    default:
      return DrComplex(0, 0);
  }
}

// One value group: m operand floats of a (and b), n result floats.
void applyGroup(int code, int m, const float* a, const float* b, float* out, const float* ai, const float* bi,
                float* outIm) {
  // Codes 24 to 26 consume the whole group at once, the other codes go component by component. A
  // non-null ai selects the complex branch, which then also needs outIm, and bi wherever b is
  // used.
  if (code == 24) {
    if (!ai) {
      out[0] = MathVecDot(a, b);
      return;
    }
    DrComplexD s;
    // Neither operand is conjugated: (i, 0, 0) with itself gives -1, not 1. The sum stays in
    // double precision until it is stored.
    for (int k = 0; k < 3; ++k) s += DrComplex(a[k], ai[k]) * DrComplex(b[k], bi[k]);
    out[0] = DrSingle(s.re);
    outIm[0] = DrSingle(s.im);
    return;
  }
  if (code == 25) {
    if (!ai) {
      MathVecCross(a, b, out, 1);
      return;
    }
    auto z = [](const float* r, const float* i, int k) { return DrComplexD(r[k], i[k]); };
    for (int k = 0; k < 3; ++k) {
      // The cyclic indices give the usual cross product: k = 0 takes p = 1 and q = 2, thus a1 b2 -
      // a2 b1.
      const int p = (k + 1) % 3, q = (k + 2) % 3;
      const DrComplexD v = z(a, ai, p) * z(b, bi, q) - z(a, ai, q) * z(b, bi, p);
      out[k] = DrSingle(v.re);
      outIm[k] = DrSingle(v.im);
    }
    return;
  }
  if (code == 26) {
    if (!ai) {
      float v[3];
      MathPrincipal3D(a, v, nullptr);
      // The determinant of a symmetric tensor equals the product of its three principal values.
      out[0] = DrSingle(double(v[0]) * v[1] * v[2]);
      return;
    }
    // Hermitian matrix: upper XY, YZ, ZX, lower their conjugates; expansion
    // along the third row.
    const DrComplexD xx(a[0], ai[0]), yy(a[1], ai[1]), zz(a[2], ai[2]), xy(a[3], ai[3]), yz(a[4], ai[4]),
        zx(a[5], ai[5]);
    auto conj = [](DrComplexD z) { return DrComplexD(z.re, -z.im); };
    const DrComplexD m[3][3] = {{xx, xy, zx}, {conj(xy), yy, yz}, {conj(zx), conj(yz), zz}};
    const DrComplexD d = m[2][0] * (m[0][1] * m[1][2] - m[0][2] * m[1][1]) -
                         m[2][1] * (m[0][0] * m[1][2] - m[0][2] * m[1][0]) +
                         m[2][2] * (m[0][0] * m[1][1] - m[0][1] * m[1][0]);
    out[0] = DrSingle(d.re);
    outIm[0] = DrSingle(d.im);
    return;
  }
  // Element-wise codes: every component of the group.
  for (int k = 0; k < m; ++k) {
    // A missing second operand reads as zero, so operations with one operand share this loop.
    if (!ai) {
      out[k] = realOp(code, a[k], b ? b[k] : 0.0f);
    } else {
      const DrComplex r = complexOp(code, DrComplex(a[k], ai[k]), b ? DrComplex(b[k], bi[k]) : DrComplex(0, 0));
      out[k] = r.re;
      outIm[k] = r.im;
    }
  }
}

// For rectangular values p and q are the real and imaginary parts, for polar ones the magnitude
// and the phase in degrees. Form 1 gives the imaginary part, 2 the magnitude, 3 the phase in
// degrees and 4 the real part after turning by the angle whose cosine and sine are c and s; any
// other form gives the real part.
float complexForm(int form, bool polar, float p, float q, double c, double s) {
  if (!polar) {
    switch (form) {
      case 1:
        return q;
      case 2:
        return DrSingle(std::sqrt(double(p) * p + double(q) * q));
      case 3:
        return std::fabs(p) < kFlat && std::fabs(q) < kFlat
                   ? 0.0f
                   : DrSingle(std::atan2(double(q), double(p)) * 57.29577951308232);
      case 4:
        // The real part of (p + iq)(c + is): 3 + 4i turned by 90 degrees, with c = 0 and s = 1,
        // gives -4.
        return DrSingle(p * c - q * s);
      default:
        return p;
    }
  }
  switch (form) {
    case 1:
      return DrSingle(p * std::sin(q * kDeg));
    case 2:
      return p;
    case 3:
      return q;
    case 4:
      // The addition theorem for p cos(q + theta), which needs only the cosine and sine of theta.
      return DrSingle(p * (std::cos(q * kDeg) * c - std::sin(q * kDeg) * s));
    default:
      return DrSingle(p * std::cos(q * kDeg));
  }
}

// Binding the code as a template argument gives every operation the same signature, so callers
// choose a routine once and not for each group.
template <int Code>
void mathOpRoutine(int m, const float* a, const float* b, float* out, const float* ai, const float* bi, float* outIm) {
  applyGroup(Code, m, a, b, out, ai, bi, outIm);
}

template <int... Codes>
constexpr std::array<DrMathOpFn, sizeof...(Codes)> mathOpTable(std::integer_sequence<int, Codes...>) {
  return {&mathOpRoutine<Codes>...};
}

// Entry i is the routine of code i. Raising DR_MATHOP_COUNT adds an entry by itself, but a code
// without a case in realOp and complexOp yields 0.
constexpr std::array<DrMathOpFn, DR_MATHOP_COUNT> kMathOpRoutines =
    mathOpTable(std::make_integer_sequence<int, DR_MATHOP_COUNT>());

template <int Form, bool Polar>
float complexFormRoutine(float p, float q, float cosTheta, float sinTheta) {
  return complexForm(Form, Polar, p, q, cosTheta, sinTheta);
}

// The first index is 1 for polar values, the second is the form, so the order within each row must
// follow the form numbers.
constexpr DrComplexFormFn kComplexFormRoutines[2][5] = {
    {&complexFormRoutine<0, false>, &complexFormRoutine<1, false>, &complexFormRoutine<2, false>,
     &complexFormRoutine<3, false>, &complexFormRoutine<4, false>},
    {&complexFormRoutine<0, true>, &complexFormRoutine<1, true>, &complexFormRoutine<2, true>,
     &complexFormRoutine<3, true>, &complexFormRoutine<4, true>}};

}  // namespace

void DrApplyMathOpGroup(int code, int m, const float* a, const float* b, float* out, const float* ai, const float* bi,
                        float* outIm) {
  applyGroup(code, m, a, b, out, ai, bi, outIm);
}

DrMathOpFn DrGetMathOpRoutine(int code) {
  return code >= 0 && code < DR_MATHOP_COUNT ? kMathOpRoutines[static_cast<size_t>(code)] : nullptr;
}

DrComplexFormFn DrGetComplexFormRoutine(int form, int polar) {
  // An unknown form falls back to form 0, unlike an unknown math code, for which the lookup above
  // returns null.
  return kComplexFormRoutines[polar ? 1 : 0][form >= 0 && form <= 4 ? form : 0];
}

int DrDataObject::ApplyMathOp(const DrOpMathOp& record, DrDataObject* first, DrDataObject* second) {
  BuildOffsets();
  const int code = record.mathOp;
  // For an operation with one operand a second object is dropped here, so its size and imaginary
  // values play no part below.
  if (DrMathOpArity(code) < 2) second = nullptr;
  const int m = DrGetComponentCount(first->dataType);
  const int n = DrGetComponentCount(DrMathOpResultType(first->dataType, code));
  // The objects must agree in groups, not in values: with m = 3 and n = 1, 10 result values need
  // 30 values in each operand.
  if (n != dataNcomp || n == 0 || m * (valueCount / n) != first->valueCount ||
      (second && m * (valueCount / n) != second->valueCount))
    return DR_STS_MATH_COUNT_MISMATCH;
  // The complex branch runs only if the result and every operand used have imaginary arrays;
  // otherwise just the real values are computed.
  const bool conj = conjValues && first->conjValues && (!second || second->conjValues);
  const DrMathOpFn routine = DrGetMathOpRoutine(code);
  if (!routine) return DR_STS_MATH_COUNT_MISMATCH;
  ResetBlocks();
  while (NextBlock()) {
    first->SelectBlock(currentBlock);
    if (second) second->SelectBlock(currentBlock);
    // Operands and result are walked as packed arrays in entity order. Entities with a negative
    // offset are skipped without advancing, so the operands must hold values for the same entities
    // in the same order.
    size_t in = 0, out = 0;
    for (int i = 0; i < dataEntCount; ++i) {
      if (!offsets || offsets[i] < 0) continue;
      const int groups = GetEntityValueCount(i) / n;
      for (int g = 0; g < groups; ++g, in += static_cast<size_t>(m), out += static_cast<size_t>(n))
        routine(m, first->values + in, second ? second->values + in : nullptr, values + out,
                conj ? first->conjValues + in : nullptr, conj && second ? second->conjValues + in : nullptr,
                conj ? conjValues + out : nullptr);
    }
  }
  // Puts all objects back on their first block, so that later reads don't start at the last one
  // worked on.
  first->SelectBlock(0);
  if (second) second->SelectBlock(0);
  SelectBlock(0);
  return 0;
}

int DrDataObject::ApplyExpression(const DrOpCalcKVS& record, int count, DrDataObject** operands) {
  BuildOffsets();
  // The record's text may fill all 256 bytes; the extra zero byte ends it.
  char text[257] = {};
  std::memcpy(text, record.kvsFunction, 256);
  const int n = std::max(dataNcomp, 1);
  // Each operand supplies one value per group: a result of 60 values with 6 components needs at
  // least 10.
  for (int j = 0; j < count; ++j)
    if (operands[j]->valueCount < valueCount / n) return DR_STS_EMPTY_EXPRESSION;
  std::vector<float> scratch(static_cast<size_t>(std::max(count, 1)) * n);
  ResetBlocks();
  int st = 0;
  while (st == 0 && NextBlock()) {
    for (int j = 0; j < count; ++j) operands[j]->SelectBlock(currentBlock);
    // The first pass evaluates the real values, the second puts the imaginary values through the
    // same expression on their own. A pass without a result array is skipped.
    for (int pass = 0; pass < 2 && st == 0; ++pass) {
      float* out = pass == 0 ? values : conjValues;
      if (!out) continue;
      // Counts groups over all entities with values and restarts for each pass, since operands
      // hold one value per group while the result is addressed through its offsets.
      size_t k = 0;
      for (int i = 0; i < dataEntCount && st == 0; ++i) {
        if (!offsets || offsets[i] < 0) continue;
        const int groups = GetEntityValueCount(i) / n;
        for (int g = 0; g < groups && st == 0; ++g, ++k) {
          for (int j = 0; j < count; ++j) {
            const float* src = pass == 0 ? operands[j]->values : operands[j]->conjValues;
            scratch[static_cast<size_t>(j)] = src ? src[k] : 0.0f;
          }
          // One call fills all n components of the group. A status other than 0 ends every loop,
          // and groups already written keep their new values.
          st = DrEvalExpressionList(text, 0.0f, n, scratch.data(), out + offsets[i] + g * n);
        }
      }
    }
  }
  // Done before the status is returned, so a failed evaluation also leaves the objects on their
  // first block.
  for (int j = 0; j < count; ++j) operands[j]->SelectBlock(0);
  SelectBlock(0);
  if (st != 0) return st;
  if (dataType != DR_SCALAR && !coordSystems.empty()) {
    // Stays in force unless an operand's first coercion record names a system of a kind other than
    // 12. The first such operand decides for the whole result, and later operands aren't looked
    // at.
    DrCoordSpec spec{8, 0};
    for (int j = 0; j < count; ++j) {
      int rst = 0;
      const DrDbDescriptor* d = operands[j]->record(&rst);
      bool found = false;
      for (int r = 0; d && r < d->recordCount && !found; ++r) {
        int kind = 0;
        const void* body = nullptr;
        if (operands[j]->GetOperation(r, &kind, &body) != 0 || kind != DR_OP_COERCE) continue;
        DrOpCoerce c;
        std::memcpy(&c, body, sizeof c);
        if (c.coordSysData.kind != 12) {
          spec = c.coordSysData;
          found = true;
        }
        break;
      }
      if (found) break;
    }
    DrCoordSystem* s = DrGetCoordSystem(spec.id, spec.kind);
    std::fill(coordSystems.begin(), coordSystems.end(), s);
    UpdateCoordFlags();
  }
  return 0;
}

int DrDataObject::ApplyComplex(const DrOpComplex& record, DrDataObject* operand) {
  if (valueCount != operand->valueCount || !operand->conjValues) return DR_STS_COMPLEX_FORM_MISMATCH;
  // The loop below overwrites this object's blocks, so a separate operand is copied in first and
  // keeps its own values.
  if (operand != this) operand->CopyDataTo(this);
  const bool polar = conjValues && hasConj == 1;
  const int form = record.complexForm;
  const double theta = double(record.complexAngle) * kDeg;
  const float c = DrSingle(std::cos(theta)), s = DrSingle(std::sin(theta));
  const DrComplexFormFn routine = DrGetComplexFormRoutine(form, polar ? 1 : 0);
  for (size_t b = 0; b < blockValues.size(); ++b) {
    std::vector<float>& v = blockValues[b];
    std::vector<float>& q = blockConjValues[b];
    if (q.empty()) continue;
    // The wanted part is already stored: the magnitude or real part in v, the phase or imaginary
    // part in q, which a swap brings over without computing.
    if ((polar && form == 2) || (!polar && form == 0)) {
      // The first member is the result.
    } else if ((polar && form == 3) || (!polar && form == 1)) {
      v.swap(q);
    } else {
      for (size_t i = 0; i < v.size(); ++i) v[i] = routine(v[i], q[i], c, s);
    }
    // Swapping with an empty vector releases the memory, which clear() need not do, and leaves the
    // block without a second member.
    std::vector<float>().swap(q);
  }
  hasConj = 0;
  // The swaps above invalidate pointers taken earlier into these buffers, so block 0 is loaded
  // again.
  loadBlock(0);
  currentBlock = 0;
  return 0;
}

int DrDataObject::ApplyCombine(const DrOpCombine&, int count, DrDataObject** operands) {
  BuildOffsets();
  const int n = std::max(dataNcomp, 1);
  // Each operand is a scalar object with exactly one value per result group, since k below runs
  // through the groups of the whole block.
  for (int j = 0; j < count; ++j)
    if (operands[j]->valueCount != valueCount / n) return DR_STS_COMBINE_COUNT_MISMATCH;
  ResetBlocks();
  while (NextBlock()) {
    for (int j = 0; j < count; ++j) operands[j]->SelectBlock(currentBlock);
    for (int pass = 0; pass < 2; ++pass) {
      float* out = pass == 0 ? values : conjValues;
      if (!out) continue;
      // Operand j becomes component j: with n = 3, operand 1 fills places 1, 4 and 7 of an entity
      // with three groups. Operands beyond n are ignored, and components without an operand keep
      // their values.
      for (int j = 0; j < count && j < n; ++j) {
        const float* src = pass == 0 ? operands[j]->values : operands[j]->conjValues;
        // An operand without imaginary values leaves its component of the result's imaginary array
        // as it was.
        if (!src) continue;
        size_t k = 0;
        for (int i = 0; i < dataEntCount; ++i) {
          if (!offsets || offsets[i] < 0) continue;
          const int groups = GetEntityValueCount(i) / n;
          for (int g = 0; g < groups; ++g, ++k) out[offsets[i] + g * n + j] = src[k];
        }
      }
    }
  }
  for (int j = 0; j < count; ++j) operands[j]->SelectBlock(0);
  SelectBlock(0);
  UpdateCoordFlags();
  return 0;
}
