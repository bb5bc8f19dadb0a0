// Mathematical built-ins. Reals are single precision; the functions
// compute in double precision and store a single-precision result.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smbltmath.h"

namespace {

constexpr double SM_MTH_DEG_TO_RAD = 0.017453292519943295;
constexpr double SM_MTH_RAD_TO_DEG = 57.29577951308232;

struct SmMthNumber {
  int type;  // SM_TYPE_INTEGER or SM_TYPE_REAL
  std::int32_t i;
  float r;
  float real() const { return type == SM_TYPE_INTEGER ? static_cast<float>(i) : r; }
};

bool smMthCount(int argc, int expected) {
  if (argc == expected) return true;
  SmMsgCodeInts(103, 7000018, expected, argc);
  return false;
}

// Argument `n` (0-based) as a number; false after 7000019.
bool smMthArg(SmValue* argv, int n, SmMthNumber* out) {
  SmValue* data = SmSymbResolve(&argv[n]);
  const int type = data ? (data->dataType & SM_TYPE_MASK) : SM_TYPE_NONE;
  if (!data || data->bounds || (type != SM_TYPE_INTEGER && type != SM_TYPE_REAL)) {
    SmMsgCodeInt(103, 7000019, n + 1);
    return false;
  }
  out->type = type;
  // A plain scalar holds its value in its cell.
  const bool plain = data->storageClass != SM_CLASS_ELEMENT && !(data->dataType & SM_TYPE_UNEVALUATED);
  const void* p = plain ? static_cast<const void*>(&data->value) : SmSymbDataPtr(data);
  out->i = 0;
  out->r = 0.0f;
  if (type == SM_TYPE_INTEGER)
    std::memcpy(&out->i, p, sizeof out->i);
  else
    std::memcpy(&out->r, p, sizeof out->r);
  return true;
}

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

void smMthDomainError(SmValue* result) {
  SmMsgCode(102, 7000021);
  smMthSetReal(result, 0.0);
}

std::int32_t smMthTrunc(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// One real argument: checks count and type; false when the call ends.
bool smMthOneReal(int argc, SmValue* argv, double* x) {
  SmMthNumber n;
  if (!smMthCount(argc, 1) || !smMthArg(argv, 0, &n)) return false;
  *x = static_cast<double>(n.real());
  return true;
}

bool smMthTwoReals(int argc, SmValue* argv, double* a, double* b) {
  SmMthNumber x, y;
  if (!smMthCount(argc, 2) || !smMthArg(argv, 0, &x) || !smMthArg(argv, 1, &y)) return false;
  *a = static_cast<double>(x.real());
  *b = static_cast<double>(y.real());
  return true;
}

bool smMthOutsideUnit(double x) { return x < -1.0 || x > 1.0; }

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
  smMthArg(argv, 0, &best);
  for (int k = 1; k < argc; ++k) {
    smMthArg(argv, k, &n);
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

void SmBltMthSind(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (smMthOneReal(argc, argv, &x)) smMthSetReal(result, std::sin(x * SM_MTH_DEG_TO_RAD));
}

void SmBltMthCosd(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (smMthOneReal(argc, argv, &x)) smMthSetReal(result, std::cos(x * SM_MTH_DEG_TO_RAD));
}

void SmBltMthTand(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (smMthOneReal(argc, argv, &x)) smMthSetReal(result, std::tan(x * SM_MTH_DEG_TO_RAD));
}

void SmBltMthAsind(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  if (smMthOutsideUnit(x)) return smMthDomainError(result);
  smMthSetReal(result, std::asin(x) * SM_MTH_RAD_TO_DEG);
}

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

void SmBltMthAtan2r(int argc, SmValue* argv, SmValue* result) {
  double y, x;
  if (!smMthTwoReals(argc, argv, &y, &x)) return;
  if (y == 0.0 && x == 0.0) return smMthDomainError(result);
  smMthSetReal(result, std::atan2(y, x));
}

void SmBltMthSqrt(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  if (x < 0.0) return smMthDomainError(result);
  smMthSetReal(result, std::sqrt(x));
}

void SmBltMthLn(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  if (x <= 0.0) return smMthDomainError(result);
  smMthSetReal(result, std::log(x));
}

void SmBltMthLog(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  if (x <= 0.0) return smMthDomainError(result);
  smMthSetReal(result, std::log10(x));
}

void SmBltMthExp(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  if (x > std::log(static_cast<double>(FLT_MAX))) {
    SmMsgCode(102, 7000021);
    smMthSetReal(result, HUGE_VAL);
    return;
  }
  smMthSetReal(result, std::exp(x));
}

void SmBltMthAbs(int argc, SmValue* argv, SmValue* result) {
  SmMthNumber n;
  if (!smMthCount(argc, 1) || !smMthArg(argv, 0, &n)) return;
  if (n.type == SM_TYPE_INTEGER) {
    const std::uint32_t magnitude = n.i < 0 ? 0u - static_cast<std::uint32_t>(n.i) : static_cast<std::uint32_t>(n.i);
    smMthSetInt(result, static_cast<std::int32_t>(magnitude));
  } else {
    smMthSetReal(result, std::fabs(n.r));
  }
}

void SmBltMthSign(int argc, SmValue* argv, SmValue* result) {
  SmMthNumber n;
  if (!smMthCount(argc, 1) || !smMthArg(argv, 0, &n)) return;
  const double x = n.type == SM_TYPE_INTEGER ? n.i : n.r;
  smMthSetInt(result, x < 0 ? -1 : (x > 0 ? 1 : 0));
}

void SmBltMthNint(int argc, SmValue* argv, SmValue* result) {
  double x;
  if (!smMthOneReal(argc, argv, &x)) return;
  smMthSetInt(result, smMthTrunc(x >= 0.0 ? x + 0.5 : x - 0.5));
}

void SmBltMthMax(int argc, SmValue* argv, SmValue* result) { smMthExtreme(argc, argv, result, true); }

void SmBltMthMin(int argc, SmValue* argv, SmValue* result) { smMthExtreme(argc, argv, result, false); }

void SmBltMthMod(int argc, SmValue* argv, SmValue* result) {
  SmMthNumber a, b;
  if (!smMthCount(argc, 2) || !smMthArg(argv, 0, &a) || !smMthArg(argv, 1, &b)) return;
  if (a.type == SM_TYPE_INTEGER && b.type == SM_TYPE_INTEGER) {
    if (b.i == 0) {
      SmMsgCode(103, 7000033);
      smMthSetInt(result, 0);
      return;
    }
    smMthSetInt(result, b.i == -1 ? 0 : a.i % b.i);
    return;
  }
  const double x = a.real(), y = b.real();
  if (y == 0.0) {
    SmMsgCode(103, 7000033);
    smMthSetReal(result, 0.0);
    return;
  }
  smMthSetReal(result, x - y * std::trunc(x / y));
}

void SmBltMthRound(int argc, SmValue* argv, SmValue* result) {
  SmMthNumber x, n;
  if (!smMthCount(argc, 2) || !smMthArg(argv, 0, &x) || !smMthArg(argv, 1, &n)) return;
  const std::int32_t places = n.type == SM_TYPE_INTEGER ? n.i : smMthTrunc(n.r);
  float scale = 1.0f;
  if (places >= 0) {
    for (std::int32_t k = 0; k < places && std::isfinite(scale); ++k) scale *= 10.0f;
  } else {
    const float tenth = 0.1f;
    for (std::int32_t k = 0; k > places && scale != 0.0f; --k) scale *= tenth;
  }
  const float value = x.real();
  float h = value * scale;
  h = h > 0.0f ? h + 0.5f : h - 0.5f;
  if (scale != 0.0f && std::isfinite(scale) && h >= -2e9f && h <= 2e9f)
    smMthSetReal(result, static_cast<float>(std::trunc(h)) / scale);
  else
    smMthSetReal(result, value);
}

void SmBltMthRandom(int argc, SmValue*, SmValue* result) {
  if (smMthCount(argc, 0)) smMthSetInt(result, std::rand() % 32768);
}

void SmBltMthRandomSeed(int argc, SmValue* argv, SmValue* result) {
  SmMthNumber n;
  if (!smMthCount(argc, 1) || !smMthArg(argv, 0, &n)) return;
  std::srand(static_cast<unsigned>(n.type == SM_TYPE_INTEGER ? n.i : smMthTrunc(n.r)));
  smMthSetInt(result, 0);
}

void SmBltMthRandomMax(int argc, SmValue*, SmValue* result) {
  if (smMthCount(argc, 0)) smMthSetInt(result, 32767);
}
