// Coordinate frames in the database.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "db/util/dbstatus.h"
#include "tests/db/pref/dbmodeltest.h"

namespace {

// Exercises the coordinate frame calls of the database: creating, reading, updating, posting,
// walking, nesting, deleting and dumping frames. Each test fills the database through create(),
// which stores one fixed origin and rotation under a chosen label, and then checks returned
// statuses and read-back values. Output variables are often preset to a marker such as -1, so a
// test can tell a value that was written from one left alone. Steps within a test build on each
// other: a later count, next label or delete depends on the frames and references made before it.
class CoordFrameDb : public dbmodeltest::ModelDbTest {
 protected:
  // Folds both results into one int: the next free label on success, the negated status on
  // failure. create(10) in a fresh database gives 11, and a second create(10) gives
  // -DB_STS_DUPLICATE, so a check for a value above 0 is enough to prove success.
  static int create(int label, int type = 1) {
    const float origin[3] = {1.5f, -2.0f, 3.0f};
    // Three rows, one per frame axis: local x runs along global y, local y along global -x, and z
    // stays. Unlike an identity matrix, this shows up swapped rows and columns on reading back.
    const float axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    int next = 0;
    const int st = DbFCreateCoordinateFrame(&label, type, origin, axes, &next);
    return st ? -st : next;
  }
};

}  // namespace

TEST_F(CoordFrameDb, LabelsAndNextLabel) {
  int label = -5;
  EXPECT_EQ(DbGetNextCoordFrameLabel(&label), 0);
  EXPECT_EQ(label, 1);
  // Label 0 asks the database to choose; the chosen label comes back through the same variable. It
  // has to be set to 0 again before the second call, or that call would ask for label 1, which is
  // taken.
  int zero = 0, next = 0;
  const float origin[3] = {0, 0, 0};
  const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(DbFCreateCoordinateFrame(&zero, 2, origin, axes, &next), 0);
  EXPECT_EQ(zero, 1);
  EXPECT_EQ(next, 2);
  zero = 0;
  ASSERT_EQ(DbFCreateCoordinateFrame(&zero, 2, origin, axes, &next), 0);
  EXPECT_EQ(zero, 2);
  // Labels 1 and 2 exist, so 10 leaves a gap; the next label follows the highest one, not the
  // first gap.
  EXPECT_EQ(create(10), 11);
  // A free label below the next one keeps the next label.
  EXPECT_EQ(create(4), 11);
  EXPECT_EQ(create(10), -DB_STS_DUPLICATE);
  // The refused duplicate has not moved the next label either.
  EXPECT_EQ(DbGetNextCoordFrameLabel(&label), 0);
  EXPECT_EQ(label, 11);
}

TEST_F(CoordFrameDb, ReadsBackTypeOriginAndAxes) {
  ASSERT_EQ(create(7, 3), 8);
  int id = 0, type = 0;
  float origin[3], axes[9];
  ASSERT_EQ(DbFGetCoordinateFrame(7, &id, &type, origin, axes), 0);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(origin[0], 1.5f);
  EXPECT_EQ(origin[1], -2.0f);
  EXPECT_EQ(axes[1], 1.0f);
  EXPECT_EQ(axes[3], -1.0f);
  EXPECT_EQ(axes[8], 1.0f);
  // 8 was reported as the next label, but reporting it creates no frame.
  EXPECT_EQ(DbFGetCoordinateFrame(8, &id, &type, origin, axes), DB_STS_COORD_NOT_FOUND);

  int refId = -1;
  // Sets m[0] to 9 and the rest to 0. A frame without a reference frame reports reference 0 and
  // leaves the matrix alone, so the 9 must survive.
  double m[16] = {9};
  EXPECT_EQ(DbGetCoordRefCoordD(7, &refId, m), 0);
  EXPECT_EQ(refId, 0);
  EXPECT_EQ(m[0], 9.0);
  EXPECT_EQ(DbGetCoordRefCoordD(8, &refId, m), DB_STS_COORD_NOT_FOUND);
}

