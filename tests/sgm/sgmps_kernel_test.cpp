// The geometry layer's modeller session and kernel-call wrappers on a
// received cylinder of radius 5 and height 10.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmps.h"
#include "sgm/sgmsurface.h"

namespace {

constexpr double kPi = 3.141592653589793238462643;

class SgmPsKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SgmPsStartModeller(), 0);
    int n = 0;
    int* parts = nullptr;
    const std::string key = std::string(KRV_TEST_DATA_DIR) + "/sgm/cylinder.xmt_txt";
    ASSERT_EQ(PK_PART_receive(key.c_str(), &n, &parts), 0);
    ASSERT_EQ(n, 1);
    body_ = parts[0];
    PK_MEMORY_free(parts);
    int list = 0, ifail = -1;
    const int cls = SK_CLASS_EDGE;
    IDCOEN(&body_, &cls, &list, &ifail);
    double len = 0;
    OUTLEN(&list, &len, &ifail);
    edges_.resize(static_cast<std::size_t>(len));
    const int start = 1, count = static_cast<int>(edges_.size());
    GTTGLI(&list, &start, &count, edges_.data(), &ifail);
    DELIST(&list, &ifail);
    ASSERT_EQ(edges_.size(), 3u);  // two circles and the seam
  }
  void TearDown() override {
    EXPECT_EQ(SgmPsStopModeller(), 0);
    EXPECT_EQ(SgmPsKernelStarted(), 0);
    EXPECT_EQ(SgmPsHasRollbackMark(), 0);
  }
  int body_ = 0;
  std::vector<int> edges_;
};

TEST_F(SgmPsKernel, StartSetsTheInterfaceParameters) {
  EXPECT_EQ(SgmPsKernelStarted(), 1);
  EXPECT_EQ(SkInterfaceParameter(2), 0);
  EXPECT_EQ(SkInterfaceParameter(6), 2);
}

