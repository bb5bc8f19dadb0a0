/*
 * Averages the properties of one fibre component over random fibre orientations. MAT_SFC_STEP1
 * reads the component and sets the flags; then one of three samplers runs, chosen by whether the
 * component is 3D and by the dimension asked for. A sampler calls matSfcPrepare to load the sums,
 * matSfcAccumulate for each weighted orientation, and matSfcFinish to divide by the total weight
 * and derive the constants. The generator restarts from the same state in each run, so equal input
 * gives equal samples. The progress hooks are shared by the whole process and are the one piece of
 * state kept between calls.
 */
#include "materials/sfc/matsfc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatmodify.h"
#include "materials/util/comp/matmsg.h"
#include "materials/util/comp/matnull.h"
#include "materials/util/comp/matstiff.h"
#include "geom/math/matrixinvert.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/strings/utltime.h"
#include "utilities/sys/utlcontinue.h"

namespace {

constexpr int kMatSfcAppl = 30;
constexpr int kMatSfcModulus = 262144;
constexpr int kMatSfcProgressText = 28003066;
constexpr int kMatSfcProgressLength = 100;

MatSfcProgressHooks matSfcProgress = {nullptr, nullptr, nullptr};

// Progress display of one sampling run; the display is ended when the run
// stops for any reason.
class MatSfcProgressRun {
 public:
  explicit MatSfcProgressRun(int n) : n_(n) {
    if (!matSfcProgress.start) return;
    char text[kMatSfcProgressLength + 1];
    const int length = MsgGetString(kMatSfcProgressText, kMatSfcProgressLength, text);
    // The length is held to 100 so that the terminator fits the 101-byte buffer; a length of 0 or
    // less gives an empty text.
    int end = length > 0 ? std::min(length, kMatSfcProgressLength) : 0;
    while (end > 0 && text[end - 1] == ' ') --end;
    text[end] = '\0';
    matSfcProgress.start(text);
  }
  ~MatSfcProgressRun() {
    if (matSfcProgress.end) matSfcProgress.end();
  }
  // A copy would call the end hook a second time when destroyed.
  MatSfcProgressRun(const MatSfcProgressRun&) = delete;
  MatSfcProgressRun& operator=(const MatSfcProgressRun&) = delete;
  void sample(int i) const {
    // The product is formed in 64 bits because 100 * i would overflow an int once i passes
    // 21474836. Sample 50 of 200 reports 25.
    if (matSfcProgress.update) matSfcProgress.update(static_cast<int>(100LL * i / n_));
  }

