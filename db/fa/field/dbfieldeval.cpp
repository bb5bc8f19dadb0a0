// Field evaluation entry and the evaluation of discrete FEM fields.
#include "db/fa/field/dbfieldeval.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/message/message.h"

namespace {

// The installed evaluator sits in a function-local static, so it is ready on first use whatever
// the order of static initialization. It starts as null, meaning none is installed, and callers
// may assign through the returned reference.
DbFieldGeneralEvaluator& evalGeneral() {
  static DbFieldGeneralEvaluator e = nullptr;
  return e;
}

// One context is shared by all evaluations in the process. Value initialization gives it fieldId
// 0, the mark for no evaluation in progress, and GetFieldValues25Dyn fills and restores it.
DbFieldEvalContext& evalContext() {
  static DbFieldEvalContext c{};
  return c;
}

// A null array reads as all zeros, which is how omitted faces, edges or positions come to mean
// "not given".
int evalAt(const int* a, int i) { return a ? a[i] : 0; }

// Steps around a time or frequency value. Mode 3: the value is step s0 (= s1);
// 2: between s0 and s1; 0: below the first step; 1: above the last.
struct EvalSteps {
  // s0 and s1 are 0-based step indexes, and t0 and t1 are the values at them. Outside the range
  // they name the two nearest steps, so that a slope for extrapolation is available.
  int mode = 0, s0 = 0, s1 = 0;
  float t0 = 0, t1 = 0;
};

// Finds the steps to read for a value and returns a status. With steps 1, 2, 4: value 2 gives mode
// 3 at step 1, value 3 gives mode 2 between steps 1 and 2, value 0.5 gives mode 0 with steps 0 and
// 1, and value 5 gives mode 1 with steps 1 and 2.
int evalDynSteps(int fieldId, int option, float value, EvalSteps* s) {
  int n = 0;
  std::vector<float> steps;
  try {
    KdbRef<Field> field;
    KdbRef<FieldTable> table;
    KdbResult r = Field::lookup(field, fieldId);
    if (r.isOk()) r = FieldTable::lookup(table, field);
    if (!r.isOk()) return FLD_STS_EVAL_FAILED;
    // Discrete fields keep their steps in xvals, tables in dynvals.
    const KdbVarArray<float> a = field->fieldDefnType() == DB_FIELD_DEFN_DISCRETE ? table->xvals() : table->dynvals();
    n = a.getCount();
    steps.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) DbValue(a, i).get(steps[static_cast<size_t>(i)]);
  } catch (...) {
    return FLD_STS_EVAL_FAILED;
  }
  if (n < 1) return FLD_STS_EVAL_FAILED;
  // Exact hits are taken first, so the range tests below can use strict comparisons. If a step
  // value is repeated, its first occurrence is used.
  for (int i = 0; i < n; ++i)
    if (steps[static_cast<size_t>(i)] == value) {
      *s = {3, i, i, value, value};
      return 0;
    }
  // A single step has no slope, so linear extrapolation (option 2) fails here. Otherwise both ends
  // name step 0 and the caller reads the same value for either.
  if (n == 1) {
    if (option == 2) return FLD_STS_EVAL_FAILED;
    *s = {value < steps[0] ? 0 : 1, 0, 0, steps[0], steps[0]};
    return 0;
  }
  if (value < steps[0]) {
    *s = {0, 0, 1, steps[0], steps[1]};
  } else if (value > steps[static_cast<size_t>(n - 1)]) {
    *s = {1, n - 2, n - 1, steps[static_cast<size_t>(n - 2)], steps[static_cast<size_t>(n - 1)]};
  } else {
    // Looks for the interval that strictly contains the value, which relies on the steps being in
    // ascending order.
    int i = 0;
    while (i + 1 < n && !(value > steps[static_cast<size_t>(i)] && value < steps[static_cast<size_t>(i + 1)])) ++i;
    *s = {2, i, i + 1, steps[static_cast<size_t>(i)], steps[static_cast<size_t>(i + 1)]};
  }
  // Mode 2 and option 2 are the cases in which evalDiscrete divides by t1 - t0, so equal step
  // values are refused before that.
  if (s->t1 == s->t0 && (s->mode == 2 || option == 2)) return FLD_STS_EVAL_FAILED;
  return 0;
}

