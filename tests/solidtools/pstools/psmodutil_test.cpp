// Modelling utilities over stored solids and surfaces linked to kernel
// bodies: volumes of a block with a hole against its closed form, scaled
// by the stored placement and with the density attribute repaired; face
// areas of a cylinder against theirs; placements, tags, blob copies and
// the solid two surfaces share.
#include "solidtools/pstools/psmodutil.h"

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/solidkernel/skimpl.h"
#include "sgm/sgmdbread.h"
#include "solidtools/pstools/psxformcheck.h"
#include "tests/solidtools/pstools/pscadsolid.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/app.h"

namespace psmodutil_test {
namespace {

constexpr double kPi = 3.141592653589793238462643;
using pscadtest::fw;

float rw(const int32_t* blob, int i) {
  float f;
  std::memcpy(&f, blob + i, sizeof f);
  return f;
}

TEST(GeFirstCommonValue, SmallestSharedValue) {
  std::vector<int> a = {5, 3, 9}, b = {9, 3};
  int value = -1;
  EXPECT_EQ(GeFirstCommonValue(3, a.data(), 2, b.data(), &value), 0);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(a, (std::vector<int>{3, 5, 9}));
  EXPECT_EQ(b, (std::vector<int>{3, 9}));
  int x = 4, y = 4, z = 5;
  EXPECT_EQ(GeFirstCommonValue(1, &x, 1, &y, &value), 0);
  EXPECT_EQ(value, 4);
  value = -1;
  EXPECT_EQ(GeFirstCommonValue(1, &x, 1, &z, &value), 1);
  EXPECT_EQ(value, -1);
  std::vector<int> c = {8, 1, 7, 2}, d = {6, 5, 4};
  EXPECT_EQ(GeFirstCommonValue(4, c.data(), 3, d.data(), &value), 1);
  EXPECT_EQ(GeFirstCommonValue(0, c.data(), 3, d.data(), &value), 1);
}

class GeModUtil : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    const int journal = 0, len = 6;
    int ifail = -1;
    STAMOD(&journal, "KORVIN", &len, &ifail);
    ASSERT_EQ(ifail, 0);
    model_ = geomtest::makeCadModel("part", pscadtest::kParasolid);
    ASSERT_GT(model_, 0);
    AppSetName("Korvin");
  }
  void TearDown() override {
    int ifail = -1;
    STOMOD(&ifail);
    GeomSession::TearDown();
  }
  // A block 20 x 20 x 10 with a hole of radius 3 through it.
  static int blockWithHole() {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 20, 20, 10).Shape();
    const TopoDS_Shape cyl = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -5), gp_Dir(0, 0, 1)), 3, 20).Shape();
    int body = 0;
    EXPECT_EQ(sk::registerBody(BRepAlgoAPI_Cut(box, cyl).Shape(), &body), 0);
    return body;
  }
  // A stored face blob (form 1010, k extra header words) linked to the
  // face, placed by the matrix; its id.
  int32_t linkedFace(int face, const float* matrix, int k = 0) {
    std::vector<int32_t> blob(static_cast<std::size_t>(32 + k), 0);
    blob[0] = 1010;
    blob[1] = static_cast<int32_t>(blob.size());
    blob[5] = 28 + k;
    blob[26] = fw(-1.0f);
    const int32_t id = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, blob);
    EXPECT_GT(id, 0);
    RecordKey key{0, 0};
    EXPECT_EQ(mDbFindSurface(id, &key), 0);
    int32_t* stored = nullptr;
    EXPECT_EQ(dbAddressForWrite(geomtest::blockKey(key, DB_SURFACE_GEOM_KEY), &stored), 0);
    for (int i = 0; i < 12; ++i) stored[6 + i] = fw(i % 5 == 0 ? 1.0f : 0.0f);
    if (matrix) pscadtest::place(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, key, matrix);
    pscadtest::link(model_, SGM_CAD_KIND_SURFACE, id, face);
    stored[27 + k] = face;
    stored[28 + k] = SgmDbLastCreatedModelTag();
    return id;
  }
  int32_t model_ = 0;
};

