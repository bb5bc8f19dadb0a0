// Planes and vectors written, relabelled and mirrored; points changed in
// place; the global tolerance; solids reversed through the access
// functions and evaluated against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/pref/dbpref.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geosolid.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmplanevec.h"
#include "sgm/sgmreverse.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmwrite.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/message/message.h"

namespace sgmplanevectest {

// Runs the write, modify, mirror and reverse calls on a test database and reads the records back
// to check what was stored. The fixture replaces the form hook with recordForm, which logs message
// codes in gCodes and answers with gButton, so a test chooses the user's reply before making a
// call. Real preference 303 is set to 0.005 before each test, because the comparison of planes and
// the tolerance test build on it. The last two tests overwrite stored words directly, expect a
// damage status and message, and put the words back before reading the geometry again.
int gButton = 0;
std::vector<int> gCodes;
// Stands in for the dialog. It returns at once with the chosen button, so no test waits for input;
// 0 accepts and 1 refuses.
int recordForm(int code, int, const char*, const char*, int, const int*, int) {
  gCodes.push_back(code);
  return gButton;
}

class SgmPlaneVec : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    // The hook is shared by the whole program, so the previous one is kept and put back in
    // TearDown.
    previous_ = UiSetFormHook(recordForm);
    gCodes.clear();
    gButton = 0;
    // The geometry tolerance, a real preference.
    if (DbFSetRealPref(303, 0.005f) != 0) {
      // Setting fails when the preference doesn't exist yet; it is then added with the same value.
      ASSERT_EQ(DbFAddPref(303, 3, 0, 0, 0.005f, ""), 0);
    }
  }
  void TearDown() override {
    UiSetFormHook(previous_);
    GeomSession::TearDown();
  }
  UiFormHook previous_ = nullptr;
};

// Compares a point and a direction, six floats in a row; both arguments must hold at least six
// values.
void expectSix(const float* got, const std::vector<float>& want, const char* what) {
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(got[i], want[static_cast<std::size_t>(i)]) << what << " [" << i << "]";
}