 private:
  int n_;
};

// Weighted sums of one synthesis.
struct MatSfcSums {
  int nd = 6;  // 6 (3D) or 3 (2D)
  // Matrices are stored nd by nd by columns, so a 2D run uses just the first 9 entries of C and
  // Csum. K and Ksum are 3 by 3 in both cases.
  float C[36] = {};
  float alpha[6] = {}, beta[6] = {};
  float K[9] = {};
  // A group whose flag is false is skipped while sampling, and its output words keep the zeros
  // written by matSfcPrepare.
  bool hasAlpha = false, hasBeta = false, hasK = false;
  // Double sums limit the rounding error over many samples. W adds up the weights and is the
  // divisor of the averages, so the weights need not sum to 1.
  double Csum[36] = {}, aSum[6] = {}, bSum[6] = {}, Ksum[9] = {}, W = 0.0;
};

// Words are numbered from 1, hence the shift by one; the comparison with zero is exact.
bool matSfcAllZero(const float* v, std::initializer_list<int> words) {
  for (int w : words)
    if (v[w - 1] != 0.0f) return false;
  return true;
}

void matSfcPrepare(const MatPropRecord& rec, bool is3D, float dimensionWord, MatSfcSums* s, float* v) {
  MatFillNull(v, 120);
  // These words do not depend on orientation and pass from the component to the composite
  // unchanged.
  for (int w : {1, 16, 23, 30}) v[w - 1] = rec.word(w);
  s->nd = is3D ? 6 : 3;
  if (is3D) {
    MAT_UNPACK_SYM6(s->C, &rec.w[53]);
    s->hasAlpha = !matSfcAllZero(rec.w, {24, 25, 26, 27, 28, 29});
    s->hasBeta = !matSfcAllZero(rec.w, {42, 43, 44, 45, 46, 47});
    std::copy(&rec.w[23], &rec.w[29], s->alpha);
    std::copy(&rec.w[41], &rec.w[47], s->beta);
    if (!s->hasAlpha) std::fill(&v[23], &v[29], 0.0f);
    if (!s->hasBeta) std::fill(&v[41], &v[47], 0.0f);
  } else {
    MAT_UNPACK_SYM3(s->C, &rec.w[74]);
    // The 2D vectors take the two in-plane terms and the in-plane shear term, which sits in word
    // 27; word 26 belongs to the third direction and is not read.
    const float a[3] = {rec.word(24), rec.word(25), rec.word(27)};
    const float b[3] = {rec.word(42), rec.word(43), rec.word(45)};
    s->hasAlpha = a[0] != 0.0f || a[1] != 0.0f || a[2] != 0.0f;
    s->hasBeta = b[0] != 0.0f || b[1] != 0.0f || b[2] != 0.0f;
    std::copy(a, a + 3, s->alpha);
    std::copy(b, b + 3, s->beta);
    if (!s->hasAlpha) std::fill(&v[23], &v[27], 0.0f);
    if (!s->hasBeta) std::fill(&v[41], &v[45], 0.0f);
  }
  s->hasK = !matSfcAllZero(rec.w, {17, 18, 19, 20, 21, 22});
  MAT_UNPACK_SYM3(s->K, &rec.w[16]);
  if (!s->hasK) std::fill(&v[16], &v[22], 0.0f);
  // Word 37 records the kind of distribution: 1 from the in-plane samplers, 2 from the spatial
  // one.
  v[36] = dimensionWord;
}

// Adds one sample of weight w with rotation R (3D) or in-plane angle (2D).
void matSfcAccumulate(MatSfcSums* s, double w, const float R[9], float angle) {
  // The 3D case takes its transformation from R and ignores angle. The 2D case takes it from angle
  // but still needs a matching R for the conductivity, so the caller must supply both.
  const int n = s->nd;
  float T[36], Cbar[36], Cx[6], g[6];
  if (n == 6)
    MAT_TRANSFORM_6X6(T, R);
  else
    MAT_TRANSFORM_2D(angle, T);
  MAT_ROTATE_SYM(s->C, T, Cbar, n);
  if (n == 6) {
    float packed[21];
    MAT_PACK_SYM6(Cbar, packed);
  } else {
    float packed[6];
    MAT_PACK_SYM3(Cbar, packed);
  }
  for (int k = 0; k < n * n; ++k) s->Csum[k] += w * Cbar[k];
  for (int pass = 0; pass < 2; ++pass) {
    if (!(pass == 0 ? s->hasAlpha : s->hasBeta)) continue;
    const float* x = pass == 0 ? s->alpha : s->beta;
    // Stiffness times expansion gives the stress of this group in the fibre's axes. That stress is
    // what gets averaged, since stiffer directions must count for more in the composite's
    // expansion.
    for (int i = 0; i < n; ++i) {
      double sum = 0.0;
      for (int j = 0; j < n; ++j) sum += static_cast<double>(s->C[j * n + i]) * x[j];
      Cx[i] = static_cast<float>(sum);
    }
    for (int i = 0; i < n; ++i) {
      double sum = 0.0;
      // T is stored by columns, so T[i * n + j] reads its transpose, which carries the stress into
      // the composite's axes.
      for (int j = 0; j < n; ++j) sum += static_cast<double>(T[i * n + j]) * Cx[j];
      g[i] = static_cast<float>(sum);
    }
    double* acc = pass == 0 ? s->aSum : s->bSum;
    for (int i = 0; i < n; ++i) acc[i] += w * g[i];
  }
  if (s->hasK) {
    // Conductivity in the sample's axes: R K R^T.
    float Rt[9], Kbar[9];
    // MAT_ROTATE_SYM gets the transpose of R because the conductivity has to come out as R K R^T.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) MatAt(Rt, 3, i, j) = MatAt(R, 3, j, i);
    MAT_ROTATE_SYM(s->K, Rt, Kbar, 3);
    for (int k = 0; k < 9; ++k) s->Ksum[k] += w * Kbar[k];
  }
  s->W += w;
}

// Finishes the averages into v; 1 refuses (no weight), else 0 with
// *failed telling whether the elastic chain failed.
int matSfcFinish(MatSfcSums* s, float* v, int* failed) {
  *failed = 0;
  // The negated test also refuses a NaN weight. With n = 0 no sample is added and W stays 0; with
  // a deviation of 0 the exponent is 0 / 0, so W turns NaN.
  if (!(s->W > 0.0)) return 1;
  const int n = s->nd;
  float M[36], S[36];
  for (int k = 0; k < n * n; ++k) M[k] = static_cast<float>(s->Csum[k] / s->W);
  float a[6], b[6];
  for (int i = 0; i < n; ++i) {
    a[i] = static_cast<float>(s->aSum[i] / s->W);
    b[i] = static_cast<float>(s->bSum[i] / s->W);
  }
  int fail = 0;
  // The steps form a chain in which a failure skips what follows. The packed 3D stiffness is
  // stored first, so words 54 to 74 are present even when the reduction or the inversion fails.
  if (n == 6) {
    float Q[9];
    MAT_PACK_SYM6(M, &v[53]);
    MAT_REDUCE_TO_2D(M, Q, &fail);
    if (!fail) {
      MAT_PACK_SYM3(Q, &v[74]);
      std::copy(M, M + 36, S);
      fail = MatrixInvert(S, 6);
    }
    if (!fail) MAT_ENG_FROM_COMPLIANCE(S, &v[1], &fail);
    if (!fail) {
      for (int pass = 0; pass < 2; ++pass) {
        if (!(pass == 0 ? s->hasAlpha : s->hasBeta)) continue;
        const float* x = pass == 0 ? a : b;
        for (int i = 0; i < 6; ++i) {
          double sum = 0.0;
          for (int j = 0; j < 6; ++j) sum += static_cast<double>(S[j * 6 + i]) * x[j];
          // The compliance S times the averaged stress gives the composite's expansion, undoing
          // the product with C made for each sample.
          v[(pass == 0 ? 23 : 41) + i] = static_cast<float>(sum);
        }
      }
      MAT_CHECK_POS_DEF(M, 6, &fail);
    }
  } else {
    MAT_PACK_SYM3(M, &v[74]);
    // In 2D the engineering constants come straight from the in-plane stiffness; the inverse is
    // needed just for the expansions.
    MAT_ENG_FROM_Q2D(M, &v[1], &fail);
    std::copy(M, M + 9, S);
    if (!fail) fail = MatrixInvert(S, 3);
    if (!fail) {
      // Maps the three in-plane components to their words, leaving word 26 or 44 null when the
      // group is not zero.
      const int words[2][3] = {{24, 25, 27}, {42, 43, 45}};
      for (int pass = 0; pass < 2; ++pass) {
        if (!(pass == 0 ? s->hasAlpha : s->hasBeta)) continue;
        const float* x = pass == 0 ? a : b;
        for (int i = 0; i < 3; ++i) {
          double sum = 0.0;
          for (int j = 0; j < 3; ++j) sum += static_cast<double>(S[j * 3 + i]) * x[j];
          v[words[pass][i] - 1] = static_cast<float>(sum);
        }
      }
    }
  }
  // Conductivity does not depend on the elastic chain, so it is stored even when that chain
  // failed.
  if (s->hasK) {
    float K[9];
    for (int k = 0; k < 9; ++k) K[k] = static_cast<float>(s->Ksum[k] / s->W);
    MAT_PACK_SYM3(K, &v[16]);
  }
  *failed = fail;
  return 0;
}

void matSfcFailure(const MatSynthFlags& flags, int failed, float* v) {
  // A failure with nonConstant set stays silent and leaves word 38 alone. The synthesis itself
  // still counts as successful either way.
  if (flags.anyElastic && failed && !flags.nonConstant) {
    (void)MatPost(28003058, 7);
    v[37] = 1.0f;
  }
}

// In-plane sampling shared by steps 2 and 4.
int matSfcInPlane(float theta1, float sigma1, int n, const MatPropRecord& record, const MatSynthFlags& flags, bool is3D,
                  float* v) {
  // Both in-plane steps share this loop; is3D decides whether words 54 to 74 or words 75 to 80 of
  // the record are read, so it must agree with the component.
  MatSfcSums s;
  matSfcPrepare(record, is3D, 1.0f, &s, v);
  // Without elastic data nothing is sampled, and the result holds just what matSfcPrepare wrote.
  if (!flags.anyElastic) return 0;
  int failed = 0;
  {
    const MatSfcProgressRun progress(n);
    int state = -1;
    for (int i = 1; i <= n; ++i) {
      // A cancelled run returns 1 with v partly filled; leaving the block destroys progress, which
      // ends the display.
      if (!UTL_CONTINUE_CHECK()) return 1;
      progress.sample(i);
      float r;
      MAT_RANDOM(&state, 1, &r);
      // Draws in [0, 1) are spread evenly over three deviations to either side: sigma1 = 10 and r
      // = 0.75 give t = 15 degrees.
      const double t = (2.0 * r - 1.0) * 3.0 * sigma1;
      // Because the draws are uniform, the normal density enters as the weight. For t = 15 and
      // sigma1 = 10 it is exp(-1.125) / 25.07, about 0.013. The constant divisor cancels when the
      // sums are divided by W.
      const double w = std::exp(-t * t / (2.0 * sigma1 * sigma1)) / (sigma1 * 2.5066283);
      const float angle = static_cast<float>(theta1 + t);
      float R[9];
      MAT_ROTATION_3D(R, angle, 0.0f, 0.0f);
      matSfcAccumulate(&s, w, R, angle);
    }
  }
  if (matSfcFinish(&s, v, &failed)) return 1;
  matSfcFailure(flags, failed, v);
  return 0;
}

}  // namespace

