/*
 * Runs a section type's formulas for a uniform or a tapered beam and lays the results out in the
 * property record. Both routes copy the ids, unpack the dimensions into a 1-based array and go
 * through one checked call, which also catches results that are not finite. The uniform route does
 * this once, the tapered one for each station up to the first terminator.
 */
#include <cmath>

#include "elementprops/beams/BLGetProp.h"
#include "elementprops/beams/blsect_internal.h"

namespace blsect {

namespace {

bool blSchemeFinite(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

void blSchemeCopyIds(const int* IDIN, const int* NID, int* IDOUT) {
  for (int i = 0; i < *NID; ++i) IDOUT[i] = IDIN[i];
}

}  // namespace

int computeChecked(const TypeDesc& t, const double* d, bool tapered, Values* v) {
  // d[0] is unused. Non-finite dimensions are stopped before the formulas, whose comparisons a NaN
  // would pass.
  if (!blSchemeFinite(d + 1, t.ndims)) return t.firstStatus;
  int status = t.compute(d, tapered, v);
  if (status != 0) return status;
  const double head[] = {v->area, v->i1, v->i2, v->i12, v->j, v->k1, v->k2};
  if (!blSchemeFinite(head, 7) || !blSchemeFinite(v->pt, 8)) return t.firstStatus;
  if (tapered) {
    const double ends[] = {v->cw, v->ny, v->nz};
    if (!blSchemeFinite(ends, 3) || !blSchemeFinite(v->tpt, 8)) return t.firstStatus;
  }
  return 0;
}

// DIM must hold one word more than the dimensions. On an error the ids have been copied but OUT is
// untouched.
void uniform(const TypeDesc& t, const int* IDIN, const int* NID, int* IDOUT, const double* DIM, double* OUT,
             int* ERROR) {
  *ERROR = 0;
  blSchemeCopyIds(IDIN, NID, IDOUT);
  double d[8] = {};
  for (int k = 1; k <= t.ndims; ++k) d[k] = DIM[k - 1];
  Values v;
  int status = computeChecked(t, d, false, &v);
  if (status != 0) {
    *ERROR = status;
    return;
  }
  OUT[0] = v.area;
  OUT[1] = v.i1;
  OUT[2] = v.i2;
  OUT[3] = v.j;
  OUT[4] = DIM[t.ndims];  // NSM: the word after the last dimension
  OUT[5] = 0.0;
  for (int k = 0; k < 8; ++k) OUT[6 + k] = v.pt[k];
  OUT[14] = v.k1;
  OUT[15] = v.k2;
  OUT[16] = v.i12;
}

void tapered(const TypeDesc& t, const int* IDIN, const int* NID, int* IDOUT, const double* DIM, const int* NDIMI,
             double* OUT, int* ERROR) {
  *ERROR = 0;
  blSchemeCopyIds(IDIN, NID, IDOUT);
  const int ndimi = *NDIMI;
  // The list is split evenly over 11 stations. With 4 dimensions and 77 words nw is 7: two leading
  // words, the dimensions, then NSM.
  const int nw = ndimi / 11;
  // DIM(i), 1-based; words past the list read as 0.
  auto word = [&](int i) { return (i >= 1 && i <= ndimi) ? DIM[i - 1] : 0.0; };
  auto out = [&](int i) -> double& { return OUT[i - 1]; };

  // Station-count code from the first station whose terminator is 0.
  int first = -1;
  // first ends up as the number of stations before the terminator, or -1 when all eleven are
  // filled.
  for (int s = 0; s <= 10 && first < 0; ++s)
    if (word(nw * s + t.termWord) == 0.0) first = s;
  if (*NID >= 4) {
    if (first >= 0) {
      BLSTATCOUNT(&IDOUT[2], &IDOUT[3], &first);
    } else {
      IDOUT[2] = word(nw * 9 + 2) == word(nw * 10 + 2) ? 9 : 10;
      IDOUT[3] = 0;
    }
  }

  out(1) = 0.0;
  Values last;
  for (int l1 = 0; l1 <= 10; ++l1) {
    const int base = nw * l1;
    int lc = 16 * l1;
    // If the next station is terminated, this is the last one and goes to the fixed end slot.
    // Three stations fill words 2-17, 18-33 and 162-177, and the slots between keep their former
    // contents.
    if (l1 < 10 && word(base + nw + t.termWord) == 0.0) lc = 160;
    // The flag matters only when the check fails: it decides whether the failing station's two
    // leading words are already in OUT.
    if (t.swBeforeTest) {
      out(lc + 2) = word(base + 1);
      out(lc + 3) = word(base + 2);
    }
    double d[8] = {};
    for (int k = 1; k <= t.ndims; ++k) d[k] = word(base + 2 + k);
    Values v;
    int status = computeChecked(t, d, true, &v);
    // Earlier stations stay in OUT after a failure, so a caller must test ERROR before using the
    // record.
    if (status != 0) {
      *ERROR = status;
      return;
    }
    if (!t.swBeforeTest) {
      out(lc + 2) = word(base + 1);
      out(lc + 3) = word(base + 2);
    }
    out(lc + 4) = v.area;
    out(lc + 5) = v.i1;
    out(lc + 6) = v.i2;
    out(lc + 7) = v.i12;
    out(lc + 8) = v.j;
    out(lc + 9) = word(base + t.ndims + 3);  // NSM
    for (int k = 0; k < 8; ++k) out(lc + 10 + k) = v.tpt[k];
    if (l1 == 0) {
      if (t.endWords & kEndCw) out(184) = v.cw;
      if (t.endWords & kEndNy) out(190) = v.ny;
      if (t.endWords & kEndNz) out(191) = v.nz;
    }
    last = v;
    if (lc == 160) {
      if (t.endWords & kEndCw) out(185) = v.cw;
      if (t.endWords & kEndNy) out(192) = v.ny;
      if (t.endWords & kEndNz) out(193) = v.nz;
      break;
    }
  }
  // The shear factors are stored once, from the last station computed.
  out(178) = last.k1;
  out(179) = last.k2;
}

}  // namespace blsect

// Converts the number of filled stations into two id words: 2 gives 1 and 1, 3 gives 1 and 2, and
// 6 gives 4 and 0.
void BLSTATCOUNT(int* ID3, int* ID4, const int* II) {
  if (*II == 2) {
    *ID3 = 1;
    *ID4 = 1;
  } else if (*II == 3) {
    *ID3 = 1;
    *ID4 = 2;
  } else {
    *ID3 = *II - 2;
    *ID4 = 0;
  }
}
