// Readable dumps of geometry records written by hand, compared line by line
// with the text the layout gives.
#include "sgm/sgmdump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "db/fem/group/dbgroup.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/geometry/geomlabel.h"
#include "db/pref/dbpref.h"
#include "db/util/dbheap.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmplanevec.h"
#include "sgm/sgmxmt.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

using namespace geomtest;

// The flush comes before the text is fetched, because output still in the stdio buffer would be
// missing from it. GoogleTest allows one stdout capture at a time, so a dump passed in must not
// capture again.
std::string capture(const std::function<void()>& dump) {
  testing::internal::CaptureStdout();
  dump();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// getline drops the newline, so "a" and "a" with a closing newline both give one line, and empty
// text gives none. expectLines makes up for that with its final comparison of the whole text.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Compares line by line first so that a failure names the line, and stops at the shorter text to
// stay in range. The count then catches missing or extra lines, and the full comparison catches a
// difference in the last newline.
void expectLines(const std::string& got, const std::string& want) {
  const std::vector<std::string> g = lines(got), w = lines(want);
  for (size_t i = 0; i < std::min(g.size(), w.size()); ++i) EXPECT_EQ(g[i], w[i]) << "line " << i;
  EXPECT_EQ(g.size(), w.size());
  EXPECT_EQ(got, want);
}

// Blob words hold the float's bit pattern, so the bytes are copied; a cast would turn 2.5 into the
// integer 2.
int32_t bits(float v) {
  int32_t w;
  std::memcpy(&w, &v, 4);
  return w;
}

// Stores geometry records whose blob words are set by hand, so each expected dump can be written
// out from known input. Tests get the record key back and use it to set further words of the
// record, such as mesh flags and lists.
class SgmDumpTest : public GeomSession {
 protected:
  // A curve, surface or solid with the given blob words written over its
  // stored blob (which is `words` long); record key out.
  int32_t make(int relation, int32_t geomKey, int32_t label, const std::vector<int32_t>& blob, RecordKey* key) {
    // makeGeom is given what exceeds a 28-word header, so a 30-word blob passes two body words.
    // The blob must have at least 28 words: the subtraction is unsigned and would wrap to a huge
    // size.
    const std::vector<int32_t> body(blob.size() - 28, 0);
    const int32_t id = makeGeom(relation, geomKey, label, blob[0], body, key);
    int32_t* stored = nullptr;
    // EXPECT_EQ is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns an id.
    EXPECT_EQ(dbAddressForWrite(blockKey(*key, geomKey), &stored), 0);
    std::copy(blob.begin(), blob.end(), stored);
    return id;
  }
  int32_t curve(int32_t label, const std::vector<int32_t>& blob, RecordKey* key) {
    return make(DB_REL_CURVE, DB_CURVE_GEOM_KEY, label, blob, key);
  }
};

// A 30-word curve blob of form 106 whose fields have distinct values where possible: company 52054
// in word 2, orientation 1 in word 4, header length 28 in word 5. Tests copy it and change the
// words they need.
std::vector<int32_t> lineBlob() {
  std::vector<int32_t> b(30, 0);
  b[0] = 106;
  b[1] = 30;
  b[2] = 52054;
  b[4] = 1;
  b[5] = 28;
  // Nine entries of a 3 by 3 identity followed by three zeros, stored in words 6 to 17.
  const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (int i = 0; i < 12; ++i) b[6 + i] = bits(m[i]);
  // Words 18 and 19 are the trimming range 0 to 2.5 and word 20 is the curve length, also 2.5.
  b[18] = bits(0.0f);
  b[19] = bits(2.5f);
  b[20] = bits(2.5f);
  return b;
}

// With nothing stored, each dump must end quietly after its header, also for id 0 and a negative
// id. The listing of planes still prints its title and a count of 0.
TEST_F(SgmDumpTest, EmptyRelationPrintsOnlyTheHeader) {
  expectLines(capture([] { dumpCurveById(0); }), "\n ------ dumpCurveById( 0 ) ------\n");
  expectLines(capture([] { dumpSurface(0); }), "\n ------ dumpSurface( 0 ) ------\n");
  expectLines(capture([] { dumpSolidById(-3); }), "\n ------ dumpSolidById( -3 ) ------\n");
  // A label with no record ends the dump after its header.
  expectLines(capture([] { dumpCurve(12); }), "\n ------ dumpCurve( 12 ) ------\n");
  expectLines(capture([] { dumpAllPlanes(); }),
              "\n ------ dumpAllPlanes() ------\nPlanes (id,label)   : \nPlaneCount = 0\n");
}

// Seven curves fill one row of five and start a second. The row break comes with 22 blanks that
// line up the next pair under the first, and the comma and blank stay after the last pair.
TEST_F(SgmDumpTest, AllCurvesBreakAfterEveryFifthPair) {
  RecordKey key;
  std::vector<int32_t> ids;
  for (int label = 11; label <= 17; ++label) ids.push_back(curve(label, lineBlob(), &key));
  // The expected text has the ids 1 to 7 written in, so numbering has to start at 1 in a fresh
  // session.
  ASSERT_EQ(ids.front(), 1);
  const std::string want =
      "\n ------ dumpAllCurves() ------\n"
      "Curves (id,label)   : ( 1, 11 ), ( 2, 12 ), ( 3, 13 ), ( 4, 14 ), ( 5, 15 ), \n"
      "                      ( 6, 16 ), ( 7, 17 ), \n"
      "CurveCount = 7\n";
  expectLines(capture([] { dumpAllCurves(); }), want);
}

// A label of -4 is printed as stored, and its curve counts like the other one.
TEST_F(SgmDumpTest, NegativeLabelsAreListedUnchanged) {
  RecordKey key;
  ASSERT_EQ(curve(-4, lineBlob(), &key), 1);
  ASSERT_EQ(curve(9, lineBlob(), &key), 2);
  expectLines(capture([] { dumpAllCurves(); }),
              "\n ------ dumpAllCurves() ------\nCurves (id,label)   : ( 1, -4 ), ( 2, 9 ), \nCurveCount = 2\n");
}

// Fills the optional sections of a curve record, namely topology, associations, hard geometry in
// both directions and mesh data, and compares the full dump. The vertex list is left empty to show
// its form with a count of 0.
TEST_F(SgmDumpTest, CurveRecordWithItsSections) {
  const int32_t point = makePoint(0, 0, 0, 3);
  RecordKey key;
  const int32_t c = curve(7, lineBlob(), &key);
  ASSERT_EQ(c, 1);
  const float mid[3] = {1, 2, 3};
  // The parameter centre is three floats at bytes 20, 24 and 28 of the record itself, not in the
  // blob.
  for (int i = 0; i < 3; ++i) setWord(key, 20 + 4 * i, bits(mid[i]));
  setWord(key, 40, (5 << 16) | 2);  // mesh count 2, flags seed + shell
  RecordKey sk;
  const int32_t s = make(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 1, std::vector<int32_t>(30, 0), &sk);
  ASSERT_EQ(SgmDbAddSurfaceTopoRef(c, s), 0);
  const int32_t data[4] = {};
  // The curve stands on both sides of a hard pair below. As owner it lists the point under "Mesh
  // Hard Geometry"; as the hard entity of surface 44 it lists that surface under "Hard Geometry
  // of".
  ASSERT_EQ(mDbAddEntityHardGeom(1, c, 0, point, data), 0);
  ASSERT_EQ(mDbAddEntityHardGeom(2, 44, 1, c, data), 0);
  // Surface 9 owns this association, so it appears under "Associated Geometry", while the curve
  // itself has nothing embedded. Neither 9 nor 44 is stored by this test; the dump prints the ids
  // held in the pairs.
  ASSERT_EQ(mDbAddEntityAssoc(2, 9, 1, c), 0);
  const int32_t control = makeMeshControl();
  ASSERT_EQ(mDbAddMeshControlEntity(1, c, control), 0);

  const std::string want =
      "\n ------ dumpCurve( 7 ) ------\n"
      "Curve ID              : 1\n"
      "Curve Label           : 7\n"
      "Geometric Type        : 106\n"
      "Blob Length           : 30\n"
      "Geometric COO         : 52054\n"
      "Active Transform Flag : 0\n"
      "Orientation Flag      : 1\n"
      "Header Length         : 28\n"
      "Transformation Matrix : 1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 "
      "1.000000 0.000000 0.000000 0.000000 \n"
      "Trimming in U start   : 0.000000\n"
      "Trimming in U end     : 2.500000\n"
      "Curve Length          : 2.500000\n"
      "Curve ParamCenter     : 1.000000 2.000000 3.000000\n"
      "CurveVertexCount/ID's : 0: \n"
      "CurveFaceCount/ID's   : 1: " +
      std::to_string(s) +
      " \n"
      "  Associated Geometry -\n"
      "  surface  9\n"
      "  No Embedded Geometry\n"
      "  Mesh Hard Geometry -\n"
      "    point  " +
      std::to_string(point) +
      "\n"
      "  Hard Geometry of -\n"
      "  surface  44\n"
      "meshCount             : 2\n"
      "meshFlags             : 0005\n"
      "    seedMeshFlag shellMeshFlag\n"
      "  Associated Mesh Recds -\n"
      "           " +
      std::to_string(control) +
      "\n"
      "Embedding Mapping\n"
      " 106\n";
  expectLines(capture([] { dumpCurve(7); }), want);
  // By id the same record follows its own header.
  const std::string byId = capture([c] { dumpCurveById(c); });
  // The two dumps differ in the header alone, so the expected text is reused with its first line
  // exchanged.
  EXPECT_EQ(byId,
            "\n ------ dumpCurveById( 1 ) ------\n" + want.substr(std::strlen("\n ------ dumpCurve( 7 ) ------\n")));
}

// Checks the wrapping of long id lists. Each curve id takes six characters with its blank: eleven
// make 66, still within 68, and the twelfth makes 72, so the break follows index 11. The row's own
// label is not part of that sum.
TEST_F(SgmDumpTest, EntityListsBreakWhenTheColumnPassesSixtyEight) {
  RecordKey key;
  const int32_t c = curve(1, lineBlob(), &key);
  // Two points and twenty five-digit curves embedded in the curve.
  std::string want = "  Embedded Geometry -\n    point  5 123\n    curve ";
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(mDbAddEntityAssoc(1, c, 1, 10000 + i), 0);
    want += " " + std::to_string(10000 + i);
    if (i == 11) want += "\n          ";
  }
  // The points are added after the curves but are expected first, so the output is grouped by kind
  // and not by the order of insertion.
  ASSERT_EQ(mDbAddEntityAssoc(1, c, 0, 5), 0);
  ASSERT_EQ(mDbAddEntityAssoc(1, c, 0, 123), 0);
  want += "\n";
  const std::string got = capture([] { dumpCurve(1); });
  EXPECT_NE(got.find(want), std::string::npos) << got;
}

