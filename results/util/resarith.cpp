/*
 * Applies calculator-style operators to float arrays, forms dot and cross products, re-expresses
 * vectors and tensors between coordinate frames, and writes a class code and ids as blank-padded
 * text. An element-wise calculation looks its operator up in a table and runs it over the arrays,
 * while domain errors gather in a status shared by the whole file. The frame routines check their
 * arguments first, then set up the registers, and only then fetch the frames. Routines with a C in
 * the name after ResUtl forward to the plain ones.
 */
#include "results/util/resarith.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drpattern.h"
#include "results/util/femindex.h"
#include "results/util/resextract.h"
#include "results/util/respicklist.h"
#include "utilities/message/message.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// The status of the running calculation: 4500017 after a domain error.
int calcStatus = 0;

// Yields the 0 that takes the place of the bad value and marks the shared status, so the loop goes
// on and the caller learns of it only at the end.
float domainError() {
  calcStatus = RESUTL_STS_REQUEST_MISFIT;
  return 0.0f;
}

// Narrows to float before scaling, so the product is single precision: atan2d of 1 and 0 gives
// 1.5707964 x 57.29578, about 90.
float inverseDegrees(double radians) {
  const float r = static_cast<float>(radians);
  return static_cast<float>(r * kRadToDeg);
}

using CalcFn = float (*)(float, float);

struct CalcOp {
  const char* name;
  CalcFn fn;
};

bool outsideUnit(float a) { return a < -1.0f || a > 1.0f; }

// Names must be lower case and at most 11 characters, or findOperator cannot match them.
// One-operand functions ignore b, yet its count still takes part in the length check and can set
// the number of results.
const CalcOp kCalcOps[] = {
    {"+", [](float a, float b) { return a + b; }},
    {"-", [](float a, float b) { return a - b; }},
    {"*", [](float a, float b) { return a * b; }},
    {"/", [](float a, float b) { return b == 0.0f ? domainError() : a / b; }},
    {"^",
     [](float a, float b) {
       // pow would return 1 for 0^0, so this case needs its own test.
       if (a == 0.0f && b == 0.0f) return domainError();
       const double r = std::pow(double(a), double(b));
       // A negative base with a fractional exponent, such as -8 ^ 0.5, gives NaN and becomes a
       // domain error. An infinite result, such as 0 ^ -1, passes through.
       return std::isnan(r) ? domainError() : static_cast<float>(r);
     }},
    {"<", [](float a, float b) { return a < b ? a : b; }},
    {">", [](float a, float b) { return a > b ? a : b; }},
    {"sind", [](float a, float) { return static_cast<float>(std::sin(double(a * kDegToRad))); }},
    {"cosd", [](float a, float) { return static_cast<float>(std::cos(double(a * kDegToRad))); }},
    {"asind", [](float a, float) { return outsideUnit(a) ? domainError() : inverseDegrees(std::asin(double(a))); }},
    {"acosr", [](float a, float) { return outsideUnit(a) ? domainError() : static_cast<float>(std::acos(double(a))); }},
    {"asinr", [](float a, float) { return outsideUnit(a) ? domainError() : static_cast<float>(std::asin(double(a))); }},
    {"acosd", [](float a, float) { return outsideUnit(a) ? domainError() : inverseDegrees(std::acos(double(a))); }},
    {"sinr", [](float a, float) { return static_cast<float>(std::sin(double(a))); }},
    {"cosr", [](float a, float) { return static_cast<float>(std::cos(double(a))); }},
    {"tand", [](float a, float) { return static_cast<float>(std::tan(double(a * kDegToRad))); }},
    {"atand", [](float a, float) { return inverseDegrees(std::atan(double(a))); }},
    {"tanr", [](float a, float) { return static_cast<float>(std::tan(double(a))); }},
    {"atanr", [](float a, float) { return static_cast<float>(std::atan(double(a))); }},
    {"atan2d",
     [](float a, float b) {
       // The first operand is the y part and the second the x part: 1 and -1 give 135 degrees. The
       // test is needed because atan2 itself returns an angle for two zeros.
       return a == 0.0f && b == 0.0f ? domainError() : inverseDegrees(std::atan2(double(a), double(b)));
     }},
    {"atan2r",
     [](float a, float b) {
       return a == 0.0f && b == 0.0f ? domainError() : static_cast<float>(std::atan2(double(a), double(b)));
     }},
    {"sqrt", [](float a, float) { return a < 0.0f ? domainError() : static_cast<float>(std::sqrt(double(a))); }},
    {"ln", [](float a, float) { return a <= 0.0f ? domainError() : static_cast<float>(std::log(double(a))); }},
    {"log", [](float a, float) { return a <= 0.0f ? domainError() : static_cast<float>(std::log10(double(a))); }},
    {"exp", [](float a, float) { return static_cast<float>(std::exp(double(a))); }},
    {"abs", [](float a, float) { return std::fabs(a); }},
};

