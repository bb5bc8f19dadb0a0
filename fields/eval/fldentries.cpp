// By-reference field entries and single-precision math wrappers.
#include "fields/eval/fldentries.h"

#include <cmath>

#include "db/fa/field/dbfield.h"

// The pointer is handed straight on, as the called function also takes an address.
int DB_GET_MAX_FIELD(int* id) { return DbGetMaxField(id); }

int DB_GET_MIN_FIELD(int* id) { return DbGetMinField(id); }

// The field id and the two step bounds are read through their pointers, which must therefore not
// be null. count is passed on as a pointer because it carries a value both ways.
int DB_GET_FIELD_DFEM_V2(const int* fieldId, int* count, const int* first, const int* last, int* methods,
                         int* entityIds, int* faces, int* edges, int* nodePositions, int* nodeIds, float* values) {
  return DbFGetFieldDFemV2(*fieldId, count, *first, *last, methods, entityIds, faces, edges, nodePositions, nodeIds,
                           values);
}

// Takes the same arguments as the entry above but orders the values differently. With 2 entries, 3
// steps and one value each, the first value of the second entry is at index 1 here and at index 3
// there.
int DB_GET_FIELD_DFEM_V2_REORDERED(const int* fieldId, int* count, const int* first, const int* last, int* methods,
                                   int* entityIds, int* faces, int* edges, int* nodePositions, int* nodeIds,
                                   float* values) {
  return DbFGetFieldDFemByTime(*fieldId, count, *first, *last, methods, entityIds, faces, edges, nodePositions, nodeIds,
                               values);
}

// methods comes after nodePositions here but leads the arrays in the two entries above. As they
// share the type int*, the compiler does not notice a swap.
int DB_GET_FIELD_DFEM_BY_ENTITY(const int* fieldId, int* count, const int* entityId, int* faces, int* edges,
                                int* nodePositions, int* methods, int* nodeIds, float* values) {
  return DbGetFieldDFemByEnt(*fieldId, count, *entityId, faces, edges, nodePositions, methods, nodeIds, values);
}

int DB_COUNT_FIELD_DFEM_BY_ENTITY(const int* fieldId, const int* entityId, int* count) {
  return DbCountFieldDFemByEnt(*fieldId, *entityId, count);
}

float MathAtan2F(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
// A result can fit a double and still exceed the largest float, about 3.4e38: exp(89) is near
// 4.5e38.
float MathCoshF(float x) { return static_cast<float>(std::cosh(static_cast<double>(x))); }
float MathExpF(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }
float MathLogF(float x) { return static_cast<float>(std::log(static_cast<double>(x))); }
float MathLog10F(float x) { return static_cast<float>(std::log10(static_cast<double>(x))); }
float MathPowF(float base, float exponent) {
  return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}
float MathSinhF(float x) { return static_cast<float>(std::sinh(static_cast<double>(x))); }
float MathTanF(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }
float MathTanhF(float x) { return static_cast<float>(std::tanh(static_cast<double>(x))); }
