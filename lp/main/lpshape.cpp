// Sub-entity shape codes, topological position lookups and id text.
#include "lp/main/lpshape.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/geometry/geomtopo.h"
#include "lp/main/lpgeomrec.h"
#include "lp/main/lppick.h"
#include "lp/util/lpstrcreate.h"
#include "sgm/sgmface.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmugtag.h"
#include "lp/decoder/lpkeywords.h"
#include "utilities/message/message.h"

namespace {

// Finds the shape or the geometry at a position relative to a parent, and writes id lists as
// compressed text. The geometry lookups build on each other: a vertex is found through its curve,
// a curve through its face and a face through its solid, with one position word used at each
// level. A failed query's status is passed up unchanged, and the id output is written only on
// success. The text writer and the entity namer are handed to the geometry services as function
// pointers.
constexpr int lpShapeCurve = 2;
constexpr int lpShapeSurface = 3;
constexpr int lpShapeSolid = 4;

// Shape of a solid element's sub-entity: face shape for a face position.
int lpShapeSolidSub(int faceShape, int a, int b, int c) {
  // Here a is the face, b the edge on it and c the vertex. For a hex, (2,0,0) is a quad, (2,3,0) a
  // bar and (2,3,1) a point. A result of 0 means that nothing matched, which the caller reports.
  if (a > 0 && b == 0) return c > 0 ? LP_SHAPE_POINT : faceShape;
  if (b > 0) {
    if (c == 0) return LP_SHAPE_BAR;
    return c > 0 ? LP_SHAPE_POINT : 0;
  }
  return c > 0 ? LP_SHAPE_POINT : 0;
}

// Counts positive words wherever they stand, while the lookups read from the front. A gap such as
// 0, 2 passes the count but then fails the range check on its first word.
int lpShapePositiveCount(int count, const int* positions) {
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (positions[i] > 0) ++n;
  return n;
}

void lpShapeInvalidParent(const char* name) { std::printf("%s: Invalid parent geometry\n", name); }

// Edge id at a 1-based position among the face's edge uses.
int lpShapeFaceEdgeAt(const char* name, int faceId, int position, int* curveId) {
  int edges = 0;
  if (const int st = SgmDbGetNumEdgesFace(faceId, &edges)) return st;
  // Rejects the position before any memory is taken, which also keeps the index position - 1
  // inside the array.
  if (edges == 0 || position < 1 || position > edges) return -1;
  std::vector<int> words;
  try {
    words.resize(3 * static_cast<size_t>(edges));
  } catch (const std::bad_alloc&) {
    std::printf("%s: No memory for intDataHeap\n", name);
    return LP_STS_POSITION_NO_MEMORY;
  }
  // One block holds the three arrays the query fills, each with room for all edge uses; only the
  // edge ids are read afterwards.
  SgmFaceEdgeUses uses{faceId, edges, words.data(), words.data() + edges, words.data() + 2 * edges};
  if (const int st = SgmDbGetFaceEdgeUses(&uses)) return st;
  *curveId = uses.edgeIds[position - 1];
  return 0;
}

// The count advances even when there is no buffer or no room left, so the caller can tell
// afterwards that the text was cut. No terminating zero is written here.
void lpShapeAppend(const char* text, int room, char* buffer, int* at) {
  for (const char* p = text; *p; ++p) {
    if (buffer && *at < room) buffer[*at] = *p;
    ++*at;
  }
}

}  // namespace