TEST_F(CoordFrameDb, ReferenceNodes) {
  ASSERT_EQ(create(3), 4);
  int nodes[3] = {9, 9, 9};
  EXPECT_EQ(DbGetCoordRefNodes(3, nodes), 0);
  // With no reference nodes set, the call succeeds and overwrites the three 9s with zeros.
  EXPECT_EQ(nodes[0] + nodes[1] + nodes[2], 0);
  const int set[3] = {4, 5, 6};
  ASSERT_EQ(DbSetCoordRefNodes(3, set), 0);
  ASSERT_EQ(DbGetCoordRefNodes(3, nodes), 0);
  EXPECT_EQ(nodes[0], 4);
  EXPECT_EQ(nodes[1], 5);
  EXPECT_EQ(nodes[2], 6);
  // Replaces the whole set while keeping node 4 in another slot, so the replacement must not
  // remove a node that the new set still uses.
  const int other[3] = {7, 4, 8};
  ASSERT_EQ(DbSetCoordRefNodes(3, other), 0);
  ASSERT_EQ(DbGetCoordRefNodes(3, nodes), 0);
  EXPECT_EQ(nodes[0], 7);
  EXPECT_EQ(nodes[2], 8);
  // The three ids are given together or not at all: one 0 among real ids is refused, while three
  // zeros, used further down, clear the set.
  const int mixed[3] = {1, 0, 2};
  EXPECT_EQ(DbSetCoordRefNodes(3, mixed), DB_STS_COORD_INVALID_REF);
  // Node 4 stays a reference node; 5 and 6 are held by nothing and go.
  KdbRef<SimNode> node;
  EXPECT_TRUE(SimNode::lookup(node, 4).isOk());
  EXPECT_FALSE(SimNode::lookup(node, 5).isOk());
  EXPECT_FALSE(SimNode::lookup(node, 6).isOk());
  const int none[3] = {0, 0, 0};
  ASSERT_EQ(DbSetCoordRefNodes(3, none), 0);
  ASSERT_EQ(DbGetCoordRefNodes(3, nodes), 0);
  EXPECT_EQ(nodes[0] + nodes[1] + nodes[2], 0);
  // Cleared reference nodes held by nothing else are removed.
  for (int id : {4, 7, 8}) EXPECT_FALSE(SimNode::lookup(node, id).isOk()) << id;
  EXPECT_EQ(DbSetCoordRefNodes(99, set), DB_STS_COORD_NOT_FOUND);
}

