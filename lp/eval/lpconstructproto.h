// The common protocol of the construct operations: argument specifications,
// the gathering of argument data and ids, and the items of a result.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "utilities/memory/mem.h"

struct LpEvalStore;
struct LpNode;

// Attribute keywords (row 6).
enum : int {
  kConAttrId = 1,
  kConAttrLabel = 2,
  kConAttrGeometry = 3,
  kConAttrType = 4,
  kConAttrCompany = 6,
  kConAttrDisplacement = 12,
  kConAttrBase = 13,
  kConAttrTip = 14,
  kConAttrNative = 27,
  kConAttrU = 28,
  kConAttrV = 29,
  kConAttrEvaluated = 32,
  kConAttrPointCount = 33,
  kConAttrCurveCount = 34,
  kConAttrSurfaceCount = 35,
  kConAttrPointList = 37,
  kConAttrCurveList = 38,
  kConAttrSurfaceList = 39,
  kConAttrNormal = 42,
  kConAttrPlaneCount = 43,
  kConAttrPlaneList = 44,
  kConAttrVectorCount = 45,
  kConAttrVectorList = 46,
};

// Codes of the attribute reads (LpSublistAttributeGet).
constexpr int kConReadId = 1;
constexpr int kConReadGeometry = 3;
constexpr int kConReadNative = 26;

constexpr int32_t kConCompanyKorvin = 52054;
constexpr int32_t kConTypePoint = 10;
constexpr int32_t kConTypePlane = 20;
constexpr int32_t kConTypeVector = 30;

// An argument: an entity of a class of keyword row 3, or a (u value) or
// (v value) item.
enum LpConArgKind { kConArgEntity, kConArgU, kConArgV };

struct LpConArgSpec {
  LpConArgKind kind;
  int geometryClass;  // entities
  int expression;     // entities: expression status; values: item status
  int cls;            // entities: class status; values: range status
  int data;           // entities: data status
};

struct LpConSpec {
  int count;
  int tooFew, tooMany;
  LpConArgSpec args[3];
};

struct LpConInput {
  LpNode* holder = nullptr;  // the list whose first item is the sublist
  LpNode* sublist = nullptr;
  float reals[24] = {};
  int realCount = 0;
  int32_t* native = nullptr;
  int nativeWords = 0;
  bool hasId = false;
  int id = 0;
  float value = 0;  // u or v
};

// The inputs of one construction; the native-form buffers are released on
// every way out.
struct LpConInputs {
  LpConInput in[3];
  ~LpConInputs() {
    for (LpConInput& i : in) MEM_FREE(MEM_APPL_LP, i.native);
  }
};

constexpr LpConArgSpec lpConEntity(int geometryClass, int expression, int cls, int data) {
  return {kConArgEntity, geometryClass, expression, cls, data};
}
constexpr LpConArgSpec lpConU(int item, int range) { return {kConArgU, 0, item, range, 0}; }
constexpr LpConArgSpec lpConV(int item, int range) { return {kConArgV, 0, item, range, 0}; }

// Steps 1 to 5: argument count, expressions, classes, input data and ids.
int lpConGather(LpEvalStore* store, const LpConSpec& spec, LpNode* arguments, LpConInputs* inputs);
// The bits of a single-precision real as a word.
int32_t lpConWord(float f);
// Appends an item of the attribute holding n words.
int lpConAppendBlock(LpEvalStore* store, LpNode* sublist, int attribute, const void* words, int n);
// Appends an item of the attribute holding a text.
int lpConAppendText(LpEvalStore* store, LpNode* sublist, int attribute, const char* text);
// The count and list items of the ids of the arguments of a class; neither
// when no argument of the class has an id.
int lpConAppendReferences(LpEvalStore* store, LpNode* sublist, const LpConSpec& spec, const LpConInputs& inputs,
                          int geometryClass);
// Step 7: a new sublist of the class as the first item of the result list.
int lpConNewResult(LpEvalStore* store, int geometryClass, LpNode** sublist, LpNode** result);
// A point result: (Point (GeometryInNativeForm 10 6 52054 x y z)).
int lpConPointResult(LpEvalStore* store, const float xyz[3], LpNode** sublist, LpNode** result);
int lpConAppendReferenceList(LpEvalStore* store, LpNode* sublist, const LpConSpec& spec, const LpConInputs& inputs,
                             std::initializer_list<int> classes);
// Normal, Displacement, Base and Tip (base plus direction); Normal only when
// asked.
int lpConAppendDirection(LpEvalStore* store, LpNode* sublist, const float base[3], const float direction[3],
                         bool normal);
// GeometryType and GeometryCompanyOfOrigin items of the type and company
// codes.
int lpConAppendTypeAndCompany(LpEvalStore* store, LpNode* sublist, int type);