// Node list, topology and corner count of one element, kept while
// consecutive points name the same element.
struct EvalElement {
  // The element asked for last. It can be reused only while ok is true.
  int id = 0;
  bool ok = false;
  std::vector<int> nodes;
  // Borrowed from the topology cache and not freed here. It is usable only after a successful
  // load.
  const DbElemTopRecord* top = nullptr;

  // Skips the lookups when the same element is already loaded. A failed element is not remembered
  // as failed, so asking for it again repeats the lookups. ok is cleared first, so that any early
  // return leaves the object marked unusable.
  bool load(int elemId) {
    if (elemId == id && ok) return true;
    id = elemId;
    ok = false;
    const DbElemRecord* rec = nullptr;
    if (mDbGetElement(elemId, &rec) != 0 || !rec) return false;
    nodes.assign(rec->nodeCount, 0);
    if (!nodes.empty() && mDbGetElemNodeIds(elemId, static_cast<int>(nodes.size()), nodes.data()) != 0) return false;
    top = DbElemTopCacheLoad(rec->topology, nullptr);
    ok = top != nullptr;
    return ok;
  }
  // Positions (1-based) of the nodes of the element, of face f or of edge e.
  bool positions(int face, int edge, std::vector<int>* out) const {
    // The results are places in the element's node list, not node ids; nodeAt turns them into ids.
    // The face and edge branches read top, so load must have succeeded before.
    out->clear();
    if (face <= 0 && edge <= 0) {
      for (int j = 1; j <= static_cast<int>(nodes.size()); ++j) out->push_back(j);
      return true;
    }
    if (face > 0 && edge <= 0) {
      if (face > top->faceCount) return false;
      // The face table starts with faceCount entries that are skipped, then holds one block per
      // face: its edge entries, then its node positions. With 6 faces, 4 edges and 4 nodes per
      // face, the nodes of face 2 start at 6 + 1 * 8 + 4 = 18.
      const int at = top->faceCount + (face - 1) * (top->edgesPerFace + top->nodesPerFace) + top->edgesPerFace;
      for (int i = 0; i < top->nodesPerFace && at + i < DB_ETOP_MAX_FACE_VALUES; ++i)
        out->push_back(top->faces[at + i]);
      return true;
    }
    if (face <= 0 && edge > 0) {
      if (edge > top->edgeCount) return false;
      // The edge table has no leading entries, so with 3 nodes per edge the nodes of edge 4 start
      // at 3 * 3 = 9.
      const int at = (edge - 1) * top->nodesPerEdge;
      for (int i = 0; i < top->nodesPerEdge && at + i < DB_ETOP_MAX_EDGE_VALUES; ++i)
        out->push_back(top->edges[at + i]);
      return true;
    }
    // A face and an edge given together select no positions, and the point ends up null.
    return false;
  }
  // A position outside the node list gives 0, which evalDiscrete takes as no node.
  int nodeAt(int position) const {
    return position >= 1 && position <= static_cast<int>(nodes.size()) ? nodes[static_cast<size_t>(position - 1)] : 0;
  }
};

bool evalNodeXyz(int nodeId, double xyz[3]) {
  const DbNodeRecord* n = DbGetNodeRecordPtr(nodeId);
  if (!n) return false;
  xyz[0] = n->x;
  xyz[1] = n->y;
  xyz[2] = n->z;
  return true;
}

// Rows of a discrete field read for one evaluation.
struct EvalRows {
  // The columns run in parallel: index r in each describes the same row, and its reals start at
  // values[r * perRow].
  int count = 0;
  int perRow = 0;  // reals per row
  std::vector<int> method, entity, face, edge, position, node;
  std::vector<float> values;
  // Columns are zeroed, and a failed allocation becomes false so that the caller can return a
  // status instead of letting the exception out.
  bool resize(int r, int reals) {
    try {
      const size_t n = static_cast<size_t>(r > 0 ? r : 0);
      method.assign(n, 0);
      entity.assign(n, 0);
      face.assign(n, 0);
      edge.assign(n, 0);
      position.assign(n, 0);
      node.assign(n, 0);
      values.assign(n * static_cast<size_t>(reals), 0.0f);
      perRow = reals;
      return true;
    } catch (...) {
      return false;
    }
  }
};