MatSfcProgressHooks MatSfcSetProgressHooks(const MatSfcProgressHooks& hooks) {
  const MatSfcProgressHooks previous = matSfcProgress;
  matSfcProgress = hooks;
  return previous;
}

void MAT_RANDOM(int* state, int count, float* values) {
  if (*state == -1) {
    *state = 31415;
  } else if (*state < 0) {
    const long long clock = 3LL * UtlTimeOfDayMs();
    *state = static_cast<int>(std::clamp<long long>(clock, 0, kMatSfcModulus - 1));
  }
  // The product is formed in 64 bits. Starting from 31415, the first state is 149568 and the first
  // value about 0.5706. The state is written back, so the next call continues the sequence.
  for (int i = 0; i < count; ++i) {
    *state = static_cast<int>((8189LL * *state + 55397LL) % kMatSfcModulus);
    values[i] = static_cast<float>(*state) / static_cast<float>(kMatSfcModulus);
  }
}

void MAT_SFC_BASE_ROTATION(float a, float b, float R[9]) {
  float ca, sa, cb, sb;
  MatCosSin(a, &ca, &sa);
  MatCosSin(b, &cb, &sb);
  // The entries are listed column by column: a turn by b about the second axis followed by a turn
  // by a about the third. The first column is the mean fibre direction; a = 90, b = 0 gives (0, 1,
  // 0).
  const float r[9] = {ca * cb, sa * cb, -sb, -sa, ca, 0.0f, ca * sb, sa * sb, cb};
  std::copy(r, r + 9, R);
}

