// Evaluate Id, Label, GeometryDefinition and Location: coordinate frames,
// axes and the immediate values (PointImmediate, VectorImmediate,
// ScreenPick).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/coord/dbframevec.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpevalops.h"
#include "lp/eval/lpstore.h"
#include "sm/misc/smexpand.h"

namespace {

constexpr int kGeomAttrId = 1;
constexpr int kGeomAttrLabel = 2;
constexpr int kGeomAttrGeometry = 3;
constexpr int kGeomAttrOrigin = 7;
constexpr int kGeomAttrMatrix = 8;
constexpr int kGeomAttrFrameType = 9;
constexpr int kGeomAttrLocation = 11;
constexpr int kGeomAttrDisplacement = 12;
constexpr int kGeomAttrBase = 13;
constexpr int kGeomAttrTip = 14;
constexpr int kGeomRectangular = 1;

const char* geomText(const LpNode* n) {
  return n && n->kind == LP_NODE_ATOM && n->type == LP_ATOM_STRING ? static_cast<const char*>(n->value) : nullptr;
}

// The item (Name value ...) of a sublist whose name is the attribute's
// keyword, or null.
LpNode* geomFindAttribute(LpNode* sublist, int attribute) {
  const char* keyword = LpKeywordText(attribute, LP_ROW_ATTRIBUTE);
  for (LpNode* p = sublist ? sublist->next : nullptr; p && p->kind == LP_NODE_PAIR; p = p->next) {
    auto* item = static_cast<LpNode*>(p->value);
    if (item && item->kind == LP_NODE_PAIR && geomText(static_cast<const LpNode*>(item->value)) &&
        LpKeywordCompare(geomText(static_cast<const LpNode*>(item->value)), keyword) == 0)
      return item;
  }
  return nullptr;
}

// Text of the first value of an attribute item, or null.
const char* geomFirstValue(const LpNode* item) {
  return item && item->next && item->next->kind == LP_NODE_PAIR
             ? geomText(static_cast<const LpNode*>(item->next->value))
             : nullptr;
}

// A list of the items in store, ended by a nil atom.
int geomList(LpEvalStore* store, std::initializer_list<LpNode*> items, LpNode** list) {
  LpNode* end = nullptr;
  if (int st = LpNewNilNode(store, &end)) return st;
  LpNode* head = end;
  LpNode* last = nullptr;
  for (LpNode* item : items) {
    LpNode* pair = nullptr;
    if (int st = LpNewPairNode(store, &pair)) return st;
    pair->value = item;
    pair->next = end;
    if (last)
      last->next = pair;
    else
      head = pair;
    last = pair;
  }
  *list = head;
  return 0;
}

int geomKeyword(LpEvalStore* store, int code, int row, LpNode** atom) {
  const char* text = LpKeywordText(code, row);
  return LpStoreNewStringAtom(store, text, static_cast<int>(std::strlen(text)), atom);
}

// (Name block) with a block of n 32-bit words.
int geomBlockItem(LpEvalStore* store, int attribute, const void* words, int n, LpNode** item) {
  LpNode* name = nullptr;
  if (int st = geomKeyword(store, attribute, LP_ROW_ATTRIBUTE, &name)) return st;
  void* space = nullptr;
  if (int st = LpGetHeapSpace(store, static_cast<int>(sizeof(LpNode) + sizeof(int) * (n + 1)), &space)) return st;
  auto* atom = static_cast<LpNode*>(space);
  auto* value = reinterpret_cast<LpArrayValue*>(atom + 1);
  value->bytes = 4 * n;
  std::memcpy(value->words, words, 4 * static_cast<size_t>(n));
  atom->kind = LP_NODE_ATOM;
  atom->type = LP_ATOM_ARRAY;
  atom->value = value;
  atom->pairMark = 0;
  atom->next = nullptr;
  return geomList(store, {name, atom}, item);
}

// (Name text).
int geomTextItem(LpEvalStore* store, int attribute, const char* text, LpNode** item) {
  LpNode *name = nullptr, *value = nullptr;
  if (int st = geomKeyword(store, attribute, LP_ROW_ATTRIBUTE, &name)) return st;
  if (int st = LpStoreNewStringAtom(store, text, static_cast<int>(std::strlen(text)), &value)) return st;
  return geomList(store, {name, value}, item);
}

int geomIntItem(LpEvalStore* store, int attribute, int value, LpNode** item) {
  char text[16];
  LpIntToText(value, text);
  return geomTextItem(store, attribute, text, item);
}

// Appends an item at the end of a sublist.
int geomAppend(LpEvalStore* store, LpNode* sublist, LpNode* item) {
  LpNode* last = sublist;
  while (last->next && last->next->kind == LP_NODE_PAIR) last = last->next;
  LpNode* pair = nullptr;
  if (int st = LpNewPairNode(store, &pair)) return st;
  pair->value = item;
  pair->next = last->next;
  last->next = pair;
  return 0;
}

// Appends (Error (Name status)).
int geomError(LpEvalStore* store, LpNode* sublist, int attribute, int status) {
  LpNode *inner = nullptr, *name = nullptr, *item = nullptr;
  if (int st = geomIntItem(store, attribute, status, &inner)) return st;
  const char* error = "Error";
  if (int st = LpStoreNewStringAtom(store, error, static_cast<int>(std::strlen(error)), &name)) return st;
  if (int st = geomList(store, {name, inner}, &item)) return st;
  return geomAppend(store, sublist, item);
}

// A replacement sublist (Class item ...).
int geomReplacement(LpEvalStore* store, int geometryClass, std::initializer_list<LpNode*> items, LpNode** out) {
  LpNode* name = nullptr;
  if (int st = geomKeyword(store, geometryClass, LP_ROW_GEOMETRY, &name)) return st;
  LpNode* list = nullptr;
  if (int st = geomList(store, {name}, &list)) return st;
  for (LpNode* item : items)
    if (int st = geomAppend(store, list, item)) return st;
  *out = list;
  return 0;
}

bool geomAllDigits(const char* text) {
  if (!text || !*text) return false;
  for (const char* c = text; *c; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
  return true;
}

bool geomReal(const char* text, float* value) {
  if (!text || !*text) return false;
  const char* end = SmScanRealToken(text, value);
  return end != text && *end == '\0';
}

// Three values after the class and an optional frame label: the point or
// vector in global coordinates. Statuses: few, many, bad.
int geomImmediate(LpNode* sublist, bool point, int few, int many, int bad, float xyz[3]) {
  const LpNode* p = sublist->next;
  for (int k = 0; k < 3; ++k, p = p->next) {
    if (!p || p->kind != LP_NODE_PAIR) return few;
    if (!geomReal(geomText(static_cast<const LpNode*>(p->value)), &xyz[k])) return bad;
  }
  if (!p || p->kind != LP_NODE_PAIR) return 0;
  const char* frame = geomText(static_cast<const LpNode*>(p->value));
  if (!geomAllDigits(frame)) return bad;
  if (p->next && p->next->kind == LP_NODE_PAIR) return many;
  DbCoordFrameRecord record{};
  if (LpAtoi(frame, &record.label) != 0 || dbReadCoordFrame(&record) != 0) return bad;
  if (point) {
    // Points are placed through the axes of rectangular frames.
    if (record.type != kGeomRectangular) return bad;
    float g[3];
    for (int c = 0; c < 3; ++c)
      g[c] = record.origin[c] + xyz[0] * record.axes[c] + xyz[1] * record.axes[3 + c] + xyz[2] * record.axes[6 + c];
    std::memcpy(xyz, g, sizeof g);
    return 0;
  }
  const int one = 1;
  return LBC_VEC_LOCAL_TO_GLOBAL(&record.id, &one, record.origin, xyz) == 0 ? 0 : bad;
}

// Coord under GeometryDefinition and Location: origin, matrix and type, or
// the axis c.k as a replacement.
int geomCoordGeometry(LpEvalStore* store, LpNode* sublist, LpNode** replacement) {
  if (geomFindAttribute(sublist, kGeomAttrOrigin)) return 0;
  const char* source = geomFirstValue(geomFindAttribute(sublist, kGeomAttrId));
  if (source)
    std::printf("LpaEvalGeometryCoorinateFrame needs to DbGetCoordFrame by id instead of by label!\n");
  else
    source = geomFirstValue(geomFindAttribute(sublist, kGeomAttrLabel));
  if (!source) return geomError(store, sublist, kGeomAttrOrigin, 14000036);
  const std::string text = source;
  const std::size_t dot = text.find('.');
  DbCoordFrameRecord record{};
  if (int st = LpAtoi(text.substr(0, dot).c_str(), &record.label))
    return geomError(store, sublist, kGeomAttrGeometry, st);
  if (int st = dbReadCoordFrame(&record)) return geomError(store, sublist, kGeomAttrGeometry, st);
  if (dot == std::string::npos) {
    LpNode *origin = nullptr, *matrix = nullptr, *type = nullptr;
    if (int st = geomBlockItem(store, kGeomAttrOrigin, record.origin, 3, &origin)) return st;
    if (int st = geomBlockItem(store, kGeomAttrMatrix, record.axes, 9, &matrix)) return st;
    if (int st = geomIntItem(store, kGeomAttrFrameType, record.type, &type)) return st;
    for (LpNode* item : {origin, matrix, type})
      if (int st = geomAppend(store, sublist, item)) return st;
    return 0;
  }
  const std::string axis = text.substr(dot + 1);
  if (axis.size() != 1 || axis[0] < '1' || axis[0] > '3') return geomError(store, sublist, kGeomAttrGeometry, 14000037);
  const int k = axis[0] - '1';
  float tip[3];
  for (int c = 0; c < 3; ++c) tip[c] = record.origin[c] + record.axes[3 * k + c];
  LpNode *base = nullptr, *top = nullptr, *displacement = nullptr;
  if (int st = geomBlockItem(store, kGeomAttrBase, record.origin, 3, &base)) return st;
  if (int st = geomBlockItem(store, kGeomAttrTip, tip, 3, &top)) return st;
  if (int st = geomBlockItem(store, kGeomAttrDisplacement, &record.axes[3 * k], 3, &displacement)) return st;
  return geomReplacement(store, LP_GEO_AXIS, {base, top, displacement}, replacement);
}

// Coord under Id (from its Label) and Label (from its Id).
int geomCoordIdOrLabel(LpEvalStore* store, LpNode* sublist, int attribute) {
  if (geomFindAttribute(sublist, attribute)) return 0;
  const int from = attribute == kGeomAttrId ? kGeomAttrLabel : kGeomAttrId;
  const char* source = geomFirstValue(geomFindAttribute(sublist, from));
  if (!source) return geomError(store, sublist, attribute, attribute == kGeomAttrId ? 14000177 : 14000196);
  if (attribute == kGeomAttrLabel)
    std::printf("LpaEvalLabelCoorinateFrame needs to DbGetCoordFrame by id instead of by label!\n");
  DbCoordFrameRecord record{};
  int st = LpAtoi(source, &record.label);
  if (st == 0) st = dbReadCoordFrame(&record);
  if (st != 0) return geomError(store, sublist, attribute, st);
  LpNode* item = nullptr;
  if (int s = geomIntItem(store, attribute, attribute == kGeomAttrId ? record.id : record.label, &item)) return s;
  return geomAppend(store, sublist, item);
}

// One sublist under the attribute; a replacement sublist is handed back
// where the evaluator makes one.
int geomEvalSublist(LpEvalStore* store, int attribute, LpNode* sublist, LpNode** replacement) {
  const char* name = geomText(static_cast<const LpNode*>(sublist->value));
  if (!name) return LP_STS_UNKNOWN_CLASS;
  const bool geometric = attribute == kGeomAttrGeometry || attribute == kGeomAttrLocation;
  const int code = LpKeywordCode(name, LP_ROW_GEOMETRY);
  if (code == LP_GEO_COORD) {
    if (geometric) return geomCoordGeometry(store, sublist, replacement);
    return geomCoordIdOrLabel(store, sublist, attribute);
  }
  if (!geometric) return LP_STS_UNKNOWN_CLASS;
  float xyz[3] = {};
  LpNode* item = nullptr;
  switch (code) {
    case LP_GEO_POINT_IMMEDIATE:
      if (int st = geomImmediate(sublist, true, 14000030, 14000031, 14000032, xyz)) return st;
      if (int st = geomBlockItem(store, kGeomAttrGeometry, xyz, 3, &item)) return st;
      return geomReplacement(store, LP_GEO_POINT, {item}, replacement);
    case LP_GEO_VECTOR_IMMEDIATE:
      if (int st = geomImmediate(sublist, false, 14000033, 14000034, 14000035, xyz)) return st;
      if (int st = geomBlockItem(store, kGeomAttrDisplacement, xyz, 3, &item)) return st;
      return geomReplacement(store, LP_GEO_VECTOR, {item}, replacement);
    case LP_GEO_SCREEN_PICK: {
      const int n = LpListLength(sublist);
      if (n < 4) return 14000027;
      if (n > 4) return 14000028;
      const LpNode* p = sublist->next;
      for (int k = 0; k < 3; ++k, p = p->next)
        if (!geomReal(geomText(static_cast<const LpNode*>(p->value)), &xyz[k])) return 14000029;
      if (int st = geomBlockItem(store, kGeomAttrGeometry, xyz, 3, &item)) return st;
      return geomReplacement(store, LP_GEO_POINT, {item}, replacement);
    }
    case LP_GEO_AXIS:
      if (geomFindAttribute(sublist, kGeomAttrBase) && geomFindAttribute(sublist, kGeomAttrTip)) return 0;
      return geomError(store, sublist, kGeomAttrBase, 14000039);
    default:
      return LP_STS_UNKNOWN_CLASS;
  }
}

}  // namespace

int LpEvalOpEntities(LpEvalStore* store, int attribute, LpNode* arguments, LpNode** result) {
  (void)result;
  for (LpNode* p = arguments; p && p->kind == LP_NODE_PAIR; p = p->next) {
    auto* sublist = static_cast<LpNode*>(p->value);
    if (!sublist || sublist->kind != LP_NODE_PAIR) return LP_STS_NOT_A_SUBLIST;
    LpNode* replacement = nullptr;
    if (int st = geomEvalSublist(store, attribute, sublist, &replacement)) return st;
    LpNode* pair = nullptr;
    if (int st = LpNewPairNode(store, &pair)) return st;
    LpNode* nil = nullptr;
    if (int st = LpNewNilNode(store, &nil)) return st;
    pair->value = replacement ? replacement : sublist;
    pair->next = nil;
    LpAppendToResult(store, pair);
  }
  return 0;
}
