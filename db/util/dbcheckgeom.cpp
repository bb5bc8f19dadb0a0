// Geometry consistency check.
#include "db/util/dbhooks.h"
#include "db/util/dbcheckgeom.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"

namespace {

// Walks the solids, surfaces, curves and points and checks that topology lists refer back to their
// owners, that hosts and embedded entities exist, and that hidden entities still have a user. One
// ChkRun goes through the passes with the print and repair switches and gathers a single status.
// The passes run from solids down to points, so a parent deleted by a repair is gone before its
// children count their live parents. Kinds are 0 to 3 here and index the reader table.
constexpr int CHK_POINT = 0, CHK_CURVE = 1, CHK_SURFACE = 2, CHK_SOLID = 3;

// State of one run. print affects the output alone; findings change the status and repairs are
// made whether or not it is set.
struct ChkRun {
  int print;
  int repair;
  int status = 0;

  // The format attribute counts the hidden this pointer as argument 1, hence 2 and 3.
  void say(const char* format, ...) const __attribute__((format(printf, 2, 3))) {
    if (!print) return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
  }
};

// A failing lookup or a finding with a code sets the status unless it is
// already above 1; a possible deletion raises it to at least 1.
void chkRaise(int* status, int code) {
  // The first code above 1 stays. A status of 1 followed by 13000036 becomes 13000036, and a later
  // 13000137 is then ignored.
  if (*status <= 1) *status = code;
}
void chkPossiblyDeleted(int* status) {
  // Never lowers a code that is already set.
  if (*status < 1) *status = 1;
}

// Indexed by the CHK_ kinds, so the order of the readers must match those constants.
int (*const chkReadKey[4])(int32_t, void**) = {mDbGetPointReadKeyId, mDbGetCurveReadKeyId, mDbGetSurfaceReadKeyId,
                                               mDbGetSolidReadKeyId};

// The address may be null after a failure, so callers must test the status before they read the
// record.
int chkRecord(int kind, int32_t id, const char** record) {
  void* address = nullptr;
  const int st = chkReadKey[kind](id, &address);
  *record = static_cast<const char*>(address);
  return st;
}

int32_t chkWord(const char* record, int32_t offset) {
  int32_t v;
  std::memcpy(&v, record + offset, 4);
  return v;
}

// Ids of a record's list (first word of each entry); the status of reading
// the list block.
int chkList(int kind, int32_t id, int32_t countOffset, int32_t keyOffset, int32_t entryBytes,
            std::vector<int32_t>* out) {
  // Cleared first, so a failure leaves the caller an empty list and not the ids of an earlier
  // call.
  out->clear();
  const char* record = nullptr;
  if (int st = chkRecord(kind, id, &record)) return st;
  const int32_t count = chkWord(record, countOffset);
  // An empty list succeeds without its key being used, so the key need not lead to a block.
  if (count <= 0) return 0;
  RecordKey key;
  std::memcpy(&key, record + keyOffset, sizeof key);
  const char* list = nullptr;
  if (int st = dbAddressForRead(key, &list)) return st;
  // entryBytes is the stride: with 12 the ids are read at bytes 0, 12 and 24, and the other words
  // of each entry are skipped.
  for (int32_t i = 0; i < count; ++i) out->push_back(chkWord(list, i * entryBytes));
  return 0;
}

bool chkContains(const std::vector<int32_t>& ids, int32_t id) {
  for (int32_t v : ids)
    if (v == id) return true;
  return false;
}

// Gathers the ids before a pass starts, so that repairs which delete records don't disturb the
// first/next walk. The first non-zero status ends the list, whether it means the end or a failure.
std::vector<int32_t> chkAllIds(int (*first)(int32_t*), int (*next)(int32_t*)) {
  std::vector<int32_t> ids;
  int32_t id = 0;
  for (int st = first(&id); st == 0; st = next(&id)) ids.push_back(id);
  return ids;
}

// A non-zero lookup status of whatever cause reads as having no hosts.
bool chkHasHosts(int kind, int32_t id) {
  int32_t k = 0, h = 0;
  return mDbGetFirstEntityAssoc(kind, id, &k, &h) == 0;
}

// Hard geometry may carry mesh; it is never taken for unused.
bool chkMeshed(int kind, int32_t id) {
  // The hook counts kinds from 1, hence kind + 1. If the query fails the entity counts as not
  // meshed.
  int hard = 0;
  return dbGeomServiceHooks().isHardGeometry(kind + 1, id, &hard) == 0 && hard != 0;
}

// The sign of the record's second word marks an entity as hidden.
bool chkHidden(const char* record) { return chkWord(record, 4) < 0; }

// Hosts, then embedded entities; true when both are fine.
bool chkAssociations(ChkRun& run, int kind, int32_t id, const char* noun) {
  // Embedded entities are looked at only when the hosts are fine, so one call reports one kind of
  // trouble.
  if (dbCheckHostsExist(kind, id, run.print, &run.status)) {
    run.say("Bad associations for %s ID %d\n", noun, id);
    return false;
  }
  if (dbCheckEmbeddedExist(kind, id, run.print, &run.status)) {
    run.say("Bad embeddings for %s ID %d\n", noun, id);
    return false;
  }
  return true;
}

// Forward associations lead to hosts and reverse ones to embedded entities. The pairs are
// collected first and looked up afterwards, which keeps record lookups out of the first/next walk.
int chkAssocWalk(int kind, int32_t id, int print, int* status, bool hosts) {
  std::vector<std::pair<int32_t, int32_t>> others;
  int32_t k = 0, e = 0;
  if (hosts) {
    for (int st = mDbGetFirstEntityAssoc(kind, id, &k, &e); st == 0; st = mDbGetNextEntityAssoc(&k, &e))
      others.emplace_back(k, e);
  } else {
    for (int st = mDbGetFirstEntityAssocRev(kind, id, &k, &e); st == 0; st = mDbGetNextEntityAssocRev(&k, &e))
      others.emplace_back(k, e);
  }
  int missing = 0;
  for (const auto& [otherKind, otherId] : others) {
    // Other kinds have no entry in the reader table, so they are passed over and not counted as
    // missing.
    if (otherKind < 0 || otherKind > 3) continue;
    const char* record = nullptr;
    const int st = chkRecord(otherKind, otherId, &record);
    if (st == 0) continue;
    ++missing;
    chkRaise(status, st);
    if (print)
      std::printf(hosts ? "Entity type %d, Id %d has association type %d, id %d that does not exist!!\n"
                        : "Entity type %d, Id %d has embedded type %d, id %d that does not exist!!\n",
                  kind, id, otherKind, otherId);
  }
  return missing;
}

// For each solid, checks the faces and their references back, then the associations, then whether
// the solid is still used. A solid that cannot be read is reported and skipped.
void chkSolids(ChkRun& run, bool orientation) {
  for (int32_t solid : chkAllIds(mDbGetFirstSolid, mDbGetNextSolid)) {
    const char* record = nullptr;
    if (int st = chkRecord(CHK_SOLID, solid, &record)) {
      run.say("Solid ID %d not found.\n", solid);
      chkRaise(&run.status, st);
      continue;
    }
    // Taken before further lookups and repairs, so the solid's record address is not needed again.
    const bool hidden = chkHidden(record);
    std::vector<int32_t> faces;
    if (int st = chkList(CHK_SOLID, solid, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, 12, &faces)) {
      run.say("Cannot get faces for Solid ID %d.\n", solid);
      chkRaise(&run.status, st);
      // An unreadable face list counts as empty, which lets the remaining checks of this solid
      // run.
      faces.clear();
    }
    for (size_t i = 0; i < faces.size(); ++i) {
      const int32_t face = faces[i];
      if (face <= 0) {
        // Positions are printed from 1, so a bad id at index 0 is face number 1.
        run.say("Face number %d does not exist for solid ID %d\n", static_cast<int>(i + 1), solid);
        chkRaise(&run.status, 13000036);
        continue;
      }
      const char* faceRecord = nullptr;
      if (int st = chkRecord(CHK_SURFACE, face, &faceRecord)) {
        run.say("Face (surface ID %d) does not exist for solid ID %d\n", face, solid);
        chkRaise(&run.status, st);
        continue;
      }
      std::vector<int32_t> bodies;
      if (int st = chkList(CHK_SURFACE, face, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, 4, &bodies)) {
        run.say("Face ID %d does not refer back to solid %d\n", face, solid);
        chkRaise(&run.status, st);
        continue;
      }
      // The reference back is present and nothing is left to do for this face. Surface 12 in solid
      // 5 passes when the solid list of 12 contains 5.
      if (chkContains(bodies, solid)) continue;
      if (run.repair) {
        // A repair that succeeds leaves the status as it was; only a failed one raises it.
        if (int st = dbGeomRecordHooks().addSurfaceToLabelIndex(face, solid)) {
          run.say("Cannot add solid ID %d to surface ID %d as a parent body", solid, face);
          chkRaise(&run.status, st);
        }
      } else {
        run.say("Face %d does not refer back to solid %d\n", face, solid);
        chkRaise(&run.status, 13000137);
      }
    }
    // The orientation check runs only for a solid whose hosts and embedded entities all exist.
    if (chkAssociations(run, CHK_SOLID, solid, "solid") && orientation) {
      if (dbGeomServiceHooks().checkSolidFaceOrientation(solid, run.repair, run.print) == 1) run.status = 1;
    }
    // Solids have no parent list here, so a hidden one is unused once it has neither hosts nor
    // mesh.
    if (hidden && !chkHasHosts(CHK_SOLID, solid) && !chkMeshed(CHK_SOLID, solid)) {
      if (run.repair)
        (void)dbGeomRecordHooks().deleteAndAssoc(3, solid);
      else {
        run.say("Solid ID %d possibly should have been deleted.\n", solid);
        chkPossiblyDeleted(&run.status);
      }
    }
  }
}

// Checks each surface downwards to its edges and upwards to its bodies. The edge list has 12-byte
// entries while the parent list holds bare 4-byte ids, so the strides must not be swapped.
void chkSurfaces(ChkRun& run) {
  for (int32_t surface : chkAllIds(mDbGetFirstSurface, mDbGetNextSurface)) {
    const char* record = nullptr;
    if (int st = chkRecord(CHK_SURFACE, surface, &record)) {
      run.say("Surface ID %d not found.\n", surface);
      chkRaise(&run.status, st);
      continue;
    }
    const bool hidden = chkHidden(record);
    std::vector<int32_t> edges;
    if (int st = chkList(CHK_SURFACE, surface, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 12, &edges)) {
      run.say("Cannot get edges for Surface ID %d.\n", surface);
      chkRaise(&run.status, st);
      edges.clear();
    }
    for (size_t i = 0; i < edges.size(); ++i) {
      const int32_t edge = edges[i];
      if (edge <= 0) {
        run.say("Edge number %d does not exist for surface ID %d\n", static_cast<int>(i + 1), surface);
        chkRaise(&run.status, 13000033);
        continue;
      }
      std::vector<int32_t> faces;
      const char* edgeRecord = nullptr;
      int st = chkRecord(CHK_CURVE, edge, &edgeRecord);
      // The edge's parent list is read only if the edge itself was found; failure of either is
      // reported as a missing edge.
      if (st == 0) st = chkList(CHK_CURVE, edge, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, 4, &faces);
      if (st) {
        run.say("Edge (curve ID %d) does not exist for surface ID %d\n", edge, surface);
        chkRaise(&run.status, st);
        continue;
      }
      if (chkContains(faces, surface)) continue;
      if (run.repair) {
        // Repairs the edge's side of the link; the surface's own edge list is left alone.
        if (int s = dbGeomServiceHooks().addSurfaceTopoRef(edge, surface)) {
          run.say("Cannot add surface ID %d to curve ID %d as a parent face", surface, edge);
          chkRaise(&run.status, s);
        }
      } else {
        run.say("Edge %d does not refer back to surface %d\n", edge, surface);
        chkRaise(&run.status, 13000036);
      }
    }
    std::vector<int32_t> bodies;
    if (int st = chkList(CHK_SURFACE, surface, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, 4, &bodies)) {
      run.say("Body(ies) not found for surface ID %d\n", surface);
      chkRaise(&run.status, st);
      bodies.clear();
    }
    // Counts the bodies that still keep the surface in use.
    int liveBodies = 0;
    for (size_t i = 0; i < bodies.size(); ++i) {
      const int32_t body = bodies[i];
      if (body <= 0) {
        run.say("Body number %d does not exist for surface ID %d\n", static_cast<int>(i + 1), surface);
        chkRaise(&run.status, 13000137);
        continue;
      }
      const char* bodyRecord = nullptr;
      if (int st = chkRecord(CHK_SOLID, body, &bodyRecord)) {
        // A repair drops the reference to a missing body and does not count it. Without repair the
        // body counts as live, so the surface is not also reported as unused. Take a hidden
        // surface without hosts or mesh that lists only the missing body 9: repair leaves 0 live
        // bodies and deletes it, a plain check leaves 1 and reports just the body.
        if (run.repair) {
          (void)dbGeomRecordHooks().removeMissingSurfaceBodies(surface, body);
        } else {
          run.say("Body (Solid ID %d) does not exist for surface ID %d\n", body, surface);
          chkRaise(&run.status, st);
          ++liveBodies;
        }
        continue;
      }
      ++liveBodies;
    }
    (void)chkAssociations(run, CHK_SURFACE, surface, "surface");
    // All four conditions are needed: a surface that is visible, has a live body, has a host or
    // carries mesh is kept.
    if (hidden && liveBodies == 0 && !chkHasHosts(CHK_SURFACE, surface) && !chkMeshed(CHK_SURFACE, surface)) {
      if (run.repair)
        (void)dbGeomRecordHooks().deleteAndAssoc(2, surface);
      else {
        run.say("Surface ID %d possibly should have been deleted.\n", surface);
        chkPossiblyDeleted(&run.status);
      }
    }
  }
}

// The same scheme one level down: vertices must list the curve, and faces decide whether it is
// still used. Both lists hold 4-byte ids.
void chkCurves(ChkRun& run) {
  for (int32_t curve : chkAllIds(mDbGetFirstCurve, mDbGetNextCurve)) {
    const char* record = nullptr;
    if (int st = chkRecord(CHK_CURVE, curve, &record)) {
      run.say("Curve ID %d not found.\n", curve);
      chkRaise(&run.status, st);
      continue;
    }
    const bool hidden = chkHidden(record);
    std::vector<int32_t> vertices;
    if (int st = chkList(CHK_CURVE, curve, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, 4, &vertices)) {
      run.say("Cannot get vertices for Edge ID %d.\n", curve);
      chkRaise(&run.status, st);
      vertices.clear();
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
      const int32_t vertex = vertices[i];
      if (vertex <= 0) {
        run.say("Vertex number %d does not exist for curve ID %d\n", static_cast<int>(i + 1), curve);
        chkRaise(&run.status, 13000035);
        continue;
      }
      std::vector<int32_t> edges;
      const char* pointRecord = nullptr;
      int st = chkRecord(CHK_POINT, vertex, &pointRecord);
      // The vertex must exist and its list of curves must be readable before the reference back
      // can be judged.
      if (st == 0) st = chkList(CHK_POINT, vertex, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, 4, &edges);
      if (st) {
        run.say("Vertex (Point ID %d) does not exist for curve ID %d\n", vertex, curve);
        chkRaise(&run.status, st);
        continue;
      }
      if (chkContains(edges, curve)) continue;
      if (run.repair) {
        // Adds the curve to the point's list of parents; the curve's own vertex list is not
        // changed.
        if (int s = dbGeomServiceHooks().addCurveTopoRef(vertex, curve)) {
          run.say("Cannot add curve ID %d to point ID %d as a parent edge", curve, vertex);
          chkRaise(&run.status, s);
        }
      } else {
        run.say("Vertex %d does not refer back to curve %d\n", vertex, curve);
        chkRaise(&run.status, 13000033);
      }
    }
    std::vector<int32_t> faces;
    if (int st = chkList(CHK_CURVE, curve, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, 4, &faces)) {
      run.say("Face(s) not found for curve ID %d\n", curve);
      chkRaise(&run.status, st);
      faces.clear();
    }
    // Follows the rule for bodies of a surface: a missing face counts as live unless this run
    // repairs. Ids of 0 or below are never counted.
    int liveFaces = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
      const int32_t face = faces[i];
      if (face <= 0) {
        run.say("Face number %d does not exist for curve ID %d\n", static_cast<int>(i + 1), curve);
        chkRaise(&run.status, 13000036);
        continue;
      }
      const char* faceRecord = nullptr;
      if (int st = chkRecord(CHK_SURFACE, face, &faceRecord)) {
        if (run.repair) {
          (void)dbGeomRecordHooks().removeMissingCurveFaces(curve, face);
        } else {
          run.say("Face (Surface ID %d) does not exist for curve ID %d\n", face, curve);
          chkRaise(&run.status, st);
          ++liveFaces;
        }
        continue;
      }
      ++liveFaces;
    }
    (void)chkAssociations(run, CHK_CURVE, curve, "curve");
    // Tested after the face loop, so references dropped there can leave the curve unused in this
    // same pass.
    if (hidden && liveFaces == 0 && !chkHasHosts(CHK_CURVE, curve) && !chkMeshed(CHK_CURVE, curve)) {
      if (run.repair)
        (void)dbGeomRecordHooks().deleteAndAssoc(1, curve);
      else {
        run.say("Curve ID %d possibly should have been deleted.\n", curve);
        chkPossiblyDeleted(&run.status);
      }
    }
  }
}