void evalFillNull(float* out, int n, int k) {
  const float nul = DbFieldNullReal();
  for (int i = 0; i < n * k; ++i) out[i] = nul;
}

// Reads the rows needed, then for each point collects the indexes of the contributing rows in
// found and averages them. A point without data gets nulls and the evaluation goes on; a non-zero
// status ends the whole call, possibly with out partly written.
int evalDiscrete(int fieldId, int n, int k, int entityType, const int* entityIds, const int* faces, const int* edges,
                 const int* nodePositions, float dynamicValue, float* out, int fieldObject, int fieldType,
                 int fieldEntity, int rowCount, int option, int* warnings) {
  bool dynamic = fieldObject == DB_FIELD_NON_SPATIAL;
  int R = rowCount;
  if (R <= 0) {
    evalFillNull(out, n, k);
    return 0;
  }
  // Element points may be served from nodal data through the element's nodes. Any other kind of
  // point needs a field stored on the same kind of entity.
  if (entityType == DB_FIELD_ENTITY_ELEMENT) {
    if (fieldEntity != DB_FIELD_ENTITY_NODE && fieldEntity != DB_FIELD_ENTITY_ELEMENT) return FLD_STS_ENTITY_MISMATCH;
  } else if (entityType != fieldEntity) {
    return FLD_STS_ENTITY_MISMATCH;
  }
  const int c = DbFieldDFemComponents(fieldType);
  if (c == 0 || k != c) return FLD_STS_BAD_COMPONENTS;
  // For one static point on the field's own entity kind it is enough to read that entity's rows
  // instead of the whole field.
  const bool single = n == 1 && !dynamic && fieldEntity == entityType;
  if (single) {
    int cnt = 0;
    // A failed or zero count still reserves one row, so the read below has a buffer and decides
    // itself whether there is no data.
    if (DbCountFieldDFemByEnt(fieldId, evalAt(entityIds, 0), &cnt) != 0 || cnt == 0)
      R = 1;
    else
      R = cnt;
  }
  EvalRows rows;
  // A dynamic row may carry the values of two steps, one after the other: a vector field with 3
  // components needs 6 reals.
  if (!rows.resize(R, dynamic ? 2 * c : c)) return FLD_STS_NO_MEMORY;

  EvalSteps steps;
  float t = 0.0f;
  if (dynamic) {
    if (int st = evalDynSteps(fieldId, option, dynamicValue, &steps)) return st;
    int cnt = R;
    if (int st = DbFGetFieldDFemV2(fieldId, &cnt, steps.s0, steps.s1, rows.method.data(), rows.entity.data(),
                                   rows.face.data(), rows.edge.data(), rows.position.data(), rows.node.data(),
                                   rows.values.data()))
      return st;
    R = cnt;
    // Two steps give 2 * c reals per row, but when s0 equals s1 just c were read, and the row
    // stride has to follow.
    rows.perRow = (steps.s1 - steps.s0 + 1) * c;
    // On an exact step the row holds just that step's values, so the static path below can add
    // them unchanged.
    if (steps.mode == 3)
      dynamic = false;
    else if (steps.mode == 2 || option == 2)
      t = (dynamicValue - steps.t0) / (steps.t1 - steps.t0);
  } else if (single) {
    int cnt = R;
    const int st = DbGetFieldDFemByEnt(fieldId, &cnt, evalAt(entityIds, 0), rows.face.data(), rows.edge.data(),
                                       rows.position.data(), rows.method.data(), rows.node.data(), rows.values.data());
    // An entity without rows is not an error here; it leads to null values.
    if (st == DB_STS_MEM_NO_RECORD)
      cnt = 0;
    else if (st != 0)
      return st;
    R = cnt;
    // This read returns no entity column, so it is filled in for the lookups below, which match on
    // it.
    std::fill(rows.entity.begin(), rows.entity.end(), evalAt(entityIds, 0));
  } else {
    int cnt = R;
    if (int st = DbFGetFieldDFem(fieldId, &cnt, rows.method.data(), rows.entity.data(), rows.face.data(),
                                 rows.edge.data(), rows.position.data(), rows.node.data(), rows.values.data()))
      return st;
    R = cnt;
  }
  if (R <= 0) {
    evalFillNull(out, n, k);
    return 0;
  }

  // Element rows by location; the first row of a location wins.
  using EvalKey = std::tuple<int, int, int, int>;
  std::map<EvalKey, int> byLocation;
  if (fieldEntity == DB_FIELD_ENTITY_ELEMENT) {
    // Decided by the first point for the whole call: if it names neither face nor edge, rows are
    // matched by entity and position alone.
    const bool dropFaceEdge = evalAt(faces, 0) == 0 && evalAt(edges, 0) == 0;
    for (int r = 0; r < R; ++r) {
      if (dropFaceEdge) rows.face[static_cast<size_t>(r)] = rows.edge[static_cast<size_t>(r)] = 0;
      byLocation.emplace(EvalKey{rows.entity[static_cast<size_t>(r)], rows.face[static_cast<size_t>(r)],
                                 rows.edge[static_cast<size_t>(r)], rows.position[static_cast<size_t>(r)]},
                         r);
    }
  }
  auto findElemRow = [&](int e, int f, int ed, int p) {
    auto it = byLocation.find(EvalKey{e, f, ed, p});
    return it == byLocation.end() ? -1 : it->second;
  };
  // The binary search needs the entity column in ascending order over its first R entries. Among
  // rows of the same node it finds the first.
  auto findNodeRow = [&](int nodeId) {
    auto first = rows.entity.begin();
    auto last = rows.entity.begin() + R;
    auto it = std::lower_bound(first, last, nodeId);
    return it != last && *it == nodeId ? static_cast<int>(it - first) : -1;
  };

  const float nul = DbFieldNullReal();
  EvalElement element;
  std::vector<int> found;
  std::vector<int> positions;
  for (int i = 0; i < n; ++i) {
    float* value = out + static_cast<size_t>(i) * k;
    const int e = evalAt(entityIds, i), f = evalAt(faces, i), ed = evalAt(edges, i), p = evalAt(nodePositions, i);
    found.clear();
    bool ok = true;
    if (fieldEntity == DB_FIELD_ENTITY_ELEMENT) {
      // The exact location is tried first, then one coarser location: without the position, else
      // without the edge, else without the face. A request for element 7, face 2, position 3 falls
      // back to face 2 as a whole, but not on to the element.
      int r = findElemRow(e, f, ed, p);
      if (r >= 0) {
        found.push_back(r);
      } else if (p > 0) {
        r = findElemRow(e, f, ed, 0);
        ok = r >= 0;
        if (ok) found.push_back(r);
      } else if (ed > 0) {
        r = findElemRow(e, f, 0, 0);
        ok = r >= 0;
        if (ok) found.push_back(r);
      } else if (f > 0) {
        r = findElemRow(e, 0, 0, 0);
        ok = r >= 0;
        if (ok) found.push_back(r);
      } else if (element.load(e)) {
        const int count = static_cast<int>(element.nodes.size());
        for (int j = 1; j <= count; ++j) {
          r = findElemRow(e, f, ed, j);
          if (r >= 0) found.push_back(r);
        }
        if (found.empty()) {
          ok = false;
        } else if (static_cast<int>(found.size()) < count) {
          ok = false;
          ++*warnings;
        }
      } else {
        ok = false;
      }
    } else if (entityType == DB_FIELD_ENTITY_NODE) {
      const int r = findNodeRow(e);
      ok = r >= 0;
      if (ok) found.push_back(r);
    } else {
      ok = element.load(e);
      if (ok && p > 0) {
        const int r = findNodeRow(element.nodeAt(p));
        ok = r >= 0;
        if (ok) found.push_back(r);
      } else if (ok) {
        // A nodal field is averaged over the nodes of the element, face or edge. A missing corner
        // makes the point null, while a missing node beyond the corners is left out of the
        // average.
        ok = element.positions(f, ed, &positions);
        for (size_t j = 0; ok && j < positions.size(); ++j) {
          const int nodeId = element.nodeAt(positions[j]);
          if (nodeId <= 0) continue;
          const int r = findNodeRow(nodeId);
          if (r >= 0) {
            found.push_back(r);
          } else if (positions[j] <= element.top->corners) {
            // Counted as partly covered only if an earlier node did supply a row.
            if (!found.empty()) ++*warnings;
            ok = false;
          }
        }
        if (found.empty()) ok = false;
      }
    }
    if (!ok || found.empty()) {
      for (int j = 0; j < k; ++j) value[j] = nul;
      continue;
    }

    for (int j = 0; j < k; ++j) value[j] = 0.0f;
    for (int r : found) {
      const size_t ru = static_cast<size_t>(r);
      // Method 2 rows yield a vector computed from geometry: from the element centre, or from the
      // node at the row's position, to the row's node. From (1,0,0) to (4,0,2) it is (3,0,2).
      if (rows.method[ru] == 2) {
        double ref[3], at[3];
        bool geometry = element.load(rows.entity[ru]);
        if (geometry && rows.position[ru] == 0) {
          const DbElemRecord* rec = nullptr;
          geometry = mDbGetElement(rows.entity[ru], &rec) == 0 && rec;
          if (geometry)
            for (int a = 0; a < 3; ++a) ref[a] = rec->centre[a];
        } else if (geometry) {
          geometry = evalNodeXyz(element.nodeAt(rows.position[ru]), ref);
        }
        // Unlike a missing row, missing geometry fails the whole call.
        if (!geometry || !evalNodeXyz(rows.node[ru], at)) return FLD_STS_NO_GEOMETRY;
        for (int a = 0; a < 3 && a < k; ++a)
          if (!DbFieldIsNullReal(value[a])) value[a] += static_cast<float>(at[a] - ref[a]);
        continue;
      }
      const float* v = rows.values.data() + ru * static_cast<size_t>(rows.perRow);
      for (int j = 0; j < k; ++j) {
        // Null is sticky per component: once a contributing row gives null, later rows and the
        // final division leave that component alone.
        if (DbFieldIsNullReal(value[j])) continue;
        if (!dynamic) {
          value[j] = DbFieldIsNullReal(v[j]) ? nul : value[j] + v[j];
          continue;
        }
        const float a = v[j];
        // The second step's values are the last c reals of the row. With c = 3 and 6 reals per
        // row, b is v[3 + j]; with one step stored, b is the same as a.
        const float b = v[rows.perRow - c + j];
        if (steps.mode == 2 || option == 2) {
          value[j] = DbFieldIsNullReal(a) || DbFieldIsNullReal(b) ? nul : value[j] + (1.0f - t) * a + t * b;
        } else if (option == 1) {
          const float x = steps.mode == 0 ? a : b;
          value[j] = DbFieldIsNullReal(x) ? nul : value[j] + x;
        }
      }
    }
    // The sums become means over the contributing rows; a single row needs no division.
    if (found.size() > 1)
      for (int j = 0; j < k; ++j)
        if (!DbFieldIsNullReal(value[j])) value[j] /= static_cast<float>(found.size());
  }
  return 0;
}

}  // namespace