// Each set bit gives one name, lowest bit first. 5 is 1 + 4, seed and shell; 26 is 2 + 8 + 16,
// beam, node moved and hard, printed as hexadecimal 001a. With no bit set the line of names is
// left out.
TEST_F(SgmDumpTest, MeshFlagsAreNamedBitByBit) {
  struct Case {
    int flags;
    const char* text;
  };
  const Case cases[] = {
      {0, "meshFlags             : 0000\n  No Associated Mesh Recds.\n"},
      {5, "meshFlags             : 0005\n    seedMeshFlag shellMeshFlag\n"},
      {26, "meshFlags             : 001a\n    beamMeshFlag nodeMovedFlag hardMeshFlag\n"},
  };
  for (const Case& k : cases) {
    RecordKey key;
    const int32_t c = curve(100 + k.flags, lineBlob(), &key);
    // The flags are the upper 16 bits of the word at byte 40; shifting them there leaves the mesh
    // count in the lower half at 0.
    setWord(key, 40, k.flags << 16);
    const std::string got = capture([c] { dumpCurveById(c); });
    EXPECT_NE(got.find(k.text), std::string::npos) << got;
  }
}

// A point has no blob length, matrix or trimming lines. One curve is tied to it so that the edge
// list has an entry, and no hard pairs are added, so both hard sections print their negative form.
TEST_F(SgmDumpTest, PointRecord) {
  RecordKey key;
  const int32_t p = makePoint(1.5f, -2.0f, 0.25f, 4, &key);
  const int32_t c = curve(2, lineBlob(), &key);
  ASSERT_EQ(SgmDbAddCurveTopoRef(p, c), 0);
  const std::string want = "\n ------ dumpPointById( " + std::to_string(p) +
                           " ) ------\n"
                           "Point ID              : " +
                           std::to_string(p) +
                           "\n"
                           "Point Label           : 4\n"
                           "Geometric Type        : 0\n"
                           "Geometric COO         : 0\n"
                           "Point Coordinates     : 1.500000 -2.000000 0.250000\n"
                           "Volatility Flag       : 0\n"
                           "PointEdgeCount/ID's   : 1: " +
                           std::to_string(c) +
                           " \n"
                           "  No Mesh Hard Geometry\n"
                           "  Not Hard Geometry\n";
  expectLines(capture([p] { dumpPointById(p); }), want);
}

