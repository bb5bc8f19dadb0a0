// Showing the incongruent-geometry lists through a recording display: the
// markers of distinct pairs at the entities' positions with the marker
// preferences (or their defaults), the highlights of distinct pairs followed
// by their vertices, the processing mode and the segment around them, and
// the lists' read positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/pref/dbpref.h"
#include "sgm/sgmincongruent.h"
#include "sgm/sgmincongruentshow.h"
#include "sgm/sgmps.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

using namespace geomtest;

// Runs the show routine of the incongruent-geometry lists against a fake display and compares what
// that display was told, step by step. The fixture builds a small database of points, curves and
// faces, registers five recording callbacks and resets the lists; tests then add kind and id pairs
// (1 point, 2 curve, 3 surface) and call the show. The callbacks append to one static log, so both
// the calls and their order can be checked. Coordinates are compared exactly, which works because
// the expected values are the very floats stored in the records. The last test leaves the fixture
// out and exercises only the lists.
struct Event {
  std::string what;
  int a = 0, b = 0, c = 0, d = 0;
  float xyz[3] = {0, 0, 0};
  bool operator==(const Event& o) const {
    return what == o.what && a == o.a && b == o.b && c == o.c && d == o.d && xyz[0] == o.xyz[0] && xyz[1] == o.xyz[1] &&
           xyz[2] == o.xyz[2];
  }
};
// Lets the test framework print a mismatching event by its fields instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << e.what << "(" << e.a << "," << e.b << "," << e.c << "," << e.d << " @" << e.xyz[0] << "," << e.xyz[1]
            << "," << e.xyz[2] << ")";
}

// The display callbacks are plain functions with no context argument, so they reach the log
// through this static. It outlives each test, which is why the fixture clears it.
std::vector<Event>& events() {
  static std::vector<Event> e;
  return e;
}
int openSegment() {
  // An argument of -1 reads the processing mode without changing it, so the event captures the
  // mode in force when the segment opens.
  events().push_back({"open", SgmSetProcessingMode(-1)});
  // An arbitrary id that the tests expect back in the close event and from the segment query.
  return 7;
}
void closeSegment(int id) { events().push_back({"close", id}); }
void announce(int kind, int id, int mode) { events().push_back({"announce", kind, id, mode}); }
void marker(const float p[3], int type, int colour, int size) {
  Event e{"marker", type, colour, size};
  // The size is taken from the array member, since the parameter p is really a pointer and its
  // sizeof would not cover three floats.
  std::memcpy(e.xyz, p, sizeof e.xyz);
  events().push_back(e);
}
void highlight(int kind, int id) { events().push_back({"highlight", kind, id}); }

Event markerAt(float x, float y, float z, int type, int colour, int size) {
  Event e{"marker", type, colour, size};
  e.xyz[0] = x;
  e.xyz[1] = y;
  e.xyz[2] = z;
  return e;
}

// Writes the centre point kept in words 5 to 7 of a curve or surface record.
void setCentre(int kind, int id, float x, float y, float z) {
  void* address = nullptr;
  // Any kind other than 2 is treated as a surface. A failed assertion here leaves only this
  // helper; the calling test or SetUp goes on.
  ASSERT_EQ(kind == 2 ? mDbGetCurveWriteKeyId(id, &address) : mDbGetSurfaceWriteKeyId(id, &address), 0);
  const float xyz[3] = {x, y, z};
  // Word 5 of 4-byte words starts at byte 20.
  std::memcpy(static_cast<char*>(address) + 20, xyz, sizeof xyz);
}

class SgmIncongruentShow : public GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    const SgmIncongruentDisplayHooks hooks{openSegment, closeSegment, announce, marker, highlight};
    SgmIncongruentSetDisplayHooks(&hooks);
    events().clear();
    // The points are (0, 0, -1), (1, 10, -1), (2, 20, -1) and (3, 30, -1), so a point marker's
    // position tells which point it came from.
    for (int i = 0; i < 4; ++i) p_[i] = makePoint(static_cast<float>(i), 10.0f * static_cast<float>(i), -1.0f);
    const int senses[4] = {0, 0, 0, 0};
    face_ = quadFace(p_, senses, 1001, c_);
    // Curve c0 lies between two visible faces, c1 on one.
    const int s1 = makeSurface(4), s2 = makeSurface(5);
    // Two surfaces in this list make c0 a shared curve, which selects the shared marker
    // preferences; c1 with one surface gets the plain ones.
    setList(1, c_[0], DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {s1, s2});
    setList(1, c_[1], DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {s1});
    setCentre(2, c_[0], 0.5f, 0, 0);
    setCentre(2, c_[1], 1.5f, 15, -1);
    setCentre(3, face_, 1.5f, 15, -1);
    ASSERT_EQ(SgmIncongruentGeomReset(), 0);
  }
  // The lists are cleaned up while the display is still registered, so that a segment left open is
  // closed through it; the database session ends last.
  void TearDown() override {
    (void)SgmIncongruentGeomCleanup();
    SgmIncongruentSetDisplayHooks(nullptr);
    GeomSession::TearDown();
  }
  int p_[4] = {};
  int c_[4] = {};
  int face_ = 0;
};

