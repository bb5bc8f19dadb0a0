// Evaluate Id, Label, GeometryDefinition and Location: the dispatch by class
// to the finite-element, geometry-entity, frame, axis and immediate
// evaluators.
#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpevalfem.h"
#include "lp/eval/lpevalframe.h"
#include "lp/eval/lpevalgeoment.h"
#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpevalops.h"
#include "lp/eval/lpstore.h"

namespace {

constexpr int kGeomAttrGeometry = 3;
constexpr int kGeomAttrLocation = 11;

// One sublist under the attribute; a replacement sublist is handed back
// where the evaluator makes one.
int geomEvalSublist(LpEvalStore* store, int attribute, LpNode* sublist, LpNode** replacement) {
  const char* name = LpItemText(static_cast<const LpNode*>(sublist->value));
  if (!name) return LP_STS_UNKNOWN_CLASS;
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
  return LpEvalFrameSublist(store, attribute, code, sublist, replacement);
}

// The statuses of one operation: a list where sublists were expected, a
// sublist without a class, and the classes without an evaluator.
struct GeomOpStatuses {
  int notAList;
  int noClass;
  int axis;
  int pointImmediate;
  int screenPick;
  int vectorImmediate;
  int axisImmediate;
  int plane;
  int untyped;  // Grid, Line, Patch, Hyperpatch
};

const GeomOpStatuses& geomOpStatuses(int attribute) {
  static constexpr GeomOpStatuses kId = {14000161, 14000169, 14000166, 14000163, 14000162,
                                         14000164, 14000167, 0,        14000167};
  static constexpr GeomOpStatuses kLabel = {14000180, 14000188, 14000185, 14000182, 14000181,
                                            14000183, 14000186, 0,        14000186};
  static constexpr GeomOpStatuses kLocation = {14000150, 14000151, 0, 0, 0, 0, 0, 14000151, 14000151};
  static constexpr GeomOpStatuses kGeometry = {14000018, 14000019, 0, 0, 0, 0, 0, 0, 14000019};
  switch (attribute) {
    case 1:
      return kId;
    case 2:
      return kLabel;
    case kGeomAttrLocation:
      return kLocation;
    default:
      return kGeometry;
  }
}

// The operation's status for a class that has no evaluator under it; 0 for
// a class that has one.
int geomClassStatus(const GeomOpStatuses& own, int attribute, const char* name) {
  if (!name) return own.noClass;
  const int fem = LpKeywordCode(name, LP_ROW_FEM);
  const int code = LpKeywordCode(name, LP_ROW_GEOMETRY);
  if (attribute == kGeomAttrLocation && fem != 0) return 0;
  switch (code) {
    case LP_GEO_AXIS:
      return own.axis;
    case LP_GEO_POINT_IMMEDIATE:
      return own.pointImmediate;
    case LP_GEO_SCREEN_PICK:
      return own.screenPick;
    case LP_GEO_VECTOR_IMMEDIATE:
      return own.vectorImmediate;
    case LP_GEO_AXIS_IMMEDIATE:
      return own.axisImmediate;
    case LP_GEO_PLANE:
      return own.plane;
    case LP_GEO_GRID:
    case LP_GEO_LINE:
    case LP_GEO_PATCH:
    case LP_GEO_HYPERPATCH:
      return own.untyped;
    case 0:
      return fem != 0 ? 0 : own.noClass;
    default:
      return 0;
  }
}

// Evaluates the sublist of pair p and appends it (or its replacement) to
// the result; a status that ends the operation, else 0 (failure keeps the
// first failure of the geometric operations).
int geomEvalPair(LpEvalStore* store, int attribute, const GeomOpStatuses& own, bool geometric, LpNode* p,
                 int& failure) {
  auto* sublist = static_cast<LpNode*>(p->value);
  if (!sublist || sublist->kind != LP_NODE_PAIR) return own.noClass;
  const auto* head = static_cast<const LpNode*>(sublist->value);
  if (!head || head->kind == LP_NODE_PAIR) return own.noClass;
  if (int st = geomClassStatus(own, attribute, LpItemText(head))) return st;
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
  return 0;
}

}  // namespace

int LpEvalOpEntities(LpEvalStore* store, int attribute, LpNode* arguments, LpNode** result) {
  (void)result;
  const GeomOpStatuses& own = geomOpStatuses(attribute);
  // A class without an evaluator stops the verb with the operation's status
  // for it. Otherwise Id and Label go on whatever the evaluators answer
  // (their failures stay in the sublists); GeometryDefinition and Location
  // stop when an evaluator fails after making a replacement, and else go on
  // and answer the first failure.
  const bool geometric = attribute == kGeomAttrGeometry || attribute == kGeomAttrLocation;
  int failure = 0;
  LpNode* p = arguments;
  while (p && p->kind == LP_NODE_PAIR) {
    LpNode* rest = p->next;
    auto* item = static_cast<LpNode*>(p->value);
    if (item && item->kind != LP_NODE_PAIR) {
      // The rest of the arguments is an expression; its result list takes
      // its place.
      LpNode* evaluated = nullptr;
      if (int st = LpEvalExpression(store, p, &evaluated)) return st;
      if (evaluated && evaluated->kind == LP_NODE_PAIR) {
        const auto* first = static_cast<const LpNode*>(evaluated->value);
        if (!first || first->kind != LP_NODE_PAIR) return own.notAList;
      }
      p = evaluated;
      rest = nullptr;
      // Walk the result, then stop.
      for (; p && p->kind == LP_NODE_PAIR; p = p->next)
        if (int st = geomEvalPair(store, attribute, own, geometric, p, failure)) return st;
      break;
    }
    if (int st = geomEvalPair(store, attribute, own, geometric, p, failure)) return st;
    p = rest;
  }
  return failure;
}