TEST_F(GeModUtil, SolidVolumeScaledAndWithItsDensityRepaired) {
  const int body = blockWithHole();
  const double volume = 4000 - kPi * 9 * 10;
  const float twice[12] = {2, 0, 0, 7, 0, 2, 0, -1, 0, 0, 2, 3};
  const int32_t plain = pscadtest::linkedSolid(model_, body);
  const int32_t scaled = pscadtest::linkedSolid(model_, body, twice);
  int attdef = 0, attrib = 0;
  const int types[1] = {SK_FIELD_DOUBLE};
  ASSERT_EQ(PK_ATTDEF_create(SK_DENSITY_ATTDEF, 1, types, &attdef), 0);
  ASSERT_EQ(PK_ATTRIB_create_empty(body, attdef, &attrib), 0);
  struct Case {
    double density, after;
  } cases[] = {{7.85, 7.85}, {-2.0, 1.0}, {0.0, 1.0}, {NAN, 1.0}};
  for (const Case& c : cases) {
    ASSERT_EQ(PK_ATTRIB_set_doubles(attrib, 0, 1, &c.density), 0);
    double v = 0;
    ASSERT_EQ(PsSolidMassProps(plain, &v), 0);
    EXPECT_NEAR(v, volume, 1e-9 * volume);
    int n = 0;
    double* values = nullptr;
    ASSERT_EQ(PK_ATTRIB_ask_doubles(attrib, 0, &n, &values), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(values[0], c.after) << c.density;
    PK_MEMORY_free(values);
    // The kernel's mass weighs the volume by the density left on the body.
    double amount = 0, mass = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.0, &amount, &mass, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(mass, volume * c.after, 1e-9 * volume * c.after);
    ASSERT_EQ(PsSolidMassProps(scaled, &v), 0);
    EXPECT_NEAR(v, 8 * volume, 8e-9 * volume) << "the cube of the scale 2";
  }
  // A solid the solid modeller does not hold has no body to measure.
  RecordKey key{0, 0};
  const int32_t stranger = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 5, 2001, {}, &key);
  double v = -1;
  EXPECT_EQ(PsSolidMassProps(stranger, &v), GE_STS_MASS_PROPS);
  EXPECT_EQ(v, -1);
  int cad = -1, tag = -1;
  EXPECT_EQ(GeSolidBodyTag(stranger, &cad, &tag), 0);
  EXPECT_EQ(cad, 0);
  EXPECT_EQ(tag, 0);
  EXPECT_EQ(GeSolidBodyTag(scaled, &cad, &tag), 0);
  EXPECT_EQ(cad, 1);
  EXPECT_EQ(tag, body);
}

TEST_F(GeModUtil, FaceAreasOfACylinderScaledAndCached) {
  int body = 0;
  ASSERT_EQ(sk::registerBody(BRepPrimAPI_MakeCylinder(2.0, 3.0).Shape(), &body), 0);
  int n = 0, *faces = nullptr;
  ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
  const std::vector<int> all(faces, faces + n);
  PK_MEMORY_free(faces);
  const float thrice[12] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0};
  double total = 0, totalScaled = 0;
  for (int face : all) {
    int surf = 0, cls = 0;
    ASSERT_EQ(PK_FACE_ask_surf(face, &surf), 0);
    ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
    const double want = cls == SK_CLASS_CYL ? 2 * kPi * 2 * 3 : kPi * 4;
    double area = -1;
    EXPECT_EQ(PsFaceArea(0, face, &area), GE_STS_NOT_FOUND) << "no stored surface yet";
    const int32_t surface = linkedFace(face, cls == SK_CLASS_CYL ? thrice : nullptr, cls == SK_CLASS_CYL ? 2 : 0);
    ASSERT_EQ(PsFaceArea(0, face, &area), 0);
    const double scaled = cls == SK_CLASS_CYL ? 9 * want : want;
    EXPECT_NEAR(area, scaled, 1e-9 * scaled);
    total += want, totalScaled += scaled;
    int cad = 0, tag = 0;
    EXPECT_EQ(GeSurfaceFaceTag(surface, &cad, &tag), 0);
    EXPECT_EQ(cad, 1);
    EXPECT_EQ(tag, face);

    // The cached area: computed once and kept in word 26.
    const int32_t* stored = nullptr;
    ASSERT_EQ(SgmUGetSurfaceBlobById(surface, &stored), 0);
    std::vector<int32_t> blob(stored, stored + stored[1]);
    int word = 0;
    EXPECT_EQ(SgmBlobModelTagWord(blob.data(), &word), 0);
    EXPECT_EQ(word, SgmDbLastCreatedModelTag());
    float a = 0;
    int status = -1;
    PsFaceAreaCached(blob.data(), &status, &a);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(a, static_cast<float>(scaled));
    EXPECT_FLOAT_EQ(rw(blob.data(), 26), static_cast<float>(scaled));
    blob[26] = fw(0.0f);
    PsFaceAreaCached(blob.data(), &status, &a);
    EXPECT_EQ(a, 0.0f) << "a cached 0 is the answer";
  }
  EXPECT_NEAR(total, 2 * kPi * 4 + 2 * kPi * 2 * 3, 1e-9);
  EXPECT_GT(totalScaled, total);
}

