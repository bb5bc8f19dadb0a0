// Topology lists of geometry records.
#include "db/geometry/geomtopo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomrec.h"
#include "db/util/dbfatal.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbhooks.h"

// The list of `stride` words per item at (countOffset, keyOffset) of a record.
int DbGeomRecordItems(DbGeomReadById read, int id, int32_t countOffset, int32_t keyOffset, int stride,
                      std::vector<int32_t>* out) {
  void* address = nullptr;
  // A failed record read returns before out is touched, so the caller's vector keeps its old
  // contents. A failure of the later list read leaves it empty.
  if (const int st = read(id, &address)) return st;
  int32_t count = 0;
  RecordKey key{0, 0};
  // The two words are copied out by byte offset, so the offsets must be byte offsets within the
  // record that read returns.
  std::memcpy(&count, static_cast<const char*>(address) + countOffset, 4);
  std::memcpy(&key, static_cast<const char*>(address) + keyOffset, sizeof key);
  out->clear();
  // A zero or negative count is a valid empty list: the key is not followed, out stays empty and
  // the status is 0.
  if (count <= 0) return 0;
  const int32_t* items = nullptr;
  // The count is widened before the multiplication, so count times stride is not computed in 32
  // bits, where a large count would overflow.
  if (const int st = dbRecordRead(key, std::int64_t{count} * stride, &items)) return st;
  out->assign(items, items + static_cast<long>(count) * stride);
  return 0;
}

namespace {

using ReadById = DbGeomReadById;

// The distinct ids of a list in stored order.
std::vector<int32_t> gtDistinct(const std::vector<int32_t>& ids) {
  std::vector<int32_t> out;
  std::unordered_set<int32_t> seen;
  // insert reports whether the id is new, so the first occurrence fixes the place of an id: 5, 7,
  // 5, 9 gives 5, 7, 9.
  for (int32_t id : ids)
    if (seen.insert(id).second) out.push_back(id);
  return out;
}

int gtGetUpward(ReadById read, int id, int32_t countOffset, int32_t keyOffset, int max, int* ids) {
  std::vector<int32_t> list;
  // Repeats are dropped before max is applied, so they use up no room: 5, 5, 7 with max 2 gives 5,
  // 7. A longer list is cut without an error, and the caller learns the full number from
  // gtCountUpward.
  if (const int st = DbGeomRecordItems(read, id, countOffset, keyOffset, 1, &list)) return st;
  const std::vector<int32_t> distinct = gtDistinct(list);
  // A negative max is raised to 0 before the cast, because as an unsigned size it would become
  // huge and lift the limit.
  const std::size_t n = std::min<std::size_t>(distinct.size(), static_cast<std::size_t>(std::max(max, 0)));
  std::copy(distinct.begin(), distinct.begin() + static_cast<long>(n), ids);
  return 0;
}

int gtCountUpward(ReadById read, int id, int32_t countOffset, int32_t keyOffset, int* count) {
  std::vector<int32_t> list;
  // This applies the same duplicate rule as gtGetUpward, so the count is the max that returns the
  // whole list.
  if (const int st = DbGeomRecordItems(read, id, countOffset, keyOffset, 1, &list)) return st;
  *count = static_cast<int>(gtDistinct(list).size());
  return 0;
}

// Removes the first occurrence of value from a list.
int gtRemoveOne(int kind, int id, int32_t countOffset, int32_t keyOffset, int32_t value) {
  // The callback reports whether it changed the list. One call takes out one entry, so a value
  // stored twice is still listed after the first removal.
  return dbGeomListRewrite(kind, id, countOffset, keyOffset, [value](std::vector<int32_t>& list) {
    const auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
  });
}

}  // namespace