TEST_F(SgmPlaneVec, PlanesAndVectorsAreWrittenKeptAndMirrored) {
  const float p[3] = {1, 2, 3}, n[3] = {0, 0, 1};
  int label = 0, accept = 0, refuse = 0, id = 0, status = -1;
  // A label of 0 asks the writer to assign one, which comes back above 0. The vector further down
  // passes 40 and keeps it.
  SgmDbWritePlane(p, n, &label, &accept, &refuse, 52054, &id, &status);
  ASSERT_EQ(status, 0);
  ASSERT_GT(label, 0);
  float got[6];
  ASSERT_EQ(BsBDbGetPlane(id, got), 0);
  expectSix(got, {1, 2, 3, 0, 0, 1}, "plane");
  // The same plane within the tolerance: kept when the policy refuses.
  const float near[3] = {1.004f, 2, 3};
  gButton = 1;
  int again = 0, againId = 0;
  SgmDbWritePlane(near, n, &again, &accept, &refuse, 52054, &againId, &status);
  // The refused write hands back the label and id of the existing plane, although both variables
  // went in as 0.
  EXPECT_EQ(status, SGM_STS_IDENTICAL);
  EXPECT_EQ(again, label);
  EXPECT_EQ(againId, id);
  // Mirror: same label and point, normal negated, a new record.
  int mirrored = label;
  ASSERT_EQ(SgmDbMirrorReverse(174, &mirrored), 0);
  EXPECT_EQ(mirrored, label);
  int newId = 0;
  // Mirroring keeps the label but makes a new record, so the id has to be fetched again through
  // the label; the old id would not lead to the mirrored plane.
  ASSERT_EQ(DbGetPlaneIdFromLabel(label, &newId), 0);
  EXPECT_NE(newId, id);
  ASSERT_EQ(BsBDbGetPlane(newId, got), 0);
  expectSix(got, {1, 2, 3, 0, 0, -1}, "mirrored plane");

  const float base[3] = {0, 0, 0}, dir[3] = {3, 4, 0};
  int vlabel = 40, vid = 0;
  // Back to accept, as the refusal above would otherwise apply to the vector's write too.
  gButton = 0;
  SgmDbWriteVector(base, dir, &vlabel, &accept, &refuse, 52054, &vid, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(vlabel, 40);
  ASSERT_EQ(SgmDbMirrorReverse(175, &vlabel), 0);
  ASSERT_EQ(DbGetVectorIdFromLabel(40, &vid), 0);
  ASSERT_EQ(SgmDbGetVector(vid, got), 0);
  // The base point stays and the direction is negated without being scaled: (3, 4, 0) keeps its
  // length of 5.
  expectSix(got, {0, 0, 0, -3, -4, 0}, "mirrored vector");
  // Relabel and new data.
  ASSERT_EQ(SgmDbModifyEntityLabel(175, vid, 41), 0);
  int found = 0;
  EXPECT_NE(DbGetVectorIdFromLabel(40, &found), 0);
  ASSERT_EQ(DbGetVectorIdFromLabel(41, &found), 0);
  EXPECT_EQ(found, vid);
  const int32_t* block = nullptr;
  ASSERT_EQ(DbGetVectorBlob(vid, &block), 0);
  // The vector's block is nine words: three leading words, the base point in words 3 to 5 and the
  // direction in words 6 to 8. The copy is edited so that the direction goes back unchanged.
  std::vector<int32_t> data(block, block + 9);
  const float moved[3] = {7, 8, 9};
  std::memcpy(data.data() + 3, moved, sizeof moved);
  ASSERT_EQ(SgmDbModifyVector(2, vid, 0, data.data()), 0);
  ASSERT_EQ(SgmDbGetVector(vid, got), 0);
  expectSix(got, {7, 8, 9, -3, -4, 0}, "moved vector");
}

TEST_F(SgmPlaneVec, PointsChangeInPlaceAndLabelsMove) {
  const int id = geomtest::makePoint(1, 1, 1, 5);
  const float xyz[3] = {4, 5, 6};
  // The first argument is a set of flags: 1 changes the label, here from 5 to 8, and 16 changes
  // the coordinates. A later test passes 16 alone, with label 0, to move a point.
  ASSERT_EQ(SgmDbModifyPoint(1 | 16, id, 8, 0, 0, 0, xyz), 0);
  int found = 0;
  EXPECT_NE(DbGetPointIdByLabel(5, &found), 0);
  ASSERT_EQ(DbGetPointIdByLabel(8, &found), 0);
  EXPECT_EQ(found, id);
  const int32_t* block = nullptr;
  ASSERT_EQ(DbGetPointBlob(id, &block), 0);
  float got[3];
  std::memcpy(got, block + 3, sizeof got);
  EXPECT_FLOAT_EQ(got[0], 4);
  EXPECT_FLOAT_EQ(got[2], 6);
  // The coordinate index finds the point at its new place only.
  void* rec = nullptr;
  // The search starts at 14.9, just below 4 + 5 + 6 = 15. The old coordinates add up to 3, so an
  // entry left at the old place would lie before the start.
  ASSERT_EQ(mDbGetPointReadKeyFirst(14.9f, &rec), 0);
  EXPECT_EQ(static_cast<int32_t*>(rec)[0], id);
  // Label type table of the label changer.
  EXPECT_EQ(SgmDbModifyEntityLabel(1, id, 9), 0);
  ASSERT_EQ(DbGetPointIdByLabel(9, &found), 0);
  // The id is the same point in these calls; the type code alone decides whether the call is
  // accepted (135) or refused (5).
  EXPECT_EQ(SgmDbModifyEntityLabel(135, id, 3), 0);
  EXPECT_EQ(SgmDbModifyEntityLabel(5, id, 3), SGM_STS_NOT_ASM_ENTITY);
}

TEST_F(SgmPlaneVec, GlobalToleranceByModeAndAnswer) {
  struct Case {
    const char* name;
    int mode;
    float tolerance, size;
    int ask, button;
    float result;
    int message;
  };
  // Buttons of the question: 0 accept, 1 refuse.
  const Case cases[] = {
      {"given", 1, 0.01f, 0, 0, 0, 0.01f, SGM_MSG_TOLERANCE_GIVEN},
      {"from the model size", 2, 0, 1000, 0, 0, 0.5f, SGM_MSG_TOLERANCE_DERIVED},
      {"larger of both", 3, 0.2f, 1000, 0, 0, 0.5f, SGM_MSG_TOLERANCE_DERIVED},
      {"asked and accepted", 1, 0.02f, 0, 1, 0, 0.02f, SGM_ASK_TOLERANCE_GIVEN},
      {"asked and refused", 1, 0.02f, 0, 1, 1, 0.005f, SGM_ASK_TOLERANCE_GIVEN},
  };
  for (const Case& c : cases) {
    // Each case stores its result, so the preference is put back to 0.005 first; the refused case
    // depends on it for its expected value.
    ASSERT_EQ(DbFSetRealPref(303, 0.005f), 0);
    gCodes.clear();
    gButton = c.button;
    int accept = 0, refuse = 0;
    float result = -1;
    ASSERT_EQ(SgmDbModifyGlobalTolerance(c.mode, c.tolerance, c.size, c.ask, &accept, &refuse, &result), 0) << c.name;
    // A size of 1000 gives 0.5, and in mode 3 this beats the given 0.2. A refusal returns the
    // value already stored, 0.005, not the one asked for.
    EXPECT_FLOAT_EQ(result, c.result) << c.name;
    float stored = 0;
    ASSERT_EQ(DbFGetRealPref(303, &stored), 0);
    EXPECT_FLOAT_EQ(stored, c.result) << c.name;
    ASSERT_FALSE(gCodes.empty()) << c.name;
    EXPECT_EQ(gCodes.front(), c.message) << c.name;
  }
  int accept = 0, refuse = 0;
  float result = 0;
  EXPECT_EQ(SgmDbModifyGlobalTolerance(0, 1, 1, 0, &accept, &refuse, &result), -1);
  // Unchanged: no message.
  gCodes.clear();
  // The last case in the table was refused and left 0.005 stored, so this call asks for the value
  // already in force. Reordering the cases could break this check.
  EXPECT_EQ(SgmDbModifyGlobalTolerance(1, 0.005f, 0, 0, &accept, &refuse, &result), 0);
  EXPECT_TRUE(gCodes.empty());
}

TEST_F(SgmPlaneVec, SolidFaceOrientationAfterReversal) {
  // Rows: old code; columns: places 0-1, 2-3, 4-5.
  const int table[8][3] = {{6, 3, 1}, {2, 7, 0}, {4, 1, 3}, {0, 5, 2}, {7, 2, 5}, {3, 6, 4}, {5, 0, 7}, {1, 4, 6}};
  for (int code = 0; code < 8; ++code)
    for (int place = 0; place < 6; ++place)
      EXPECT_EQ(SgmSolidFaceOrientationReversed(code, place), table[code][place / 2]);
  // Places run from 0 to 5; anything past them gives -1.
  EXPECT_EQ(SgmSolidFaceOrientationReversed(0, 6), -1);
  // Code 0 gains 24 and code 25 loses it, leaving 1, while 3 comes back unchanged.
  EXPECT_EQ(SgmSolidParamCodeReversed(0), 24);
  EXPECT_EQ(SgmSolidParamCodeReversed(25), 1);
  EXPECT_EQ(SgmSolidParamCodeReversed(3), 3);
  EXPECT_EQ(SgmSurfaceOrientationReversed(2), 6);
  EXPECT_EQ(SgmSurfaceOrientationReversed(5), 4);
}

// A tricubic cell of the identity map over the unit cube.
std::vector<int32_t> identityCell() {
  // Equally spaced control values make a cubic Bezier reproduce its parameter, so the cell maps
  // (u, v, w) to itself and results can be checked without a second evaluator.
  const double b1[4] = {0, 1.0 / 3, 2.0 / 3, 1};
  std::vector<int32_t> net(192);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const double xyz[3] = {b1[i], b1[j], b1[k]};
        // The net holds 64 x values, then 64 y, then 64 z, with i running fastest and k slowest.
        // The y value at i = 1, j = 2, k = 3 lies at 64 + 48 + 8 + 1 = 121.
        for (int c = 0; c < 3; ++c) net[static_cast<std::size_t>(64 * c + 16 * k + 4 * j + i)] = sgmtest::word(xyz[c]);
      }
  // A 29-word header: words 24 and 25 are the closure flags of u and v.
  constexpr int kHeader = 29;
  // There are 28 words before the net, which therefore starts at index 28; word 5 holds 29, one
  // more than that index.
  std::vector<int32_t> b(kHeader - 1, 0);
  b[0] = SGM_SOLID_FORM_BEZIER_CELL;
  b[5] = kHeader;
  const float unit[6] = {0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 6; ++i) b[static_cast<std::size_t>(18 + i)] = sgmtest::word(unit[i]);
  // The two flags differ on purpose, so that their exchange shows after a reversal.
  b[24] = 0;
  b[25] = 1;
  b.insert(b.end(), net.begin(), net.end());
  // Word 1 is the total length and can be set only once the net is appended: 28 + 192 = 220. The
  // reversal test uses it as the number of words to copy.
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

TEST_F(SgmPlaneVec, ReversedSolidRunsAsVUOneMinusW) {
  const int id = geomtest::storeBlob(DB_REL_SOLID, DB_SOLID_GEOM_KEY, identityCell());
  ASSERT_GT(id, 0);
  int faces[6];
  std::vector<int32_t> items;
  for (int f = 0; f < 6; ++f) {
    faces[f] = geomtest::makeSurface(0, 1013);
    // Each item is three words: the surface id, a 1 and the orientation code. The code equals the
    // place, so the old code of a moved face can be told from where it came.
    items.insert(items.end(), {faces[f], 1, f});
  }
  RecordKey key{0, 0};
  ASSERT_EQ(mDbFindSolid(id, &key), 0);
  geomtest::setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, items);
  const int32_t* stored = nullptr;
  ASSERT_EQ(DbGetSolidBlob(id, &stored), 0);
  // The reversal gets its own copy of the words, not the pointer into the stored block, and the
  // block is fetched again afterwards.
  std::vector<int32_t> blob(stored, stored + stored[1]);
  int accept = 0, refuse = 0, status = -1;
  SgmDbReverseSolid(id, blob.data(), &accept, &refuse, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(DbGetSolidBlob(id, &stored), 0);
  // The code in word 4 was 0, which SgmSolidParamCodeReversed turns into 24.
  EXPECT_EQ(stored[4], 24);
  EXPECT_EQ(stored[24], 1);
  EXPECT_EQ(stored[25], 0);
  for (double u : {0.1, 0.7})
    for (double v : {0.2, 0.9})
      for (double w : {0.3, 0.6}) {
        double r[33];
        int st = 0;
        SolevlDbl(stored, u, v, w, 0, r, &st);
        ASSERT_EQ(st, 0);
        // The point at (u, v, w) is the old one at (v, u, 1 - w): (0.1, 0.2, 0.3) gives (0.2, 0.1,
        // 0.7). No sample has u equal to v or w at 0.5, so a missing exchange or flip can't pass
        // unnoticed.
        EXPECT_NEAR(r[0], v, 1e-6);
        EXPECT_NEAR(r[1], u, 1e-6);
        EXPECT_NEAR(r[2], 1 - w, 1e-6);
      }
  // Faces 0-2, 1-3, 4-5 exchange places with their codes mapped.
  std::vector<int32_t> after;
  ASSERT_EQ(DbGeomRecordItems(mDbGetSolidReadKeyId, id, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, 3, &after), 0);
  // Entry i names the old place of the face now at place i. Place 0 takes the face from place 2
  // with code 2, which column 0 of the table above turns into 4.
  const int from[6] = {2, 3, 0, 1, 5, 4};
  for (int place = 0; place < 6; ++place) {
    EXPECT_EQ(after[static_cast<std::size_t>(3 * place)], faces[from[place]]);
    EXPECT_EQ(after[static_cast<std::size_t>(3 * place + 1)], 1);
    EXPECT_EQ(after[static_cast<std::size_t>(3 * place + 2)], SgmSolidFaceOrientationReversed(from[place], place));
  }
  // A solid without a parametric definition stays as it is.
  std::vector<int32_t> brep = identityCell();
  // Only the form word differs from the cell reversed above, so it is what decides. The status is
  // still 0, and word 4 keeps its 0 where a reversal would have left 24.
  brep[0] = 2010;
  const int other = geomtest::storeBlob(DB_REL_SOLID, DB_SOLID_GEOM_KEY, brep);
  SgmDbReverseSolid(other, brep.data(), &accept, &refuse, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(DbGetSolidBlob(other, &stored), 0);
  EXPECT_EQ(stored[4], 0);
}

}  // namespace sgmplanevectest

namespace sgmplanevectest {

// A plane whose data block address or length word was damaged in its page: the reads and the
// modification give the damage status after a message naming the database, never the words of
// another block; intact, the plane reads as written.
TEST_F(SgmPlaneVec, DamagedPlaneDataIsReported) {
  const float p[3] = {1, 2, 3}, n[3] = {0, 0, 1};
  int label = 0, accept = 0, refuse = 0, id = 0, status = -1;
  SgmDbWritePlane(p, n, &label, &accept, &refuse, 52054, &id, &status);
  ASSERT_EQ(status, 0);
  RecordKey record{0, 0};
  ASSERT_EQ(mDbFindPlane(id, &record), 0);
  // Keeps the true address of the data block, needed both to repair the record and to reach the
  // length word later.
  const RecordKey data = geomtest::blockKey(record, DB_PLANE_GEOM_KEY);
  float values[6];
  ASSERT_EQ(BsBDbGetPlane(id, values), 0);
  expectSix(values, {1, 2, 3, 0, 0, 1}, "intact plane");
  const std::string named = "is damaged: record address (";
  const auto expectDamaged = [&](int st, const std::string& out, const std::string& what) {
    EXPECT_EQ(st, DB_STS_HEAP_DAMAGED) << what;
    EXPECT_NE(out.find(named), std::string::npos) << what << ": " << out;
  };
  for (int seed : {1, 2, 3, 4, 5}) {
    // Fixed seeds give the same damage on every run, so a failure can be repeated from its seed.
    std::mt19937 rng(static_cast<unsigned>(seed));
    // The data key names a block of fewer than the nine words.
    const int32_t words = 1 + static_cast<int32_t>(rng() % 8u);
    RecordKey shortBlock{0, 0};
    ASSERT_EQ(dbMalloc(DB_HEAP_ENTITY, 4 * words, &shortBlock), 0);
    // The address is two words in the record, the page and then the offset four bytes later; both
    // must change together.
    geomtest::setWord(record, DB_PLANE_GEOM_KEY, shortBlock.page);
    geomtest::setWord(record, DB_PLANE_GEOM_KEY + 4, shortBlock.offset);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int st = BsBDbGetPlane(id, values);
    std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    expectDamaged(st, out, "a block of " + std::to_string(words) + " words");
    // The true address goes back before the short block is freed, so the record doesn't point at
    // released memory.
    geomtest::setWord(record, DB_PLANE_GEOM_KEY, data.page);
    geomtest::setWord(record, DB_PLANE_GEOM_KEY + 4, data.offset);
    ASSERT_EQ(dbFree(DB_HEAP_ENTITY, shortBlock), 0);
    // The data block's length word other than nine.
    const int32_t length = geomtest::recordWord(data, 4);
    int32_t bad = static_cast<int32_t>(rng());
    // A random 9 would be the correct length and no damage at all, so it is replaced by -9.
    if (bad == 9) bad = -9;
    geomtest::setWord(data, 4, bad);
    // These words differ from the stored plane, so a modification that reported damage but wrote
    // anyway would show in the final read.
    const int32_t replacement[9] = {20, 9, 52054, 0, 0, 0, 0, 1, 0};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    st = SgmDbModifyPlane(2, id, 0, replacement);
    out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    expectDamaged(st, out, "length word " + std::to_string(bad));
    geomtest::setWord(data, 4, length);
  }
  ASSERT_EQ(BsBDbGetPlane(id, values), 0);
  expectSix(values, {1, 2, 3, 0, 0, 1}, "plane put back");
}

}  // namespace sgmplanevectest

namespace sgmplanevectest {

// A point written through the writer whose geometry block's header was damaged to give fewer bytes
// than its six words: moving it gives the damage status after a message naming the database, and
// its coordinates stay as they were; with the header as written the move reads back.
TEST_F(SgmPlaneVec, DamagedPointBlockIsReported) {
  const float at[3] = {1.5f, -2.0f, 4.0f};
  int label = 0, zero[4] = {0, 0, 0, 0}, reused = 0, id = 0, status = -1;
  SgmDbWriteAsmGeometry(at, 0.005f, 1, &label, &zero[0], &zero[1], &zero[2], &zero[3], 52054, &reused, &id, &status);
  ASSERT_EQ(status, 0);
  ASSERT_GT(id, 0);
  // Reads the point afresh by id on each call. If no block comes back the result is three zeros,
  // which can't match the expected coordinates.
  const auto coordinates = [id] {
    const int32_t* blob = nullptr;
    EXPECT_EQ(DbGetPointBlob(id, &blob), 0);
    std::vector<float> got(3, 0.0f);
    if (blob) std::memcpy(got.data(), blob + 3, 3 * sizeof(float));
    return got;
  };
  // Holds what the database should contain at any moment; it changes only after a move that
  // succeeded.
  std::vector<float> want(at, at + 3);
  for (int seed : {1, 2, 3, 4, 5}) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    RecordKey record{0, 0};
    ASSERT_EQ(mDbFindPoint(id, &record), 0);
    const RecordKey block = geomtest::blockKey(record, DB_POINT_GEOM_KEY);
    // The block's length in bytes stands 8 bytes before its data. Six words take 24 bytes, so the
    // values 0 to 23 written below are all too short.
    const int32_t length = geomtest::recordWord(block, -8);
    ASSERT_GE(length, 24);
    const int32_t bytes = static_cast<int32_t>(rng() % 24u);
    geomtest::setWord(block, -8, bytes);
    const float to[3] = {7, 8, 9};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int st = SgmDbModifyPoint(16, id, 0, 0, 0, 0, to);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(st, DB_STS_HEAP_DAMAGED) << "a block of " << bytes << " bytes";
    EXPECT_NE(out.find("is damaged: record address ("), std::string::npos) << out;
    // The header is repaired before the coordinates are read, so the comparison shows whether the
    // refused move to (7, 8, 9) touched the data.
    geomtest::setWord(block, -8, length);
    EXPECT_EQ(coordinates(), want) << "seed " << seed;

    // Steps of 1/8 from -125 to 124.875 are exact in single precision, so the coordinates read
    // back can be compared with plain equality.
    const float moved[3] = {static_cast<float>(rng() % 2000u) / 8.0f - 125.0f,
                            static_cast<float>(rng() % 2000u) / 8.0f - 125.0f, -static_cast<float>(seed)};
    ASSERT_EQ(SgmDbModifyPoint(16, id, 0, 0, 0, 0, moved), 0) << "seed " << seed;
    want.assign(moved, moved + 3);
    EXPECT_EQ(coordinates(), want) << "seed " << seed;
  }
}

}  // namespace sgmplanevectest
