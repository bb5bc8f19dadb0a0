/*
 * Completes a material's property record from the values that were given, with one routine for
 * each kind of symmetry. A word counts as given, as defined by a field, or as missing. The elastic
 * part is checked first and, where enough is known, the remaining constants and stiffness words
 * are computed into the record; the thermal, moisture and conductivity groups follow. The result
 * code and the MatCompletion output tell whether the record is complete, lacks elastic data, is
 * partly given or failed, and which category and index to ask for. The last functions test records
 * for consistency and change nothing.
 */
#include "materials/util/comp/matcomplete.h"

#include <cmath>
#include <vector>

#include "materials/util/comp/matnull.h"
#include "materials/util/comp/matstiff.h"
#include "geom/math/matrixinvert.h"

namespace {

// Word numbers start at 1 while the array starts at 0; the helpers below hide that shift.
float& matCmpW(float* r, int word) { return r[word - 1]; }
bool matCmpGiven(const float* r, int word) { return !MatIsNullReal(r[word - 1]); }
// A given value wins over its flag: a word is field-defined only when its value is null and its
// flag is positive. With null flags no word is field-defined.
bool matCmpField(const float* r, const float* flags, int word) {
  return MatIsNullReal(r[word - 1]) && flags && !MatIsNullReal(flags[word - 1]) && flags[word - 1] > 0.0f;
}

struct MatCmpMember {
  int word;
  int index;  // in message order of the category
};

// The common rule of the thermal, moisture and conductivity groups. Returns
// 1 when the group is partly given (with the first missing index), else 0;
// *complete is set when every member is given, *fieldCount counts the
// field-defined members.
int matCmpGroup(const float* r, const float* flags, const std::vector<MatCmpMember>& members, bool* complete,
                int* fieldCount, int* missingIndex) {
  int given = 0, field = 0, firstMissing = 0, firstAbsentNotField = 0;
  for (const MatCmpMember& m : members) {
    if (matCmpGiven(r, m.word)) {
      ++given;
      continue;
    }
    if (!firstMissing) firstMissing = m.index;
    if (matCmpField(r, flags, m.word))
      ++field;
    else if (!firstAbsentNotField)
      firstAbsentNotField = m.index;
  }
  *fieldCount = field;
  *complete = given == static_cast<int>(members.size());
  // A group left out altogether is accepted, since these properties are optional.
  if (given == 0 && field == 0) return 0;
  // Field-defined members fill gaps but do not make a group complete. With words 24 given, 25 by
  // field and 26 missing, the group is partial with index 3; were 26 by field too, it would be
  // accepted with a field count of 2.
  if (*complete || firstAbsentNotField == 0) return 0;
  *missingIndex = firstAbsentNotField;
  (void)firstMissing;
  return 1;
}

// Applies a group result to the completion result: a partly given group
// turns a complete or elastic-less result into result 1.
void matCmpNote(int partial, int category, int index, int* result, MatCompletion* out) {
  if (!partial) return;
  // A failed result is not replaced, and an earlier partial one keeps its category and index, so
  // the first gap found is the one reported.
  if (*result == MAT_COMPLETE_OK || *result == MAT_COMPLETE_NO_ELASTIC) {
    *result = MAT_COMPLETE_PARTIAL;
    out->category = category;
    out->index = index;
  }
}

// Thermal, moisture and conductivity groups; zeroed words follow a complete
// group.
struct MatCmpGroups {
  std::vector<MatCmpMember> thermal, moisture, conductivity;
  std::vector<int> zeroThermal, zeroMoisture, zeroConductivity;
};

void matCmpThermalGroups(float* r, const float* flags, const MatCmpGroups& g, int* result, MatCompletion* out,
                         bool conductivityAtOnce) {
  struct One {
    const std::vector<MatCmpMember>* members;
    const std::vector<int>* zeros;
    int category;
    int* field;
  } groups[] = {{&g.thermal, &g.zeroThermal, MAT_CAT_THERMAL, &out->fieldThermal},
                {&g.moisture, &g.zeroMoisture, MAT_CAT_MOISTURE, &out->fieldMoisture},
                {&g.conductivity, &g.zeroConductivity, MAT_CAT_CONDUCTIVITY, &out->fieldConductivity}};
  // The order matters because the first partial group sets the reported category.
  for (const One& one : groups) {
    bool complete = false;
    int index = 0;
    const int partial = matCmpGroup(r, flags, *one.members, &complete, one.field, &index);
    // The off-axis words are zeroed only once the members are all given; field-defined members
    // leave them as they were.
    if (complete)
      for (int w : *one.zeros) matCmpW(r, w) = 0.0f;
    // In this mode a partial conductivity group takes over the report even from an elastic failure
    // or a gap noted earlier.
    if (partial && conductivityAtOnce && one.category == MAT_CAT_CONDUCTIVITY) {
      *result = MAT_COMPLETE_PARTIAL;
      out->category = one.category;
      out->index = index;
      return;
    }
    matCmpNote(partial, one.category, index, result, out);
  }
}

// Words 54 to 74 from the constants of words 2 to 10 (eng), then words 75 to
// 80 by reduction. 0 on success.
int matCmpStiffnessFromEng(float* r, const float eng[9]) {
  // The record is written after each stage succeeds: a failed reduction leaves words 54 to 74
  // filled and words 75 to 80 as they were.
  float packed[21], C[36], Q[9];
  int failed = 0;
  MAT_ORTHO_STIFFNESS(eng, packed, &failed);
  if (failed) return 1;
  for (int k = 0; k < 21; ++k) matCmpW(r, 54 + k) = packed[k];
  MAT_UNPACK_SYM6(C, packed);
  MAT_REDUCE_TO_2D(C, Q, &failed);
  if (failed) return 1;
  MAT_PACK_SYM3(Q, &matCmpW(r, 75));
  return 0;
}

}  // namespace

