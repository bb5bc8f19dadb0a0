// Construct operations: the common protocol (argument count, expressions,
// classes, input data, ids of the argument entities) and the constructions
// of points, vectors, axes and planes.
#include "lp/eval/lpconstruct.h"

#include "lp/eval/lpconstructgeo.h"
#include "lp/eval/lpconstructproto.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "db/graphics/view/dbview.h"
#include "db/util/dbgeom.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpevalgeoment.h"
#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpevalops.h"
#include "lp/eval/lpstore.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/intersect/curvesurface.h"
#include "sgm/sgmintersect.h"
#include "sgm/sgmprojdir.h"
#include "sgm/sgmsurface.h"
#include "geom/math/mathvec.h"
#include "utilities/memory/mem.h"

namespace {

bool lpConIsAtom(const LpNode* n) { return n && n->kind == LP_NODE_ATOM; }

// Step 2: the argument's list of sublists, running it when it is an
// expression.
int lpConArgumentList(LpEvalStore* store, LpNode* argument, int expressionStatus, LpNode** list) {
  // Every malformed argument, before or after evaluation, gets the caller's expression status,
  // while a failing evaluation returns its own.
  if (!argument || argument->kind != LP_NODE_PAIR) return expressionStatus;
  LpNode* l = argument;
  // An atom in first place marks an expression to run; a pair there means that the argument
  // already is a list of sublists.
  if (lpConIsAtom(static_cast<const LpNode*>(argument->value))) {
    LpNode* evaluated = nullptr;
    if (int st = LpEvalExpression(store, argument, &evaluated)) return st;
    l = evaluated;
  }
  if (!l || l->kind != LP_NODE_PAIR) return expressionStatus;
  // Checked after evaluation too, so that callers can take the first item of the list as a sublist
  // without testing it again.
  const auto* first = static_cast<const LpNode*>(l->value);
  if (!first || first->kind != LP_NODE_PAIR) return expressionStatus;
  *list = l;
  return 0;
}

// A (u value) or (v value) argument: the item status, or the range status.
int lpConValue(LpNode* argument, int keyword, int itemStatus, int rangeStatus, float* value) {
  // Accepts an argument such as (u 0.25). A wrong shape, another keyword or an unreadable value
  // gives itemStatus; a readable number outside the range gives rangeStatus.
  if (!argument || argument->kind != LP_NODE_PAIR) return itemStatus;
  const char* name = LpItemText(static_cast<const LpNode*>(argument->value));
  if (!name || LpKeywordCode(name, LP_ROW_ATTRIBUTE) != keyword) return itemStatus;
  const LpNode* rest = argument->next;
  if (!rest || rest->kind != LP_NODE_PAIR) return itemStatus;
  const auto* atom = static_cast<const LpNode*>(rest->value);
  if (!atom || atom->kind != LP_NODE_ATOM || atom->type == LP_ATOM_NIL) return itemStatus;
  int count = 0;
  // With a capacity of 1, an array of several reals fails here, and the count test refuses an
  // empty one.
  if (LpCopyReals(atom, 1, value, &count) != 0 || count != 1) return itemStatus;
  // Both ends belong to the range: 0 and 1 pass, 1.01 does not.
  if (*value < 0.0f || *value > 1.0f) return rangeStatus;
  return 0;
}

// Step 4 for one entity argument, with the store's cursor on its sublist.
int lpConReadData(LpEvalStore* store, const LpConArgSpec& a, LpConInput* in) {
  int length = 0;
  switch (a.geometryClass) {
    case LP_GEO_POINT:
    case LP_GEO_VECTOR:
    case LP_GEO_PLANE: {
      // Capacities are in reals and are multiplied by 4 for the byte size of the read. A point
      // must give at least its 3 coordinates, a vector or plane a base and a direction, 6 reals.
      const int capacity = a.geometryClass == LP_GEO_POINT ? 12 : 24;
      if (LpSublistAttributeGet(store, kConReadGeometry, LP_VALUE_REAL_ARRAY, 4 * capacity, in->reals, &length) != 0)
        return a.data;
      in->realCount = length / 4;
      if (in->realCount < (a.geometryClass == LP_GEO_POINT ? 3 : 6)) return a.data;
      return 0;
    }
    default: {
      // Curves and surfaces are needed as whole native forms of varying length, so the item is
      // found first to size the allocation and then read through the attribute call.
      const LpNode* item = LpItemFind(in->sublist, kConAttrNative);
      if (!item || !item->next || item->next->kind != LP_NODE_PAIR) return a.data;
      const auto* atom = static_cast<const LpNode*>(item->next->value);
      // One array atom carries its own byte count; a list of separate values needs 4 bytes for
      // each item.
      const int bytes = lpConIsAtom(atom) && atom->type == LP_ATOM_ARRAY
                            ? static_cast<const LpArrayValue*>(atom->value)->bytes
                            : 4 * LpListLength(item->next);
      if (bytes < 4) return a.data;
      in->native = static_cast<int32_t*>(MEM_ALLOC(MEM_APPL_LP, static_cast<unsigned>(bytes)));
      if (!in->native) return LP_STS_NO_MEMORY;
      if (LpSublistAttributeGet(store, kConReadNative, LP_VALUE_INT_ARRAY, bytes, in->native, &length) != 0)
        return a.data;
      in->nativeWords = length / 4;
      return 0;
    }
  }
}

}  // namespace

