/*
 * Draws the marker and highlight lists through a table of display functions. Showing switches the
 * processing mode, reads the preferences, then sorts and walks each list that has pairs, skipping
 * repeats. Marker positions and highlight vertices come from database reads; a failed read costs
 * only that entry its marker or vertices, and the walk goes on. Every table entry starts as a
 * do-nothing function and is replaced only by a non-null one, so the hooks are called without a
 * null check.
 */
#include "sgm/sgmincongruentshow.h"

#include <cstring>
#include <vector>

#include "db/pref/dbpref.h"
#include "db/util/dbgeom.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmincongruent.h"
#include "sgm/sgmps.h"
#include "sgm/sgmtopo.h"

namespace {

constexpr int kPoint = 1, kCurve = 2, kSurface = 3, kSolid = 4;
constexpr int kShowMode = 2;
// Words count from 0 and hold 4 bytes: 5 * 4 = 20, and the three floats fill bytes 20 to 31.
constexpr int kCentreByte = 20;  // record words 5 to 7

// The -1 also keeps the later close from reaching the display.
int noSegment() { return -1; }
void noClose(int) {}
void noAnnounce(int, int, int) {}
void noMarker(const float*, int, int, int) {}
void noHighlight(int, int) {}

SgmIncongruentDisplayHooks& displayHooks() {
  static SgmIncongruentDisplayHooks h{noSegment, noClose, noAnnounce, noMarker, noHighlight};
  return h;
}

int intPref(int id, int fallback) {
  int value = 0;
  // The value counts only when the read returns 0; otherwise the fallback is used.
  return DbFGetIntPref(id, &value) == 0 ? value : fallback;
}

// The centre point kept in words 5 to 7 of a curve, surface or solid record.
int recordCentre(int kind, int id, float xyz[3]) {
  void* address = nullptr;
  int st = -1;
  switch (kind) {
    case kCurve:
      st = mDbGetCurveReadKeyId(id, &address);
      break;
    case kSurface:
      st = mDbGetSurfaceReadKeyId(id, &address);
      break;
    case kSolid:
      st = mDbGetSolidReadKeyId(id, &address);
      break;
    default:
      return -1;
  }
  if (st != 0) return st;
  // Copying bytes avoids reading floats through a pointer whose alignment and type are not known
  // here.
  std::memcpy(xyz, static_cast<const char*>(address) + kCentreByte, 3 * sizeof(float));
  return 0;
}

int position(int kind, int id, float xyz[3]) {
  if (kind != kPoint) return recordCentre(kind, id, xyz);
  const float* stored = nullptr;
  if (int st = SgmUGetPointBlobById(id, &stored)) return st;
  std::memcpy(xyz, stored, 3 * sizeof(float));
  return 0;
}

// Filled by position in SgmIncongruentGeomShow, so the order of the fields must match the order of
// the reads there; the shared colour stands before the plain one.
struct Prefs {
  int announce, type, typeShared, colourShared, colour, size;
};

int showMarkers(const Prefs& p) {
  int status = 0;
  SgmIncongruentGeomOpenSegment();
  SgmIncongruentGeomSortList(SGM_INCONGRUENT_MARKERS);
  const SgmIncongruentDisplayHooks& d = SgmIncongruentDisplay();
  int kind = 0, id = 0, lastKind = 0, lastId = 0;
  bool first = true;
  while (SgmIncongruentGeomNextPair(SGM_INCONGRUENT_MARKERS, &kind, &id)) {
    // The list is sorted, so repeats are neighbours: (2, 5), (2, 5), (2, 8) gives two markers. The
    // first flag keeps a leading (0, 0) from matching the initial values.
    if (!first && kind == lastKind && id == lastId) continue;
    first = false;
    lastKind = kind;
    lastId = id;
    // Announced before the position is read, so an entity is named even when its marker cannot be
    // placed.
    if (kind >= kCurve && kind <= kSolid) d.announce(kind, id, p.announce);
    float xyz[3] = {0, 0, 0};
    status = position(kind, id, xyz);
    if (status != 0) continue;
    bool shared = false;
    if (kind == kCurve) {
      int faces = 0;
      const int st = SgmDbCountSurfacesOfEdge(id, &faces);
      // A curve counts as shared with two or more faces, and also when the faces cannot be
      // counted; one face or none gives the plain type and colour.
      shared = st != 0 || faces >= 2;
    }
    if (shared)
      d.marker(xyz, p.typeShared, p.colourShared, p.size);
    else
      d.marker(xyz, p.type, p.colour, p.size);
  }
  SgmIncongruentGeomCloseSegment();
  SgmIncongruentGeomRewindList(SGM_INCONGRUENT_MARKERS);
  return status;
}

// The non-zero vertex ids of an edge, face or body; a read's status.
int vertexIds(int kind, int id, std::vector<int>* ids) {
  int st = 0, count = 0;
  switch (kind) {
    case kCurve: {
      int start = 0, end = 0;
      st = SgmDbGetEdgeVertexIds(id, &start, &end);
      if (st == 0) *ids = {start, end};
      return st;
    }
    case kSurface: {
      int countStatus = 0;
      st = SgmDbGetNumVerticesSurface(id, &count, &countStatus);
      // The call and the count each have a status, and both must be 0 before the count is used to
      // size the array.
      if (st == 0) st = countStatus;
      if (st != 0 || count <= 0) return st;
      ids->assign(static_cast<std::size_t>(count), 0);
      return SgmDbGetGFaceVertexIds(id, count, ids->data());
    }
    case kSolid: {
      int countStatus = 0;
      st = SgmDbGetNumVerticesBody(id, &count, &countStatus);
      if (st == 0) st = countStatus;
      if (st != 0 || count <= 0) return st;
      ids->assign(static_cast<std::size_t>(count), 0);
      SgmDbGetGBdyVertexIds(id, count, ids->data(), &st);
      return st;
    }
    default:
      // Other kinds, points among them, have no vertices to add, which is not a failure.
      return 0;
  }
}

int showHighlights() {
  int status = 0;
  SgmIncongruentGeomSortList(SGM_INCONGRUENT_HIGHLIGHTS);
  const SgmIncongruentDisplayHooks& d = SgmIncongruentDisplay();
  int kind = 0, id = 0, lastKind = 0, lastId = 0;
  bool first = true;
  std::vector<int> vertices;
  while (SgmIncongruentGeomNextPair(SGM_INCONGRUENT_HIGHLIGHTS, &kind, &id)) {
    if (!first && kind == lastKind && id == lastId) continue;
    first = false;
    lastKind = kind;
    lastId = id;
    d.highlight(kind, id);
    // The reader leaves the vector untouched on failure or a zero count, so without this the
    // vertices of the entity before would be highlighted again.
    vertices.clear();
    status = vertexIds(kind, id, &vertices);
    if (status != 0) continue;
    // An edge with the ids 12 and 0 highlights only vertex 12.
    for (int v : vertices)
      if (v != 0) d.highlight(kPoint, v);
  }
  SgmIncongruentGeomRewindList(SGM_INCONGRUENT_HIGHLIGHTS);
  return status;
}

}  // namespace