int DbGetSolidsForSurface(int surfaceId, int max, int* ids) {
  return gtGetUpward(mDbGetSurfaceReadKeyId, surfaceId, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, max, ids);
}
int DbCountSolidsForSurface(int surfaceId, int* count) {
  return gtCountUpward(mDbGetSurfaceReadKeyId, surfaceId, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, count);
}
int DbGetSurfacesForEdge(int curveId, int max, int* ids) {
  return gtGetUpward(mDbGetCurveReadKeyId, curveId, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, max, ids);
}
int DbCountSurfacesForEdge(int curveId, int* count) {
  return gtCountUpward(mDbGetCurveReadKeyId, curveId, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, count);
}
int DbGetCurvesForVertex(int pointId, int max, int* ids) {
  return gtGetUpward(mDbGetPointReadKeyId, pointId, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, max, ids);
}
int DbCountCurvesForVertex(int pointId, int* count) {
  return gtCountUpward(mDbGetPointReadKeyId, pointId, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, count);
}

int DbGetSurfacesForVertex(int pointId, int* n, int* ids) {
  // n carries the room in and the count out, so the room is saved before it is zeroed. Each error
  // return below then leaves *n at 0.
  const int room = *n;
  *n = 0;
  std::vector<int32_t> curves, surfaces;
  if (const int st =
          DbGeomRecordItems(mDbGetPointReadKeyId, pointId, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, 1, &curves))
    return st;
  // The set spans all curves of the point, so a surface shared by two of them is listed once:
  // curves with surfaces 4, 5 and 5, 6 give 4, 5, 6.
  std::unordered_set<int32_t> seen;
  int count = 0;
  for (int32_t curve : curves) {
    if (const int st = DbGeomRecordItems(mDbGetCurveReadKeyId, curve, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, 1,
                                         &surfaces))
      return st;
    for (int32_t surface : surfaces) {
      if (!seen.insert(surface).second) continue;
      // This test follows the duplicate test, so repeats after the array has filled are no error.
      // When it does fail, ids already holds room entries although *n stays 0.
      if (count == room) return DB_STS_TOPO_TOO_MANY;
      ids[count++] = surface;
    }
  }
  *n = count;
  return 0;
}

int DbGetSolidFaceCount(int solidId, int* count) {
  void* address = nullptr;
  if (const int st = mDbGetSolidReadKeyId(solidId, &address)) return st;
  std::memcpy(count, static_cast<const char*>(address) + DB_SOLID_SURFACES_COUNT, 4);
  return 0;
}

int DbGetSolidFaceIds(DbSolidFaceList* list) {
  std::vector<int32_t> items;
  if (const int st = DbGeomRecordItems(mDbGetSolidReadKeyId, list->solidId, DB_SOLID_SURFACES_COUNT,
                                       DB_SOLID_SURFACES_KEY, 3, &items))
    return st;
  // Items are (surface id, shell id, orientation); never more than stored.
  const int n = std::min(list->count, static_cast<int>(items.size() / 3));
  // list->count is not updated, so when the solid stores fewer faces than asked for, the caller
  // must take the number from DbGetSolidFaceCount. A negative count copies nothing.
  for (int i = 0; i < n; ++i) {
    list->surfaceIds[i] = items[3 * i];
    list->orientations[i] = items[3 * i + 2];
    if (list->shellIds) list->shellIds[i] = items[3 * i + 1];
  }
  return 0;
}

int DbRemoveCurveTopoRef(int pointId, int curveId) {
  // The first argument is the record kind and must match the offsets: 0 goes with the point's
  // list, 1 with the curve's and 2 with the surface's.
  return gtRemoveOne(0, pointId, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, curveId);
}
int DbRemoveSurfaceTopoRef(int curveId, int surfaceId) {
  return gtRemoveOne(1, curveId, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, surfaceId);
}
int DbRemoveSolidTopoRef(int surfaceId, int solidId) {
  return gtRemoveOne(2, surfaceId, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, solidId);
}
int DbAddSolidTopoRef(int surfaceId, int solidId) {
  return dbGeomListRewrite(2, surfaceId, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY,
                           [solidId](std::vector<int32_t>& list) {
                             // There is no check for an existing entry, so the same solid can be
                             // listed more than once. The upward readers hide such repeats, and
                             // DbRemoveSolidTopoRef undoes one addition per call.
                             list.push_back(solidId);
                             return true;
                           });
}