// Steps 1 to 5 of the protocol.
int lpConGather(LpEvalStore* store, const LpConSpec& spec, LpNode* arguments, LpConInputs* inputs) {
  // Works in passes over all arguments: evaluate the entities, check classes and parameters, read
  // the data, fetch the ids. So a bad expression in the second argument is reported before a wrong
  // class in the first.
  const int n = LpListLength(arguments);
  if (n < spec.count) return spec.tooFew;
  if (n > spec.count) return spec.tooMany;
  // Three slots hold the arguments because the count tests above leave n equal to spec.count; a
  // construction with more arguments would need a larger array here.
  LpNode* argument[3] = {};
  LpNode* p = arguments;
  for (int k = 0; k < n; ++k, p = p->next) argument[k] = static_cast<LpNode*>(p->value);

  for (int k = 0; k < n; ++k) {
    if (spec.args[k].kind != kConArgEntity) continue;
    LpConInput& in = inputs->in[k];
    if (int st = lpConArgumentList(store, argument[k], spec.args[k].expression, &in.holder)) return st;
    // Only the first sublist of an argument's list takes part in the construction.
    in.sublist = static_cast<LpNode*>(in.holder->value);
  }
  for (int k = 0; k < n; ++k) {
    const LpConArgSpec& a = spec.args[k];
    LpConInput& in = inputs->in[k];
    if (a.kind == kConArgEntity) {
      const char* name = LpItemText(static_cast<const LpNode*>(in.sublist->value));
      // For an entity, cls is the status of a wrong class. For u and v arguments, lpConValue below
      // takes expression as the item status and cls as the range status.
      if (!name || LpKeywordCode(name, LP_ROW_GEOMETRY) != a.geometryClass) return a.cls;
    } else if (int st = lpConValue(argument[k], a.kind == kConArgU ? kConAttrU : kConAttrV, a.expression, a.cls,
                                   &in.value)) {
      return st;
    }
  }
  // The data and id reads work on the store's cursor, so it is moved to each argument in turn. The
  // loops carry the status instead of returning, so that the cursor is put back on failure as
  // well.
  LpNode* saved = store->current;
  int status = 0;
  for (int k = 0; k < n && status == 0; ++k) {
    if (spec.args[k].kind != kConArgEntity) continue;
    store->current = inputs->in[k].holder;
    status = lpConReadData(store, spec.args[k], &inputs->in[k]);
  }
  // Runs only when all data has been read. An argument without an id is no error: hasId tells
  // lpConAppendReferences whether to list it.
  for (int k = 0; k < n && status == 0; ++k) {
    if (spec.args[k].kind != kConArgEntity) continue;
    LpConInput& in = inputs->in[k];
    // The id is asked for on the sublist first; only when that succeeds is it read back through
    // the cursor.
    if (LpEvalGeometryEntitySublist(store, kConAttrId, spec.args[k].geometryClass, in.sublist) != 0) continue;
    store->current = in.holder;
    in.hasId = LpSublistAttributeGetInt(store, kConReadId, &in.id) == 0;
  }
  store->current = saved;
  return status;
}

// Keeps the bit pattern, not the number: 1.0f gives the word 0x3F800000. This lets reals stand
// beside integer header words in one block.
int32_t lpConWord(float f) {
  int32_t w = 0;
  std::memcpy(&w, &f, 4);
  return w;
}

// n counts words, not bytes: a point passes 3.
int lpConAppendBlock(LpEvalStore* store, LpNode* sublist, int attribute, const void* words, int n) {
  LpNode* item = nullptr;
  if (int st = LpItemBlock(store, attribute, words, n, &item)) return st;
  return LpItemAppend(store, sublist, item);
}

int lpConAppendText(LpEvalStore* store, LpNode* sublist, int attribute, const char* text) {
  LpNode* item = nullptr;
  if (int st = LpItemTextValue(store, attribute, text, &item)) return st;
  return LpItemAppend(store, sublist, item);
}