TEST_F(GeModUtil, PlacementsCopiesAndCommonSolids) {
  const float moved[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  RecordKey sk{0, 0};
  const int32_t solid = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 1, 2001, {11, 12, 13}, &sk);
  pscadtest::place(DB_REL_SOLID, DB_SOLID_GEOM_KEY, sk, moved);
  {
    int32_t* words = nullptr;
    ASSERT_EQ(dbAddressForWrite(geomtest::blockKey(sk, DB_SOLID_GEOM_KEY), &words), 0);
    words[1] = 31;
  }
  float m[16];
  ASSERT_EQ(GeGetEntityMatrix4(solid, 4, m), 0);
  const float want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  EXPECT_EQ(std::vector<float>(m, m + 16), std::vector<float>(want, want + 16));
  RecordKey fk{0, 0};
  const int32_t surface = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 1, 1013, {}, &fk);
  const float zero[12] = {};
  pscadtest::place(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, fk, zero);
  EXPECT_EQ(GeGetEntityMatrix4(surface, 3, m), GE_STS_NO_BODY);
  const float onlyMoved[12] = {0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0};
  pscadtest::place(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, fk, onlyMoved);
  ASSERT_EQ(GeGetEntityMatrix4(surface, 2, m), 0);
  EXPECT_EQ(m[12], 4.0f);
  EXPECT_EQ(GeGetEntityMatrix4(999, 4, m), GE_STS_DB_READ);

  int32_t* copy = nullptr;
  ASSERT_EQ(GeCopySolidBlob(solid, &copy), 0);
  const int32_t* stored = nullptr;
  ASSERT_EQ(SgmUGetSolidBlobById(solid, &stored), 0);
  EXPECT_EQ(std::vector<int32_t>(copy, copy + stored[1]), std::vector<int32_t>(stored, stored + stored[1]));
  EXPECT_EQ(copy[29], 12);
  MEM_FREE(7, copy);
  EXPECT_EQ(GeCopySolidBlob(999, &copy), GE_STS_DB_READ);

  // Surfaces a (solids 9, 4, 6), b (6, 9), c (5), d (none).
  const int32_t a = geomtest::makeSurface(), b = geomtest::makeSurface(), c = geomtest::makeSurface(),
                d = geomtest::makeSurface();
  geomtest::setList(2, a, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {9, 4, 6});
  geomtest::setList(2, b, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {6, 9});
  geomtest::setList(2, c, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {5});
  int common = -1;
  EXPECT_EQ(GeCommonSolidOfSurfaces(a, b, &common), 0);
  EXPECT_EQ(common, 6);
  EXPECT_EQ(GeCommonSolidOfSurfaces(a, c, &common), GE_STS_NO_COMMON_SOLID);
  EXPECT_EQ(GeCommonSolidOfSurfaces(a, d, &common), GE_STS_NO_COMMON_SOLID);
  EXPECT_EQ(GeCommonSolidOfSurfaces(d, a, &common), GE_STS_NO_COMMON_SOLID);
  EXPECT_EQ(common, 6);
}

}  // namespace
}  // namespace psmodutil_test
