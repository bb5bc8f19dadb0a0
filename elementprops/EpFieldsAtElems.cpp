/*
 * Evaluates lists of fields at one point per element or at every element node. All variants end in
 * EP_EVAL_FIELDS_AT_ELEMS, which locates the points once through EpElemBatchPrepare and then asks
 * the field evaluator for one field at a time. The centre variants pass an evaluation node of 0
 * for each element, the vector variants also turn null reals into 0, and the nodal variant expands
 * every element node into its own row before the call and folds the results back.
 */
#include "elementprops/EpFieldsAtElems.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "db/fa/field/dbfieldeval.h"
#include "elementprops/EpElemLoc.h"
#include "elementprops/EpFrameNumerics.h"
#include "elementprops/results/EpGetElemProps.h"
#include "solidtools/pstools/elemevalpoints.h"

namespace {

constexpr int kFieldsAtElemsEntityElement = 124;

// The zero-count rule: true (STATS cleared) when there is nothing to do.
bool fieldsAtElemsNothing(const int* NELEM, const int* NFIELDS, int* STATS) {
  // Only an exact 0 counts as nothing to do. OUT is not touched, so callers must not read it after
  // an empty request.
  if (*NELEM != 0 && *NFIELDS != 0) return false;
  for (int f = 0; f < *NFIELDS; ++f) STATS[f] = 0;
  return true;
}

void fieldsAtElemsClearNulls(const int* NELEM, const int* NFIELDS, float* OUT) {
  // Covers the whole three-component output of all fields, so it fits only the vector variants.
  const int words = 3 * *NELEM * *NFIELDS;
  UTL_NULL_REALS_TO_ZERO(&words, OUT);
}

}  // namespace

// OUT is laid out field by field, each block holding NCOMP values per element. If the batch cannot
// be prepared, the call returns before any STATS or OUT entry is written, so the result has to be
// checked before STATS.
int EP_EVAL_FIELDS_AT_ELEMS(const int* NELEM, const int* MAXN, const int* NFIELDS, const int* ELEMIDS, const int* NODES,
                            const int* EVALNODE, const int* SHAPE, const int* NNODES, const int* FIDS, float* OUT,
                            int* STATS, const int* NCOMP) {
  if (fieldsAtElemsNothing(NELEM, NFIELDS, STATS)) return 0;
  const int n = *NELEM;
  try {
    EpElemBatch batch;
    if (int st = EpElemBatchPrepare(n, *MAXN, NODES, SHAPE, NNODES, &batch)) return st;
    const std::size_t un = static_cast<std::size_t>(n);
    std::vector<float> points(3 * un);
    // Stands in for two integer arguments of the evaluator whose contents do not matter here; one
    // array of zeros serves both.
    std::vector<int> scratch(un, 0);
    // The points do not depend on the field, so they are computed once and reused by every pass of
    // the loop below.
    ELEM_EVAL_POINTS(batch.pos.data(), NELEM, MAXN, batch.xyz.data(), EVALNODE, &batch.nlist, batch.typeIdx.data(),
                     batch.weights, batch.tnused, points.data());
    int status = 0;
    const std::size_t block = static_cast<std::size_t>(*NCOMP) * un;
    for (int f = 0; f < *NFIELDS; ++f) {
      // With 3 components and 10 elements a block is 30 floats, so the second field starts at OUT
      // + 30.
      STATS[f] = GetFieldValues25(FIDS[f], n, 3, *NCOMP, points.data(), kFieldsAtElemsEntityElement, ELEMIDS,
                                  scratch.data(), scratch.data(), EVALNODE, OUT + static_cast<std::size_t>(f) * block);
      // The loop goes on after a failure. When several fields fail, the result names only the last
      // one, and STATS tells which they were.
      if (STATS[f] != 0) status = STATS[f];
    }
    return status;
  } catch (const std::bad_alloc&) {
    return EP_STS_NO_MEMORY;
  }
}

int EP_FIELD_SCALARS_AT(const int* NELEM, const int* MAXN, const int* NFIELDS, const int* ELEMIDS, const int* NODES,
                        const int* EVALNODE, const int* SHAPE, const int* NNODES, const int* FIDS, float* OUT,
                        int* STATS) {
  if (fieldsAtElemsNothing(NELEM, NFIELDS, STATS)) return 0;
  const int one = 1;
  return EP_EVAL_FIELDS_AT_ELEMS(NELEM, MAXN, NFIELDS, ELEMIDS, NODES, EVALNODE, SHAPE, NNODES, FIDS, OUT, STATS, &one);
}

int EP_FIELD_VECTORS_AT(const int* NELEM, const int* MAXN, const int* NFIELDS, const int* ELEMIDS, const int* NODES,
                        const int* EVALNODE, const int* SHAPE, const int* NNODES, const int* FIDS, float* OUT,
                        int* STATS) {
  if (fieldsAtElemsNothing(NELEM, NFIELDS, STATS)) return 0;
  const int three = 3;
  const int st =
      EP_EVAL_FIELDS_AT_ELEMS(NELEM, MAXN, NFIELDS, ELEMIDS, NODES, EVALNODE, SHAPE, NNODES, FIDS, OUT, STATS, &three);
  // Nulls are cleared only when every field succeeded. After any failure the successful fields
  // keep their null reals too, so a caller that uses partial results must handle them.
  if (st == 0) fieldsAtElemsClearNulls(NELEM, NFIELDS, OUT);
  return st;
}

