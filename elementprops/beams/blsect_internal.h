// Shared machinery of the section-property routines: one computation per
// type, and the uniform and tapered record writers built on it.
#pragma once

namespace blsect {

constexpr double kFloor = 1e-12;
constexpr double kPi = 3.14159265358979323846;
constexpr double kFiveSixths = 0.8333333333333334;

inline double floored(double v) { return v < kFloor ? kFloor : v; }

// Values of one section (one station).
struct Values {
  double area = 0, i1 = 0, i2 = 0, i12 = 0, j = 0;
  double pt[8] = {};  // C1, C2, D1, D2, E1, E2, F1, F2 about the centroid
  double k1 = 0, k2 = 0;
  double tpt[8] = {};             // tapered points, about the type's reference point
  double cw = 0, ny = 0, nz = 0;  // tapered end words
};

// d[1..n] are the dimensions; tapered selects the tapered variants. Returns
// 0 or the failing test's status.
typedef int (*Compute)(const double* d, bool tapered, Values* v);

enum EndWords { kEndCw = 1, kEndNy = 2, kEndNz = 4 };

struct TypeDesc {
  int ndims;
  int firstStatus;    // status of the type's first test
  int termWord;       // station word that ends a station list (3 = first dimension)
  int endWords;       // EndWords written at the two ends
  bool swBeforeTest;  // SW1, SW2 of a station are copied before its tests
  Compute compute;
};

inline void setPoints(double* p, double c1, double c2, double d1, double d2, double e1, double e2, double f1,
                      double f2) {
  p[0] = c1;
  p[1] = c2;
  p[2] = d1;
  p[3] = d2;
  p[4] = e1;
  p[5] = e2;
  p[6] = f1;
  p[7] = f2;
}

inline void samePoints(Values* v) {
  for (int k = 0; k < 8; ++k) v->tpt[k] = v->pt[k];
}

// Uniform values of a "CROSS" (no test); also the cross's general-section
// property service.
void crossValues(double a, double b, double h, double w, Values* v);

// Runs the computation; a non-finite dimension or result fails with the
// type's first status.
int computeChecked(const TypeDesc& t, const double* d, bool tapered, Values* v);

// The uniform routine: OUT(1..17) from DIM(1..n+1).
void uniform(const TypeDesc& t, const int* IDIN, const int* NID, int* IDOUT, const double* DIM, double* OUT,
             int* ERROR);

// The tapered station scheme: up to eleven stations of NDIMI/11 words each.
void tapered(const TypeDesc& t, const int* IDIN, const int* NID, int* IDOUT, const double* DIM, const int* NDIMI,
             double* OUT, int* ERROR);

}  // namespace blsect

#define BL_SECT_PAIR(BR, BM, desc)                                                                                   \
  void BR(const int* IDIN, const int* NID, int* IDOUT, const int*, const double* DIM, const int*, double* OUT,       \
          const int*, int* ERROR) {                                                                                  \
    blsect::uniform(desc, IDIN, NID, IDOUT, DIM, OUT, ERROR);                                                        \
  }                                                                                                                  \
  void BM(const int* IDIN, const int* NID, int* IDOUT, const int*, const double* DIM, const int* NDIMI, double* OUT, \
          const int*, int* ERROR) {                                                                                  \
    blsect::tapered(desc, IDIN, NID, IDOUT, DIM, NDIMI, OUT, ERROR);                                                 \
  }
