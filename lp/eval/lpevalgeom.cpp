// Evaluate Id, Label, GeometryDefinition and Location: the dispatch by class,
// coordinate frames, axes and the immediate values (PointImmediate,
// VectorImmediate, ScreenPick, AxisImmediate).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "db/fem/coord/dbcoord.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpevalfem.h"
#include "lp/eval/lpevalgeoment.h"
#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpevalops.h"
#include "lp/eval/lpstore.h"
#include "results/DataRegister/drframeglobal.h"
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
    if (!geomReal(LpItemText(static_cast<const LpNode*>(p->value)), &xyz[k])) return bad;
  }
  if (!p || p->kind != LP_NODE_PAIR) return 0;
  const char* frame = LpItemText(static_cast<const LpNode*>(p->value));
  if (!geomAllDigits(frame)) return bad;
  if (p->next && p->next->kind == LP_NODE_PAIR) return many;
  DbCoordFrameRecord record{};
  if (LpAtoi(frame, &record.label) != 0 || dbReadCoordFrame(&record) != 0) return bad;
  if (point)
    DrFrameToGlobalPoints(xyz, record.origin, record.axes, record.type, 1);
  else
    DrFrameToGlobalVectors(xyz, record.axes, record.type, 1);
  return 0;
}

// AxisImmediate p q: each point specification is evaluated under
// GeometryDefinition; the axis runs from p's point to q's.
int geomAxisImmediate(LpEvalStore* store, LpNode* sublist, LpNode** replacement) {
  const int n = LpListLength(sublist);
  if (n < 3) return 14000033;
  if (n > 3) return 14000034;
  float ends[2][4] = {};
  LpNode* spec = sublist->next;
  for (int e = 0; e < 2; ++e, spec = spec->next) {
    char text[512];
    int length = 0;
    LpNode* saved = store->current;
    store->current = spec;
    const int fetched = LpSublistFetch(store, sizeof text, text, &length);
    store->current = saved;
    if (fetched != 0) return fetched;
    const std::string wrapped = std::string("(Evaluate GeometryDefinition (") + text + "))";
    LpNode* expression = nullptr;
    if (int st = LpEvalParseText(store, wrapped.c_str(), &expression)) return st;
    LpNode* result = nullptr;
    if (int st = LpEvalExpression(store, expression, &result)) return st;
    auto* point = result && result->kind == LP_NODE_PAIR ? static_cast<LpNode*>(result->value) : nullptr;
    LpNode* item = point && point->kind == LP_NODE_PAIR ? LpItemFind(point, kGeomAttrGeometry) : nullptr;
    if (!item || !item->next || item->next->kind != LP_NODE_PAIR) return 14000035;
    if (LpCOERCE(static_cast<const LpNode*>(item->next->value), LP_VALUE_REAL_ARRAY, sizeof ends[e], ends[e],
                 &length) != 0 ||
        length != 12)
      return 14000035;
  }
  float displacement[3];
  for (int c = 0; c < 3; ++c) displacement[c] = ends[1][c] - ends[0][c];
  LpNode *base = nullptr, *tip = nullptr, *along = nullptr;
  if (int st = LpItemBlock(store, kGeomAttrBase, ends[0], 3, &base)) return st;
  if (int st = LpItemBlock(store, kGeomAttrTip, ends[1], 3, &tip)) return st;
  if (int st = LpItemBlock(store, kGeomAttrDisplacement, displacement, 3, &along)) return st;
  return LpItemReplacement(store, LP_GEO_AXIS, {base, tip, along}, replacement);
}

