// Curves held by the solid modeller evaluated through the curve dispatcher,
// against the closed forms of a cylinder's edges and Open CASCADE's curves
// of the same edges; and kernel curve lengths.
#include "solidtools/pstools/psevalcurve.h"

#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geocurve.h"
#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmps.h"
#include "solidtools/pstools/pskernel.h"

namespace psevalcurve_test {
namespace {

constexpr double kPi = 3.141592653589793238462643;
constexpr double kRadius = 2.0, kHeight = 3.0;

// Copies the float's bit pattern into an integer word, because the blob carries its reals inside
// int32 storage. A plain cast would turn 0.5 into 0.
int32_t word(float f) {
  int32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

// A form-112 blob without placement naming the kernel tag.
std::vector<int32_t> cadBlob(int tag, float start, float end, int reversed) {
  // One word more than the header, so that the kernel tag can follow it. All words not set below
  // stay zero.
  std::vector<int32_t> blob(SGM_CURVE_HEADER_LENGTH + 1, 0);
  blob[0] = SGM_CURVE_FORM_MODELLER;
  blob[1] = static_cast<int32_t>(blob.size());
  blob[4] = reversed;
  blob[5] = SGM_CURVE_HEADER_LENGTH;
  // The trim is held in single precision, so an end such as 2 pi is rounded on the way in and the
  // expectations have to allow for it.
  blob[18] = word(start), blob[19] = word(end);
  blob[21] = tag;
  return blob;
}

// Starts a modeller session for each test, registers one cylinder and picks out its top circle and
// seam, both as edge tags and as curve tags. The tests build blobs from these tags, and the
// session ends in TearDown.
class PsEvalCurve : public ::testing::Test {
 protected:
  void SetUp() override {
    const int journal = 0, len = 6;
    // Starts at -1 so that a call that never writes its status cannot pass for success.
    int ifail = -1;
    STAMOD(&journal, "KORVIN", &len, &ifail);
    ASSERT_EQ(ifail, 0);
    // Cleared here and again in TearDown, so no interval cached under a tag of one session is read
    // in another.
    SgmPsClearIntervalCache();
    PsRegisterEvalHooks();
    shape = BRepPrimAPI_MakeCylinder(kRadius, kHeight).Shape();
    ASSERT_EQ(sk::registerBody(shape, &body), 0);
    int n = 0, *faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
    // Neighbouring faces share edges, so an edge can be met more than once; it then just
    // overwrites the same members.
    for (int i = 0; i < n; ++i) {
      int m = 0, *edges = nullptr;
      ASSERT_EQ(PK_FACE_ask_edges(faces[i], &m, &edges), 0);
      for (int k = 0; k < m; ++k) {
        int curve = 0, sense = 0, ifail2 = 0, cls = 0;
        double iv[2];
        const int option = 0;
        OUGEEF(&edges[k], &option, &curve, iv, &sense, nullptr, &ifail2);
        ASSERT_EQ(ifail2, 0);
        ASSERT_EQ(PK_ENTITY_ask_class(curve, &cls), 0);
        double box[6];
        ENBXEN(&edges[k], box, &ifail2);
        ASSERT_EQ(ifail2, 0);
        // box[5] is the edge's highest z. Both rims are circles, but the bottom one lies at z = 0
        // and the top one at z = 3, so the threshold 1.5 keeps only the top.
        if (cls == SK_CLASS_CIRCLE && box[5] > kHeight / 2) topEdge = edges[k], topCircle = curve;
        // The seam is the cylinder's only straight edge, so its class alone identifies it.
        if (cls == SK_CLASS_LINE) seamEdge = edges[k], seamLine = curve;
      }
      PK_MEMORY_free(edges);
    }
    face = faces[0];
    PK_MEMORY_free(faces);
    ASSERT_NE(topCircle, 0);
    ASSERT_NE(seamLine, 0);
  }
  void TearDown() override {
    // Puts an empty hook set back, so the dispatcher does not call into the kernel after this
    // session has stopped.
    GeomEvalSetRefHooks({});
    SgmPsClearIntervalCache();
    int ifail = -1;
    STOMOD(&ifail);
  }
  TopoDS_Shape shape;
  int body = 0, face = 0, topEdge = 0, topCircle = 0, seamEdge = 0, seamLine = 0;
};

// Closed forms: the top circle (r cos T, r sin T, h) and the seam line
// (r, 0, T); value and derivatives 1 and 2 at T.
void circleAt(double T, double out[9]) {
  const double c = std::cos(T), s = std::sin(T);
  const double v[9] = {kRadius * c, kRadius * s, kHeight, -kRadius * s, kRadius * c, 0, -kRadius * c, -kRadius * s, 0};
  std::memcpy(out, v, sizeof v);
}
void lineAt(double T, double out[9]) {
  // The seam runs at unit speed from z = 0, so T is the height itself, the first derivative is (0,
  // 0, 1) and the second vanishes.
  const double v[9] = {kRadius, 0, T, 0, 0, 1, 0, 0, 0};
  std::memcpy(out, v, sizeof v);
}

// Open CASCADE's own curve of the body's edge that passes through p.
Handle(Geom_Curve) occtCurveThrough(const TopoDS_Shape& shape, bool circle) {
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) {
    double f = 0, l = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), f, l);
    if (c.IsNull()) continue;
    // The start point tells the two rims apart, since both have a range of 2 pi; the seam is known
    // by its range of 3.
    const gp_Pnt p = c->Value(f);
    if (circle && std::fabs(l - f - 2 * kPi) < 1e-9 && std::fabs(p.Z() - kHeight) < 1e-9) return c;
    if (!circle && std::fabs(l - f - kHeight) < 1e-9) return c;
  }
  return {};
}

