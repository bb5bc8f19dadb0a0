// A surface whose edges change with its geometry: the degenerate-face check
// decides its cached area, and a CAD face is marked in its flag word.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomrec.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmtopo.h"
#include "sgm/sgmwrite.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"

namespace sgmmodifysurfacetest {

constexpr float kTol = 0.005f;

float areaOf(int surface) {
  const int32_t* blob = nullptr;
  EXPECT_EQ(DbGetSurfaceBlob(surface, &blob), 0);
  float a = -99;
  std::memcpy(&a, blob + 26, 4);
  return a;
}

class SgmModifySurface : public geomtest::GeomSession {
 protected:
  static int writeSurface(std::vector<int32_t> blob) { return sgmtest::writtenSurface(std::move(blob), kTol); }
  // A line of the length, each one at a height of its own.
  int writeCurve(float length) {
    const float y = 9.0f + static_cast<float>(curves_++);
    const float a[3] = {0, y, 0}, b[3] = {length, y, 0};
    return sgmtest::writtenCurve(sgmtest::lineBlob(a, b), kTol);
  }
  int curves_ = 0;
};

TEST_F(SgmModifySurface, NewGeometryWithNewEdgesTakesItsAreaUnlessTheFaceIsDegenerate) {
  const int surface = writeSurface(sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 3));
  EXPECT_NEAR(areaOf(surface), 6.0f, 1e-4);
  int loops[4], edges[4], senses[4];
  ASSERT_EQ(SgmDbGetGFaceEdgeIds(surface, 0, 4, loops, edges, senses), 0);

  // Edges of real length: the area of the new plane, 4 x 5.
  std::vector<int32_t> bigger = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 4, 5);
  ASSERT_EQ(
      SgmDbModifySurface(SGM_MODIFY_BLOB | SGM_MODIFY_TOPOLOGY, surface, 0, bigger.data(), 4, edges, loops, senses), 0);
  EXPECT_NEAR(areaOf(surface), 20.0f, 1e-3);

  // Edges all shorter than the tolerance: a degenerate face of area 0.
  int tiny[4];
  for (int& c : tiny) c = writeCurve(0.001f);
  std::vector<int32_t> again = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 4, 5);
  ASSERT_EQ(SgmDbModifySurface(SGM_MODIFY_BLOB | SGM_MODIFY_TOPOLOGY, surface, 0, again.data(), 4, tiny, loops, senses),
            0);
  EXPECT_EQ(areaOf(surface), 0.0f);
  int l2[4], e2[4], s2[4];
  ASSERT_EQ(SgmDbGetGFaceEdgeIds(surface, 0, 4, l2, e2, s2), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(e2[i], tiny[i]);

  // An edge that does not exist: the lookup's status, nothing changed.
  const int missing[4] = {tiny[0], tiny[1], tiny[2], 99999};
  std::vector<int32_t> third = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 1, 1);
  EXPECT_NE(
      SgmDbModifySurface(SGM_MODIFY_BLOB | SGM_MODIFY_TOPOLOGY, surface, 0, third.data(), 4, missing, loops, senses),
      0);
  ASSERT_EQ(SgmDbGetGFaceEdgeIds(surface, 0, 4, l2, e2, s2), 0);
  EXPECT_EQ(e2[3], tiny[3]);
}