int MAT_ISO_SHEAR(const float* E, float* G, const float* NU) {
  // A Poisson ratio of -1 would divide by zero. Otherwise E = 150 and NU = 0.25 give G = 60.
  if (1.0f + *NU == 0.0f) return 1;
  *G = *E / (2.0f * (1.0f + *NU));
  return 0;
}

int MAT_ISO_FROM_TWO(float* E, float* NU, float* G, const float* K, const float* L) {
  // Picks a formula by which constants are known and stops at the first pair that fits, so extra
  // ones are not compared with each other. Fewer than two known constants return 0 and change
  // nothing; 1 means a zero divisor. One consistent set to check the branches with is E = 150, NU
  // = 0.25, G = 60, K = 100, L = 60.
  const bool e = !MatIsNullReal(*E), nu = !MatIsNullReal(*NU), g = !MatIsNullReal(*G);
  const bool k = !MatIsNullReal(*K), l = !MatIsNullReal(*L);
  if (!e && !nu) {
    if (!g) {
      if (!k || !l) return 0;
      // From K = 100 and L = 60: G = 1.5 * 40 = 60, NU = 60 / 240 = 0.25 and E = 120 * 1.25 = 150.
      // G must be set first because E uses it.
      if (3.0f * *K - *L == 0.0f) return 1;
      *G = 1.5f * (*K - *L);
      *NU = *L / (3.0f * *K - *L);
      *E = 2.0f * *G * (1.0f + *NU);
    } else if (!k) {
      if (!l) return 0;
      if (*G + *L == 0.0f) return 1;
      *E = *G * (3.0f * *L + 2.0f * *G) / (*G + *L);
      *NU = *L / (2.0f * (*G + *L));
    } else {
      // K is preferred to L when G and both of them are known.
      if (3.0f * *K + *G == 0.0f) return 1;
      *E = 9.0f * *K * *G / (3.0f * *K + *G);
      *NU = (3.0f * *K - 2.0f * *G) / (2.0f * (3.0f * *K + *G));
    }
    return 0;
  }
  if (!e && nu) {
    if (g) {
      *E = 2.0f * *G * (1.0f + *NU);
      return 0;
    }
    if (!k) {
      if (!l) return 0;
      // L is proportional to NU, so with NU = 0 it says nothing about E.
      if (*NU == 0.0f) return 1;
      *E = *L * (1.0f + *NU) * (1.0f - 2.0f * *NU) / *NU;
      *G = *L * (1.0f - 2.0f * *NU) / (2.0f * *NU);
      return 0;
    }
    *E = 3.0f * *K * (1.0f - 2.0f * *NU);
  } else if (e && !nu) {
    if (g) {
      // E = 150 and G = 60 give NU = 150 / 120 - 1 = 0.25.
      if (*G == 0.0f) return 1;
      *NU = *E / (2.0f * *G) - 1.0f;
      return 0;
    }
    if (!k) {
      if (!l) return 0;
      if (*L == 0.0f) return 1;
      // NU solves 2 L NU^2 + (E + L) NU - L = 0, and the root with the plus sign is taken. For E =
      // 150 and L = 60, s is 210, the square root 270 and NU = 60 / 240 = 0.25.
      const float s = *E + *L;
      *NU = (std::sqrt(8.0f * *L * *L + s * s) - s) / (4.0f * *L);
    } else {
      if (*K == 0.0f) return 1;
      *NU = (1.0f - *E / (3.0f * *K)) / 2.0f;
    }
  }
  // The branches that found just E or NU meet here to get G. When E and NU were both given, a G
  // passed in is overwritten.
  if (MatIsNullReal(*E) || MatIsNullReal(*NU)) return 0;
  return MAT_ISO_SHEAR(E, G, NU);
}

