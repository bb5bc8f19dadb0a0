// The point writer on a database of points: a new point, a coincident
// stored point kept or duplicated by the duplicate check, reused in replace
// mode, a hidden point given the label, a taken label overwritten or kept,
// and the global placement; the pick-list readers over a scripted list of
// sublists; the zero-filled blocks.
#include "solidtools/pstools/pstopolist.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbheap.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmwrite.h"
#include "sgm/sgmtopo.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "utilities/sys/applist.h"

namespace pstopolist_test {
namespace {

class AsmWriteGrid : public geomtest::GeomSession {
 protected:
  struct Result {
    int id, kind, status;
    RecordKey key;
  };
  Result write(float x, float y, float z, int id, int replace = 0, int accept = 0, int refuse = 0, int dup = 0,
               int refuseDup = 0) {
    const float p[3] = {x, y, z};
    Result r{id, -1, -1, {0, 0}};
    AsmDbWriteGrid(p, 0.001f, replace, &r.id, &accept, &refuse, &dup, &refuseDup, 0, &r.kind, &r.key, &r.status);
    return r;
  }
  static std::vector<float> at(int label) {
    RecordKey key{0, 0};
    if (mDbFindPointByLabel(label, &key) != 0) return {};
    const int32_t id = geomtest::recordWord(key, 0);
    const float* xyz = nullptr;
    if (SgmUGetPointBlobById(id, &xyz) != 0) return {};
    return {xyz[0], xyz[1], xyz[2]};
  }
};

TEST_F(AsmWriteGrid, NewCoincidentAndReplacedPoints) {
  const Result a = write(1, 2, 3, 0);
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.kind, 0);
  ASSERT_GT(a.id, 0);
  EXPECT_EQ(at(a.id), (std::vector<float>{1, 2, 3}));
  // Within the tolerance of it: kept by the duplicate check (1000040, the
  // stored point's id), or written anew when the check asks for a duplicate.
  const Result kept = write(1, 2, 3.0005f, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(kept.status, 1000040);
  EXPECT_EQ(kept.kind, 2);
  EXPECT_EQ(kept.id, a.id);
  const Result dup = write(1, 2, 3.0005f, 0, 0, 0, 0, 1, 0);
  EXPECT_EQ(dup.status, 0);
  EXPECT_EQ(dup.kind, 2);
  EXPECT_NE(dup.id, a.id);
  EXPECT_EQ(at(dup.id), (std::vector<float>{1, 2, 3.0005f}));
  // Replace mode reuses the stored point; -53 asks for 1000040 then.
  const Result reused = write(4, 5, 6.0002f, 0);
  const Result again = write(4, 5, 6, 0, 1);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.id, reused.id);
  EXPECT_EQ(again.kind, 2);
  const Result noted = write(4, 5, 6, ASM_GRID_ID_REPORT_REUSE, 1);
  EXPECT_EQ(noted.status, 1000040);
  EXPECT_EQ(noted.id, reused.id);
  // Far away: a new point of its own.
  EXPECT_EQ(write(9, 9, 9, 0).kind, 0);
}

TEST_F(AsmWriteGrid, HiddenPointsAndTakenLabels) {
  const int32_t hidden = geomtest::makePoint(7, 7, 7, -5);
  ASSERT_GT(hidden, 0);
  const Result refused = write(7, 7, 7, ASM_GRID_ID_NO_HIDDEN);
  EXPECT_EQ(refused.status, 1000040);
  EXPECT_EQ(refused.id, -1);
  EXPECT_EQ(refused.kind, 2);
  int next = 0;
  ASSERT_EQ(DbQueryNextPointLabel(&next), 0);
  const Result named = write(7, 7, 7, 0);
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.kind, 2);
  EXPECT_EQ(named.id, next);
  int label = 0;
  ASSERT_EQ(DbGetPointLabelFromId(hidden, &label), 0) << "the point is hidden no more";
  EXPECT_EQ(label, next) << "the hidden point now carries the label";

  // Label 40 taken by a point elsewhere: overwritten when accepted, kept
  // (1000064, nothing written) when refused.
  ASSERT_EQ(write(0, 0, 1, 40).id, 40);
  const Result kept = write(0, 0, 2, 40, 0, 0, 1);
  EXPECT_EQ(kept.status, 1000064);
  EXPECT_EQ(at(40), (std::vector<float>{0, 0, 1}));
  const Result over = write(0, 0, 2, 40, 0, 1, 0);
  EXPECT_EQ(over.status, 0);
  EXPECT_EQ(over.id, 40);
  EXPECT_EQ(at(40), (std::vector<float>{0, 0, 2}));
}