TEST_F(SgmModifySurface, ACadFaceWithNewEdgesIsMarkedInItsFlagWord) {
  struct Case {
    int32_t flags, wantFlags, wantLength;
  };
  // A 31-word face blob: D[2] is word 29, word 30 beyond it.
  const Case cases[] = {{0, 4, 31}, {1, 5, 31}, {2, 4, 30}, {6, 4, 30}};
  for (const Case& c : cases) {
    std::vector<int32_t> face(31, 0);
    face[0] = 1010, face[1] = 31, face[5] = 28, face[29] = c.flags;
    const int surface = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, face);
    ASSERT_GT(surface, 0);
    const int curve = writeCurve(1.0f);
    const int edges[1] = {curve}, loops[1] = {1}, senses[1] = {0};
    ASSERT_EQ(SgmDbModifySurfaceRecord(SGM_MODIFY_TOPOLOGY, surface, 0, nullptr, 1, edges, loops, senses), 0);
    const int32_t* stored = nullptr;
    ASSERT_EQ(DbGetSurfaceBlob(surface, &stored), 0);
    EXPECT_EQ(stored[29], c.wantFlags) << "flags " << c.flags;
    EXPECT_EQ(stored[1], c.wantLength) << "flags " << c.flags;
  }
  // A plane with new edges only keeps its blob as it was.
  const int plane = writeSurface(sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 3));
  const int32_t* before = nullptr;
  ASSERT_EQ(DbGetSurfaceBlob(plane, &before), 0);
  const std::vector<int32_t> copy(before, before + before[1]);
  const int curve = writeCurve(1.0f);
  const int edges[1] = {curve}, loops[1] = {1}, senses[1] = {0};
  ASSERT_EQ(SgmDbModifySurfaceRecord(SGM_MODIFY_TOPOLOGY, plane, 0, nullptr, 1, edges, loops, senses), 0);
  const int32_t* after = nullptr;
  ASSERT_EQ(DbGetSurfaceBlob(plane, &after), 0);
  EXPECT_EQ(std::vector<int32_t>(after, after + after[1]), copy);
}

// A stored CAD face whose header length puts its flag word past its length word, or whose length word
// runs past its block, is damage when its edges change: the blob is left as it was.
TEST_F(SgmModifySurface, ADamagedStoredCadFaceIsReportedAndLeftAlone) {
  for (int seed : {1, 2, 3, 4, 5}) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::vector<int32_t> face(31, 0);
    face[0] = 1010, face[1] = 31, face[5] = 28;
    const int surface = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, face);
    ASSERT_GT(surface, 0);
    RecordKey record{0, 0};
    ASSERT_EQ(mDbFindSurface(surface, &record), 0);
    const RecordKey blobKey = geomtest::blockKey(record, DB_SURFACE_GEOM_KEY);
    char* block = nullptr;
    int32_t bytes = 0;
    ASSERT_EQ(dbBlockSpan(blobKey, 124, 0, &block, &bytes), 0);
    const int curve = writeCurve(1.0f);
    const int edges[1] = {curve}, loops[1] = {1}, senses[1] = {0};
    // (word, damaged value): the header length 28 + k puts the flag word at 29 + k, past 31 words.
    const std::pair<int, int32_t> damage[] = {{5, 31 + static_cast<int32_t>(rng() % 1000u)},
                                              {5, INT32_MAX - static_cast<int32_t>(rng() % 100u)},
                                              {1, bytes / 4 + 1 + static_cast<int32_t>(rng() % 1000u)},
                                              {1, -1 - static_cast<int32_t>(rng() % 1000u)}};
    for (const auto& [word, value] : damage) {
      geomtest::setWord(blobKey, word * 4, value);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const int st = SgmDbModifySurfaceRecord(SGM_MODIFY_TOPOLOGY, surface, 0, nullptr, 1, edges, loops, senses);
      const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      EXPECT_EQ(st, DB_STS_HEAP_DAMAGED) << "word " << word << " = " << value << ", seed " << seed;
      EXPECT_NE(out.find("is damaged: record address (" + std::to_string(blobKey.page) + ", "), std::string::npos)
          << out;
      geomtest::setWord(blobKey, word * 4, face[static_cast<std::size_t>(word)]);
      EXPECT_EQ(geomtest::recordWord(blobKey, 29 * 4), 0) << "word " << word << " = " << value;
    }
    ASSERT_EQ(SgmDbModifySurfaceRecord(SGM_MODIFY_TOPOLOGY, surface, 0, nullptr, 1, edges, loops, senses), 0);
    EXPECT_EQ(geomtest::recordWord(blobKey, 29 * 4), 4);
    EXPECT_EQ(geomtest::recordWord(blobKey, 4), 31);
  }
}

