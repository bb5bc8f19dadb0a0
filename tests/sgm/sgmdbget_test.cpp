// Reading stored geometry records: copies and their buffer rules, points and
// planes, company of origin and its name, CAD tag values, faces of solids,
// labels and the parameter classification.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbcad.h"
#include "db/util/dbheap.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmsurface.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"
#include "tests/sgm/toolkit/tkstatusline.h"

namespace {

using namespace geomtest;

using sgmtest::word;

// A stored block (point, plane or vector) with the given words.
void writeBlock(RecordKey record, int32_t geomKey, const std::vector<int32_t>& words) {
  // ASSERT_EQ returns from this helper alone: after a failed lookup the block stays unwritten and
  // the calling test runs on with the failure recorded. The block must have room for all the
  // words, since the copy checks no length.
  int32_t* block = nullptr;
  ASSERT_EQ(dbAddressForWrite(blockKey(record, geomKey), &block), 0);
  std::copy(words.begin(), words.end(), block);
}

// Answers for row 9 alone, with one text for code 52054 and one for -1. Null means no text, which
// the lookup of row 3 in the company name test expects to come back as status 14000200.
const char* fakeKeywords(int code, int row) {
  if (row != 9) return nullptr;
  switch (code) {
    case 52054:
      return "KORVIN";
    case -1:
      return "UnknownCompanyOfOrigin";
    default:
      return nullptr;
  }
}

// Runs its tests in a GeomSession with keyword texts supplied by fakeKeywords, so the expected
// company names are known. The function is set once the session is up and cleared before it is
// torn down; left in place it would carry over into later tests.
class SgmDbGetTest : public GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    SgmSetKeywordTextFn(fakeKeywords);
  }
  void TearDown() override {
    SgmSetKeywordTextFn(nullptr);
    GeomSession::TearDown();
  }
  // A stored surface of the form: a 28-word header and `data`, word 1 set.
  int storeSurface(int32_t form, int dataWords) {
    // The data part starts at index 27, one less than header word 5. With dataWords 4 the blob has
    // 31 words, and words 27 to 30 hold 100 to 103, so a test can see where the data part went.
    std::vector<int32_t> blob(static_cast<size_t>(27 + dataWords), 0);
    blob[0] = form;
    blob[5] = 28;
    for (int i = 0; i < dataWords; ++i) blob[static_cast<size_t>(27 + i)] = 100 + i;
    blob[1] = static_cast<int32_t>(blob.size());
    return storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, blob);
  }
};

