/*
 * Holds one topology record per dimension and answers queries from whichever record is current. An
 * accessor goes through ElemTopoLoad, which selects a record already held or reads the definition
 * from the database, converts its 1-based tables to 0-based rows and walks the edges of each face
 * to order its nodes. Loading another topology of the same dimension overwrites the record in
 * place, so pointers handed out earlier then show the new contents. The records, the current
 * index, the name buffer and the face maps are unguarded statics.
 */
#include "fem/elemtopocache.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "db/fem/elem/elemtopcache.h"

namespace {

// Node and edge numbers in the rows are 0-based, with -1 in unused places. faceEdgeRows holds the
// table used for the walk, dbFaceRows the database's own table; the two differ when a fixed table
// applies.
struct ElemTopoRecord {
  int code;
  char name[32];
  int dimension;
  int edgeDegree;
  int nodeCount;
  int cornerCount;
  int midEdgeCount;
  int midFaceCount;
  int edgeCount;
  int faceCount;
  int edgesPerFace;
  int nodesPerFace;
  int extraValues;
  int dimensionCopy;
  int shape;
  int edgeRows[ELEM_TOPO_MAX_EDGES][ELEM_TOPO_EDGE_WIDTH];
  int faceDirections[ELEM_TOPO_MAX_FACES];
  int faceEdgeRows[ELEM_TOPO_MAX_FACES][ELEM_TOPO_FACE_WIDTH];
  int dbFaceRows[ELEM_TOPO_MAX_FACES][ELEM_TOPO_FACE_WIDTH];
  float nodeCoords[ELEM_TOPO_MAX_NODES][3];
  int faceTopologies[ELEM_TOPO_MAX_FACES];
  int nodesPerEdge;
  int maxFaceNodes;
  int faceEdgeCounts[ELEM_TOPO_MAX_FACES];
  int faceNodeCounts[ELEM_TOPO_MAX_FACES];
  int faceNodeLists[ELEM_TOPO_MAX_FACES][ELEM_TOPO_FACE_NODES];
};

// Indexed by dimension; code 0 marks an empty slot.
ElemTopoRecord elemTopoRecords[4];
int elemTopoCurrent = -1;
char elemTopoNameBuffer[32];

ElemTopoParamMap elemTopoFaceMaps[ELEM_TOPO_MAX_FACES][3];
// One set of face maps is held for all topologies, and this is the key it was built for; -1 means
// none yet.
int elemTopoFaceMapKey = -1;

// Fixed face tables: 1-based edge numbers, then interior nodes; 0 empty.
struct ElemTopoFixedFaces {
  int codes[5];
  int values[ELEM_TOPO_MAX_FACES * ELEM_TOPO_FACE_WIDTH];
  int length;
};

// The values are cut into faces by the row width read from the database, not by a width stored
// here. In the 20-value wedge table, rows of four give the first triangle as 2, 3, 1, 0, where the
// 0 fills the missing fourth edge.
const ElemTopoFixedFaces elemTopoFixedTables[] = {
    {{10, 14, 36, 41, 50}, {3, 2, 1, 1, 5, 4, 2, 6, 5, 4, 6, 3}, 12},
    {{44}, {3, 2, 1, 11, 1, 5, 4, 14, 2, 6, 5, 12, 4, 6, 3, 13}, 16},
    {{47}, {3, 2, 1, 12, 1, 5, 4, 15, 2, 6, 5, 13, 4, 6, 3, 14}, 16},
    {{55}, {3, 2, 1, 20, 19, 18, 17, 1, 5, 4, 21, 22, 32, 31, 2, 6, 5, 23, 24, 34, 33, 4, 6, 3, 25, 35, 36, 26}, 28},
    {{25, 26, 37, 42, 51}, {2, 3, 1, 0, 4, 6, 5, 0, 1, 7, 4, 8, 2, 8, 5, 9, 3, 9, 6, 7}, 20},
    {{21}, {2, 3, 1, 0, 17, 4, 6, 5, 0, 18, 1, 7, 4, 8, 21, 2, 8, 5, 9, 20, 3, 9, 6, 7, 19}, 25},
    {{45}, {2, 3, 1, 0, 16, 4, 6, 5, 0, 17, 1, 7, 4, 8, 20, 2, 8, 5, 9, 19, 3, 9, 6, 7, 18}, 25},
    {{56},
     {2,  3,  1,  0,  28, 27, 26, 25, 4,  6,  5,  0,  49, 50, 51, 52, 1,  7,  4,  8,
      29, 30, 40, 39, 2,  8,  5,  9,  33, 34, 44, 43, 3,  9,  6,  7,  31, 32, 42, 41},
     40},
    {{20, 28, 38, 43, 52}, {1, 2, 3, 4, 5, 8, 7, 6, 1, 9, 5, 10, 2, 10, 6, 11, 3, 11, 7, 12, 4, 12, 8, 9}, 24},
    {{27}, {1, 2, 3, 4, 25, 5, 8, 7, 6, 26, 1, 9, 5, 10, 21, 2, 10, 6, 11, 24, 3, 11, 7, 12, 22, 4, 12, 8, 9, 23}, 30},
    {{46}, {1, 2, 3, 4, 26, 5, 8, 7, 6, 27, 1, 9, 5, 10, 22, 2, 10, 6, 11, 25, 3, 11, 7, 12, 23, 4, 12, 8, 9, 24}, 30},
    {{57},
     {1, 2,  3, 4,  37, 38, 50, 49, 5, 8,  7, 6,  41, 42, 54, 53, 1, 9,  5, 10, 34, 33, 36, 35,
      2, 10, 6, 11, 51, 39, 40, 52, 3, 11, 7, 12, 61, 62, 63, 64, 4, 12, 8, 9,  44, 56, 55, 43},
     48},
};

// Short code lists are padded with 0, so a zero must not match.
const ElemTopoFixedFaces* elemTopoFixedFor(int code) {
  for (const ElemTopoFixedFaces& t : elemTopoFixedTables)
    for (int c : t.codes)
      if (c != 0 && c == code) return &t;
  return nullptr;
}

float elemTopoMapU(const float* pts, int index) { return pts[index]; }
float elemTopoMapOneMinusU(const float* pts, int index) { return 1.0f - pts[index]; }
float elemTopoMapV(const float* pts, int index) { return pts[index + 4]; }
float elemTopoMapOneMinusV(const float* pts, int index) { return 1.0f - pts[index + 4]; }
float elemTopoMapZero(const float*, int) { return 0.0f; }
float elemTopoMapOne(const float*, int) { return 1.0f; }

// Builds the ordered node list and topology of every face; false (after the
// message) for a face whose (edges, nodes) pair has no topology.
bool elemTopoBuildFaces(ElemTopoRecord& r, const int* faceTable) {
  const int width = r.edgesPerFace + r.nodesPerFace;
  const int npe = r.nodesPerEdge;
  int pos = 0;
  for (int f = 0; f < r.faceCount; ++f) {
    int* row = r.faceEdgeRows[f];
    for (int i = 0; i < ELEM_TOPO_FACE_WIDTH; ++i) row[i] = -1;
    r.faceEdgeCounts[f] = r.edgesPerFace;
    for (int i = 0; i < width; ++i) {
      // Subtracting 1 turns the empty mark 0 into -1. An empty edge slot then shortens the face: a
      // row 2, 3, 1, 0 with four edge slots leaves three edges.
      row[i] = faceTable[pos++] - 1;
      if (row[i] < 0 && i < r.edgesPerFace) r.faceEdgeCounts[f] = i;
    }
    const int edges = r.faceEdgeCounts[f];
    // Counts corners, nodes inside the edges and nodes inside the face before anything is written.
    // Four edges of four nodes with four interior nodes need 4 + 4 * 2 + 4 = 16, which just fills
    // the list.
    bool valid = edges + edges * (npe - 2) + r.nodesPerFace <= ELEM_TOPO_FACE_NODES;
    for (int i = 0; i < edges && valid; ++i) valid = row[i] >= 0 && row[i] < r.edgeCount;
    if (!valid) {
      std::printf("Could not find topology of face %d for solid element topology %d!\n", f, r.code);
      return false;
    }
    int* list = r.faceNodeLists[f];
    for (int i = 0; i < ELEM_TOPO_FACE_NODES; ++i) list[i] = -1;
    // Corners take the first places, one per edge; nodes inside the edges are appended behind them
    // through count.
    int count = edges;
    if (edges > 0) {
      const int* first = r.edgeRows[row[0]];
      // The leading value -1 means the first edge is run backwards, so the walk starts at its far
      // end.
      int current = r.faceDirections[f] == -1 ? first[npe - 1] : first[0];
      for (int i = 0; i < edges; ++i) {
        const int* e = r.edgeRows[row[i]];
        // An edge row is stored in one direction but may be met from either end; its inner nodes
        // must be reversed with it. From node 0, the edges {0,4,1}, {2,5,1}, {2,6,0} give corners
        // 0, 1, 2 and then 4, 5, 6.
        if (e[0] == current) {
          list[i] = e[0];
          for (int m = 1; m < npe - 1; ++m) list[count++] = e[m];
          current = e[npe - 1];
        } else {
          list[i] = e[npe - 1];
          for (int m = npe - 2; m >= 1; --m) list[count++] = e[m];
          current = e[0];
        }
      }
    }
    // Starts at edgesPerFace rather than at this face's own edge count, so that empty edge slots
    // are passed over.
    for (int i = r.edgesPerFace; i < width; ++i) list[count++] = row[i];
    r.faceNodeCounts[f] = count;
    int topology = 0;
    // For triangles and quadrilaterals the edge count equals the shape code, 3 or 4, so it can
    // serve directly as the shape in the lookup.
    if (FemGetKorvin25Etop(edges, count, &topology) != 0) {
      std::printf("Could not find topology of face %d for solid element topology %d!\n", f, r.code);
      return false;
    }
    r.faceTopologies[f] = topology;
  }
  return true;
}

// Reads the definition into the record of its dimension.
bool elemTopoRead(ElemTopoRecord& r, int code) {
  int dbCode = code;
  int degenerate = 0, midBody = 0, dimension = 0, dimCopy = 0;
  int edgeTable[DB_ETOP_MAX_EDGE_VALUES] = {};
  int faceLeading[DB_ETOP_MAX_FACE_VALUES] = {};
  int faceTable[DB_ETOP_MAX_FACE_VALUES] = {};
  std::vector<float> extra(DB_ETOP_MAX_NODE_VALUES, 0.f), coords(DB_ETOP_MAX_NODE_VALUES, 0.f);
  char name[64] = {};
  if (DbFGetElemTopDef(&dbCode, name, &dimension, &r.edgeDegree, &r.nodeCount, &r.shape, &degenerate, &r.cornerCount,
                       &r.midEdgeCount, &r.midFaceCount, &midBody, &r.edgeCount, &r.faceCount, &r.edgesPerFace,
                       &r.nodesPerFace, &r.extraValues, &dimCopy, edgeTable, faceLeading, faceTable, extra.data(),
                       coords.data()) != 0)
    return false;
  // Names are cut to 31 characters; the terminator must be set because the copy may fill the whole
  // array.
  std::memcpy(r.name, name, sizeof r.name);
  r.name[31] = '\0';
  r.dimension = dimension;
  r.dimensionCopy = dimension;
  r.nodesPerEdge = r.midEdgeCount + 2;
  // The database's edge table has degree + 1 entries per edge, while the face walk goes by
  // midEdgeCount + 2. Both must fit an edge row.
  const int readNpe = r.edgeDegree + 1;
  // These limits must be checked before the loops below, which copy into fixed-size arrays using
  // these counts.
  if (r.edgeCount < 0 || r.edgeCount > ELEM_TOPO_MAX_EDGES || r.faceCount < 0 || r.faceCount > ELEM_TOPO_MAX_FACES ||
      readNpe > ELEM_TOPO_EDGE_WIDTH || r.nodesPerEdge > ELEM_TOPO_EDGE_WIDTH || r.nodeCount < 0 ||
      r.nodeCount > ELEM_TOPO_MAX_NODES || r.edgesPerFace < 0 || r.nodesPerFace < 0 ||
      r.edgesPerFace + r.nodesPerFace > ELEM_TOPO_FACE_WIDTH)
    return false;
  for (int f = 0; f < ELEM_TOPO_MAX_FACES; ++f) r.faceDirections[f] = f < r.faceCount ? faceLeading[f] : 0;
  // Coordinates come packed by dimension: for a surface, node 2 starts at coords[4]. Components
  // beyond the dimension become 0.
  for (int n = 0; n < r.nodeCount; ++n)
    for (int k = 0; k < 3; ++k) r.nodeCoords[n][k] = k < dimension ? coords[n * dimension + k] : 0.f;
  // The database's own face table is kept; a fixed table replaces it for the walk.
  int dbFaces[ELEM_TOPO_MAX_FACES * ELEM_TOPO_FACE_WIDTH] = {};
  const int width = r.edgesPerFace + r.nodesPerFace;
  // Copied before a fixed table can overwrite faceTable, since dbFaceRows is built from the
  // original values.
  std::memcpy(dbFaces, faceTable, sizeof dbFaces);
  if (const ElemTopoFixedFaces* fixed = elemTopoFixedFor(code)) {
    for (int i = 0; i < ELEM_TOPO_MAX_FACES * ELEM_TOPO_FACE_WIDTH; ++i)
      faceTable[i] = i < fixed->length ? fixed->values[i] : 0;
  }
  if (dimension == 1) r.faceCount = 0;
  // Each edge of the closed outline adds one corner and its inner nodes: with two inner nodes,
  // four edges and four interior nodes, 3 * 4 + 4 = 16.
  r.maxFaceNodes = (r.midEdgeCount + 1) * r.edgesPerFace + r.nodesPerFace;
  if (dimension >= 1) {
    for (int e = 0; e < r.edgeCount; ++e) {
      for (int i = 0; i < ELEM_TOPO_EDGE_WIDTH; ++i) r.edgeRows[e][i] = -1;
      for (int i = 0; i < readNpe; ++i) r.edgeRows[e][i] = edgeTable[e * readNpe + i] - 1;
    }
  }
  if (dimension >= 2) {
    // The edge rows must be complete by now, because the walk reads node numbers from them.
    if (!elemTopoBuildFaces(r, faceTable)) return false;
    for (int f = 0; f < r.faceCount; ++f) {
      for (int i = 0; i < ELEM_TOPO_FACE_WIDTH; ++i) r.dbFaceRows[f][i] = -1;
      for (int i = 0; i < width; ++i) {
        r.dbFaceRows[f][i] = dbFaces[f * width + i] - 1;
        // An empty edge slot in the database row sets the edge count again, after the walk has
        // used the count from its own table.
        if (r.dbFaceRows[f][i] < 0 && i < r.edgesPerFace) r.faceEdgeCounts[f] = i;
      }
    }
  }
  return true;
}

ElemTopoRecord& elemTopoCur() {
  // Stands in before any load, so that value accessors read zeros.
  static ElemTopoRecord empty{};
  return elemTopoCurrent >= 0 ? elemTopoRecords[elemTopoCurrent] : empty;
}

const ElemTopoRecord& elemTopoAt(int code) {
  // The result is ignored on purpose of the fallback: for an unknown code the previously current
  // record answers.
  ElemTopoLoad(code);
  return elemTopoCur();
}

}  // namespace