// The form in word 0 selects the kind of link: 115 prints the CADDS line and 112 the MDC line,
// each with its two ids taken from different words of the blob.
TEST_F(SgmDumpTest, CadLinksOfBlobs) {
  RecordKey key;
  std::vector<int32_t> cadds = lineBlob();
  cadds[0] = 115;
  cadds[27] = 4711;  // D[0]: the data part starts at word (word 5) - 1
  cadds[28] = 12;    // D[1]
  const int32_t c1 = curve(1, cadds, &key);
  std::vector<int32_t> linked = lineBlob();
  linked[0] = 112;
  // Header length 23 puts the start of the data part at index 22, where the tag id is; the kernel
  // tag is the word just before it.
  linked[5] = 23;
  linked[21] = 808;  // kernel tag
  linked[22] = 3;    // tag id
  const int32_t c2 = curve(2, linked, &key);
  expectLines(capture([c1] { dumpVolatileId(2, c1); }),
              "\n ------ dumpVolatileId( 2, 1 ) ------\nCADDS_Curve:    ID: 4711,     KV8 TagID: 12\n");
  expectLines(capture([c2] { dumpVolatileId(2, c2); }),
              "\n ------ dumpVolatileId( 2, 2 ) ------\nMDC_Curve:     EID: 808,     KV8 TagID: 3\n");
  // Another kind, a missing curve and an unlinked form print the header only.
  expectLines(capture([] { dumpVolatileId(5, 1); }), "\n ------ dumpVolatileId( 5, 1 ) ------\n");
  expectLines(capture([] { dumpVolatileId(2, 99); }), "\n ------ dumpVolatileId( 2, 99 ) ------\n");
  // Form 106 has no CAD link, so even an existing curve gives the header alone.
  const int32_t c3 = curve(3, lineBlob(), &key);
  expectLines(capture([c3] { dumpVolatileId(2, c3); }), "\n ------ dumpVolatileId( 2, 3 ) ------\n");
}

