/*
 * Evaluates a field given at nodes at free points of an element group. FldEvalFemPoints runs the
 * chain: it gathers the elements, locates each point in one of them, computes the weights of that
 * element's nodes, fetches the nodal values and sums the products. Element numbers are 1-based,
 * with 0 or less for a point in no element. The node table lists the node ids to fetch, and the
 * node rows lead from an element's node slot to its row in that table. The null real marks nodes
 * and points without a value and is carried through to the results.
 */
#include "fields/femeval/fldfemvalues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "db/fa/field/dbfield.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/util/dbfieldval.h"
#include "fem/paramlayout.h"
#include "fem/shapefnname.h"
#include "fields/eval/fldnull.h"
#include "utilities/message/message.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// A null node whose weight is below this is left out of the sum instead of making the point null.
constexpr float fldFemNullWeight = 0.001f;

float fldFemNull() {
  float v = 0.f;
  UTL_GET_NULL_REAL(&v);
  return v;
}

// The field's entries: entity ids and their values (per entry `stride`
// values), sorted by id; 30001438 after the message when there are none.
int fldFemEntries(int fieldId, std::vector<std::pair<int, int>>* byId, std::vector<float>* values, int* perEntry) {
  int rows = 0;
  int status = DbCountFieldValueRows(fieldId, &rows);
  if (status != 0 || rows <= 0) {
    char name[33] = {0};
    int object = 0;
    if (DbFGetFieldName(fieldId, name, &object) != 0 || name[0] == '\0') {
      std::snprintf(name, sizeof name, "%-32s", "?_Unknown_?");
    }
    const char* strings[1] = {name};
    MsgToFormC(FLD_MSG_NO_RESULTS, 4, 30000000, nullptr, nullptr, 1, strings);
    return FLD_STS_NO_RESULTS;
  }
  std::vector<int> ids(rows);
  // Room for three values per entry, because the field type that gives the real count is read only
  // afterwards. The entries are then addressed perEntry apart.
  values->assign(3 * static_cast<size_t>(rows), 0.f);
  int count = rows;
  status = DbFGetFieldLbc(fieldId, &count, ids.data(), nullptr, nullptr, nullptr, values->data());
  if (status != 0) return status;
  int fieldType = 0, object = 0;
  DbFGetFieldLbcType(fieldId, &fieldType, &object);
  *perEntry = std::max(1, DbFieldDFemComponents(fieldType));
  byId->clear();
  byId->reserve(count);
  // The sign of an id is dropped. Each id is paired with its entry's position, so the values stay
  // in place when the pairs are sorted.
  for (int k = 0; k < count; ++k) byId->emplace_back(std::abs(ids[k]), k);
  std::sort(byId->begin(), byId->end());
  return 0;
}

// A node without an entry keeps what out already holds, so the caller must fill it beforehand.
// Components the field lacks are set to 0.
int fldFemNodalValues(int fieldId, int nodes, const int* nodeIds, int components, float* out) {
  std::vector<std::pair<int, int>> byId;
  std::vector<float> values;
  int perEntry = 1;
  int status = fldFemEntries(fieldId, &byId, &values, &perEntry);
  if (status != 0) return status;
  if (components == 3) {
    int entityType = 0;
    status =
        DbFGetField(fieldId, nullptr, nullptr, nullptr, &entityType, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (status != 0) return status;
    // Succeeds with out untouched, so FldEvalFemPoints is left with the nulls it put there.
    if (entityType == DB_FIELD_ENTITY_ELEMENT) return 0;
    if (entityType != DB_FIELD_ENTITY_NODE) return FLD_STS_VECTOR_ENTITY;
  }
  for (int k = 0; k < nodes; ++k) {
    // Positions start at 0, so searching with -1 lands on the first entry of the id: with (7,0)
    // and (7,4) present, (7,-1) finds (7,0).
    const auto at = std::lower_bound(byId.begin(), byId.end(), std::make_pair(nodeIds[k], -1));
    if (at == byId.end() || at->first != nodeIds[k]) continue;
    for (int c = 0; c < components; ++c) {
      out[static_cast<size_t>(k) * components + c] =
          c < perEntry ? values[static_cast<size_t>(at->second) * perEntry + c] : 0.f;
    }
  }
  return 0;
}

}  // namespace

