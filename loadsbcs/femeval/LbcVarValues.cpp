// Load variable values and vector transforms.
#include "loadsbcs/femeval/LbcVarValues.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <unordered_map>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fem/coord/dbcoord.h"
#include "fields/eval/fldeval.h"
#include "fields/eval/fldnull.h"
#include "loadsbcs/util/LbcReport.h"
#include "geom/math/mathvec.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

// Evaluates scalar and vector load variables at points on nodes or elements, and applies
// coordinate frames to vectors. Control runs downward: the variable routine spreads entity data
// over points, the set routines normalise the entity kind and step through the arrays, and the
// scalar and vector routines choose between a constant, rows stored on FEM entities and the
// general field evaluation. A failure travels up as -1, and outputs may be partly written by then.
// Scratch memory belongs to holders that release it on return.
constexpr int kLbcVarNoPointMemory = 26006003;
constexpr int kLbcVarFieldNoTable = 8107002;
constexpr int kLbcVarFemDefinition = 3;
constexpr int kLbcVarFaceCode = 17;
constexpr int kLbcVarEdgeCode = 18;
constexpr float kLbcVarDegree = 0.017453292f;

// A scratch block of the load code, released when the holder goes.
struct LbcVarScratch {
  // Stays null for a count of zero or less, for a request above 2^31 - 1 bytes and after a failed
  // allocation. Callers therefore treat null as an error only when they asked for a positive
  // count. A block that was obtained starts zeroed.
  float* block = nullptr;
  explicit LbcVarScratch(long long words) {
    if (words > 0 && words * 4 <= 0x7fffffffLL)
      block = static_cast<float*>(MemAlloc(MEM_APPL_LBC, static_cast<unsigned>(words * 4), __FILE__, __LINE__));
    if (block) std::memset(block, 0, static_cast<size_t>(words) * 4u);
  }
  ~LbcVarScratch() { MemFree(MEM_APPL_LBC, block, __FILE__, __LINE__); }
  // A copy would release the same block twice.
  LbcVarScratch(const LbcVarScratch&) = delete;
  LbcVarScratch& operator=(const LbcVarScratch&) = delete;
};

struct LbcVarFrame {
  int type = 1;
  float origin[3] = {};
  float axes[9] = {};  // row k: axis k in global components
};

int lbcVarReadFrame(int frameId, LbcVarFrame* frame) {
  int label = 0, id = 0;
  if (int st = DbFGetCoordFrameLabel(frameId, &label)) return st;
  return DbFGetCoordinateFrame(label, &id, &frame->type, frame->origin, frame->axes);
}

// v becomes the sum of its components times the frame's axes.
void lbcVarToGlobal(const LbcVarFrame& frame, int n, float* vectors) {
  for (int i = 0; i < n; ++i) {
    float* v = vectors + 3 * static_cast<long>(i);
    // The components are saved first because v is overwritten in place.
    const float a = v[0], b = v[1], c = v[2];
    for (int k = 0; k < 3; ++k) v[k] = a * frame.axes[k] + b * frame.axes[3 + k] + c * frame.axes[6 + k];
  }
}

// Shows a failed field evaluation.
void lbcVarFieldFailure(int status) {
  const int ints[1] = {0};
  const float reals[1] = {0.0f};
  MsgToFormC(status, 4, status == kLbcVarFieldNoTable ? 8000000 : LBC_APPL_CODE, ints, reals, 0, nullptr);
}

// The lookup of stored rows accepts 124 as the element kind, so the kinds 153 to 157 must be
// mapped to it first: 155 becomes 124, while 123 stays 123.
int lbcVarNormalisedKind(int kind) { return kind == 124 || (kind >= 153 && kind <= 157) ? 124 : kind; }

// Key of a field row: node or element id, face, edge and node position (0
// where the row is not of a face, an edge or a node position).
struct LbcVarFemKey {
  int element, face, edge, position;
  bool operator==(const LbcVarFemKey&) const = default;
};
// Packs face, edge and position into 16 bits each and mixes them with the multiplied id. Larger
// numbers lose their high bits here, which can cause collisions but no false match, since equality
// compares the full fields.
struct LbcVarFemKeyHash {
  size_t operator()(const LbcVarFemKey& k) const {
    const unsigned long long a = static_cast<unsigned int>(k.element);
    const unsigned long long b = (static_cast<unsigned long long>(k.face & 0xffff) << 32) |
                                 (static_cast<unsigned long long>(k.edge & 0xffff) << 16) |
                                 static_cast<unsigned long long>(k.position & 0xffff);
    return std::hash<unsigned long long>()(a * 0x9E3779B97F4A7C15ULL ^ b);
  }
};