CalcFn findOperator(const char* op) {
  if (!op) return nullptr;
  const size_t n = std::strlen(op);
  // Leaves room for the terminator in the 12-byte buffer, which the zero fill supplies.
  if (n > 11) return nullptr;
  char lower[12] = {};
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (size_t i = 0; i < n; ++i) lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(op[i])));
  for (const CalcOp& c : kCalcOps)
    if (std::strcmp(c.name, lower) == 0) return c.fn;
  return nullptr;
}

bool frameExists(int id) { return id == 0 || DbCoordFrameExists(id) != 0; }

}  // namespace

// Validation comes first, so nothing is created when the index is not usable. Both transform
// routines call this before they ask for a frame.
int ResUtlInitRegister() {
  if (const int st = FEMIndexValidate()) return st;
  DrCoordSystemsCreate();
  DrPatternsCreate();
  DrContainersCreate();
  return 0;
}

int ResUtlCalcResults(int countA, const float* a, const char* op, int countB, const float* b, int capacity,
                      float* result) {
  // Clears what an earlier call left behind. The status is shared, so two calculations must not
  // run at the same time.
  calcStatus = 0;
  const int larger = countA > countB ? countA : countB;
  // Counts 5 and 1 with capacity 5 pass; counts 5 and 3 are refused whatever the capacity.
  if (capacity < larger || (countA != countB && countA != 1 && countB != 1)) return RESUTL_STS_ARRAY_TOO_SMALL;
  const CalcFn f = findOperator(op);
  if (!f) return RESUTL_STS_REQUEST_MISFIT;
  if (countA == 1) {
    // a[0] is read again on each pass, so result must not overlap it when b holds more than one
    // value.
    for (int i = 0; i < countB; ++i) result[i] = f(a[0], b[i]);
  } else if (countB == 1) {
    for (int i = 0; i < countA; ++i) result[i] = f(a[i], b[0]);
  } else {
    for (int i = 0; i < countA; ++i) result[i] = f(a[i], b[i]);
  }
  return calcStatus;
}

int ResUtlCCalcResults(int countA, const float* a, const char* op, int countB, const float* b, float* result) {
  // Passes the larger count as the capacity, so only mismatched counts can fail the size check;
  // result must really have that room.
  return ResUtlCalcResults(countA, a, op, countB, b, countA > countB ? countA : countB, result);
}

int ResUtlDotResults(int count, const float* a, const float* b, float* result) {
  for (int i = 0; i < count; ++i) {
    const float* u = a + 3 * i;
    const float* v = b + 3 * i;
    result[i] = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  }
  return 0;
}

int ResUtlCrossResults(int count, const float* a, const float* b, float* result) {
  for (int i = 0; i < count; ++i) {
    const float* u = a + 3 * i;
    const float* v = b + 3 * i;
    // All three parts are computed before any is stored, so result may be the same array as a or
    // b. For (1,0,0) and (0,1,0) they are 0, 0, 1.
    const float x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
    result[3 * i] = x;
    result[3 * i + 1] = y;
    result[3 * i + 2] = z;
  }
  return 0;
}