// A hidden point found at the place takes the label; its replace mark (byte 8) is cleared unless
// the write replaces. A hidden point whose record block gives fewer bytes than its id, label, mark
// and geometry key is damage: the write fails and the point stays hidden and marked.
TEST_F(AsmWriteGrid, HiddenPointRecordShorterThanItsFieldsIsDamage) {
  struct Case {
    int replace;
    int32_t mark, wantMark;
  };
  const Case cases[] = {{0, 1, 0}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}};
  for (int seed : {1, 2, 3, 4, 5}) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    for (const Case& c : cases) {
      const float x = static_cast<float>(rng() % 1000u) + 0.25f, y = -static_cast<float>(rng() % 1000u);
      const float z = 100.0f * static_cast<float>(seed);
      RecordKey key{0, 0};
      const int32_t hidden = geomtest::makePoint(x, y, z, -1 - static_cast<int32_t>(rng() % 50u), &key);
      ASSERT_GT(hidden, 0);
      int32_t flags = geomtest::recordWord(key, 8);
      reinterpret_cast<unsigned char*>(&flags)[0] = static_cast<unsigned char>(c.mark);
      geomtest::setWord(key, 8, flags);
      const int32_t hiddenLabel = geomtest::recordWord(key, 4);
      ASSERT_LT(hiddenLabel, 0);
      const int32_t length = geomtest::recordWord(key, -8);
      ASSERT_GE(length, 28);
      const int32_t bytes = static_cast<int32_t>(rng() % 28u);
      geomtest::setWord(key, -8, bytes);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const Result damaged = write(x, y, z, 0, c.replace);
      const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      geomtest::setWord(key, -8, length);
      EXPECT_EQ(damaged.status, DB_STS_HEAP_DAMAGED) << "a record of " << bytes << " bytes, seed " << seed;
      EXPECT_NE(out.find("is damaged: record address ("), std::string::npos) << out;
      EXPECT_EQ(geomtest::recordWord(key, 4), hiddenLabel) << "seed " << seed;
      EXPECT_EQ(geomtest::recordWord(key, 8) & 0xff, c.mark);

      int next = 0;
      ASSERT_EQ(DbQueryNextPointLabel(&next), 0);
      const Result named = write(x, y, z, 0, c.replace);
      EXPECT_EQ(named.status, 0) << "seed " << seed;
      EXPECT_EQ(named.kind, ASM_GRID_KIND_COINCIDENT);
      EXPECT_EQ(named.id, next);
      int label = 0;
      ASSERT_EQ(DbGetPointLabelFromId(hidden, &label), 0);
      EXPECT_EQ(label, next);
      EXPECT_EQ(geomtest::recordWord(key, 8) & 0xff, c.wantMark)
          << "replace " << c.replace << ", mark " << c.mark << ", seed " << seed;
      EXPECT_EQ(at(next), (std::vector<float>{x, y, z}));
    }
  }
}

TEST_F(AsmWriteGrid, GlobalPlacementUnlessReplacing) {
  const float shift[12] = {1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0};
  ASSERT_EQ(SgmDbInitGlobalTransform(shift), 0);
  const Result placed = write(1, 1, 1, 0);
  const Result asIs = write(-5, 1, 1, 0, 1);
  ASSERT_EQ(SgmDbExitGlobalTransform(), 0);
  EXPECT_EQ(at(placed.id), (std::vector<float>{11, 1, 1}));
  EXPECT_EQ(at(asIs.id), (std::vector<float>{-5, 1, 1}));
}

TEST(AsmBlocks, ZeroFilledBlocks) {
  for (auto* alloc : {AsmDbAllocBlock40, AsmDbAllocBlock56}) {
    int status = -1;
    auto* b = static_cast<unsigned char*>(alloc(&status));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(b[0] | b[39], 0);
    AsmDbFreeMemory(b);
  }
  for (auto* alloc : {AsmDbAllocBlock68, AsmDbAllocBlock68B}) {
    int status = -1;
    auto* b = static_cast<unsigned char*>(alloc(&status));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[67], 0);
    AsmDbFreeMemory(b);
  }
}

// A scripted evaluated list in the list processor's attribute codes: each
// sublist a class bit, its coordinates under the attribute `at` (3,
// GeometryDefinition; 0 none, then only an Id, attribute 1), and a Value
// (attribute 29). Values are read by their size in bytes; a missing
// attribute answers 14000013.
struct Sublist {
  int cls;
  int at;
  float xyz[3];
  int label;
};
std::vector<Sublist> gList;
std::size_t gAt = 0;
int gNextFailure = 0;