int ElemTopoLoad(int code) {
  // Code 0 is kept out of the search because it would match an empty slot.
  if (code != 0) {
    for (int d = 0; d < 4; ++d) {
      if (elemTopoRecords[d].code == code) {
        elemTopoCurrent = d;
        return 1;
      }
    }
  }
  int dimension = -1;
  if (code == 0 || DbFGetElemDimens(code, &dimension) != 0 || dimension < 0 || dimension > 3) {
    // The current record stays as it was, and the message names it.
    std::printf("Could not find element topology %d!", code);
    std::printf("  Continuing to use topology %d...\n", elemTopoCurrent >= 0 ? elemTopoCur().code : 0);
    return 0;
  }
  ElemTopoRecord& r = elemTopoRecords[dimension];
  // Clearing first keeps values of the replaced topology out of the new record, such as rows
  // beyond a smaller face count.
  r = ElemTopoRecord{};
  elemTopoCurrent = dimension;
  r.code = code;
  return elemTopoRead(r, code) ? 1 : 0;
}

void ElemTopoCacheReset() {
  for (ElemTopoRecord& r : elemTopoRecords) r = ElemTopoRecord{};
  elemTopoCurrent = -1;
  // Without this, a repeated key would bring back maps built before the reset.
  elemTopoFaceMapKey = -1;
}