// Coord under GeometryDefinition and Location: origin, matrix and type, or
// the axis c.k as a replacement.
int geomCoordGeometry(LpEvalStore* store, LpNode* sublist, LpNode** replacement) {
  if (LpItemFind(sublist, kGeomAttrOrigin)) return 0;
  const char* source = LpItemFirstValue(LpItemFind(sublist, kGeomAttrId));
  if (source)
    std::printf("LpaEvalGeometryCoorinateFrame needs to DbGetCoordFrame by id instead of by label!\n");
  else
    source = LpItemFirstValue(LpItemFind(sublist, kGeomAttrLabel));
  if (!source) return LpItemError(store, sublist, kGeomAttrOrigin, 14000036);
  const std::string text = source;
  const std::size_t dot = text.find('.');
  DbCoordFrameRecord record{};
  if (int st = LpAtoi(text.substr(0, dot).c_str(), &record.label))
    return LpItemError(store, sublist, kGeomAttrGeometry, st);
  if (int st = dbReadCoordFrame(&record)) return LpItemError(store, sublist, kGeomAttrGeometry, st);
  if (dot == std::string::npos) {
    LpNode *origin = nullptr, *matrix = nullptr, *type = nullptr;
    if (int st = LpItemBlock(store, kGeomAttrOrigin, record.origin, 3, &origin)) return st;
    if (int st = LpItemBlock(store, kGeomAttrMatrix, record.axes, 9, &matrix)) return st;
    if (int st = LpItemIntValue(store, kGeomAttrFrameType, record.type, &type)) return st;
    for (LpNode* item : {origin, matrix, type})
      if (int st = LpItemAppend(store, sublist, item)) return st;
    return 0;
  }
  const std::string axis = text.substr(dot + 1);
  if (axis.size() != 1 || axis[0] < '1' || axis[0] > '3')
    return LpItemError(store, sublist, kGeomAttrGeometry, 14000037);
  const int k = axis[0] - '1';
  float tip[3];
  for (int c = 0; c < 3; ++c) tip[c] = record.origin[c] + record.axes[3 * k + c];
  LpNode *base = nullptr, *top = nullptr, *displacement = nullptr;
  if (int st = LpItemBlock(store, kGeomAttrBase, record.origin, 3, &base)) return st;
  if (int st = LpItemBlock(store, kGeomAttrTip, tip, 3, &top)) return st;
  if (int st = LpItemBlock(store, kGeomAttrDisplacement, &record.axes[3 * k], 3, &displacement)) return st;
  return LpItemReplacement(store, LP_GEO_AXIS, {base, top, displacement}, replacement);
}

// Coord under Id (from its Label) and Label (from its Id).
int geomCoordIdOrLabel(LpEvalStore* store, LpNode* sublist, int attribute) {
  if (LpItemFind(sublist, attribute)) return 0;
  const int from = attribute == kGeomAttrId ? kGeomAttrLabel : kGeomAttrId;
  const char* source = LpItemFirstValue(LpItemFind(sublist, from));
  if (!source) return LpItemError(store, sublist, attribute, attribute == kGeomAttrId ? 14000177 : 14000196);
  if (attribute == kGeomAttrLabel)
    std::printf("LpaEvalLabelCoorinateFrame needs to DbGetCoordFrame by id instead of by label!\n");
  DbCoordFrameRecord record{};
  int st = LpAtoi(source, &record.label);
  if (st == 0) st = dbReadCoordFrame(&record);
  if (st != 0) return LpItemError(store, sublist, attribute, st);
  LpNode* item = nullptr;
  if (int s = LpItemIntValue(store, attribute, attribute == kGeomAttrId ? record.id : record.label, &item)) return s;
  return LpItemAppend(store, sublist, item);
}