// Values of field fieldId at the points when it is defined by values on FEM
// entities (definition type 3): a node field gives each node point the row of
// its node; an element field (entity type 124) gives each element point the
// row of its element, face, edge and node position (faces and edges one per
// point, or none; positions one per point, or none: position 0); failing that
// the row of its face or edge without position, then the element's row at the
// position, then the element's own row. A point without a row gets the null
// value. `components` values per point (1 or 3): a vector field gives its
// first value to a scalar request, a scalar field fills the first component of
// a vector request. *handled false for any other field, which is left to the
// field evaluation. 0, or the status of a failed read.
int lbcVarDiscreteFieldValues(int fieldId, int n, int components, int kind, const int* entityIds, const int* faces,
                              const int* edges, const int* positions, float* values, bool* handled) {
  *handled = false;
  char name[64];
  int object = 0, valueType = 0, entityType = 0, entityId = 0, extrapolation = 0, cidType = 0, cid = 0, defn = 0,
      nvar = 0, iv1 = 0, iv2 = 0, iv3 = 0, k1 = 0, k2 = 0, k3 = 0, linear = 0, nx = 0, ny = 0, nz = 0;
  if (int st = DbFGetField(fieldId, name, &object, &valueType, &entityType, &entityId, &extrapolation, &cidType, &cid,
                           &defn, &nvar, &iv1, &iv2, &iv3, &k1, &k2, &k3, &linear, &nx, &ny, &nz))
    return st;
  // Returning 0 with *handled still false sends the caller on to the field evaluation.
  if (defn != kLbcVarFemDefinition) return 0;
  const bool nodes = entityType == 123 && kind == 123;
  const bool elements = entityType == 124 && kind == 124;
  if (!nodes && !elements) return 0;
  const int width = DbFieldDFemComponents(valueType);
  if (width <= 0) return 0;
  *handled = true;
  int rows = nvar > 0 ? nvar : 0;
  // One element more than the row count keeps the arrays non-empty when the field has no rows;
  // every point then gets the null value.
  std::vector<int> ids(static_cast<size_t>(rows) + 1), rowFaces(ids.size()), rowEdges(ids.size()),
      nodePositions(ids.size());
  std::vector<float> rowValues(ids.size() * static_cast<size_t>(width));
  if (rows > 0) {
    if (int st = DbFGetFieldLbc(fieldId, &rows, ids.data(), rowFaces.data(), rowEdges.data(), nodePositions.data(),
                                rowValues.data()))
      return st;
  }
  std::unordered_map<LbcVarFemKey, int, LbcVarFemKeyHash> rowOf;
  rowOf.reserve(static_cast<size_t>(rows));
  // emplace keeps an existing entry, so the first of several rows with the same key wins. Node
  // rows use the id alone, matching the lookup below.
  for (int r = 0; r < rows; ++r)
    rowOf.emplace(
        nodes ? LbcVarFemKey{ids[r], 0, 0, 0} : LbcVarFemKey{ids[r], rowFaces[r], rowEdges[r], nodePositions[r]}, r);
  const int copied = components < width ? components : width;
  for (int i = 0; i < n; ++i) {
    float* out = values + static_cast<long>(i) * components;
    for (int k = 0; k < components; ++k) out[k] = 0.0f;
    auto at = rowOf.end();
    const int e = entityIds[i];
    if (nodes) {
      at = rowOf.find(LbcVarFemKey{e, 0, 0, 0});
    } else {
      const int face = faces ? faces[i] : 0, edge = edges ? edges[i] : 0, position = positions ? positions[i] : 0;
      // Ordered from the most specific key to the least. For element 12, face 3, position 7, a
      // field with rows {12, 0, 0, 7} and {12, 0, 0, 0} misses twice and then takes the third key,
      // so the row at the position wins over the element's own row.
      const LbcVarFemKey tries[4] = {{e, face, edge, position}, {e, face, edge, 0}, {e, 0, 0, position}, {e, 0, 0, 0}};
      for (const LbcVarFemKey& key : tries)
        if ((at = rowOf.find(key)) != rowOf.end()) break;
    }
    // The null value goes into each requested component, replacing the zeros set above.
    if (at == rowOf.end()) {
      for (int k = 0; k < components; ++k) UTL_GET_NULL_REAL(&out[k]);
      continue;
    }
    const float* row = rowValues.data() + static_cast<size_t>(at->second) * width;
    for (int k = 0; k < copied; ++k) out[k] = row[k];
  }
  return 0;
}

}  // namespace