const char* ElemTopoName(int code) {
  // The copy outlives a reload of the record, but the next call overwrites it.
  std::memcpy(elemTopoNameBuffer, elemTopoAt(code).name, sizeof elemTopoNameBuffer);
  return elemTopoNameBuffer;
}
int ElemTopoDimensionOf(int code) { return elemTopoAt(code).dimension; }
int ElemTopoEdgeDegree(int code) { return elemTopoAt(code).edgeDegree; }
int ElemTopoNodeTotal(int code) { return elemTopoAt(code).nodeCount; }
int ElemTopoNodeTotalAlt(int code) { return elemTopoAt(code).nodeCount; }
int ElemTopoCornerCount(int code) { return elemTopoAt(code).cornerCount; }
int ElemTopoMidEdgeCount(int code) { return elemTopoAt(code).midEdgeCount; }
int ElemTopoMidFaceCount(int code) { return elemTopoAt(code).midFaceCount; }
int ElemTopoEdgeCount(int code) { return elemTopoAt(code).edgeCount; }
int ElemTopoFaceCount(int code) { return elemTopoAt(code).faceCount; }
int ElemTopoFaceEdgeCount(int code, int face) { return elemTopoAt(code).faceEdgeCounts[face]; }
int ElemTopoMaxFaceNodes(int code) { return elemTopoAt(code).maxFaceNodes; }
int ElemTopoExtraValues(int code) { return elemTopoAt(code).extraValues; }
int ElemTopoShape(int code) { return elemTopoAt(code).shape; }
int ElemTopoFaceTopology(int code, int face) {
  const ElemTopoRecord& r = elemTopoAt(code);
  return r.dimension >= 2 ? r.faceTopologies[face] : 0;
}
int ElemTopoFaceTopologyAlt(int code, int face) { return elemTopoAt(code).faceTopologies[face]; }
int ElemTopoMidNodeSum(int code) {
  const ElemTopoRecord& r = elemTopoAt(code);
  return r.midFaceCount + r.midEdgeCount;
}
int ElemTopoTouch(int code) {
  // Called for its effect of making the topology current; the code comes back whether or not the
  // load succeeded.
  ElemTopoLoad(code);
  return code;
}

