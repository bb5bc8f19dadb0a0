// Load/BC parameters, grouping and value checks.
#include "loadsbcs/util/LbcParams.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "db/fa/lbc/lbc.h"
#include "loadsbcs/util/LbcReport.h"
#include "utilities/array/sort.h"
#include "geom/math/mathvec.h"
#include "utilities/sys/app.h"

namespace {

// Members of group g (1-based) in load/BC order, at most `limit`; their number.
int lbcGroupMembers(int n, const int* groupOf, int g, int limit, int* out) {
  int count = 0;
  // Stopping at limit keeps out within the group's stated size even if more entries carry g.
  for (int i = 0; i < n && count < limit; ++i)
    if (groupOf[i] == g) out[count++] = i;
  return count;
}

// The members of each group in priority order, as 0-based load/BC indexes.
int lbcOrderedMembers(int n, const int* key, int groupCount, const int* members, const int* groupOf, int* order,
                      int* memberList, int* keys, int* index) {
  // Groups are written one after another, so out runs on across them and ends as the total number
  // of members listed.
  int out = 0;
  for (int g = 1; g <= groupCount; ++g) {
    const int m = lbcGroupMembers(n, groupOf, g, members[g - 1], memberList);
    // A single member needs no sort, and its key is not looked at.
    if (m == 1) {
      order[out++] = memberList[0];
      continue;
    }
    // The keys are copied out so that sorting works on this group's own list and leaves the
    // caller's key array alone.
    for (int i = 0; i < m; ++i) keys[i] = key[memberList[i]];
    SortIntQuick(keys, index, &m);
    // The index holds 1-based positions in ascending key order, so the zeros must come first,
    // which requires that no key is negative. Keys 5, 0, 9, 0 give two zeros: those two members
    // are listed first, then the walk from the top end adds 9 and 5.
    const int zeros = LBC_COUNT_ZEROS(keys, &m);
    for (int i = 0; i < zeros; ++i) order[out++] = memberList[index[i] - 1];
    for (int i = m - 1; i >= zeros; --i) order[out++] = memberList[index[i] - 1];
  }
  return out;
}

}  // namespace

int LBC_GET_LBC_PARAMS_NEW(const int* n, const int* lbcIds, int* typeIds, int* categories, int* targetDims,
                           int* frameIds, int* dynamicFlags) {
  for (int i = 0; i < *n; ++i) {
    char name[DB_LBC_NAME_MAX + 1];
    int category = 0, typeId = 0, dims[3] = {0, 0, 0}, dynamic = 0, frame = -1, allFem[3], couple = 0, order = 0,
        equiv = 0, modAcid = 0;
    float scale = 0.0f;
    if (int st = DbGetLbc_New(lbcIds[i], name, &category, &typeId, dims, &dynamic, &frame, &scale, allFem, &couple,
                              &order, &equiv, &modAcid)) {
      // The failure is reported here with the load/BC id. The caller gets only -1, and the entries
      // of earlier load/BCs stay filled in.
      LbcReportCallStatus("DB_GET_LBC_NEW", "LBC_GET_LBC_PARAMS_NEW", st, lbcIds[i]);
      return -1;
    }
    typeIds[i] = typeId;
    categories[i] = category;
    // Three consecutive slots per load/BC: the one at index 2 fills slots 6 to 8.
    for (int k = 0; k < 3; ++k) targetDims[3 * i + k] = dims[k];
    frameIds[i] = frame;
    dynamicFlags[i] = dynamic;
  }
  return 0;
}

int LBC_GROUP_BY_TYPE(const int*, const int*, const int* n, const int* types, const int* lbcIndex,
                      const int* categories, const int* targetDims, const int*, const int*, int* groupCount,
                      int* members, int* keys, int* groupOf) {
  *groupCount = 0;
  for (int i = 0; i < *n; ++i) {
    // The type is taken by entry, while category and dimension are taken by load/BC, so the
    // 1-based index must be converted first.
    const int lbc = lbcIndex[i] - 1;
    const int key[3] = {types[i], categories[lbc], targetDims[3 * lbc]};
    int group = 0;
    // All groups found so far are searched, with 0 meaning no match. Groups are therefore numbered
    // from 1 in the order their keys first appear.
    for (int g = 0; g < *groupCount && group == 0; ++g)
      if (keys[3 * g] == key[0] && keys[3 * g + 1] == key[1] && keys[3 * g + 2] == key[2]) group = g + 1;
    if (group == 0) {
      // A new group takes three more key slots and one member slot, so with no two entries alike
      // the caller's arrays must hold 3n and n values.
      group = ++*groupCount;
      for (int k = 0; k < 3; ++k) keys[3 * (group - 1) + k] = key[k];
      members[group - 1] = 0;
    }
    ++members[group - 1];
    // Stored by load/BC, not by entry, because the ordering routines walk this array in load/BC
    // order.
    groupOf[lbc] = group;
  }
  return 0;
}

void LBC_ORDER_GROUPS(const int* n, const int* a, const int* key, const int* c, const int* groupCount,
                      const int* members, const int* groupOf, int* outA, int* outKey, int* outC, int* scratch1,
                      int* scratch2, int* scratch3, int* scratchIndex) {
  // On return scratch3 holds the 0-based order; the other scratch arrays only serve the sort. The
  // outputs must not overlap the inputs, which are read in permuted order while the outputs fill
  // up.
  const int count =
      lbcOrderedMembers(*n, key, *groupCount, members, groupOf, scratch3, scratch1, scratch2, scratchIndex);
  for (int i = 0; i < count; ++i) {
    outA[i] = a[scratch3[i]];
    outKey[i] = key[scratch3[i]];
    outC[i] = c[scratch3[i]];
  }
}