// The count and list items of the ids of the arguments of a class; neither
// when no argument of the class has an id.
int lpConAppendReferences(LpEvalStore* store, LpNode* sublist, const LpConSpec& spec, const LpConInputs& inputs,
                          int geometryClass) {
  // Each class has a pair of attributes, one for the number of ids and one for the ids themselves;
  // classes not named in the cases use the plane pair.
  int countAttribute = 0, listAttribute = 0;
  switch (geometryClass) {
    case LP_GEO_POINT:
      countAttribute = kConAttrPointCount, listAttribute = kConAttrPointList;
      break;
    case LP_GEO_CURVE:
      countAttribute = kConAttrCurveCount, listAttribute = kConAttrCurveList;
      break;
    case LP_GEO_SURFACE:
      countAttribute = kConAttrSurfaceCount, listAttribute = kConAttrSurfaceList;
      break;
    case LP_GEO_VECTOR:
      countAttribute = kConAttrVectorCount, listAttribute = kConAttrVectorList;
      break;
    default:
      countAttribute = kConAttrPlaneCount, listAttribute = kConAttrPlaneList;
      break;
  }
  // Three places are enough because a construction has at most three arguments.
  int32_t ids[3];
  // Ids keep the order of the arguments and repeats are kept: curves 7 and 9 give the count 2 and
  // the list 7 9, and curve 7 given twice gives 7 7.
  int n = 0;
  for (int k = 0; k < spec.count; ++k)
    if (spec.args[k].kind == kConArgEntity && spec.args[k].geometryClass == geometryClass && inputs.in[k].hasId)
      ids[n++] = inputs.in[k].id;
  if (n == 0) return 0;
  LpNode* item = nullptr;
  if (int st = LpItemIntValue(store, countAttribute, n, &item)) return st;
  if (int st = LpItemAppend(store, sublist, item)) return st;
  return lpConAppendBlock(store, sublist, listAttribute, ids, n);
}

// Step 7: a new sublist of the class as the first item of the result list.
int lpConNewResult(LpEvalStore* store, int geometryClass, LpNode** sublist, LpNode** result) {
  // The result list is one pair ended by a nil node.
  LpNode *pair = nullptr, *nil = nullptr;
  if (int st = LpaGetNewNode(store, &pair)) return st;
  if (int st = LpNewNilNode(store, &nil)) return st;
  if (int st = LpItemReplacement(store, geometryClass, {}, sublist)) return st;
  pair->value = *sublist;
  // The result is handed out once all its nodes exist, before the callers append their items. A
  // later failure therefore leaves *result set to an unfinished sublist, and callers must go by
  // the status.
  pair->next = nil;
  *result = pair;
  return 0;
}

// A point result: (Point (GeometryInNativeForm 10 6 52054 x y z)).
int lpConPointResult(LpEvalStore* store, const float xyz[3], LpNode** sublist, LpNode** result) {
  if (int st = lpConNewResult(store, LP_GEO_POINT, sublist, result)) return st;
  // The second word is the length of the whole form, three header words and three coordinates; the
  // coordinates go in as bit patterns through lpConWord.
  const int32_t words[6] = {kConTypePoint,    6, kConCompanyKorvin, lpConWord(xyz[0]), lpConWord(xyz[1]),
                            lpConWord(xyz[2])};
  return lpConAppendBlock(store, *sublist, kConAttrNative, words, 6);
}

int lpConAppendReferenceList(LpEvalStore* store, LpNode* sublist, const LpConSpec& spec, const LpConInputs& inputs,
                             std::initializer_list<int> classes) {
  // The order of the classes is the order of the items in the sublist. A class named twice would
  // have its items appended twice, so callers pass distinct classes.
  for (int c : classes)
    if (int st = lpConAppendReferences(store, sublist, spec, inputs, c)) return st;
  return 0;
}

// Normal, Displacement, Base and Tip (base plus direction); Normal only when
// asked.
int lpConAppendDirection(LpEvalStore* store, LpNode* sublist, const float base[3], const float direction[3],
                         bool normal) {
  // With base (1, 2, 3) and direction (0, 0, 1) the tip is (1, 2, 4).
  const float tip[3] = {base[0] + direction[0], base[1] + direction[1], base[2] + direction[2]};
  // Plane-like results ask for Normal as well; it holds the same three reals as Displacement.
  if (normal)
    if (int st = lpConAppendBlock(store, sublist, kConAttrNormal, direction, 3)) return st;
  if (int st = lpConAppendBlock(store, sublist, kConAttrDisplacement, direction, 3)) return st;
  if (int st = lpConAppendBlock(store, sublist, kConAttrBase, base, 3)) return st;
  return lpConAppendBlock(store, sublist, kConAttrTip, tip, 3);
}

// GeometryType and GeometryCompanyOfOrigin of a constructed plane or vector.
int lpConAppendTypeAndCompany(LpEvalStore* store, LpNode* sublist, int type) {
  // The type and the company are stored as the canonical texts of their codes, taken from the
  // keyword tables, not as numbers.
  if (int st = lpConAppendText(store, sublist, kConAttrType, LpKeywordText(type, LP_ROW_GEOMETRY_TYPE))) return st;
  return lpConAppendText(store, sublist, kConAttrCompany, LpKeywordText(kConCompanyKorvin, LP_ROW_COMPANY));
}