void MAT_SFC_SAMPLE_ROTATION(float b, float a, float R[9]) {
  float ca, sa, cb, sb;
  MatCosSin(a, &ca, &sa);
  MatCosSin(b, &cb, &sb);
  const double pi = 3.14159265358979323846;
  auto nearInteger = [](double x) { return std::fabs(x - std::round(x)) <= 0.0002; };
  // The tolerance applies to multiples of half a turn, so 0.0002 corresponds to 0.036 degrees.
  const double ar = a * pi / 180.0, br = b * pi / 180.0;
  R[3] = -sb;
  R[4] = cb;
  R[5] = 0.0f;
  // When both angles are odd multiples of 90 degrees, cb and ca vanish and the square root below
  // would be zero. Fixed entries of size 1 / sqrt(2) replace the quotient, with signs taken from
  // the sines and cosines.
  if (nearInteger(ar / pi + 0.5) && nearInteger(br / pi + 0.5)) {
    const float h = 0.70710677f;
    R[0] = 0.0f;
    R[1] = sb < 0.0f ? -h : h;
    R[2] = sa < 0.0f ? -h : h;
    R[6] = -cb * R[2];
    R[7] = -sb * R[2];
    R[8] = ca < 0.0f ? -h : h;
    return;
  }
  // h scales the first column to length 1. The second column has no third component, and the last
  // is the cross product of the other two, so the result is a proper rotation. With a = 0 it is a
  // plain in-plane turn by b.
  const float h = 1.0f / std::sqrt(cb * cb + (sb * ca) * (sb * ca));
  const float l = cb * sa * h;
  R[0] = cb * ca * h;
  R[1] = sb * ca * h;
  R[2] = cb * sa * h;
  R[6] = -cb * l;
  R[7] = -sb * l;
  R[8] = ca * h;
}