void LBC_ORDER_GROUPS4(const int* n, const int* a, const int* key, const int* c, const int* d, const int* groupCount,
                       const int* members, const int* groupOf, int* outA, int* outKey, int* outC, int* outD,
                       int* scratch1, int* scratch2, int* scratch3, int* scratchIndex) {
  // Same order as in LBC_ORDER_GROUPS, applied to a fourth array d, so all four outputs stay
  // aligned entry by entry.
  const int count =
      lbcOrderedMembers(*n, key, *groupCount, members, groupOf, scratch3, scratch1, scratch2, scratchIndex);
  for (int i = 0; i < count; ++i) {
    outA[i] = a[scratch3[i]];
    outKey[i] = key[scratch3[i]];
    outC[i] = c[scratch3[i]];
    outD[i] = d[scratch3[i]];
  }
}

int LBC_COUNT_ZEROS(const int* values, const int* n) {
  int zeros = 0;
  for (int i = 0; i < *n; ++i)
    if (values[i] == 0) ++zeros;
  return zeros;
}

int LBC_REAL_EQUAL_DIGITS(const float* a, const float* b, const int* digits, const float* zeroTolerance) {
  // Largest and smallest decimal exponents, 38 and -37, that the scaling below may use without
  // leaving the range of a float.
  const int eMax = static_cast<int>(std::log10(std::ldexp(1.0f, 127)));
  const int eMin = static_cast<int>(std::log10(std::ldexp(1.0f, -125)));
  const float x = *a, y = *b;
  if (x == y) return 1;
  if (std::fabs(x) <= *zeroTolerance && std::fabs(y) <= *zeroTolerance) return 1;
  const float big = std::fmax(std::fabs(x), std::fabs(y));
  const float small = std::fmin(std::fabs(x), std::fabs(y));
  // With no smaller magnitude to compare digits with, an absolute limit applies: for 3 digits the
  // larger value may be up to 0.0005.
  if (small <= 0.0f) return big <= 0.5f * std::pow(10.0f, static_cast<float>(-*digits)) ? 1 : 0;
  // Must follow the zero cases, since values on either side of zero may still agree within the
  // tolerance.
  if ((x < 0.0f) != (y < 0.0f)) return 0;
  const float logBig = std::log10(big);
  const int kBig = static_cast<int>(logBig);
  const int kSmall = static_cast<int>(std::log10(small));
  // A gap of one is let through because close values can straddle a power of ten: 9.9999 and
  // 10.0001 have exponents 0 and 1.
  if (kBig - kSmall >= 2) return 0;
  // Scales half a unit of the last digit to 50. For 123.4 and 4 digits, s is 4 - 2 + 1 = 3, so a
  // difference of 0.04 becomes 40 and agrees, while 0.1 becomes 100 and does not. The extra 1 for
  // negative logarithms makes up for the cast cutting toward zero: 0.05 has logarithm -1.3, which
  // is cut to -1.
  const int s = *digits - kBig + 1 + (logBig < 0.0f ? 1 : 0);
  if (s > eMax) return 0;
  if (s < eMin) return 0;
  // Rounding comes before the comparison, so a scaled difference of 49.6 becomes 50 and counts as
  // different.
  const float scaled = std::nearbyint((big - small) * std::pow(10.0f, static_cast<float>(s)));
  return scaled < 50.0f ? 1 : 0;
}

// Goes to the math library's comparison and takes no zero tolerance, unlike the two wrappers
// below, which use LBC_REAL_EQUAL_DIGITS.
int LbcRealsAgree(float a, float b, int digits) { return MathRealEqualDigits(&a, &b, &digits); }

int LbcRealsEqualTol(float a, float b, int digits, float zeroTolerance) {
  return LBC_REAL_EQUAL_DIGITS(&a, &b, &digits, &zeroTolerance);
}

int LbcRealsEqualTolPtr(const float* a, const float* b, int digits, const float* zeroTolerance) {
  return LBC_REAL_EQUAL_DIGITS(a, b, &digits, zeroTolerance);
}

int LbcAppIsOtherEdition() { return AppIsOtherEdition(); }

void LbcValueLabelText(int dataType, int kind, int, int flag, const char* textA, const char* textB, int value,
                       char* out) {
  const char* a = textA ? textA : "";
  const char* b = textB ? textB : "";
  out[0] = '\0';
  // Only the low byte selects the case, so 0x105 is treated as 5. Combinations not handled leave
  // the empty text set above.
  switch (kind & 0xff) {
    case 1:
    case 3:
      if (dataType == 3) std::strcpy(out, a);
      break;
    case 5:
      // Data type 2 gets no label here; types other than 2 and 3 show the number.
      if (dataType == 3)
        std::strcpy(out, a);
      else if (dataType != 2)
        std::sprintf(out, "%d", value);
      break;
    case 7:
      // For these two data types a flag of exactly 1 suppresses the label.
      if ((dataType == 1 || dataType == 4) && flag == 1)
        break;
      else if (dataType == 1 || dataType == 4 || dataType == 7)
        std::strcpy(out, b);
      else if (dataType == 3)
        std::strcpy(out, a);
      break;
    default:
      break;
  }
}

void LbcValueLabelKind(int dataType, int kind, int flag, int* labelKind) {
  // The data type decides first; kind and flag matter only for types outside 2 to 7.
  if (dataType == 2) {
    *labelKind = 3;
    return;
  }
  if (dataType >= 3 && dataType <= 7) {
    *labelKind = 2;
    return;
  }
  switch (kind & 0xff) {
    case 5:
      *labelKind = 2;
      break;
    // Only the low byte of the flag is tested, so 0x100 counts as 0.
    case 7:
      *labelKind = (flag & 0xff) == 0 ? 2 : 1;
      break;
    default:
      *labelKind = 1;
      break;
  }
}
