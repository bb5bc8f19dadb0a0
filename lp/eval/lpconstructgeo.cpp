// Constructions of curves, surfaces and solids from pick lists.
#include "lp/eval/lpconstructgeo.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <utility>

#include "fem/femcubicform.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpconstructproto.h"
#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpevalops.h"
#include "lp/eval/lpstore.h"
#include "sgm/sgmbuild.h"
#include "geom/eval/geocurve.h"
#include "geom/math/mathvec.h"
#include "sgm/sgmcurvedist.h"
#include "geom/eval/geosolid.h"
#include "sgm/sgmsurfint.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kConGeoNoConstruction = 14000044;
constexpr int kConGeoSolidEvaluation = 38000452;
constexpr int kConGeoCurveHeader = SGM_CURVE_HEADER_LENGTH;
// Compared in LpSolidOrientationTest with the determinant of three unit vectors, so it is a pure
// number between 0 and 1 and not a distance.
constexpr float kConGeoSolidTolerance = 0.005f;
constexpr float kConGeoFitTolerance = 0.005f;

// A work buffer of the tracked allocator, released on every way out.
struct LpConGeoBuffer {
  int32_t* words = nullptr;
  int count = 0;
  // Call it once per buffer, since it overwrites the pointer without releasing an earlier block.
  // The length is in 4-byte words, and the block is zeroed so that words a builder leaves
  // unwritten read as 0.
  bool take(int n) {
    words = static_cast<int32_t*>(MEM_ALLOC(MEM_APPL_LP, static_cast<unsigned>(n) * 4u));
    if (words) {
      count = n;
      std::memset(words, 0, static_cast<size_t>(n) * 4u);
    }
    return words != nullptr;
  }
  ~LpConGeoBuffer() { MEM_FREE(MEM_APPL_LP, words); }
};

// Words of an argument's native form as its word 1 gives them; 0 when that
// count does not fit what was read.
int lpConGeoBlobWords(const LpConInput& in) {
  // Word 1 counts the whole form, itself included. With 40 words read, a word 1 of 33 gives 33 and
  // the 7 trailing words are ignored, while 41 gives 0. Callers must treat 0 as bad data before
  // using the form.
  if (!in.native || in.nativeWords < 2) return 0;
  const int32_t n = in.native[1];
  return n >= 2 && n <= in.nativeWords ? n : 0;
}

float lpConGeoReal(const int32_t* blob, int word) {
  // Copying the bits avoids reading an int32_t through a float pointer, which the language does
  // not allow.
  float f = 0;
  std::memcpy(&f, blob + word, 4);
  return f;
}

// A curve, surface or solid result holding the blob, then its GeometryType
// and GeometryCompanyOfOrigin items from words 0 and 2.
int lpConGeoResult(LpEvalStore* store, int geometryClass, const int32_t* blob, LpNode** sublist, LpNode** result) {
  if (int st = lpConNewResult(store, geometryClass, sublist, result)) return st;
  // The length comes from the blob's own word 1, so the caller or the shim must have set it before
  // this call.
  if (int st = lpConAppendBlock(store, *sublist, kConAttrNative, blob, blob[1])) return st;
  // A code without keyword text is no error; the item is just left out, and the same goes for the
  // company below.
  if (const char* type = LpKeywordText(blob[0], LP_ROW_GEOMETRY_TYPE))
    if (int st = lpConAppendText(store, *sublist, kConAttrType, type)) return st;
  if (const char* company = LpKeywordText(blob[2], LP_ROW_COMPANY))
    if (int st = lpConAppendText(store, *sublist, kConAttrCompany, company)) return st;
  return 0;
}