void MAT_ORTHO2D_STIFFNESS(const float eng[9], float Q[9], int* failed) {
  // Q is cleared first, so a failure leaves a zero matrix and success leaves the shear coupling
  // terms at zero.
  for (int k = 0; k < 9; ++k) Q[k] = 0.0f;
  const float E1 = eng[0], E2 = eng[1], NU12 = eng[3], G12 = eng[6];
  if (E1 == 0.0f) {
    *failed = 1;
    return;
  }
  // The bracket is the reverse Poisson ratio. E1 = 100, E2 = 10 and NU12 = 0.3 give 0.03 and D =
  // 0.991, so Q[0] is about 100.9 and Q[1] about 3.03.
  const float D = 1.0f - NU12 * (NU12 * E2 / E1);
  if (D == 0.0f) {
    *failed = 1;
    return;
  }
  *failed = 0;
  Q[0] = E1 / D;
  Q[4] = E2 / D;
  Q[1] = Q[3] = NU12 * E2 / D;
  Q[8] = G12;
}

void MAT_FILL_ANISO(float full[36], const float* record) {
  float packed[21];
  // Missing words count as zero so that a partly given stiffness can still be expanded.
  for (int k = 0; k < 21; ++k) packed[k] = MatIsNullReal(record[53 + k]) ? 0.0f : record[53 + k];
  MAT_UNPACK_SYM6(full, packed);
}