// Handing back the previous evaluator lets a caller install its own for a while and then put the
// old one back.
DbFieldGeneralEvaluator DbFieldSetGeneralEvaluator(DbFieldGeneralEvaluator evaluator) {
  DbFieldGeneralEvaluator previous = evalGeneral();
  evalGeneral() = evaluator;
  return previous;
}

// The reference is to the live context, whose contents change as evaluations start and end. Copy
// it to keep the values longer.
const DbFieldEvalContext& DbFieldGetEvalContext() { return evalContext(); }

// The pattern is a NaN, so it is built by copying bits rather than by numeric conversion.
float DbFieldNullReal() {
  const std::uint32_t bits = 0x7FFFFFFFu;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Compares bits because a NaN is unequal even to itself. NaNs with other bits do not count as
// null.
bool DbFieldIsNullReal(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == 0x7FFFFFFFu;
}

// Without an installed evaluator this fails and leaves out untouched.
int DbFGetFieldValuesDyn(int fieldId, int n, int m, int k, const float* variables, float dynamicValue, float* out) {
  DbFieldGeneralEvaluator e = evalGeneral();
  if (!e) return FLD_STS_EVAL_FAILED;
  return e(fieldId, n, m, k, variables, dynamicValue, out);
}

int DbFGetFieldValues(int fieldId, int n, int m, int k, const float* variables, float* out) {
  return DbFGetFieldValuesDyn(fieldId, n, m, k, variables, 0.0f, out);
}

// Looks up the field's definition, then sends discrete fields to evalDiscrete and all others to
// the general evaluator, with the context set for the duration of that call.
int GetFieldValues25Dyn(int fieldId, int n, int m, int k, const float* variables, int entityType, const int* entityIds,
                        const int* faces, const int* edges, const int* nodePositions, float dynamicValue, float* out) {
  int object = 0, type = 0, fieldEntity = 0, option = 0, defn = 0, rows = 0;
  if (int st =
          DbFGetField(fieldId, nullptr, &object, &type, &fieldEntity, nullptr, &option, nullptr, nullptr, &defn, &rows,
                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
    return st;
  // Tested after the lookup, so an invalid field gives its status even when no points are asked
  // for.
  if (n <= 0) return 0;
  if (!out) return FLD_STS_BAD_COMPONENTS;
  DbFieldEvalContext& ctx = evalContext();
  // An evaluator may itself evaluate another field. Saving the outer context lets the inner call
  // put it back on return.
  const DbFieldEvalContext saved = ctx;
  ctx = {fieldId, n, entityType, entityIds, faces, edges, nodePositions};
  int warnings = 0;
  int st;
  if (defn != DB_FIELD_DEFN_DISCRETE) {
    st = DbFGetFieldValuesDyn(fieldId, n, m, k, variables, dynamicValue, out);
  } else {
    st = evalDiscrete(fieldId, n, k, entityType, entityIds, faces, edges, nodePositions, dynamicValue, out, object,
                      type, fieldEntity, rows, option, &warnings);
  }
  ctx = saved;
  // One message carries the number of partly covered points. It does not change the returned
  // status.
  if (warnings > 0) {
    const int code = FLD_MSG_PARTLY_COVERED, kind = 1, application = 30000000;
    (void)MSG_TO_FORM_FC(&code, &kind, &application, &warnings, nullptr, "", 0);
  }
  return st;
}

int GetFieldValues25(int fieldId, int n, int m, int k, const float* variables, int entityType, const int* entityIds,
                     const int* faces, const int* edges, const int* nodePositions, float* out) {
  return GetFieldValues25Dyn(fieldId, n, m, k, variables, entityType, entityIds, faces, edges, nodePositions, 0.0f,
                             out);
}

// The scalar arguments are dereferenced without a test and must not be null; faces, edges and node
// positions may be.
int GET_FIELD_VALUES_25(const int* fieldId, const int* n, const int* m, const int* k, const float* variables,
                        const int* entityType, const int* entityIds, const int* faces, const int* edges,
                        const int* nodePositions, float* out) {
  return GetFieldValues25(*fieldId, *n, *m, *k, variables, *entityType, entityIds, faces, edges, nodePositions, out);
}

int GET_FIELD_VALUES_25_DYN(const int* fieldId, const int* n, const int* m, const int* k, const float* variables,
                            const int* entityType, const int* entityIds, const int* faces, const int* edges,
                            const int* nodePositions, const float* dynamicValue, float* out) {
  return GetFieldValues25Dyn(*fieldId, *n, *m, *k, variables, *entityType, entityIds, faces, edges, nodePositions,
                             *dynamicValue, out);
}