TEST_F(SgmPsKernel, EdgeWrappersAnswerForCirclesAndTheSeam) {
  int circles = 0;
  for (int edge : edges_) {
    int curve = 0, n = 0, v[2] = {0, 0};
    ASSERT_EQ(SgmPsEdgeCurve(edge, &curve), 0);
    char closed = 9;
    ASSERT_EQ(SgmPsEntityGeomFlag(edge, &closed), 0);
    double length = 0, iv[2];
    ASSERT_EQ(SgmPsEntityLength(edge, &length), 0);
    ASSERT_EQ(SgmPsCurveInterval(curve, iv), 0);
    ASSERT_EQ(SgmPsEdgeVertices(edge, &n, v), 0);
    EXPECT_EQ(n, 2);
    int nf = 0, nfin = 0;
    int* faces = nullptr;
    int* fins = nullptr;
    ASSERT_EQ(SgmPsEdgeFaces(edge, &nf, &faces), 0);
    ASSERT_EQ(SgmPsEdgeFins(edge, &nfin, &fins), 0);
    PK_MEMORY_free(faces);
    PK_MEMORY_free(fins);
    EXPECT_EQ(nfin, 2);
    if (closed) {
      ++circles;
      EXPECT_NEAR(length, 10 * kPi, 1e-9);
      EXPECT_NEAR(iv[0], 0.0, 1e-12);
      EXPECT_NEAR(iv[1], 2 * kPi, 1e-12);
      EXPECT_EQ(v[0], v[1]);
      EXPECT_EQ(nf, 2);  // the disc and the lateral face
    } else {
      EXPECT_NEAR(length, 10.0, 1e-9);
      EXPECT_NE(v[0], v[1]);
      EXPECT_EQ(nf, 1);  // both fins of the seam lie on the lateral face
    }
    int fin = 0, ne = 0;
    int* cedges = nullptr;
    EXPECT_EQ(SgmPsCurveFin(curve, &fin), 0);
    EXPECT_GT(fin, 0);
    ASSERT_EQ(SgmPsCurveEdges(curve, &ne, &cedges), 0);
    ASSERT_EQ(ne, 1);
    EXPECT_EQ(cedges[0], edge);
    PK_MEMORY_free(cedges);
  }
  EXPECT_EQ(circles, 2);
  int fin = 7, n = 4;
  int* none = reinterpret_cast<int*>(&fin);
  EXPECT_EQ(SgmPsCurveFin(999999, &fin), -1);
  EXPECT_EQ(fin, 0);
  EXPECT_EQ(SgmPsCurveEdges(999999, &n, &none), -1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(none, nullptr);
  double length = 0;
  EXPECT_EQ(SgmPsEntityLength(999999, &length), SK_ERR_BAD_TAG);
}

TEST_F(SgmPsKernel, ClampKeepsParametersInsideTheIntervalAndCachesIt) {
  int curve = 0;
  char closed = 0;
  for (int edge : edges_) {
    ASSERT_EQ(SgmPsEntityGeomFlag(edge, &closed), 0);
    if (closed) {
      ASSERT_EQ(SgmPsEdgeCurve(edge, &curve), 0);
      break;
    }
  }
  struct Case {
    double in, out;
    int flag;
  };
  const Case cases[] = {{-1.0, 0.0, 1}, {7.0, 2 * kPi, -1}, {1.0, 1.0, 5}, {0.0, 0.0, 5}};
  for (const Case& c : cases) {
    double t = c.in;
    int flag = 5;
    ASSERT_EQ(SgmPsClampToCurveInterval(curve, &t, &flag), 0);
    EXPECT_NEAR(t, c.out, 1e-12) << c.in;
    EXPECT_EQ(flag, c.flag) << c.in;
  }
  double iv[2];
  EXPECT_EQ(SgmPsCachedCurveInterval(curve, iv), 1);
  EXPECT_NEAR(iv[1], 2 * kPi, 1e-12);
  EXPECT_EQ(SgmPsCachedCurveInterval(curve + 1, iv), 0);
  SgmPsClearIntervalCache();
  EXPECT_EQ(SgmPsCachedCurveInterval(curve, iv), 0);
  double t = 0.5;
  int flag = 0;
  EXPECT_NE(SgmPsClampToCurveInterval(999999, &t, &flag), 0);
  EXPECT_EQ(t, 0.5);
}

TEST_F(SgmPsKernel, MassOfTheBody) {
  double mass = 0;
  ASSERT_EQ(SgmPsMassProperty(body_, &mass), 0);
  EXPECT_NEAR(mass, 250 * kPi, 250 * kPi * 1e-9);
  // An edge's mass is its length: a circle of radius 5 or the seam of 10.
  ASSERT_EQ(SgmPsMassProperty(edges_[0], &mass), 0);
  EXPECT_TRUE(std::fabs(mass - 10 * kPi) < 1e-9 || std::fabs(mass - 10) < 1e-9) << mass;
  int list = 0, ifail = 0;
  const int type = SK_LIST_INT;
  CRLIST(&type, &list, &ifail);
  EXPECT_EQ(SgmPsMassProperty(list, &mass), SK_ERR_WRONG_CLASS);
  DELIST(&list, &ifail);
}

TEST_F(SgmPsKernel, RollbackMarkUndoesWhatFollowedIt) {
  EXPECT_EQ(SgmPsHasRollbackMark(), 0);
  EXPECT_EQ(SgmPsRollbackToMark(), 0);  // no mark: nothing to do
  ASSERT_EQ(SgmPsSetRollbackMark(), 0);
  ASSERT_EQ(SgmPsSetRollbackMark(), 0);  // replaces the mark
  EXPECT_EQ(SgmPsHasRollbackMark(), 1);
  const double xyz[3] = {1, 2, 3};
  int point = 0, cls = 0;
  ASSERT_EQ(PK_POINT_create(xyz, &point), 0);
  ASSERT_EQ(SgmPsRollbackToMark(), 0);
  EXPECT_EQ(SgmPsHasRollbackMark(), 0);
  EXPECT_EQ(PK_ENTITY_ask_class(point, &cls), SK_ERR_BAD_TAG);
  EXPECT_EQ(PK_ENTITY_ask_class(body_, &cls), 0);  // received before the mark
  EXPECT_EQ(SgmPsClearLastError(42), 42);
  int last = -1;
  PK_ERROR_ask_last(&last);
  EXPECT_EQ(last, 0);
}

TEST_F(SgmPsKernel, RollbackMarkKeepsItsDeltaInTheStore) {
  EXPECT_EQ(SkDeltaCallbacksRegistered(), 1);
  EXPECT_EQ(SkFrustrumRegistered(), 1);
  ASSERT_EQ(SgmPsSetRollbackMark(), 0);
  // The kernel's delta for the mark is key 1 of the store, closed: it opens
  // for reading, and the kernel reads it back itself on roll-back.
  EXPECT_EQ(SgmPsDeltaDelete(2), 565);
  EXPECT_EQ(SgmPsDeltaOpenForRead(1), 0);
  char first[4];
  EXPECT_EQ(SgmPsDeltaRead(1, 4, first), 0);
  EXPECT_EQ(SgmPsDeltaClose(1), 0);
  const double xyz[3] = {1, 2, 3};
  int point = 0, cls = 0;
  ASSERT_EQ(PK_POINT_create(xyz, &point), 0);
  ASSERT_EQ(SgmPsRollbackToMark(), 0);
  EXPECT_EQ(PK_ENTITY_ask_class(point, &cls), SK_ERR_BAD_TAG);
  // The mark's deletion deleted its delta.
  EXPECT_EQ(SgmPsDeltaOpenForRead(1), 565);
}

TEST(SgmPsDelta, StoreKeepsBytesInChunksAndChecksKeysAndStates) {
  ASSERT_EQ(SgmPsDeltaTable(1), 1);
  EXPECT_EQ(SgmPsDeltaTable(1), 0);  // exists
  std::vector<char> bytes(2500);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  int key = 0;
  ASSERT_EQ(SgmPsDeltaOpenForWrite(42, &key), 0);
  EXPECT_EQ(key, 1);
  EXPECT_EQ(SgmPsDeltaOpenForRead(key), 565);  // open
  EXPECT_EQ(SgmPsDeltaWrite(key, 1000, bytes.data()), 0);
  EXPECT_EQ(SgmPsDeltaWrite(key, 1500, bytes.data() + 1000), 0);  // across two chunk ends
  EXPECT_EQ(SgmPsDeltaRead(key, 10, nullptr), 565);               // not reading
  EXPECT_EQ(SgmPsDeltaDelete(key), 565);                          // open
  EXPECT_EQ(SgmPsDeltaClose(key), 0);
  EXPECT_EQ(SgmPsDeltaClose(key), 565);  // closed
  ASSERT_EQ(SgmPsDeltaOpenForRead(key), 0);
  EXPECT_EQ(SgmPsDeltaWrite(key, 1, bytes.data()), 565);  // reading
  std::vector<char> got(2500);
  EXPECT_EQ(SgmPsDeltaRead(key, 1020, got.data()), 0);
  EXPECT_EQ(SgmPsDeltaRead(key, 10, nullptr), 0);  // skipped
  EXPECT_EQ(SgmPsDeltaRead(key, 1470, got.data() + 1030), 0);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 1020, bytes.begin()));
  EXPECT_TRUE(std::equal(got.begin() + 1030, got.end(), bytes.begin() + 1030));
  // Reads run to the end of the third and last chunk (its used count is not
  // consulted); a read beyond it fails.
  EXPECT_EQ(SgmPsDeltaRead(key, 3 * 1024 - 2500, nullptr), 0);
  EXPECT_EQ(SgmPsDeltaRead(key, 1, nullptr), 1082);
  EXPECT_EQ(SgmPsDeltaClose(key), 0);
  // Reading again starts over.
  ASSERT_EQ(SgmPsDeltaOpenForRead(key), 0);
  char one = 0;
  EXPECT_EQ(SgmPsDeltaRead(key, 1, &one), 0);
  EXPECT_EQ(one, bytes[0]);
  EXPECT_EQ(SgmPsDeltaClose(key), 0);
  // The table grows past its ten slots; a deleted slot is taken again.
  std::vector<int> keys;
  for (int i = 0; i < 12; ++i) {
    int k = 0;
    ASSERT_EQ(SgmPsDeltaOpenForWrite(i, &k), 0);
    ASSERT_EQ(SgmPsDeltaClose(k), 0);
    keys.push_back(k);
  }
  EXPECT_EQ(keys.front(), 2);
  EXPECT_EQ(keys.back(), 13);
  EXPECT_EQ(SgmPsDeltaDelete(5), 0);
  EXPECT_EQ(SgmPsDeltaDelete(5), 565);
  int again = 0;
  ASSERT_EQ(SgmPsDeltaOpenForWrite(99, &again), 0);
  EXPECT_EQ(again, 5);
  EXPECT_EQ(SgmPsDeltaOpenForRead(0), 565);
  EXPECT_EQ(SgmPsDeltaOpenForRead(1000), 565);
  EXPECT_EQ(SgmPsDeltaTable(2), 1);
  EXPECT_EQ(SgmPsDeltaTable(2), 0);
  EXPECT_EQ(SgmPsDeltaOpenForRead(key), 565);  // released with the table
  int none = -1;
  EXPECT_EQ(SgmPsDeltaOpenForWrite(1, &none), 565);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(SgmPsDeltaTable(3), 0);
}