namespace {

// The base and direction of a vector or plane definition: its first six
// reals, after the three header words when the definition carries them
// (type 20 or 30, its word count, the company of origin).
void lpConBaseAndDirection(const LpConInput& in, float base[3], float direction[3]) {
  int32_t w[3];
  // Header words are integers stored in an array read as reals, so their bits are copied out for
  // the comparison instead of converting the values.
  std::memcpy(w, in.reals, sizeof w);
  // All three conditions must hold before three words are skipped: a known type, a matching word
  // count and room for 3 + 6 words. A bare definition of six reals is read from its start.
  const bool header = (w[0] == kConTypePlane || w[0] == kConTypeVector) && w[1] == in.realCount && in.realCount >= 9;
  const float* r = in.reals + (header ? 3 : 0);
  for (int c = 0; c < 3; ++c) base[c] = r[c], direction[c] = r[3 + c];
}

// ---- points ---------------------------------------------------------------------------------------

int lpConUCurvePoint(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  // Evaluates the curve at the given u. The specification lists, for each argument, the statuses
  // that lpConGather returns for a bad expression, a wrong class and missing data; for u they
  // cover a bad item and a value out of range.
  static constexpr LpConSpec spec{
      2, 14000315, 14000316, {lpConEntity(LP_GEO_CURVE, 14000317, 14000318, 14000321), lpConU(14000319, 14000320)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  float r[12];
  // Starts at a failure value, so an evaluation that leaves it alone is not taken for a success.
  int status = 1;
  SgmCurveEvaluate(in.in[0].native, in.in[1].value, 0, r, &status);
  if (status != 0) return 14000322;
  LpNode* s = nullptr;
  if (int st = lpConPointResult(store, r, &s, result)) return st;
  if (int st = lpConAppendReferenceList(store, s, spec, in, {LP_GEO_CURVE})) return st;
  // The parameter goes into the result as a one-word real block, unlike the text form that
  // lpConOnEntity writes.
  return lpConAppendBlock(store, s, kConAttrU, &in.in[1].value, 1);
}

int lpConUVSurfacePoint(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{3,
                                  14000323,
                                  14000324,
                                  {lpConEntity(LP_GEO_SURFACE, 14000325, 14000326, 14000331),
                                   lpConU(14000327, 14000328), lpConV(14000329, 14000330)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  float r[21];
  int status = 1;
  // The order 0 asks for the position alone, which is the first three reals of r.
  SgmSurfaceEvaluate(in.in[0].native, in.in[1].value, in.in[2].value, 0, r, &status);
  if (status != 0) return 14000332;
  LpNode* s = nullptr;
  if (int st = lpConPointResult(store, r, &s, result)) return st;
  if (int st = lpConAppendReferenceList(store, s, spec, in, {LP_GEO_SURFACE})) return st;
  if (int st = lpConAppendBlock(store, s, kConAttrU, &in.in[1].value, 1)) return st;
  return lpConAppendBlock(store, s, kConAttrV, &in.in[2].value, 1);
}

int lpConPointCurvePoint(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{2,
                                  14000247,
                                  14000248,
                                  {lpConEntity(LP_GEO_POINT, 14000249, 14000251, 14000253),
                                   lpConEntity(LP_GEO_CURVE, 14000250, 14000252, 14000254)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  float u = -1.0f, near[3];
  // The given point supplies its coordinates from reals, the curve its native form; only the
  // nearest position goes into the result, not its parameter.
  SGM_NEAREST_POINT_ON_CURVE(in.in[0].reals, in.in[1].native, &u, near);
  LpNode* s = nullptr;
  if (int st = lpConPointResult(store, near, &s, result)) return st;
  return lpConAppendReferenceList(store, s, spec, in, {LP_GEO_POINT, LP_GEO_CURVE});
}

// Looks for the point in stages: projection along the normal of the current view plane, then
// against it, then the nearest point of the surface. On a trimmed surface, a position outside the
// trimmed region is then moved to the boundary.
int lpConPointSurfacePoint(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{2,
                                  14000273,
                                  14000274,
                                  {lpConEntity(LP_GEO_POINT, 14000275, 14000277, 14000279),
                                   lpConEntity(LP_GEO_SURFACE, 14000276, 14000278, 14000280)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  DbViewRecord view{};
  // The id must be in the record before DbGetView, which fills the rest from it. Without a current
  // view the construction stops with the database's status.
  if (int st = DbGetCurrentViewId(&view.id)) return st;
  if (int st = DbGetView(&view)) return st;
  const int32_t* blob = in.in[1].native;
  const float* point = in.in[0].reals;
  float direction[3] = {view.planeNormal.x, view.planeNormal.y, view.planeNormal.z};
  float u = -1.0f, v = -1.0f, xyz[3];
  if (SgmProjectPointOnSurface(point, direction, blob, &u, &v, xyz) != 0) {
    for (float& c : direction) c = -c;
    // The parameters are set back to -1 before each new attempt, so that it does not start from
    // what the failed one left in them.
    u = v = -1.0f;
    if (SgmProjectPointOnSurface(point, direction, blob, &u, &v, xyz) != 0) {
      float r[12];
      u = v = -1.0f;
      // The last resort has no status to test; the position is the first three reals of r.
      SGM_NEAREST_POINT_ON_SURFACE(point, blob, &u, &v, r);
      std::memcpy(xyz, r, sizeof xyz);
    }
  }
  // The stages above may end at a position that the trimming has cut away, so u and v are
  // classified against the trimmed region; -1 sends the point to the boundary.
  if (SgmBlobIsTrimmed(blob) == 1) {
    int where = 0;
    SgmClassifyUvOnSurface(blob, u, v, &where);
    if (where == -1) {
      double du = u, dv = v, uo = u, vo = v, t = 0;
      int loop = 0, segment = 0;
      // The boundary search works in double precision and returns the boundary parameters in uo
      // and vo; these are narrowed to float and evaluated to get the position.
      CLOSEST_POINT_TO_BOUNDARY_DBL(blob, &du, &dv, &uo, &vo, &t, &loop, &segment);
      float r[21];
      int status = 1;
      SgmSurfaceEvaluate(blob, static_cast<float>(uo), static_cast<float>(vo), 0, r, &status);
      if (status != 0) return 14000280;
      // Replaces the earlier position; if the evaluation fails, the surface's data status is
      // returned and no result is built.
      std::memcpy(xyz, r, sizeof xyz);
    }
  }
  LpNode* s = nullptr;
  if (int st = lpConPointResult(store, xyz, &s, result)) return st;
  return lpConAppendReferenceList(store, s, spec, in, {LP_GEO_POINT, LP_GEO_SURFACE});
}

int lpCon2CurvePoint(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{2,
                                  14000079,
                                  14000080,
                                  {lpConEntity(LP_GEO_CURVE, 14000081, 14000083, 14000095),
                                   lpConEntity(LP_GEO_CURVE, 14000082, 14000084, 14000096)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  float distance = 0, t1 = 0, t2 = 0, p1[3], p2[3];
  // The routine returns a point for each curve; the result takes the first of them, p1, so the
  // order of the arguments can matter.
  SgmIntersectCurves(in.in[0].native, in.in[1].native, &distance, &t1, &t2, p1, p2);
  LpNode* s = nullptr;
  if (int st = lpConPointResult(store, p1, &s, result)) return st;
  return lpConAppendReferenceList(store, s, spec, in, {LP_GEO_CURVE});
}

int lpConCurveSurfacePoint(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{2,
                                  14000264,
                                  14000265,
                                  {lpConEntity(LP_GEO_CURVE, 14000266, 14000268, 14000270),
                                   lpConEntity(LP_GEO_SURFACE, 14000267, 14000269, 14000271)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  int found = 0, tangent[1];
  // One hit is enough, and the arrays are sized for one: three reals in hits and one tangent flag.
  // Raising this limit means enlarging both.
  const int maxHits = 1;
  const float tol = 0.005f;
  float hits[3], r[12];
  INTERSECT_CURVE_SURFACE(in.in[0].native, in.in[1].native, &tol, &maxHits, &found, hits, tangent);
  if (found < 1) return 14000272;
  // The first real of the hit is the curve parameter. Evaluating the curve there puts the
  // resulting point on the curve; a failed evaluation gets the same status as no hit.
  const float t = hits[0];
  int status = 1;
  SgmCurveEvaluate(in.in[0].native, t, 0, r, &status);
  if (status != 0) return 14000272;
  LpNode* s = nullptr;
  if (int st = lpConPointResult(store, r, &s, result)) return st;
  return lpConAppendReferenceList(store, s, spec, in, {LP_GEO_CURVE, LP_GEO_SURFACE});
}

// The curve or surface itself with the parameters of the point nearest to
// the given point.
int lpConOnEntity(LpEvalStore* store, const LpConSpec& spec, LpConInputs& in, int noNameStatus, const float* params,
                  int paramCount, const float nearest[3], LpNode** result) {
  // The specification must have the point as argument 0 and the curve or surface as argument 1.
  const bool curve = spec.args[1].geometryClass == LP_GEO_CURVE;
  LpNode* entity = in.in[1].sublist;
  LpNode* idItem = LpItemFind(entity, kConAttrId);
  LpNode* labelItem = LpItemFind(entity, kConAttrLabel);
  // The id is preferred over the label. The same choice picks the database lookup below, so a
  // label is not looked up as an id.
  const char* text = LpItemFirstValue(idItem ? idItem : labelItem);
  // An entity without a usable id or label cannot be looked up, and the caller's own status says
  // so.
  if (!text) return noNameStatus;
  int number = 0;
  if (int st = LpAtoi(text, &number)) return st;
  void* address = nullptr;
  if (curve) {
    if (int st = idItem ? mDbGetCurveReadKeyId(number, &address) : mDbGetCurveReadKeyByLabel(number, &address))
      return st;
  } else if (int st =
                 idItem ? mDbGetSurfaceReadKeyId(number, &address) : mDbGetSurfaceReadKeyByLabel(number, &address)) {
    return st;
  }
  int32_t id = 0, label = 0;
  // The database record begins with the id, followed by the label at byte 4.
  std::memcpy(&id, address, 4);
  std::memcpy(&label, static_cast<const char*>(address) + 4, 4);

  LpNode* s = nullptr;
  if (int st = lpConNewResult(store, curve ? LP_GEO_CURVE : LP_GEO_SURFACE, &s, result)) return st;
  // An item that the argument already has is used again; a missing one is made from the record. An
  // entity known only by its label thus gets its id here.
  LpNode* item = idItem;
  if (!item)
    if (int st = LpItemIntValue(store, kConAttrId, id, &item)) return st;
  if (int st = LpItemAppend(store, s, item)) return st;
  item = labelItem;
  if (!item)
    if (int st = LpItemIntValue(store, kConAttrLabel, label, &item)) return st;
  if (int st = LpItemAppend(store, s, item)) return st;
  // These items are carried over from the argument when present; a missing one is skipped without
  // an error.
  for (int attribute : {kConAttrNative, kConAttrType, kConAttrCompany})
    if (LpNode* carried = LpItemFind(entity, attribute))
      if (int st = LpItemAppend(store, s, carried)) return st;
  for (int k = 0; k < paramCount; ++k) {
    char value[64];
    // The parameter is written as text with six decimals: 0.25 becomes "0.250000". The first
    // parameter goes under U and the second under V, so a curve gets U only.
    std::snprintf(value, sizeof value, "%f", static_cast<double>(params[k]));
    if (int st = lpConAppendText(store, s, k == 0 ? kConAttrU : kConAttrV, value)) return st;
  }
  // The position itself is added as the evaluated point, so that a reader of the result need not
  // evaluate the entity again.
  if (int st = lpConAppendBlock(store, s, kConAttrEvaluated, nearest, 3)) return st;
  return lpConAppendReferenceList(store, s, spec, in, {LP_GEO_POINT, spec.args[1].geometryClass});
}

int lpConPointCurveUOnCurve(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{2,
                                  14000227,
                                  14000228,
                                  {lpConEntity(LP_GEO_POINT, 14000229, 14000231, 14000233),
                                   lpConEntity(LP_GEO_CURVE, 14000230, 14000232, 14000234)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  float u = -1.0f, near[3];
  SGM_NEAREST_POINT_ON_CURVE(in.in[0].reals, in.in[1].native, &u, near);
  // The status passed here is returned when the curve has neither an id nor a label to look it up
  // by.
  return lpConOnEntity(store, spec, in, 14000259, &u, 1, near, result);
}

int lpConPointSurfaceUVOnSurface(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{2,
                                  14000237,
                                  14000238,
                                  {lpConEntity(LP_GEO_POINT, 14000239, 14000241, 14000243),
                                   lpConEntity(LP_GEO_SURFACE, 14000240, 14000242, 14000244)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  float uv[2] = {-1.0f, -1.0f}, r[12];
  SGM_NEAREST_POINT_ON_SURFACE(in.in[0].reals, in.in[1].native, &uv[0], &uv[1], r);
  // Both parameters go on to the result; of r only the first three reals, the position, are used.
  return lpConOnEntity(store, spec, in, 14000260, uv, 2, r, result);
}

// ---- vectors, axes and planes -----------------------------------------------------------------------

int lpConTwoPoint(LpEvalStore* store, const LpConSpec& spec, int geometryClass, LpNode* arguments, LpNode** result) {
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  const float* a = in.in[0].reals;
  const float* b = in.in[1].reals;
  // The displacement runs from the first point to the second: (1, 0, 0) and (3, 2, 0) give (2, 2,
  // 0). It is not scaled to unit length, and two equal points give a zero displacement.
  const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  LpNode* s = nullptr;
  if (int st = lpConNewResult(store, geometryClass, &s, result)) return st;
  if (int st = lpConAppendBlock(store, s, kConAttrBase, a, 3)) return st;
  if (int st = lpConAppendBlock(store, s, kConAttrTip, b, 3)) return st;
  if (int st = lpConAppendBlock(store, s, kConAttrDisplacement, d, 3)) return st;
  // Both arguments are points, so a single class covers both ids.
  return lpConAppendReferenceList(store, s, spec, in, {LP_GEO_POINT});
}

int lpCon2PointVector(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{2,
                                  14000119,
                                  14000120,
                                  {lpConEntity(LP_GEO_POINT, 14000121, 14000123, 14000125),
                                   lpConEntity(LP_GEO_POINT, 14000122, 14000124, 14000126)}};
  // Differs from the axis construction below only in its statuses and in the class of the result.
  return lpConTwoPoint(store, spec, LP_GEO_VECTOR, arguments, result);
}

int lpCon2PointAxis(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{2,
                                  14000129,
                                  14000130,
                                  {lpConEntity(LP_GEO_POINT, 14000131, 14000133, 14000135),
                                   lpConEntity(LP_GEO_POINT, 14000132, 14000134, 14000136)}};
  return lpConTwoPoint(store, spec, LP_GEO_AXIS, arguments, result);
}

// A vector at base along a unit direction: the nine-word definition, then
// Displacement, Base, Tip and the references.
int lpConUnitVector(LpEvalStore* store, const LpConSpec& spec, const LpConInputs& in, const float base[3],
                    const float direction[3], LpNode** result) {
  LpNode* s = nullptr;
  if (int st = lpConNewResult(store, LP_GEO_VECTOR, &s, result)) return st;
  // The layout is the one that lpConBaseAndDirection recognises: a type, the word count 9 and the
  // company, then base and direction. A change here must be matched there.
  const int32_t words[9] = {kConTypeVector,          9,
                            kConCompanyKorvin,       lpConWord(base[0]),
                            lpConWord(base[1]),      lpConWord(base[2]),
                            lpConWord(direction[0]), lpConWord(direction[1]),
                            lpConWord(direction[2])};
  if (int st = lpConAppendBlock(store, s, kConAttrGeometry, words, 9)) return st;
  if (int st = lpConAppendDirection(store, s, base, direction, false)) return st;
  // The first argument is the curve or surface and the second the point, so the two classes differ
  // and each id is listed once.
  return lpConAppendReferenceList(store, s, spec, in, {spec.args[0].geometryClass, LP_GEO_POINT});
}

// Divides v by its length; false when its squared length is below 1e-12.
bool lpConUnit(float v[3]) {
  // Summed in double, so that squares of very large or very small floats neither overflow nor
  // vanish. The limit 1e-12 corresponds to a length of 1e-6; below it v is left unchanged.
  const double squared =
      static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] + static_cast<double>(v[2]) * v[2];
  if (squared < 1e-12) return false;
  const double length = std::sqrt(squared);
  for (int c = 0; c < 3; ++c) v[c] = static_cast<float>(v[c] / length);
  return true;
}

int lpConCurvePointTangent(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{2,
                                  14000333,
                                  14000334,
                                  {lpConEntity(LP_GEO_CURVE, 14000335, 14000337, 14000339),
                                   lpConEntity(LP_GEO_POINT, 14000336, 14000338, 14000340)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  float u = -1.0f, near[3], r[24];
  // The curve is argument 0 and the point argument 1, the reverse of lpConPointCurvePoint, hence
  // the swapped indexes.
  SGM_NEAREST_POINT_ON_CURVE(in.in[1].reals, in.in[0].native, &u, near);
  int status = 1;
  // The order 1 adds the first derivative behind the position, in r[3] to r[5].
  SgmCurveEvaluate(in.in[0].native, u, 1, r, &status);
  float tangent[3] = {r[3], r[4], r[5]};
  if (status != 0 || !lpConUnit(tangent)) return 14000341;
  // The vector starts at the nearest point on the curve, not at the given point.
  return lpConUnitVector(store, spec, in, near, tangent, result);
}

int lpConSurfacePointNormal(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{2,
                                  14000342,
                                  14000343,
                                  {lpConEntity(LP_GEO_SURFACE, 14000344, 14000346, 14000348),
                                   lpConEntity(LP_GEO_POINT, 14000345, 14000347, 14000349)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  float u = -1.0f, v = -1.0f, r[12];
  SGM_NEAREST_POINT_ON_SURFACE(in.in[1].reals, in.in[0].native, &u, &v, r);
  // The nearest-point call gives the position in the first three reals and the normal in the next
  // three, so no separate evaluation is needed.
  float normal[3] = {r[3], r[4], r[5]};
  // A normal too short to scale, for example where the surface degenerates, ends the construction
  // before a result is built.
  if (!lpConUnit(normal)) return 14000350;
  return lpConUnitVector(store, spec, in, r, normal, result);
}

// A plane or vector with the native form (base, direction, then extra
// reals), its type and company, the references, and Normal, Displacement,
// Base and Tip.
int lpConPlaneLike(LpEvalStore* store, const LpConSpec& spec, const LpConInputs& in, int geometryClass, int type,
                   const float base[3], const float direction[3], const float* extra, int extraCount, LpNode** result) {
  LpNode* s = nullptr;
  if (int st = lpConNewResult(store, geometryClass, &s, result)) return st;
  // Room for base and direction, 6 reals, and at most 4 extra ones; extraCount must not exceed 4.
  float native[10];
  for (int c = 0; c < 3; ++c) native[c] = base[c], native[3 + c] = direction[c];
  for (int k = 0; k < extraCount; ++k) native[6 + k] = extra[k];
  if (int st = lpConAppendBlock(store, s, kConAttrNative, native, 6 + extraCount)) return st;
  if (int st = lpConAppendTypeAndCompany(store, s, type)) return st;
  // Only the class of the first argument is listed, which covers all ids because the constructions
  // that come here take arguments of one class.
  if (int st = lpConAppendReferenceList(store, s, spec, in, {spec.args[0].geometryClass})) return st;
  return lpConAppendDirection(store, s, base, direction, true);
}

int lpCon3PointPlane(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{
      3,
      14000369,
      14000370,
      {lpConEntity(LP_GEO_POINT, 14000371, 14000374, 14000377), lpConEntity(LP_GEO_POINT, 14000372, 14000375, 14000378),
       lpConEntity(LP_GEO_POINT, 14000373, 14000376, 14000379)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  const float* p1 = in.in[0].reals;
  const float* p2 = in.in[1].reals;
  const float* p3 = in.in[2].reals;
  const float a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const float b[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  float normal[3];
  // The order of the points sets the side of the normal: (0, 0, 0), (1, 0, 0) and (0, 1, 0) give
  // (0, 0, 1), and exchanging the last two turns it round.
  MathVecCross(a, b, normal, 1);
  MathVecNormalize(normal);
  // The plane's equation n . x = d completes the native form.
  const float extra[4] = {normal[0], normal[1], normal[2], MathVecDot(normal, p1)};
  return lpConPlaneLike(store, spec, in, LP_GEO_PLANE, kConTypePlane, p1, normal, extra, 4, result);
}

int lpConVectorPlane(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{1, 14000380, 14000381, {lpConEntity(LP_GEO_VECTOR, 14000382, 14000383, 14000384)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  float base[3], normal[3];
  lpConBaseAndDirection(in.in[0], base, normal);
  // Scaled before the tip is computed, so the tip lies one unit from the base whatever the length
  // of the given vector: (0, 0, 5) at the origin gives the tip (0, 0, 1).
  MathVecNormalize(normal);
  const float tip[3] = {base[0] + normal[0], base[1] + normal[1], base[2] + normal[2]};
  return lpConPlaneLike(store, spec, in, LP_GEO_PLANE, kConTypePlane, base, normal, tip, 3, result);
}

int lpConPlaneVector(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  static constexpr LpConSpec spec{1, 14000385, 14000386, {lpConEntity(LP_GEO_PLANE, 14000387, 14000388, 14000389)}};
  LpConInputs in;
  if (int st = lpConGather(store, spec, arguments, &in)) return st;
  float base[3], normal[3];
  // The direction of the plane is used as it is stored, without scaling, so the vector and its tip
  // keep the length found in the definition.
  lpConBaseAndDirection(in.in[0], base, normal);
  const float tip[3] = {base[0] + normal[0], base[1] + normal[1], base[2] + normal[2]};
  return lpConPlaneLike(store, spec, in, LP_GEO_VECTOR, kConTypeVector, base, normal, tip, 3, result);
}

}  // namespace

// Sends each construction number to its function. The arguments are checked there, not here, and
// the function's status is returned unchanged.
int LpConstruct(LpEvalStore* store, int construction, LpNode* arguments, LpNode** result) {
  switch (construction) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 17:
      // These five are built by LpConstructGeometry, outside the switch; together with the cases
      // below they cover the numbers 1 to 20.
      return LpConstructGeometry(store, construction, arguments, result);
    case 2:
      return lpCon2CurvePoint(store, arguments, result);
    case 6:
      return lpCon2PointVector(store, arguments, result);
    case 7:
      return lpCon2PointAxis(store, arguments, result);
    case 8:
      return lpConPointCurveUOnCurve(store, arguments, result);
    case 9:
      return lpConPointSurfaceUVOnSurface(store, arguments, result);
    case 10:
      return lpConPointCurvePoint(store, arguments, result);
    case 11:
      return lpConPointSurfacePoint(store, arguments, result);
    case 12:
      return lpConCurveSurfacePoint(store, arguments, result);
    case 13:
      return lpConUCurvePoint(store, arguments, result);
    case 14:
      return lpConUVSurfacePoint(store, arguments, result);
    case 15:
      return lpConCurvePointTangent(store, arguments, result);
    case 16:
      return lpConSurfacePointNormal(store, arguments, result);
    case 18:
      return lpCon3PointPlane(store, arguments, result);
    case 19:
      return lpConPlaneVector(store, arguments, result);
    case 20:
      return lpConVectorPlane(store, arguments, result);
    default:
      // Reached for numbers outside 1 to 20; the arguments have not been evaluated and *result is
      // untouched.
      return LP_STS_EXPR_BAD_CONSTRUCTION;
  }
}