int ElemTopoGetEdge(int code, int edge, int* count, const int** row) {
  // On failure the outputs are left untouched.
  if (!ElemTopoLoad(code)) return 1;
  const ElemTopoRecord& r = elemTopoCur();
  if (r.dimension < 1) return 1;
  *count = r.nodesPerEdge;
  *row = r.edgeRows[edge];
  return 0;
}

int ElemTopoGetFace(int code, int face, int* count, const int** list) {
  if (!ElemTopoLoad(code)) return 1;
  const ElemTopoRecord& r = elemTopoCur();
  if (r.dimension < 2) return 1;
  *count = r.faceNodeCounts[face];
  *list = r.faceNodeLists[face];
  return 0;
}

int ElemTopoGetFaceDef(int code, int face, int* faceTopology, int* edgeCount, const int** edgeRow, int* nodeCount,
                       const int** nodeList) {
  if (!ElemTopoLoad(code)) return 1;
  const ElemTopoRecord& r = elemTopoCur();
  if (r.dimension < 2) return 1;
  *faceTopology = r.faceTopologies[face];
  *edgeCount = r.faceEdgeCounts[face];
  *edgeRow = r.faceEdgeRows[face];
  *nodeCount = r.faceNodeCounts[face];
  *nodeList = r.faceNodeLists[face];
  return 0;
}

