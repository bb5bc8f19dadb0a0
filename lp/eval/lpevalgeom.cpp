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

constexpr int kGeomAttrId = 1;
constexpr int kGeomAttrLabel = 2;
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

// The class code of a sublist in the geometry row (0 for a keyword of no
// class row or of the finite-element row).
int geomClassOf(const LpNode* sublist) {
  const char* name = LpItemText(static_cast<const LpNode*>(sublist->value));
  return name ? LpKeywordCode(name, LP_ROW_GEOMETRY) : 0;
}

// Classes whose evaluator always makes a new sublist in place of the one it
// reads (points, vectors and axes given by value, screen picks).
bool geomAlwaysReplaced(int code) {
  return code == LP_GEO_POINT_IMMEDIATE || code == LP_GEO_SCREEN_PICK || code == LP_GEO_VECTOR_IMMEDIATE ||
         code == LP_GEO_AXIS_IMMEDIATE;
}

// The status with which an operation refuses a class that it has no
// evaluator for; code 0 is a keyword of no class row.
int geomRefusal(int attribute, int code) {
  switch (attribute) {
    case kGeomAttrLocation:
      return 14000151;
    case kGeomAttrGeometry:
      return 14000019;
    case kGeomAttrId:
    case kGeomAttrLabel: {
      const bool id = attribute == kGeomAttrId;
      switch (code) {
        case LP_GEO_AXIS:
          return id ? 14000166 : 14000185;
        case LP_GEO_POINT_IMMEDIATE:
          return id ? 14000163 : 14000182;
        case LP_GEO_SCREEN_PICK:
          return id ? 14000162 : 14000181;
        case LP_GEO_VECTOR_IMMEDIATE:
          return id ? 14000164 : 14000183;
        case LP_GEO_AXIS_IMMEDIATE:
        case LP_GEO_GRID:
        case LP_GEO_LINE:
        case LP_GEO_PATCH:
        case LP_GEO_HYPERPATCH:
          return id ? 14000167 : 14000186;
        default:
          return id ? 14000169 : 14000188;
      }
    }
    default:
      return LP_STS_UNKNOWN_CLASS;
  }
}

// The status of an expression among the arguments whose result is no list
// of sublists.
int geomNotAList(int attribute) {
  switch (attribute) {
    case kGeomAttrId:
      return 14000161;
    case kGeomAttrLabel:
      return 14000180;
    case kGeomAttrLocation:
      return 14000150;
    default:
      return 14000018;
  }
}

}  // namespace

int LpEvalOpEntities(LpEvalStore* store, int attribute, LpNode* arguments, LpNode** result) {
  (void)result;
  // A class without an evaluator stops the operation with its refusal. An
  // evaluator that makes a new sublist stops it with its failure (the value
  // classes always, frames and finite elements when they handed one back);
  // one that works on the sublist in place leaves it in the result whatever
  // it answers, its failure kept there as an Error attribute.
  for (LpNode* p = arguments; p && p->kind == LP_NODE_PAIR; p = p->next) {
    auto* sublist = static_cast<LpNode*>(p->value);
    if (sublist && sublist->kind != LP_NODE_PAIR && LpItemText(sublist)) {
      // The rest of the arguments is an expression (Evaluate or Construct):
      // its result list takes their place.
      LpNode* inner = nullptr;
      if (int st = LpEvalExpression(store, p, &inner)) return st;
      if (!inner || inner->kind != LP_NODE_PAIR) break;
      p = inner;
      sublist = static_cast<LpNode*>(p->value);
      if (!sublist || sublist->kind != LP_NODE_PAIR) return geomNotAList(attribute);
    }
    if (!sublist || sublist->kind != LP_NODE_PAIR) return geomRefusal(attribute, 0);
    LpNode* replacement = nullptr;
    if (int st = geomEvalSublist(store, attribute, sublist, &replacement)) {
      if (st == LP_STS_UNKNOWN_CLASS) return geomRefusal(attribute, geomClassOf(sublist));
      if (st == LP_STS_NO_MEMORY) return st;
      if (replacement || geomAlwaysReplaced(geomClassOf(sublist))) return st;
    }
    LpNode* pair = nullptr;
    if (int st = LpaGetNewNode(store, &pair)) return st;
    LpNode* nil = nullptr;
    if (int st = LpNewNilNode(store, &nil)) return st;
    pair->value = replacement ? replacement : sublist;
    pair->next = nil;
    LpaEXTEND(store, pair);
  }
  return 0;
}