namespace {

// The field order is the word order of a stored edge item, which gtFaceEdges relies on when it
// fills the struct by position. Edges of one loop share the loop value; sense counts as zero or
// nonzero.
struct GtEdge {
  int32_t curve, loop, sense;
};

int gtFaceEdges(int surfaceId, std::vector<GtEdge>* edges) {
  std::vector<int32_t> items;
  if (const int st = DbGeomRecordItems(mDbGetSurfaceReadKeyId, surfaceId, DB_SURFACE_CURVES_COUNT,
                                       DB_SURFACE_CURVES_KEY, 3, &items))
    return st;
  edges->clear();
  for (std::size_t i = 0; i + 2 < items.size(); i += 3) edges->push_back({items[i], items[i + 1], items[i + 2]});
  return 0;
}

int gtCurveVertices(int curveId, std::vector<int32_t>* vertices) {
  return DbGeomRecordItems(mDbGetCurveReadKeyId, curveId, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, 1, vertices);
}

// The word order of a solid's face item. The place of a face in the list also matters, since
// gtBodyEdges and DbGetBodyVertex pick faces by index.
struct GtFace {
  int32_t surface, shell, orientation;
};

int gtSolidFaces(int solidId, std::vector<GtFace>* faces) {
  std::vector<int32_t> items;
  if (const int st =
          DbGeomRecordItems(mDbGetSolidReadKeyId, solidId, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, 3, &items))
    return st;
  faces->clear();
  for (std::size_t i = 0; i + 2 < items.size(); i += 3) faces->push_back({items[i], items[i + 1], items[i + 2]});
  return 0;
}

bool gtSurfaceTrimmed(int surfaceId) {
  const int32_t *blob = nullptr, *base = nullptr;
  // A failed lookup is not reported: the surface then counts as untrimmed, and gtFaceVertexList
  // takes only its first four edges. The form tested is that of the base definition, not of the
  // blob first fetched.
  if (DbGetSurfaceBlob(surfaceId, &blob) != 0 || DbGetBaseSurfaceDefn(blob, &base) != 0) return false;
  const int32_t form = base[DB_BLOB_FORM];
  return form == 1002 || form == 1010 || form == 1030;
}

// Orientations under which a face runs against the solid's view.
bool gtFlipped(int orientation) { return orientation == 1 || orientation == 2 || orientation == 4 || orientation == 7; }

// Vertices of a four-sided face reordered by its orientation.
void gtOrientVertices(int orientation, int32_t v[4]) {
  // Each row gives, per new place, the index of the old vertex. Orientation 3 turns 10, 11, 12, 13
  // into 11, 12, 13, 10. The rows must stay in step with the edge table in dbOrientFaceEdges,
  // which uses the same codes.
  static const int order[8][4] = {{0, 1, 2, 3}, {0, 3, 2, 1}, {1, 0, 3, 2}, {1, 2, 3, 0},
                                  {2, 1, 0, 3}, {2, 3, 0, 1}, {3, 0, 1, 2}, {3, 2, 1, 0}};
  if (orientation < 0 || orientation > 7) return;
  const int32_t old[4] = {v[0], v[1], v[2], v[3]};
  for (int i = 0; i < 4; ++i) v[i] = old[order[orientation][i]];
}

int gtFaceVertexList(int surfaceId, std::vector<int32_t>* out) {
  out->clear();
  std::vector<GtEdge> edges;
  if (const int st = gtFaceEdges(surfaceId, &edges)) return st;
  std::vector<int32_t> ends;
  if (!gtSurfaceTrimmed(surfaceId)) {
    // Each side yields one vertex, so places match sides; a curve without points yields 0 and
    // repeats are kept.
    for (int i = 0; i < 4 && i < static_cast<int>(edges.size()); ++i) {
      if (const int st = gtCurveVertices(edges[i].curve, &ends)) return st;
      // Sides 2 and 3 are read the other way round from sides 0 and 1. With all senses 0 and sides
      // running A-B, B-C, D-C and A-D, the picks are A, B, C, D, once around the face.
      const bool takeEnd = i < 2 ? edges[i].sense != 0 : edges[i].sense == 0;
      out->push_back(ends.empty() ? 0 : (takeEnd && ends.size() > 1 ? ends[1] : ends[0]));
    }
    return 0;
  }
  // A trimmed face can have any number of edges. Each gives the vertex at its start in the
  // direction of its sense, and curves with no points or more than two add nothing.
  for (const GtEdge& e : edges) {
    if (const int st = gtCurveVertices(e.curve, &ends)) return st;
    int32_t v = 0;
    if (ends.size() == 2)
      v = e.sense ? ends[1] : ends[0];
    else if (ends.size() == 1)
      v = ends[0];
    if (v > 0 && std::find(out->begin(), out->end(), v) == out->end()) out->push_back(v);
  }
  return 0;
}

// Builds two parallel lists, one curve and one direction flag per place. The layout depends on the
// kind of solid: twelve fixed slots, base then opposite then side edges for a 2014 solid, or order
// of first appearance for the rest.
int gtBodyEdges(int solidId, std::vector<int32_t>* curves, std::vector<int32_t>* senses) {
  std::vector<GtFace> faces;
  if (const int st = gtSolidFaces(solidId, &faces)) return st;
  curves->clear();
  senses->clear();
  std::vector<GtEdge> edges;
  if (!DbIsFaceBoundedSolid(solidId)) {
    curves->assign(12, 0);
    senses->assign(12, 0);
    // Slot for each oriented edge of faces 2 to 5, with -1 for an edge not taken from that face.
    // Faces 4 and 5 fill slots 0-3 and 4-7, faces 2 and 3 fill 8-11, so each slot has one source.
    // A missing face leaves its slots at 0.
    static const int slots[4][4] = {{-1, 11, -1, 8}, {-1, 10, -1, 9}, {0, 1, 2, 3}, {4, 5, 6, 7}};
    for (int f = 2; f <= 5 && f < static_cast<int>(faces.size()); ++f) {
      if (const int st = gtFaceEdges(faces[f].surface, &edges)) return st;
      int c[4] = {0, 0, 0, 0}, s[4] = {0, 0, 0, 0};
      for (int i = 0; i < 4 && i < static_cast<int>(edges.size()); ++i) {
        c[i] = edges[i].curve;
        s[i] = edges[i].sense;
      }
      // The slot table refers to positions in the solid's view, so the edges must be reordered
      // before they are distributed.
      dbOrientFaceEdges(faces[f].orientation, c, s);
      for (int i = 0; i < 4; ++i)
        if (slots[f - 2][i] >= 0) {
          (*curves)[slots[f - 2][i]] = c[i];
          (*senses)[slots[f - 2][i]] = s[i];
        }
    }
    return 0;
  }
  if (DbIsSolid2014(solidId) && !faces.empty()) {
    std::vector<GtEdge> base;
    if (const int st = gtFaceEdges(faces[0].surface, &base)) return st;
    const int n = static_cast<int>(base.size());
    if (!gtSurfaceTrimmed(faces[0].surface) && n >= 4) {
      // The four items are saved first because the assignments below overwrite base in place.
      // Curves 11, 12, 13, 14 with flags 0 become 14, 13, 12, 11 with flags 0, 0, 1, 1, which
      // makes the sides run head to tail as a single loop.
      const GtEdge e[4] = {base[0], base[1], base[2], base[3]};
      base[0] = {e[3].curve, e[3].loop, e[3].sense};
      base[1] = {e[2].curve, e[2].loop, e[2].sense};
      base[2] = {e[1].curve, e[1].loop, e[1].sense ? 0 : 1};
      base[3] = {e[0].curve, e[0].loop, e[0].sense ? 0 : 1};
    }
    if (gtFlipped(faces[0].orientation)) {
      // Reverse the edges within each loop (loops lie one after the other),
      // then invert every flag.
      for (std::size_t from = 0; from < base.size();) {
        std::size_t to = from;
        while (to < base.size() && base[to].loop == base[from].loop) ++to;
        // Curves 5, 6, 7 of one loop followed by 8, 9 of the next become 7, 6, 5, 9, 8: the loops
        // keep their places.
        std::reverse(base.begin() + static_cast<long>(from), base.begin() + static_cast<long>(to));
        from = to;
      }
      for (GtEdge& e : base) e.sense = e.sense ? 0 : 1;
    }
    // Faces 0 and 1 are not side faces. A base of 4 edges with 6 faces gives 4 sides and 12
    // places: 0-3 base, 4-7 opposite edges, 8-11 side edges.
    const int sides = std::max(0, static_cast<int>(faces.size()) - 2);
    curves->assign(static_cast<std::size_t>(n + 2 * sides), 0);
    senses->assign(curves->size(), 0);
    for (int k = 0; k < n; ++k) {
      (*curves)[k] = base[k].curve;
      (*senses)[k] = base[k].sense;
    }
    for (std::size_t f = 2; f < faces.size(); ++f) {
      if (const int st = gtFaceEdges(faces[f].surface, &edges)) return st;
      // A side face with fewer than four edges is passed over, and its places keep the value 0.
      if (edges.size() < 4) continue;
      int j = -1, k = -1;
      for (int i = 0; i < 4 && j < 0; ++i)
        for (int b = 0; b < n; ++b)
          if (edges[i].curve == base[b].curve) {
            // j is the edge of this face that lies on the base and k its place in the base list.
            // Results are stored by k, so their order follows the base edges and not the order of
            // the faces.
            j = i;
            k = b;
            break;
          }
      // Skips a face that shares no edge with the base or whose places would fall outside the
      // lists. With 4 base edges and 3 side faces there are 10 places, so k = 2 would need place
      // 10 and is skipped.
      if (j < 0 || n + k >= static_cast<int>(curves->size()) || 2 * n + k >= static_cast<int>(curves->size())) continue;
      const int o = faces[f].orientation;
      const int opposite = (j + 2) % 4;
      // Of the two edges next to the base edge, one is taken per face, chosen by whether the
      // orientation is a flipped one. For j = 0, orientation 0 takes edge 3 and orientation 1
      // takes edge 1.
      const int side = (o == 0 || o == 3 || o == 5 || o == 6) ? (j + 3) % 4 : (j + 1) % 4;
      const auto flag = [&](int item) {
        int s = edges[item].sense;
        // Edges 0 and 1 are inverted first, then a flipped face inverts again, so the two can
        // cancel: edge 1 with sense 0 and orientation 1 ends as 0.
        if (item <= 1) s = s ? 0 : 1;
        if (gtFlipped(o)) s = s ? 0 : 1;
        return s;
      };
      (*curves)[n + k] = edges[opposite].curve;
      (*senses)[n + k] = flag(opposite);
      (*curves)[2 * n + k] = edges[side].curve;
      (*senses)[2 * n + k] = flag(side);
    }
    return 0;
  }
  // A curve shared by several faces is listed once, with the sense it has in the first face that
  // names it.
  std::unordered_set<int32_t> seen;
  for (const GtFace& face : faces) {
    if (const int st = gtFaceEdges(face.surface, &edges)) return st;
    for (const GtEdge& e : edges)
      if (seen.insert(e.curve).second) {
        curves->push_back(e.curve);
        senses->push_back(e.sense);
      }
  }
  return 0;
}

}  // namespace