// Shared geometry kept in its storage: a new blob of the stored length is copied over it, one of
// another length only gives its orientation word. A stored length word at or below the header, or
// past its block, is damage: the status after a message naming the database, nothing written.
TEST_F(SgmModifySurface, SharedSurfaceTakesNewGeometryInPlaceUnlessItsLengthIsDamaged) {
  // A plane at z = 1 and a curve referring to it.
  std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 3);
  plane[17] = geomtest::word(1.0f);
  const int surface = writeSurface(plane);
  ASSERT_GT(surface, 0);
  const int curve = writeCurve(1.0f);
  ASSERT_EQ(mDbAddEntityAssoc(1, curve, 2, surface), 0);
  ASSERT_EQ(SgmUDbBreakAssociations(3, surface), SGM_STS_SHARED_GEOMETRY);
  RecordKey record{0, 0};
  ASSERT_EQ(mDbFindSurface(surface, &record), 0);
  const RecordKey blobKey = geomtest::blockKey(record, DB_SURFACE_GEOM_KEY);
  char* block = nullptr;
  int32_t bytes = 0;
  ASSERT_EQ(dbBlockSpan(blobKey, 8, 0, &block, &bytes), 0);
  const auto stored = [&] {
    const int32_t* b = nullptr;
    EXPECT_EQ(DbGetSurfaceBlob(surface, &b), 0);
    return b ? std::vector<int32_t>(b, b + b[1]) : std::vector<int32_t>{};
  };
  for (int seed : {1, 2, 3, 4, 5}) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    const std::vector<int32_t> before = stored();
    ASSERT_GT(before.size(), 5u);
    // The plane moved to z = h, its orientation word flipped.
    std::vector<int32_t> same = before;
    const float h = 1.0f + static_cast<float>(rng() % 1000u) / 100.0f;
    same[17] = geomtest::word(h);
    same[4] = before[4] == 0 ? 1 : 0;
    const std::pair<int, int32_t> damage[] = {
        {1, bytes / 4 + 1 + static_cast<int32_t>(rng() % 1000u)},
        {1, -1 - static_cast<int32_t>(rng() % 1000u)},
        {1, static_cast<int32_t>(rng() % static_cast<unsigned>(SGM_BLOB_HEADER_LENGTH + 1))}};
    for (const auto& [word, value] : damage) {
      geomtest::setWord(blobKey, word * 4, value);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const int st = SgmDbModifySurfaceRecord(SGM_MODIFY_BLOB | SGM_MODIFY_KEEP_SHARED, surface, 0, same.data(), 0,
                                              nullptr, nullptr, nullptr);
      const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      geomtest::setWord(blobKey, word * 4, before[static_cast<std::size_t>(word)]);
      EXPECT_EQ(st, DB_STS_HEAP_DAMAGED) << "length " << value << ", seed " << seed;
      EXPECT_NE(out.find("is damaged: record address (" + std::to_string(blobKey.page) + ", "), std::string::npos)
          << out;
      EXPECT_EQ(stored(), before) << "length " << value << ", seed " << seed;
    }
    // Another length: only the orientation word changes.
    std::vector<int32_t> longer = same;
    longer.push_back(0);
    longer[1] += 1;
    ASSERT_EQ(SgmDbModifySurfaceRecord(SGM_MODIFY_BLOB | SGM_MODIFY_KEEP_SHARED, surface, 0, longer.data(), 0, nullptr,
                                       nullptr, nullptr),
              0);
    std::vector<int32_t> flipped = before;
    flipped[4] = same[4];
    EXPECT_EQ(stored(), flipped) << "seed " << seed;
    // The stored length: the new blob word for word.
    ASSERT_EQ(SgmDbModifySurfaceRecord(SGM_MODIFY_BLOB | SGM_MODIFY_KEEP_SHARED, surface, 0, same.data(), 0, nullptr,
                                       nullptr, nullptr),
              0);
    EXPECT_EQ(stored(), same) << "seed " << seed;
    int32_t kind = 0, host = 0;
    EXPECT_EQ(mDbGetFirstEntityAssoc(2, surface, &kind, &host), 0) << "the curve still refers to the surface";
  }
}

}  // namespace sgmmodifysurfacetest