int MAT_COMPLETE_ISO(float* r, const float* flags, MatCompletion* out) {
  *out = MatCompletion{};
  // The five constants E, NU, G, K and L, any two of which describe an isotropic material.
  const int words[5] = {2, 5, 8, 14, 15};
  int given = 0, field = 0;
  for (int w : words) {
    if (matCmpGiven(r, w))
      ++given;
    else if (matCmpField(r, flags, w))
      ++field;
  }
  out->fieldElastic = field;
  int result = MAT_COMPLETE_OK;
  if (given + field == 0) {
    result = MAT_COMPLETE_NO_ELASTIC;
  } else if (given + field == 1) {
    result = MAT_COMPLETE_PARTIAL;
    out->category = MAT_CAT_ENGINEERING;
    // One constant is not enough: ask for the Poisson ratio (4) if E is there, otherwise for E
    // (1).
    out->index = (matCmpGiven(r, 2) || matCmpField(r, flags, 2)) ? 4 : 1;
  } else {
    // Two given numbers are needed here; field-defined constants satisfy the count above but have
    // no value to compute with.
    if (given >= 2 && (!matCmpGiven(r, 2) || !matCmpGiven(r, 5) || !matCmpGiven(r, 8))) {
      if (MAT_ISO_FROM_TWO(&matCmpW(r, 2), &matCmpW(r, 5), &matCmpW(r, 8), &matCmpW(r, 14), &matCmpW(r, 15)))
        result = MAT_COMPLETE_FAILED;
    }
    if (result == MAT_COMPLETE_OK) {
      // An isotropic material has the same constants in its three directions, and the stiffness
      // routine expects all nine words.
      matCmpW(r, 3) = matCmpW(r, 4) = matCmpW(r, 2);
      matCmpW(r, 6) = matCmpW(r, 7) = matCmpW(r, 5);
      matCmpW(r, 9) = matCmpW(r, 10) = matCmpW(r, 8);
      float eng[9];
      for (int k = 0; k < 9; ++k) eng[k] = matCmpW(r, 2 + k);
      if (matCmpStiffnessFromEng(r, eng)) result = MAT_COMPLETE_FAILED;
    }
  }
  // Thermal, moisture and conductivity: one given word stands for the group.
  struct Iso {
    int word;
    int copies[2];
    int zeros[3];
    int nzeros;
    int* field;
  } groups[] = {{24, {25, 26}, {27, 28, 29}, 3, &out->fieldThermal},
                {42, {43, 44}, {45, 46, 47}, 3, &out->fieldMoisture},
                {17, {20, 22}, {18, 19, 21}, 3, &out->fieldConductivity}};
  // These groups are filled whatever the elastic result was, and they do not change it.
  for (const Iso& g : groups) {
    if (matCmpGiven(r, g.word)) {
      // The given value goes to the other two directions: word 17 = 5 makes words 20 and 22 equal
      // to 5 and words 18, 19 and 21 zero.
      for (int c : g.copies) matCmpW(r, c) = matCmpW(r, g.word);
      for (int z = 0; z < g.nzeros; ++z) matCmpW(r, g.zeros[z]) = 0.0f;
    } else {
      if (matCmpField(r, flags, g.word)) ++*g.field;
      // Without the leading word the six words are cleared, even a value given in a later one;
      // field-defined words stay null so that they can still be recognised.
      for (int w = g.word; w <= g.word + 5; ++w)
        if (!matCmpField(r, flags, w)) matCmpW(r, w) = 0.0f;
    }
  }
  return result;
}

