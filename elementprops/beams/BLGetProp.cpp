/*
 * Turns a section type name and its dimensions into a single-precision property record. BLGetProp
 * wraps its by-value arguments for BLGETPROP, which passes "GENERAL" to a plain copy and looks
 * other names up in a table of routine pairs. The chosen routine works in double precision on
 * local arrays, and its output is checked for range and then narrowed into the caller's record.
 */
#include "elementprops/beams/BLGetProp.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/ifort/ifort.h"

namespace {

typedef void (*BlSectRoutine)(const int*, const int*, int*, const int*, const double*, const int*, double*, const int*,
                              int*);

// One section type: kind 1 calls uniform, kind 2 calls tapered, and firstStatus is the status
// returned when a computed word does not fit a float.
struct BlDispatchRow {
  const char* name;
  BlSectRoutine uniform;
  BlSectRoutine tapered;
  int firstStatus;
};

// Tested in this order after "GENERAL".
const BlDispatchRow kBlDispatch[] = {
    {"ROD", BRRDPD, BMRDPD, 5101},  {"TUBE", BRTUPD, BMTUPD, 5102},  {"L", BRLLPD, BMLLPD, 5107},
    {"I", BRIIPD, BMIIPD, 5105},    {"CHAN", BRCHPD, BMCHPD, 5108},  {"T", BRTTPD, BMTTPD, 5106},
    {"BOX", BRBXPD, BMBXPD, 5104},  {"BAR", BRBRPD, BMBRPD, 5103},   {"H", BRHHPD, BMHHPD, 5110},
    {"Z", BRZZPD, BMZZPD, 5114},    {"BOX1", BRB1PD, BMB1PD, 5117},  {"CROSS", BRCRPD, BMCRPD, 5109},
    {"HEXA", BRHXPD, BMHXPD, 5118}, {"HAT", BRHTPD, BMHTPD, 5119},   {"T1", BRT1PD, BMT1PD, 5111},
    {"I1", BRI1PD, BMI1PD, 5112},   {"CHAN1", BRC1PD, BMC1PD, 5113}, {"CHAN2", BRC2PD, BMC2PD, 5115},
    {"T2", BRT2PD, BMT2PD, 5116},
};

const BlDispatchRow* blDispatchFind(const char* type, int len) {
  for (const BlDispatchRow& row : kBlDispatch)
    if (ifort::compare(type, static_cast<size_t>(len), row.name, std::strlen(row.name)) == 0) return &row;
  return nullptr;
}

// A result that single precision cannot carry.
bool blDispatchNarrowable(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

}  // namespace

int BLGetGenProps(int kind, const float* values, int nvalues, float* props, int* nprops) {
  auto v = [&](int k) { return k <= nvalues ? values[k - 1] : 0.0f; };  // V(k), 1-based
  if (kind == 1) {
    // The values carry I12 fourth and J fifth, but this record keeps J in word 4 and I12 in word
    // 17, so the two are placed separately. Value 6 lands in word 7; words 5 and 6 are not
    // written.
    for (int k = 1; k <= 3; ++k) props[k - 1] = v(k);
    props[3] = v(5);
    for (int k = 7; k <= 16; ++k) props[k - 1] = v(k - 1);
    props[16] = v(4);
    *nprops = BL_PROPS_UNIFORM;
  } else if (kind == 2) {
    // Here the first five values keep their places. Values 6 to 15 go to words 7 to 16, 16 and 17
    // to words 21 and 22, and 18 to 21 to words 27 to 30; the words between are left as they were.
    for (int k = 1; k <= 5; ++k) props[k - 1] = v(k);
    for (int k = 7; k <= 16; ++k) props[k - 1] = v(k - 1);
    props[20] = v(16);
    props[21] = v(17);
    for (int k = 27; k <= 30; ++k) props[k - 1] = v(k - 9);
    *nprops = BL_PROPS_TAPERED;
  }
  return 0;
}

int BLGETGENPROPS(const int* KIND, const float* DIMS, const int* NDIM, float* PROPS, int* NPROPS) {
  BLGetGenProps(*KIND, DIMS, *NDIM, PROPS, NPROPS);
  return 0;
}

int BLGETPROP(const int* KIND, const char* TYPE, const int* TYPELEN, const float* DIMS, const int* NDIM, float* PROPS,
              int* NPROPS) {
  const int len = *TYPELEN > 0 ? *TYPELEN : 0;
  // Taken before the limit on ndim, which the 15 or 21 values of a general section would exceed.
  if (ifort::compare(TYPE, static_cast<size_t>(len), "GENERAL", 7) == 0) {
    BLGETGENPROPS(KIND, DIMS, NDIM, PROPS, NPROPS);
    return 0;
  }
  const int kind = *KIND;
  const int ndim = *NDIM;
  // The work record holds 8 dimensions (uniform) or 6 (tapered).
  if ((kind != 1 && kind != 2) || ndim < 0 || ndim > (kind == 1 ? 8 : 6)) return BL_STATUS_BAD_KIND;

  double out[BL_OUT_TAPERED] = {};
  // Nine words fit the longest list of either kind: 8 dimensions and a closing zero, or two
  // leading words, 6 dimensions and a closing zero.
  double dim[9] = {};
  int idin[4] = {1, 1, 1, 1};
  int idout[4] = {};
  int error = 0;
  const BlDispatchRow* row = blDispatchFind(TYPE, len);
  if (kind == 1) {
    const int nid = 2;
    for (int j = 0; j < ndim; ++j) dim[j] = DIMS[j];
    const int ndimi = ndim + 1;
    dim[ndimi - 1] = 0.0;
    const int nout = BL_PROPS_UNIFORM;
    if (row) row->uniform(idin, &nid, idout, &nid, dim, &ndimi, out, &nout, &error);
  } else {
    const int nid = 4;
    // Dimensions start at the third word and the first two stay 0. With 4 dimensions they fill
    // dim[2] to dim[5], dim[6] is the closing zero and ndimi is 7.
    for (int j = 0; j < ndim; ++j) dim[j + 2] = DIMS[j];
    const int ndimi = ndim + 3;
    dim[ndimi - 1] = 0.0;
    const int nout = BL_OUT_TAPERED;
    if (row) row->tapered(idin, &nid, idout, &nid, dim, &ndimi, out, &nout, &error);
  }

  // Word k of the returned record comes from work word map(k).
  auto from = [&](int k) { return kind == 1 ? k : (k <= 14 ? k + 3 : k + 163); };
  // For kind 2, words 1 to 14 come from work words 4 to 17, and words 15 to 30 from work words 178
  // to 193.
  const int count = kind == 1 ? BL_PROPS_UNIFORM : BL_PROPS_TAPERED;
  if (error == 0 && row) {
    for (int k = 1; k <= count; ++k) {
      // One word out of range rejects the whole record: the work array is cleared so that the
      // narrowing below yields zeros, not a mix of good and unusable words.
      if (!blDispatchNarrowable(out[from(k) - 1])) {
        error = row->firstStatus;
        for (double& w : out) w = 0.0;
        break;
      }
    }
  }
  *NPROPS = count;
  for (int k = 1; k <= count; ++k) PROPS[k - 1] = static_cast<float>(out[from(k) - 1]);
  return error;
}

int BLGetProp(int kind, const char* type, const float* dims, int ndim, float* props, int* nprops) {
  const char* name = (type && *type) ? type : " ";
  const int len = static_cast<int>(std::strlen(name));
  return BLGETPROP(&kind, name, &len, dims, &ndim, props, nprops);
}