// Evaluates the shape functions of the complete grid and then moves the weight of grid points the
// element lacks to nodes it has.
int FldElemWeights(const int* nodeIds, int shape, int nodeCount, const double* local, float* weights) {
  int topology = 0;
  if (FemGetKorvin25Etop(shape, nodeCount, &topology) != 0) return 1;
  int dim = 0, order = 0, nodes = 0, gridOf[64];
  int status = FEM_PARAM_ELEM_LAYOUT(&topology, &dim, &order, &nodes, gridOf);
  if (status != 0) return status;
  if (order == 1) return 2;
  if (dim == 0) {
    weights[0] = 1.f;
    return 0;
  }
  // Size of the complete grid, order to the power dim: order 3 in two dimensions gives 9, hence
  // the name QUAD9 in that family.
  int total = 1;
  for (int k = 0; k < dim; ++k) total *= order;
  // Marks the grid points that carry a real node; node id 0 means the element lacks it. Grid
  // numbers are 1-based, hence the - 1.
  bool have[64] = {};
  for (int k = 0; k < nodes; ++k) {
    if (nodeIds[k] != 0) have[gridOf[k] - 1] = true;
  }
  char name[16];
  const char* family = shape == 2 ? "BAR" : shape > 4 ? "HEX" : "QUAD";
  if (std::snprintf(name, sizeof name, "%s%d", family, total) <= 0) return 1;
  ShapeFnTable table;
  int n = 0;
  status = ShapeFnTableForElement(name, &n, table);
  if (status != 0) return status;
  float w[64];
  const float u[3] = {static_cast<float>(local[0]), static_cast<float>(local[1]), static_cast<float>(local[2])};
  if (dim == 1) {
    ShapeFnEvalAll1D(n, table, u[0], w);
  } else if (dim == 2) {
    ShapeFnEvalAll2D(n, table, u[0], u[1], w);
  } else {
    ShapeFnEvalAll3D(n, table, u[0], u[1], u[2], w);
  }
  // Lacking grid nodes handed to the nodes of their rules, last derived first.
  int listed = 0, list[64];
  FEM_PARAM_EDGE_NODES(&order, &dim, &listed, list);
  // Goes backwards because a rule may hand weight to an earlier point of the list that is lacking
  // too; that point then passes it on when its turn comes.
  for (int pos = listed; pos >= 1; --pos) {
    const int g = list[pos - 1] - 1;
    if (have[g]) continue;
    int terms = 0, termNodes[12];
    float ruleWeights[12];
    FEM_PARAM_EDGE_DATA(&order, &dim, &pos, &terms, termNodes, ruleWeights);
    if (terms == 0) continue;
    // Rule weights of 0.5 and 0.5, for example, would split a weight of 0.4 into 0.2 for each of
    // the two points.
    for (int t = 0; t < terms; ++t) w[termNodes[t] - 1] += w[g] * ruleWeights[t];
    w[g] = 0.f;
  }
  // Collapsed corners: a lacking corner's weight goes to the last one present.
  int current = -1;
  // The corners are taken as the first 2^dim grid points. In two dimensions, with only the fourth
  // lacking, its weight is added to the third.
  for (int g = 0; g < (1 << dim); ++g) {
    if (have[g]) {
      current = g;
    } else if (current >= 0) {
      w[current] += w[g];
      w[g] = 0.f;
    }
  }
  // Returns from grid order to the element's node order; nodes past the layout get 0.
  for (int k = 0; k < nodeCount; ++k) weights[k] = k < nodes ? w[gridOf[k] - 1] : 0.f;
  return 0;
}

int FldElemWeightsAtPoints(const FldElemData& elems, int points, const int* element, const double* local,
                           float* weights) {
  const size_t m = static_cast<size_t>(elems.maxNodes);
  for (int p = 0; p < points; ++p) {
    // Lets the user interrupt, asking at every tenth point to keep the check cheap.
    if (p % 10 == 0 && UTL_CONTINUE_CHECK() == 0) return UTL_STS_INTERRUPTED;
    float* row = &weights[p * m];
    // Cleared first, so a point in no element and the slots past the element's node count hold 0.
    std::fill(row, row + m, 0.f);
    const int e = element[p] - 1;
    if (e < 0) continue;
    if (FldElemWeights(&elems.nodeIds[e * m], elems.shapes[e], elems.nodeCounts[e], &local[3 * p], row) != 0) {
      return FLD_STS_ELEM_WEIGHTS;
    }
  }
  return 0;
}

