// Location, GeometryDefinition, Label and Id of points, curves, surfaces,
// solids, vectors and planes, with the faces, edges and vertices they name.
#include "lp/eval/lpevalgeoment.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/geometry/geomtopo.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpevalops.h"
#include "lp/eval/lpstore.h"
#include "lp/main/lpgeomrec.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmface.h"
#include "sgm/sgmsurface.h"
#include "utilities/memory/mem.h"

namespace {

// Completes sublists that name stored geometry by Id or Label, working in place on the caller's
// sublist. LpEvalGeometryEntitySublist maps class and verb to a kind and an evaluator; the
// evaluator finds the naming text, reads the record through the table of kinds and appends what it
// learned. A text with a point, such as "7.3", names a part of the entity: its number is resolved
// to an id through the topology, that id is evaluated by a nested expression, and the answer is
// taken over into the original sublist. Each nested evaluation peels off one number, so longer
// texts are worked through level by level. Many failures are kept in the sublist as Error
// attributes as well as returned.
enum {
  kGeoAttrId = 1,
  kGeoAttrLabel = 2,
  kGeoAttrGeometry = 3,
  kGeoAttrType = 4,
  kGeoAttrCompany = 6,
  kGeoAttrLocation = 11,
  kGeoAttrDisplacement = 12,
  kGeoAttrBase = 13,
  kGeoAttrTip = 14,
  kGeoAttrParseClass = 23,
  kGeoAttrParseSubclass = 24,
  kGeoAttrParseSubclassId = 25,
  kGeoAttrParseContext = 26,
  kGeoAttrNative = 27,
  kGeoAttrU = 28,
  kGeoAttrV = 29,
  kGeoAttrEvaluatedPoint = 32,
  kGeoAttrNormal = 42,
};

// The values index kLpGeoKinds directly, so their order must match the order of its rows.
enum LpGeoKind { kGeoPoint, kGeoCurve, kGeoSurface, kGeoSolid, kGeoVector, kGeoPlane };

// Per kind: row-3 class, record readers and the statuses of the evaluators.
struct LpGeoKindInfo {
  int geometryClass;
  // Both readers take a number and hand back the address of the entity's record.
  int (*readById)(int32_t, void**);
  int (*readByLabel)(int32_t, void**);
  // Byte offset, within the record, of the key that leads to the stored geometry.
  int32_t geometryKey;
  int geometryMissing;  // GeometryDefinition without Id or Label
  int geometryRange;    // sub-entity out of range
  int geometryAlloc;
  // The Label and Id verbs have their own statuses for the same three failures: no source
  // attribute, sub-entity out of range, no memory for the list.
  int labelMissing, labelRange, labelAlloc;
  int idMissing, idRange, idAlloc;
};

// One row per LpGeoKind, in the same order. Range and allocation statuses are 0 for points,
// vectors and planes, which have no sub-entities; a curve has no allocation status because its two
// vertex ids fit in a fixed array.
const LpGeoKindInfo kLpGeoKinds[] = {
    {LP_GEO_POINT, mDbGetPointReadKeyId, mDbGetPointReadKeyByLabel, DB_POINT_GEOM_KEY, 14000020, 0, 0, 14000189, 0, 0,
     14000170, 0, 0},
    {LP_GEO_CURVE, mDbGetCurveReadKeyId, mDbGetCurveReadKeyByLabel, DB_CURVE_GEOM_KEY, 14000021, 14000022, 0, 14000190,
     14000191, 0, 14000171, 14000172, 0},
    {LP_GEO_SURFACE, mDbGetSurfaceReadKeyId, mDbGetSurfaceReadKeyByLabel, DB_SURFACE_GEOM_KEY, 14000023, 14000024,
     14000219, 14000192, 14000193, 14000223, 14000173, 14000174, 14000221},
    {LP_GEO_SOLID, mDbGetSolidReadKeyId, mDbGetSolidReadKeyByLabel, DB_SOLID_GEOM_KEY, 14000025, 14000026, 14000220,
     14000194, 14000195, 14000224, 14000175, 14000176, 14000222},
    {LP_GEO_VECTOR, mDbGetVectorReadKeyId, mDbGetVectorReadKeyByLabel, DB_VECTOR_GEOM_KEY, 14000038, 0, 0, 14000355, 0,
     0, 14000354, 0, 0},
    {LP_GEO_PLANE, mDbGetPlaneReadKeyId, mDbGetPlaneReadKeyByLabel, DB_PLANE_GEOM_KEY, 14000351, 0, 0, 14000353, 0, 0,
     14000352, 0, 0},
};

// An entity read from its record: id, label and stored geometry.
struct LpGeoEntity {
  int32_t id = 0;
  // A label of -1 stands for none, and lpGeoAppendDefinition then leaves the Label out.
  int32_t label = -1;
  // Points into the span that dbBlockSpan gave and is not a copy; words is the number of 4-byte
  // words that may be read from it.
  const int32_t* blob = nullptr;
  int words = 0;
  // A word past the end reads as 0, so short geometry needs no tests at the places that use it.
  int32_t word(int k) const { return k < words ? blob[k] : 0; }
  // The word holds the bits of a float, so they are copied rather than converted: the integer
  // 0x3F800000 becomes 1.0.
  float real(int k) const {
    float r = 0;
    const int32_t w = word(k);
    std::memcpy(&r, &w, sizeof r);
    return r;
  }
};

int lpGeoRead(LpGeoKind kind, bool byLabel, int number, LpGeoEntity* e) {
  const LpGeoKindInfo& info = kLpGeoKinds[kind];
  void* address = nullptr;
  if (int st = byLabel ? info.readByLabel(number, &address) : info.readById(number, &address)) return st;
  const auto* record = static_cast<const char*>(address);
  // Every record read here starts with its id, followed by its label. Copying bytes avoids any
  // need for the record to be aligned.
  std::memcpy(&e->id, record, 4);
  std::memcpy(&e->label, record + 4, 4);
  RecordKey key{0, 0};
  std::memcpy(&key, record + info.geometryKey, sizeof key);
  char* span = nullptr;
  int32_t bytes = 0;
  if (int st = dbBlockSpan(key, 0, 0, &span, &bytes)) return st;
  e->blob = reinterpret_cast<const int32_t*>(span);
  // The stored length, within the storage block that holds it.
  const int block = bytes > 0 ? bytes / 4 : 0;
  // Word 1 of the geometry is its own length in words.
  const int32_t stored = block > 1 ? e->blob[1] : 0;
  // The stored length counts only from 3, which covers the leading words read later, up to the
  // block size. In a block of 20 words, a stored 9 gives 9, while 2 or 40 falls back to 20.
  e->words = stored >= 3 && stored <= block ? stored : block;
  return 0;
}

// The text naming the entity: the Id attribute's first value, else the
// Label attribute's.
struct LpGeoSource {
  // The item is kept along with its text because lpGeoTakeOver later rewrites its value and
  // perhaps its name.
  LpNode* item = nullptr;
  std::string text;
  bool byLabel = false;
};

// An Id item without a first value is treated like a missing one, and the Label is tried next. On
// false no text was found in either.
bool lpGeoSource(LpNode* sublist, LpGeoSource* source) {
  source->item = LpItemFind(sublist, kGeoAttrId);
  const char* text = LpItemFirstValue(source->item);
  source->byLabel = false;
  if (!text) {
    source->item = LpItemFind(sublist, kGeoAttrLabel);
    text = LpItemFirstValue(source->item);
    source->byLabel = true;
  }
  if (!text) return false;
  source->text = text;
  return true;
}

int lpGeoAppendInt(LpEvalStore* store, LpNode* sublist, int attribute, int value) {
  LpNode* item = nullptr;
  if (int st = LpItemIntValue(store, attribute, value, &item)) return st;
  return LpItemAppend(store, sublist, item);
}

int lpGeoAppendText(LpEvalStore* store, LpNode* sublist, int attribute, const char* text) {
  LpNode* item = nullptr;
  if (int st = LpItemTextValue(store, attribute, text, &item)) return st;
  return LpItemAppend(store, sublist, item);
}

// Here n counts 4-byte words, not bytes, so three floats are passed as 3.
int lpGeoAppendBlock(LpEvalStore* store, LpNode* sublist, int attribute, const void* words, int n) {
  LpNode* item = nullptr;
  if (int st = LpItemBlock(store, attribute, words, n, &item)) return st;
  return LpItemAppend(store, sublist, item);
}

// Both error attributes of the geometry evaluators; the status.
int lpGeoBothErrors(LpEvalStore* store, LpNode* sublist, int status) {
  if (int st = LpItemError(store, sublist, kGeoAttrNative, status)) return st;
  if (int st = LpItemError(store, sublist, kGeoAttrGeometry, status)) return st;
  return status;
}

// Records the status under a single attribute; the Label and Id evaluators use this where the
// definition evaluators mark two.
int lpGeoFail(LpEvalStore* store, LpNode* sublist, int attribute, int status) {
  if (int st = LpItemError(store, sublist, attribute, status)) return st;
  return status;
}

// A form is looked up only when it lies in the range of its own kind, so 101 is known for a curve
// but not for a point, and a surface form of 1040 falls in the gap between the two ranges. A null
// from the keyword table also ends in the fallback text, so the result is never null.
const char* lpGeoTypeText(LpGeoKind kind, int form) {
  bool known = false;
  switch (kind) {
    case kGeoPoint:
      known = form == 10;
      break;
    case kGeoPlane:
      known = form == 20;
      break;
    case kGeoVector:
      known = form == 30;
      break;
    case kGeoCurve:
      known = form >= 101 && form <= 120;
      break;
    case kGeoSurface:
      known = (form >= 1001 && form <= 1037) || (form >= 1042 && form <= 1050);
      break;
    case kGeoSolid:
      known = form >= 2001 && form <= 2020;
      break;
  }
  const char* text = known ? LpKeywordText(form, LP_ROW_GEOMETRY_TYPE) : nullptr;
  return text ? text : "UnknownGeometryType";
}

// Only the listed codes reach the keyword table; any other code, or a listed one without a
// keyword, gives the fallback text.
const char* lpGeoCompanyText(int code) {
  static constexpr int kKnown[] = {52054, 101254, 40686, 62738, 32465, 112762, 22085};
  for (int k : kKnown)
    if (k == code) {
      const char* text = LpKeywordText(code, LP_ROW_COMPANY);
      if (text) return text;
    }
  return "UnknownCompanyOfOrigin";
}

// False covers an absent attribute, one without a value and a value that cannot be turned into one
// real. Callers take them all as "no parameter given".
bool lpGeoRealAttribute(LpNode* sublist, int attribute, float* value) {
  const LpNode* item = LpItemFind(sublist, attribute);
  if (!item || !item->next || item->next->kind != LP_NODE_PAIR) return false;
  int length = 0;
  return LpCOERCE(static_cast<const LpNode*>(item->next->value), 2, sizeof(float), value, &length) == 0;
}

// The entity's stored geometry and derived values after Id and Label.
int lpGeoAppendDefinition(LpEvalStore* store, LpNode* sublist, LpGeoKind kind, const LpGeoEntity& e) {
  // The attribute that named the entity is kept as it is, and only the missing one is added, so an
  // entity found by Label gains its Id.
  if (!LpItemFind(sublist, kGeoAttrId))
    if (int st = lpGeoAppendInt(store, sublist, kGeoAttrId, e.id)) return st;
  if (!LpItemFind(sublist, kGeoAttrLabel) && e.label != -1)
    if (int st = lpGeoAppendInt(store, sublist, kGeoAttrLabel, e.label)) return st;
  if (int st = lpGeoAppendBlock(store, sublist, kGeoAttrNative, e.blob, e.words)) return st;
  float base[3], tip[3], displacement[3];
  // Words 3 to 5 are read as a position and 6 to 8 as a displacement for every kind, but only
  // points, vectors and planes use them below. A base of (1, 0, 0) and a displacement of (0, 0, 2)
  // give the tip (1, 0, 2).
  for (int c = 0; c < 3; ++c) base[c] = e.real(3 + c), displacement[c] = e.real(6 + c);
  for (int c = 0; c < 3; ++c) tip[c] = base[c] + displacement[c];
  // For a plane the same three words serve as Normal here and as Displacement further down.
  if (kind == kGeoPlane)
    if (int st = lpGeoAppendBlock(store, sublist, kGeoAttrNormal, displacement, 3)) return st;
  if (int st = lpGeoAppendText(store, sublist, kGeoAttrType, lpGeoTypeText(kind, e.word(0)))) return st;
  if (int st = lpGeoAppendText(store, sublist, kGeoAttrCompany, lpGeoCompanyText(e.word(2)))) return st;
  switch (kind) {
    case kGeoPoint:
      return lpGeoAppendBlock(store, sublist, kGeoAttrEvaluatedPoint, base, 3);
    case kGeoVector:
    case kGeoPlane:
      if (int st = lpGeoAppendBlock(store, sublist, kGeoAttrDisplacement, displacement, 3)) return st;
      if (int st = lpGeoAppendBlock(store, sublist, kGeoAttrBase, base, 3)) return st;
      return lpGeoAppendBlock(store, sublist, kGeoAttrTip, tip, 3);
    case kGeoCurve: {
      float u = 0;
      // Without a U parameter there is no point to evaluate, and the definition is complete as it
      // stands.
      if (!lpGeoRealAttribute(sublist, kGeoAttrU, &u)) return 0;
      float result[12];
      // Starting from 1 means that an evaluation which leaves the status unset counts as failed.
      int status = 1;
      SgmCurveEvaluate(e.blob, u, 0, result, &status);
      // The failure is only returned, with no Error attribute; the items appended so far stay in
      // the sublist.
      if (status != 0) return 14000356;
      return lpGeoAppendBlock(store, sublist, kGeoAttrEvaluatedPoint, result, 3);
    }
    case kGeoSurface: {
      float u = 0, v = 0;
      // A surface needs both parameters; with only one of them the point is left out without an
      // error.
      if (!lpGeoRealAttribute(sublist, kGeoAttrU, &u) || !lpGeoRealAttribute(sublist, kGeoAttrV, &v)) return 0;
      float result[12];
      int status = 1;
      SgmSurfaceEvaluate(e.blob, u, v, 0, result, &status);
      if (status != 0) return 14000357;
      return lpGeoAppendBlock(store, sublist, kGeoAttrEvaluatedPoint, result, 3);
    }
    default:
      return 0;
  }
}

// The sub-entity of a curve, surface or solid: the number after the first
// point, the rest of the text after its digits, and the id it names.
struct LpGeoSub {
  int number = 0;
  std::string rest;
  int id = 0;
};

// The kind of a sub-entity of the kind.
LpGeoKind lpGeoSubKind(LpGeoKind kind) {
  return kind == kGeoSolid ? kGeoSurface : kind == kGeoSurface ? kGeoCurve : kGeoPoint;
}

// Resolves the sub-entity; the range status (range) or the allocation
// status (alloc) on failure, or the status of a failed list read.
int lpGeoResolveSub(LpGeoKind kind, int parentId, const std::string& text, size_t dot, bool labelVerb, int range,
                    int alloc, LpGeoSub* sub) {
  if (int st = LpAtoi(text.c_str() + dot + 1, &sub->number)) return st;
  // Moves over blanks, signs and digits after the point, so that the rest begins after the number
  // that was just read.
  size_t end = dot + 1;
  while (end < text.size() && (text[end] == ' ' || text[end] == '+' || text[end] == '-')) ++end;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  sub->rest = text.substr(end);
  // Under Label, and below a curve, nothing may follow the number. Otherwise a further level is
  // allowed, which must start with a point: "7.3.2" passes for the Id of a solid but is out of
  // range for its Label.
  const bool restOk = labelVerb || kind == kGeoCurve ? sub->rest.empty() : sub->rest.empty() || sub->rest[0] == '.';
  if (!restOk) return range;
  const int n = sub->number;
  if (kind == kGeoCurve) {
    if (n != 1 && n != 2) return range;
    // The first element carries the curve id in and the other two receive the vertex ids, so the
    // number 1 or 2 is itself the index.
    int words[3] = {parentId, 0, 0};
    if (int st = LpGetCurveVertexIds(words)) return st;
    sub->id = words[n];
    return 0;
  }
  if (kind == kGeoSolid) {
    // Under Label a face number above 6 is refused before the database is asked, whatever the
    // solid's own face count.
    if (labelVerb && (n < 1 || n > 6)) return range;
    int count = 0;
    if (int st = DbGetSolidFaceCount(parentId, &count)) return st;
    // This also stops a count of 0, so the allocation below is for at least one face.
    if (n < 1 || n > count) return range;
    // One block is shared by three arrays of count ints each: for 6 faces it holds 18, and the
    // arrays start at 0, 6 and 12. Only the first, the face ids, is used here, but the call fills
    // a list that has all three.
    auto* ids = static_cast<int*>(MEM_ALLOC(MEM_APPL_LP, sizeof(int) * 3 * static_cast<size_t>(count)));
    if (!ids) return alloc;
    DbSolidFaceList list{parentId, count, ids, ids + count, ids + 2 * count};
    const int st = DbGetSolidFaceIds(&list);
    if (st == 0) sub->id = ids[n - 1];
    // The block is freed before the status is returned, so a failed list read does not leak it.
    MEM_FREE(MEM_APPL_LP, ids);
    return st;
  }
  int count = 0;
  if (int st = SgmDbGetNumEdgesFace(parentId, &count)) return st;
  if (n < 1 || n > count) return range;
  // The same layout as for faces, here with the edge ids in the first array. Numbers count from 1,
  // so edge n is at n - 1.
  auto* ids = static_cast<int*>(MEM_ALLOC(MEM_APPL_LP, sizeof(int) * 3 * static_cast<size_t>(count)));
  if (!ids) return alloc;
  SgmFaceEdgeUses uses{parentId, count, ids, ids + count, ids + 2 * count};
  const int st = SgmDbGetFaceEdgeUses(&uses);
  if (st == 0) sub->id = ids[n - 1];
  MEM_FREE(MEM_APPL_LP, ids);
  return st;
}

// Evaluates (Evaluate Verb ((Class (Id text) extra ...))) and gives the first
// sublist of its result.
int lpGeoEvaluateSub(LpEvalStore* store, int attribute, LpGeoKind kind, const std::string& idText,
                     const std::vector<LpNode*>& extra, LpNode** evaluated) {
  LpNode *verb = nullptr, *operation = nullptr, *className = nullptr, *idItem = nullptr;
  if (int st = LpItemKeyword(store, 1, LP_ROW_VERB, &verb)) return st;
  if (int st = LpItemKeyword(store, attribute, LP_ROW_ATTRIBUTE, &operation)) return st;
  if (int st = LpItemKeyword(store, kLpGeoKinds[kind].geometryClass, LP_ROW_GEOMETRY, &className)) return st;
  if (int st = LpItemTextValue(store, kGeoAttrId, idText.c_str(), &idItem)) return st;
  LpNode* sublist = nullptr;
  if (int st = LpItemList(store, {className, idItem}, &sublist)) return st;
  // The extra item nodes are handed over themselves; no copies of them are made here.
  for (LpNode* item : extra)
    if (int st = LpItemAppend(store, sublist, item)) return st;
  LpNode *arguments = nullptr, *expression = nullptr;
  if (int st = LpItemList(store, {sublist}, &arguments)) return st;
  if (int st = LpItemList(store, {verb, operation, arguments}, &expression)) return st;
  LpNode* result = nullptr;
  const int status = LpEvalExpression(store, expression, &result);
  *evaluated = result && result->kind == LP_NODE_PAIR ? static_cast<LpNode*>(result->value) : nullptr;
  if (status != 0) return status;
  // An evaluation that succeeds without giving a sublist is still a failure for the callers, which
  // use the node without a test.
  return *evaluated ? 0 : LP_STS_NOT_A_SUBLIST;
}

// Only the name node is exchanged; the values that follow it in the item stay.
int lpGeoSetName(LpEvalStore* store, LpNode* item, int attribute) {
  LpNode* name = nullptr;
  if (int st = LpItemKeyword(store, attribute, LP_ROW_ATTRIBUTE, &name)) return st;
  item->value = name;
  return 0;
}

// The sublist takes over the evaluated sublist's class and the value of its
// attribute `from` into the item that carried the number, renamed to `as`.
int lpGeoTakeOver(LpEvalStore* store, LpNode* sublist, LpNode* evaluated, LpGeoSource& source, int from, int as) {
  // The class changes with the value, so a surface named "5.2" becomes a curve once its edge has
  // been found.
  sublist->value = evaluated->value;
  const char* value = LpItemFirstValue(LpItemFind(evaluated, from));
  if (int st = LpItemSetFirstValue(store, source.item, value ? value : "")) return st;
  // True in just the two cases where the item has the wrong name: it was a Label and must become
  // an Id, or it was an Id and must become a Label.
  if ((as == kGeoAttrId) == source.byLabel) return lpGeoSetName(store, source.item, as);
  return 0;
}

int lpGeoDefinition(LpEvalStore* store, LpNode* sublist, LpGeoKind kind) {
  const LpGeoKindInfo& info = kLpGeoKinds[kind];
  // Either attribute shows that the geometry is already there, so evaluating twice does not add it
  // twice.
  if (LpItemFind(sublist, kGeoAttrNative) || LpItemFind(sublist, kGeoAttrGeometry)) return 0;
  LpGeoSource source;
  if (!lpGeoSource(sublist, &source)) return lpGeoBothErrors(store, sublist, info.geometryMissing);
  int number = 0;
  // For "7.3" this number is the parent, 7; the part after the point is read later. A failed
  // number read returns without an Error attribute.
  if (int st = LpAtoi(source.text.c_str(), &number)) return st;
  LpGeoEntity e;
  if (int st = lpGeoRead(kind, source.byLabel, number, &e)) return lpGeoBothErrors(store, sublist, st);
  const size_t dot = source.text.find('.');
  // Points, vectors and planes have no parts, so a point in their text is disregarded and the
  // leading number alone is used.
  const bool hasSub = dot != std::string::npos && (kind == kGeoCurve || kind == kGeoSurface || kind == kGeoSolid);
  if (!hasSub) return lpGeoAppendDefinition(store, sublist, kind, e);

  LpGeoSub sub;
  if (int st = lpGeoResolveSub(kind, e.id, source.text, dot, false, info.geometryRange, info.geometryAlloc, &sub)) {
    // Only an out-of-range number is marked in the sublist; failed allocations and list reads are
    // just returned.
    if (st == info.geometryRange) return lpGeoBothErrors(store, sublist, st);
    return st;
  }
  // The sublist's other attributes go with the sub-entity, last first.
  std::vector<LpNode*> extra;
  // This carries parameters down: a U given with the surface edge "5.2" reaches the curve
  // evaluation, which needs it for the evaluated point. Id and Label stay behind because they name
  // the parent, not the part.
  for (LpNode* p = sublist->next; p && p->kind == LP_NODE_PAIR; p = p->next) {
    auto* item = static_cast<LpNode*>(p->value);
    if (item == LpItemFind(sublist, kGeoAttrId) || item == LpItemFind(sublist, kGeoAttrLabel)) continue;
    extra.insert(extra.begin(), item);
  }
  const LpGeoKind subKind = lpGeoSubKind(kind);
  // If face 3 of "7.3.2" has id 41, the nested text is "41.2". A vertex is the last level and
  // takes its id alone.
  const std::string idText = std::to_string(sub.id) + (subKind == kGeoPoint ? std::string() : sub.rest);
  LpNode* evaluated = nullptr;
  if (int st = lpGeoEvaluateSub(store, kGeoAttrGeometry, subKind, idText, extra, &evaluated)) return st;
  // Whichever attribute named the parent now holds the part's id and is called Id, so a source
  // Label does not clash with the Label carried over below.
  if (int st = lpGeoTakeOver(store, sublist, evaluated, source, kGeoAttrId, kGeoAttrId)) return st;
  static constexpr int kCarried[] = {kGeoAttrNative,  kGeoAttrGeometry, kGeoAttrType,
                                     kGeoAttrCompany, kGeoAttrLabel,    kGeoAttrEvaluatedPoint};
  for (int attribute : kCarried) {
    // A vertex takes over neither the type nor the company text.
    if (subKind == kGeoPoint && (attribute == kGeoAttrType || attribute == kGeoAttrCompany)) continue;
    // Attributes that the nested evaluation did not produce are skipped, such as an evaluated
    // point when no parameter was given.
    if (LpNode* item = LpItemFind(evaluated, attribute))
      if (int st = LpItemAppend(store, sublist, item)) return st;
  }
  return 0;
}

// Label (from the Id) and Id (from the Label) of points, vectors and planes.
int lpGeoPlainIdOrLabel(LpEvalStore* store, LpNode* sublist, LpGeoKind kind, int attribute) {
  if (LpItemFind(sublist, attribute)) return 0;
  const LpGeoKindInfo& info = kLpGeoKinds[kind];
  const int missing = attribute == kGeoAttrId ? info.idMissing : info.labelMissing;
  const int from = attribute == kGeoAttrId ? kGeoAttrLabel : kGeoAttrId;
  const char* text = LpItemFirstValue(LpItemFind(sublist, from));
  if (!text) return lpGeoFail(store, sublist, attribute, missing);
  int number = 0;
  if (int st = LpAtoi(text, &number)) return st;
  LpGeoEntity e;
  // To get an Id the entity is read by its label, and the other way round.
  if (int st = lpGeoRead(kind, attribute == kGeoAttrId, number, &e)) return lpGeoFail(store, sublist, attribute, st);
  return lpGeoAppendInt(store, sublist, attribute, attribute == kGeoAttrId ? e.id : e.label);
}

// Label and Id of curves, surfaces and solids, with their sub-entities.
int lpGeoTopoIdOrLabel(LpEvalStore* store, LpNode* sublist, LpGeoKind kind, int attribute) {
  const LpGeoKindInfo& info = kLpGeoKinds[kind];
  const bool labelVerb = attribute == kGeoAttrLabel;
  LpGeoSource source;
  if (!lpGeoSource(sublist, &source))
    return lpGeoFail(store, sublist, attribute, labelVerb ? info.labelMissing : info.idMissing);
  int number = 0;
  if (int st = LpAtoi(source.text.c_str(), &number)) return st;
  const size_t dot = source.text.find('.');
  if (dot == std::string::npos) {
    // This test applies only without a point: in "5.2" the Id is present, yet it still has to be
    // resolved to the id of the edge.
    if (LpItemFind(sublist, attribute)) return 0;
    LpGeoEntity e;
    if (int st = lpGeoRead(kind, source.byLabel, number, &e)) return lpGeoFail(store, sublist, attribute, st);
    return lpGeoAppendInt(store, sublist, attribute, labelVerb ? e.label : e.id);
  }
  LpGeoEntity e;
  // The parent is read even though only its id is needed, because the source may be a label while
  // the topology calls take ids.
  if (int st = lpGeoRead(kind, source.byLabel, number, &e)) return lpGeoFail(store, sublist, attribute, st);
  const int range = labelVerb ? info.labelRange : info.idRange;
  const int alloc = labelVerb ? info.labelAlloc : info.idAlloc;
  LpGeoSub sub;
  if (int st = lpGeoResolveSub(kind, e.id, source.text, dot, labelVerb, range, alloc, &sub)) {
    if (st == range) return lpGeoFail(store, sublist, attribute, st);
    return st;
  }
  const LpGeoKind subKind = lpGeoSubKind(kind);
  const std::string idText = std::to_string(sub.id) + (subKind == kGeoPoint ? std::string() : sub.rest);
  LpNode* evaluated = nullptr;
  // No extra attributes go along here. When the text ends at this level under Id, the nested
  // sublist already holds its Id and comes back unchanged.
  if (int st = lpGeoEvaluateSub(store, attribute, subKind, idText, {}, &evaluated)) return st;
  // If edge 2 of surface 5 has label 9, the sublist becomes a curve whose Label is 9, whether the
  // source was an Id or a Label.
  if (labelVerb) return lpGeoTakeOver(store, sublist, evaluated, source, kGeoAttrLabel, kGeoAttrLabel);
  if (int st = lpGeoTakeOver(store, sublist, evaluated, source, kGeoAttrId, kGeoAttrId)) return st;
  // The subclass number follows the parent's kind, and e.id below is the parent's id, so the
  // origin of the part is kept after the class and Id have been overwritten.
  const int subclass = kind == kGeoSolid ? 7 : kind == kGeoSurface ? 5 : 3;
  if (int st = lpGeoAppendInt(store, sublist, kGeoAttrParseClass, LP_ROW_GEOMETRY)) return st;
  if (int st = lpGeoAppendInt(store, sublist, kGeoAttrParseSubclass, subclass)) return st;
  if (int st = lpGeoAppendInt(store, sublist, kGeoAttrParseSubclassId, e.id)) return st;
  // The context: this sub-entity's number, then up to two of the nested one.
  std::vector<LpNode*> values;
  LpNode* numberAtom = nullptr;
  // Sixteen characters hold any 32-bit int: a sign, ten digits and the terminator make 12.
  char text[16];
  LpIntToText(sub.number, text);
  if (int st = LpStoreNewStringAtom(store, text, static_cast<int>(std::strlen(text)), &numberAtom)) return st;
  LpNode *name = nullptr, *item = nullptr;
  if (int st = LpItemKeyword(store, kGeoAttrParseContext, LP_ROW_ATTRIBUTE, &name)) return st;
  if (int st = LpItemList(store, {name, numberAtom}, &item)) return st;
  if (const LpNode* nested = LpItemFind(evaluated, kGeoAttrParseContext)) {
    int taken = 0;
    for (const LpNode* p = nested->next; p && p->kind == LP_NODE_PAIR && taken < 2; p = p->next, ++taken)
      if (int st = LpItemAppend(store, item, static_cast<LpNode*>(p->value))) return st;
  }
  return LpItemAppend(store, sublist, item);
}

}  // namespace