TEST_F(SgmIncongruentShow, MarkersOfDistinctPairsUseThePreferencesOrTheirDefaults) {
  // 514 and 517 are set; the other four fall back to their defaults.
  ASSERT_EQ(DbFAddPref(SGM_PREF_MARKER_TYPE, DB_PREF_INT, 3, 0, 0, ""), 0);
  ASSERT_EQ(DbFAddPref(SGM_PREF_MARKER_SIZE, DB_PREF_INT, 21, 0, 0, ""), 0);
  // c1 is added twice: the list keeps both entries, but the show must draw it once.
  for (int id : {c_[1], c_[0], c_[1]}) ASSERT_EQ(SgmIncongruentGeomAddMarker(2, id), 0);
  ASSERT_EQ(SgmIncongruentGeomAddMarker(3, face_), 0);
  ASSERT_EQ(SgmIncongruentGeomAddMarker(1, p_[2]), 0);
  const int mode = SgmSetProcessingMode(-1);
  // The show runs in mode 2, so starting in another mode is what makes the open event and the
  // later restore check meaningful.
  ASSERT_NE(mode, 2);

  EXPECT_EQ(SgmIncongruentGeomShow(), 0);
  EXPECT_EQ(SgmSetProcessingMode(-1), mode);
  // Sorted by kind, then id: the point, c0 (shared), c1, the face.
  const std::vector<Event> expected = {
      {"open", 2},
      markerAt(2, 20, -1, 3, 5, 21),
      {"announce", 2, c_[0], 1},
      markerAt(0.5f, 0, 0, 10, 5, 21),
      {"announce", 2, c_[1], 1},
      markerAt(1.5f, 15, -1, 3, 5, 21),
      {"announce", 3, face_, 1},
      markerAt(1.5f, 15, -1, 3, 5, 21),
      {"close", 7},
  };
  // Type 3 comes from the preference, while the shared c0 falls back to type 10. Colour 5 is a
  // default, and size 21 applies to shared and plain markers alike. The point is drawn without an
  // announcement.
  EXPECT_EQ(events(), expected);
  int segment = 0;
  EXPECT_EQ(SgmIncongruentGeomSegment(&segment), 0);
  // The segment was closed by the show, so the query returns 0 and gives -1 as the id.
  EXPECT_EQ(segment, -1);
  // The list is kept, sorted, and read again from its start.
  EXPECT_EQ(SgmIncongruentGeomListCount(SGM_INCONGRUENT_MARKERS), 5);
  int kind = 0, id = 0;
  ASSERT_EQ(SgmIncongruentGeomNextPair(SGM_INCONGRUENT_MARKERS, &kind, &id), 1);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(id, p_[2]);
}

TEST_F(SgmIncongruentShow, SharedMarkerPreferencesAndAnUnreadablePosition) {
  ASSERT_EQ(DbFAddPref(SGM_PREF_MARKER_TYPE_SHARED, DB_PREF_INT, 8, 0, 0, ""), 0);
  ASSERT_EQ(DbFAddPref(SGM_PREF_MARKER_COLOUR_SHARED, DB_PREF_INT, 2, 0, 0, ""), 0);
  ASSERT_EQ(DbFAddPref(SGM_PREF_INCONGRUENT_ANNOUNCE, DB_PREF_INT, 4, 0, 0, ""), 0);
  ASSERT_EQ(SgmIncongruentGeomAddMarker(2, c_[0]), 0);
  // Adding does not look the entity up, so the bad id is only noticed when the show reads its
  // position.
  ASSERT_EQ(SgmIncongruentGeomAddMarker(2, 999999), 0);  // no such curve
  EXPECT_NE(SgmIncongruentGeomShow(), 0);
  // The missing curve is announced but gets no marker, and the segment is still closed despite the
  // error. Size 16 is the default here, and announcement mode 4 replaces the default 1.
  const std::vector<Event> expected = {
      {"open", 2}, {"announce", 2, c_[0], 4}, markerAt(0.5f, 0, 0, 8, 2, 16), {"announce", 2, 999999, 4}, {"close", 7},
  };
  EXPECT_EQ(events(), expected);
}

