// Geometry of primitive bodies against closed forms: parameter boxes,
// evaluation with derivatives and normals, closest points, point
// classification, mass properties and facets.
#include <cmath>

#include "tests/platform/solidkernel/solidkernel_fixture.h"

namespace sktest {
namespace {

using KernelGeometry = Session;

// Checks the lateral face against (5 cos u, 5 sin u, v), whose derivatives are known exactly.
TEST_F(KernelGeometry, CylinderSurfaceEvaluatesWithDerivativesAndNormal) {
  const int body = makePart(Shape::Cylinder);
  const int face = faceOfClass(body, SK_CLASS_CYL);
  ASSERT_GT(face, 0);
  int surf = 0;
  ASSERT_EQ(PK_FACE_ask_surf(face, &surf), 0);
  double box[4];
  ASSERT_EQ(PK_FACE_find_uvbox(face, box), 0);
  // The box is ordered u low, v low, u high, v high, so u is in slots 0 and 2. The ranges below
  // are ordered differently: low and high of u, then of v.
  EXPECT_NEAR(box[0], 0.0, 1e-12);
  EXPECT_NEAR(box[2], 2 * kPi, 1e-12);
  EXPECT_NEAR(box[1], 0.0, 1e-12);
  EXPECT_NEAR(box[3], 10.0, 1e-12);
  double ranges[4];
  int periodic[2];
  ASSERT_EQ(PK_SURF_ask_params(surf, ranges, periodic), 0);
  EXPECT_EQ(periodic[0], SK_PERIODICITY_PERIODIC);
  EXPECT_EQ(periodic[1], SK_PERIODICITY_NONE);
  EXPECT_NEAR(ranges[1] - ranges[0], 2 * kPi, 1e-12);
  const double r = 5.0;
  for (double u : {0.0, 0.7, 2.5, 5.9})
    for (double v : {0.0, 3.3, 10.0}) {
      double out[3 * 9], nrm[3];
      ASSERT_EQ(PK_SURF_eval_with_normal(surf, u, v, 2, 2, out, nrm), 0);
      // Finds the i-th derivative in u and j-th in v. The u order varies fastest, with three
      // doubles a slot: (1, 0) starts at 3, (0, 1) at 9 and (2, 2) at 24, the last of the nine
      // slots.
      auto at = [&](int i, int j) { return out + 3 * (j * 3 + i); };
      const double c = std::cos(u), s = std::sin(u);
      const double want[][3] = {{r * c, r * s, v}, {-r * s, r * c, 0}, {-r * c, -r * s, 0}, {0, 0, 1}};
      const int ij[][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}};
      for (int k = 0; k < 4; ++k)
        for (int d = 0; d < 3; ++d) EXPECT_NEAR(at(ij[k][0], ij[k][1])[d], want[k][d], 1e-12) << u << " " << v;
      // The height is linear in v and the circle does not depend on v, so the mixed derivatives
      // and the second one in v vanish.
      for (int d = 0; d < 3; ++d) {
        EXPECT_NEAR(at(1, 1)[d], 0.0, 1e-12);
        EXPECT_NEAR(at(0, 2)[d], 0.0, 1e-12);
        EXPECT_NEAR(at(2, 2)[d], 0.0, 1e-12);
      }
      EXPECT_NEAR(nrm[0], c, 1e-12);
      EXPECT_NEAR(nrm[1], s, 1e-12);
      EXPECT_NEAR(nrm[2], 0.0, 1e-12);
      // The position alone agrees with the first slot.
      double p[3];
      ASSERT_EQ(PK_SURF_eval(surf, u, v, 0, 0, p), 0);
      EXPECT_NEAR(p[0], r * c, 1e-12);
    }
  // Order 2 is accepted above and order 4 is refused. The five vectors that order 4 in u would
  // need fit in this array, so room is not the reason.
  double tooMany[3 * 25];
  EXPECT_EQ(PK_SURF_eval(surf, 0, 0, 4, 0, tooMany), SK_ERR_BAD_ARGUMENT);
}

TEST_F(KernelGeometry, ClosestPointsAndParametersOnFacesAndCurves) {
  const int body = makePart(Shape::Cylinder);
  const int face = faceOfClass(body, SK_CLASS_CYL);
  int surf = 0, ifail = -1, list = 0;
  PK_FACE_ask_surf(face, &surf);
  // (10, 0, 5) lies 5 outside the lateral face at u = 0, v = 5.
  const double p[3] = {10, 0, 5};
  double uv[2], closest[3], dist = 0;
  ASSERT_EQ(PK_SURF_parameterise_vector(surf, p, uv), 0);
  EXPECT_NEAR(uv[0], 0.0, 1e-9);
  EXPECT_NEAR(uv[1], 5.0, 1e-9);
  ASSERT_EQ(PK_TOPOL_range_vector(face, p, &dist, closest), 0);
  EXPECT_NEAR(dist, 5.0, 1e-9);
  EXPECT_NEAR(closest[0], 5.0, 1e-9);
  EXPECT_NEAR(closest[2], 5.0, 1e-9);
  // Above the top, the nearest point of the lateral face is on its top rim.
  const double above[3] = {0, 10, 13};
  ASSERT_EQ(PK_TOPOL_range_vector(face, above, &dist, closest), 0);
  // The gap is 10 - 5 = 5 across and 13 - 10 = 3 up, so the distance is sqrt(34), about 5.83. The
  // unbounded cylinder would give 5, so this shows that the face's limits count.
  EXPECT_NEAR(dist, std::hypot(5.0, 3.0), 1e-9);
  EXPECT_NEAR(closest[1], 5.0, 1e-9);
  EXPECT_NEAR(closest[2], 10.0, 1e-9);
  // CLPTFA takes the point as a real list and gives the face parameters.
  const int realList = SK_LIST_REAL, start = 1, three = 3, noHints = 0;
  CRLIST(&realList, &list, &ifail);
  ASSERT_EQ(ifail, 0);
  // Seen from the axis this point lies along -y, so the closest point is (0, -5, 2). Its angle is
  // expected as 1.5 pi, within the face's box from 0 to 2 pi, and not as -pi / 2.
  const double q[3] = {0, -8, 2};
  PTRLLI(&list, &start, &three, q, &ifail);
  CLPTFA(&list, &face, &noHints, nullptr, nullptr, closest, uv, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_NEAR(closest[1], -5.0, 1e-9);
  EXPECT_NEAR(uv[0], 1.5 * kPi, 1e-9);
  EXPECT_NEAR(uv[1], 2.0, 1e-9);
  DELIST(&list, &ifail);
  // The circle at the bottom: parameter of a point, interval, evaluation.
  for (int e : connected(body, SK_CLASS_EDGE)) {
    int curve = 0, sense = 0, cls = 0;
    double iv[2];
    char closed = 0;
    const int option = 1;
    OUGEEF(&e, &option, &curve, iv, &sense, &closed, &ifail);
    ASSERT_EQ(ifail, 0);
    PK_ENTITY_ask_class(curve, &cls);
    // The seam is a straight edge and is passed over. Both rims go through the checks below, since
    // they have the same radius.
    if (cls != SK_CLASS_CIRCLE) continue;
    EXPECT_EQ(closed, 1);
    double civ[2];
    ASSERT_EQ(PK_CURVE_ask_interval(curve, civ), 0);
    EXPECT_NEAR(civ[1] - civ[0], 2 * kPi, 1e-12);
    double len = 0;
    OUTLEN(&e, &len, &ifail);
    EXPECT_NEAR(len, 10 * kPi, 1e-9);
    // Room for the position, the first and the second derivative, three doubles each, as asked for
    // with two.
    double d[9];
    const double t = 1.0;
    const int two = 2;
    ENPOPC(&curve, &t, &two, d, &ifail);
    ASSERT_EQ(ifail, 0);
    EXPECT_NEAR(std::hypot(d[0], d[1]), 5.0, 1e-12);
    EXPECT_NEAR(std::hypot(d[3], d[4]), 5.0, 1e-12);  // speed r
    EXPECT_NEAR(std::hypot(d[6], d[7]), 5.0, 1e-12);  // centripetal r
    double tp = 0;
    // The position is read from the first three doubles of d, so the parameter 1.0 evaluated above
    // must come back.
    ASSERT_EQ(PK_CURVE_ask_param(curve, d, &tp), 0);
    EXPECT_NEAR(tp, 1.0, 1e-9);
    int different = 1;
    ASSERT_EQ(PK_CURVE_ask_parm_different(curve, &different), 0);
    EXPECT_EQ(different, 0);
    double pk = 0;
    ASSERT_EQ(PK_CURVE_convert_parm_to_pk(curve, 2.5, &pk), 0);
    EXPECT_EQ(pk, 2.5);
  }
}

TEST_F(KernelGeometry, PointsCoincideWithinTheirTolerance) {
  // b is 5e-9 away from a and c is 1e-6 away. Expecting a match for b and none for c puts the
  // tolerance between these two distances.
  const double a[3] = {1, 2, 3}, b[3] = {1, 2, 3 + 5e-9}, c[3] = {1, 2, 3 + 1e-6};
  int pa = 0, pb = 0, pc = 0, same = -1;
  ASSERT_EQ(PK_POINT_create(a, &pa), 0);
  ASSERT_EQ(PK_POINT_create(b, &pb), 0);
  ASSERT_EQ(PK_POINT_create(c, &pc), 0);
  ASSERT_EQ(PK_GEOM_is_coincident(pa, pb, &same), 0);
  EXPECT_EQ(same, 1);
  ASSERT_EQ(PK_GEOM_is_coincident(pa, pc, &same), 0);
  EXPECT_EQ(same, 0);
  int part = -1, ifail = -1;
  ASSERT_EQ(PK_POINT_ask_part(pa, &part), 0);
  EXPECT_EQ(part, 0);  // a free point
  double xyz[3];
  OUTPOI(&pc, xyz, &ifail);
  // Compared exactly: the coordinate must come back unrounded, even where it differs from 3 by
  // just 1e-6.
  EXPECT_EQ(xyz[2], 3 + 1e-6);
  const int body = makePart(Shape::Block);
  EXPECT_EQ(PK_GEOM_is_coincident(pa, body, &same), SK_ERR_WRONG_CLASS);
}

TEST_F(KernelGeometry, PointsClassifyInsideOutsideAndOnTheHoleOfAFace) {
  const int body = makePart(Shape::BlockMinusCylinder);
  const int top = faceOfClass(body, SK_CLASS_PLANE, 10.0);
  ASSERT_GT(top, 0);
  int surf = 0;
  PK_FACE_ask_surf(top, &surf);
  struct Case {
    double xyz[3];
    int token;
  };
  // The hole has radius 3 about (10, 10). So (10, 10) is in the hole and outside the face, (13,
  // 10) is on the rim, and (10, 14), at distance 4, is on the material. (25, 5) lies beyond the
  // outer edge x = 20 and (20, 5) on it.
  const Case cases[] = {{{2, 2, 10}, SK_PIF_INSIDE},        {{10, 10, 10}, SK_PIF_OUTSIDE},
                        {{13, 10, 10}, SK_PIF_ON_BOUNDARY}, {{25, 5, 10}, SK_PIF_OUTSIDE},
                        {{20, 5, 10}, SK_PIF_ON_BOUNDARY},  {{10, 14, 10}, SK_PIF_INSIDE}};
  for (const Case& c : cases) {
    double uv[2];
    // ENPIFA is given surface parameters, not a position in space, so the point is converted
    // first.
    ASSERT_EQ(PK_SURF_parameterise_vector(surf, c.xyz, uv), 0);
    int token = 0, ifail = -1;
    const int one = 1;
    ENPIFA(&top, &one, uv, &token, &ifail);
    ASSERT_EQ(ifail, 0);
    EXPECT_EQ(token, c.token) << c.xyz[0] << " " << c.xyz[1];
  }
}

// Expected values for one body. There is no separate mass, because without a density attribute the
// mass is expected to equal the volume.
struct Mass {
  Shape shape;
  const char* name;
  double volume, cog[3], inertia[3];  // principal moments about the centre, x y z
  double area;
};

// Radius and height of the cylinder that the fixture builds; the two places must change together.
const double kR = 5, kH = 10;
// For the block of 10 by 20 by 30 the moment about x is V (20^2 + 30^2) / 12 = 6000 * 1300 / 12 =
// 650000. In the tube's row 21 is 5^2 - 2^2, 29 is 5^2 + 2^2, 7 is 5 + 2 and 16 is the height
// squared.
const Mass kMass[] = {
    {Shape::Block, "block", 6000, {5, 10, 15}, {6000 * 1300 / 12.0, 6000 * 1000 / 12.0, 6000 * 500 / 12.0}, 2200},
    {Shape::Cylinder,
     "cylinder",
     kPi* kR* kR* kH,
     {0, 0, 5},
     {kPi * kR * kR * kH * (3 * kR * kR + kH * kH) / 12, kPi* kR* kR* kH*(3 * kR * kR + kH * kH) / 12,
      kPi* kR* kR* kH* kR* kR / 2},
     2 * kPi* kR* kR + 2 * kPi* kR* kH},
    // A tube 2 <= r <= 5, 0 <= z <= 4.
    {Shape::RevolvedProfile,
     "revolved profile",
     kPi * 21 * 4,
     {0, 0, 2},
     {kPi * 21 * 4 * (3 * 29 + 16) / 12, kPi * 21 * 4 * (3 * 29 + 16) / 12, kPi * 21 * 4 * 29 / 2},
     2 * kPi * 21 + 2 * kPi * 7 * 4},
};

TEST_F(KernelGeometry, MassPropertiesMatchClosedForms) {
  for (const Mass& m : kMass) {
    SCOPED_TRACE(m.name);
    const int body = makePart(m.shape);
    double amount = 0, mass = 0, cog[3], inertia[9], periphery = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.0, &amount, &mass, cog, inertia, &periphery), 0);
    expectRel(amount, m.volume, 1e-9, "volume");
    expectRel(mass, m.volume, 1e-9, "mass");
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(cog[k], m.cog[k], 1e-9 * 10) << k;
    // The inertia is a 3 by 3 array, so 4 * k picks the diagonal entries 0, 4 and 8.
    for (int k = 0; k < 3; ++k) expectRel(inertia[4 * k], m.inertia[k], 1e-9, "inertia");
    expectRel(periphery, m.area, 1e-9, "area");
    // The faces' areas add up to the body's.
    double total = 0;
    for (int f : faces(body)) {
      double a = 0;
      // For a face the amount is its area, while for the body above it was the volume and the area
      // came as periphery. Results that are not wanted are passed as null.
      ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &f, 0.0, &a, nullptr, nullptr, nullptr, nullptr), 0);
      total += a;
    }
    expectRel(total, m.area, 1e-9, "face areas");
  }
}