void SgmIncongruentSetDisplayHooks(const SgmIncongruentDisplayHooks* hooks) {
  SgmIncongruentDisplayHooks& h = displayHooks();
  // Starting from the defaults makes each call replace the whole table, so no hook of an earlier
  // one survives.
  h = SgmIncongruentDisplayHooks{noSegment, noClose, noAnnounce, noMarker, noHighlight};
  if (!hooks) return;
  if (hooks->openSegment) h.openSegment = hooks->openSegment;
  if (hooks->closeSegment) h.closeSegment = hooks->closeSegment;
  if (hooks->announce) h.announce = hooks->announce;
  if (hooks->marker) h.marker = hooks->marker;
  if (hooks->highlight) h.highlight = hooks->highlight;
}

const SgmIncongruentDisplayHooks& SgmIncongruentDisplay() { return displayHooks(); }

int SgmIncongruentGeomShow() {
  const int previous = SgmSetProcessingMode(kShowMode);
  const Prefs p{intPref(SGM_PREF_INCONGRUENT_ANNOUNCE, 1), intPref(SGM_PREF_MARKER_TYPE, 10),
                intPref(SGM_PREF_MARKER_TYPE_SHARED, 10),  intPref(SGM_PREF_MARKER_COLOUR_SHARED, 5),
                intPref(SGM_PREF_MARKER_COLOUR, 5),        intPref(SGM_PREF_MARKER_SIZE, 16)};
  // A segment left open by an earlier caller is closed even when no markers follow.
  SgmIncongruentGeomCloseSegment();
  int status = 0;
  // A disabled list counts 0, so it opens no segment and leaves the status alone.
  if (SgmIncongruentGeomListCount(SGM_INCONGRUENT_MARKERS) > 0) status = showMarkers(p);
  if (SgmIncongruentGeomListCount(SGM_INCONGRUENT_HIGHLIGHTS) > 0) status = showHighlights();
  (void)SgmSetProcessingMode(previous);
  return status;
}