int MAT_SFC_STEP1(const char* componentName, int dimension, MatPropRecord* record, int* is3D, MatSynthFlags* flags) {
  flags->cont = 1;
  flags->nonConstant = 0;
  flags->anyElastic = 0;
  std::string name = MatTrimName(componentName);
  if (name.rfind("m:", 0) == 0) name.erase(0, 2);
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  if (name.empty()) {
    (void)MatPost(28004421, 4, {"unidirectional"});
    return 1;
  }
  int id = 0, category = 0, linearity = 0, dir = 0, type = 0, hasValues = 0;
  int st = DbGetMaterialIdByName(name.c_str(), &id);
  // The second query runs only if the first succeeded, so a material missing in either one ends in
  // the same message.
  if (st == 0) st = DbFGetMaterialFull(id, 0, nullptr, &category, &linearity, &dir, 0, nullptr, &type, &hasValues);
  if (st == DB_STS_MATERIAL_NOT_FOUND) {
    (void)MatPost(28004419, 4, {name.c_str()});
    return 1;
  }
  if (st) {
    (void)MatPost(st, 4);
    return 1;
  }
  *is3D = (dir == 4 || dir == 5) ? 0 : 1;
  // The spatial sampler reads the 3D stiffness, which a 2D component does not supply.
  if (dimension == 2 && !*is3D) {
    (void)MatPost(28003064, 4);
    return 1;
  }
  MatModelFlags models;
  int fd = 0;
  const int method = category == MAT_CATEGORY_COMPOSITE ? type : 0;
  if (MAT_GET_PROP_RECORD(id, name.c_str(), dir, method, hasValues, &models, &flags->cont, &fd, record)) return 1;
  flags->nonConstant = fd;
  flags->anyElastic = models.noneElastic ? 0 : 1;
  // A 3D elastic component that is not a Halpin-Tsai composite with geometry 2 or 4 gets a
  // message, but the synthesis goes on.
  if (flags->anyElastic && *is3D) {
    const long geometry = std::lround(record->word(37));
    if (method != MAT_METHOD_HALPIN_TSAI || (geometry != 2 && geometry != 4))
      (void)MatPost(28004433, 7, {name.c_str()});
  }
  return 0;
}

int MAT_SFC_STEP2(float theta1, float sigma1, int n, const MatPropRecord& record, const MatSynthFlags& flags,
                  float values[120]) {
  return matSfcInPlane(theta1, sigma1, n, record, flags, true, values);
}

int MAT_SFC_STEP4(float theta1, float sigma1, int n, const MatPropRecord& record, const MatSynthFlags& flags,
                  float values[120]) {
  return matSfcInPlane(theta1, sigma1, n, record, flags, false, values);
}