TEST_F(KernelGeometry, CutAndFilletedBodiesHaveTheirVolumes) {
  const int cut = makePart(Shape::BlockMinusCylinder);
  const int fillet = makePart(Shape::FilletedBlock);
  double v = 0;
  ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &cut, 0.0, &v, nullptr, nullptr, nullptr, nullptr), 0);
  // The box holds 20 * 20 * 10 = 4000 and the hole takes 90 pi, about 282.74, which leaves about
  // 3717.26.
  expectRel(v, 4000 - kPi * 9 * 10, 1e-9, "block minus cylinder");
  // The fillet takes (r^2 - pi r^2 / 4) along the 10 long edge.
  ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &fillet, 0.0, &v, nullptr, nullptr, nullptr, nullptr), 0);
  // With r = 2 the removed section is 4 - pi, about 0.858, so the body keeps about 991.42. The
  // tolerance is wider here than for the cut.
  expectRel(v, 1000 - (4 - kPi) * 10, 1e-6, "filleted block");
  // MASSPR gives the same in its five lists.
  int lists[5], ifail = -1;
  const int one = 1;
  const double acc = 0;
  MASSPR(&one, &cut, &acc, lists, &ifail);
  ASSERT_EQ(ifail, 0);
  double amount = 0, c[3];
  const int start = 1, three = 3;
  GTRLLI(&lists[1], &start, &one, &amount, &ifail);
  expectRel(amount, 4000 - kPi * 9 * 10, 1e-9, "MASSPR mass");
  GTRLLI(&lists[2], &start, &three, c, &ifail);
  EXPECT_NEAR(c[0], 10, 1e-9);
  EXPECT_NEAR(c[2], 5, 1e-9);
  for (int l : lists) DELIST(&l, &ifail);
  EXPECT_EQ(ifail, 0);
  // The list was deleted in the loop above, so its tag must now be refused.
  GTRLLI(&lists[1], &start, &one, &amount, &ifail);
  EXPECT_EQ(ifail, SK_ERR_BAD_TAG);
}