// Frame 0 leaves the vectors untouched. The frame is read before the count is tested, so a bad
// frame is reported even when there are no points.
int LBC_VEC_LOCAL_TO_GLOBAL2(const int* frameId, const int* n, const float* points, float* vectors) {
  if (*frameId == 0) return 0;
  LbcVarScratch scratch(3LL * *n);
  if (*n > 0 && !scratch.block) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  LbcVarFrame frame;
  if (int st = lbcVarReadFrame(*frameId, &frame)) {
    LbcReportCallStatus("DB_GET_COORD", "LBC_VEC_LOCAL_TO_GLOBAL", st, *frameId);
    return -1;
  }
  if (*n <= 0) return 0;
  lbcVarToGlobal(frame, *n, vectors);
  float* local = scratch.block;
  // The conversion works in place and points is read-only, so it runs on a copy.
  std::memcpy(local, points, static_cast<size_t>(*n) * 3u * sizeof(float));
  MATH_GLOBAL_TO_LOCAL_POINTS(local, frame.origin, frame.axes, &frame.type, n);
  LBC_RECT_TO_CURVILINEAR(local, &frame.type, n, vectors);
  return 0;
}

// Replaces each vector by its dot products with three unit vectors taken at its point. Angles are
// in degrees: the second coordinate for type 2, the second and third for type 3. For type 2 at 90
// degrees, e1 is (0, 1, 0) and e2 is (-1, 0, 0), so (0, 5, 0) becomes (5, 0, 0). Other types leave
// the vectors unchanged.
void LBC_RECT_TO_CURVILINEAR(const float* points, const int* type, const int* n, float* vectors) {
  if (*type != 2 && *type != 3) return;
  for (int i = 0; i < *n; ++i) {
    const float* p = points + 3 * static_cast<long>(i);
    float* v = vectors + 3 * static_cast<long>(i);
    const float t = p[1] * kLbcVarDegree;
    float e1[3], e2[3], e3[3];
    if (*type == 2) {
      e1[0] = std::cos(t), e1[1] = std::sin(t), e1[2] = 0.0f;
      e2[0] = -std::sin(t), e2[1] = std::cos(t), e2[2] = 0.0f;
      e3[0] = 0.0f, e3[1] = 0.0f, e3[2] = 1.0f;
    } else {
      const float f = p[2] * kLbcVarDegree;
      e1[0] = std::sin(t) * std::cos(f), e1[1] = std::sin(t) * std::sin(f), e1[2] = std::cos(t);
      e2[0] = std::cos(t) * std::cos(f), e2[1] = std::cos(t) * std::sin(f), e2[2] = -std::sin(t);
      e3[0] = -std::sin(f), e3[1] = std::cos(f), e3[2] = 0.0f;
    }
    const float a = v[0], b = v[1], c = v[2];
    v[0] = e1[0] * a + e1[1] * b + e1[2] * c;
    v[1] = e2[0] * a + e2[1] * b + e2[2] * c;
    v[2] = e3[0] * a + e3[1] * b + e3[2] * c;
  }
}

