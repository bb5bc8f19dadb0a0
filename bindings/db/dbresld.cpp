// By-reference entries of the results loading.
#include "bindings/db/dbresld.h"

#include <algorithm>
#include <vector>

#include "bindings/common/dbblt.h"
#include "db/results/resaccess/globalvar.h"
#include "db/results/resaccess/respos.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drsave.h"

// Turns database calls whose scalar arguments arrive as pointers into calls that take them by
// value, and hands the callee's int back unchanged. Scalar pointers are read without a test, so
// they must not be null; arrays and output pointers go straight through, except the unit types,
// which are converted first. A text comes with its length and is held in a local until the call
// returns. The saves come in two layouts: the BY_TYPE entries take an array of result types for
// one element or node, the RESULTS entries take one result type for arrays of places. No state is
// kept between calls.
int DB_CREATE_EXTERNAL_SUB_CASE(const int* loadCaseId, const char* title, int titleLen, int* subCaseId, int* secondId) {
  DbRefText t(title, titleLen);
  return DbCreateExternalSubCase(*loadCaseId, t.c_str(), subCaseId, secondId);
}
// The output ids stand before values here but after them in the callee, so the last two arguments
// change places in the call. One sub case serves the whole call, while forms, coordinate system
// types and cids are arrays.
int DB_CREATE_GLOBAL_VARIABLES(const int* count, const int* subCaseId, const char* labels, const int* numericalForms,
                               const int* coordSysTypes, const int* cids, const char* createdBy, int createdByLen,
                               int* ids, const float* values) {
  // The local must outlive the call below, which receives a pointer into it through c_str().
  DbRefText c(createdBy, createdByLen);
  return DbFCreateGlobalVariables(*count, *subCaseId, labels, numericalForms, coordSysTypes, cids, c.c_str(), values,
                                  ids);
}
// One coordinate type is read for the whole call, unlike DB_CREATE_SECT_POS, which passes an array
// of them.
int DB_CREATE_ELEM_POSITIONS(const int* count, const int* coordinateType, const float* positions, int* ids) {
  return DbFCreateElemPositions(*count, *coordinateType, positions, ids);
}
// Labels and coordinate types are passed as arrays, so the count is the only value dereferenced
// here.
int DB_CREATE_SECT_POS(const int* count, const char* labels, const int* coordinateTypes, const float* coordinates,
                       int* ids) {
  return DbFCreateSectPos(*count, labels, coordinateTypes, coordinates, ids);
}
// The callee wants the section positions before the layer ids, the reverse of this entry. Both are
// const int pointers, so the compiler would accept a wrong order without a word.
int DB_CREATE_LAYERS(const int* count, const int* layerIds, const int* sectionPositionIds, int* ids) {
  return DbFCreateLayers(*count, sectionPositionIds, layerIds, ids);
}
// No sub case is involved in tying result types together, whereas DB_ASSOC_GLOBAL_VARIABLES needs
// one.
int DB_ASSOC_RES_TYPES(const int* count, const int* resultTypeIds, const int* associatedIds) {
  return DbFAssocResTypes(*count, resultTypeIds, associatedIds);
}
int DB_ASSOC_GLOBAL_VARIABLES(const int* count, const int* subCaseId, const int* variableIds,
                              const int* associatedIds) {
  return DbFAssocGlobalVariables(*count, *subCaseId, variableIds, associatedIds);
}
// The result-type table stores whole unit types: the reals are truncated.
int DB_CREATE_RES_TYPES(const int* count, const char* primaryLabels, const char* secondaryLabels, const int* dataTypes,
                        const int* numericalForms, const char* createdBy, int createdByLen, const float* unitTypes,
                        int* ids) {
  DbRefText c(createdBy, createdByLen);
  // A negative count gives an empty vector. Without the clamp, -1 cast to size_t would become a
  // huge size and the allocation would throw.
  std::vector<int> units(static_cast<std::size_t>(std::max(*count, 0)));
  // The cast drops the fraction towards zero: 2.9 becomes 2 and -1.5 becomes -1. With a count of 0
  // or less the loop does not run and unitTypes is not read.
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<int>(unitTypes[i]);
  // The callee gets the count as the caller gave it, not the clamped one, so a negative count is
  // still its to judge. The converted units live only until this function returns.
  return DbFCreateResTypes(*count, primaryLabels, secondaryLabels, dataTypes, numericalForms, c.c_str(), units.data(),
                           ids);
}
// Layer, position and element are single values shared by the whole call; only the result type and
// the values vary.
int DB_SAVE_ELEM_SCALARS_BY_TYPE(const int* count, const int* resultTypeIds, const int* subCaseId, const int* layer,
                                 const int* position, const int* elementId, const float* values) {
  return DrSaveElemScalarsByType(*count, resultTypeIds, *subCaseId, *layer, *position, *elementId, values);
}
// Vectors add two arrays to the scalar form, cids and cidTypes, handed on in that order.
int DB_SAVE_ELEM_VECTORS_BY_TYPE(const int* count, const int* resultTypeIds, const int* subCaseId, const int* layer,
                                 const int* position, const int* elementId, const int* cids, const int* cidTypes,
                                 const float* values) {
  return DrSaveElemVectorsByType(*count, resultTypeIds, *subCaseId, *layer, *position, *elementId, cids, cidTypes,
                                 values);
}
int DB_SAVE_ELEM_TENSORS_BY_TYPE(const int* count, const int* resultTypeIds, const int* subCaseId, const int* layer,
                                 const int* position, const int* elementId, const int* cids, const int* cidTypes,
                                 const float* values) {
  return DrSaveElemTensorsByType(*count, resultTypeIds, *subCaseId, *layer, *position, *elementId, cids, cidTypes,
                                 values);
}
// The reverse layout of the BY_TYPE saves: resultTypeId is dereferenced once, while layers,
// positions and elements stay arrays.
int DB_SAVE_ELEM_SCALAR_RESULTS(const int* count, const int* resultTypeId, const int* subCaseId, const int* layers,
                                const int* positions, const int* elementIds, const float* values) {
  return DrSaveElemScalarResults(*count, *resultTypeId, *subCaseId, layers, positions, elementIds, values);
}
int DB_SAVE_ELEM_VECTOR_RESULTS(const int* count, const int* resultTypeId, const int* subCaseId, const int* layers,
                                const int* positions, const int* elementIds, const int* cids, const int* cidTypes,
                                const float* values) {
  return DrSaveElemVectorResults(*count, *resultTypeId, *subCaseId, layers, positions, elementIds, cids, cidTypes,
                                 values);
}
int DB_SAVE_ELEM_TENSOR_RESULTS(const int* count, const int* resultTypeId, const int* subCaseId, const int* layers,
                                const int* positions, const int* elementIds, const int* cids, const int* cidTypes,
                                const float* values) {
  return DrSaveElemTensorResults(*count, *resultTypeId, *subCaseId, layers, positions, elementIds, cids, cidTypes,
                                 values);
}
// The nodal saves have no position argument; a layer and a node locate the values.
int DB_SAVE_NODAL_SCALARS_BY_TYPE(const int* count, const int* resultTypeIds, const int* subCaseId, const int* layer,
                                  const int* nodeId, const float* values) {
  return DrSaveNodalScalarsByType(*count, resultTypeIds, *subCaseId, *layer, *nodeId, values);
}
int DB_SAVE_NODAL_VECTORS_BY_TYPE(const int* count, const int* resultTypeIds, const int* subCaseId, const int* layer,
                                  const int* nodeId, const int* cids, const int* cidTypes, const float* values) {
  return DrSaveNodalVectorsByType(*count, resultTypeIds, *subCaseId, *layer, *nodeId, cids, cidTypes, values);
}
int DB_SAVE_NODAL_TENSORS_BY_TYPE(const int* count, const int* resultTypeIds, const int* subCaseId, const int* layer,
                                  const int* nodeId, const int* cids, const int* cidTypes, const float* values) {
  return DrSaveNodalTensorsByType(*count, resultTypeIds, *subCaseId, *layer, *nodeId, cids, cidTypes, values);
}
// One result type and sub case for the call, with layers and nodes passed as parallel arrays.
int DB_SAVE_NODAL_SCALAR_RESULTS(const int* count, const int* resultTypeId, const int* subCaseId, const int* layers,
                                 const int* nodeIds, const float* values) {
  return DrSaveNodalScalarResults(*count, *resultTypeId, *subCaseId, layers, nodeIds, values);
}
int DB_SAVE_NODAL_VECTOR_RESULTS(const int* count, const int* resultTypeId, const int* subCaseId, const int* layers,
                                 const int* nodeIds, const int* cids, const int* cidTypes, const float* values) {
  return DrSaveNodalVectorResults(*count, *resultTypeId, *subCaseId, layers, nodeIds, cids, cidTypes, values);
}
int DB_SAVE_NODAL_TENSOR_RESULTS(const int* count, const int* resultTypeId, const int* subCaseId, const int* layers,
                                 const int* nodeIds, const int* cids, const int* cidTypes, const float* values) {
  return DrSaveNodalTensorResults(*count, *resultTypeId, *subCaseId, layers, nodeIds, cids, cidTypes, values);
}