// The same 30-word curve is read into a buffer that just fits and into one that is a word too
// short, then an unknown id is tried. The lookups by id are checked too: a missing curve and a
// missing solid have different statuses.
TEST_F(SgmDbGetTest, CopiesNeedRoomForTheWholeBlob) {
  std::vector<int32_t> blob(30, 7);
  // Word 1 has to state the vector's own length, 30, because the copy is expected to succeed with
  // exactly that capacity.
  blob[0] = 106, blob[1] = 30, blob[5] = 22;
  const int curve = storeBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, blob);
  std::vector<int32_t> buffer(30, -1);
  int status = -1;
  SgmDbGetCurve(curve, 30, buffer.data(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(buffer, blob);
  std::vector<int32_t> shorter(29, -1);
  SgmDbGetCurve(curve, 29, shorter.data(), &status);
  EXPECT_EQ(status, 38000001);
  // The fill of -1 shows that a refused copy writes nothing, not even the 29 words that would have
  // fitted.
  EXPECT_EQ(shorter, std::vector<int32_t>(29, -1));
  SgmDbGetCurve(9999, 30, buffer.data(), &status);
  EXPECT_EQ(status, 13000097);

  const int32_t* stored = nullptr;
  ASSERT_EQ(SgmUGetCurveBlobById(curve, &stored), 0);
  EXPECT_EQ(stored[1], 30);
  EXPECT_EQ(SgmUGetSolidBlobById(4242, &stored), 13000098);
}

TEST_F(SgmDbGetTest, SurfaceCopyIntoAMisalignedBufferGetsAPadWord) {
  // Both blobs are 31 words long and differ in word 0 alone, so the form is what decides whether
  // the pad word is added.
  const int plain = storeSurface(1001, 4), cadFace = storeSurface(1010, 4);
  // Word 1 of storage is 8-byte aligned: start one word in for 4 modulo 8.
  alignas(8) int32_t storage[40];
  int32_t* misaligned = storage + 1;
  ASSERT_EQ(reinterpret_cast<uintptr_t>(misaligned) % 8, 4u);
  int status = -1;
  // Capacity 32 leaves one word beyond the blob's 31, and the pad needs it. Word 5 then goes from
  // 28 to 29 and the length from 31 to 32, so the first data word is found at index 28 instead of
  // 27.
  SgmDbGetSurface(plain, 32, misaligned, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(misaligned[5], 29);
  EXPECT_EQ(misaligned[1], 32);
  EXPECT_EQ(misaligned[28], 100);  // the data part moved up by one
  EXPECT_EQ(misaligned[31], 103);
  // No spare word, or a CAD face: the copy is exact.
  SgmDbGetSurface(plain, 31, misaligned, &status);
  EXPECT_EQ(misaligned[5], 28);
  EXPECT_EQ(misaligned[27], 100);
  SgmDbGetSurface(cadFace, 32, misaligned, &status);
  EXPECT_EQ(misaligned[5], 28);
  EXPECT_EQ(misaligned[1], 31);
}

// How many report lines of the output end in "= <status>".
int reports(const std::string& out, int status) {
  // The leading "= " and the closing newline make the whole number match: a status that is merely
  // part of a longer number is not counted.
  const std::string tail = "= " + std::to_string(status) + "\n";
  int n = 0;
  for (size_t at = out.find(tail); at != std::string::npos; at = out.find(tail, at + 1)) ++n;
  return n;
}

// A failed lookup is reported twice, once by the lookup and once by the reader that called it. A
// refusal by the reader itself, for a short buffer or a bad type, gives one line.
TEST_F(SgmDbGetTest, FailedReadsAreReportedOnTheWayOut) {
  const int surface = storeSurface(1001, 4);
  std::vector<int32_t> buffer(40, 0);
  RecordKey key{0, 0};
  const int plane = makeGeom(DB_REL_PLANES, DB_PLANE_GEOM_KEY, 3, 20, {}, &key);
  // Word 0 is the form, word 1 the length of nine words and word 2 the company code; the point (1,
  // 2, 3) and the normal (0, 0, 1) follow as float bits.
  writeBlock(key, DB_PLANE_GEOM_KEY, {20, 9, 62738, word(1), word(2), word(3), word(0), word(0), word(1)});
  // Each case: the call, its status, and the report lines: the lookup's and
  // the reader's own.
  struct Case {
    const char* what;
    std::function<void(int*)> call;
    int status, lines;
  } cases[] = {
      {"missing curve", [&](int* st) { SgmDbGetCurve(9999, 40, buffer.data(), st); }, 13000097, 2},
      {"missing solid", [&](int* st) { SgmDbGetSolid(9999, 40, buffer.data(), st); }, 13000098, 2},
      {"missing surface", [&](int* st) { SgmDbGetSurface(surface + 77, 40, buffer.data(), st); }, 13000122, 2},
      {"short surface buffer", [&](int* st) { SgmDbGetSurface(surface, 30, buffer.data(), st); }, 38000001, 1},
      {"size of a missing curve",
       [&](int* st) {
         int size = 0;
         SgmDbGetBlobSize(2, 9999, &size, st);
       },
       13000097, 2},
      {"size of a bad type",
       [&](int* st) {
         int size = 0;
         SgmDbGetBlobSize(1, 1, &size, st);
       },
       38000003, 1},
      {"missing plane",
       [&](int* st) {
         // plane + 50 lies beyond the one plane stored here, so the lookup finds no record.
         float p[3], n[3];
         SgmDbGetPlane(plane + 50, p, n, st);
       },
       13000220, 2},
  };
  for (const Case& c : cases) {
    int status = -1;
    // A new scope for each case keeps the report lines of earlier cases out of the count. The text
    // is taken before the checks, so a failure message cannot mix with it.
    tktest::StatusLineScope scope;
    c.call(&status);
    const std::string out = scope.take();
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(reports(out, c.status), c.lines) << c.what << ": " << out;
  }
  // A read that succeeds reports nothing.
  int status = -1;
  tktest::StatusLineScope scope;
  SgmDbGetSurface(surface, 40, buffer.data(), &status);
  EXPECT_EQ(scope.take(), "");
  EXPECT_EQ(status, 0);
}

// Reads sizes, a point, a plane and the company of origin, each with a case that fails. The type
// numbers accepted differ by call: the size call refuses type 1, and the company call refuses type
// 5.
TEST_F(SgmDbGetTest, BlobSizesPointsAndPlanes) {
  const int surface = storeSurface(1001, 4);
  int size = 0, status = -1;
  SgmDbGetBlobSize(3, surface, &size, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(size, 31);
  // Id 12345 was never stored by this test, yet the call succeeds with 6: the size for type 174
  // does not depend on a record being there.
  SgmDbGetBlobSize(174, 12345, &size, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(size, 6);
  SgmDbGetBlobSize(1, 1, &size, &status);
  EXPECT_EQ(status, 38000003);

  const int point = makePoint(1.5f, -2.0f, 3.25f);
  float xyz[3] = {};
  SgmDbGetPoint(point, xyz, &status);
  EXPECT_EQ(status, 0);
  // Exact comparison is sound here because 1.5, -2 and 3.25 have exact float values.
  EXPECT_EQ(xyz[0], 1.5f);
  EXPECT_EQ(xyz[1], -2.0f);
  EXPECT_EQ(xyz[2], 3.25f);
  SgmDbGetPoint(777, xyz, &status);
  EXPECT_EQ(status, 13000032);

  RecordKey key{0, 0};
  const int plane = makeGeom(DB_REL_PLANES, DB_PLANE_GEOM_KEY, 3, 20, {}, &key);
  writeBlock(key, DB_PLANE_GEOM_KEY, {20, 9, 62738, word(1), word(2), word(3), word(0), word(0), word(1)});
  float p[3], n[3];
  SgmDbGetPlane(plane, p, n, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(p[1], 2.0f);
  EXPECT_EQ(n[2], 1.0f);
  SgmDbGetPlane(plane + 50, p, n, &status);
  EXPECT_EQ(status, 13000220);

  int company = 0, form = 0;
  // The company and the form come back from words 2 and 0 of the block written above, 62738 and
  // 20.
  SgmDbGetCompanyOfOrigin(174, plane, &company, &form, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(company, 62738);
  EXPECT_EQ(form, 20);
  SgmDbGetCompanyOfOrigin(5, plane, &company, &form, &status);
  EXPECT_EQ(status, 13000134);
}

// The name is tried from three sources: the keyword text of the code in word 2, then for code -1
// the version text of the tagged model, then the keyword text of -1 itself.
TEST_F(SgmDbGetTest, CompanyOfOriginNameFallsBackToTheModelVersion) {
  RecordKey key{0, 0};
  const int korvin = makePoint(0, 0, 0, 0, &key);
  writeBlock(key, DB_POINT_GEOM_KEY, {10, 6, 52054, 0, 0, 0});
  char name[64];
  EXPECT_EQ(SgmDbGetCompanyOfOriginName(1, korvin, sizeof name, name), 0);
  EXPECT_EQ(std::string(name), "KORVIN");

  // Code -1: the system version text of the model of the first tag.
  const int model = makeCadModel("part", 101867);
  RecordKey modelKey{0, 0};
  ASSERT_EQ(mDbFindCadModel(model, &modelKey), 0);
  char* record = nullptr;
  ASSERT_EQ(dbAddressForWrite(modelKey, &record), 0);
  // The version text starts at byte 776 of the model record. It is written straight into the
  // record, and the tag made next leads the point to it.
  std::strcpy(record + 776, "V30.1");
  const int tag = makeTag(model, 55);
  const int tagged = makePoint(1, 0, 0, 0, &key);
  writeBlock(key, DB_POINT_GEOM_KEY, {10, 6, -1, 0, 0, 0});
  ASSERT_EQ(mDbAddEntityModelTag(1, tagged, tag), 0);
  EXPECT_EQ(SgmDbGetCompanyOfOriginName(1, tagged, sizeof name, name), 0);
  EXPECT_EQ(std::string(name), "V30.1");
  // Eight zero bytes cover "V30.1" and its terminator, leaving an empty version. The call still
  // succeeds, now with the text of code -1.
  std::memset(record + 776, 0, 8);
  EXPECT_EQ(SgmDbGetCompanyOfOriginName(1, tagged, sizeof name, name), 0);
  EXPECT_EQ(std::string(name), "UnknownCompanyOfOrigin");

  const int bare = makePoint(2, 0, 0, 0, &key);
  writeBlock(key, DB_POINT_GEOM_KEY, {10, 6, -1, 0, 0, 0});
  // Without a tag there is no model to ask, so the status is not 0, but the name is filled in all
  // the same. A caller may show it without looking at the status.
  EXPECT_NE(SgmDbGetCompanyOfOriginName(1, bare, sizeof name, name), 0);
  EXPECT_EQ(std::string(name), "UnknownCompanyOfOrigin");

  // The size counts the terminator: four bytes hold three letters of "KORVIN" and the closing
  // zero.
  EXPECT_EQ(SgmGetTableRowText(52054, 9, 4, name), 0);
  EXPECT_EQ(std::string(name), "KOR");
  EXPECT_EQ(SgmGetTableRowText(52054, 3, sizeof name, name), 14000200);
}

// Looks values up first by tag and then by entity, which goes through the tags attached to it. Key
// 4 occurs twice in the list, and the first entry, 0.5, is the one returned.
TEST_F(SgmDbGetTest, TagValuesFromTheToleranceList) {
  const int model = makeCadModel("m", 101867);
  const int tag = makeTag(model, 9), other = makeTag(model, 10);
  RecordKey tagKey{0, 0};
  ASSERT_EQ(mDbFindCadModelTag(tag, &tagKey), 0);
  // Three 16-byte entries: (4, 0.5), (7, 2.25), (4, 9.0).
  RecordKey block{0, 0};
  ASSERT_EQ(dbMalloc(0, 48, &block), 0);
  char* entries = nullptr;
  ASSERT_EQ(dbAddressForWrite(block, &entries), 0);
  const int32_t keys[3] = {4, 7, 4};
  const double values[3] = {0.5, 2.25, 9.0};
  for (int i = 0; i < 3; ++i) {
    // The integer key takes bytes 0 to 3 of an entry and the double bytes 8 to 15; the four bytes
    // between are not written.
    std::memcpy(entries + 16 * i, &keys[i], 4);
    std::memcpy(entries + 16 * i + 8, &values[i], 8);
  }
  // The count and the block address, page then offset, must all be set before a lookup can reach
  // the entries.
  setWord(tagKey, DB_CAD_TAG_COUNT, 3);
  setWord(tagKey, DB_CAD_TAG_BLOCK, block.page);
  setWord(tagKey, DB_CAD_TAG_BLOCK + 4, block.offset);
  double value = 0.0;
  EXPECT_EQ(SgmDbGetModelTagValue(tag, 4, &value), 0);
  EXPECT_EQ(value, 0.5);
  EXPECT_EQ(SgmDbGetModelTagValue(tag, 7, &value), 0);
  EXPECT_EQ(value, 2.25);
  EXPECT_EQ(SgmDbGetModelTagValue(tag, 8, &value), 13000213);
  // A tag that was given no list yields the same status as a list without the key, so callers
  // cannot tell the two apart.
  EXPECT_EQ(SgmDbGetModelTagValue(other, 4, &value), 13000213);

  const int curve = makeCurve();
  ASSERT_EQ(mDbAddEntityModelTag(2, curve, other), 0);
  float f = 0.0f;
  // The curve's one tag so far has no values. The call fails and sets the output to -1, replacing
  // the 0 put there before.
  EXPECT_NE(SgmDbGetEntityTagValue(2, curve, 7, &f), 0);
  EXPECT_EQ(f, -1.0f);
  ASSERT_EQ(mDbAddEntityModelTag(2, curve, tag), 0);
  // With a second tag attached the value is found, so the search does not stop at the first tag
  // that lacks the key.
  EXPECT_EQ(SgmDbGetEntityTagValue(2, curve, 7, &f), 0);
  EXPECT_EQ(f, 2.25f);
}

TEST_F(SgmDbGetTest, SolidFacesLabelsAndClosedFlags) {
  RecordKey key{0, 0};
  const int solid = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 7, 2002, {}, &key);
  // Three words make one entry and the first is the face id. Positions count from 1, so 2 gives
  // face 32, while 0 and 4 fall outside the three entries.
  setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {31, 1, 0, 32, 1, 4, 33, 1, 0});
  int face = 0;
  EXPECT_EQ(SgmDbGetSolidFaceId(solid, 2, &face), 0);
  EXPECT_EQ(face, 32);
  EXPECT_EQ(SgmDbGetSolidFaceId(solid, 4, &face), 13000213);
  EXPECT_EQ(SgmDbGetSolidFaceId(solid, 0, &face), 13000213);
  (void)makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 3, 2002);
  int label = 0;
  DbGetLastSolidLabel(&label);
  // The last label is that of the solid stored most recently, 3, not the highest, 7. Points show
  // both rules: after labels 12 and 4 the last is 4, but the next free one is 13, one above the
  // highest.
  EXPECT_EQ(label, 3);
  (void)makePoint(0, 0, 0, 12);
  (void)makePoint(0, 0, 0, 4);
  EXPECT_EQ(DbQueryNextPointLabel(&label), 0);
  EXPECT_EQ(label, 13);
  DbGetLastPointLabel(&label);
  EXPECT_EQ(label, 4);

  std::vector<int32_t> blob(30, 0);
  // Words 22 and 23 of a surface blob are the closed flags in u and v; different values show that
  // they are not swapped.
  blob[22] = 1, blob[23] = 0;
  int u = -1, v = -1;
  EXPECT_EQ(SgmBlobGetClosedUV(blob.data(), &u, &v), 0);
  EXPECT_EQ(u, 1);
  EXPECT_EQ(v, 0);
}

// Result 0 is inside, 1 on the border and -1 outside. The cases bracket the border's width:
// 0.00005 beyond an edge still counts as on it, 0.0002 beyond is outside, and 0.9999, which is
// 0.0001 short of the edge, is on it.
TEST_F(SgmDbGetTest, UntrimmedSurfaceClassifiesAgainstTheUnitSquare) {
  std::vector<int32_t> blob(30, 0);
  blob[0] = 1001, blob[1] = 30, blob[5] = 28;
  const struct {
    double u, v;
    int result;
  } cases[] = {{0.5, 0.5, 0},      {0.00005, 0.5, 1}, {1.00005, 0.5, 1}, {1.0002, 0.5, -1},
               {0.5, -0.0002, -1}, {0.0, 0.0, 1},     {0.9999, 0.5, 1}};
  for (const auto& c : cases) {
    // 9 is none of the expected results, so a call that leaves the output alone fails the check.
    int result = 9;
    SgmClassifyUvOnSurface(blob.data(), c.u, c.v, &result);
    EXPECT_EQ(result, c.result) << c.u << " " << c.v;
  }
}

// Builds a face over an edge over the points p0 and p1, with p2 unconnected, and then adds hard
// pairs to see how far a query walks. From a curve the walk goes down to its points, and from a
// point up to its curves.
TEST_F(SgmDbGetTest, HardGeometryThroughTheIndex) {
  int flag = -1;
  const int p0 = makePoint(0, 0, 0), p1 = makePoint(1, 0, 0), p2 = makePoint(2, 0, 0);
  const int edge = makeCurve();
  setList(1, edge, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {p0, p1});
  // p0 alone gets a link back up to the edge; the last query on p0 depends on it.
  setList(0, p0, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {edge});
  RecordKey key{0, 0};
  const int face = makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 0, 1001, {}, &key);
  setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {edge, 1, 0});
  setList(1, edge, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {face});
  for (int type = 1; type <= 3; ++type) {
    EXPECT_EQ(SgmDbIsHardGeometry(type, 1, &flag), 0);
    EXPECT_EQ(flag, 0) << type;
  }
  // The point p1 is the hard entity of a pair: the curve above it and the
  // surface above the curve find it below; p0 is not hard, nor is p2.
  const char data[16] = {};
  // Kinds are numbered from 0 here, so 0 with p1 is a point, whereas SgmDbIsHardGeometry counts
  // from 1 and takes 1 for a point.
  ASSERT_EQ(mDbAddEntityHardGeom(2, 99, 0, p1, data), 0);
  EXPECT_EQ(SgmDbIsHardGeometry(2, edge, &flag), 0);
  EXPECT_EQ(flag, 1);
  // p0 shares the edge with the hard point p1 and still is not hard: the walk up to a curve does
  // not come down again to its other points.
  EXPECT_EQ(SgmDbIsHardGeometry(1, p0, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(SgmDbIsHardGeometry(1, p2, &flag), 0);
  EXPECT_EQ(flag, 0);
  // A surface's walk ends at its edges: the vertex pair is not seen from it.
  EXPECT_EQ(SgmDbIsHardGeometry(3, face, &flag), 0);
  EXPECT_EQ(flag, 0);
  // One level up: the curve over p0 becomes a hard entity.
  ASSERT_EQ(mDbAddEntityHardGeom(2, 98, 1, edge, data), 0);
  EXPECT_EQ(SgmDbIsHardGeometry(1, p0, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(SgmDbIsHardGeometry(3, face, &flag), 0);
  EXPECT_EQ(flag, 1);
}

}  // namespace