void dbOrientFaceEdges(int orientation, int curves[4], int senses[4]) {
  // For each code: per new position, the old item and whether its flag flips.
  static const int from[8][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 3, 2, 1}, {1, 2, 3, 0},
                                 {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 0, 1, 2}, {2, 1, 0, 3}};
  // Flags belong to the new positions, not the old ones. Orientation 2 turns curves 11, 12, 13, 14
  // with flags 0 into 11, 14, 13, 12 with flags 1, 0, 1, 0.
  static const bool flip[8][4] = {{false, false, false, false}, {false, false, false, false},
                                  {true, false, true, false},   {false, true, false, true},
                                  {true, true, true, true},     {true, true, true, true},
                                  {true, false, true, false},   {false, true, false, true}};
  if (orientation < 0 || orientation > 7) return;
  const int c[4] = {curves[0], curves[1], curves[2], curves[3]};
  const int s[4] = {senses[0], senses[1], senses[2], senses[3]};
  for (int i = 0; i < 4; ++i) {
    curves[i] = c[from[orientation][i]];
    senses[i] = flip[orientation][i] ? (s[from[orientation][i]] ? 0 : 1) : s[from[orientation][i]];
  }
}

namespace {

// Copies a topology list into the caller's array of `room` items; a list longer than the room is
// damage named by what it lists.
void gtCopyWithin(const std::vector<int32_t>& list, int room, int* out, const char* owner, int id, const char* what) {
  // The copy below has no limit of its own, so this is the one place where the list is held
  // against the room. A negative room counts as 0. The text reads like "surface 12 has 5 vertices
  // where their room is 4".
  if (static_cast<long>(list.size()) > std::max(room, 0)) {
    const std::string text = std::string(owner) + " " + std::to_string(id) + " has " + std::to_string(list.size()) +
                             " " + what + " where their room is " + std::to_string(std::max(room, 0));
    dbDamaged(text.c_str());
  }
  std::copy(list.begin(), list.end(), out);
}

}  // namespace

