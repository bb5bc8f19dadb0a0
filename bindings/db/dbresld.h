// By-reference entries of the results loading: sub cases, global
// variables, positions, layers and result types, and the saves of result
// values. Label arrays are consecutive 80-character blank-padded labels.
#pragma once

// Declares entries that take their scalars by pointer and return the called function's int.
// Pointers to const are inputs, the others are filled by the call, so the caller provides the
// storage for ids. A free text is followed by its length as a plain int, while label arrays carry
// no length because the label width is fixed: with two labels the second starts at offset 80 and
// the array spans 160 characters.
int DB_CREATE_EXTERNAL_SUB_CASE(const int* loadCaseId, const char* title, int titleLen, int* subCaseId, int* secondId);
// The output ids come before the input values here, so take care with the order when adding a
// call.
int DB_CREATE_GLOBAL_VARIABLES(const int* count, const int* subCaseId, const char* labels, const int* numericalForms,
                               const int* coordSysTypes, const int* cids, const char* createdBy, int createdByLen,
                               int* ids, const float* values);
int DB_CREATE_ELEM_POSITIONS(const int* count, const int* coordinateType, const float* positions, int* ids);
// Coordinate types are an array here, whereas DB_CREATE_ELEM_POSITIONS takes a single type for the
// whole call.
int DB_CREATE_SECT_POS(const int* count, const char* labels, const int* coordinateTypes, const float* coordinates,
                       int* ids);
// Layer ids come first and section positions second; swapping them still compiles, as both have
// the same type.
int DB_CREATE_LAYERS(const int* count, const int* layerIds, const int* sectionPositionIds, int* ids);
int DB_ASSOC_RES_TYPES(const int* count, const int* resultTypeIds, const int* associatedIds);
int DB_ASSOC_GLOBAL_VARIABLES(const int* count, const int* subCaseId, const int* variableIds, const int* associatedIds);
// At least count reals must be readable in unitTypes, since each is converted before the types are
// created.
int DB_CREATE_RES_TYPES(const int* count, const char* primaryLabels, const char* secondaryLabels, const int* dataTypes,
                        const int* numericalForms, const char* createdBy, int createdByLen, const float* unitTypes,
                        int* ids);
// In the BY_TYPE saves resultTypeIds is an array, and the pointers for sub case, layer, position
// and element are each read once.
int DB_SAVE_ELEM_SCALARS_BY_TYPE(const int* count, const int* resultTypeIds, const int* subCaseId, const int* layer,
                                 const int* position, const int* elementId, const float* values);
int DB_SAVE_ELEM_VECTORS_BY_TYPE(const int* count, const int* resultTypeIds, const int* subCaseId, const int* layer,
                                 const int* position, const int* elementId, const int* cids, const int* cidTypes,
                                 const float* values);
int DB_SAVE_ELEM_TENSORS_BY_TYPE(const int* count, const int* resultTypeIds, const int* subCaseId, const int* layer,
                                 const int* position, const int* elementId, const int* cids, const int* cidTypes,
                                 const float* values);
// In the RESULTS saves resultTypeId points to one id and the places are arrays. The parameter
// types match those of the BY_TYPE saves, so a mix-up of the two layouts is not caught by the
// compiler.
int DB_SAVE_ELEM_SCALAR_RESULTS(const int* count, const int* resultTypeId, const int* subCaseId, const int* layers,
                                const int* positions, const int* elementIds, const float* values);
int DB_SAVE_ELEM_VECTOR_RESULTS(const int* count, const int* resultTypeId, const int* subCaseId, const int* layers,
                                const int* positions, const int* elementIds, const int* cids, const int* cidTypes,
                                const float* values);
int DB_SAVE_ELEM_TENSOR_RESULTS(const int* count, const int* resultTypeId, const int* subCaseId, const int* layers,
                                const int* positions, const int* elementIds, const int* cids, const int* cidTypes,
                                const float* values);
// The nodal entries follow the same two layouts as the element ones, without the position.
int DB_SAVE_NODAL_SCALARS_BY_TYPE(const int* count, const int* resultTypeIds, const int* subCaseId, const int* layer,
                                  const int* nodeId, const float* values);
int DB_SAVE_NODAL_VECTORS_BY_TYPE(const int* count, const int* resultTypeIds, const int* subCaseId, const int* layer,
                                  const int* nodeId, const int* cids, const int* cidTypes, const float* values);
int DB_SAVE_NODAL_TENSORS_BY_TYPE(const int* count, const int* resultTypeIds, const int* subCaseId, const int* layer,
                                  const int* nodeId, const int* cids, const int* cidTypes, const float* values);
// One result type and sub case apply to the call, while layers and nodeIds are read as arrays.
int DB_SAVE_NODAL_SCALAR_RESULTS(const int* count, const int* resultTypeId, const int* subCaseId, const int* layers,
                                 const int* nodeIds, const float* values);
int DB_SAVE_NODAL_VECTOR_RESULTS(const int* count, const int* resultTypeId, const int* subCaseId, const int* layers,
                                 const int* nodeIds, const int* cids, const int* cidTypes, const float* values);
int DB_SAVE_NODAL_TENSOR_RESULTS(const int* count, const int* resultTypeId, const int* subCaseId, const int* layers,
                                 const int* nodeIds, const int* cids, const int* cidTypes, const float* values);
