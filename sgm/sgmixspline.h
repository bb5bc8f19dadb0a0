// The B-spline curve blob (form 102) as the closest-pair search reads it:
// counts, knots and the control points as homogeneous placed values.
#pragma once

#include <cstdint>
#include <vector>

struct SgmIxSplineBlob {
  int n = 0, k = 0;  // control points, order
  double r0 = 0.0, r1 = 1.0;
  bool reversed = false;
  const int32_t* knotWords = nullptr;  // the n + k stored knots
  std::vector<double> knots;
  // (w x, w y, w z, w) of each control point, x carried through the
  // blob's placement.
  std::vector<double> ctrl;
};

// Reads a form-102 blob of three coordinates and an order from 1 to
// maxOrder whose data fit its length and whose reals are finite: knots in
// order, the range [r0, r1] (r0 < r1) inside the domain [t(k - 1), t(n)],
// finite placed points. With positiveWeights a weight that is not positive
// refuses the blob (a Bezier net's box holds its curve only with positive
// weights); without it any finite weight is taken. False (out unspecified)
// for every other blob.
bool SgmIxSplineRead(const int32_t* blob, int maxOrder, bool positiveWeights, SgmIxSplineBlob* out);
