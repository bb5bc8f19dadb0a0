// Evaluators of coordinate frames, axes and the immediate classes, and their
// table by class and verb.
#include "lp/eval/lpevalframe.h"

#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "db/fem/coord/dbcoord.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpevalitems.h"
#include "lp/eval/lpevalops.h"
#include "lp/eval/lpstore.h"
#include "results/DataRegister/drframeglobal.h"
#include "sm/misc/smexpand.h"

namespace {

// Each evaluator works on one sublist, a class name followed by values or attribute items, and
// LpEvalFrameSublist picks it from a table by class and verb. Evaluators either append items to
// the sublist they were given or build a new one and hand it back through replacement; a
// replacement left unset means the original sublist stands. Frames are read from the database by
// label, and their origin and axes either become attributes, turn immediate values into global
// coordinates or give the ends of an axis. Axis points are evaluated by running a nested
// expression, which borrows the store's current node for a moment.
constexpr int kFrameAttrId = 1;
constexpr int kFrameAttrLabel = 2;
constexpr int kFrameAttrGeometry = 3;
constexpr int kFrameAttrOrigin = 7;
constexpr int kFrameAttrMatrix = 8;
constexpr int kFrameAttrType = 9;
constexpr int kFrameAttrLocation = 11;
constexpr int kFrameAttrDisplacement = 12;
constexpr int kFrameAttrBase = 13;
constexpr int kFrameAttrTip = 14;

const char* lpFrameKeyword(int attribute) { return LpKeywordText(attribute, LP_ROW_ATTRIBUTE); }

// Null and empty text count as not all digits, so a missing frame label is refused too. Signs and
// points also fail: "12" passes, "-12" and "1.2" do not.
bool lpFrameAllDigits(const char* text) {
  if (!text || !*text) return false;
  for (const char* c = text; *c; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
  return true;
}

// The flush brings the line out at once even when standard output is buffered, as when it goes to
// a file.
void lpFrameNotice(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

// The statuses that differ between the point and vector forms, so that one reader can serve both.
struct LpImmediateCodes {
  int few, many, bad;
};

// The three values after the class and the optional frame label of a
// PointImmediate or VectorImmediate, in global coordinates.
int lpFrameImmediate(LpNode* sublist, bool point, const LpImmediateCodes& codes, float xyz[3]) {
  // The first node holds the class name, so the values start one node later.
  const LpNode* p = sublist->next;
  for (int k = 0; k < 3; ++k, p = p->next) {
    if (!p || p->kind != LP_NODE_PAIR) return codes.few;
    const auto* atom = static_cast<const LpNode*>(p->value);
    if (!atom || atom->kind != LP_NODE_ATOM || atom->type != LP_ATOM_STRING) return codes.bad;
    // A failed number read returns its own status rather than one of the codes, and xyz may then
    // be partly filled.
    int read = 0;
    if (int st = LpStringToFloat(LpItemText(atom), &xyz[k], &read)) return st;
  }
  // Without a fourth value the coordinates are taken as global already and stay as read.
  if (!p || p->kind != LP_NODE_PAIR) return 0;
  const char* frame = LpItemText(static_cast<const LpNode*>(p->value));
  if (!lpFrameAllDigits(frame)) return codes.bad;
  DbCoordFrameRecord record{};
  // The frame is read before the list is checked for further values, so five values with an
  // unreadable frame give bad, and many is returned only once the frame has been read.
  if (LpAtoi(frame, &record.label) != 0 || dbReadCoordFrame(&record) != 0) return codes.bad;
  if (p->next && p->next->kind == LP_NODE_PAIR) return codes.many;
  // Both calls convert the one triple in place. A point is moved by the frame's origin as well as
  // turned, while a vector gets only the axes, since a direction has no position.
  if (point)
    DrFrameToGlobalPoints(xyz, record.origin, record.axes, record.type, 1);
  else
    DrFrameToGlobalVectors(xyz, record.axes, record.type, 1);
  return 0;
}

// (Axis (Base b) (Tip t) (Displacement t - b)).
int lpFrameAxis(LpEvalStore* store, const float base[3], const float tip[3], LpNode** replacement) {
  // Base (1, 2, 3) and tip (1, 2, 5) give the displacement (0, 0, 2).
  const float displacement[3] = {tip[0] - base[0], tip[1] - base[1], tip[2] - base[2]};
  LpNode *b = nullptr, *t = nullptr, *d = nullptr;
  if (int st = LpItemBlock(store, kFrameAttrBase, base, 3, &b)) return st;
  if (int st = LpItemBlock(store, kFrameAttrTip, tip, 3, &t)) return st;
  if (int st = LpItemBlock(store, kFrameAttrDisplacement, displacement, 3, &d)) return st;
  return LpItemReplacement(store, LP_GEO_AXIS, {b, t, d}, replacement);
}

// The point of one point specification of an AxisImmediate, evaluated
// under GeometryDefinition.
int lpFrameSpecPoint(LpEvalStore* store, LpNode* spec, float xyz[3]) {
  char text[512];
  int length = 0;
  // LpSublistFetch takes its node from store->current, so that is pointed at the specification for
  // the one call. It is put back before the status is tested, so that a failed fetch also leaves
  // the store as it was.
  LpNode* saved = store->current;
  store->current = spec;
  const int fetched = LpSublistFetch(store, sizeof text, text, &length);
  store->current = saved;
  if (fetched != 0) return fetched;
  // The fetched text is wrapped as an Evaluate expression with the specification as its only
  // argument. The string is built from the returned length, not from a terminator.
  const std::string wrapped = std::string("(") + LpKeywordText(1, LP_ROW_VERB) + " " +
                              lpFrameKeyword(kFrameAttrGeometry) + " (" + std::string(text, length) + "))";
  LpNode* expression = nullptr;
  if (int st = LpEvalParseText(store, wrapped.c_str(), &expression)) return st;
  LpNode* result = nullptr;
  if (int st = LpEvalExpression(store, expression, &result)) return st;
  // The result is a list of sublists; the first one must hold a GeometryDefinition item with a
  // value, or the specification does not count as a point.
  auto* point = result && result->kind == LP_NODE_PAIR ? static_cast<LpNode*>(result->value) : nullptr;
  LpNode* item = point && point->kind == LP_NODE_PAIR ? LpItemFind(point, kFrameAttrGeometry) : nullptr;
  if (!item || !item->next || item->next->kind != LP_NODE_PAIR) return LP_STS_VECTOR_IMMEDIATE_BAD;
  float words[4] = {};
  // The length is in bytes, so three 4-byte reals make 12. Any other length is refused.
  if (LpCOERCE(static_cast<const LpNode*>(item->next->value), LP_VALUE_REAL_ARRAY, sizeof words, words, &length) != 0 ||
      length != 12)
    return LP_STS_VECTOR_IMMEDIATE_BAD;
  for (int c = 0; c < 3; ++c) xyz[c] = words[c];
  return 0;
}

// The frame named by the first value of the attribute's item, read by label
// from the number before any point; the text after the number in *rest.
int lpFrameRead(const char* source, DbCoordFrameRecord* record, std::string* rest) {
  const std::string text = source;
  const std::size_t dot = text.find('.');
  *rest = dot == std::string::npos ? std::string() : text.substr(dot);
  if (int st = LpAtoi(text.substr(0, dot).c_str(), &record->label)) return st;
  return dbReadCoordFrame(record);
}

// Items go on in the given order, and a failure part way leaves the earlier ones in the sublist.
int lpFrameAppend(LpEvalStore* store, LpNode* sublist, std::initializer_list<LpNode*> items) {
  for (LpNode* item : items)
    if (int st = LpItemAppend(store, sublist, item)) return st;
  return 0;
}

// Records the status in the sublist under the attribute's keyword, and hands back what
// LpaEvalError answers.
int lpFrameFail(LpEvalStore* store, LpNode* sublist, int attribute, int status) {
  return LpaEvalError(store, lpFrameKeyword(attribute), status, sublist);
}

// Label (from the Id attribute) or Id (from the Label attribute) of a frame.
int lpFrameIdOrLabel(LpEvalStore* store, LpNode* sublist, int attribute) {
  if (LpItemFind(sublist, attribute)) return 0;
  const bool wantId = attribute == kFrameAttrId;
  const char* source = LpItemFirstValue(LpItemFind(sublist, wantId ? kFrameAttrLabel : kFrameAttrId));
  if (!source) return lpFrameFail(store, sublist, attribute, wantId ? LP_STS_COORD_NO_ID : LP_STS_COORD_NO_LABEL);
  if (!wantId) lpFrameNotice("LpaEvalLabelCoorinateFrame needs to DbGetCoordFrame by id instead of by label!");
  DbCoordFrameRecord record{};
  int st = LpAtoi(source, &record.label);
  if (st == 0) st = dbReadCoordFrame(&record);
  if (st != 0) return lpFrameFail(store, sublist, attribute, st);
  LpNode* item = nullptr;
  // The value comes from the record just read, not from the source text.
  if (int s = LpItemIntValue(store, attribute, wantId ? record.id : record.label, &item)) return s;
  return LpItemAppend(store, sublist, item);
}

}  // namespace

// The xyz that reaches the new item is global, because lpFrameImmediate has already applied any
// frame. The sublist that was read is left unchanged.
int LpaEvalPointImmediate(LpEvalStore* store, LpNode* sublist, LpNode** replacement) {
  float xyz[3] = {};
  if (int st = lpFrameImmediate(
          sublist, true, {LP_STS_POINT_IMMEDIATE_FEW, LP_STS_POINT_IMMEDIATE_MANY, LP_STS_POINT_IMMEDIATE_BAD}, xyz))
    return st;
  LpNode* item = nullptr;
  if (int st = LpItemBlock(store, kFrameAttrGeometry, xyz, 3, &item)) return st;
  return LpItemReplacement(store, LP_GEO_POINT, {item}, replacement);
}

// Differs from the point form in the conversion, which leaves out the frame's origin, and in
// storing the result as a Displacement of a vector.
int LpaEvalVectorImmediate(LpEvalStore* store, LpNode* sublist, LpNode** replacement) {
  float xyz[3] = {};
  if (int st = lpFrameImmediate(
          sublist, false, {LP_STS_VECTOR_IMMEDIATE_FEW, LP_STS_VECTOR_IMMEDIATE_MANY, LP_STS_VECTOR_IMMEDIATE_BAD},
          xyz))
    return st;
  LpNode* item = nullptr;
  if (int st = LpItemBlock(store, kFrameAttrDisplacement, xyz, 3, &item)) return st;
  return LpItemReplacement(store, LP_GEO_VECTOR, {item}, replacement);
}

int LpaEvalScreenPick(LpEvalStore* store, LpNode* sublist, LpNode** replacement) {
  // The length counts the class name too, so 4 means the class and three reals.
  const int n = LpListLength(sublist);
  if (n < 4) return LP_STS_SCREEN_PICK_FEW;
  if (n > 4) return LP_STS_SCREEN_PICK_MANY;
  float xyz[3] = {};
  int count = 0;
  // The count is tested as well as the status, so that fewer than three reals cannot pass with
  // zeros in the remaining places.
  if (LpCopyReals(sublist->next, 3, xyz, &count) != 0 || count != 3) return LP_STS_SCREEN_PICK_BAD;
  LpNode* item = nullptr;
  if (int st = LpItemBlock(store, kFrameAttrGeometry, xyz, 3, &item)) return st;
  return LpItemReplacement(store, LP_GEO_POINT, {item}, replacement);
}

int LpaEvalAxisImmediate(LpEvalStore* store, LpNode* sublist, LpNode** replacement) {
  // Three nodes are the class name and the two point specifications. This check also makes the two
  // next steps below valid.
  const int n = LpListLength(sublist);
  if (n < 3) return LP_STS_VECTOR_IMMEDIATE_FEW;
  if (n > 3) return LP_STS_VECTOR_IMMEDIATE_MANY;
  float base[3], tip[3];
  if (int st = lpFrameSpecPoint(store, sublist->next, base)) return st;
  if (int st = lpFrameSpecPoint(store, sublist->next->next, tip)) return st;
  return lpFrameAxis(store, base, tip, replacement);
}

int LpaEvalGeometryCoorinateFrame(LpEvalStore* store, LpNode* sublist, LpNode** replacement) {
  // An Origin marks a frame that has been evaluated before, so a second evaluation adds nothing.
  if (LpItemFind(sublist, kFrameAttrOrigin)) return 0;
  const char* source = LpItemFirstValue(LpItemFind(sublist, kFrameAttrId));
  if (source)
    lpFrameNotice("LpaEvalGeometryCoorinateFrame needs to DbGetCoordFrame by id instead of by label!");
  else
    source = LpItemFirstValue(LpItemFind(sublist, kFrameAttrLabel));
  // A missing source is recorded under Origin, while the later failures go under
  // GeometryDefinition.
  if (!source) return lpFrameFail(store, sublist, kFrameAttrOrigin, LP_STS_COORD_NO_SOURCE);
  DbCoordFrameRecord record{};
  std::string rest;
  if (int st = lpFrameRead(source, &record, &rest)) return lpFrameFail(store, sublist, kFrameAttrGeometry, st);
  // A plain frame number completes the sublist in place and leaves replacement unset. The three
  // items are all built before the first is appended, so a failure to build one adds nothing.
  if (rest.empty()) {
    LpNode *origin = nullptr, *matrix = nullptr, *type = nullptr;
    if (int st = LpItemBlock(store, kFrameAttrOrigin, record.origin, 3, &origin)) return st;
    if (int st = LpItemBlock(store, kFrameAttrMatrix, record.axes, 9, &matrix)) return st;
    if (int st = LpItemIntValue(store, kFrameAttrType, record.type, &type)) return st;
    return lpFrameAppend(store, sublist, {origin, matrix, type});
  }
  // c.k: k alone after the point, 1 to 3.
  if (rest.size() != 2 || rest[1] < '1' || rest[1] > '3')
    return lpFrameFail(store, sublist, kFrameAttrGeometry, LP_STS_COORD_BAD_AXIS);
  // The matrix is stored by rows of three: ".2" selects index 3 * 1, so the row is elements 3 to
  // 5. With origin (1, 0, 0) and row (0, 1, 0) the tip becomes (1, 1, 0).
  const float* row = &record.axes[3 * (rest[1] - '1')];
  const float tip[3] = {record.origin[0] + row[0], record.origin[1] + row[1], record.origin[2] + row[2]};
  return lpFrameAxis(store, record.origin, tip, replacement);
}

int LpaEvalLabelCoordinateFrame(LpEvalStore* store, LpNode* sublist) {
  return lpFrameIdOrLabel(store, sublist, kFrameAttrLabel);
}

int LpaEvalIdCoordinateFrame(LpEvalStore* store, LpNode* sublist) {
  return lpFrameIdOrLabel(store, sublist, kFrameAttrId);
}

// Both ends must be present, but their values are not looked at and no Displacement is added.
int LpaEvalGeometryAxis(LpEvalStore* store, LpNode* sublist) {
  if (LpItemFind(sublist, kFrameAttrBase) && LpItemFind(sublist, kFrameAttrTip)) return 0;
  return lpFrameFail(store, sublist, kFrameAttrBase, LP_STS_AXIS_NO_ENDS);
}

namespace {

using LpFrameGeometryFn = int (*)(LpEvalStore*, LpNode*, LpNode**);
using LpFrameRecordFn = int (*)(LpEvalStore*, LpNode*);

// Gives LpaEvalGeometryAxis the three-argument form that the table needs; replacement stays
// untouched because an axis is checked in place.
int lpFrameAxisGeometry(LpEvalStore* store, LpNode* sublist, LpNode** replacement) {
  (void)replacement;
  return LpaEvalGeometryAxis(store, sublist);
}

// One row for each class. A null label or id means that the class refuses that verb, while
// geometry must be set in every row because it is called without a test.
struct LpFrameEvaluators {
  int geometryClass;
  LpFrameGeometryFn geometry;  // Location and GeometryDefinition
  LpFrameRecordFn label;
  LpFrameRecordFn id;
};

constexpr LpFrameEvaluators kLpFrameTable[] = {
    {LP_GEO_POINT_IMMEDIATE, LpaEvalPointImmediate, nullptr, nullptr},
    {LP_GEO_SCREEN_PICK, LpaEvalScreenPick, nullptr, nullptr},
    {LP_GEO_COORD, LpaEvalGeometryCoorinateFrame, LpaEvalLabelCoordinateFrame, LpaEvalIdCoordinateFrame},
    {LP_GEO_AXIS, lpFrameAxisGeometry, nullptr, nullptr},
    {LP_GEO_VECTOR_IMMEDIATE, LpaEvalVectorImmediate, nullptr, nullptr},
    {LP_GEO_AXIS_IMMEDIATE, LpaEvalAxisImmediate, nullptr, nullptr},
};

}  // namespace

int LpEvalFrameSublist(LpEvalStore* store, int attribute, int geometryClass, LpNode* sublist, LpNode** replacement) {
  for (const LpFrameEvaluators& row : kLpFrameTable) {
    // The first row of the class decides, since every branch of the switch returns; a second row
    // for the same class would never be reached.
    if (row.geometryClass != geometryClass) continue;
    switch (attribute) {
      case kFrameAttrGeometry:
      case kFrameAttrLocation:
        return row.geometry(store, sublist, replacement);
      case kFrameAttrLabel:
        return row.label ? row.label(store, sublist) : LP_STS_UNKNOWN_CLASS;
      case kFrameAttrId:
        return row.id ? row.id(store, sublist) : LP_STS_UNKNOWN_CLASS;
      default:
        return LP_STS_UNKNOWN_CLASS;
    }
  }
  // LpEvalOpEntities turns this status into the refusal that belongs to the verb and class, so it
  // also serves for a class code of 0.
  return LP_STS_UNKNOWN_CLASS;
}
