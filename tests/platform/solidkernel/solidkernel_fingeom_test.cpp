// The older interface's geometry of a fin: its edge's curve and interval,
// and a sense that makes the fins' curves run head to tail round every loop.
#include <cmath>

#include "tests/platform/solidkernel/solidkernel_fixture.h"

namespace sktest {
namespace {

using KernelFinGeometry = Session;

// The point of the curve at the fin's start (sense 1: the interval's low
// end; sense 0: its high end) and at its end.
void finEnds(int fin, double start[3], double end[3]) {
  int curve = 0, sense = -1, ifail = -1;
  double iv[2];
  const int option = 0;
  OUGEEF(&fin, &option, &curve, iv, &sense, nullptr, &ifail);
  ASSERT_EQ(ifail, 0);
  int positive = -1;
  ASSERT_EQ(PK_FIN_is_positive(fin, &positive), 0);
  EXPECT_EQ(sense, positive);
  int edgeCurve = 0, edgeSense = -1;
  double eiv[2];
  int edge = finEdge(fin);
  OUGEEF(&edge, &option, &edgeCurve, eiv, &edgeSense, nullptr, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(curve, edgeCurve);
  EXPECT_EQ(iv[0], eiv[0]);
  EXPECT_EQ(iv[1], eiv[1]);
  EXPECT_EQ(edgeSense, 1);
  const int none = 0;
  double a[3], b[3];
  ENPOPC(&curve, &iv[0], &none, a, &ifail);
  ASSERT_EQ(ifail, 0);
  ENPOPC(&curve, &iv[1], &none, b, &ifail);
  ASSERT_EQ(ifail, 0);
  for (int c = 0; c < 3; ++c) {
    start[c] = sense ? a[c] : b[c];
    end[c] = sense ? b[c] : a[c];
  }
}

TEST_F(KernelFinGeometry, FinsChainHeadToTailRoundEveryLoop) {
  for (Shape shape : {Shape::Block, Shape::BlockMinusCylinder, Shape::FilletedBlock, Shape::RevolvedProfile}) {
    const int body = makePart(shape);
    int reversed = 0;
    for (int face : faces(body))
      for (int loop : loops(face)) {
        const std::vector<int> fs = fins(loop);
        ASSERT_FALSE(fs.empty());
        for (std::size_t i = 0; i < fs.size(); ++i) {
          double s0[3], e0[3], s1[3], e1[3];
          finEnds(fs[i], s0, e0);
          finEnds(fs[(i + 1) % fs.size()], s1, e1);
          EXPECT_LT(std::hypot(e0[0] - s1[0], e0[1] - s1[1], e0[2] - s1[2]), 1e-7)
              << "fin " << fs[i] << " of loop " << loop;
          int positive = 1;
          PK_FIN_is_positive(fs[i], &positive);
          reversed += positive ? 0 : 1;
        }
      }
    EXPECT_GT(reversed, 0) << "every edge of a closed body has a fin against it";
  }
}

TEST_F(KernelFinGeometry, OtherEntitiesAreRefused) {
  const int body = makePart(Shape::Block);
  int curve = 0, sense = 0, ifail = 0;
  double iv[2];
  const int option = 0;
  const int face = faces(body).front();
  OUGEEF(&face, &option, &curve, iv, &sense, nullptr, &ifail);
  EXPECT_EQ(ifail, SK_ERR_WRONG_CLASS);
}

}  // namespace
}  // namespace sktest