int ResUtlCDotResults(int count, const float* a, const float* b, float* result) {
  return ResUtlDotResults(count, a, b, result);
}

int ResUtlCCrossResults(int count, const float* a, const float* b, float* result) {
  return ResUtlCrossResults(count, a, b, result);
}

int ResUtlTransformResults(int count, int components, int inputSize, const float* values, int from, int to,
                           float* result) {
  if (count > 0 && inputSize < count * components) return RESUTL_STS_ARRAY_TOO_SMALL;
  if (!frameExists(from) || !frameExists(to)) return RESUTL_STS_NO_FRAME;
  if (components != 3 && components != 6) return RESUTL_STS_REQUEST_MISFIT;
  if (const int st = ResUtlInitRegister()) return st;
  DrCoordSystem* source = DrGetCoordSystem(from, 1);
  DrCoordSystem* target = DrGetCoordSystem(to, 1);
  if (!source || !target) return RESUTL_STS_NO_FRAME;
  // The values come without locations, so a frame flagged perPoint cannot be used; this also lets
  // the origin serve as the point for every item below.
  if (source->perPoint || target->perPoint) return RESUTL_STS_FRAME_NOT_RECTANGULAR;
  const size_t n = static_cast<size_t>(count > 0 ? count : 0) * static_cast<size_t>(components);
  // The transform works in place on result, so the input is copied there first. memmove allows the
  // two arrays to overlap partly.
  if (result != values) std::memmove(result, values, n * sizeof(float));
  const double origin[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < count; ++i)
    source->TransformValues(origin, components, target, result + static_cast<size_t>(i) * components, nullptr);
  return 0;
}

int ResUtlCTransformResults(int count, int components, const float* values, int from, int to, float* result) {
  return ResUtlTransformResults(count, components, count * components, values, from, to, result);
}

int ResUtlTransformNodalResults(int count, const int* nodeIds, int frameId, int valuesPerNode, float* values) {
  // Validated ahead of the frame check, so an index failure is reported before a missing frame.
  if (const int st = FEMIndexValidate()) return st;
  if (!frameExists(frameId)) return RESUTL_STS_NO_FRAME;
  if (valuesPerNode != 3 && valuesPerNode != 6) return RESUTL_STS_REQUEST_MISFIT;
  if (const int st = ResUtlInitRegister()) return st;
  DrCoordSystem* global = DrGetCoordSystem(0, 0);
  DrCoordSystem* target = DrGetCoordSystem(frameId, 1);
  if (!global || !target) return RESUTL_STS_NO_FRAME;
  const FEMIndex& x = *FEMIndexGet();
  for (int i = 0; i < count; ++i) {
    const int p = FEMIndexNodePosition(nodeIds[i]);
    // Guards the coordinate read below; a skipped node does not change the returned status.
    if (p < 0 || p >= x.nodeCount) continue;
    // Coordinates are stored three to a node, so position 4 starts at element 12.
    const double* at = &x.nodeXyz[3 * static_cast<size_t>(p)];
    global->TransformValues(at, valuesPerNode, target, values + static_cast<size_t>(i) * valuesPerNode, nullptr);
  }
  return 0;
}

void ResUtlGeometryText(const int* classCode, const int* count, const int* ids, const int* size, char* text,
                        const int* report, int* status) {
  const int room = std::max(*size, 0);
  // The extra byte holds the terminator. Building the text here first keeps the caller's text
  // untouched on failure.
  std::vector<char> buffer(static_cast<size_t>(room) + 1, '\0');
  *status = ResPickList().geometryText(*classCode, *count, ids, room + 1, buffer.data());
  if (*status != 0) {
    if (*report != 0) MsgToFormC(*status, 4, 4000000, nullptr, nullptr, 0, nullptr);
    return;
  }
  const size_t length = std::min(std::strlen(buffer.data()), static_cast<size_t>(room));
  std::memcpy(text, buffer.data(), length);
  // Fills the rest with blanks and adds no terminator: size 10 with 8 characters gets 2 blanks.
  std::memset(text + length, ' ', static_cast<size_t>(room) - length);
}
