// Mass properties of edges (their lengths) and of bodies weighted by their
// density attribute, against closed forms.
#include <cmath>
#include <set>

#include "tests/platform/solidkernel/solidkernel_fixture.h"

namespace sktest {
namespace {

using KernelMassProps = Session;

TEST_F(KernelMassProps, EdgesMeasureTheirLengths) {
  // The cylinder of radius 5 and height 10: two circles and the seam; the
  // block minus the cylinder of radius 3 through its 10 high middle: twelve
  // block edges (four each of 20, 20 and 10), two hole circles and a seam.
  struct Case {
    Shape shape;
    std::multiset<long> lengths;  // in thousandths
  } cases[] = {
      {Shape::Cylinder, {10000, 31416, 31416}},
      {Shape::BlockMinusCylinder,
       {10000, 10000, 10000, 10000, 10000, 18850, 18850, 20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000}},
  };
  for (const Case& c : cases) {
    const int body = makePart(c.shape);
    std::multiset<long> got;
    double total = 0.0;
    const std::vector<int> edges = connected(body, SK_CLASS_EDGE);
    for (int e : edges) {
      double amount = 0, mass = 0;
      ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &e, 0.0, &amount, &mass, nullptr, nullptr, nullptr), 0);
      EXPECT_EQ(amount, mass) << "unit density";
      got.insert(std::lround(amount * 1000));
      total += amount;
    }
    EXPECT_EQ(got, c.lengths);
    double all = 0.0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(static_cast<int>(edges.size()), edges.data(), 0.0, &all, nullptr, nullptr,
                                       nullptr, nullptr),
              0);
    EXPECT_NEAR(all, total, 1e-9 * total);
    // Edges and faces are not measured together.
    const int mixed[2] = {edges[0], faces(body)[0]};
    EXPECT_EQ(PK_TOPOL_eval_mass_props(2, mixed, 0.0, &all, nullptr, nullptr, nullptr, nullptr), SK_ERR_BAD_ARGUMENT);
  }
}

TEST_F(KernelMassProps, BodyMassWeighsTheVolumeByItsDensity) {
  const int body = makePart(Shape::BlockMinusCylinder);
  const double volume = 4000 - kPi * 9 * 10;
  int attdef = 0;
  const int types[1] = {SK_FIELD_DOUBLE};
  ASSERT_EQ(PK_ATTDEF_create(SK_DENSITY_ATTDEF, 1, types, &attdef), 0);
  int attrib = 0;
  ASSERT_EQ(PK_ATTRIB_create_empty(body, attdef, &attrib), 0);
  struct Case {
    double density, factor;
  } cases[] = {{7.85, 7.85}, {0.5, 0.5}, {0.0, 1.0}, {-2.0, 1.0}};
  for (const Case& c : cases) {
    ASSERT_EQ(PK_ATTRIB_set_doubles(attrib, 0, 1, &c.density), 0);
    double amount = 0, mass = 0, cog[3];
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.0, &amount, &mass, cog, nullptr, nullptr), 0);
    expectRel(amount, volume, 1e-9, "volume");
    expectRel(mass, volume * c.factor, 1e-9, "mass");
    EXPECT_NEAR(cog[0], 10, 1e-9);
    EXPECT_NEAR(cog[2], 5, 1e-9);
  }
}

}  // namespace
}  // namespace sktest