// Tries the sources in order: the constant for field id 0, then rows stored on FEM entities when
// kind and ids are given, then the field evaluation at the coordinates. kind and subCode are read
// once and hold for all points of the call.
int LBC_GET_SCALAR_VALUES(const int* n, const int* stride, const float* coords, const float* constant,
                          const int* fieldId, const int* kind, const int* entityIds, const float* natural,
                          const int* subCode, const void*, const void* passB, float* values) {
  for (int i = 0; i < *n; ++i) values[i] = 0.0f;
  if (*fieldId == 0) {
    for (int i = 0; i < *n; ++i) values[i] = *constant;
    return 0;
  }
  if (*n <= 0) return 0;
  // The two natural-coordinate arrays: the given values in the first for
  // element faces (code 17), in the second for element edges (code 18).
  std::vector<int> halves;
  try {
    // The count is positive here, so the conversion to size_t cannot wrap. The array is cleared
    // because a face or edge number of 0 means none.
    halves.assign(2 * static_cast<size_t>(*n), 0);
  } catch (const std::bad_alloc&) {
    LbcShowMessage(kLbcVarNoPointMemory, *n);
    return -1;
  }
  const int code = subCode ? *subCode : 0;
  if (natural && (code == kLbcVarFaceCode || code == kLbcVarEdgeCode)) {
    int* half = halves.data() + (code == kLbcVarEdgeCode ? *n : 0);
    // The numbers arrive as reals; rounding turns 2.9999 into 3 where truncation would give 2.
    for (int i = 0; i < *n; ++i) half[i] = static_cast<int>(std::lround(natural[i]));
  }
  if (kind && entityIds) {
    bool handled = false;
    // The first half is passed as faces and the second as edges; the half left at zero puts 0 into
    // that part of the key.
    if (int st = lbcVarDiscreteFieldValues(*fieldId, *n, 1, *kind, entityIds, halves.data(), halves.data() + *n,
                                           static_cast<const int*>(passB), values, &handled)) {
      LbcReportCallStatus("DB_GET_FIELD", "LBC_GET_SCALAR_VALUES", st, *fieldId);
      return -1;
    }
    if (handled) return 0;
  }
  const int one = 1;
  if (int st = FLD_EVAL_LBC_VALUES(fieldId, n, stride, &one, coords, values)) {
    lbcVarFieldFailure(st);
    return -1;
  }
  return 0;
}

// c is 1-based and the other two components are left alone: for n = 2 and c = 2, elements 1 and 4
// are written.
void LBC_SCATTER_COMPONENT(const float* reals, const int* n, const int* c, float* vectors) {
  for (int i = 0; i < *n; ++i) vectors[3 * static_cast<long>(i) + (*c - 1)] = reals[i];
}

// When the first id names a field of value type 1, that field supplies the three components and
// the other two ids are not used. Otherwise the components are evaluated one by one through the
// scratch block and scattered into values.
int LBC_GET_VEC_VALUES(const int* n, const int* stride, const float* coords, const float* constants,
                       const int* fieldIds, int* componentFlags, const int* kind, const int* entityIds,
                       const float* natural, const int* subCode, const void* passA, const void* passB, float* values) {
  for (long i = 0; i < 3L * *n; ++i) values[i] = 0.0f;
  LbcVarScratch scratch(*n);
  if (*n > 0 && !scratch.block) {
    LbcShowMessage(kLbcVarNoPointMemory, *n);
    return -1;
  }
  if (fieldIds[0] > 0) {
    char name[64];
    int object = 0, valueType = 0, entityType = 0, entityId = 0, extrapolation = 0, cidType = 0, cid = 0, defn = 0,
        nvar = 0, iv1 = 0, iv2 = 0, iv3 = 0, k1 = 0, k2 = 0, k3 = 0, linear = 0, nx = 0, ny = 0, nz = 0;
    if (int st = DbFGetField(fieldIds[0], name, &object, &valueType, &entityType, &entityId, &extrapolation, &cidType,
                             &cid, &defn, &nvar, &iv1, &iv2, &iv3, &k1, &k2, &k3, &linear, &nx, &ny, &nz)) {
      LbcReportCallStatus("DB_GET_FIELD", "LBC_GET_VEC_VALUES", st, fieldIds[0]);
      return -1;
    }
    if (valueType == 1) {
      const int three = 3;
      if (*n > 0) {
        bool handled = false;
        if (kind && entityIds) {
          // Faces and edges are passed as null, so their part of the key is 0 and rows are found
          // by element and position.
          if (int st = lbcVarDiscreteFieldValues(fieldIds[0], *n, 3, *kind, entityIds, nullptr, nullptr,
                                                 static_cast<const int*>(passB), values, &handled)) {
            LbcReportCallStatus("DB_GET_FIELD", "LBC_GET_VEC_VALUES", st, fieldIds[0]);
            return -1;
          }
        }
        if (!handled) {
          if (int st = FLD_EVAL_LBC_VALUES(&fieldIds[0], n, stride, &three, coords, values)) {
            lbcVarFieldFailure(st);
            return -1;
          }
        }
        // The first point stands for the whole set: a component that is null there gets flag -1.
        // The caller sees this change, and a later call with the same flags skips that component's
        // constant.
        for (int k = 0; k < 3; ++k)
          if (UTL_IS_NULL_REAL(&values[k])) componentFlags[k] = -1;
      }
      return 0;
    }
  }
  // A component without a field takes its constant, unless its flag is -1; then it keeps the 0
  // written at the start.
  for (int c = 1; c <= 3; ++c) {
    if (fieldIds[c - 1] > 0) {
      if (LBC_GET_SCALAR_VALUES(n, stride, coords, &constants[c - 1], &fieldIds[c - 1], kind, entityIds, natural,
                                subCode, passA, passB, scratch.block) != 0)
        return -1;
      LBC_SCATTER_COMPONENT(scratch.block, n, &c, values);
    } else if (componentFlags[c - 1] != -1) {
      for (int i = 0; i < *n; ++i) values[3 * static_cast<long>(i) + (c - 1)] = constants[c - 1];
    }
  }
  return 0;
}

