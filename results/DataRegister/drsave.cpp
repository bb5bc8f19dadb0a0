// Saving result values into the bulk results of the model database.
#include "results/DataRegister/drsave.h"

#include <cstdint>

#include "db/fem/conn/dbconn.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/results/resaccess/resdatabulk.h"

namespace {

// Writes scalar, vector and tensor values for nodes and elements into the bulk results, refusing
// ids the model database does not know. The public functions only fix a component count and
// forward to one of four loops: many items of one result type, or many result types at one node or
// element position. Each loop checks existence, then hands the item to a dispatcher that picks the
// bulk call by width. Nothing is buffered or rolled back here, so items before a failing one have
// already been passed to the bulk results when the error status returns.
constexpr int kDrsVector = 3;
constexpr int kDrsTensor = 6;

// A zero return from mDbFindNode counts as found, the opposite sense of the element test below.
int drsNodeMissing(int nodeId) { return mDbFindNode(nodeId, nullptr) == 0 ? 0 : DR_STS_NO_NODE; }
// Elements and connectors are both accepted through the same id argument. The connector lookup
// runs only when no element has the id, and only a return of exactly 1 counts as existing.
int drsElementMissing(int elementId) {
  if (DbFElemExists(elementId) || DbConnectorExists(elementId) == 1) return 0;
  return DR_STS_NO_ELEMENT;
}
// Layers and positions must lie within -32768 to 32767 to keep their value, since the cast reports
// nothing.
std::int16_t drsShort(int v) { return static_cast<std::int16_t>(v); }
// A null array means type 0 for each item, so callers can omit it. Given types must fit in 8
// signed bits.
std::int8_t drsCidType(const int* cidTypes, int i) { return static_cast<std::int8_t>(cidTypes ? cidTypes[i] : 0); }
int drsCid(const int* cids, int i) { return cids ? cids[i] : 0; }

// One nodal value of `width` components.
int drsNodal(int width, int typeId, int caseId, int layer, int nodeId, int cid, std::int8_t cidType, const float* v) {
  // Width selects the bulk call: 1 and 3 are matched explicitly and 6 arrives through the default,
  // so a new width needs its own case or it would be stored as a tensor. The scalar call takes no
  // coordinate system, so cid and cidType are ignored there.
  switch (width) {
    case 1:
      return ResultsDataBulkAddNodalScalar(typeId, caseId, drsShort(layer), nodeId, v[0]);
    case kDrsVector:
      return ResultsDataBulkAddNodalVector(typeId, caseId, drsShort(layer), nodeId, cid, cidType, v);
    default:
      return ResultsDataBulkAddNodalTensor(typeId, caseId, drsShort(layer), nodeId, cid, cidType, v);
  }
}
int drsElem(int width, int typeId, int caseId, int layer, int position, int elementId, int cid, std::int8_t cidType,
            const float* v) {
  switch (width) {
    case 1:
      return ResultsDataBulkAddElemScalar(typeId, caseId, drsShort(layer), drsShort(position), elementId, v[0]);
    case kDrsVector:
      return ResultsDataBulkAddElemVector(typeId, caseId, drsShort(layer), drsShort(position), elementId, cid, cidType,
                                          v);
    default:
      return ResultsDataBulkAddElemTensor(typeId, caseId, drsShort(layer), drsShort(position), elementId, cid, cidType,
                                          v);
  }
}

int drsNodalResults(int width, int n, int typeId, int caseId, const int* layers, const int* nodeIds, const int* cids,
                    const int* cidTypes, const float* values) {
  // With n of zero or less the loop is skipped, no array is read and the result is 0.
  for (int i = 0; i < n; ++i) {
    int status = drsNodeMissing(nodeIds[i]);
    // Values are packed without gaps, so item i starts at i * width: for tensors, item 2 reads
    // values[12] to values[17]. Widening i before multiplying keeps the offset from being computed
    // in int.
    if (status == 0)
      status = drsNodal(width, typeId, caseId, layers[i], nodeIds[i], drsCid(cids, i), drsCidType(cidTypes, i),
                        values + static_cast<std::size_t>(i) * width);
    // The status is either the missing-node code or whatever nonzero value the bulk call returned,
    // passed on unchanged.
    if (status != 0) return status;
  }
  return 0;
}
int drsNodalByType(int width, int n, const int* typeIds, int caseId, int layer, int nodeId, const int* cids,
                   const int* cidTypes, const float* values) {
  // The node is looked up once, as all values share it. The guard lets an empty request succeed
  // even for an unknown node, matching drsNodalResults.
  if (n > 0) {
    if (const int missing = drsNodeMissing(nodeId)) return missing;
  }
  for (int i = 0; i < n; ++i) {
    const int status = drsNodal(width, typeIds[i], caseId, layer, nodeId, drsCid(cids, i), drsCidType(cidTypes, i),
                                values + static_cast<std::size_t>(i) * width);
    if (status != 0) return status;
  }
  return 0;
}
int drsElemResults(int width, int n, int typeId, int caseId, const int* layers, const int* positions,
                   const int* elementIds, const int* cids, const int* cidTypes, const float* values) {
  for (int i = 0; i < n; ++i) {
    // Ids may differ from item to item, so existence is checked inside the loop, just before each
    // store.
    int status = drsElementMissing(elementIds[i]);
    if (status == 0)
      status = drsElem(width, typeId, caseId, layers[i], positions[i], elementIds[i], drsCid(cids, i),
                       drsCidType(cidTypes, i), values + static_cast<std::size_t>(i) * width);
    if (status != 0) return status;
  }
  return 0;
}
int drsElemByType(int width, int n, const int* typeIds, int caseId, int layer, int position, int elementId,
                  const int* cids, const int* cidTypes, const float* values) {
  // One lookup covers all result types; an unknown element fails before anything is stored, while
  // an empty request returns 0 without a lookup.
  if (n > 0) {
    if (const int missing = drsElementMissing(elementId)) return missing;
  }
  for (int i = 0; i < n; ++i) {
    // Only the result type, coordinate system and value block advance with i; layer, position and
    // element stay fixed.
    const int status = drsElem(width, typeIds[i], caseId, layer, position, elementId, drsCid(cids, i),
                               drsCidType(cidTypes, i), values + static_cast<std::size_t>(i) * width);
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace

int DrSaveNodalScalarResults(int n, int resultTypeId, int resultCaseId, const int* layers, const int* nodeIds,
                             const float* values) {
  // Null coordinate arrays are fine here because the helpers turn them into 0 and the scalar path
  // drops them.
  return drsNodalResults(1, n, resultTypeId, resultCaseId, layers, nodeIds, nullptr, nullptr, values);
}
int DrSaveNodalVectorResults(int n, int resultTypeId, int resultCaseId, const int* layers, const int* nodeIds,
                             const int* cids, const int* cidTypes, const float* values) {
  return drsNodalResults(kDrsVector, n, resultTypeId, resultCaseId, layers, nodeIds, cids, cidTypes, values);
}
// Needs 6 * n floats in values; the six components reach the bulk call in the caller's order.
// Either coordinate array may be null.
int DrSaveNodalTensorResults(int n, int resultTypeId, int resultCaseId, const int* layers, const int* nodeIds,
                             const int* cids, const int* cidTypes, const float* values) {
  return drsNodalResults(kDrsTensor, n, resultTypeId, resultCaseId, layers, nodeIds, cids, cidTypes, values);
}
int DrSaveNodalScalarsByType(int n, const int* resultTypeIds, int resultCaseId, int layer, int nodeId,
                             const float* values) {
  return drsNodalByType(1, n, resultTypeIds, resultCaseId, layer, nodeId, nullptr, nullptr, values);
}
// Here cids and cidTypes are indexed by result type, not by node, so each vector can have its own
// coordinate system.
int DrSaveNodalVectorsByType(int n, const int* resultTypeIds, int resultCaseId, int layer, int nodeId, const int* cids,
                             const int* cidTypes, const float* values) {
  return drsNodalByType(kDrsVector, n, resultTypeIds, resultCaseId, layer, nodeId, cids, cidTypes, values);
}
int DrSaveNodalTensorsByType(int n, const int* resultTypeIds, int resultCaseId, int layer, int nodeId, const int* cids,
                             const int* cidTypes, const float* values) {
  return drsNodalByType(kDrsTensor, n, resultTypeIds, resultCaseId, layer, nodeId, cids, cidTypes, values);
}
int DrSaveElemScalarResults(int n, int resultTypeId, int resultCaseId, const int* layers, const int* positions,
                            const int* elementIds, const float* values) {
  return drsElemResults(1, n, resultTypeId, resultCaseId, layers, positions, elementIds, nullptr, nullptr, values);
}
// The layers, positions and elementIds arrays run in parallel and need n entries each; values
// needs 3 * n floats.
int DrSaveElemVectorResults(int n, int resultTypeId, int resultCaseId, const int* layers, const int* positions,
                            const int* elementIds, const int* cids, const int* cidTypes, const float* values) {
  return drsElemResults(kDrsVector, n, resultTypeId, resultCaseId, layers, positions, elementIds, cids, cidTypes,
                        values);
}
int DrSaveElemTensorResults(int n, int resultTypeId, int resultCaseId, const int* layers, const int* positions,
                            const int* elementIds, const int* cids, const int* cidTypes, const float* values) {
  return drsElemResults(kDrsTensor, n, resultTypeId, resultCaseId, layers, positions, elementIds, cids, cidTypes,
                        values);
}
int DrSaveElemScalarsByType(int n, const int* resultTypeIds, int resultCaseId, int layer, int position, int elementId,
                            const float* values) {
  return drsElemByType(1, n, resultTypeIds, resultCaseId, layer, position, elementId, nullptr, nullptr, values);
}
int DrSaveElemVectorsByType(int n, const int* resultTypeIds, int resultCaseId, int layer, int position, int elementId,
                            const int* cids, const int* cidTypes, const float* values) {
  return drsElemByType(kDrsVector, n, resultTypeIds, resultCaseId, layer, position, elementId, cids, cidTypes, values);
}
// For n = 2, values[0] to values[5] go to resultTypeIds[0] and values[6] to values[11] to
// resultTypeIds[1], both at the same layer and position.
int DrSaveElemTensorsByType(int n, const int* resultTypeIds, int resultCaseId, int layer, int position, int elementId,
                            const int* cids, const int* cidTypes, const float* values) {
  return drsElemByType(kDrsTensor, n, resultTypeIds, resultCaseId, layer, position, elementId, cids, cidTypes, values);
}