int dbGetFaceVertices(int surfaceId, int* count, int* vertices) {
  std::vector<int32_t> list;
  if (const int st = gtFaceVertexList(surfaceId, &list)) return st;
  // *count is still the caller's room here and is replaced only afterwards. If the list cannot be
  // built, it keeps that value.
  gtCopyWithin(list, *count, vertices, "surface", surfaceId, "vertices");
  *count = static_cast<int>(list.size());
  return 0;
}

int DbGetNumFaceVertices(int surfaceId, int* count) {
  *count = 0;
  std::vector<int32_t> list;
  // Builds the same list as dbGetFaceVertices and keeps only its size, so the result is exactly
  // the room that call needs.
  if (const int st = gtFaceVertexList(surfaceId, &list)) return st;
  *count = static_cast<int>(list.size());
  return 0;
}

int DbGetFaceVertices(DbFaceVertexList* list) {
  return dbGetFaceVertices(list->surfaceId, &list->count, list->vertices);
}

int DbGetNumberEdgesOnSolid(int solidId, int* count) {
  if (!DbIsFaceBoundedSolid(solidId)) {
    *count = 12;
    return 0;
  }
  std::vector<GtFace> faces;
  if (const int st = gtSolidFaces(solidId, &faces)) return st;
  // Counted by curve id, so an edge where two faces meet counts once.
  std::unordered_set<int32_t> curves;
  std::vector<GtEdge> edges;
  for (const GtFace& face : faces) {
    if (const int st = gtFaceEdges(face.surface, &edges)) return st;
    for (const GtEdge& e : edges) curves.insert(e.curve);
  }
  *count = static_cast<int>(curves.size());
  return 0;
}

