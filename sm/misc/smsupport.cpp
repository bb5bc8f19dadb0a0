// Support routines of the interpreter.
#include "sm/misc/smsupport.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sm/misc/smout.h"
#include "utilities/message/message.h"

namespace {

// Null until a hook is installed; commands go to standard error until then.
SmUiCommandHook smUiCommandHook = nullptr;
int smUiBusy = 0;
int smEchoInput = 0;
// Borrowed arrays for the index comparisons. They are kept here because a qsort comparison
// receives no further argument.
const float* smIndexReals = nullptr;
const int* smIndexInts = nullptr;

// The defaults point to an existing variable, so arguments that are left out pass the test.
bool smVecNull(const void* a, const void* b = &smEchoInput, const void* c = &smEchoInput) { return !a || !b || !c; }

}  // namespace

// Returns the previous hook so that the caller can restore it.
SmUiCommandHook SmSetUiCommandHook(SmUiCommandHook hook) {
  SmUiCommandHook old = smUiCommandHook;
  smUiCommandHook = hook;
  return old;
}

void SmOutUiCommand(const char* text) {
  if (!text) text = "";
  // A command sent from within the hook goes to standard error, which keeps the hook from calling
  // itself without end.
  if (!smUiCommandHook || smUiBusy) {
    std::fprintf(stderr, "UI:%s\n", text);
    return;
  }
  smUiBusy = 1;
  smUiCommandHook(text);
  smUiBusy = 0;
}

void SmSetEchoInput(int on) { smEchoInput = on; }

void SmOutEchoInput(const char* text) {
  if (smEchoInput) SmOutInfo(text);
}

// Echoes a line only after a successful read, since the buffer may hold nothing useful otherwise.
// A missing buffer gives -2, other results come from UiGetLine.
int SmInReadLine(int size, char* buffer) {
  if (!buffer || size < 1) return -2;
  const int status = UiGetLine(size, buffer);
  if (status == 0) SmOutEchoInput(buffer);
  return status;
}

void SmErrorOut(const char* first, const char* second) {
  std::fprintf(stderr, "%s%s\n", first ? first : "", second ? second : "");
}

void SmIoErrorText(int error, char* buffer, int size) {
  if (!buffer || size < 1) return;
  const char* text = nullptr;
  switch (error) {
    case 2:
      text = "File does not exist";
      break;
    case 5:
      text = "Error in I/O operation";
      break;
    case 6:
    case 19:
      text = "Device does not exist";
      break;
    case 9:
      text = "Unable to access file";
      break;
    case 13:
      text = "No privilege to access file";
      break;
    case 17:
      text = "File already exists";
      break;
    case 24:
      text = "Too many simultaneously open files";
      break;
    case 28:
      text = "No space left on disk";
      break;
    default:
      break;
  }
  // A number without a text of its own is shown as such: 99 gives "Error code 99".
  if (text)
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
  else
    std::snprintf(buffer, static_cast<size_t>(size), "Error code %d", error);
}

// Depends on the order and case of the characters: "ab" goes from 0 to 1 and then to 1 * 98 + 1 =
// 99. Overflow wraps, as the type is unsigned. Null and empty text give 0.
unsigned SmLibNameHash(const char* text) {
  unsigned h = 0;
  for (; text && *text; ++text) h = h * static_cast<unsigned char>(*text) + 1;
  return h;
}

// Compares as unsigned bytes, so characters above 127 sort last, and a name sorts after its own
// prefix. Both pointers must be valid.
int SmLibNameCompare(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (; *x && *x == *y; ++x, ++y) {
  }
  return *x - *y;
}

// Ignores case and order: "ab" and "BA" both give 97 + 98 = 195. Equal hashes therefore still need
// a comparison of the names.
int SmSymbNameHash(const char* name) {
  int sum = 0;
  for (; name && *name; ++name) sum += std::tolower(static_cast<unsigned char>(*name));
  return sum;
}

