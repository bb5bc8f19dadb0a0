/*
 * Converts between the neutral model's numbering of element nodes, edges and faces and the
 * numbering of the FEM file, using fixed tables. Types with the same layout are first grouped into
 * families, from which the edge and face lookups choose their table. Node orders count from 1,
 * while edge and face maps give positions from 0. Line-load cards are handled by two opposite
 * conversions, one from a card's element, side and line to the model's face and edge, the other
 * from a loaded edge back to the card's line. Lookups that fail print a message and still answer a
 * usable array pointer, never null.
 */
#include "trans/krv7zep/conventions/zepra_elements.h"

#include "trans/krv7zep/stream/fieldint.h"

#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/node.h"

#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

enum ZepFamily {
  ZfNone,
  ZfOneNode,
  ZfLine2,
  ZfLine3,
  ZfTria3,
  ZfTria6,
  ZfQuad4,
  ZfQuad8First,
  ZfQuad8Second,
  ZfQuad4Swapped,
  ZfHex20,
  ZfHex8,
  ZfWedge15,
  ZfWedge6,
  ZfTet10,
  ZfTet4
};

// The two 8-node quad families differ in node order: 28, 29 and 35 alternate corner and mid-side
// nodes, while 8 and 44 keep the model's order. A new type number has to be added here before the
// edge lookup or the node orders know it.
ZepFamily zepFamily(int type) {
  switch (type) {
    case 11:
    case 18:
    case 19:
      return ZfOneNode;
    case 2:
    case 10:
    case 12:
    case 13:
    case 15:
    case 16:
    case 17:
    case 40:
    case 51:
      return ZfLine2;
    case 22:
    case 23:
      return ZfLine3;
    case 3:
    case 25:
    case 41:
    case 59:
      return ZfTria3;
    case 6:
    case 26:
    case 27:
    case 34:
    case 43:
      return ZfTria6;
    case 9:
    case 24:
    case 42:
    case 60:
      return ZfQuad4;
    case 8:
    case 44:
      return ZfQuad8First;
    case 28:
    case 29:
    case 35:
      return ZfQuad8Second;
    case 52:
    case 53:
      return ZfQuad4Swapped;
    case 20:
      return ZfHex20;
    case 21:
      return ZfHex8;
    case 30:
      return ZfWedge15;
    case 32:
      return ZfWedge6;
    case 31:
      return ZfTet10;
    case 33:
      return ZfTet4;
    default:
      return ZfNone;
  }
}

// ---- node orders ----

struct ZepOrder {
  // Both arrays have n entries counted from 1, and each undoes the other: for type 20, out takes 9
  // to 2 and in takes 2 to 9.
  int n;
  const int* out;
  const int* in;
};

const int kOut20[] = {1, 3, 5, 7, 13, 15, 17, 19, 2, 4, 6, 8, 9, 10, 11, 12, 14, 16, 18, 20};
const int kIn20[] = {1, 9, 2, 10, 3, 11, 4, 12, 13, 14, 15, 16, 5, 17, 6, 18, 7, 19, 8, 20};
const int kOut30[] = {1, 3, 5, 10, 12, 14, 2, 4, 6, 7, 8, 9, 11, 13, 15};
const int kIn30[] = {1, 7, 2, 8, 3, 9, 10, 11, 12, 4, 13, 5, 14, 6, 15};
const int kOut31[] = {1, 3, 5, 10, 2, 4, 6, 7, 8, 9};
const int kIn31[] = {1, 5, 2, 6, 3, 7, 8, 9, 10, 4};
const int kOut28[] = {1, 3, 5, 7, 2, 4, 6, 8};
const int kIn28[] = {1, 5, 2, 6, 3, 7, 4, 8};
// This order and the next two only swap two nodes, so each is its own inverse and serves both
// directions.
const int kOrder33[] = {1, 3, 2, 4};
const int kOrder52[] = {1, 2, 4, 3};
const int kOrder22[] = {1, 3, 2};

bool zepOrderTable(int type, ZepOrder& o) {
  switch (type) {
    case 20:
      o = {20, kOut20, kIn20};
      return true;
    case 30:
      o = {15, kOut30, kIn30};
      return true;
    case 31:
      o = {10, kOut31, kIn31};
      return true;
    case 28:
    case 29:
    case 35:
      o = {8, kOut28, kIn28};
      return true;
    case 33:
      o = {4, kOrder33, kOrder33};
      return true;
    case 52:
    case 53:
      o = {4, kOrder52, kOrder52};
      return true;
    case 22:
    case 23:
      o = {3, kOrder22, kOrder22};
      return true;
    default:
      return false;
  }
}