int EP_FIELD_SCALARS_AT_CENTRES(const int* NELEM, const int* MAXN, const int* NFIELDS, const int* ELEMIDS,
                                const int* NODES, const int* SHAPE, const int* NNODES, const int* FIDS, float* OUT,
                                int* STATS) {
  if (fieldsAtElemsNothing(NELEM, NFIELDS, STATS)) return 0;
  try {
    // One 0 per element selects the parametric centre. This allocation lies outside the
    // evaluator's own try block, hence the handler here.
    const std::vector<int> centres(static_cast<std::size_t>(*NELEM > 0 ? *NELEM : 0), 0);
    const int one = 1;
    return EP_EVAL_FIELDS_AT_ELEMS(NELEM, MAXN, NFIELDS, ELEMIDS, NODES, centres.data(), SHAPE, NNODES, FIDS, OUT,
                                   STATS, &one);
  } catch (const std::bad_alloc&) {
    return EP_STS_NO_MEMORY;
  }
}

int EP_FIELD_VECTORS_AT_CENTRES(const int* NELEM, const int* MAXN, const int* NFIELDS, const int* ELEMIDS,
                                const int* NODES, const int* SHAPE, const int* NNODES, const int* FIDS, float* OUT,
                                int* STATS) {
  if (fieldsAtElemsNothing(NELEM, NFIELDS, STATS)) return 0;
  try {
    const std::vector<int> centres(static_cast<std::size_t>(*NELEM > 0 ? *NELEM : 0), 0);
    const int three = 3;
    const int st = EP_EVAL_FIELDS_AT_ELEMS(NELEM, MAXN, NFIELDS, ELEMIDS, NODES, centres.data(), SHAPE, NNODES, FIDS,
                                           OUT, STATS, &three);
    if (st == 0) fieldsAtElemsClearNulls(NELEM, NFIELDS, OUT);
    return st;
  } catch (const std::bad_alloc&) {
    return EP_STS_NO_MEMORY;
  }
}

// Each element is repeated once per node, with a different evaluation node in each copy. Elements
// of 3 and 4 nodes give total = 7 rows and widest = 4: rows 0 to 2 evaluate nodes 1 to 3 of the
// first, rows 3 to 6 nodes 1 to 4 of the second. The repeated ids collapse again in the batch's
// node list, so coordinates are still read once.
int EP_FIELD_SCALARS_AT_NODES(const int* NELEM, const int* MAXN, const int* NFIELDS, const int* ELEMIDS,
                              const int* NODES, const int* SHAPE, const int* NNODES, const int* FIDS, float* OUT,
                              int* STATS) {
  if (fieldsAtElemsNothing(NELEM, NFIELDS, STATS)) return 0;
  try {
    const int n = *NELEM;
    int total = 0, widest = 0;
    for (int i = 0; i < n; ++i)
      if (NNODES[i] > 0) total += NNODES[i], widest = std::max(widest, NNODES[i]);
    if (total == 0) return 0;
    const std::size_t ut = static_cast<std::size_t>(total), uw = static_cast<std::size_t>(widest);
    // The expanded node table is only as wide as the largest element, not MAXN, and that width is
    // what the evaluation call receives. Unused slots stay 0.
    std::vector<int> ids(ut), nodes(ut * uw, 0), evalNode(ut), shapes(ut), counts(ut);
    std::vector<float> values(ut * static_cast<std::size_t>(*NFIELDS), 0.0f);
    std::size_t p = 0;
    for (int i = 0; i < n; ++i) {
      const int c = NNODES[i];
      for (int k = 1; k <= c; ++k, ++p) {
        ids[p] = ELEMIDS[i];
        for (int j = 0; j < c; ++j)
          nodes[p * uw + static_cast<std::size_t>(j)] =
              NODES[static_cast<std::size_t>(i) * static_cast<std::size_t>(*MAXN) + static_cast<std::size_t>(j)];
        evalNode[p] = k;
        shapes[p] = SHAPE[i];
        counts[p] = c;
      }
    }
    const int one = 1;
    const int st = EP_EVAL_FIELDS_AT_ELEMS(&total, &widest, NFIELDS, ids.data(), nodes.data(), evalNode.data(),
                                           shapes.data(), counts.data(), FIDS, values.data(), STATS, &one);
    // Walks elements and nodes in the order the rows were built, so q simply advances. In the
    // 7-row example the second field starts at q = 7. The copy also runs after a failure; if
    // preparation failed, the entries written are the initial zeros.
    for (int f = 0; f < *NFIELDS; ++f) {
      std::size_t q = static_cast<std::size_t>(f) * ut;
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < NNODES[i]; ++k, ++q)
          OUT[(static_cast<std::size_t>(f) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)) *
                  static_cast<std::size_t>(*MAXN) +
              static_cast<std::size_t>(k)] = values[q];
    }
    return st;
  } catch (const std::bad_alloc&) {
    return EP_STS_NO_MEMORY;
  }
}