// One sublist under the attribute; a replacement sublist is handed back
// where the evaluator makes one.
int geomEvalSublist(LpEvalStore* store, int attribute, LpNode* sublist, LpNode** replacement) {
  const char* name = LpItemText(static_cast<const LpNode*>(sublist->value));
  if (!name) return LP_STS_UNKNOWN_CLASS;
  const bool geometric = attribute == kGeomAttrGeometry || attribute == kGeomAttrLocation;
  // Location looks the class up among the finite-element classes first.
  const int femFirst = attribute == kGeomAttrLocation ? LpKeywordCode(name, LP_ROW_FEM) : 0;
  if (femFirst != 0) return LpEvalFemSublist(store, attribute, femFirst, sublist, replacement);
  const int code = LpKeywordCode(name, LP_ROW_GEOMETRY);
  if (code == 0) {
    const int femClass = LpKeywordCode(name, LP_ROW_FEM);
    if (femClass != 0) return LpEvalFemSublist(store, attribute, femClass, sublist, replacement);
  }
  switch (code) {
    case LP_GEO_POINT:
    case LP_GEO_CURVE:
    case LP_GEO_SURFACE:
    case LP_GEO_SOLID:
    case LP_GEO_VECTOR:
    case LP_GEO_PLANE:
      return LpEvalGeometryEntitySublist(store, attribute, code, sublist);
    default:
      break;
  }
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
      if (int st = LpItemBlock(store, kGeomAttrGeometry, xyz, 3, &item)) return st;
      return LpItemReplacement(store, LP_GEO_POINT, {item}, replacement);
    case LP_GEO_VECTOR_IMMEDIATE:
      if (int st = geomImmediate(sublist, false, 14000033, 14000034, 14000035, xyz)) return st;
      if (int st = LpItemBlock(store, kGeomAttrDisplacement, xyz, 3, &item)) return st;
      return LpItemReplacement(store, LP_GEO_VECTOR, {item}, replacement);
    case LP_GEO_SCREEN_PICK: {
      const int n = LpListLength(sublist);
      if (n < 4) return 14000027;
      if (n > 4) return 14000028;
      const LpNode* p = sublist->next;
      for (int k = 0; k < 3; ++k, p = p->next)
        if (!geomReal(LpItemText(static_cast<const LpNode*>(p->value)), &xyz[k])) return 14000029;
      if (int st = LpItemBlock(store, kGeomAttrGeometry, xyz, 3, &item)) return st;
      return LpItemReplacement(store, LP_GEO_POINT, {item}, replacement);
    }
    case LP_GEO_AXIS_IMMEDIATE:
      return geomAxisImmediate(store, sublist, replacement);
    case LP_GEO_AXIS:
      if (LpItemFind(sublist, kGeomAttrBase) && LpItemFind(sublist, kGeomAttrTip)) return 0;
      return LpItemError(store, sublist, kGeomAttrBase, 14000039);
    default:
      return LP_STS_UNKNOWN_CLASS;
  }
}

}  // namespace

int LpEvalOpEntities(LpEvalStore* store, int attribute, LpNode* arguments, LpNode** result) {
  (void)result;
  // A class without an evaluator stops the verb. Otherwise Id and Label go
  // on whatever the evaluators answer (their failures stay in the sublists);
  // GeometryDefinition and Location stop when an evaluator fails after
  // making a replacement, and else go on and answer the first failure.
  const bool geometric = attribute == kGeomAttrGeometry || attribute == kGeomAttrLocation;
  int failure = 0;
  for (LpNode* p = arguments; p && p->kind == LP_NODE_PAIR; p = p->next) {
    auto* sublist = static_cast<LpNode*>(p->value);
    if (!sublist || sublist->kind != LP_NODE_PAIR) return LP_STS_NOT_A_SUBLIST;
    LpNode* replacement = nullptr;
    if (int st = geomEvalSublist(store, attribute, sublist, &replacement)) {
      if (st == LP_STS_UNKNOWN_CLASS || st == LP_STS_NO_MEMORY) return st;
      if (geometric && replacement) return st;
      if (geometric && failure == 0) failure = st;
    }
    LpNode* pair = nullptr;
    if (int st = LpaGetNewNode(store, &pair)) return st;
    LpNode* nil = nullptr;
    if (int st = LpNewNilNode(store, &nil)) return st;
    pair->value = replacement ? replacement : sublist;
    pair->next = nil;
    LpaEXTEND(store, pair);
  }
  return failure;
}