// Answers 0 for an unknown type, or for a k outside the type's table. A known type without a table
// keeps the model's order and hands k back without a range check, so type 21 answers 9 for k = 9.
int zepNodeOrder(int type, int k, bool out) {
  ZepOrder o;
  if (zepOrderTable(type, o)) {
    if (k < 1 || k > o.n) return 0;
    return out ? o.out[k - 1] : o.in[k - 1];
  }
  return zepFamily(type) == ZfNone ? 0 : k;
}

// ---- lines ----

const int kZepLineFallback[] = {0, 1};
const int kZepLineOneNode[] = {0};
// Positions 0 and 1 are the ends and 2 is the mid node, listed here from end to end.
const int kZepLine3[] = {0, 2, 1};

const int kTria3Lines[3][2] = {{1, 2}, {0, 2}, {0, 1}};
const int kTria6Lines[3][3] = {{1, 4, 2}, {0, 5, 2}, {0, 3, 1}};
const int kQuad4Lines[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
// Lines 1, 3, 4 and 6; 2 and 5 are mid-face lines.
const int kQuad8FirstLines[6][3] = {{1, 5, 2}, {0, 0, 0}, {0, 7, 3}, {0, 4, 1}, {0, 0, 0}, {3, 6, 2}};
const int kQuad8SecondLines[6][3] = {{1, 5, 2}, {0, 0, 0}, {0, 7, 3}, {3, 6, 2}, {0, 0, 0}, {0, 4, 1}};
// Positions 0 to 7 are the corners and 8 to 19 the mid-edge nodes; each row runs corner, mid node,
// corner. The first and last entries of each row equal the 8-node table's row.
const int kHex20Lines[12][3] = {{0, 8, 1},  {1, 9, 2},  {2, 10, 3}, {3, 11, 0}, {0, 12, 4}, {1, 13, 5},
                                {2, 14, 6}, {3, 15, 7}, {4, 16, 5}, {5, 17, 6}, {6, 18, 7}, {7, 19, 4}};
const int kHex8Lines[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                               {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
const int kWedge15Lines[9][3] = {{0, 6, 1},  {1, 7, 2},  {2, 8, 0},  {0, 9, 3}, {1, 10, 4},
                                 {2, 11, 5}, {3, 12, 4}, {4, 13, 5}, {5, 14, 3}};
const int kWedge6Lines[9][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 5}, {5, 3}};
const int kTet10Lines[6][3] = {{0, 4, 1}, {1, 5, 2}, {2, 6, 0}, {0, 7, 3}, {1, 8, 3}, {2, 9, 3}};
// Line 3 joins positions 3 and 0, so that every edge of the element has a line.
const int kTet4Lines[6][2] = {{0, 2}, {2, 3}, {3, 0}, {0, 1}, {2, 1}, {3, 1}};

// The printed text is the only sign of a failed lookup.
const int* zepLineMessage(const char* text, int value) {
  std::cout << text << value << std::endl;
  return kZepLineFallback;
}

}  // namespace

int zepraNodeOrderOut(int type, int k) { return zepNodeOrder(type, k, true); }

int zepraNodeOrderIn(int type, int k) { return zepNodeOrder(type, k, false); }

const int* zepraEdgeMap(int type, int line) {
  const char* unknown = nullptr;
  switch (zepFamily(type)) {
    case ZfOneNode:
      return kZepLineOneNode;
    case ZfLine2:
      return kZepLineFallback;
    case ZfLine3:
      return kZepLine3;
    case ZfTria3:
      if (line >= 1 && line <= 3) return kTria3Lines[line - 1];
      unknown = "Unknown tria3 line data: ";
      break;
    case ZfTria6:
      if (line >= 1 && line <= 3) return kTria6Lines[line - 1];
      unknown = "Unknown tria6 line data: ";
      break;
    case ZfQuad4:
      if (line >= 1 && line <= 4) return kQuad4Lines[line - 1];
      unknown = "Unknown quad4 line data: ";
      break;
    case ZfQuad8First:
    case ZfQuad8Second:
      if (line == 2 || line == 5) return zepLineMessage("Unsupported mid-face line data: ", line);
      if (line >= 1 && line <= 6)
        return zepFamily(type) == ZfQuad8First ? kQuad8FirstLines[line - 1] : kQuad8SecondLines[line - 1];
      unknown = "Unknown quad4 line data: ";
      break;
    case ZfHex20:
      if (line >= 1 && line <= 12) return kHex20Lines[line - 1];
      if (line >= 13 && line <= 24) return zepLineMessage("Unsupported mid-face line data: ", line);
      unknown = "Unknown IHEX_20 line data: ";
      break;
    case ZfHex8:
      if (line >= 1 && line <= 12) return kHex8Lines[line - 1];
      unknown = "Unknown LHEX_21 hex line data: ";
      break;
    case ZfWedge15:
      if (line >= 1 && line <= 9) return kWedge15Lines[line - 1];
      if (line >= 10 && line <= 15) return zepLineMessage("Unsupported mid-face line data: ", line);
      unknown = "Unknown IPRI_30 wedge line data: ";
      break;
    case ZfWedge6:
      if (line >= 1 && line <= 9) return kWedge6Lines[line - 1];
      unknown = "Unknown TPRI_32 wedge line data: ";
      break;
    case ZfTet10:
      if (line >= 1 && line <= 6) return kTet10Lines[line - 1];
      unknown = "Unknown tet10 line data: ";
      break;
    case ZfTet4:
      if (line >= 1 && line <= 6) return kTet4Lines[line - 1];
      unknown = "Unknown tet line data: ";
      break;
    // The type is reported here rather than the line, because no line number would help.
    case ZfQuad4Swapped:
    case ZfNone:
      return zepLineMessage("Attempted to get line data for unsupported element type: ", type);
  }
  // Reached only with a line outside the family's table, and each such path has set the text.
  return zepLineMessage(unknown, line);
}

// ---- faces ----

namespace {

// Twenty entries cover the largest element handled here. It serves types that keep the model's
// order, and failed lookups.
const int kZepIdentity[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
// These three, and the whole-element maps below, are the inward node orders counted from 0:
// kFace28 is kIn28 less one. A change to one needs the same change in the other.
const int kFace22[3] = {0, 2, 1};
const int kFace28[8] = {0, 4, 1, 5, 2, 6, 3, 7};
const int kFace52[4] = {0, 1, 3, 2};

const int kWhole20[20] = {0, 8, 1, 9, 2, 10, 3, 11, 12, 13, 14, 15, 4, 16, 5, 17, 6, 18, 7, 19};
const int kWhole30[15] = {0, 6, 1, 7, 2, 8, 9, 10, 11, 3, 12, 4, 13, 5, 14};
const int kWhole31[10] = {0, 4, 1, 5, 2, 6, 7, 8, 9, 3};
const int kWhole33[4] = {0, 2, 1, 3};

// Faces of codes 1, 10, 100, 1000, 10000, 100000, eight slots each; a face
// of fewer than 3 nodes is marked by a leading -1 (no such face).
const int kFaces20[6][8] = {{7, 19, 4, 16, 5, 17, 6, 18}, {3, 10, 2, 9, 1, 8, 0, 11},  {3, 15, 7, 18, 6, 14, 2, 10},
                            {0, 8, 1, 13, 5, 16, 4, 12},  {2, 14, 6, 17, 5, 13, 1, 9}, {3, 11, 0, 12, 4, 19, 7, 15}};
// Slots not listed are 0, which is also a real position, so the reader needs the face's node
// count, such as the 4 that faceNodeCount gives for this element.
const int kFaces21[6][8] = {{0, 3, 2, 1}, {3, 0, 4, 7}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 1, 5, 4}, {4, 5, 6, 7}};
const int kFaces30[6][8] = {{5, 13, 4, 12, 3, 14},      {0, 6, 1, 7, 2, 8},          {0, 6, 1, 10, 4, 12, 3, 9},
                            {2, 8, 0, 9, 3, 14, 5, 11}, {1, 7, 2, 11, 5, 13, 4, 10}, {-1}};
const int kFaces32[6][8] = {{5, 4, 3}, {0, 1, 2}, {0, 1, 4, 3}, {2, 0, 3, 5}, {1, 2, 5, 4}, {-1}};
const int kFaces31[6][8] = {{0, 6, 2, 5, 1, 4}, {0, 4, 1, 8, 3, 7}, {2, 6, 0, 7, 3, 9}, {1, 5, 2, 9, 3, 8}, {-1}, {-1}};
const int kFaces33[6][8] = {{0, 2, 1}, {2, 0, 3}, {0, 1, 3}, {1, 2, 3}, {-1}, {-1}};

// The place of the digit 1 is the row number. A sum of codes such as 11 names no single face and
// gives -1.
int zepFaceIndex(int code) {
  switch (code) {
    case 1:
      return 0;
    case 10:
      return 1;
    case 100:
      return 2;
    case 1000:
      return 3;
    case 10000:
      return 4;
    case 100000:
      return 5;
    default:
      return -1;
  }
}

const int* zepFaceMessage(const char* text, int value) {
  std::cout << text << value << std::endl;
  return kZepIdentity;
}

}  // namespace

// For solids, code 0 asks for the whole element in file order and a power of ten for one face:
// type 33 with code 100 gives positions 0, 1, 3. Lines and shells have one map, whatever the code.
const int* zepraFaceMap(int type, int faceCode) {
  if (type == 22 || type == 23) return kFace22;
  // Types 54 to 56 belong to no family, so they have to be caught before the switch.
  if (type == 28 || type == 29 || type == 35 || type == 54 || type == 55 || type == 56) return kFace28;
  if (type == 52 || type == 53) return kFace52;

  const int(*faces)[8] = nullptr;
  const int* whole = kZepIdentity;
  const char* unknown = nullptr;
  switch (zepFamily(type)) {
    case ZfHex20:
      faces = kFaces20;
      whole = kWhole20;
      unknown = "Unknown IHEX_20 face data: ";
      break;
    case ZfHex8:
      faces = kFaces21;
      unknown = "Unknown LHEX_21 hex face data: ";
      break;
    case ZfWedge15:
      faces = kFaces30;
      whole = kWhole30;
      unknown = "Unknown IPRI_30 wedge face data: ";
      break;
    case ZfWedge6:
      faces = kFaces32;
      unknown = "Unknown TPRI_32 wedge face data: ";
      break;
    case ZfTet10:
      faces = kFaces31;
      whole = kWhole31;
      unknown = "Unknown tet face data: ";
      break;
    case ZfTet4:
      faces = kFaces33;
      whole = kWhole33;
      unknown = "Unknown tet face data: ";
      break;
    case ZfNone:
      return zepFaceMessage("Attempted to get face mapping for unsupported element type: ", type);
    default:
      return kZepIdentity;
  }
  if (faceCode == 0) return whole;
  const int k = zepFaceIndex(faceCode);
  // The test for a negative k comes first, as it would otherwise index before the table. The
  // leading -1 rejects codes the solid lacks, such as 100000 for a wedge.
  if (k < 0 || faces[k][0] < 0) return zepFaceMessage(unknown, faceCode);
  return faces[k];
}

// ---- line-load card mapping ----

namespace {

CMessageLog& zepLineLog() {
  static CMessageLog log;
  return log;
}

// table[v - first] when v lies in first..first+n-1; otherwise out is kept.
void zepMapValue(int v, int first, const int* table, int n, int& out) {
  if (v >= first && v < first + n) out = table[v - first];
}

const int kZepHexEdges[12] = {1, 10, 5, 9, 4, 2, 6, 8, 3, 11, 7, 12};

}  // namespace

// Answers -1 when the element is unknown or when neither line nor side is given, else 0. Numbers
// outside a table leave face or edge as the caller passed them, so the caller should set all three
// outputs beforehand.
int zepraLineMap(float elementId, float side, float line, int& dimension, int& face, int& edge) {
  const int id = zepInt(elementId);
  const int s = zepInt(side);
  const int l = zepInt(line);
  char text[160];
  const GTraC::Element* e = elementStore().find(id);
  if (!e) {
    std::snprintf(text, sizeof text, "BELLO2(%d) - element is not defined.", id);
    zepLineLog().warning(text);
    return -1;
  }
  const int n = e->numNodes();
  switch (e->shape()) {
    case 1:
      dimension = 0;
      face = 0;
      edge = 0;
      break;
    case 2:
      dimension = 1;
      face = 0;
      edge = 0;
      break;
    case 3: {
      static const int tria[3] = {2, 3, 1};
      dimension = 2;
      face = s;
      zepMapValue(l, 1, tria, 3, edge);
      break;
    }
    case 4:
      dimension = 2;
      face = s;
      if (n == 4) {
        edge = l;
      } else if (n == 8) {
        static const int quad8[6] = {2, 0, 4, 3, 0, 1};
        zepMapValue(l, 1, quad8, 6, edge);
      } else {
        edge = 0;
      }
      break;
    case 5:
      if (n == 4) {
        // These tables start at 0, so a side or line of 0 is answered as 0.
        static const int faces[5] = {0, 3, 4, 2, 1};
        static const int edges[7] = {0, 1, 5, 4, 3, 2, 6};
        dimension = 3;
        zepMapValue(s, 0, faces, 5, face);
        zepMapValue(l, 0, edges, 7, edge);
      } else if (n == 10) {
        static const int faces[5] = {0, 3, 2, 4, 1};
        dimension = 3;
        zepMapValue(s, 0, faces, 5, face);
        if (l >= 0 && l <= 6) edge = l;
      }
      break;
    case 7: {
      // Wedge tables start at 1, so a side or line of 0 leaves the caller's value in place.
      static const int faces[5] = {5, 4, 3, 1, 2};
      static const int edges[9] = {1, 3, 2, 8, 7, 9, 4, 6, 5};
      dimension = 3;
      zepMapValue(s, 1, faces, 5, face);
      zepMapValue(l, 1, edges, 9, edge);
      break;
    }
    case 8:
      dimension = 3;
      if (n == 20) {
        static const int faces[7] = {0, 6, 4, 1, 2, 3, 5};
        zepMapValue(s, 0, faces, 7, face);
      } else if (n == 8) {
        static const int faces[7] = {0, 5, 1, 4, 2, 6, 3};
        zepMapValue(s, 0, faces, 7, face);
      } else {
        face = 0;
      }
      zepMapValue(l, 1, kZepHexEdges, 12, edge);
      break;
    default:
      break;
  }

  // Comes after the switch because it needs the dimension. A line element has no choice of side or
  // edge, so zeros are accepted there.
  if (dimension != 1 && l == 0 && s == 0) {
    std::snprintf(text, sizeof text, "BELLO2(%d) - LINE and SIDE can not be zero for element dimension %d.", id,
                  dimension);
    zepLineLog().warning(text);
    return -1;
  }
  // This only warns: the call still answers 0, and the caller goes on with the edge as it stands.
  if ((n == 20 && l > 12) || (n == 8 && dimension == 2 && (l == 2 || l == 5)) || (n == 15 && l > 9)) {
    std::snprintf(text, sizeof text, "BELLO2(%d) - KORVIN supports only element edges as the LINE numbers.", id);
    zepLineLog().warning(text);
  }
  return 0;
}

float zepraLineNumber(const GTraC::Lbc& lbc, int j) {
  const LoadEntity* entity = lbc.entityAt(0, j);
  const GTraC::Element* el = entity ? entity->element() : nullptr;
  if (!el) return 0.0f;
  const int e = entity->subId();
  const int n = el->numNodes();
  int result = 0;
  switch (el->shape()) {
    case 3: {
      static const int tria[3] = {3, 1, 2};
      zepMapValue(e, 1, tria, 3, result);
      break;
    }
    case 4:
      if (n == 4) {
        result = e;
      } else if (n == 8) {
        static const int quad8[4] = {6, 1, 4, 3};
        zepMapValue(e, 1, quad8, 4, result);
      }
      break;
    case 5:
      if (n == 4) {
        static const int tet[6] = {1, 5, 4, 3, 2, 6};
        zepMapValue(e, 1, tet, 6, result);
      } else if (n == 10) {
        result = e;
      }
      break;
    case 7: {
      static const int wedge[9] = {1, 3, 2, 7, 9, 8, 5, 4, 6};
      zepMapValue(e, 1, wedge, 9, result);
      break;
    }
    case 8: {
      static const int hex[12] = {1, 6, 9, 5, 3, 7, 11, 8, 4, 2, 10, 12};
      zepMapValue(e, 1, hex, 12, result);
      break;
    }
    default:
      break;
  }
  return static_cast<float>(result);
}

// Uses the first three nodes only, and their order sets the direction: (0,0,0), (1,0,0), (0,1,0)
// give (0,0,1). A missing node gives a default Vector.
Vector elementNormal(const GTraC::Element& element) {
  const GTraC::Node* a = element.node(0);
  const GTraC::Node* b = element.node(1);
  const GTraC::Node* c = element.node(2);
  if (!a || !b || !c) return Vector();
  const Vector p0 = a->position(), p1 = b->position(), p2 = c->position();
  const Vector n = (p1 - p0).cross(p2 - p1);
  const float len = std::sqrt(n.x() * n.x() + n.y() * n.y() + n.z() * n.z());
  // Nodes on one straight line give a zero cross product, which is returned undivided.
  return len > 0.0f ? n / len : n;
}