int DbGetBodyEdgeCount(int solidId, int* count) {
  *count = 0;
  std::vector<int32_t> curves, senses;
  if (const int st = gtBodyEdges(solidId, &curves, &senses)) return st;
  *count = static_cast<int>(curves.size());
  return 0;
}

int DbGetBodyEdge(DbBodyEdgeList* list) {
  std::vector<int32_t> curves, senses;
  if (const int st = gtBodyEdges(list->solidId, &curves, &senses)) return st;
  // The room must be checked before list->count is overwritten. senses has no room of its own, so
  // when given it must be as long as edges.
  gtCopyWithin(curves, list->count, list->edges, "solid", list->solidId, "edges");
  // The flags are as many as the edges, which fit.
  if (list->senses) std::copy(senses.begin(), senses.end(), list->senses);
  list->count = static_cast<int>(curves.size());
  return 0;
}

int DbGetNumberVerticesOnBody(int solidId, int* count) {
  if (!DbIsFaceBoundedSolid(solidId)) {
    *count = 8;
    return 0;
  }
  std::vector<GtFace> faces;
  if (const int st = gtSolidFaces(solidId, &faces)) return st;
  std::unordered_set<int32_t> points;
  std::vector<GtEdge> edges;
  std::vector<int32_t> ends;
  for (const GtFace& face : faces) {
    if (const int st = gtFaceEdges(face.surface, &edges)) return st;
    for (const GtEdge& e : edges) {
      if (const int st = gtCurveVertices(e.curve, &ends)) return st;
      // Both ends of a curve go in whatever its sense, and the set merges points shared between
      // curves and faces.
      points.insert(ends.begin(), ends.end());
    }
  }
  *count = static_cast<int>(points.size());
  return 0;
}