void expectNear(double got, double want, const std::string& what) {
  // The tolerance is absolute up to magnitude 1 and relative above it: a wanted value of 4 allows
  // 4e-9.
  EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want))) << what;
}

TEST_F(PsEvalCurve, DispatcherEvaluatesEdgesAndCurvesAgainstClosedFormsAndOcct) {
  struct Case {
    const char* name;
    bool circle, viaEdge;
    float start, end;
    int reversed;
  };
  // The same float that goes into the blob, so the equality tests on c.end below are exact.
  const float twoPiF = static_cast<float>(2 * kPi);
  const Case cases[] = {
      {"full circle", true, false, 0.0f, twoPiF, 0},       {"full circle by edge", true, true, 0.0f, twoPiF, 0},
      {"trimmed circle", true, false, 0.5f, 2.0f, 0},      {"reversed trimmed circle", true, true, 0.5f, 2.0f, 1},
      {"seam line", false, false, 0.0f, 3.0f, 0},          {"reversed seam line by edge", false, true, 0.0f, 3.0f, 1},
      {"trimmed seam line", false, false, 0.75f, 2.5f, 0},
  };
  for (const Case& c : cases) {
    const int tag = c.circle ? (c.viaEdge ? topEdge : topCircle) : (c.viaEdge ? seamEdge : seamLine);
    const std::vector<int32_t> blob = cadBlob(tag, c.start, c.end, c.reversed);
    Handle(Geom_Curve) occt = occtCurveThrough(shape, c.circle);
    ASSERT_FALSE(occt.IsNull()) << c.name;
    // A full-range trim word stands for the exact interval end.
    const double hi = c.circle ? 2 * kPi : kHeight;
    const double s = c.end == twoPiF ? 0.0 : static_cast<double>(c.start);
    const double e = c.end == twoPiF ? hi : static_cast<double>(c.end);
    // The derivative factor comes from the trim words, not from s and e. For the full circle the
    // float span differs from 2 pi by about 1.7e-7, which the 1e-9 tolerance would notice.
    // Reversal makes it negative: 0.5 - 2.0 = -1.5.
    const double scale = c.reversed ? double(c.start) - double(c.end) : double(c.end) - double(c.start);
    for (int i = 0; i <= 8; ++i) {
      const double u = i / 8.0;
      // Reversed curves start at the trim's end: with trim 0.5 to 2.0, u = 0.25 gives T = 2.0 -
      // 0.375 = 1.625.
      const double T = c.reversed ? e + u * (s - e) : s + u * (e - s);
      double want[9];
      (c.circle ? circleAt : lineAt)(T, want);
      gp_Pnt p;
      gp_Vec d1, d2;
      occt->D2(T, p, d1, d2);
      const double ref[9] = {p.X(), p.Y(), p.Z(), d1.X(), d1.Y(), d1.Z(), d2.X(), d2.Y(), d2.Z()};
      double r[12] = {};
      int st = -1;
      CrvevlDbl(blob.data(), u, 2, r, &st);
      ASSERT_EQ(st, 0) << c.name << " u=" << u;
      for (int k = 0; k < 9; ++k) {
        // Chain rule from T to u: points are unscaled, first derivatives take the factor once and
        // second derivatives twice. With -1.5 the tangent flips and the second derivative grows by
        // 2.25.
        const double chain = k < 3 ? 1.0 : (k < 6 ? scale : scale * scale);
        const std::string what = std::string(c.name) + " u=" + std::to_string(u) + " k=" + std::to_string(k);
        expectNear(r[k], want[k] * chain, what + " closed form");
        expectNear(r[k], ref[k] * chain, what + " occt");
      }
    }
  }
}