int MAT_COMPLETE_ORTHO(float* r, const float* flags, MatCompletion* out) {
  *out = MatCompletion{};
  // Message order: 1 E11 .. 9 G31 (words 2 to 10), 10 NU13 (word 13).
  int present = 0, given = 0;
  bool has[11] = {};
  for (int i = 1; i <= 10; ++i) {
    const int w = i <= 9 ? i + 1 : 13;
    if (matCmpGiven(r, w)) {
      has[i] = true;
      ++given;
    } else if (matCmpField(r, flags, w)) {
      has[i] = true;
      ++out->fieldElastic;
    }
    if (has[i]) ++present;
  }
  int result = MAT_COMPLETE_OK;
  float eng[9];
  // Works on a copy, so that a substituted NU31 does not reach the record before the outcome is
  // known.
  for (int k = 0; k < 9; ++k) eng[k] = matCmpW(r, 2 + k);
  if (present == 0) {
    result = MAT_COMPLETE_NO_ELASTIC;
  } else {
    int missingOthers = 0;
    // NU31 (index 6) is left out of the count because NU13 (index 10) can stand in for it.
    for (int i = 1; i <= 9; ++i)
      if (i != 6 && !has[i]) ++missingOthers;
    const bool complete = missingOthers == 0 && (has[6] || has[10]);
    if (complete) {
      // A given NU13 takes precedence over NU31. Symmetry gives NU31 = E33 * NU13 / E11: with E11
      // = 100, E33 = 10 and NU13 = 0.3 it is 0.03.
      if (matCmpGiven(r, 13)) {
        if (eng[0] == 0.0f || MatIsNullReal(eng[0]) || MatIsNullReal(eng[2]))
          result = MAT_COMPLETE_FAILED;
        else
          eng[5] = eng[2] * matCmpW(r, 13) / eng[0];
      }
      if (result == MAT_COMPLETE_OK && matCmpStiffnessFromEng(r, eng)) result = MAT_COMPLETE_FAILED;
    } else {
      result = MAT_COMPLETE_PARTIAL;
      out->category = MAT_CAT_ENGINEERING;
      for (int i = 1; i <= 9; ++i) {
        if (has[i] || (i == 6 && has[10])) continue;
        out->index = i;
        break;
      }
      if (out->index == 0) out->index = 10;
    }
    // Even an incomplete or failed record gets its in-plane stiffness in words 75 to 80 if E11,
    // E22, NU12 and G12 are known, which is enough for 2D use.
    if (result != MAT_COMPLETE_OK) {
      const float e11 = matCmpW(r, 2), e22 = matCmpW(r, 3), e33 = matCmpW(r, 4);
      const float nu12 = matCmpW(r, 5), g12 = matCmpW(r, 8), nu13 = matCmpW(r, 13);
      if (!MatIsNullReal(e11) && !MatIsNullReal(e33) && !MatIsNullReal(nu13) && e11 != 0.0f) eng[5] = nu13 * e33 / e11;
      if (!MatIsNullReal(e11) && !MatIsNullReal(e22) && !MatIsNullReal(nu12) && !MatIsNullReal(g12)) {
        float Q[9];
        int failed = 0;
        MAT_ORTHO2D_STIFFNESS(eng, Q, &failed);
        if (!failed) MAT_PACK_SYM3(Q, &matCmpW(r, 75));
      }
    } else {
      eng[5] = matCmpW(r, 7);  // the substituted NU31 served the matrix only
    }
    // Matters after an incomplete or failed result, when it stores the NU31 derived from NU13;
    // after success it writes back the same values.
    for (int k = 0; k < 9; ++k) matCmpW(r, 2 + k) = eng[k];
  }
  // The user gives the three axis values; the zero lists then supply the shear or off-diagonal
  // words.
  const MatCmpGroups g{{{24, 1}, {25, 2}, {26, 3}},
                       {{42, 1}, {43, 2}, {44, 3}},
                       {{17, 1}, {20, 4}, {22, 6}},
                       {27, 28, 29},
                       {45, 46, 47},
                       {18, 19, 21}};
  matCmpThermalGroups(r, flags, g, &result, out, true);
  return result;
}

namespace {

// Stiffness words base + 1 .. base + n given or field-defined: their number,
// the field-defined ones counted in out, *first the position (from 1) of the
// first missing word, 0 when none is missing.
int matCmpCountStiffness(const float* r, const float* flags, int base, int n, MatCompletion* out, int* first) {
  // The caller must set *first to 0, because a position is stored only while it is still 0.
  int present = 0;
  for (int k = 1; k <= n; ++k) {
    const int w = base + k;
    if (matCmpGiven(r, w)) {
      ++present;
    } else if (matCmpField(r, flags, w)) {
      ++present;
      ++out->fieldElastic;
    } else if (!*first) {
      *first = k;
    }
  }
  return present;
}

}  // namespace

