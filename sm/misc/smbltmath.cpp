// Mathematical built-ins. Reals are single precision; the functions
// compute in double precision and store a single-precision result.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smbltentry.h"
#include "sm/misc/smbltmath.h"

namespace {

// Both factors are double, so a degree argument is scaled in double and rounded to single
// precision only when the result is stored.
constexpr double SM_MTH_DEG_TO_RAD = 0.017453292519943295;
constexpr double SM_MTH_RAD_TO_DEG = 57.29577951308232;

// One number as the built-ins read it; type says which member counts, and the other carries no
// meaning.
struct SmMthNumber {
  int type;  // SM_TYPE_INTEGER or SM_TYPE_REAL
  std::int32_t i;
  float r;
  // An integer passes through float, so above 16777216 neighbours can merge: 16777217 becomes
  // 16777216. Code that needs all 32 bits must read i instead.
  float real() const { return type == SM_TYPE_INTEGER ? static_cast<float>(i) : r; }
};

// On a wrong count it reports the expected and the actual number and returns false. Callers test
// it before they read argv, so a missing argument is not touched.
bool smMthCount(int argc, int expected) {
  if (argc == expected) return true;
  SmMsgCodeInts(103, 7000018, expected, argc);
  return false;
}

// Argument `n` (0-based) as a number; false after 7000019.
bool smMthArg(SmValue* argv, int n, SmMthNumber* out) {
  // The argument may stand for a variable; the checks below apply to what it resolves to. Arrays
  // (bounds set) and types other than integer and real are refused, and the message gives the
  // position counted from 1.
  SmValue* data = SmSymbResolve(&argv[n]);
  const int type = data ? (data->dataType & SM_TYPE_MASK) : SM_TYPE_NONE;
  if (!data || data->bounds || (type != SM_TYPE_INTEGER && type != SM_TYPE_REAL)) {
    SmMsgCodeInt(103, 7000019, n + 1);
    return false;
  }
  out->type = type;
  // A plain scalar holds its value in its cell.
  const bool plain = data->storageClass != SM_CLASS_ELEMENT && !(data->dataType & SM_TYPE_UNEVALUATED);
  // An array element or an unevaluated value does not have its number in the cell, so its address
  // has to come from SmSymbDataPtr.
  const void* p = plain ? static_cast<const void*>(&data->value) : SmSymbDataPtr(data);
  // Only the member for the type is filled below; clearing both keeps the other one defined when
  // the struct is copied.
  out->i = 0;
  out->r = 0.0f;
  if (type == SM_TYPE_INTEGER)
    std::memcpy(&out->i, p, sizeof out->i);
  else
    std::memcpy(&out->r, p, sizeof out->r);
  return true;
}

// Narrows to float here, after the double computation, and marks the result as a temporary. A
// result that has been stored this way does not point to any argument.
void smMthSetReal(SmValue* result, double value) {
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_REAL;
  result->value.r = static_cast<float>(value);
}

void smMthSetInt(SmValue* result, std::int32_t value) {
  result->storageClass = SM_CLASS_TEMPORARY;
  result->dataType = SM_TYPE_INTEGER;
  result->value.i = value;
}

// Reports the message and still stores 0.0, so that a call outside the domain leaves a real result
// and not an unset one.
void smMthDomainError(SmValue* result) {
  SmMsgCode(102, 7000021);
  smMthSetReal(result, 0.0);
}

// Cuts the fraction toward zero and clamps to the 32-bit range. The tests come before the cast
// because casting a NaN or an out-of-range double is undefined; NaN needs its own test since it
// fails both comparisons. So 3e9 gives 2147483647 and -2.9 gives -2.
std::int32_t smMthTrunc(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// One real argument: checks count and type; false when the call ends.
bool smMthOneReal(int argc, SmValue* argv, double* x) {
  SmMthNumber n;
  // The order matters: the count is tested before argv[0] is read. On false the message is already
  // out and the caller returns without setting the result.
  if (!smMthCount(argc, 1) || !smMthArg(argv, 0, &n)) return false;
  *x = static_cast<double>(n.real());
  return true;
}

// As smMthOneReal for two arguments; the checks stop at the first failure, so one call reports at
// most one message here.
bool smMthTwoReals(int argc, SmValue* argv, double* a, double* b) {
  SmMthNumber x, y;
  if (!smMthCount(argc, 2) || !smMthArg(argv, 0, &x) || !smMthArg(argv, 1, &y)) return false;
  *a = static_cast<double>(x.real());
  *b = static_cast<double>(y.real());
  return true;
}

// True outside -1 to 1, the domain of arc sine and arc cosine; both ends are inside. NaN fails
// both comparisons, counts as inside and goes on to the library function, which returns NaN.
bool smMthOutsideUnit(double x) { return x < -1.0 || x > 1.0; }

// Works in two passes. The first checks each argument and notes whether a real occurs; the second
// compares. The type must be settled first because one real anywhere makes the comparison and the
// result real: the largest of 2, 2.5 and 3 is 3.0, while 2 and 3 alone give the integer 3.
void smMthExtreme(int argc, SmValue* argv, SmValue* result, bool largest) {
  if (argc < 1) {
    SmMsgCode(103, 7000018);
    return;
  }
  SmMthNumber best{}, n{};
  bool anyReal = false;
  for (int k = 0; k < argc; ++k) {
    if (!smMthArg(argv, k, &n)) return;
    if (n.type == SM_TYPE_REAL) anyReal = true;
  }
  // The first pass accepted each argument, so the return values of these second reads are not
  // tested.
  smMthArg(argv, 0, &best);
  for (int k = 1; k < argc; ++k) {
    smMthArg(argv, k, &n);
    // With integers only, i is compared directly and large values keep all their digits; the float
    // form could treat neighbours as equal. The comparison is strict, so among equals the earliest
    // argument stays.
    const bool better =
        anyReal ? (largest ? n.real() > best.real() : n.real() < best.real()) : (largest ? n.i > best.i : n.i < best.i);
    if (better) best = n;
  }
  if (anyReal)
    smMthSetReal(result, best.real());
  else
    smMthSetInt(result, best.i);
}

}  // namespace

// Takes degrees: 90 becomes about 1.5708 radians and gives 1.0. If smMthOneReal fails, the result
// is left as the caller passed it; the other functions of one real do the same.
void SmBltMthSind(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (smMthOneReal(argc, argv, &x)) smMthSetReal(result, std::sin(x * SM_MTH_DEG_TO_RAD));
}

void SmBltMthCosd(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (smMthOneReal(argc, argv, &x)) smMthSetReal(result, std::cos(x * SM_MTH_DEG_TO_RAD));
}

// No domain error at 90 degrees: the scaled angle is only close to a quarter turn, so the tangent
// is a very large finite number.
void SmBltMthTand(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (smMthOneReal(argc, argv, &x)) smMthSetReal(result, std::tan(x * SM_MTH_DEG_TO_RAD));
}

// Checks the domain in the unscaled argument and converts the answer to degrees: 1 gives 90, while
// 1.5 reports the domain error and gives 0.0.
void SmBltMthAsind(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  if (smMthOutsideUnit(x)) return smMthDomainError(result);
  smMthSetReal(result, std::asin(x) * SM_MTH_RAD_TO_DEG);
}

// The answer lies between 0 and 180 degrees: -1 gives 180 and 1 gives 0.
void SmBltMthAcosd(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  if (smMthOutsideUnit(x)) return smMthDomainError(result);
  smMthSetReal(result, std::acos(x) * SM_MTH_RAD_TO_DEG);
}

void SmBltMthAtand(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (smMthOneReal(argc, argv, &x)) smMthSetReal(result, std::atan(x) * SM_MTH_RAD_TO_DEG);
}

// The first argument is y and the second x. The signs of both choose the quadrant, so (1, -1)
// gives 135 where a plain arc tangent of the quotient would give -45. Two zeros have no direction
// and are a domain error; a single zero is accepted.
void SmBltMthAtan2d(int argc, SmValue* argv, SmValue* result) {
  double y, x;
  if (!smMthTwoReals(argc, argv, &y, &x)) return;
  if (y == 0.0 && x == 0.0) return smMthDomainError(result);
  smMthSetReal(result, std::atan2(y, x) * SM_MTH_RAD_TO_DEG);
}

void SmBltMthSinr(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (smMthOneReal(argc, argv, &x)) smMthSetReal(result, std::sin(x));
}

void SmBltMthCosr(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (smMthOneReal(argc, argv, &x)) smMthSetReal(result, std::cos(x));
}

void SmBltMthTanr(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (smMthOneReal(argc, argv, &x)) smMthSetReal(result, std::tan(x));
}

// Same domain test as the degree form, but the answer stays in radians: 1 gives about 1.5708.
void SmBltMthAsinr(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  if (smMthOutsideUnit(x)) return smMthDomainError(result);
  smMthSetReal(result, std::asin(x));
}

void SmBltMthAcosr(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  if (smMthOutsideUnit(x)) return smMthDomainError(result);
  smMthSetReal(result, std::acos(x));
}

void SmBltMthAtanr(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (smMthOneReal(argc, argv, &x)) smMthSetReal(result, std::atan(x));
}

// Argument order and the refusal of two zeros are as in SmBltMthAtan2d; the answer is in radians,
// from -pi to pi.
void SmBltMthAtan2r(int argc, SmValue* argv, SmValue* result) {
  double y, x;
  if (!smMthTwoReals(argc, argv, &y, &x)) return;
  if (y == 0.0 && x == 0.0) return smMthDomainError(result);
  smMthSetReal(result, std::atan2(y, x));
}

// Zero is inside the domain, hence the strict comparison; only values below it report the error
// and give 0.0.
void SmBltMthSqrt(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  if (x < 0.0) return smMthDomainError(result);
  smMthSetReal(result, std::sqrt(x));
}

// Zero is refused along with the negatives, because the library logarithm would return minus
// infinity for it.
void SmBltMthLn(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  if (x <= 0.0) return smMthDomainError(result);
  smMthSetReal(result, std::log(x));
}

// Base 10, with the same domain as SmBltMthLn: 1000 gives 3.
void SmBltMthLog(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  if (x <= 0.0) return smMthDomainError(result);
  smMthSetReal(result, std::log10(x));
}

void SmBltMthExp(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  // The limit is the logarithm of the largest float, about 88.72. The double result would still be
  // finite just above it but would not fit the single-precision result. An argument of 89 reports
  // the message and stores infinity, not the 0.0 of smMthDomainError.
  if (x > std::log(static_cast<double>(FLT_MAX))) {
    SmMsgCode(102, 7000021);
    smMthSetReal(result, HUGE_VAL);
    return;
  }
  smMthSetReal(result, std::exp(x));
}

namespace {

// The negation is done in unsigned arithmetic because negating -2147483648 as a signed integer
// overflows. That one value has no positive counterpart in 32 bits and comes back unchanged.
SmMthNumber smMthAbsOf(const SmMthNumber& n) {
  SmMthNumber m{n.type, 0, 0.0f};
  if (n.type == SM_TYPE_INTEGER)
    m.i = static_cast<std::int32_t>(n.i < 0 ? 0u - static_cast<std::uint32_t>(n.i) : static_cast<std::uint32_t>(n.i));
  else
    m.r = std::fabs(n.r);
  return m;
}

}  // namespace

// The result keeps the type of the argument: -3 gives the integer 3 and -3.0 gives the real 3.0.
// The work is in smMthAbsOf, shared with SmBltMthAbsNumbers so that both forms agree.
void SmBltMthAbs(int argc, SmValue* argv, SmValue* result) {
  SmMthNumber n;
  if (!smMthCount(argc, 1) || !smMthArg(argv, 0, &n)) return;
  const SmMthNumber m = smMthAbsOf(n);
  if (m.type == SM_TYPE_INTEGER)
    smMthSetInt(result, m.i);
  else
    smMthSetReal(result, m.r);
}

// The result is an integer -1, 0 or 1 even for a real argument; NaN fails both comparisons and
// gives 0.
void SmBltMthSign(int argc, SmValue* argv, SmValue* result) {
  SmMthNumber n;
  if (!smMthCount(argc, 1) || !smMthArg(argv, 0, &n)) return;
  const double x = n.type == SM_TYPE_INTEGER ? n.i : n.r;
  smMthSetInt(result, x < 0 ? -1 : (x > 0 ? 1 : 0));
}

// Halves go away from zero: 2.5 becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3. The
// offset takes the sign of x because smMthTrunc cuts toward zero. Values beyond 32 bits are
// clamped there, and NaN gives 0.
void SmBltMthNint(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  smMthSetInt(result, smMthTrunc(x >= 0.0 ? x + 0.5 : x - 0.5));
}

void SmBltMthMax(int argc, SmValue* argv, SmValue* result) { smMthExtreme(argc, argv, result, true); }

void SmBltMthMin(int argc, SmValue* argv, SmValue* result) { smMthExtreme(argc, argv, result, false); }

namespace {

// The remainder of a by b, truncated toward zero; false for a divisor of zero.
bool smMthModOf(const SmMthNumber& a, const SmMthNumber& b, SmMthNumber* out) {
  // Two integers stay in integer arithmetic and are exact; a real on either side makes the whole
  // computation and the result real.
  if (a.type == SM_TYPE_INTEGER && b.type == SM_TYPE_INTEGER) {
    // Type and a zero value are set before the divisor is tested, so that SmBltMthMod can store a
    // zero of the right type even when this returns false.
    out->type = SM_TYPE_INTEGER;
    out->i = 0;
    if (b.i == 0) return false;
    // The remainder by -1 is zero for each integer, and dividing -2147483648 by -1 overflows, so
    // the division is skipped.
    out->i = b.i == -1 ? 0 : a.i % b.i;
    return true;
  }
  out->type = SM_TYPE_REAL;
  out->r = 0.0f;
  const double x = a.real(), y = b.real();
  if (y == 0.0) return false;
  // The quotient is cut toward zero, so the remainder takes the sign of a: for -7.5 and 2 the
  // quotient -3.75 becomes -3 and the result is -7.5 + 6 = -1.5. The integer operator has the same
  // rule: -7 by 3 gives -1.
  out->r = static_cast<float>(x - y * std::trunc(x / y));
  return true;
}

// A plain number of the executor as the mathematical built-ins read it.
SmMthNumber smMthNumberOf(const SmBltNumber& n) {
  SmMthNumber m{n.type, 0, 0.0f};
  if (n.type == SM_TYPE_INTEGER)
    m.i = n.i;
  else
    m.r = n.r;
  return m;
}

// Writes the type and only the member that belongs to it; readers of out must look at the type
// first.
void smMthNumberSet(const SmMthNumber& m, SmBltNumber* out) {
  out->type = m.type;
  if (m.type == SM_TYPE_INTEGER)
    out->i = m.i;
  else
    out->r = m.r;
}

}  // namespace

void SmBltMthMod(int argc, SmValue* argv, SmValue* result) {
  SmMthNumber a, b, m;
  if (!smMthCount(argc, 2) || !smMthArg(argv, 0, &a) || !smMthArg(argv, 1, &b)) return;
  // A zero divisor is reported, but the call does not stop: m holds a typed zero, which is stored
  // as the result below.
  if (!smMthModOf(a, b, &m)) SmMsgCode(103, 7000033);
  if (m.type == SM_TYPE_INTEGER)
    smMthSetInt(result, m.i);
  else
    smMthSetReal(result, m.r);
}

// For a wrong count or a zero divisor it returns false without a message and leaves result
// untouched, since m is copied only after success.
bool SmBltMthModNumbers(int argc, const SmBltNumber* argv, SmBltNumber* result) {
  SmMthNumber m;
  if (argc != 2 || !smMthModOf(smMthNumberOf(argv[0]), smMthNumberOf(argv[1]), &m)) return false;
  smMthNumberSet(m, result);
  return true;
}

// Only the count can make this fail; it computes through the same smMthAbsOf as the general form.
bool SmBltMthAbsNumbers(int argc, const SmBltNumber* argv, SmBltNumber* result) {
  if (argc != 1) return false;
  smMthNumberSet(smMthAbsOf(smMthNumberOf(argv[0])), result);
  return true;
}

// Rounds to a number of decimal places, halves away from zero, in single precision throughout. For
// 2.25 and 1 place: scale is 10, h is 22.5 + 0.5 = 23, and 23 / 10 gives 2.3. Negative places
// round to the left of the point. The result is real even for an integer argument.
void SmBltMthRound(int argc, SmValue* argv, SmValue* result) {
  SmMthNumber x, n;
  if (!smMthCount(argc, 2) || !smMthArg(argv, 0, &x) || !smMthArg(argv, 1, &n)) return;
  const std::int32_t places = n.type == SM_TYPE_INTEGER ? n.i : smMthTrunc(n.r);
  float scale = 1.0f;
  if (places >= 0) {
    // The test for a finite scale ends the loop soon after a very large count of places overflows
    // the float; without it, the loop would run for the full count. The other branch stops in the
    // same way when scale reaches zero.
    for (std::int32_t k = 0; k < places && std::isfinite(scale); ++k) scale *= 10.0f;
  } else {
    const float tenth = 0.1f;
    for (std::int32_t k = 0; k > places && scale != 0.0f; --k) scale *= tenth;
  }
  const float value = x.real();
  float h = value * scale;
  h = h > 0.0f ? h + 0.5f : h - 0.5f;
  // If scale has become zero or infinite, or the scaled value lies beyond 2e9, the argument is
  // returned unrounded. For 123456.0 and 5 places, h is about 1.2e10, so the value stays as it is.
  if (scale != 0.0f && std::isfinite(scale) && h >= -2e9f && h <= 2e9f)
    smMthSetReal(result, static_cast<float>(std::trunc(h)) / scale);
  else
    smMthSetReal(result, value);
}

// The remainder keeps the number in 0 to 32767 whatever the range of rand on the platform;
// SmBltMthRandomMax returns the same upper bound, so the two must change together.
void SmBltMthRandom(int argc, SmValue*, SmValue* result) {
  if (smMthCount(argc, 0)) smMthSetInt(result, std::rand() % 32768);
}

void SmBltMthRandomSeed(int argc, SmValue* argv, SmValue* result) {
  SmMthNumber n;
  if (!smMthCount(argc, 1) || !smMthArg(argv, 0, &n)) return;
  // Seeds the C library generator, which the whole process shares. The same seed repeats the
  // sequence of SmBltMthRandom; a negative one wraps to a large unsigned value, and a real is cut
  // toward zero first.
  std::srand(static_cast<unsigned>(n.type == SM_TYPE_INTEGER ? n.i : smMthTrunc(n.r)));
  smMthSetInt(result, 0);
}

void SmBltMthRandomMax(int argc, SmValue*, SmValue* result) {
  if (smMthCount(argc, 0)) smMthSetInt(result, 32767);
}

namespace {

// Forms for plain numbers of the built-ins of one number: each computes
// what its general form computes; an argument outside the domain is left
// to the general form, which reports it.
double smMthSinR(double x) { return std::sin(x); }
double smMthCosR(double x) { return std::cos(x); }
double smMthTanR(double x) { return std::tan(x); }
// The degree forms use the same factors and the same double arithmetic as the general built-ins; a
// change to one has to be made in the other, or a script's answer would depend on the path taken.
double smMthSinD(double x) { return std::sin(x * SM_MTH_DEG_TO_RAD); }
double smMthCosD(double x) { return std::cos(x * SM_MTH_DEG_TO_RAD); }
double smMthTanD(double x) { return std::tan(x * SM_MTH_DEG_TO_RAD); }
double smMthAtanR(double x) { return std::atan(x); }
double smMthAtanD(double x) { return std::atan(x) * SM_MTH_RAD_TO_DEG; }
double smMthAsinR(double x) { return std::asin(x); }
double smMthAcosR(double x) { return std::acos(x); }
double smMthAsinD(double x) { return std::asin(x) * SM_MTH_RAD_TO_DEG; }
double smMthAcosD(double x) { return std::acos(x) * SM_MTH_RAD_TO_DEG; }
double smMthSqrtOf(double x) { return std::sqrt(x); }
double smMthLnOf(double x) { return std::log(x); }
double smMthLogOf(double x) { return std::log10(x); }
double smMthExpOf(double x) { return std::exp(x); }

// The predicates from here on say which arguments a plain form may compute itself. Each mirrors
// the domain test of its general form; where it says no, that form gets the call and reports.
bool smMthAnywhere(double) { return true; }
bool smMthInUnit(double x) { return !smMthOutsideUnit(x); }
// Written as a positive test, so NaN fails it, as it does the two tests below, and is left to the
// general form.
bool smMthNotNegative(double x) { return x >= 0.0; }
bool smMthPositive(double x) { return x > 0.0; }
// The complement of the limit in SmBltMthExp: 88 is computed here, 89 goes to the general form for
// its message.
bool smMthExpFits(double x) { return x <= std::log(static_cast<double>(FLT_MAX)); }

// Builds one plain function for each pair of computation and domain test. As these are ordinary
// functions, their addresses can be stored in a table and compared, which SmBltMthNumberFormType
// relies on.
template <double (*F)(double), bool (*Inside)(double)>
bool smMthRealForm(int argc, const SmBltNumber* argv, SmBltNumber* result) {
  if (argc != 1) return false;
  const double x = static_cast<double>(smMthNumberOf(argv[0]).real());
  // Result has not been written yet, so a false return leaves it as it was.
  if (!Inside(x)) return false;
  result->type = SM_TYPE_REAL;
  result->r = static_cast<float>(F(x));
  return true;
}

// Same arithmetic as SmBltMthNint, with no domain to refuse: smMthTrunc deals with NaN and
// overflow.
bool smMthNintForm(int argc, const SmBltNumber* argv, SmBltNumber* result) {
  if (argc != 1) return false;
  const double x = static_cast<double>(smMthNumberOf(argv[0]).real());
  result->type = SM_TYPE_INTEGER;
  result->i = smMthTrunc(x >= 0.0 ? x + 0.5 : x - 0.5);
  return true;
}

// Same rule as SmBltMthSign; an integer fits a double exactly, so its sign cannot be lost.
bool smMthSignForm(int argc, const SmBltNumber* argv, SmBltNumber* result) {
  if (argc != 1) return false;
  const double x = argv[0].type == SM_TYPE_INTEGER ? argv[0].i : argv[0].r;
  result->type = SM_TYPE_INTEGER;
  result->i = x < 0 ? -1 : (x > 0 ? 1 : 0);
  return true;
}

}  // namespace

// Recognises a form by its address. The modulus and absolute-value forms fall through to 0, since
// the type of their answer depends on their arguments.
int SmBltMthNumberFormType(SmBltNumberFunction number) {
  if (!number) return 0;
  if (number == smMthNintForm || number == smMthSignForm) return SM_TYPE_INTEGER;
  // Must list the same instances as the table in SmBltMthSetNumberForms; one added only there
  // would get 0 here.
  static const SmBltNumberFunction reals[] = {
      smMthRealForm<smMthSinR, smMthAnywhere>,      smMthRealForm<smMthCosR, smMthAnywhere>,
      smMthRealForm<smMthTanR, smMthAnywhere>,      smMthRealForm<smMthSinD, smMthAnywhere>,
      smMthRealForm<smMthCosD, smMthAnywhere>,      smMthRealForm<smMthTanD, smMthAnywhere>,
      smMthRealForm<smMthAtanR, smMthAnywhere>,     smMthRealForm<smMthAtanD, smMthAnywhere>,
      smMthRealForm<smMthAsinR, smMthInUnit>,       smMthRealForm<smMthAcosR, smMthInUnit>,
      smMthRealForm<smMthAsinD, smMthInUnit>,       smMthRealForm<smMthAcosD, smMthInUnit>,
      smMthRealForm<smMthSqrtOf, smMthNotNegative>, smMthRealForm<smMthLnOf, smMthPositive>,
      smMthRealForm<smMthLogOf, smMthPositive>,     smMthRealForm<smMthExpOf, smMthExpFits>};
  for (SmBltNumberFunction f : reals)
    if (number == f) return SM_TYPE_REAL;
  return 0;
}

void SmBltMthSetNumberForms() {
  static const struct {
    const char* name;
    SmBltNumberFunction number;
  } forms[] = {
      {"sinr", smMthRealForm<smMthSinR, smMthAnywhere>},
      {"cosr", smMthRealForm<smMthCosR, smMthAnywhere>},
      {"tanr", smMthRealForm<smMthTanR, smMthAnywhere>},
      {"sind", smMthRealForm<smMthSinD, smMthAnywhere>},
      {"cosd", smMthRealForm<smMthCosD, smMthAnywhere>},
      {"tand", smMthRealForm<smMthTanD, smMthAnywhere>},
      {"atanr", smMthRealForm<smMthAtanR, smMthAnywhere>},
      {"atand", smMthRealForm<smMthAtanD, smMthAnywhere>},
      {"asinr", smMthRealForm<smMthAsinR, smMthInUnit>},
      {"acosr", smMthRealForm<smMthAcosR, smMthInUnit>},
      {"asind", smMthRealForm<smMthAsinD, smMthInUnit>},
      {"acosd", smMthRealForm<smMthAcosD, smMthInUnit>},
      {"sqrt", smMthRealForm<smMthSqrtOf, smMthNotNegative>},
      {"ln", smMthRealForm<smMthLnOf, smMthPositive>},
      {"log", smMthRealForm<smMthLogOf, smMthPositive>},
      {"exp", smMthRealForm<smMthExpOf, smMthExpFits>},
      {"nint", smMthNintForm},
      {"sign", smMthSignForm},
  };
  for (const auto& f : forms) {
    SmBltSetNumberForm(f.name, f.number);
    // Each form is set under two names, such as sinr and mth_sinr. The joined name is a temporary
    // string that ends with this statement.
    SmBltSetNumberForm((std::string("mth_") + f.name).c_str(), f.number);
  }
}