TEST_F(PsEvalCurve, ParameterBeyondTheTrimStaysInsideTheInterval) {
  // Trim 0.75 to 2.5 on the seam edge (interval 0 to 3): u = 5 maps to 9.5,
  // kept at 3; reversed, u = 5 maps to -6, kept at 0.
  for (int reversed : {0, 1}) {
    const std::vector<int32_t> blob = cadBlob(seamEdge, 0.75f, 2.5f, reversed);
    double r[12] = {};
    int st = -1;
    CrvevlDbl(blob.data(), 5.0, 0, r, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(r[0], kRadius, 1e-12);
    // The limit is the edge's own interval, not the trim: forward evaluation stops at 3, past the
    // trim end of 2.5.
    EXPECT_NEAR(r[2], reversed ? 0.0 : kHeight, 1e-12);
  }
}

TEST_F(PsEvalCurve, EqualTrimWordsEvaluateAtThatValue) {
  const std::vector<int32_t> blob = cadBlob(seamLine, 1.1f, 1.1f, 0);
  for (double u : {0.0, 0.5, 1.0}) {
    double r[12] = {};
    int st = -1;
    CrvevlDbl(blob.data(), u, 0, r, &st);
    ASSERT_EQ(st, 0);
    // With a zero span u has no effect. The comparison is exact, against the float 1.1 widened to
    // double rather than the double 1.1.
    EXPECT_EQ(r[2], static_cast<double>(1.1f));
  }
}

TEST_F(PsEvalCurve, TagThatIsNoCurveReportsAndGivesOne) {
  // Two live entities of the wrong class and a number that was never obtained from the kernel.
  for (int tag : {face, body, 987654}) {
    const std::vector<int32_t> blob = cadBlob(tag, 0.0f, 1.0f, 0);
    double r[12] = {};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(SgmPsEvalCadCurve(blob.data() + 21, 0.5, blob.data(), 1, 0.5, r), 1) << tag;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Parasolid tag, " + std::to_string(tag) +
                       ", from Korvin curve id, -1, is not valid.\n"
                       "Curve evaluator is failing on this curve and the return values are bad.\n"
                       "This failure will likely be ignored and processing will continue.\n");
    // Through the dispatcher the same failure must arrive as status 1.
    int st = -1;
    CrvevlDbl(blob.data(), 0.5, 1, r, &st);
    EXPECT_EQ(st, 1);
  }
}

TEST_F(PsEvalCurve, CurveLengthPassesTheKernelsAnswerOn) {
  // The lengths of the curves' edges: the circle's 2 pi r and the seam's
  // height.
  double length = -5.0;
  // The value -5 set beforehand shows that the call really writes its result.
  EXPECT_EQ(PsCurveLength(topCircle, &length), 0);
  EXPECT_NEAR(length, 2 * kPi * kRadius, 1e-9);
  length = -5.0;
  // This entry takes the tag by address.
  EXPECT_EQ(PsCurveLengthEntry(&seamLine, &length), 0);
  EXPECT_NEAR(length, kHeight, 1e-9);
  length = -5.0;
  // Something that is no curve has no edges.
  EXPECT_EQ(PsCurveLength(face, &length), -1);
  // On failure the caller's length is left untouched.
  EXPECT_EQ(length, -5.0);
}

}  // namespace
}  // namespace psevalcurve_test
