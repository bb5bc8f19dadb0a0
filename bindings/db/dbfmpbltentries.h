// By-reference entries of the material binding file. Each string is
// followed by its length; string arrays are consecutive 32-character fields.
#pragma once

// Lets a caller that passes its arguments by address look up, create, change and delete materials,
// their composite layups, and the definitions that say which models and properties apply. Apart
// from text lengths, which travel by value, the parameters are pointers, and const marks
// direction: const data is read, non-const data is filled in. Lists come back in two ways. A
// GET_ALL entry without output parameters is followed by its GET_NEXT partner, which yields one
// row per call; array getters fill storage the caller has already sized, often from a matching
// count entry.
int DB_GET_MATERIAL_DESC(const int* id, char* description, int descriptionLen);
// Hands back no rows and no cursor, so the position of the walk is kept behind the calls and this
// one has to come before the first DB_GET_NEXT_MATERIAL_ALIAS.
int DB_GET_ALL_MATERIAL_ALIAS(const int* analysisCode);
// Takes the analysis code again on each step; pass the one the walk was opened with. The int
// result is the sole channel left to signal the end of the rows.
int DB_GET_NEXT_MATERIAL_ALIAS(const int* analysisCode, int* categoryId, char* name, int nameLen);
int DB_GET_ALL_CONST_MODEL(const int* analysisCode);
int DB_GET_NEXT_CONST_MODEL(const int* analysisCode, int* modelId, char* name, int nameLen);
int DB_GET_ALL_MAGIC_ALIAS(const int* analysisCode);
int DB_GET_NEXT_MAGIC_ALIAS(const int* analysisCode, int* id, char* text, int textLen);
// Reverse of DB_GET_MATERIAL_ID_FROM_NAME is DB_GET_MATERIAL_NAME_FROM_ID; the layup entries below
// come in both flavours, so these two convert between their keys.
int DB_GET_MATERIAL_ID_FROM_NAME(const char* name, int nameLen, int* id);
int DB_GET_MAX_MATERIAL_ID(int* id);
int DB_GET_MATERIAL_NAME_FROM_ID(const int* id, char* name, int nameLen);
// componentName has its own length and is therefore a single string, unlike the componentNames
// arrays of the layup entries.
int DB_GET_COMP_SFC(const char* name, int nameLen, char* componentName, int componentNameLen, int* numberDimensions,
                    int* numberIterations, float* thetaAv, float* sigTheta, float* phiAv, float* sigPhi, float* rho);
int DB_GET_COMP_HAL(const char* name, int nameLen, int* iopt, char* fiberName, int fiberNameLen, char* matrixName,
                    int matrixNameLen, float* fiberVolFraction, float* matrixVolFraction, int* theory, int* override,
                    float* aspectRatios, float* empiricalFactors);
// Same parameter order as DB_GET_COMP_HAL with the outputs turned into inputs, so values read
// there can be passed back here position by position.
int DB_SET_COMP_HAL(const char* name, int nameLen, const int* iopt, const char* fiberName, int fiberNameLen,
                    const char* matrixName, int matrixNameLen, const float* fiberVolFraction,
                    const float* matrixVolFraction, const int* theory, const int* override, const float* aspectRatios,
                    const float* empiricalFactors);
int DB_SET_COMP_SFC(const char* name, int nameLen, const char* componentName, int componentNameLen,
                    const int* numberDimensions, const int* numberIterations, const float* thetaAv,
                    const float* sigTheta, const float* phiAv, const float* sigPhi, const float* rho);
// count is read, not returned, so the arrays must be sized beforehand. componentNames carries no
// length: with 3 layers it needs 3 * 32 = 96 characters, and the third name starts at offset 64.
int DB_GET_MATERIAL_BY_NAME(const char* name, int nameLen, const int* count, char* componentNames, float* thicknesses,
                            float* orientations, int* convention, float* offset, int* offsetFlag);
int DB_GET_COMP_LAM_BY_NAME(const char* name, int nameLen, const int* count, char* componentNames, float* thicknesses,
                            float* orientations, int* convention, float* offset, int* offsetFlag, int* globalPlyIds);
// layerIds is an input: the caller picks n layers, and thicknesses and orientations need room for
// n values.
int DB_GET_LAYERS(const char* name, int nameLen, const int* n, const int* layerIds, float* thicknesses,
                  float* orientations);