// Meant for sizes from 0 up: 5 gives 8, and 8 stays 8.
int RoundUp4(int n) { return (n + 3) / 4 * 4; }

int MathVecDotDbl(const double* a, const double* b, double* d) {
  if (smVecNull(a, b, d)) return MATH_STS_NULL_ARGUMENT;
  *d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  return 0;
}

int MathVecLengthDbl(const double* a, double* length) {
  if (smVecNull(a, length)) return MATH_STS_NULL_ARGUMENT;
  *length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return 0;
}

int MathVecCrossDbl(const double* a, const double* b, double* c) {
  if (smVecNull(a, b, c)) return MATH_STS_NULL_ARGUMENT;
  // Computed in full before c is written, so c may be the same array as a or b.
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  c[0] = x;
  c[1] = y;
  c[2] = z;
  return 0;
}

int MathVecNormalizeDbl(const double* a, double* u, double* length) {
  if (smVecNull(a, u, length)) return MATH_STS_NULL_ARGUMENT;
  MathVecLengthDbl(a, length);
  // A zero vector gives a zero result instead of a division by zero, still with status 0. The
  // length is taken first, so u may be the same array as a.
  for (int i = 0; i < 3; ++i) u[i] = *length > 0.0 ? a[i] / *length : 0.0;
  return 0;
}

int MathVecUnitDbl(const double* a, double* u) {
  double length;
  return MathVecNormalizeDbl(a, u, &length);
}

// Removes from a its part along b, which must have length 1: (3,4,0) with (1,0,0) gives d = 3 and
// (0,4,0).
int MathVecRejectDbl(const double* a, const double* b, double* c) {
  if (smVecNull(a, b, c)) return MATH_STS_NULL_ARGUMENT;
  double d;
  MathVecDotDbl(a, b, &d);
  for (int i = 0; i < 3; ++i) c[i] = a[i] - d * b[i];
  return 0;
}

// Angle from a to b, counted about n, from 0 up to a full turn. a and b should have length 1, as
// their dot product is used as the cosine. A bad cosine or an undefined angle leaves the output
// untouched.
int MathVecAngleAboutDbl(const double* a, const double* b, const double* n, double* angle) {
  if (smVecNull(a, b, n) || !angle) return MATH_STS_NULL_ARGUMENT;
  double c;
  MathVecDotDbl(a, b, &c);
  if (c > 1.0) {
    // A small excess from rounding is pulled back to 1, because acos has no result beyond it; a
    // larger one means the vectors do not have length 1.
    if (c > 1.000006) return MATH_STS_BAD_COSINE;
    c = 1.0;
  } else if (c < -1.0) {
    if (c < -1.000006) return MATH_STS_BAD_COSINE;
    c = -1.0;
  }
  double cross[3], s;
  MathVecCrossDbl(a, b, cross);
  MathVecDotDbl(cross, n, &s);
  const double pi = 3.14159265358979323846;
  // acos covers half a turn, and the side on which n lies picks the half: from (1,0,0) to (0,1,0)
  // the angle is pi/2 about (0,0,1) and 3*pi/2 about (0,0,-1). Without a side, the sign of the
  // cosine decides between 0 and pi.
  if (s > 0.0) {
    *angle = std::acos(c);
  } else if (s < 0.0) {
    *angle = 2.0 * pi - std::acos(c);
  } else if (c < 0.0) {
    *angle = pi;
  } else if (c > 0.0) {
    *angle = 0.0;
  } else {
    return MATH_STS_UNDEFINED_ANGLE;
  }
  // Angles close to 0 or a full turn both become exactly 0. The status is not 0 here although the
  // angle is valid, so callers must tell it from the errors.
  if (std::fabs(*angle - 2.0 * pi) < 0.0001 || std::fabs(*angle) < 0.0001) {
    *angle = 0.0;
    return MATH_STS_ZERO_ANGLE;
  }
  return 0;
}