struct Facets {
  double area = 0;
  int triangles = 0, against = 0;
};

// Called for one triangle at a time, with its three corners in p. The cross product of two sides
// is twice the area long, hence the factor 0.5. A triangle without area gives a product of 0 and
// is counted as against.
int collect(void* data, int, const double p[9], const double n[9]) {
  Facets& f = *static_cast<Facets*>(data);
  const double a[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]}, b[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  f.area += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  ++f.triangles;
  // The winding agrees with the vertex normals (the face's outward side).
  if (c[0] * n[0] + c[1] * n[1] + c[2] * n[2] <= 0) ++f.against;
  return 0;
}

TEST_F(KernelGeometry, FacetsCoverTheFacesOnTheirOutwardSide) {
  const int body = makePart(Shape::Cylinder);
  for (int f : faces(body)) {
    Facets got;
    ASSERT_EQ(PK_TOPOL_render_facet(1, &f, 0.01, 0.1, collect, &got), 0);
    double area = 0;
    PK_TOPOL_eval_mass_props(1, &f, 0.0, &area, nullptr, nullptr, nullptr, nullptr);
    EXPECT_GT(got.triangles, 0);
    EXPECT_EQ(got.against, 0);
    // Flat triangles between points of a round wall or rim cover slightly less than the true area,
    // so one per cent is allowed.
    EXPECT_NEAR(got.area, area, 0.01 * area);
  }
  // collect would write through the null data pointer, so the body's class has to be refused
  // before a triangle is delivered.
  EXPECT_EQ(PK_TOPOL_render_facet(1, &body, 0.01, 0.1, collect, nullptr), SK_ERR_WRONG_CLASS);
}

}  // namespace
}  // namespace sktest