int LBC_EVAL_SCALAR_SETS(const int* sets, const int* pointsPerSet, const int* stride, const float* coords,
                         const float* constant, const int* fieldId, const int* kind, const int* entityIds,
                         const float* natural, const int* subCode, const void* passA, const void* passB,
                         float* values) {
  const int normalised = lbcVarNormalisedKind(*kind);
  // Counts the points of the sets already done. After a first set of 4 points with stride 3, the
  // second set reads coords from 12 and entityIds from 4, and writes values from 4.
  long at = 0;
  for (int s = 0; s < *sets; ++s) {
    if (LBC_GET_SCALAR_VALUES(&pointsPerSet[s], stride, coords + at * *stride, constant, fieldId, &normalised,
                              entityIds + at, natural + at, subCode, passA, passB, values + at) != 0)
      return -1;
    at += pointsPerSet[s];
  }
  return 0;
}

int LBC_EVAL_VECTOR_SETS(const int* sets, const int* pointsPerSet, const int* stride, const float* coords,
                         const float* constants, const int* fieldIds, int* componentFlags, const int* kind,
                         const int* entityIds, const float* natural, const int* subCode, const void* passA,
                         const void* passB, float* values) {
  const int normalised = lbcVarNormalisedKind(*kind);
  long at = 0;
  for (int s = 0; s < *sets; ++s) {
    // Vectors take three reals per point, so the output advances by 3 * at.
    if (LBC_GET_VEC_VALUES(&pointsPerSet[s], stride, coords + at * *stride, constants, fieldIds, componentFlags,
                           &normalised, entityIds + at, natural + at, subCode, passA, passB, values + 3 * at) != 0)
      return -1;
    at += pointsPerSet[s];
  }
  return 0;
}