int MAT_SFC_STEP3(float theta1, float theta2, float sigma1, float sigma2, float rho, int n, const MatPropRecord& record,
                  const MatSynthFlags& flags, float values[120]) {
  MatSfcSums s;
  matSfcPrepare(record, true, 2.0f, &s, values);
  if (!flags.anyElastic) return 0;
  float B[9];
  MAT_SFC_BASE_ROTATION(theta1, theta2, B);
  // The correlation must lie strictly between -1 and 1. Beyond that range the root is NaN, the
  // weights follow, and matSfcFinish refuses the result.
  const double root = std::sqrt(1.0 - static_cast<double>(rho) * rho);
  int failed = 0;
  {
    const MatSfcProgressRun progress(n);
    int state = -1;
    for (int i = 1; i <= n; ++i) {
      if (!UTL_CONTINUE_CHECK()) return 1;
      progress.sample(i);
      float r[2];
      MAT_RANDOM(&state, 2, r);
      const double t1 = (2.0 * r[0] - 1.0) * 3.0 * sigma1, t2 = (2.0 * r[1] - 1.0) * 3.0 * sigma2;
      const double u = t1 / sigma1, v = t2 / sigma2;
      // The weight is the density of two correlated normal deviations. For u = v = 1 the exponent
      // is -1 with rho = 0 but -0.667 with rho = 0.5, so deviations that agree with the
      // correlation count for more.
      const double w = std::exp(-(u * u + v * v - 2.0 * rho * u * v) / (2.0 * (1.0 - rho * rho))) /
                       (6.2831855 * sigma1 * sigma2 * root);
      float Rs[9], R[9];
      MAT_SFC_SAMPLE_ROTATION(static_cast<float>(t1), static_cast<float>(t2), Rs);
      // R is B times Rs: the sample deviates from the first axis, and B then turns it to the mean
      // direction. The reverse order would apply the deviations in the wrong axes.
      for (int a = 1; a <= 3; ++a)
        for (int c = 1; c <= 3; ++c) {
          double sum = 0.0;
          for (int k = 1; k <= 3; ++k) sum += static_cast<double>(MatAt(B, 3, a, k)) * MatAt(Rs, 3, k, c);
          MatAt(R, 3, a, c) = static_cast<float>(sum);
        }
      matSfcAccumulate(&s, w, R, 0.0f);
    }
  }
  if (matSfcFinish(&s, values, &failed)) return 1;
  matSfcFailure(flags, failed, values);
  return 0;
}

int MatSfcSynthCompositeProps(int compositeId, int method, int componentId, int dimension, int n, float theta1,
                              float sigma1, float theta2, float sigma2, float rho, float values[120]) {
  (void)compositeId;
  if (method != MAT_METHOD_SHORT_FIBRE) return 1;
  // The buffer starts zeroed and the lookup status is not used; a name that stays empty is refused
  // by MAT_SFC_STEP1.
  char name[32] = {};
  (void)DbGetMaterialNameById(componentId, name);
  auto* record = static_cast<MatPropRecord*>(MEM_ALLOC(kMatSfcAppl, sizeof(MatPropRecord)));
  if (!record) return MAT_STS_NO_MEMORY;
  MatSynthFlags flags;
  int is3D = 1;
  int result = MAT_SFC_STEP1(name, dimension, record, &is3D, &flags);
  if (result == 0) {
    // A 2D component can arrive here only if dimension is not 2, since the first step has already
    // refused that pairing.
    if (!is3D) {
      result = MAT_SFC_STEP4(theta1, sigma1, n, *record, flags, values);
    } else if (dimension == 1) {
      result = MAT_SFC_STEP2(theta1, sigma1, n, *record, flags, values);
    } else if (dimension == 2) {
      result = MAT_SFC_STEP3(theta1, theta2, sigma1, sigma2, rho, n, *record, flags, values);
    } else {
      std::fputs("MatSfcSynthCompositeProps: Unsupported unimat dimension\n", stdout);
      std::fflush(stdout);
      result = 1;
    }
  }
  MEM_FREE(kMatSfcAppl, record);
  return result ? 1 : 0;
}