int MathVecAddDbl(const double* a, const double* b, double* c) { return MathVecCombineDbl(a, 1.0, b, 1.0, c); }

int MathVecSubDbl(const double* a, const double* b, double* c) { return MathVecCombineDbl(a, 1.0, b, -1.0, c); }

// Works element by element, so c may be the same array as a or b. Sum and difference use it with
// factors 1 and -1.
int MathVecCombineDbl(const double* a, double s, const double* b, double t, double* c) {
  if (smVecNull(a, b, c)) return MATH_STS_NULL_ARGUMENT;
  for (int i = 0; i < 3; ++i) c[i] = s * a[i] + t * b[i];
  return 0;
}

int MathVecScaleDbl(const double* a, double s, double* c) {
  if (smVecNull(a, c)) return MATH_STS_NULL_ARGUMENT;
  for (int i = 0; i < 3; ++i) c[i] = s * a[i];
  return 0;
}

int MathVecPrintDbl(const char* label, const double* a) {
  if (!label) label = "";
  if (!a) {
    std::printf("%s pointer is NULL\n", label);
    return MATH_STS_NULL_ARGUMENT;
  }
  std::printf("%s x = %lf  y = %lf  z = %lf\n", label, a[0], a[1], a[2]);
  return 0;
}

// Half the length of the cross product of the edges from p: (0,0,0), (3,0,0), (0,4,0) give
// (0,0,12) and the area 6. Points on one line give 0.
int MathTriAreaDbl(const double* p, const double* q, const double* r, double* area) {
  if (smVecNull(p, q, r) || !area) return MATH_STS_NULL_ARGUMENT;
  double u[3], v[3], w[3], length;
  MathVecSubDbl(q, p, u);
  MathVecSubDbl(r, p, v);
  MathVecCrossDbl(u, v, w);
  MathVecLengthDbl(w, &length);
  *area = 0.5 * length;
  return 0;
}

int MathVecDistanceDbl(const double* a, const double* b, double* d) {
  if (smVecNull(a, b, d)) return MATH_STS_NULL_ARGUMENT;
  double c[3];
  MathVecSubDbl(a, b, c);
  return MathVecLengthDbl(c, d);
}

// The matrix is one block of n * n values; an n of 0 or less writes nothing.
int MathMatIdentityDbl(double* m, int n) {
  if (!m) return MATH_STS_NULL_ARGUMENT;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) m[i * n + j] = i == j ? 1.0 : 0.0;
  return 0;
}

namespace {

int smIntCompare(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  // Compared instead of subtracted, as a difference could overflow.
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// Looks for the first value smaller than its predecessor and sorts the whole array only then, so
// sorted input costs a single pass.
void SortIntIfNeeded(int n, int* values) {
  if (!values || n < 2) return;
  for (int i = 1; i < n; ++i) {
    if (values[i] < values[i - 1]) {
      std::qsort(values, static_cast<size_t>(n), sizeof(int), smIntCompare);
      return;
    }
  }
}

// Must be called before sorting with the two functions below. The arrays are not copied and must
// stay valid until the sort ends; one pair is shared by the whole program.
void SmIndexCompareArrays(const float* reals, const int* ints) {
  smIndexReals = reals;
  smIndexInts = ints;
}

// The sorted elements are indexes into the real array, so the order of the indexes changes and the
// values stay in place.
int SmIndexCompareReal(const void* a, const void* b) {
  const float x = smIndexReals[*static_cast<const int*>(a)], y = smIndexReals[*static_cast<const int*>(b)];
  return x < y ? -1 : (x > y ? 1 : 0);
}

int SmIndexCompareInt(const void* a, const void* b) {
  const int x = smIndexInts[*static_cast<const int*>(a)], y = smIndexInts[*static_cast<const int*>(b)];
  return x < y ? -1 : (x > y ? 1 : 0);
}