const AppListServices kServices = {
    [](const char*, int, int* handle) {
      gAt = 0;
      *handle = 5;
      return 0;
    },
    [](int) { return 0; },
    [](int) {
      if (gNextFailure) return gNextFailure;
      if (++gAt >= gList.size()) return 14000015;
      return 0;
    },
    [](int, int mask, int* type) {
      if (gAt >= gList.size()) return 14000015;
      *type = gList[gAt].cls;
      return (gList[gAt].cls & mask) ? 0 : 14000010;
    },
    [](int, int, int* count) {
      *count = static_cast<int>(gList.size());
      return 0;
    },
    [](int, int code, int, int size, void* buffer, int* length) {
      const Sublist& s = gList[gAt];
      if (code == 29 && size >= 4) {
        *static_cast<int*>(buffer) = s.label;
        *length = 4;
        return 0;
      }
      if (code == s.at && s.at != 0) {
        if (size < 12) return 14000062;
        std::memcpy(buffer, s.xyz, sizeof s.xyz);
        *length = 12;
        return 0;
      }
      if (code == 1 && s.at == 0 && size >= 4) {
        *static_cast<int*>(buffer) = 77;
        *length = 4;
        return 0;
      }
      return 14000013;
    },
    nullptr,
    nullptr,
    nullptr,
};

class AsmPickList : public ::testing::Test {
 protected:
  void SetUp() override {
    AppSetListServices(&kServices);
    gNextFailure = 0;
  }
  void TearDown() override { AppSetListServices(nullptr); }
};

TEST_F(AsmPickList, PointsPassOverOtherClassesOnce) {
  // A curve, a point, a point named by its id only, then the end.
  gList = {{2, 0, {}, 0}, {516, 3, {1, 2, 3}, 0}, {516, 0, {}, 0}};
  int first = 1, done = 0, handle = 0, status = -9;
  const int show = 0;
  float p[3] = {0, 0, 0};
  testing::internal::CaptureStdout();
  ASM_U_LP_GET_POINTS("CALLER", 6, "point 1", 7, &first, &show, &done, &handle, p, &status);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(handle, 5);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{1, 2, 3}));
  std::size_t reports = 0;
  for (std::size_t at = out.find("is not a point"); at != std::string::npos; at = out.find("is not a point", at + 1))
    ++reports;
  EXPECT_EQ(reports, 1u) << out;
  // After the creation the list moves on: the next point is named by its id.
  status = 0;
  ASM_U_LP_END_GEOMETRY_CREATION(&status, &handle, "CALLER", 6, &show, &done);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(done, 0);
  testing::internal::CaptureStdout();
  ASM_U_LP_GET_POINTS("CALLER", 6, "point 1", 7, &first, &show, &done, &handle, p, &status);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, -1);
  EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{1, 2, 3})) << "the point is left as it was";
  // The end of the list sets done.
  status = 1000040;
  ASM_U_LP_END_GEOMETRY_CREATION(&status, &handle, "CALLER", 6, &show, &done);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(done, 1);
  status = 77;
  ASM_U_LP_END_GEOMETRY_CREATION(&status, &handle, "CALLER", 6, &show, &done);
  EXPECT_EQ(status, 0) << "done already";
}

TEST_F(AsmPickList, CreationFailureAndLabels) {
  gList = {{4, 0, {}, 12}, {4, 0, {}, -3}};
  int handle = 0, done = 0, status = 0;
  const int show = 0;
  const int option = 6;
  ASSERT_EQ(LP_EVAL("x", 1, &option, &handle), 0);
  status = 38000450;
  ASM_U_LP_END_GEOMETRY_CREATION(&status, &handle, "C", 1, &show, &done);
  EXPECT_EQ(status, 38000450);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(gAt, 0u) << "the list stays";

  done = 0;
  int label = -1;
  ASM_U_LP_GET_ENTITY_LABEL(&handle, "C", 1, &done, &show, &label, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(label, 12);
  EXPECT_EQ(done, 0);
  testing::internal::CaptureStdout();
  ASM_U_LP_GET_ENTITY_LABEL(&handle, "C", 1, &done, &show, &label, &status);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(label, 0) << "a negative label becomes 0";
  EXPECT_EQ(done, 1);
  EXPECT_EQ(status, 0);
  label = 5;
  ASM_U_LP_GET_ENTITY_LABEL(&handle, "C", 1, &done, &show, &label, &status);
  EXPECT_EQ(label, 0);
}

}  // namespace
}  // namespace pstopolist_test