// Handles at most two regions, whose entities follow one another in the entity arrays. The output
// holds one block of three reals per point for each active variable, whether it is scalar or
// vector.
int LBC_EVAL_VAR_VALUES(const int* variableCount, const int* vectorFlags, const int*, int* componentFlags,
                        const int* fieldIds, const float* constants, const int* activeFlags, const int*,
                        const int* regionCount, const int* entitiesPerRegion, const int* pointsPerEntity,
                        const int* kinds, const int* entityIds, const float* natural, const int* subCodes,
                        const void* passA, const float* coords, const void* passB, float* values) {
  const int regions = *regionCount < 2 ? *regionCount : 2;
  int entities = 0;
  for (int r = 0; r < regions; ++r) entities += entitiesPerRegion[r];
  int total = 0;
  bool several = false;
  for (int e = 0; e < entities; ++e) {
    total += pointsPerEntity[e];
    if (pointsPerEntity[e] > 1) several = true;
  }
  LbcVarScratch reals(total);
  if (total > 0 && !reals.block) {
    LbcShowMessage(LBC_STS_NO_MEMORY, 0);
    return -1;
  }
  // Per-point entity kind, id, natural-coordinate value and sub-entity code.
  const int* pointKinds = kinds;
  const int* pointIds = entityIds;
  const float* pointNatural = natural;
  const int* pointCodes = subCodes;
  // Needed when an entity has more than one point, because the evaluation reads one kind, id,
  // natural value and code per point.
  LbcVarScratch perPoint(several ? 4LL * total : 0);
  if (several) {
    if (!perPoint.block) {
      LbcShowMessage(LBC_STS_NO_MEMORY, 0);
      return -1;
    }
    // Four arrays of total 4-byte words share the block: for 8 points they start at words 0, 8, 16
    // and 24.
    int* k = reinterpret_cast<int*>(perPoint.block);
    int* ids = k + total;
    float* nat = perPoint.block + 2 * total;
    int* codes = reinterpret_cast<int*>(perPoint.block + 3 * total);
    int at = 0;
    for (int e = 0; e < entities; ++e)
      for (int p = 0; p < pointsPerEntity[e]; ++p, ++at) {
        k[at] = kinds[e];
        ids[at] = entityIds[e];
        nat[at] = natural[e];
        codes[at] = subCodes[e];
      }
    pointKinds = k;
    pointIds = ids;
    pointNatural = nat;
    pointCodes = codes;
  }
  const int one = 1, stride = 3, componentOne = 1;
  // Advances for active variables alone, so the output has no gaps: with flags 1, 0, 1 the third
  // variable fills the second block.
  int block = 0;
  for (int v = 0; v < *variableCount; ++v) {
    if (!activeFlags[v]) continue;
    float* out = values + 3L * total * block++;
    // A scalar variable writes just the first component; the other two stay 0 from here.
    for (long i = 0; i < 3L * total; ++i) out[i] = 0.0f;
    const int* fields = fieldIds + 3 * v;
    const float* consts = constants + 3 * v;
    if (fields[0] <= 0) {
      for (int i = 0; i < total; ++i)
        for (int k = 0; k < (vectorFlags[v] ? 3 : 1); ++k) out[3L * i + k] = consts[k];
    } else if (!vectorFlags[v]) {
      if (LBC_EVAL_SCALAR_SETS(&one, &total, &stride, coords, &consts[0], &fields[0], &pointKinds[0], pointIds,
                               pointNatural, &pointCodes[0], passA, passB, reals.block) != 0)
        return -1;
      LBC_SCATTER_COMPONENT(reals.block, &total, &componentOne, out);
    } else {
      if (LBC_EVAL_VECTOR_SETS(&one, &total, &stride, coords, consts, fields, componentFlags + 3 * v, &pointKinds[0],
                               pointIds, pointNatural, &pointCodes[0], passA, passB, out) != 0)
        return -1;
    }
    // The evaluation above used the first point's kind for all points. For a field defined on FEM
    // entities, points of another kind are therefore set to null: with kinds 124, 124, 123 the
    // third point loses its value. Other fields keep what was evaluated.
    if (regions == 2 && fields[0] > 0 && total > 0) {
      char name[64];
      int object = 0, valueType = 0, entityType = 0, entityId = 0, extrapolation = 0, cidType = 0, cid = 0, defn = 0,
          nvar = 0, iv1 = 0, iv2 = 0, iv3 = 0, k1 = 0, k2 = 0, k3 = 0, linear = 0, nx = 0, ny = 0, nz = 0;
      if (DbFGetField(fields[0], name, &object, &valueType, &entityType, &entityId, &extrapolation, &cidType, &cid,
                      &defn, &nvar, &iv1, &iv2, &iv3, &k1, &k2, &k3, &linear, &nx, &ny, &nz) != 0)
        return -1;
      if (defn == kLbcVarFemDefinition)
        for (int i = 0; i < total; ++i)
          if (pointKinds[i] != pointKinds[0])
            for (int k = 0; k < 3; ++k) UTL_GET_NULL_REAL(&out[3L * i + k]);
    }
  }
  return 0;
}