TEST_F(SgmIncongruentShow, HighlightsOfDistinctPairsAndTheirVertices) {
  for (int i = 0; i < 2; ++i) ASSERT_EQ(SgmIncongruentGeomAddHighlight(3, face_), 0);
  ASSERT_EQ(SgmIncongruentGeomAddHighlight(2, c_[2]), 0);
  ASSERT_EQ(SgmIncongruentGeomAddHighlight(1, p_[1]), 0);
  EXPECT_EQ(SgmIncongruentGeomShow(), 0);
  // No marker list: no segment. Curve c2 runs from p3 to p2.
  ASSERT_EQ(events().size(), 9u);
  // The nine events are one for the point, three for the curve with its two ends, and five for the
  // face, listed twice but shown once, with its four corners.
  const std::vector<Event> head(events().begin(), events().begin() + 5);
  const std::vector<Event> expectedHead = {
      {"highlight", 1, p_[1]}, {"highlight", 2, c_[2]}, {"highlight", 1, p_[3]},
      {"highlight", 1, p_[2]}, {"highlight", 3, face_},
  };
  EXPECT_EQ(head, expectedHead);
  std::vector<int> faceVertices;
  // Corners are compared as a sorted set because their order is not fixed here. Points p1, p2 and
  // p3 appear again although already highlighted: only list pairs are made distinct, not the
  // vertices that follow them.
  for (std::size_t i = 5; i < events().size(); ++i) {
    EXPECT_EQ(events()[i].what, "highlight");
    EXPECT_EQ(events()[i].a, 1);
    faceVertices.push_back(events()[i].b);
  }
  std::sort(faceVertices.begin(), faceVertices.end());
  std::vector<int> corners(p_, p_ + 4);
  std::sort(corners.begin(), corners.end());
  EXPECT_EQ(faceVertices, corners);
  int kind = 0, id = 0;
  ASSERT_EQ(SgmIncongruentGeomNextPair(SGM_INCONGRUENT_HIGHLIGHTS, &kind, &id), 1);
  EXPECT_EQ(kind, 1);
}

TEST_F(SgmIncongruentShow, WithoutADisplayOnlyTheReadsHappen) {
  // Replaces the display registered by the fixture, so any event in the log would mean a callback
  // was still reached.
  SgmIncongruentSetDisplayHooks(nullptr);
  ASSERT_EQ(SgmIncongruentGeomAddMarker(2, c_[0]), 0);
  ASSERT_EQ(SgmIncongruentGeomAddHighlight(3, face_), 0);
  const int mode = SgmSetProcessingMode(-1);
  EXPECT_EQ(SgmIncongruentGeomShow(), 0);
  EXPECT_EQ(SgmSetProcessingMode(-1), mode);
  EXPECT_TRUE(events().empty());
  int segment = 0;
  EXPECT_EQ(SgmIncongruentGeomSegment(&segment), 0);
  // Disabled lists show nothing.
  ASSERT_EQ(SgmIncongruentGeomCleanup(), 0);
  EXPECT_EQ(SgmIncongruentGeomShow(), 0);
  EXPECT_TRUE(events().empty());
}

TEST_F(SgmIncongruentShow, CleanupClosesAnOpenSegmentThroughTheDisplay) {
  SgmIncongruentGeomOpenSegment();
  int segment = 0;
  ASSERT_EQ(SgmIncongruentGeomSegment(&segment), 1);
  EXPECT_EQ(segment, 7);
  ASSERT_EQ(SgmIncongruentGeomCleanup(), 0);
  ASSERT_EQ(events().size(), 2u);
  // Only the close event is compared in full; the open event carries whatever mode was current,
  // since no show has set it.
  EXPECT_EQ(events()[1], (Event{"close", 7}));
  EXPECT_EQ(SgmIncongruentGeomSegment(&segment), 0);
  EXPECT_EQ(segment, -1);
}

TEST(SgmIncongruentRead, ReadPositionsFollowTheListsChanges) {
  ASSERT_EQ(SgmIncongruentGeomReset(), 0);
  // These ids are never looked up, so no database session is needed. Their unsorted order shows
  // that adding alone does not sort the list.
  for (int id : {9, 4, 6}) ASSERT_EQ(SgmIncongruentGeomAddHighlight(3, id), 0);
  int kind = 0, id = 0;
  std::vector<int> read;
  while (SgmIncongruentGeomNextPair(SGM_INCONGRUENT_HIGHLIGHTS, &kind, &id)) read.push_back(id);
  EXPECT_EQ(read, (std::vector<int>{9, 4, 6}));
  // At the end of the list a further read keeps returning 0 rather than wrapping round to the
  // first pair.
  EXPECT_EQ(SgmIncongruentGeomNextPair(SGM_INCONGRUENT_HIGHLIGHTS, &kind, &id), 0);
  // Removing rebuilds the list sorted; reading starts over.
  ASSERT_EQ(SgmIncongruentGeomRemoveHighlight(3, 4), 0);
  read.clear();
  while (SgmIncongruentGeomNextPair(SGM_INCONGRUENT_HIGHLIGHTS, &kind, &id)) read.push_back(id);
  EXPECT_EQ(read, (std::vector<int>{6, 9}));
  SgmIncongruentGeomRewindList(SGM_INCONGRUENT_HIGHLIGHTS);
  ASSERT_EQ(SgmIncongruentGeomNextPair(SGM_INCONGRUENT_HIGHLIGHTS, &kind, &id), 1);
  EXPECT_EQ(id, 6);
  // A disabled list reads nothing.
  EXPECT_EQ(SgmIncongruentGeomNextPair(SGM_INCONGRUENT_MARKERS, &kind, &id), 0);
  ASSERT_EQ(SgmIncongruentGeomCleanup(), 0);
  EXPECT_EQ(SgmIncongruentGeomNextPair(SGM_INCONGRUENT_HIGHLIGHTS, &kind, &id), 0);
  EXPECT_EQ(SgmIncongruentGeomListCount(SGM_INCONGRUENT_HIGHLIGHTS), 0);
}

}  // namespace