// Points are the lowest level, so there is no downward list to check, only the parent curves, the
// associations and whether the point is still used.
void chkPoints(ChkRun& run) {
  for (int32_t point : chkAllIds(mDbGetFirstPoint, mDbGetNextPoint)) {
    const char* record = nullptr;
    if (int st = chkRecord(CHK_POINT, point, &record)) {
      run.say("Point ID %d not found.\n", point);
      chkRaise(&run.status, st);
      continue;
    }
    const bool hidden = chkHidden(record);
    // Read together with the hidden mark, before lookups and repairs; it decides the deletion test
    // at the end.
    const int32_t kindWord = chkWord(record, 8);
    std::vector<int32_t> edges;
    if (int st = chkList(CHK_POINT, point, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, 4, &edges)) {
      run.say("Cannot get edges for Point ID %d.\n", point);
      chkRaise(&run.status, st);
      edges.clear();
    }
    int liveEdges = 0;
    for (int32_t edge : edges) {
      const char* edgeRecord = nullptr;
      if (int st = chkRecord(CHK_CURVE, edge, &edgeRecord)) {
        if (run.repair) {
          (void)dbGeomRecordHooks().addPointToLabelIndex(point, edge);
        } else {
          run.say("Edge (curve ID %d) does not exist for point ID %d\n", edge, point);
          chkRaise(&run.status, st);
          ++liveEdges;
        }
        continue;
      }
      ++liveEdges;
    }
    (void)chkAssociations(run, CHK_POINT, point, "point");
    const bool unused = hidden && !chkHasHosts(CHK_POINT, point) && !chkMeshed(CHK_POINT, point);
    // No live edge is required in both cases. A point whose word at byte 8 is 1 then qualifies
    // even when it is visible, hosted or meshed; other points must be hidden and without hosts and
    // mesh.
    if (liveEdges == 0 && (unused || kindWord == 1)) {
      if (run.repair)
        (void)dbGeomRecordHooks().deleteAndAssoc(0, point);
      else {
        run.say("Point ID %d possibly should have been deleted.\n", point);
        chkPossiblyDeleted(&run.status);
      }
    }
  }
}

