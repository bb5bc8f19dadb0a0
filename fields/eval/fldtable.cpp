// Table location, dynamic steps and single-point time/frequency values.
#include "fields/eval/fldtable.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/field/dbfieldeval.h"
#include "fields/eval/cappfield.h"
#include "utilities/message/message.h"

// Classifies the value as below, above, on or between the abscissae. Each output pointer may be
// null, and none is written when an error status is returned.
int FldTableLocate(int n, const float* x, const float* value, int option, int* kind, int* lo, int* hi, float* xlo,
                   float* xhi) {
  if (n < 1) return FLD_STS_NO_ABSCISSAE;
  const float v = *value;
  const bool below = x[0] > v;
  const bool above = !below && x[n - 1] < v;
  int k = 0, l = 0, h = 0;
  if (below || above) {
    // Only linear extrapolation needs a slope, hence two distinct abscissae at the end concerned;
    // the other options accept a single point.
    if (option == FLD_EXTRAP_LINEAR) {
      if (n < 2) return FLD_STS_EXTRAP_ONE_POINT;
      if (below && x[0] == x[1]) return FLD_STS_EXTRAP_ZERO_LENGTH;
      if (above && x[n - 1] == x[n - 2]) return FLD_STS_EXTRAP_ZERO_LENGTH;
    }
    if (below) {
      // Beyond an end, the indexes name the nearest end interval: 0 and 1 below, n - 2 and n - 1
      // above. A single abscissa gives 0 and 0.
      k = FLD_LOC_BELOW;
      l = 0;
      h = n >= 2 ? 1 : 0;
    } else {
      k = FLD_LOC_ABOVE;
      l = n >= 2 ? n - 2 : 0;
      h = n >= 2 ? n - 1 : 0;
    }
  } else {
    // Exact matches are sought first, so of equal abscissae the first wins: 2 among 1, 2, 2, 3
    // gives lo = hi = 1.
    int found = -1;
    for (int i = 0; i < n && found < 0; ++i)
      if (x[i] == v) found = i;
    if (found >= 0) {
      k = FLD_LOC_ON;
      l = h = found;
    } else {
      for (int i = 0; i + 1 < n && found < 0; ++i)
        if (x[i] < v && v < x[i + 1]) found = i;
      // Reached when no interval holds the value, for instance when it is NaN, which fails every
      // comparison above.
      if (found < 0) return FLD_STS_NOT_BRACKETED;
      k = FLD_LOC_BETWEEN;
      l = found;
      h = found + 1;
    }
  }
  if (kind) *kind = k;
  if (lo) *lo = l;
  if (hi) *hi = h;
  if (xlo) *xlo = x[l];
  if (xhi) *xhi = x[h];
  return 0;
}

int FLD_TABLE_LOCATE(const int* n, const float* x, const float* value, const int* option, int* kind, int* lo, int* hi,
                     float* xlo, float* xhi) {
  return FldTableLocate(*n, x, value, *option, kind, lo, hi, xlo, xhi);
}

// Finds the interval and where the value lies in it. For abscissae 0, 10, 30 and value 15, the
// interval is 2..3 and the weight 2 * 5 / 20 - 1 = -0.5.
int FLD_TABLE_BRACKET(int* lo, int* hi, float* weight, const float* value, const int* clamp, const float* x,
                      const int* n) {
  const int count = *n;
  const float v = *value;
  // The value is not compared with a single abscissa; the weight is 1 whatever it is.
  if (count == 1) {
    *weight = 1.0f;
    *lo = *hi = 1;
    return 0;
  }
  // With clamping, a value at or before the first abscissa collapses the interval to that entry;
  // the next test does the same at the last one.
  if (count >= 1 && x[0] >= v && *clamp == 1) {
    *lo = *hi = 1;
    *weight = -1.0f;
    return 0;
  }
  if (count >= 1 && x[count - 1] <= v && *clamp == 1) {
    *lo = *hi = count;
    *weight = 1.0f;
    return 0;
  }
  if (count < 2) {
    *lo = 1;
    return 0;
  }
  // Starting from count sends a value at or past the last abscissa to the last interval, while one
  // before the first stops at j = 2. Their weights may then leave -1..1, which is what
  // extrapolates linearly. The strict comparison puts a value on an interior abscissa in the
  // interval that starts there.
  int i = count;
  for (int j = 2; j <= count; ++j)
    if (x[j - 1] > v) {
      i = j;
      break;
    }
  *lo = i - 1;
  *hi = i;
  // An interval of length 0 gets weight 0, the mean of its two ends, instead of a division by
  // zero.
  const float d = x[i - 1] - x[i - 2];
  *weight = d == 0.0f ? 0.0f : 2.0f * (v - x[i - 2]) / d - 1.0f;
  return 0;
}