int DbGetBodyVertex(DbBodyVertexList* list) {
  std::vector<GtFace> faces;
  if (const int st = gtSolidFaces(list->solidId, &faces)) return st;
  std::vector<int32_t> out, face;
  if (!DbIsFaceBoundedSolid(list->solidId)) {
    out.assign(8, 0);
    // Faces 4 and 5 hold all eight vertices: face 4 fills places 0-3 and face 5 places 4-7. A
    // missing face leaves its four at 0.
    for (int f = 4; f <= 5 && f < static_cast<int>(faces.size()); ++f) {
      if (const int st = gtFaceVertexList(faces[f].surface, &face)) return st;
      // Zero-filled because the face may list fewer than four vertices, while the reordering needs
      // all four places.
      int32_t v[4] = {0, 0, 0, 0};
      for (int i = 0; i < 4 && i < static_cast<int>(face.size()); ++i) v[i] = face[i];
      gtOrientVertices(faces[f].orientation, v);
      std::copy(v, v + 4, out.begin() + 4 * (f - 4));
    }
  } else {
    for (const GtFace& f : faces) {
      if (const int st = gtFaceVertexList(f.surface, &face)) return st;
      for (int32_t v : face)
        if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    }
  }
  gtCopyWithin(out, list->count, list->vertices, "solid", list->solidId, "vertices");
  list->count = static_cast<int>(out.size());
  return 0;
}

namespace {

// The label word of a curve, surface or solid record (may be -1).
int gtLabel(ReadById read, int id, int* label) {
  void* address = nullptr;
  if (const int st = read(id, &address)) return st;
  std::memcpy(label, static_cast<const char*>(address) + 4, 4);
  return 0;
}

// 1-based position of the first item of a 3-word list whose first word is id;
// 0 when absent.
int gtItemPosition(const std::vector<int32_t>& items, int32_t id) {
  // An id in the second item is found at word 3, which gives 3 / 3 + 1 = 2.
  for (std::size_t i = 0; i + 2 < items.size(); i += 3)
    if (items[i] == id) return static_cast<int>(i / 3) + 1;
  return 0;
}

}  // namespace