// A missing element returns 0, just as success does, so a caller must look at the shape to tell
// them apart. With a of 0 the other positions are ignored.
int GetSubElShapeCode(int elementId, int a, int b, int c, int* shape) {
  *shape = 0;
  const DbElemRecord* record = nullptr;
  if (mDbGetElement(elementId, &record) != 0 || !record) return 0;
  const int own = record->shape;
  if (a == 0) {
    *shape = own;
    return 0;
  }
  int result = 0;
  switch (own) {
    case LP_SHAPE_HEX:
      result = lpShapeSolidSub(LP_SHAPE_QUAD, a, b, c);
      break;
    case LP_SHAPE_TET:
      result = lpShapeSolidSub(LP_SHAPE_TRI, a, b, c);
      break;
    case LP_SHAPE_WEDGE:
      // A wedge has five faces: 1 and 2 are triangles, 3 to 5 are quads.
      if (a > 5) {
        WarnUser(0, "5<s_id for Wedge", "GetSubElShapeCode");
        return -1;
      }
      // The face number matters only while b is 0. Edges and vertices look the same on both face
      // kinds, so the last branch passes 0 for a, and the quad given there is never returned.
      if ((a == 1 || a == 2) && b == 0)
        result = c > 0 ? LP_SHAPE_POINT : LP_SHAPE_TRI;
      else if (a >= 3 && b == 0)
        result = c > 0 ? LP_SHAPE_POINT : LP_SHAPE_QUAD;
      else
        result = lpShapeSolidSub(LP_SHAPE_QUAD, 0, b, c);
      break;
    case LP_SHAPE_TRI:
    case LP_SHAPE_QUAD:
      // Flat elements have no face level: a is already the edge and b its vertex, so (2,0,0) is a
      // bar and (2,1,0) a point.
      if (a > 0 && b == 0)
        result = LP_SHAPE_BAR;
      else if (b > 0)
        result = LP_SHAPE_POINT;
      break;
    case LP_SHAPE_BAR:
      if (a > 0) result = LP_SHAPE_POINT;
      break;
    default:
      break;
  }
  // Also reached for element shapes the switch does not list; the output keeps the 0 set at the
  // start.
  if (result == 0) {
    WarnUser(0, "No matching case found", "GetSubElShapeCode");
    return -1;
  }
  *shape = result;
  return 0;
}

int getSurfaceIdFromFacePos(int parentType, int parentId, int count, const int* positions, int* surfaceId) {
  static const char* const name = "getSurfaceIdFromFacePos";
  const int given = lpShapePositiveCount(count, positions);
  if (parentType != lpShapeSolid) {
    lpShapeInvalidParent(name);
    return -1;
  }
  // A face needs exactly one position. Callers with longer position lists pass a count of 1 to
  // hide the remaining words from this test.
  if (given != 1) return -1;
  int faces = 0;
  if (const int st = DbGetSolidFaceCount(parentId, &faces)) return st;
  const int position = positions[0];
  if (faces == 0 || position < 1 || position > faces) return -1;
  std::vector<int> words;
  try {
    words.resize(2 * static_cast<size_t>(faces));
  } catch (const std::bad_alloc&) {
    std::printf("%s: No memory for intDataHeap\n", name);
    return LP_STS_POSITION_NO_MEMORY;
  }
  DbSolidFaceList list{parentId, faces, words.data(), words.data() + faces, nullptr};
  if (const int st = DbGetSolidFaceIds(&list)) return st;
  *surfaceId = list.surfaceIds[position - 1];
  return 0;
}

// On a surface the single position is the edge. On a solid the first word picks the face and the
// second the edge on it, so (2,3) is the third edge of face 2.
int getCurveIdFromEdgePos(int parentType, int parentId, int count, const int* positions, int* curveId) {
  static const char* const name = "getCurveIdFromEdgePos";
  const int given = lpShapePositiveCount(count, positions);
  int face = 0, edge = 0;
  if (parentType == lpShapeSurface) {
    if (given != 1) return -1;
    face = parentId;
    edge = positions[0];
  } else if (parentType == lpShapeSolid) {
    if (given != 2) return -1;
    if (const int st = getSurfaceIdFromFacePos(lpShapeSolid, parentId, 1, positions, &face)) return st;
    edge = positions[1];
  } else {
    lpShapeInvalidParent(name);
    return -1;
  }
  int id = 0;
  if (const int st = lpShapeFaceEdgeAt(name, face, edge, &id)) return st;
  *curveId = id;
  return 0;
}

