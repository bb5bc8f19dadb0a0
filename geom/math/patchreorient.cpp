/*
 * Rearranges the 4 x 4 grids of a bicubic patch by an orientation code, tests the result for
 * closure, and carries parameters between a turned square and the stored one. The grid values pass
 * through a copy and a table of source positions. The parameter map has a case table of its own,
 * and its inverse calls it with two codes exchanged.
 */
#include "geom/math/patchreorient.h"

#include <algorithm>

#include "geom/math/hermite.h"

namespace {

// Source position (row, column) of g'(i, j) for the code.
void source(int code, int i, int j, int* r, int* c) {
  // With code 3, i = 0 and j = 1 this gives row 1, column 3, so g'(0, 1) is read from g(1, 3).
  switch (code) {
    case 1:
      *r = j, *c = i;
      break;
    case 2:
      *r = 3 - i, *c = j;
      break;
    case 3:
      *r = j, *c = 3 - i;
      break;
    case 4:
      *r = 3 - j, *c = 3 - i;
      break;
    case 5:
      *r = 3 - i, *c = 3 - j;
      break;
    case 6:
      *r = 3 - j, *c = i;
      break;
    case 7:
      *r = i, *c = 3 - j;
      break;
    default:
      *r = i, *c = j;
      break;
  }
}

int lineMatch(const float* patch, int first, int last, int step) {
  float a[12], b[12];
  for (int block = 0; block < 3; ++block)
    for (int k = 0; k < 4; ++k) {
      // With first 0, last 3 and step 4, entries 0, 4, 8, 12 are set against 3, 7, 11, 15 in each
      // block.
      a[4 * block + k] = patch[16 * block + first + step * k];
      b[4 * block + k] = patch[16 * block + last + step * k];
    }
  const int n = 12;
  const float tol = 1e-6f;
  return VALUES_WITHIN_TOL(a, b, &n, &tol);
}

}  // namespace

int AsmUPatchGraphicsReorient(float* patch, int reorient, int code, int closureTest, int* closed) {
  *closed = 0;
  if (reorient != 0 && code >= 1 && code <= 7) {
    float copy[48];
    // Source and target positions overlap, so without this copy the loop would read values it had
    // already replaced.
    std::copy(patch, patch + 48, copy);
    for (int block = 0; block < 3; ++block)
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          int r = 0, c = 0;
          source(code, i, j, &r, &c);
          patch[16 * block + 4 * i + j] = copy[16 * block + 4 * r + c];
        }
  }
  if (closureTest != 0) {
    // First column against the last, then the last row against the first.
    if (lineMatch(patch, 0, 3, 4) || lineMatch(patch, 12, 0, 1)) *closed = 1;
  }
  return 0;
}

void PatchOrientationMap(int code, double u, double v, double* s, double* t) {
  switch (code) {
    case 1:
      *s = v, *t = u;
      break;
    case 2:
      *s = u, *t = 1 - v;
      break;
    case 3:
      *s = v, *t = 1 - u;
      break;
    case 4:
      *s = 1 - u, *t = 1 - v;
      break;
    case 5:
      *s = 1 - v, *t = 1 - u;
      break;
    case 6:
      *s = 1 - v, *t = u;
      break;
    case 7:
      *s = 1 - u, *t = v;
      break;
    default:
      *s = u, *t = v;
      break;
  }
}

// For (0.2, 0.7), code 3 gives (0.7, 0.8), and code 6 turns that back into (0.2, 0.7).
void PatchOrientationUnmap(int code, double s, double t, double* u, double* v) {
  // Codes 3 and 6 are each other's inverse; every other code is its own.
  PatchOrientationMap(code == 3 ? 6 : (code == 6 ? 3 : code), s, t, u, v);
}