// The id is the key and the name an output; DB_GET_COMP_LAM_IDS_BY_NAME swaps these roles. Both
// identify components by integer, which avoids the 32-character fields.
int DB_GET_COMP_LAM_IDS_BY_ID(const int* materialId, const int* count, char* name, int nameLen, int* layers,
                              int* componentIds, float* thicknesses, float* orientations, int* convention,
                              float* offset, int* offsetFlag);
int DB_GET_COMP_LAM_IDS_BY_NAME(const char* name, int nameLen, const int* count, int* materialId, int* layers,
                                int* componentIds, float* thicknesses, float* orientations, int* convention,
                                float* offset, int* offsetFlag);
int DB_SET_COMP_LAM(const char* name, int nameLen, const int* count, const char* componentNames,
                    const float* thicknesses, const float* orientations, const int* convention, const float* offset,
                    const int* offsetFlag);
// Extends the DB_SET_COMP_LAM list with globalPlyIds, the counterpart of the extra output of
// DB_GET_COMP_LAM_BY_NAME.
int DB_SET_COMP_LAM_2(const char* name, int nameLen, const int* count, const char* componentNames,
                      const float* thicknesses, const float* orientations, const int* convention, const float* offset,
                      const int* offsetFlag, const int* globalPlyIds);
int DB_SET_COMP_LAM_BY_ID(const int* materialId, const int* count, const int* componentIds, const float* thicknesses,
                          const float* orientations, const int* convention, const float* offset, const int* offsetFlag);
int DB_GET_COMP_MIX(const char* name, int nameLen, const int* n, char* names, float* volFractions, float* orientations);
int DB_SET_COMP_MIX(const char* name, int nameLen, const int* n, const char* names, const float* volFractions,
                    const float* orientations);
int DB_GET_MTL_MAGICS_DEFN(const int* analysisCode, const int* analysisType, const int* id, char* label, int labelLen);
int DB_GET_MTL_MAGICS_OPTIONS(const int* analysisCode, const int* id, char* text, int textLen);
int DB_GET_MTL_MAGICS_OPT_BY_NAME(const int* analysisCode, const char* text, int textLen, int* id);
// The array comes before its length here, whereas the layup entries put the count first.
int DB_CREATE_MATL_CONST_MODEL(const int* materialId, const int* modelIds, const int* n);
int DB_GET_MATL_CONST_MODEL_COUNT(const int* materialId, int* count);
// Has no capacity argument, so size modelIds from DB_GET_MATL_CONST_MODEL_COUNT for the same
// material first.
int DB_GET_MATL_CONST_MODEL(const int* materialId, int* modelIds);
int DB_CREATE_MATL_PROP_DEFN(const int* propId, const char* name, int nameLen);
int DB_GET_MATL_PROP_DEFN(const int* propId, char* name, int nameLen);
int DB_CREATE_CONSTITUTIVE_MODEL(const int* analysisCode, const int* modelId, const char* name, int nameLen,
                                 const int* linearityCode);
int DB_GET_CONSTITUTIVE_MODEL(const int* analysisCode, const int* modelId, char* name, int nameLen, int* linearityCode);
int DB_GET_CONST_MODEL_BY_NAME(const int* analysisCode, const char* name, int nameLen, int* modelId,
                               int* linearityCode);
int DB_CREATE_MATL_CATEGORY(const int* analysisCode, const int* categoryId, const char* name, int nameLen,
                            const int* directionalityCode);
int DB_GET_MATL_CATEGORY(const int* analysisCode, const int* categoryId, char* name, int nameLen,
                         int* directionalityCode);
// The alias is addressed by five ids together: analysis code, analysis type, category, model and
// property. DB_GET_MATL_PROP_ALIAS needs the same five in the same order.
int DB_CREATE_MATL_PROP_ALIAS(const int* analysisCode, const int* analysisType, const int* categoryId,
                              const int* modelId, const int* propId, const char* alias, int aliasLen,
                              const int* fieldOkFlag);
int DB_GET_MATL_PROP_ALIAS(const int* analysisCode, const int* analysisType, const int* categoryId, const int* modelId,
                           const int* propId, char* alias, int aliasLen, int* fieldOkFlag);
int DB_CREATE_ALLOWABLE_MATL_PROP(const int* analysisCode, const int* analysisType, const int* categoryId,
                                  const int* modelId, const int* magicNumbers, const int* propIds, const int* count);
// Writes propIds without being told its size; DB_GET_ALLOWABLE_MATL_PROP_CNT takes the same keys
// and supplies the number.
int DB_GET_ALLOWABLE_MATL_PROP(const int* analysisCode, const int* analysisType, const int* categoryId,
                               const int* modelId, const int* magicNumbers, int* propIds);