// Walks down from the parent to a curve, then takes one of its ends. For a solid, (1,4,2) means
// face 1, its edge 4, end 2; positions + 1 gives the edge lookup its own word as the first.
int getPointIdFromVrtxPos(int parentType, int parentId, int count, const int* positions, int* pointId) {
  static const char* const name = "getPointIdFromVrtxPos";
  const int given = lpShapePositiveCount(count, positions);
  int curve = 0, vertex = 0;
  if (parentType == lpShapeCurve) {
    if (given != 1) return -1;
    curve = parentId;
    vertex = positions[0];
  } else if (parentType == lpShapeSurface) {
    if (given != 2) return -1;
    if (const int st = getCurveIdFromEdgePos(lpShapeSurface, parentId, 1, positions, &curve)) return st;
    vertex = positions[1];
  } else if (parentType == lpShapeSolid) {
    if (given != 3) return -1;
    int face = 0;
    if (const int st = getSurfaceIdFromFacePos(lpShapeSolid, parentId, 1, positions, &face)) return st;
    if (const int st = getCurveIdFromEdgePos(lpShapeSurface, face, 1, positions + 1, &curve)) return st;
    vertex = positions[2];
  } else {
    lpShapeInvalidParent(name);
    return -1;
  }
  // The vertex number indexes words directly: word 0 holds the curve id, words 1 and 2 its ends.
  if (vertex != 1 && vertex != 2) return -1;
  int words[3] = {curve, 0, 0};
  if (const int st = LpGetCurveVertexIds(words)) return st;
  *pointId = words[vertex];
  return 0;
}

// Takes the ids in the given order and folds runs of three or more with an equal step: 1, 2, 3, 7,
// 9, 11, 20 becomes 1:3,7:11:2,20. The result is an upper bound for sizing a buffer, not the text
// length: keyword, separators and items each add a spare character.
int LpIdsToPicklistText(const char* keyword, int count, const int* ids, int room, char* buffer) {
  int needed = 0;
  int at = 0;  // characters placed (or that would be placed)
  if (keyword && keyword[0] != '\0' && keyword[0] != ' ') {
    lpShapeAppend(keyword, room, buffer, &at);
    const size_t length = std::strlen(keyword);
    needed += static_cast<int>(length) + 1;
    if (keyword[length - 1] != ' ') {
      lpShapeAppend(" ", room, buffer, &at);
      needed += 2;
    }
  }
  char item[48];
  for (int i = 0; i < count;) {
    int last = i;
    long long step = 0;
    if (count - i >= 3) {
      // Widened so that the difference of two distant ids cannot overflow.
      step = static_cast<long long>(ids[i + 1]) - ids[i];
      last = i + 1;
      while (last + 1 < count && static_cast<long long>(ids[last + 1]) - ids[last] == step) ++last;
    }
    // A short run gives up only its first id, so the next one can start a better run: 1, 5, 6, 7
    // becomes 1,5:7. Equal ids have step 0 and are written one by one.
    if (last - i + 1 < 3 || step == 0) {
      std::snprintf(item, sizeof item, "%d", ids[i]);
      last = i;
    } else if (step == 1) {
      std::snprintf(item, sizeof item, "%d:%d", ids[i], ids[last]);
    } else {
      std::snprintf(item, sizeof item, "%d:%d:%lld", ids[i], ids[last], step);
    }
    if (i > 0) {
      lpShapeAppend(",", room, buffer, &at);
      needed += 2;
    }
    lpShapeAppend(item, room, buffer, &at);
    needed += static_cast<int>(std::strlen(item)) + 1;
    i = last + 1;
  }
  // When the text does not fit, the last character of the room is given up for the terminating
  // zero.
  if (buffer && room > 0) buffer[at < room ? at : room - 1] = '\0';
  return needed;
}

namespace {

// The pick-list name of one geometry entity of the class code.
int lpEntityName(int classCode, int id, int room, char* name) {
  // Zero positions name the whole entity, not a piece; the length is dropped because only the
  // status is returned.
  LpPickRecord record{LP_ROW_GEOMETRY, classCode, id, {0, 0, 0}};
  int length = 0;
  return LpPicklistStringCreator(&record, 1, 0, room, name, &length);
}

}  // namespace

void LpRegisterGeometryTextHooks() {
  SgmSetPicklistTextBuilder(LpIdsToPicklistText);
  SgmSetKeywordTextFn(LpKeywordText);
  SgmSetEntityNameBuilder(lpEntityName);
}