int DbGetCurveTopoRef(int curveId, int* curveLabel, int* surfaceLabel, int* edgeIndex, int* solidLabel, int* faceIndex,
                      char* text) {
  // The outputs get their "not involved" values before anything is read, so an early return leaves
  // no stale text or indices.
  if (text) text[0] = '\0';
  *solidLabel = -1;
  *faceIndex = 0;
  *surfaceLabel = -1;
  *edgeIndex = 0;
  if (const int st = gtLabel(mDbGetCurveReadKeyId, curveId, curveLabel)) return st;
  std::vector<int32_t> surfaces;
  if (const int st = DbGeomRecordItems(mDbGetCurveReadKeyId, curveId, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, 1,
                                       &surfaces))
    return st;
  const char* keyword = "Curve";
  int first = *curveLabel;
  std::vector<int32_t> items;
  if (!surfaces.empty()) {
    // The first labelled surface in stored order wins. If none has a label, labelled stays 0 and
    // label ends as -1, which is later returned as the surface label.
    int labelled = 0, label = -1;
    for (int32_t surface : surfaces) {
      if (const int st = gtLabel(mDbGetSurfaceReadKeyId, surface, &label)) return st;
      if (label != -1) {
        labelled = surface;
        break;
      }
    }
    if (labelled != 0) {
      if (const int st = DbGeomRecordItems(mDbGetSurfaceReadKeyId, labelled, DB_SURFACE_CURVES_COUNT,
                                           DB_SURFACE_CURVES_KEY, 3, &items))
        return st;
      *edgeIndex = gtItemPosition(items, curveId);
      if (*edgeIndex == 0) return DB_STS_TOPO_INCONSISTENT;
      *surfaceLabel = label;
      keyword = "Surface";
      first = label;
    } else {
      int32_t surface = 0, solid = 0;
      std::vector<int32_t> solids;
      // With no labelled surface, the name goes through the first surface that belongs to a solid,
      // and through the first solid in its list.
      for (int32_t s : surfaces) {
        if (const int st = DbGeomRecordItems(mDbGetSurfaceReadKeyId, s, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY,
                                             1, &solids))
          return st;
        if (!solids.empty()) {
          surface = s;
          solid = solids[0];
          break;
        }
      }
      if (solid == 0) return DB_STS_TOPO_INCONSISTENT;
      std::vector<int32_t> faces;
      if (const int st =
              DbGeomRecordItems(mDbGetSolidReadKeyId, solid, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, 3, &faces))
        return st;
      if (const int st = DbGeomRecordItems(mDbGetSurfaceReadKeyId, surface, DB_SURFACE_CURVES_COUNT,
                                           DB_SURFACE_CURVES_KEY, 3, &items))
        return st;
      const int face = gtItemPosition(faces, surface);
      const int edge = gtItemPosition(items, curveId);
      // Positions start at 1, so 0 means that one list names an item which the other lacks. The
      // outputs are set only after this test and the label read have passed.
      if (face == 0 || edge == 0) return DB_STS_TOPO_INCONSISTENT;
      int solidLab = -1;
      if (const int st = gtLabel(mDbGetSolidReadKeyId, solid, &solidLab)) return st;
      *faceIndex = face;
      *edgeIndex = edge;
      *solidLabel = solidLab;
      *surfaceLabel = label;
      keyword = "Solid";
      first = solidLab;
    }
  }
  if (text) {
    // n tracks the length so far, and each part is added only while n is inside the buffer, since
    // snprintf returns the full length even when it cuts. Solid 15, face 3, edge 2 grows from
    // "Solid 15" (8) to "Solid 15.3" (10) to "Solid 15.3.2". A surface has face index 0 and goes
    // straight to the edge.
    int n = std::snprintf(text, DB_CURVE_TOPO_TEXT_SIZE, "%s %d", keyword, first);
    if (*faceIndex != 0 && n > 0 && n < DB_CURVE_TOPO_TEXT_SIZE)
      n += std::snprintf(text + n, static_cast<std::size_t>(DB_CURVE_TOPO_TEXT_SIZE - n), ".%d", *faceIndex);
    if (*edgeIndex > 0 && n > 0 && n < DB_CURVE_TOPO_TEXT_SIZE)
      std::snprintf(text + n, static_cast<std::size_t>(DB_CURVE_TOPO_TEXT_SIZE - n), ".%d", *edgeIndex);
  }
  return 0;
}

int DbGetCadFaceEdgeCount(const int32_t* blob, int* count) {
  // The extended header ends at the header length (standard 28 words plus
  // the extra ones); the face tag is the next word.
  const int32_t face = blob[blob[DB_BLOB_HEADER_LENGTH]];
  // Count and status both come from the service hook; the code here only locates the tag. A header
  // length of 31 makes it word 31 of the blob, so the blob must extend at least one word past its
  // header.
  return dbGeomServiceHooks().numEdgesFace(face, count);
}