// Builds the straight segment between two points as a cubic Bezier curve, writing its native form
// by hand instead of calling a shim.
int lpCon2PointCurve(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{2,
                                  14000069,
                                  14000070,
                                  {lpConEntity(LP_GEO_POINT, 14000071, 14000073, 14000075),
                                   lpConEntity(LP_GEO_POINT, 14000072, 14000074, 14000076)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  // Hermite data of the line per coordinate (ends, then both tangents the
  // chord), converted to the four Bernstein coefficients of the cubic.
  const float* a = in.in[0].reals;
  const float* b = in.in[1].reals;
  float hermite[12], bezier[12];
  for (int c = 0; c < 3; ++c) {
    hermite[4 * c] = a[c];
    hermite[4 * c + 1] = b[c];
    // With the full chord as both tangents the cubic runs at constant speed. For ends 0 and 3 the
    // Hermite row is 0, 3, 3, 3 and the Bernstein values are 0, 1, 2, 3.
    hermite[4 * c + 2] = hermite[4 * c + 3] = b[c] - a[c];
  }
  const int kase = 11, groups = 3;
  int status = 0;
  FEM_SHAPE_BICUBIC_COEFFS(hermite, &kase, &groups, bezier, &status);
  // Words not set below must stay 0, so the initializer matters.
  int32_t blob[kConGeoCurveHeader + 12] = {};
  blob[0] = SGM_CURVE_FORM_BEZIER;
  blob[1] = kConGeoCurveHeader + 12;
  blob[2] = kConCompanyKorvin;
  blob[5] = kConGeoCurveHeader;
  // Ones five words apart are the diagonal of three rows of four in words 6 to 17, the rest of
  // which stay 0.
  blob[6] = blob[11] = blob[16] = lpConWord(1.0f);
  // Words 18 and 19 are the start and end of the parameter interval, here the whole curve;
  // lpCon2PointOnCurve narrows the same two words.
  blob[18] = lpConWord(0.0f);
  blob[19] = lpConWord(1.0f);
  blob[20] = lpConWord(-1.0f);
  // The form data start at word (header length - 1).
  for (int k = 0; k < 12; ++k) blob[kConGeoCurveHeader - 1 + k] = lpConWord(bezier[k]);
  LpNode* s = nullptr;
  if (int st = lpConGeoResult(store, LP_GEO_CURVE, blob, &s, result)) return st;
  return lpConAppendReferenceList(store, s, spec, in, {LP_GEO_POINT});
}

// Trims a curve to the stretch between two points. The shape data are copied unchanged and only
// the parameter interval in the header is narrowed, so this works without knowing the curve form.
int lpCon2PointOnCurve(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{
      3,
      14000359,
      14000358,
      {lpConEntity(LP_GEO_CURVE, 14000360, 14000361, 14000362), lpConEntity(LP_GEO_POINT, 14000363, 14000364, 14000365),
       lpConEntity(LP_GEO_POINT, 14000366, 14000367, 14000368)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  const int words = lpConGeoBlobWords(in.in[0]);
  // Words 18 to 20 are read or written below, so a form shorter than 21 words is refused as bad
  // curve data.
  if (words < 21) return spec.args[0].data;
  float u1 = -1.0f, u2 = -1.0f, near[3];
  // Only the parameter is used; the nearest position is discarded. A picked point therefore need
  // not lie exactly on the curve.
  SGM_NEAREST_POINT_ON_CURVE(in.in[1].reals, in.in[0].native, &u1, near);
  SGM_NEAREST_POINT_ON_CURVE(in.in[2].reals, in.in[0].native, &u2, near);
  // Ordering the parameters makes the result independent of the order of the two points and keeps
  // the direction of the original curve.
  if (u2 < u1) std::swap(u1, u2);
  LpConGeoBuffer copy;
  if (!copy.take(words)) return LP_STS_NO_MEMORY;
  std::memcpy(copy.words, in.in[0].native, static_cast<size_t>(words) * 4u);
  // Both old limits are read before either is overwritten, because each new limit depends on both.
  // The parameters count as fractions of the current interval, which may itself be a trimmed one:
  // with limits 0.2 and 0.6, fractions 0.25 and 0.75 give 0.3 and 0.5.
  const float s = lpConGeoReal(copy.words, 18), e = lpConGeoReal(copy.words, 19);
  copy.words[18] = lpConWord(s + (e - s) * u1);
  copy.words[19] = lpConWord(s + (e - s) * u2);
  // Set to the same value as in lpCon2PointCurve, so the argument's own word 20 is not carried
  // over to the changed interval.
  copy.words[20] = lpConWord(-1.0f);
  LpNode* node = nullptr;
  if (int st = lpConGeoResult(store, LP_GEO_CURVE, copy.words, &node, result)) return st;
  return lpConAppendReferenceList(store, node, spec, in, {LP_GEO_POINT, LP_GEO_CURVE});
}

// The two native forms one after the other in one buffer; the argument's
// data status when a form's length word does not fit it.
int lpConGeoJoin(const LpConSpec& spec, const LpConInputs& in, LpConGeoBuffer* joined) {
  const int n1 = lpConGeoBlobWords(in.in[0]);
  if (n1 == 0) return spec.args[0].data;
  const int n2 = lpConGeoBlobWords(in.in[1]);
  if (n2 == 0) return spec.args[1].data;
  if (!joined->take(n1 + n2)) return LP_STS_NO_MEMORY;
  std::memcpy(joined->words, in.in[0].native, static_cast<size_t>(n1) * 4u);
  // Since n1 is the first form's own word 1, the second form starts exactly where the first says
  // it ends. Trailing words of the arguments are not copied, which keeps that true.
  std::memcpy(joined->words + n1, in.in[1].native, static_cast<size_t>(n2) * 4u);
  return 0;
}

// Intersects two surfaces. The shim takes the two forms separately, so unlike the other two-entity
// builders this one does not join them first.
int lpCon2SurfaceCurve(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{2,
                                  14000099,
                                  14000100,
                                  {lpConEntity(LP_GEO_SURFACE, 14000101, 14000103, 14000105),
                                   lpConEntity(LP_GEO_SURFACE, 14000102, 14000104, 14000106)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  const int n1 = lpConGeoBlobWords(in.in[0]);
  if (n1 == 0) return spec.args[0].data;
  const int n2 = lpConGeoBlobWords(in.in[1]);
  if (n2 == 0) return spec.args[1].data;
  // Twice the larger native form.
  LpConGeoBuffer output;
  // Forms of 80 and 120 words give room for 240.
  if (!output.take(2 * std::max(n1, n2))) return LP_STS_NO_MEMORY;
  // Starting status at 1 makes a shim that never sets it count as failed. The builders below do
  // the same.
  int count = 0, status = 1;
  IntersectCurvesByFitShim(in.in[0].native, in.in[1].native, kConGeoFitTolerance, kConGeoFitTolerance,
                           kConCompanyKorvin, output.count, &count, output.words, &status);
  if (status != 0) return 14000257;
  // The shim succeeded but found nothing, which gets a status of its own, apart from a failed
  // intersection.
  if (count <= 0) return 14000258;
  LpNode* s = nullptr;
  // One curve is stored, the form at the front of the output, whatever the count is.
  if (int st = lpConGeoResult(store, LP_GEO_CURVE, output.words, &s, result)) return st;
  return lpConAppendReferenceList(store, s, spec, in, {LP_GEO_SURFACE});
}

int lpCon2CurveSurface(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{2,
                                  14000089,
                                  14000090,
                                  {lpConEntity(LP_GEO_CURVE, 14000091, 14000093, 14000095),
                                   lpConEntity(LP_GEO_CURVE, 14000092, 14000094, 14000096)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  LpConGeoBuffer input, output;
  if (int st = lpConGeoJoin(spec, in, &input)) return st;
  // Twice the input's bytes and 1200 more.
  if (!output.take(2 * input.count + 300)) return LP_STS_NO_MEMORY;
  int status = 1;
  SURFACE_FROM_CURVES_SHIM(2, input.words, input.count, kConCompanyKorvin, output.words, output.count, &status);
  if (status != 0) return 14000312;
  LpNode* s = nullptr;
  if (int st = lpConGeoResult(store, LP_GEO_SURFACE, output.words, &s, result)) return st;
  return lpConAppendReferenceList(store, s, spec, in, {LP_GEO_CURVE});
}

// Builds a solid between two surfaces in the same way as lpCon2CurveSurface, then corrects its
// orientation word before the form is stored.
int lpCon2SurfaceSolid(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{2,
                                  14000109,
                                  14000110,
                                  {lpConEntity(LP_GEO_SURFACE, 14000111, 14000113, 14000115),
                                   lpConEntity(LP_GEO_SURFACE, 14000112, 14000114, 14000116)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  LpConGeoBuffer input, output;
  if (int st = lpConGeoJoin(spec, in, &input)) return st;
  if (!output.take(2 * input.count + 300)) return LP_STS_NO_MEMORY;
  int status = 1;
  SOLID_FROM_SURFACES_SHIM(2, input.words, input.count, kConCompanyKorvin, output.words, output.count, &status);
  if (status != 0) return 14000313;
  int inverted = 0;
  // The flip needs a definite answer: if the test fails or cannot decide, the solid is kept as
  // built. Word 4 is toggled only when it holds 0 or 1, and any other value is left alone.
  if (LpSolidOrientationTest(output.words, kConGeoSolidTolerance, &inverted) == 0 && inverted == 1 &&
      (output.words[4] == 0 || output.words[4] == 1))
    output.words[4] = 1 - output.words[4];
  LpNode* s = nullptr;
  if (int st = lpConGeoResult(store, LP_GEO_SOLID, output.words, &s, result)) return st;
  return lpConAppendReferenceList(store, s, spec, in, {LP_GEO_SURFACE});
}

}  // namespace

// Tells the handedness of a solid's parametrization from the sign of the triple product of its
// three first derivatives. Returns 0 with *flag 1 for left-handed or 0 for right-handed, 1 when
// undecided, and 38000452 when an evaluation fails. *flag is written only when 0 is returned, so
// callers must check the status first.
int LpSolidOrientationTest(const int32_t* solid, float threshold, int* flag) {
  static constexpr double kSamples[3][3] = {
      {1.0 / 3, 1.0 / 3, 1.0 / 3}, {2.0 / 3, 1.0 / 3, 1.0 / 3}, {2.0 / 3, 2.0 / 3, 1.0 / 3}};
  double determinant = 0.0;
  for (const auto& at : kSamples) {
    double r[SGM_SOLID_RESULT_DOUBLES] = {};
    int status = 0;
    SolevlDbl(solid, at[0], at[1], at[2], 1, r, &status);
    if (status != 0) return kConGeoSolidEvaluation;
    float d[3][3];
    bool unit = true;
    for (int k = 0; k < 3; ++k) {
      // The three derivative vectors are taken from r[3] to r[11]; the first three values are
      // skipped.
      for (int c = 0; c < 3; ++c) d[k][c] = static_cast<float>(r[3 + 3 * k + c]);
      if (MathVecNormalize(d[k]) != 0) unit = false;
    }
    // A derivative that cannot be normalized has no usable direction, so this sample is passed
    // over and the determinant of an earlier one stands.
    if (!unit) continue;
    // Unit vectors make the value independent of the solid's size: perpendicular right-handed
    // directions give 1, and swapping two of them gives -1.
    determinant = (static_cast<double>(d[0][1]) * d[1][2] - static_cast<double>(d[0][2]) * d[1][1]) * d[2][0] +
                  (static_cast<double>(d[0][2]) * d[1][0] - static_cast<double>(d[0][0]) * d[1][2]) * d[2][1] +
                  (static_cast<double>(d[0][0]) * d[1][1] - static_cast<double>(d[0][1]) * d[1][0]) * d[2][2];
    // The first clear sample decides. If none reaches the threshold, the last usable one does:
    // with 0.005, determinants 0.001, 0.002 and -0.003 end in -0.003 and set the flag to 1.
    if (std::fabs(determinant) >= threshold) break;
  }
  if (determinant <= -1e-6) {
    *flag = 1;
    return 0;
  }
  if (determinant >= 1e-6) {
    *flag = 0;
    return 0;
  }
  // Reached when the determinant is practically zero, or still 0.0 because all three samples were
  // passed over.
  return 1;
}

// Each builder gathers and checks its arguments, makes the native form, stores it through
// lpConGeoResult and last appends the references to its arguments. An append can fail after the
// result list was begun, so go by the returned status and not by *result.
int LpConstructGeometry(LpEvalStore* store, int construction, LpNode* arguments, LpNode** result) {
  switch (construction) {
    case 1:
      return lpCon2PointCurve(store, arguments, result);
    case 3:
      return lpCon2CurveSurface(store, arguments, result);
    case 4:
      return lpCon2SurfaceCurve(store, arguments, result);
    case 5:
      return lpCon2SurfaceSolid(store, arguments, result);
    case 17:
      return lpCon2PointOnCurve(store, arguments, result);
    default:
      return kConGeoNoConstruction;
  }
}