TEST_F(CoordFrameDb, UpdateRecordsAndDoublePrecision) {
  // 1e-300 and 1e300 fit a double but lie outside the range of a float, so they show whether the
  // frame is stored in double precision.
  const double origin[3] = {1e-300, 2.0, 1e300};
  const double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int label = 0, next = 0;
  ASSERT_EQ(DbFCreateCoordinateFrameD(&label, 3, origin, axes, &next), 0);
  DbCoordFrameRecordD d{};
  // The label is the input that selects the frame; the read fills in the other fields.
  d.label = label;
  ASSERT_EQ(dbReadCoordFrameD(&d), 0);
  EXPECT_EQ(d.id, label);
  EXPECT_EQ(d.type, 3);
  // Nothing has set a working plane yet, so this is the value the frame got on creation.
  EXPECT_EQ(d.workingPlane, 3);
  EXPECT_EQ(d.origin[0], 1e-300);
  EXPECT_EQ(d.origin[2], 1e300);
  // Single precision: tiny values read as 0, huge ones as the largest float.
  DbCoordFrameRecord f{};
  f.label = label;
  ASSERT_EQ(dbReadCoordFrame(&f), 0);
  EXPECT_EQ(f.origin[0], 0.0f);
  EXPECT_EQ(f.origin[2], 3.4028235e38f);

  const float newOrigin[3] = {7, 8, 9};
  // Local x now runs along global z and local z along global -x, which keeps the frame
  // right-handed.
  const float newAxes[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
  ASSERT_EQ(DbFUpdateCoordinateFrame(label, 2, newOrigin, newAxes), 0);
  int id = 0, type = 0;
  float o[3], a[9];
  ASSERT_EQ(DbFGetCoordinateFrame(label, &id, &type, o, a), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(o[2], 9.0f);
  EXPECT_EQ(a[6], -1.0f);
  EXPECT_EQ(DbFUpdateCoordinateFrame(99, 2, newOrigin, newAxes), DB_STS_COORD_NOT_FOUND);

  // The id comes from the read above, so that read must come first. The following read reuses f,
  // which still holds the label.
  ASSERT_EQ(DbUpdateCfWorkPlane(id, 1), 0);
  ASSERT_EQ(dbReadCoordFrame(&f), 0);
  EXPECT_EQ(f.workingPlane, 1);
}

TEST_F(CoordFrameDb, LookupsPostingAndCounts) {
  ASSERT_EQ(create(5), 6);
  ASSERT_EQ(create(3), 6);
  int value = -1;
  // The lambdas capture nothing, so they convert to plain function pointers and calls with
  // different signatures fit one table.
  struct Case {
    const char* what;
    int status;
    int expected;
    int (*call)(int*);
  };
  const Case cases[] = {
      {"id by label", 0, 5, [](int* v) { return DbGetCoordFrameIdByLabel(5, v); }},
      {"missing label", DB_STS_COORD_NOT_FOUND, -1, [](int* v) { return DbGetCoordFrameIdByLabel(4, v); }},
      {"label by id", 0, 3, [](int* v) { return DbFGetCoordFrameLabel(3, v); }},
      {"count", 0, 2, [](int* v) { return DbCountCoordFrames(v); }},
      // The first frame of a walk over the table: the one created first.
      {"first label", 0, 5, [](int* v) { return DbGetMinCoordFrameLabel(v); }},
      {"post label 0", DB_STS_COORD_LABEL_ZERO_POST, -1, [](int*) { return DbPostCoordFrame(0); }},
      {"post missing", DB_STS_COORD_NOT_FOUND, -1, [](int*) { return DbPostCoordFrame(8); }},
      {"delete label 0", DB_STS_COORD_LABEL_ZERO_DELETE, -1, [](int*) { return DbFDeleteCoordinateFrame(0); }},
      {"delete missing", DB_STS_COORD_NOT_FOUND, -1, [](int*) { return DbFDeleteCoordinateFrame(8); }},
  };
  for (const Case& c : cases) {
    // Resetting the value for each case proves that a failing lookup writes nothing: its expected
    // value is still -1.
    value = -1;
    EXPECT_EQ(c.call(&value), c.status) << c.what;
    EXPECT_EQ(value, c.expected) << c.what;
  }
  EXPECT_EQ(DbCoordFrameExists(5), 1);
  EXPECT_EQ(DbCoordFrameExists(4), 0);
  ASSERT_EQ(DbPostCoordFrame(5), 0);
  KdbRef<CoordinateFrame> frame;
  ASSERT_TRUE(CoordinateFrame::lookup(frame, 5).isOk());
  // The same reference shows 1 here and 0 after unposting, with no second lookup in between.
  EXPECT_EQ(frame->posted(), 1);
  ASSERT_EQ(DbUnpostCoordFrame(5), 0);
  EXPECT_EQ(frame->posted(), 0);
}

TEST_F(CoordFrameDb, ReferenceFramesRefuseLoops) {
  for (int label : {1, 2, 3}) ASSERT_GT(create(label), 0);
  double m[16];
  // Gives each entry its own value, m[15] being 15.5, so a shifted or partial copy would be
  // noticed.
  for (int i = 0; i < 16; ++i) m[i] = i + 0.5;
  int ref = -1;
  float unchanged[16] = {42};
  ASSERT_EQ(DbGetCoordRefCoord(1, &ref, unchanged), 0);
  EXPECT_EQ(ref, 0);
  EXPECT_EQ(unchanged[0], 42);

  // 2 in 1, 3 in 2.
  ASSERT_EQ(DbSetCoordRefCoordD(2, 1, m), 0);
  ASSERT_EQ(DbSetCoordRefCoordD(3, 2, m), 0);
  struct Case {
    int id, refId, status;
  };
  // With 3 in 2 and 2 in 1, placing 1 in 2 closes a direct loop, 1 in 3 closes one through 2, and
  // 1 in 1 is a loop by itself. The other rows are a negative reference and a missing frame on
  // either side. All are refused, so the chain is intact for the checks below.
  const Case cases[] = {{1, 2, DB_STS_COORD_LOOP},      {1, 3, DB_STS_COORD_LOOP},
                        {1, 1, DB_STS_COORD_LOOP},      {1, -1, DB_STS_COORD_INVALID_REF},
                        {9, 1, DB_STS_COORD_NOT_FOUND}, {1, 9, DB_STS_COORD_NOT_FOUND}};
  for (const Case& c : cases) EXPECT_EQ(DbSetCoordRefCoordD(c.id, c.refId, m), c.status) << c.id << " in " << c.refId;
  int related = -1;
  // 3 reaches 1 through 2, so the relation follows the chain.
  ASSERT_EQ(DbCoordFramesRelated(3, 1, &related), 0);
  EXPECT_EQ(related, 1);

  double back[16];
  ASSERT_EQ(DbGetCoordRefCoordD(3, &ref, back), 0);
  EXPECT_EQ(ref, 2);
  EXPECT_EQ(back[15], 15.5);
  int count = 0;
  ASSERT_EQ(DbCountRefCoordFrames(1, &count), 0);
  // Counts direct users: frame 2 is defined in 1, while 3 hangs on 2 and is left out.
  EXPECT_EQ(count, 1);
  int ids[2] = {-1, -1};
  // Room for 0 ids must leave the array untouched.
  ASSERT_EQ(DbGetRefCoordFrames(2, 0, ids), 0);
  EXPECT_EQ(ids[0], -1);
  ASSERT_EQ(DbGetRefCoordFrames(2, 2, ids), 0);
  EXPECT_EQ(ids[0], 3);

  // Frame 2 is what 3 is defined in: it cannot go. Frame 3 can, and with it
  // its reference, which frees 2.
  EXPECT_EQ(DbFDeleteCoordinateFrame(2), DB_STS_COORD_IN_USE);
  EXPECT_EQ(DbCoordFrameExists(2), 1);
  ASSERT_EQ(DbFDeleteCoordinateFrame(3), 0);
  EXPECT_EQ(DbCoordFrameExists(3), 0);
  ASSERT_EQ(DbCountRefCoordFrames(2, &count), 0);
  EXPECT_EQ(count, 0);
  // Reference 0 detaches frame 2 from 1. Without this step frame 1 would still be in use and the
  // delete below would be refused.
  ASSERT_EQ(DbSetCoordRefCoordD(2, 0, m), 0);
  ASSERT_EQ(DbCoordFramesRelated(2, 1, &related), 0);
  EXPECT_EQ(related, 0);
  ASSERT_EQ(DbFDeleteCoordinateFrame(1), 0);
  EXPECT_EQ(DbFDeleteCoordinateFrame(1), DB_STS_COORD_NOT_FOUND);
}

TEST_F(CoordFrameDb, DeleteWithReferenceNodesAndForeignUse) {
  ASSERT_GT(create(1), 0);
  ASSERT_GT(create(2), 0);
  const int nodes[3] = {11, 12, 13};
  // A frame's own reference nodes do not keep it from being deleted, whereas the field made below
  // does block frame 2.
  ASSERT_EQ(DbSetCoordRefNodes(1, nodes), 0);
  ASSERT_EQ(DbFDeleteCoordinateFrame(1), 0);
  EXPECT_EQ(DbCoordFrameExists(1), 0);

  KdbRef<CoordinateFrame> frame;
  ASSERT_TRUE(CoordinateFrame::lookup(frame, 2).isOk());
  KdbRef<Field> field;
  ASSERT_TRUE(Field::insert(field, 1).isOk());
  ASSERT_TRUE(field->set_cid(frame).isOk());
  // Stores the field's link to the frame before the delete is tried, since that link is the use to
  // be found.
  ASSERT_TRUE(field.update().isOk());
  EXPECT_EQ(DbFDeleteCoordinateFrame(2), DB_STS_COORD_IN_USE);
  EXPECT_EQ(DbCoordFrameExists(2), 1);
}

TEST_F(CoordFrameDb, WalksInIdOrderAndOverPostedFrames) {
  int id = 0;
  // Asking for the next id before any walk was started is an error with its own status.
  EXPECT_EQ(DbGetNextCoordFrameId(&id), 13000085);
  // Created out of order on purpose: the walk must give 2, 5, 9.
  for (int label : {5, 2, 9}) ASSERT_GT(create(label), 0);
  ASSERT_EQ(DbPostCoordFrame(9), 0);
  ASSERT_EQ(DbPostCoordFrame(2), 0);
  struct Walk {
    int (*start)();
    int (*next)(int*);
    std::vector<int> expected;
  };
  const Walk walks[] = {{DbGetAllCoordFrameIds, DbGetNextCoordFrameId, {2, 5, 9}},
                        {DbGetAllLpCoordFrames, DbGetNextLpCoordFrame, {2, 9}}};
  for (const Walk& w : walks) {
    ASSERT_EQ(w.start(), 0);
    std::vector<int> got;
    int st = 0;
    while ((st = w.next(&id)) == 0) got.push_back(id);
    EXPECT_EQ(st, 13000117);
    EXPECT_EQ(got, w.expected);
    // The end status comes once; after it the walk counts as not started, giving the same status
    // as the call at the top of the test.
    EXPECT_EQ(w.next(&id), 13000085);
  }
}

TEST_F(CoordFrameDb, CurrentFrame) {
  ASSERT_GT(create(4), 0);
  int label = -1;
  // Creating a frame does not make it current, and the failing call still sets the label to 0.
  EXPECT_EQ(DbGetCurrentCoordFrame(&label), DB_STS_COORD_NOT_FOUND);
  EXPECT_EQ(label, 0);
  ASSERT_EQ(DbSetCurrentCoordFrame(4), 0);
  ASSERT_EQ(DbGetCurrentCoordFrame(&label), 0);
  EXPECT_EQ(label, 4);
  EXPECT_EQ(DbSetCurrentCoordFrame(7), DB_STS_COORD_NOT_FOUND);
  // The refused change to 7 leaves 4 as the current frame.
  ASSERT_EQ(DbGetCurrentCoordFrame(&label), 0);
  EXPECT_EQ(label, 4);
}

TEST_F(CoordFrameDb, ResultsCoordinateSystemsAreShared) {
  const float angles[3] = {10.0f, 20.0f, 30.0f};
  int first = 0, again = 0, other = 0;
  ASSERT_EQ(DbCreateResCoordFrameF(&first, 3, 1, 0, angles), 0);
  ASSERT_EQ(DbCreateResCoordFrameF(&again, 3, 1, 0, angles), 0);
  EXPECT_EQ(first, again);
  // Moves one angle by a single float step, which is enough for a separate system: sharing needs
  // exactly equal values, with no tolerance.
  const float nudged[3] = {10.0f, 20.0f, std::nextafter(30.0f, 100.0f)};
  ASSERT_EQ(DbCreateResCoordFrameF(&other, 3, 1, 0, nudged), 0);
  EXPECT_EQ(other, first + 1);
  DbResCoordFrameRecord record{other, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(DbGetResCoordFrame(&record), 0);
  EXPECT_EQ(record.projCid, 3);
  EXPECT_EQ(record.angle3, nudged[2]);
  record.id = 99;
  EXPECT_EQ(DbGetResCoordFrame(&record), DB_STS_MEM_NO_RECORD);
}

TEST_F(CoordFrameDb, Dumps) {
  // Seven frames make the list wrap, as a line holds five pairs.
  for (int label = 1; label <= 7; ++label) ASSERT_GT(create(label), 0);
  testing::internal::CaptureStdout();
  DbDumpAllCoords();
  DbDumpCoordById(-1);
  DbDumpCoord(3);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Coords (id,label)   : ( 1, 1 ), ( 2, 2 ), ( 3, 3 ), ( 4, 4 ), ( 5, 5 ), \n"
                     "                      ( 6, 6 ), ( 7, 7 ), \n"),
            std::string::npos)
      << out;
  // For id -1 the dump prints its heading and nothing else, so the next heading follows at once.
  EXPECT_NE(
      out.find("\n ------ dumpCoordById( -1 ) ------\n\n ------ dumpCoord( 3 ) ------\nCoord ID              : 3\n"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("Origin Coordinates    : 1.500000 -2.000000 3.000000\n"
                     "Rotation Matrix       : 0.000000 1.000000 0.000000\n"
                     "                        -1.000000 0.000000 0.000000\n"),
            std::string::npos)
      << out;
}