int FldScalarNodalValues(int fieldId, int nodes, const int* nodeIds, float* values) {
  return fldFemNodalValues(fieldId, nodes, nodeIds, 1, values);
}

int FldVectorNodalValues(int fieldId, int nodes, const int* nodeIds, float* values) {
  return fldFemNodalValues(fieldId, nodes, nodeIds, 3, values);
}

// Sums weight times nodal value for each point. Its rows must match those of
// FldElemWeightsAtPoints, maxNodes weights per point.
int FldAssembleValues(const float* weights, const float* nodalValues, int components, const FldElemData& elems,
                      const int* nodeRows, int points, const FldLocated& located, int option, float* results) {
  if (UTL_CONTINUE_CHECK() == 0) return UTL_STS_INTERRUPTED;
  const float null = fldFemNull();
  const size_t m = static_cast<size_t>(elems.maxNodes);
  for (int p = 0; p < points; ++p) {
    float* out = &results[static_cast<size_t>(p) * components];
    const int e = located.element[p] - 1;
    // Comes before the test for a missing element, so with option 3 such a point gives 0 and not
    // null.
    if (option == 3 && (located.outside[p] != 0 || e < 0)) {
      std::fill(out, out + components, 0.f);
      continue;
    }
    if (e < 0) {
      std::fill(out, out + components, null);
      continue;
    }
    std::fill(out, out + components, 0.f);
    const float* w = &weights[p * m];
    bool isNull = false;
    for (int k = 0; k < elems.nodeCounts[e] && !isNull; ++k) {
      // A negative row means the slot has no node in the table, so it adds nothing.
      const int row = nodeRows[e * m + k];
      if (row < 0) continue;
      const float* v = &nodalValues[static_cast<size_t>(row) * components];
      bool anyNull = false;
      // One null component makes the whole node null.
      for (int c = 0; c < components; ++c) anyNull = anyNull || UTL_IS_NULL_REAL(&v[c]);
      if (anyNull) {
        // A null node with weight 0.0005 is skipped, and the other weights are not rescaled; with
        // weight 0.2 it makes every component of the point null.
        if (w[k] < fldFemNullWeight) continue;
        isNull = true;  // also for a weight that is not a number
        break;
      }
      for (int c = 0; c < components; ++c) out[c] += w[k] * v[c];
    }
    if (isNull) std::fill(out, out + components, null);
  }
  return 0;
}

int FldEvalFemPoints(int groupId, int fieldId, int points, const float* xyz, int components, int option, int frame,
                     int nvar, double distTol, float* results) {
  FldElemData elems;
  int status = FldGatherGroupElems(groupId, &elems);
  if (status != 0) return status;
  FldLocateSettings settings;
  settings.distTol = distTol;
  // The parametric tolerance follows the distance tolerance but is capped: 0.01 gives 0.0005,
  // while 0.0001 stays 0.0001.
  settings.paramTol = std::min(0.0005, std::fabs(distTol));
  settings.option = option;
  settings.nvar = nvar;
  settings.frame = frame;
  std::vector<double> pts(xyz, xyz + 3 * static_cast<size_t>(points));
  std::vector<int> nodeTable, nodeRows;
  FldLocated located;
  status = FLD_EVAL_ELEMS_DRIVER(elems, points, pts.data(), settings, &nodeTable, &nodeRows, &located);
  if (status != 0) return status;
  std::vector<float> weights(static_cast<size_t>(points) * elems.maxNodes);
  status = FldElemWeightsAtPoints(elems, points, located.element.data(), located.local.data(), weights.data());
  if (status != 0) return status;
  // Filled with nulls before the fetch, because nodes without an entry are skipped there and must
  // read as null in the sum.
  std::vector<float> nodal(nodeTable.size() * components, fldFemNull());
  status = components == 3
               ? FldVectorNodalValues(fieldId, static_cast<int>(nodeTable.size()), nodeTable.data(), nodal.data())
               : FldScalarNodalValues(fieldId, static_cast<int>(nodeTable.size()), nodeTable.data(), nodal.data());
  if (status != 0) return status;
  return FldAssembleValues(weights.data(), nodal.data(), components, elems, nodeRows.data(), points, located, option,
                           results);
}