int FldEvalDynGetSteps(int fieldId, const float* value, int* kind, int* lo, int* hi, float* slo, float* shi) {
  cAppField field;
  if (field.readById(fieldId) != 0) return field.getErrStatus();
  const int defn = field.getFieldDefnType();
  if (field.getFieldObject() != DB_FIELD_NON_SPATIAL && !field.isDefnType3()) return FLD_STS_NOT_DYNAMIC;
  if (field.getIvar1() != DB_FIELD_VAR_TIME && field.getIvar1() != DB_FIELD_VAR_FREQUENCY)
    return FLD_STS_NOT_TIME_OR_FREQ;
  // Discrete fields keep their steps as x values; tables as dynamic values,
  // or, over time or frequency alone, as their x values.
  int n = 0;
  bool dynvals = false;
  if (defn == DB_FIELD_DEFN_DISCRETE) {
    n = field.getNbrXvals();
  } else if (defn == DB_FIELD_DEFN_TABLE) {
    dynvals = field.getNbrDvals() > 0;
    n = dynvals ? field.getNbrDvals() : field.getNbrXvals();
  }
  // Also the result for definitions other than discrete and table, since n stays 0 for them.
  if (n < 1) return FLD_STS_NO_ABSCISSAE;
  std::vector<float> steps;
  // Reports a failed allocation as a status, so the caller does not see the exception.
  try {
    steps.assign(static_cast<size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    return FLD_STS_NO_MEMORY;
  }
  const int st = dynvals
                     ? DbFGetFieldDynVals(fieldId, n, steps.data())
                     : DbFGetFieldTableRange(fieldId, 0, 0, n, 0, 0, nullptr, steps.data(), nullptr, nullptr, nullptr);
  if (st) return st;
  // The field's own extrapolation option decides whether a value beyond the steps is located or
  // refused.
  return FldTableLocate(n, steps.data(), value, field.getExtrapolationOption(), kind, lo, hi, slo, shi);
}

int FLD_EVAL_DYN_GET_STEPS(const int* fieldId, const float* value, int* kind, int* lo, int* hi, float* slo,
                           float* shi) {
  return FldEvalDynGetSteps(*fieldId, value, kind, lo, hi, slo, shi);
}

namespace {

constexpr const char* fldDynOrigin = "GetFldValDynamic";

// Value of a dynamic variable by its code; false for another code.
bool fldDynValue(int code, double time, double frequency, float* v) {
  // Time and frequency arrive as doubles but are narrowed here, since the field is evaluated in
  // single precision.
  if (code == DB_FIELD_VAR_TIME)
    *v = static_cast<float>(time);
  else if (code == DB_FIELD_VAR_FREQUENCY)
    *v = static_cast<float>(frequency);
  else
    return false;
  return true;
}

}  // namespace

// Accepts only a scalar, real-valued field over time and frequency and evaluates it at one point.
// The result is set to 0 first, so every failure leaves 0 there.
int GetFldValDynamic(int fieldId, const double* time, const double* frequency, double* out) {
  *out = 0.0;
  char text[256];
  if (fieldId < 1) {
    WarnUser(0, "( field_id < 1 )", fldDynOrigin);
    return -1;
  }
  // Starts empty so that the message for a failed lookup has a terminated string to print.
  char name[32] = "";
  int object = 0, type = 0, cidType = 0, defn = 0, nvar = 0, ivar[3] = {0, 0, 0};
  if (int st =
          DbFGetField(fieldId, name, &object, &type, nullptr, nullptr, nullptr, &cidType, nullptr, &defn, &nvar,
                      &ivar[0], &ivar[1], &ivar[2], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
    std::snprintf(text, sizeof text, "status!=0 from DbFGetField() with field name='%s'", name);
    WarnUser(st, text, fldDynOrigin);
    return st;
  }
  if (object != DB_FIELD_NON_SPATIAL) {
    std::snprintf(text, sizeof text, "(field_var!=2) meaning that field '%s' isn't a time/frequency field", name);
    WarnUser(0, text, fldDynOrigin);
    return -1;
  }
  if (type != 0) {
    WarnUser(0, "(field_dim!=0) from DbFGetField()", fldDynOrigin);
    return -1;
  }
  if (cidType != 0) {
    WarnUser(0, "(data_type!=0) from DbFGetField()", fldDynOrigin);
    return -1;
  }
  if (defn != DB_FIELD_DEFN_FUNCTION && defn != DB_FIELD_DEFN_TABLE) return defn;
  float values[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    // The first variable must be time or frequency; the second and third may be absent, marked by
    // code 0.
    if (i > 0 && ivar[i] == 0) continue;
    if (!fldDynValue(ivar[i], *time, *frequency, &values[i])) {
      std::snprintf(text, sizeof text, "var_type_%d=%d doesn't correspond to a dynamic (time,freq.) variable", i + 1,
                    ivar[i]);
      WarnUser(0, text, fldDynOrigin);
      return -1;
    }
  }
  float result = 0.0f;
  const int st = GetFieldValues25(fieldId, 1, nvar, 1, values, 0, nullptr, nullptr, nullptr, nullptr, &result);
  if (st) {
    std::snprintf(text, sizeof text,
                  "field id = %d, type = %d, dim = %d, name = %s gave status!=0 for GetFieldValues25()", fieldId, defn,
                  type, name);
    WarnUser(st, text, fldDynOrigin);
    return st;
  }
  *out = result;
  return 0;
}