// The evaluators by class differ only in the kind they pass on, which selects the row of
// kLpGeoKinds.
int LpaEvalGeometryPoint(LpEvalStore* store, LpNode* sublist) { return lpGeoDefinition(store, sublist, kGeoPoint); }
int LpaEvalGeometryCurve(LpEvalStore* store, LpNode* sublist) { return lpGeoDefinition(store, sublist, kGeoCurve); }
int LpaEvalGeometrySurface(LpEvalStore* store, LpNode* sublist) { return lpGeoDefinition(store, sublist, kGeoSurface); }
int LpaEvalGeometrySolid(LpEvalStore* store, LpNode* sublist) { return lpGeoDefinition(store, sublist, kGeoSolid); }
int LpaEvalGeometryVector(LpEvalStore* store, LpNode* sublist) { return lpGeoDefinition(store, sublist, kGeoVector); }
int LpaEvalGeometryPlane(LpEvalStore* store, LpNode* sublist) { return lpGeoDefinition(store, sublist, kGeoPlane); }

// Points, vectors and planes take the plain route, without sub-entities; curves, surfaces and
// solids take the one that understands a point in the text.
int LpaEvalLabelPoint(LpEvalStore* store, LpNode* sublist) {
  return lpGeoPlainIdOrLabel(store, sublist, kGeoPoint, kGeoAttrLabel);
}
int LpaEvalLabelCurve(LpEvalStore* store, LpNode* sublist) {
  return lpGeoTopoIdOrLabel(store, sublist, kGeoCurve, kGeoAttrLabel);
}
int LpaEvalLabelSurface(LpEvalStore* store, LpNode* sublist) {
  return lpGeoTopoIdOrLabel(store, sublist, kGeoSurface, kGeoAttrLabel);
}
int LpaEvalLabelSolid(LpEvalStore* store, LpNode* sublist) {
  return lpGeoTopoIdOrLabel(store, sublist, kGeoSolid, kGeoAttrLabel);
}
int LpaEvalLabelVector(LpEvalStore* store, LpNode* sublist) {
  return lpGeoPlainIdOrLabel(store, sublist, kGeoVector, kGeoAttrLabel);
}
int LpaEvalLabelPlane(LpEvalStore* store, LpNode* sublist) {
  return lpGeoPlainIdOrLabel(store, sublist, kGeoPlane, kGeoAttrLabel);
}