int DB_GET_ALLOWABLE_MATL_PROP_CNT(const int* analysisCode, const int* analysisType, const int* categoryId,
                                   const int* modelId, const int* magicNumbers, int* count);
// Leaves out magicNumbers from the key, so size propIds with DB_GET_ALL_ALLOW_MATL_PROP_CNT. The
// count that depends on magicNumbers answers a different query.
int DB_GET_ALL_ALLOWABLE_MATL_PROP(const int* analysisCode, const int* analysisType, const int* categoryId,
                                   const int* modelId, int* propIds);
int DB_GET_ALL_ALLOW_MATL_PROP_CNT(const int* analysisCode, const int* analysisType, const int* categoryId,
                                   const int* modelId, int* count);
// propIds, fieldIds and values are parallel: with n = 2, entry 1 of each array describes the
// second property.
int DB_CREATE_MATL_PROP_VALUE(const int* materialId, const int* propIds, const int* fieldIds, const float* values,
                              const int* n);
int DB_MODIFY_MATL_PROP_VALUE(const int* materialId, const int* propIds, const int* fieldIds, const float* values,
                              const int* n);
int DB_GET_MATL_PROP_VALUE_COUNT(const int* materialId, int* count);
// Fills three arrays with no capacity given; obtain the count from DB_GET_MATL_PROP_VALUE_COUNT
// beforehand.
int DB_GET_MATL_PROP_VALUE(const int* materialId, int* propIds, int* fieldIds, float* values);
int DB_CR_CONST_MODELS_SPECIFIED(const int* materialId, const int* modelId, const int* magicNumbers, const int* active);
int DB_MO_CONST_MODELS_SPECIFIED(const int* materialId, const int* modelId, const int* magicNumbers, const int* active);
// magicNumbers is an output here, although the two entries above read it.
int DB_GET_ACTIVE_FLAG(const int* materialId, const int* modelId, int* magicNumbers, int* active);
// Finds the material by id and has no name parameter; renaming goes through
// DB_MODIFY_MATERIAL_NAME.
int DB_MODIFY_MATERIAL(const int* id, const char* description, int descriptionLen, const int* categoryId,
                       const int* linearityCode, const int* directionalityCode, const int* materialType);
// The id is an output, so the caller learns it from this call instead of choosing it.
int DB_CREATE_MATERIAL(const char* name, int nameLen, const char* description, int descriptionLen,
                       const int* categoryId, const int* linearityCode, const int* directionalityCode,
                       const int* materialType, int* id);
int DB_MODIFY_MATERIAL_NAME(const char* oldName, int oldNameLen, const char* newName, int newNameLen);
int DB_GET_MATERIAL(const int* id, char* name, int nameLen, int* categoryId, int* linearityCode,
                    int* directionalityCode, char* description, int descriptionLen, int* materialType, int* hasValues);
// Keyed by name, while the two deletions that follow take the material id.
int DB_DELETE_MATERIAL(const char* name, int nameLen);
int DB_DELETE_MATL_CONST_MODEL(const int* materialId, const int* modelId);
int DB_DELETE_MATERIAL_PROPERTY(const int* materialId, const int* propId);
int DB_GET_ALL_MATERIAL_NAMES();
// Has no inputs beyond the buffer length, so the walk opened by DB_GET_ALL_MATERIAL_NAMES alone
// determines which row comes next.
int DB_GET_NEXT_MATERIAL_NAME(char* name, int nameLen, int* id, int* categoryId, int* linearityCode,
                              int* directionalityCode, int* materialType);
int DB_COUNT_MATERIALS(int* count);
int DB_GET_MTL_MAGICS(const int* analysisCode, const int* analysisType, const int* categoryId, const int* modelId,
                      int* defnIds);
int DB_GET_MATL_PROPVAL_BY_PROPWORD(const int* materialId, const int* propId, float* value);
int DB_GET_MATL_PROPVAL_BY_WORD(const int* materialId, const int* propId, float* value, int* fieldId);
// selector decides which attribute lands in the single value, so a result has meaning only
// together with the selector that was passed.
int DB_GET_MATERIAL_ATTR(const int* materialId, const int* selector, int* value);
int DB_GET_LAM_LYR_ORIENT_LYRID(const int* materialId, const int* layerId, float* orientation);
// Differs from DB_GET_LAM_LYR_ORIENT_LYRID just in the kind of key. Both keys are int pointers, so
// the compiler will not notice a layer id passed as a global ply id.
int DB_GET_LAM_LYR_ORIENT_GPLYID(const int* materialId, const int* globalPlyId, float* orientation);