TEST_F(SgmPsKernel, CadFaceParametersClassifyAgainstTheFace) {
  int n = 0;
  int* faces = nullptr;
  ASSERT_EQ(PK_BODY_ask_faces(body_, &n, &faces), 0);
  int disc = 0, side = 0;
  for (int i = 0; i < n; ++i) {
    int surf = 0, cls = 0;
    ASSERT_EQ(PK_FACE_ask_surf(faces[i], &surf), 0);
    ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
    (cls == SK_CLASS_PLANE ? disc : side) = faces[i];
  }
  PK_MEMORY_free(faces);
  ASSERT_NE(disc, 0);
  ASSERT_NE(side, 0);
  // A CAD face blob: 28-word header, the face tag first in its data.
  std::vector<int32_t> blob(31, 0);
  blob[0] = 1010, blob[1] = 31, blob[5] = 28;
  struct Case {
    int face;
    double u, v;
    int result;
  };
  // The disc of radius 5 fills the middle of its parameter box; the box's
  // corners lie 5 sqrt(2) from the centre, outside it. The side face fills
  // its whole box.
  const Case cases[] = {
      {disc, 0.5, 0.5, 0}, {disc, 0.02, 0.02, -1}, {disc, 0.5, 0.0, 1}, {side, 0.5, 0.5, 0}, {side, 0.3, 1.0, 1}};
  for (const Case& c : cases) {
    blob[27] = c.face;
    int result = 9;
    SgmClassifyUvOnSurface(blob.data(), c.u, c.v, &result);
    EXPECT_EQ(result, c.result) << c.face << " " << c.u << " " << c.v;
  }
  int code = 0;
  blob[27] = body_;  // not a face
  EXPECT_NE(SgmPsFaceClassifyPoint(blob.data(), 0.5, 0.5, &code), 0);
  blob[0] = 1001;
  EXPECT_EQ(SgmPsFaceClassifyPoint(blob.data(), 0.5, 0.5, &code), 38000003);
}

}  // namespace