int ElemTopoFindInFaceRow(int code, int face, int value) {
  const ElemTopoRecord& r = elemTopoAt(code);
  // Stored entries are 0-based, so value must be too, although the returned position is 1-based. A
  // result of 1 can mean either the first entry or no match.
  for (int i = 0; i < r.faceEdgeCounts[face] && i < ELEM_TOPO_FACE_WIDTH; ++i)
    if (r.dbFaceRows[face][i] == value) return i + 1;
  return 1;
}

// Face and position are 1-based, but the entry returned is 0-based, with -1 for an empty place.
int ElemTopoTableEntry(int code, int face, int position) { return elemTopoAt(code).dbFaceRows[face - 1][position - 1]; }

int ElemTopoFaceParamMaps(int code, int key, int face, ElemTopoParamMap maps[3]) {
  if (!ElemTopoLoad(code)) return 1;
  const ElemTopoRecord& r = elemTopoCur();
  if (r.dimension < 3 || r.extraValues != 0) return 1;
  // The key alone decides on a rebuild; the code is not compared, so callers need a different key
  // for a different topology.
  if (key != elemTopoFaceMapKey) {
    for (int f = 0; f < r.faceCount; ++f) {
      const int* list = r.faceNodeLists[f];
      const int edges = r.faceEdgeCounts[f];
      bool corners = edges >= 2;
      for (int c = 0; c < edges && corners; ++c) corners = r.faceNodeLists[f][c] >= 0;
      if (!corners) continue;
      // u runs from corner 0 to corner 1, and v from corner 0 to the last corner.
      const float* p0 = r.nodeCoords[list[0]];
      const float* p1 = r.nodeCoords[list[1]];
      const float* pl = r.nodeCoords[list[edges - 1]];
      int k = 0;
      // Looks for the coordinate that is equal at all corners, which is the one the face holds
      // constant.
      for (; k < 3; ++k) {
        bool same = true;
        for (int c = 1; c < edges; ++c) same = same && r.nodeCoords[list[c]][k] == p0[k];
        if (same) break;
      }
      // A slanted face has no constant coordinate; the third is then treated as the fixed one.
      if (k == 3) k = 2;
      int a = k == 0 ? 1 : 0;
      int b = k == 2 ? 1 : 2;
      // Axis a has to be one that changes along u, so the pair is swapped if it does not. For
      // corners (1,0,0), (1,0,1), (1,1,1), (1,1,0), k is 0 and a moves from 1 to 2, which gives
      // the maps 1, v, u.
      if (p0[a] == p1[a]) {
        const int t = a;
        a = b;
        b = t;
      }
      ElemTopoParamMap* m = elemTopoFaceMaps[f];
      // A coordinate that falls along the parameter's direction takes the complement, so parameter
      // 0 still lands on corner 0.
      m[a] = p1[a] < p0[a] ? elemTopoMapOneMinusU : elemTopoMapU;
      m[b] = pl[b] < p0[b] ? elemTopoMapOneMinusV : elemTopoMapV;
      m[k] = p0[k] < 0.5f ? elemTopoMapZero : elemTopoMapOne;
    }
    elemTopoFaceMapKey = key;
  }
  for (int i = 0; i < 3; ++i) maps[i] = elemTopoFaceMaps[face][i];
  return 0;
}