int MAT_COMPLETE_ANISO(float* r, const float* flags, MatCompletion* out) {
  *out = MatCompletion{};
  int first = 0;
  const int present = matCmpCountStiffness(r, flags, 53, 21, out, &first);
  int result = MAT_COMPLETE_OK;
  if (present == 0) {
    result = MAT_COMPLETE_NO_ELASTIC;
  } else {
    if (present < 21) {
      result = MAT_COMPLETE_PARTIAL;
      out->category = MAT_CAT_ELASTICITY;
      out->index = first;
    }
    // Runs for a partial stiffness too, with missing words as zero, so that constants are derived
    // where the matrix allows it.
    float C[36], Q[9], eng[9];
    MAT_FILL_ANISO(C, r);
    int failed = 0;
    MAT_REDUCE_TO_2D(C, Q, &failed);
    if (!failed) {
      // The reduction must come before the inversion, which replaces C by the compliance.
      MAT_PACK_SYM3(Q, &matCmpW(r, 75));
      failed = MatrixInvert(C, 6);
    }
    if (!failed) MAT_ENG_FROM_COMPLIANCE(C, eng, &failed);
    if (!failed)
      for (int k = 0; k < 9; ++k) matCmpW(r, 2 + k) = eng[k];
    // A partial result is kept, since the missing words are the more useful report than the
    // failure they may have caused.
    if (failed && result == MAT_COMPLETE_OK) result = MAT_COMPLETE_FAILED;
  }
  // Without symmetry no term can be assumed zero, so the six words of a group are required and the
  // zero lists are empty.
  const MatCmpGroups g{{{24, 1}, {25, 2}, {26, 3}, {27, 4}, {28, 5}, {29, 6}},
                       {{42, 1}, {43, 2}, {44, 3}, {45, 4}, {46, 5}, {47, 6}},
                       {{17, 1}, {18, 2}, {19, 3}, {20, 4}, {21, 5}, {22, 6}},
                       {},
                       {},
                       {}};
  matCmpThermalGroups(r, flags, g, &result, out, false);
  return result;
}

int MAT_COMPLETE_2DORTHO(float* r, const float* flags, MatCompletion* out) {
  *out = MatCompletion{};
  // The in-plane constants keep the indices of the full orthotropic list, hence 1, 2, 4 and 7.
  const MatCmpMember members[4] = {{2, 1}, {3, 2}, {5, 4}, {8, 7}};
  int present = 0, first = 0;
  for (const MatCmpMember& m : members) {
    if (matCmpGiven(r, m.word)) {
      ++present;
    } else if (matCmpField(r, flags, m.word)) {
      ++present;
      ++out->fieldElastic;
    } else if (!first) {
      first = m.index;
    }
  }
  int result = MAT_COMPLETE_OK;
  if (present == 0) {
    result = MAT_COMPLETE_NO_ELASTIC;
  } else if (present < 4) {
    result = MAT_COMPLETE_PARTIAL;
    out->category = MAT_CAT_ENGINEERING;
    out->index = first;
  } else {
    float eng[9], Q[9];
    // The 2D stiffness uses four of the nine entries; null ones are passed as zero.
    for (int k = 0; k < 9; ++k) eng[k] = MatIsNullReal(matCmpW(r, 2 + k)) ? 0.0f : matCmpW(r, 2 + k);
    int failed = 0;
    MAT_ORTHO2D_STIFFNESS(eng, Q, &failed);
    if (failed)
      result = MAT_COMPLETE_FAILED;
    else
      MAT_PACK_SYM3(Q, &matCmpW(r, 75));
  }
  const MatCmpGroups g{{{24, 1}, {25, 2}}, {{42, 1}, {43, 2}}, {{17, 1}, {20, 4}}, {}, {}, {}};
  matCmpThermalGroups(r, flags, g, &result, out, false);
  return result;
}