// Lists entity and tag pairs by entity, without a filter, and by tag value. The legend is printed
// below the rows, and the return value is the number of rows.
TEST_F(SgmDumpTest, TagTables) {
  const int32_t model = makeCadModel("part", 101867);
  const int32_t t1 = makeTag(model, 500);
  const int32_t t2 = makeTag(model, 600);
  char* r = nullptr;
  RecordKey tk;
  ASSERT_EQ(mDbFindCadModelTag(t1, &tk), 0);
  ASSERT_EQ(dbAddressForWrite(tk, &r), 0);
  // The handle at byte 8 has 26 letters, but its column is 20 wide, so the table is expected to
  // cut it after T. The second tag gets none and shows 20 blanks.
  std::strcpy(r + 8, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  ASSERT_EQ(mDbAddEntityModelTag(2, 7, t1), 0);
  ASSERT_EQ(mDbAddEntityModelTag(3, 8, t1), 0);
  ASSERT_EQ(mDbAddEntityModelTag(3, 9, t2), 0);

  const std::string footer = "| pId |pType| pTag |tagId|mId| modelHandle \n";
  int rows = -1;
  std::string got = capture([&] { rows = dumpEntityTags(3, 8); });
  EXPECT_EQ(rows, 1);
  expectLines(got, "|    8|    3|   500|    1|  1|ABCDEFGHIJKLMNOPQRST|\n" + footer + "1 entities found.\n");
  // Zero for both arguments means no filter, so all three pairs appear.
  got = capture([&] { rows = dumpEntityTags(0, 0); });
  EXPECT_EQ(rows, 3);
  expectLines(got,
              "|    7|    2|   500|    1|  1|ABCDEFGHIJKLMNOPQRST|\n"
              "|    8|    3|   500|    1|  1|ABCDEFGHIJKLMNOPQRST|\n"
              "|    9|    3|   600|    2|  1|                    |\n" +
                  footer + "3 entities found.\n");
  got = capture([&] { rows = dumpTagEntities(600); });
  EXPECT_EQ(rows, 1);
  expectLines(got, "|    9|    3|   600|    2|  1|                    |\n" + footer + "1 entities found.\n");
  // No tag has the value 700: the result is 0 rows, and one message replaces both the legend and
  // the count.
  got = capture([&] { rows = dumpTagEntities(700); });
  EXPECT_EQ(rows, 0);
  expectLines(got, "No entity found.\n");
}

// Writes the 16-byte tolerance entries (integer, real) of a CAD model or tag
// record allocated with room for them.
void writeTolerances(void* record, int32_t keyOffset, const std::vector<std::pair<int32_t, double>>& entries) {
  RecordKey key{0, 0};
  // The record holds the key of its list at keyOffset; it is copied out bytewise, which puts no
  // alignment demand on the record pointer. The count is not touched here, so the list must
  // already have been made large enough for the entries.
  std::memcpy(&key, static_cast<char*>(record) + keyOffset, sizeof key);
  char* list = nullptr;
  ASSERT_EQ(dbAddressForWrite(key, &list), 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    std::memcpy(list + 16 * i, &entries[i].first, 4);
    std::memcpy(list + 16 * i + 8, &entries[i].second, 8);
  }
}

// Ten points, one more than a row holds, are put in a group with visibility 0 and 1 in turn.
TEST_F(SgmDumpTest, GroupListsBreakAfterNineMembers) {
  ASSERT_EQ(DbCreateGroupByName("g"), 0);
  int group = 0;
  ASSERT_EQ(DbFGetGroupIdByName("g", &group), 0);
  std::string points = " Point id/visibility: ";
  for (int i = 0; i < 10; ++i) {
    const int32_t p = makePoint(static_cast<float>(i), 0, 0, i + 1);
    ASSERT_EQ(mDbAddPointToGroup(group, p, i % 2), 0);
    // The break comes before a member, at index 0 and again at 9, so the first row has nine cells
    // and the second has one.
    if (i % 9 == 0) points += "\n   ";
    char cell[32];
    std::snprintf(cell, sizeof cell, " (%3d/%d)", p, i % 2);
    points += cell;
  }
  points += "\n";
  expectLines(capture([group] { dumpPointInGroup(group); }),
              "\n ------ dumpPointInGroup( " + std::to_string(group) + " ) ------\n" + points);
  // The dump of the whole group repeats the point section word for word and prints a heading for
  // each other kind, although the group has none of them.
  expectLines(capture([group] { dumpGeometryInGroup(group); }),
              "\n ------ dumpGeometryInGroup( " + std::to_string(group) + " ) ------\n" + points +
                  " Curve id/visibility: \n Surface id/visibility: \n Solid id/visibility: \n Plane ids: \n"
                  " Vector ids: \n");
}

// Unlike the dumps by id or label, this one prints no header for a solid that is not there.
TEST_F(SgmDumpTest, SolidEdgesOfAMissingSolidPrintNothing) {
  EXPECT_EQ(capture([] { DumpSolidEdges(3); }), "");
}

TEST_F(SgmDumpTest, CadSystemListsModelsWithTolerancesAndEmbeddedSize) {
  // The last argument makes a list of two tolerances, matching the two entries written below and
  // the printed count.
  const int32_t m1 = makeCadModel("bracket", 101867, 2);
  const int32_t m2 = makeCadModel("plate", 22085);
  void* record = nullptr;
  ASSERT_EQ(mDbGetCadModelWriteKeyId(m1, &record), 0);
  writeTolerances(record, DB_CAD_MODEL_BLOCK, {{3, 0.5}, {7, 1e-6}});
  // Fixed text fields of the model record: the creator at byte 520 and the system version at byte
  // 776. The flag follows as an integer at byte 1032.
  std::strcpy(static_cast<char*>(record) + 520, "designer");
  std::strcpy(static_cast<char*>(record) + 776, "v31");
  const int32_t flag = 4;
  std::memcpy(static_cast<char*>(record) + 1032, &flag, 4);
  const std::string path = testing::TempDir() + "sgmdump_xmt.txt";
  { std::ofstream(path, std::ios::binary) << "PART DATA 123"; }
  // The temporary stream above is destroyed at the end of its statement, which flushes and closes
  // the file before it is read here. The dump still reports 13 bytes after the file is removed, so
  // the text is held in the database.
  ASSERT_EQ(SgmDbLoadXmtFile(m1, path.c_str()), 0);
  std::remove(path.c_str());

  const std::string want =
      "\n ------ dumpCadSystem( 0 ) ------\n"
      "Cad Model Internal ID : " +
      std::to_string(m1) +
      "\n"
      "Cad Model Name        : bracket\n"
      "System ID             : 101867\n"
      "Model Creator ID      : designer\n"
      "System Version        : v31\n"
      "Cad Flag              : 4\n"
      "Tolerance Count       : 2: 3 7 \n"
      "                            0.5 1e-06 \n"
      "Embedded Model Size   : 13\n"
      "\n"
      "Cad Model Internal ID : " +
      std::to_string(m2) +
      "\n"
      "Cad Model Name        : plate\n"
      "System ID             : 22085\n"
      "Model Creator ID      : \n"
      "System Version        : \n"
      "Cad Flag              : 0\n"
      "Tolerance Count       : 0: \n"
      "                            \n"
      "Embedded Model Size   : 0\n"
      "\n";
  // Id 0 lists every model. A check that fails inside the capture prints into the captured text,
  // but the failure is still counted.
  expectLines(capture([] { EXPECT_EQ(dumpCadSystem(0), 0); }), want);
  // A nonzero id restricts the dump to that one model.
  const std::string one = capture([m2] { dumpCadSystem(m2); });
  EXPECT_EQ(one.find("bracket"), std::string::npos);
  EXPECT_NE(one.find("Cad Model Name        : plate\n"), std::string::npos);
}

// The same stored text, "0042x", is printed in different ways depending on the model's system.
// System 101867 shows it as it is, 22085 shows the number 42, and for system 5 it depends on which
// dump is used.
TEST_F(SgmDumpTest, TagRecordsPrintThePermanentIdByCadSystem) {
  const int32_t para = makeCadModel("a", 101867);
  const int32_t cadds = makeCadModel("b", 22085);
  const int32_t other = makeCadModel("c", 5);
  // The last argument gives t1 room for one tolerance; the other two tags have no list and print a
  // count of 0.
  const int32_t t1 = makeTag(para, 500, 1);
  const int32_t t2 = makeTag(cadds, 600);
  const int32_t t3 = makeTag(other, 700);
  for (int32_t t : {t1, t2, t3}) {
    void* r = nullptr;
    ASSERT_EQ(mDbGetCadModelTagWriteKeyId(t, &r), 0);
    // The permanent id is text at byte 8 of the tag record.
    std::strcpy(static_cast<char*>(r) + 8, "0042x");
  }
  void* r1 = nullptr;
  ASSERT_EQ(mDbGetCadModelTagWriteKeyId(t1, &r1), 0);
  writeTolerances(r1, DB_CAD_TAG_BLOCK, {{9, 0.25}});
  ASSERT_EQ(mDbAddEntityModelTag(3, 12, t1), 0);
  ASSERT_EQ(mDbAddEntityModelTag(3, 12, t2), 0);
  ASSERT_EQ(mDbAddEntityModelTag(3, 12, t3), 0);
  // Gives t2 a second entity. It is expected ahead of (3, 12) although it is added later.
  ASSERT_EQ(mDbAddEntityModelTag(2, 4, t2), 0);

  // Builds the expected text of one tag. The permanent line is passed in whole because it may be
  // absent. The tolerances include their own line of values, which a tag without tolerances does
  // not print, unlike a CAD model.
  auto block = [](int32_t tag, int32_t model, const char* permanent, int32_t vol, const std::string& tolerances,
                  const std::string& entities) {
    return "Cad Model Tag Int ID  : " + std::to_string(tag) + "\nmodel ID              : " + std::to_string(model) +
           "\n" + permanent + "Volatile Cad Id       : " + std::to_string(vol) +
           "\nCad Flag              : 0\nTolerance Count       : " + tolerances + entities + "\n";
  };
  const std::string b1 = block(t1, para, "Permanent Cad Id      : 0042x\n", 500,
                               "1: 9 \n                            0.25 \n", "   KV8 Type, ID        : 3 12\n");
  const std::string b2 = block(t2, cadds, "Permanent Cad Id      : 42\n", 600, "0: \n",
                               "   KV8 Type, ID        : 2 4\n   KV8 Type, ID        : 3 12\n");
  // By entity, a tag of an unknown system has no permanent-id line.
  const std::string b3 = block(t3, other, "", 700, "0: \n", "   KV8 Type, ID        : 3 12\n");
  expectLines(capture([] { dumpCadTagById(3, 12); }), "\n ------ dumpCadTagById( 3, 12 ) ------\n" + b1 + b2 + b3);
  // The model walk prints the text for any system but CADDS.
  const std::string b3m =
      block(t3, other, "Permanent Cad Id      : 0042x\n", 700, "0: \n", "   KV8 Type, ID        : 3 12\n");
  expectLines(capture([] { dumpCadModelTags(0, 0); }), "\n ------ dumpCadModelTags( 0, 0 ) ------\n" + b1 + b2 + b3m);
  // Model 0 stands for every model and a tag value of 0 for every tag; here 600 narrows the walk
  // to one record.
  expectLines(capture([] { dumpCadModelTags(0, 600); }), "\n ------ dumpCadModelTags( 0, 600 ) ------\n" + b2);
  expectLines(capture([cadds] { dumpCadTagByTagId(cadds, 600); }),
              "\n ------ dumpCadTagByTagId( " + std::to_string(cadds) + ", 600 ) ------\n" + b2);
  int result = 0;
  // An entity without tags still gets the header, and -1 is returned.
  expectLines(capture([&] { result = dumpCadTagById(5, 12); }), "\n ------ dumpCadTagById( 5, 12 ) ------\n");
  EXPECT_EQ(result, -1);
}

// Loads a model from a file, dumps it with the variable set, and reads the written copy back
// through the name the dump reports. Both the place and the content of that copy are checked.
TEST_F(SgmDumpTest, EmbeddedModelGoesToAScratchFileWhenAsked) {
  // A name with a directory part stays inside the scratch directory.
  const int32_t m = makeCadModel("../sub/wheel", 101867);
  const std::string path = testing::TempDir() + "sgmdump_xmt_in.txt";
  { std::ofstream(path, std::ios::binary) << "ABC\ndef"; }
  ASSERT_EQ(SgmDbLoadXmtFile(m, path.c_str()), 0);
  std::remove(path.c_str());
  ASSERT_EQ(setenv("KV8_DUMP_XMT", "1", 1), 0);
  const std::string got = capture([m] { dumpCadSystem(m); });
  // Cleared right after the capture and before any assertion that could return early; otherwise
  // later tests in this process would write files too.
  unsetenv("KV8_DUMP_XMT");
  const std::string mark = "\nSuccessfully output xmt_file ";
  const size_t at = got.find(mark);
  ASSERT_NE(at, std::string::npos) << got;
  const size_t end = got.find('\n', at + mark.size());
  // The file name is what stands between the message and the end of its line, so it must contain
  // no newline.
  const std::string file = got.substr(at + mark.size(), end - at - mark.size());
  EXPECT_EQ(file.find("../"), std::string::npos) << file;
  EXPECT_NE(file.find("xmt_txt"), std::string::npos) << file;
  std::ifstream in(file, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "ABC\ndef");
  std::remove(file.c_str());
  // The seven bytes are three letters, the newline and three letters. The size line follows the
  // message about the file.
  EXPECT_NE(got.find("\nEmbedded Model Size   : 7\n\n"), std::string::npos) << got;
  // Without the variable no file is written.
  EXPECT_EQ(capture([m] { dumpCadSystem(m); }).find(mark), std::string::npos);
}

// Two equal curves make every total easy to work out: 240 blob bytes, a count of 2 and a mean of
// 120. Surfaces and solids have no records and print one line each.
TEST_F(SgmDumpTest, StorageTablesSumBlobsAndListsPerForm) {
  RecordKey key;
  ASSERT_NE(curve(1, lineBlob(), &key), 0);
  ASSERT_NE(curve(2, lineBlob(), &key), 0);
  const std::string got = capture([] { dumpGeometrySizes(); });
  // Two 30-word lines: 120 blob bytes each, plus 8 for the blob and 8 for
  // each of the two empty lists.
  const std::string head =
      "\n----------------\n ncurves =      2   dbCurveSize =    136  curveGeomSize = 288  unused = ";
  ASSERT_EQ(got.substr(0, head.size()), head) << got;
  // The cut falls in the middle of the "unused" line, so the first entry is that line's number and
  // not a full line.
  const std::vector<std::string> l = lines(got.substr(head.size()));
  ASSERT_EQ(l.size(), 12u) << got;
  // The unused and allocated sizes depend on how the heap hands out blocks, so they are checked
  // against lower bounds: 0, and the 240 bytes in use.
  EXPECT_GE(std::stoi(l[0]), 0);
  EXPECT_EQ(l[1], "  Type  -    106   ");
  EXPECT_EQ(l[2], "  Size  -      240 ");
  ASSERT_EQ(l[3].substr(0, 10), " Alloc  - ");
  EXPECT_GE(std::stoi(l[3].substr(10)), 240);
  EXPECT_EQ(l[4], " Count  -        2 ");
  EXPECT_EQ(l[5], "  Mean  -      120 ");
  EXPECT_EQ(l[6], "");
  EXPECT_EQ(l[7], "----------------");
  EXPECT_EQ(l[8], " No surfaces");
  EXPECT_EQ(l[9], "");
  EXPECT_EQ(l[10], "----------------");
  EXPECT_EQ(l[11], " No solids");
}

// Gives the record a list of `items` (words) at its count and key offsets.
void giveList(RecordKey record, int32_t countOffset, int32_t keyOffset, const std::vector<int32_t>& items, int stride) {
  RecordKey list{0, 0};
  ASSERT_EQ(dbMalloc(0, static_cast<int32_t>(items.size() * 4), &list), 0);
  int32_t* words = nullptr;
  ASSERT_EQ(dbAddressForWrite(list, &words), 0);
  std::copy(items.begin(), items.end(), words);
  // The count is in entries, not words: nine words with a stride of 3 give 3. The number of items
  // should be a multiple of the stride, as the division drops a remainder.
  setWord(record, countOffset, static_cast<int32_t>(items.size()) / stride);
  setWord(record, keyOffset, list.page);
  setWord(record, keyOffset + 4, list.offset);
}

// Sets up a surface and a solid that refers to it, each with a list of three-word entries. The
// dump turns the entries into columns, with one row of ids, one of orientations and one of loop or
// shell ids.
TEST_F(SgmDumpTest, SurfaceAndSolidRecordsWithTheirEntryLists) {
  std::vector<int32_t> sb(30, 0);
  sb[0] = 1001;
  sb[1] = 30;
  sb[2] = 62738;
  sb[5] = 28;
  // Words 18 and 19 are the trimming range in u, 20 and 21 the range in v. Words 22 and 25 are the
  // u closure and planarity flags, and word 26 is the area.
  sb[18] = bits(0.0f);
  sb[19] = bits(1.0f);
  sb[20] = bits(-1.0f);
  sb[21] = bits(2.0f);
  sb[22] = 1;
  sb[25] = 1;
  sb[26] = bits(6.0f);
  RecordKey key;
  const int32_t s = make(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 5, sb, &key);
  // Entries are (edge curve id, loop id, orientation).
  giveList(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {31, 1, 1, 32, 1, -1, 33, 2, 1}, 3);
  giveList(key, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {7}, 1);
  // The shift binds tighter than the or, so this is flag 1 in the upper half and mesh count 3 in
  // the lower. A surface keeps this word at byte 32, a curve at byte 40.
  setWord(key, 32, 1 << 16 | 3);
  const std::string want =
      "\n ------ dumpSurface( 5 ) ------\n"
      "Surface ID            : " +
      std::to_string(s) +
      "\n"
      "Surface Label         : 5\n"
      "Geometric Type        : 1001\n"
      "Blob Length           : 30\n"
      "Geometric COO         : 62738\n"
      "Active Transform Flag : 0\n"
      "Orientation Flag      : 0\n"
      "Header Length         : 28\n"
      "Transformation Matrix : 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
      "0.000000 0.000000 0.000000 0.000000 \n"
      "Trimming in U start   : 0.000000\n"
      "Trimming in U end     : 1.000000\n"
      "Trimming in V start   : -1.000000\n"
      "Trimming in V end     : 2.000000\n"
      "U-Closure Flag        : 1\n"
      "V-Closure Flag        : 0\n"
      "Extrapolation Flag    : 0\n"
      "Planarity Flag        : 1\n"
      "Surface Area          : 6.000000\n"
      "Surface ParamCenter   : 0.000000 0.000000 0.000000\n"
      "SurfaceEdgeCount/ID's : 3: 31 32 33 \n"
      "         Orientations :     1 -1 1 \n"
      "              LoopIds :     1 1 2 \n"
      "SurfaceBodyCount/ID's   : 1: 7 \n"
      "  No Associated Geometry\n"
      "  No Embedded Geometry\n"
      "  No Mesh Hard Geometry\n"
      "  Not Hard Geometry\n"
      "meshCount             : 3\n"
      "meshFlags             : 0001\n"
      "    seedMeshFlag\n"
      "  No Associated Mesh Recds.\n"
      "Embedding Mapping\n"
      " 1001\n";
  expectLines(capture([] { dumpSurface(5); }), want);

  std::vector<int32_t> vb(30, 0);
  vb[0] = 2001;
  vb[1] = 30;
  vb[5] = 28;
  // A solid has a third range in words 22 and 23, so its later fields lie elsewhere than in a
  // surface: the w closure flag is word 26 and the volume word 27.
  vb[22] = bits(0.5f);
  vb[23] = bits(1.5f);
  vb[26] = 1;
  vb[27] = bits(8.0f);
  RecordKey vk;
  const int32_t v = make(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 8, vb, &vk);
  // The middle word of each entry is the shell id and the last the orientation, so the rows read 4
  // 5 and -1 1.
  giveList(vk, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {s, 4, -1, 41, 5, 1}, 3);
  const float centre[3] = {0.5f, 0.25f, 4};
  for (int i = 0; i < 3; ++i) setWord(vk, 20 + 4 * i, bits(centre[i]));
  const std::string got = capture([v] { dumpSolidById(v); });
  const std::string body =
      "Trimming in W start   : 0.500000\n"
      "Trimming in W end     : 1.500000\n"
      "U-Closure Flag        : 0\n"
      "V-Closure Flag        : 0\n"
      "W-Closure Flag        : 1\n"
      "Solid Volume          : 8.000000\n"
      "Solid ParamCenter     : 0.500000 0.250000 4.000000\n"
      "SolidFaceCount/ID's   : 2: " +
      std::to_string(s) +
      " 41 \n"
      "         Orientations :     -1 1 \n"
      "             ShellIds :     4 5 \n"
      "  No Associated Geometry\n";
  // Only the part peculiar to solids is compared, which leaves the lines shared with other records
  // out of this check.
  EXPECT_NE(got.find(body), std::string::npos) << got;
  EXPECT_NE(got.find("Solid Label           : 8\n"), std::string::npos) << got;
  EXPECT_NE(got.find("Embedding Mapping\n 2001\n"), std::string::npos) << got;
  EXPECT_EQ(got.find("Parasolid Solid"), std::string::npos) << got;
}

TEST_F(SgmDumpTest, PlaneAndVectorRecords) {
  // If preference 303 cannot be set, it is added with the same value, so the writes below find
  // 0.005 either way.
  if (DbFSetRealPref(303, 0.005f) != 0) {
    ASSERT_EQ(DbFAddPref(303, 3, 0, 0, 0.005f, ""), 0);
  }
  const float p[3] = {1, 2, 3}, n[3] = {0, 0, 1}, d[3] = {0.5f, -1, 0};
  int planeLabel = 0, vectorLabel = 0, accept = 0, refuse = 0, planeId = 0, vectorId = 0, status = -1;
  // The label and the id come back through the pointers; the expected text is built from those
  // results, not from fixed numbers.
  SgmDbWritePlane(p, n, &planeLabel, &accept, &refuse, 52054, &planeId, &status);
  ASSERT_EQ(status, 0);
  SgmDbWriteVector(p, d, &vectorLabel, &accept, &refuse, 52054, &vectorId, &status);
  ASSERT_EQ(status, 0);
  const int32_t* block = nullptr;
  ASSERT_EQ(DbGetPlaneBlob(planeId, &block), 0);
  // The form and company are read from the stored block and copied out here, before the same
  // pointer is reused for the vector.
  const int32_t planeForm = block[0], planeCoo = block[2];
  ASSERT_EQ(DbGetVectorBlob(vectorId, &block), 0);
  const int32_t vectorForm = block[0], vectorCoo = block[2];
  expectLines(capture([&] { dumpPlane(planeLabel); }),
              "\n ------ dumpPlane( " + std::to_string(planeLabel) + " ) ------\nPlane ID              : " +
                  std::to_string(planeId) + "\nPlane Label           : " + std::to_string(planeLabel) +
                  "\nGeometric Type        : " + std::to_string(planeForm) +
                  "\nGeometric COO         : " + std::to_string(planeCoo) +
                  "\nPlane Coordinates     : 1.000000 2.000000 3.000000\n"
                  "Plane Normal          : 0.000000 0.000000 1.000000\n\n");
  expectLines(capture([&] { dumpVectorById(vectorId); }),
              "\n ------ dumpVectorById( " + std::to_string(vectorId) + " ) ------\nVector ID              : " +
                  std::to_string(vectorId) + "\nVector Label           : " + std::to_string(vectorLabel) +
                  "\nGeometric Type        : " + std::to_string(vectorForm) +
                  "\nGeometric COO         : " + std::to_string(vectorCoo) +
                  "\nVector Coordinates     : 1.000000 2.000000 3.000000\n"
                  "Vector Displacement    : 0.500000 -1.000000 0.000000\n\n");
  // Every plane by id 0: the record, then a blank line.
  const std::string all = capture([] { dumpPlaneById(0); });
  // The record itself ends in two newlines, and the walk over every plane adds a third.
  EXPECT_EQ(all.substr(all.size() - 3), "\n\n\n");
}

// Needs no database, so it runs without the fixture. The tolerance lasts beyond the call that sets
// it, which is why the starting value is put back at the end.
TEST(SgmDumpTolerance, StartsAtOneHundredThousandthAndKeepsWhatIsSet) {
  EXPECT_DOUBLE_EQ(dumpToleranceGet(), 0.00001);
  dumpToleranceSet(0.25);
  EXPECT_DOUBLE_EQ(dumpToleranceGet(), 0.25);
  dumpToleranceSet(0.00001);
}

// A list count past its list's block drops the record from the storage table, with the message naming
// the database; the intact list adds its two words and its 8 header bytes to the geometry.
TEST_F(SgmDumpTest, StorageTablesLeaveOutRecordsWhoseListCountPassesItsBlock) {
  RecordKey first, second;
  ASSERT_NE(curve(1, lineBlob(), &first), 0);
  ASSERT_NE(curve(2, lineBlob(), &second), 0);
  giveList(second, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {17, 18}, 1);
  const RecordKey list = blockKey(second, DB_CURVE_POINTS_KEY);
  char* block = nullptr;
  int32_t bytes = 0;
  // The usable size of the list's block gives the largest count that fits, bytes / 4, since the
  // block may be larger than the two words asked for.
  ASSERT_EQ(dbBlockSpan(list, 8, 0, &block, &bytes), 0);
  // Two 30-word lines (120 + 8 bytes each), two empty lists (8 each) and a list of two words (8 + 8).
  std::string got = capture([] { dumpGeometrySizes(); });
  EXPECT_NE(got.find("ncurves =      2 "), std::string::npos) << got;
  // The first curve accounts for 144 bytes: 120 + 8 for the blob and 8 for each empty list. The
  // second has 128, then 16 for its list of two words and 8 for the empty one, 152 in all, and
  // together they make 296.
  EXPECT_NE(got.find("curveGeomSize = 296 "), std::string::npos) << got;
  for (int seed : {1, 2, 3, 4, 5}) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    // The smallest count tried is one more than the block can hold, and the random part adds up to
    // 3999. Fixed seeds repeat the same counts in every run.
    setWord(second, DB_CURVE_POINTS_COUNT, bytes / 4 + 1 + static_cast<int32_t>(rng() % 4000u));
    testing::internal::CaptureStderr();
    got = capture([] { dumpGeometrySizes(); });
    // The damage message goes to stderr and the table to stdout; joining them lets one string be
    // searched for both.
    got += testing::internal::GetCapturedStderr();
    EXPECT_NE(got.find("ncurves =      1 "), std::string::npos) << got;
    // What remains is the first curve's 144 bytes, so the second is left out whole, including its
    // intact blob.
    EXPECT_NE(got.find("curveGeomSize = 144 "), std::string::npos) << got;
    EXPECT_NE(got.find("is damaged: record address (" + std::to_string(list.page) + ", "), std::string::npos) << got;
  }
  // With the right count back the old total returns, which shows that the dumps in between did not
  // change the record.
  setWord(second, DB_CURVE_POINTS_COUNT, 2);
  got = capture([] { dumpGeometrySizes(); });
  EXPECT_NE(got.find("curveGeomSize = 296 "), std::string::npos) << got;
}

}  // namespace