// The Id verbs split between the same two routes as the Label verbs.
int LpaEvalIdPoint(LpEvalStore* store, LpNode* sublist) {
  return lpGeoPlainIdOrLabel(store, sublist, kGeoPoint, kGeoAttrId);
}
int LpaEvalIdCurve(LpEvalStore* store, LpNode* sublist) {
  return lpGeoTopoIdOrLabel(store, sublist, kGeoCurve, kGeoAttrId);
}
int LpaEvalIdSurface(LpEvalStore* store, LpNode* sublist) {
  return lpGeoTopoIdOrLabel(store, sublist, kGeoSurface, kGeoAttrId);
}
int LpaEvalIdSolid(LpEvalStore* store, LpNode* sublist) {
  return lpGeoTopoIdOrLabel(store, sublist, kGeoSolid, kGeoAttrId);
}
int LpaEvalIdVector(LpEvalStore* store, LpNode* sublist) {
  return lpGeoPlainIdOrLabel(store, sublist, kGeoVector, kGeoAttrId);
}
int LpaEvalIdPlane(LpEvalStore* store, LpNode* sublist) {
  return lpGeoPlainIdOrLabel(store, sublist, kGeoPlane, kGeoAttrId);
}

// Translates the class first and the verb second, and any pair without an evaluator gives
// LP_STS_UNKNOWN_CLASS, which LpEvalOpEntities replaces with its own refusal. Its caller may drop
// other failures of these in-place evaluators, so the Error attributes are what remains of them in
// the result.
int LpEvalGeometryEntitySublist(LpEvalStore* store, int attribute, int geometryClass, LpNode* sublist) {
  LpGeoKind kind;
  switch (geometryClass) {
    case LP_GEO_POINT:
      kind = kGeoPoint;
      break;
    case LP_GEO_CURVE:
      kind = kGeoCurve;
      break;
    case LP_GEO_SURFACE:
      kind = kGeoSurface;
      break;
    case LP_GEO_SOLID:
      kind = kGeoSolid;
      break;
    case LP_GEO_VECTOR:
      kind = kGeoVector;
      break;
    case LP_GEO_PLANE:
      kind = kGeoPlane;
      break;
    default:
      return LP_STS_UNKNOWN_CLASS;
  }
  switch (attribute) {
    case kGeoAttrLocation:
      // A plane has a definition but no Location, so this one pair is refused; for the other kinds
      // both verbs give the same attributes.
      if (kind == kGeoPlane) return LP_STS_UNKNOWN_CLASS;
      return lpGeoDefinition(store, sublist, kind);
    case kGeoAttrGeometry:
      return lpGeoDefinition(store, sublist, kind);
    case kGeoAttrLabel:
    case kGeoAttrId: {
      // The kinds with sub-entities are listed here as well as in lpGeoDefinition, and the two
      // tests must agree.
      const bool topo = kind == kGeoCurve || kind == kGeoSurface || kind == kGeoSolid;
      return topo ? lpGeoTopoIdOrLabel(store, sublist, kind, attribute)
                  : lpGeoPlainIdOrLabel(store, sublist, kind, attribute);
    }
    default:
      return LP_STS_UNKNOWN_CLASS;
  }
}