int MAT_COMPLETE_2DANISO(float* r, const float* flags, MatCompletion* out) {
  *out = MatCompletion{};
  int first = 0;
  const int present = matCmpCountStiffness(r, flags, 74, 6, out, &first);
  int result = MAT_COMPLETE_OK;
  if (present == 0) {
    result = MAT_COMPLETE_NO_ELASTIC;
  } else if (present < 6) {
    result = MAT_COMPLETE_PARTIAL;
    out->category = MAT_CAT_STIFFNESS2D;
    out->index = first;
  } else {
    float packed[6], Q[9], eng[9];
    // Here the stiffness in words 75 to 80 is the input and the constants in words 2 to 10 are the
    // output, the reverse of the 2D orthotropic case.
    for (int k = 0; k < 6; ++k) packed[k] = MatIsNullReal(matCmpW(r, 75 + k)) ? 0.0f : matCmpW(r, 75 + k);
    MAT_UNPACK_SYM3(Q, packed);
    int failed = 0;
    MAT_ENG_FROM_Q2D(Q, eng, &failed);
    if (failed)
      result = MAT_COMPLETE_FAILED;
    else
      for (int k = 0; k < 9; ++k) matCmpW(r, 2 + k) = eng[k];
  }
  // Two axis terms and the in-plane coupling term are required; the words of the third direction
  // are not asked for.
  const MatCmpGroups g{
      {{24, 1}, {25, 2}, {27, 4}}, {{42, 1}, {43, 2}, {45, 4}}, {{17, 1}, {18, 2}, {20, 4}}, {}, {}, {}};
  matCmpThermalGroups(r, flags, g, &result, out, false);
  return result;
}

int MAT_ISO_CONSISTENT(const float* r) {
  // The result is 1 for a contradiction and 0 for agreement, despite the name. A null constant
  // gives 0, as there is nothing to compare.
  const float E = r[1], NU = r[4], G = r[7];
  if (MatIsNullReal(E) || MatIsNullReal(NU) || MatIsNullReal(G)) return 0;
  // Allows 1 percent deviation from E = 2 G (1 + NU): with E = 150 and NU = 0.25, G = 60 agrees,
  // while G = 61 gives 152.5, a deviation of 1.7 percent, and returns 1.
  if (E != 0.0f) return std::fabs((2.0f * G * (1.0f + NU) - E) / E) > 0.01f ? 1 : 0;
  // With E = 0 the relation holds only if G is 0 or NU is -1.
  return (G != 0.0f && NU != -1.0f) ? 1 : 0;
}

int MAT_TRANSISO_CONSISTENT(const float* r) {
  // Also returns 1 for a contradiction. Axis 1 is the distinct one and the 2-3 plane is isotropic,
  // so E22 must match E33, G12 must match G31, and G23 must follow from E22 and NU23. Null words
  // are not screened here, and a test whose divisor is zero is skipped.
  const float E11 = r[1], E22 = r[2], E33 = r[3], NU12 = r[4], NU23 = r[5], NU31 = r[6];
  const float G12 = r[7], G23 = r[8], G31 = r[9];
  if (E22 != 0.0f) {
    if (std::fabs((E22 - E33) / E22) > 0.01f) return 1;
    if (std::fabs((2.0f * G23 * (1.0f + NU23) - E22) / E22) > 0.01f) return 1;
  }
  if (G12 != 0.0f && std::fabs((G12 - G31) / G12) > 0.01f) return 1;
  // Checks the symmetry of the compliance: NU31 = 0.03, E11 = 100 and E33 = 10 call for NU12 =
  // 0.3.
  if (E33 != 0.0f && NU12 != 0.0f && std::fabs((NU12 - NU31 * E11 / E33) / NU12) > 0.01f) return 1;
  return 0;
}

int MAT_ALL_WITHIN(const float* values, int n, float tolerance) {
  // The limit itself is accepted, a NaN fails because the test is negated, and an empty list
  // returns 1.
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(values[i]) <= tolerance)) return 0;
  return 1;
}
