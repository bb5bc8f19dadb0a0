// The face parameter box of the CAD link's kernel routines, and the
// evaluators' derivative table it fills.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <cmath>

#include "geom/eval/geopsderiv.h"
#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"
#include "solidtools/pstools/pskernel.h"

namespace {

constexpr double kPi = 3.141592653589793238462643;

class PsKernelBox : public ::testing::Test {
 protected:
  void SetUp() override {
    const int journal = 0, len = 6;
    int ifail = -1;
    STAMOD(&journal, "KORVIN", &len, &ifail);
    ASSERT_EQ(ifail, 0);
  }
  void TearDown() override {
    SgmPsSetDerivHooks({});
    int ifail = -1;
    STOMOD(&ifail);
  }
  static int firstFace(const TopoDS_Shape& shape) {
    int body = 0, n = 0, *faces = nullptr;
    EXPECT_EQ(sk::registerBody(shape, &body), 0);
    EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
    const int face = n > 0 ? faces[0] : 0;
    PK_MEMORY_free(faces);
    return face;
  }
};

TEST_F(PsKernelBox, SphereFaceBoxStaysWithinThePoles) {
  const int face = firstFace(BRepPrimAPI_MakeSphere(2.0).Shape());
  double ub[2], vb[2];
  ASSERT_EQ(PsFaceGetUvBox(face, ub, vb), 0);
  EXPECT_NEAR(ub[0], 0.0, 1e-12);
  EXPECT_NEAR(ub[1], 2 * kPi, 1e-9);
  EXPECT_GE(vb[0], -kPi / 2);
  EXPECT_LE(vb[1], kPi / 2);
  EXPECT_NEAR(vb[1] - vb[0], kPi, 1e-9);
}

TEST_F(PsKernelBox, UnknownFaceKeepsTheUnitBox) {
  double ub[2] = {5, 5}, vb[2] = {5, 5};
  EXPECT_NE(PsFaceGetUvBox(987654, ub, vb), 0);
  EXPECT_EQ(ub[0], 0.0);
  EXPECT_EQ(ub[1], 1.0);
  EXPECT_EQ(vb[0], 0.0);
  EXPECT_EQ(vb[1], 1.0);
  // The failure is returned with the kernel's last error cleared.
  int last = -1;
  ASSERT_EQ(PK_ERROR_ask_last(&last), 0);
  EXPECT_EQ(last, 0);
}

// With the table filled, derivatives use the face's own box: u = 5 on the
// sphere is not clamped to the unit square.
TEST_F(PsKernelBox, RegistrationGivesTheDerivativesTheFaceBox) {
  const int face = firstFace(BRepPrimAPI_MakeSphere(2.0).Shape());
  PsRegisterEvalHooks();
  SgmPsSurfDeriv d;
  d.Init();
  double out[21] = {};
  ASSERT_EQ(d.Evaluate(face, 5.0, 0.25, 1, out), 0);
  EXPECT_NEAR(out[0], 2.0 * std::cos(0.25) * std::cos(5.0), 1e-12);
  EXPECT_NEAR(out[1], 2.0 * std::cos(0.25) * std::sin(5.0), 1e-12);
  EXPECT_NEAR(d.uMax, 2 * kPi, 1e-9);
}

}  // namespace