// Accepts "yes" in whatever mix of case, such as "Yes" or "YES". The length test comes first and
// keeps the loop inside the string; "yes1" fails there.
bool chkOrientationWanted() {
  const char* value = std::getenv("CHECK_SOLID_FACES");
  if (!value || std::strlen(value) != 3) return false;
  // The cast matters because tolower is undefined for negative char values other than EOF.
  for (int i = 0; i < 3; ++i)
    if (std::tolower(static_cast<unsigned char>(value[i])) != "yes"[i]) return false;
  return true;
}

}  // namespace

// Public entry to the forward walk; the passes above use it too, through chkAssociations.
int dbCheckHostsExist(int kind, int32_t id, int print, int* status) {
  return chkAssocWalk(kind, id, print, status, true);
}

int dbCheckEmbeddedExist(int kind, int32_t id, int print, int* status) {
  return chkAssocWalk(kind, id, print, status, false);
}

// Runs the four passes on one status, so a code found among the solids outlasts those found later
// among the points.
int dbcheckgeometry(int print, int repair) {
  ChkRun run{print, repair};
  // Read once, so the setting holds for the whole run.
  const bool orientation = chkOrientationWanted();
  run.say(" \n\n------- dbcheckgeometry() --------\n");
  chkSolids(run, orientation);
  chkSurfaces(run);
  chkCurves(run);
  chkPoints(run);
  // Repairs that succeed don't raise the status, so this line can also appear after a run that
  // changed geometry.
  if (run.status == 0) run.say("Geometry Check: No errors found\n");
  if (print) std::fflush(stdout);
  return run.status;
}

int DbCheckGeometryPrint() { return dbcheckgeometry(1, 0); }

// Shares the solid pass with the full check, including the repairs and the deletion of unused
// solids, but prints no heading or closing line.
int DbCheckSolidFaces(int print, int repair) {
  ChkRun run{print, repair};
  chkSolids(run, chkOrientationWanted());
  if (print) std::fflush(stdout);
  return run.status;
}
