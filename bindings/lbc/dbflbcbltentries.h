// By-reference entries of the load/BC binding file: every argument by
// reference, each string followed by its length, the database function's
// status returned unchanged. Names of load/BCs travel through fixed buffers
// of 32 characters in DB_GET_LBC_NAME and DB_GET_LBC_ID; every other string
// through a temporary of the caller's length.
#pragma once

// The first four arguments are read and the ten non-const ones are filled in. Several outputs have
// plural names, yet no capacity or count is passed, so the caller's storage must already be large
// enough for what the database returns.
int DB_GET_LBC_VAR_DISPLAY_DEFN(const int* lbcTypeId, const int* category, const int* elementDimensionality,
                                const int* variableId, int* databoxType, int* scalarOrVector, int* nullVectorFlag,
                                int* normalDirFlag, int* graphSymbols, int* connectLabels, int* anchorStyles,
                                int* resolveConflict, int* displayTypes, int* evalFlag);
int DB_GET_LBC_TYPE_DISPLAY_DEFN(const int* lbcTypeId, int* cidFlag, int* colorboxId);
int DB_SET_SYNC_FLAG(const int* value);
int DB_GET_SYNC_FLAG(int* value);
int DB_ADD_LBC_TYPE_FOR_AC(const int* analysisCodeId, const int* lbcTypeId);
// The third argument is named unused but still holds a position, so a caller has to pass something
// there or every later output shifts by one.
int UNEVAL_LBC_FEMS(const int* lbcId, const int* appRegionId, const int* unused, int* count, int* entityIds,
                    int* entitySubIds);
// These outputs describe elements in parallel, with nodeCounts beside the node arrays. No capacity
// goes in and count is only an output, so storage has to be sized beforehand.
// UNEVAL_LBC_ELEMS_COUNT takes the same load/BC and region, but its third argument is entityKind,
// not a filler.
int UNEVAL_LBC_ELEMS(const int* lbcId, const int* appRegionId, const int* unused, int* topologies, int* elementIds,
                     int* count, int* nodeCounts, int* nodeIds, int* nodePositions, int* geometries);
int UNEVAL_LBC_ELEMS_COUNT(const int* lbcId, const int* appRegionId, const int* entityKind, int* count);
int DB_COUNT_LBC_FOR_GEOMETRY(const int* entityKind, const int* entityId, int* count);
int DB_GET_NODES_BY_LBC(const int* lbcId, const int* capacity, int* count, int* ids);
int DB_GET_ELEMS_BY_LBC(const int* lbcId, const int* capacity, int* count, int* ids);
// Label text is an input here and variableId is the only output. The length is passed by value
// directly after its string, not gathered at the end of the argument list; the other string
// arguments in this file follow the same layout.
int DB_GET_LBC_VAR_DEFN(const int* lbcTypeId, const int* category, const int* elementDimensionality, const char* label,
                        int labelLen, int* variableId);
// Capacity comes first here, whereas DB_GET_NODES_BY_LBC and DB_GET_ELEMS_BY_LBC take it second,
// after the key. All of these are const int pointers, so the compiler accepts a swapped order
// without complaint.
int DB_GET_LBC_FOR_GEOMETRY(const int* capacity, const int* entityKind, const int* entityId, int* count, int* ids);
// The trailing id is const, so the caller supplies the identifier of the new type.
// DB_CREATE_LBC_NEW works the other way round and writes its id back. The acCount argument goes
// with the acIds array that follows it.
int DB_CREATE_LBC_TYPE_DEFN(const char* name, int nameLen, const int* lbcClass, const int* lbcForm,
                            const int* globalBcFlag, const int* cidFlag, const int* graphSymbol,
                            const int* scalarOrVector, const int* nullVectorFlag, const int* acCount, const int* acIds,
                            const int* defaultColor, const int* colorboxId, const int* anchorStyle, const int* id);
// Takes the id of a type, while DB_DELETE_LBC below takes the id of a single load/BC. Both are
// plain const int pointers, so only the caller can keep the two kinds of id apart.
int DB_DELETE_LBC_DEFN(const int* lbcTypeId);
int DB_DELETE_LBC(const int* lbcId);
int DB_MODIFY_LBC_NAME(const char* oldName, int oldNameLen, const char* newName, int newNameLen);
int DB_CREATE_APP_REGION_DEFN(const int* lbcTypeId, const char* label, int labelLen);
int DB_CREATE_NODAL_LBC_VAR_DEFN(const int* lbcTypeId, const char* label, int labelLen);
// No id is handed back. The four keys given here, type, category, dimensionality and label, are
// the ones DB_GET_LBC_VAR_DEFN accepts to look up the variableId.
int DB_CREATE_ELEM_LBC_VAR_DEFN(const int* lbcTypeId, const int* category, const int* elementDimensionality,
                                const char* label, int labelLen);
// Opens a retrieval that DB_GET_NEXT_LBC_TYPE_DEFN then steps through. Neither call carries a
// handle, so the position between calls is kept outside the argument lists. The other GET_ALL and
// GET_NEXT pairs follow the same order: the GET_ALL call first, then its own GET_NEXT.
int DB_GET_ALL_LBC_TYPE_DEFNS();
// Has no argument that marks the end of the rows, so a loop has to test the returned status before
// using the outputs. The acIds array has no capacity argument and must have room for the largest
// acCount expected.
int DB_GET_NEXT_LBC_TYPE_DEFN(int* lbcTypeId, char* name, int nameLen, int* lbcClass, int* lbcForm, int* globalBcFlag,
                              int* cidFlag, int* graphSymbol, int* scalarOrVector, int* nullVectorFlag, int* acCount,
                              int* acIds, int* defaultColor, int* colorboxId, int* anchorStyle);
int DB_GET_ALL_LBC_TYPES_FOR_AC();
// Unlike the other GET_NEXT entries, this one takes the key itself: the analysis code is passed on
// each step, while its GET_ALL partner takes nothing. The outputs also leave out acCount and
// acIds.
int DB_GET_NEXT_LBC_TYPE_FOR_AC(const int* analysisCodeId, int* lbcTypeId, char* name, int nameLen, int* lbcClass,
                                int* lbcForm, int* globalBcFlag, int* cidFlag, int* graphSymbol, int* scalarOrVector,
                                int* nullVectorFlag, int* defaultColor, int* colorboxId, int* anchorStyle);
// Fetches one type directly, with name as an input. DB_GET_NEXT_LBC_TYPE_FOR_AC returns the same
// fields but writes name, so the two argument lists are not interchangeable.
int DB_GET_LBC_TYPE_DEFN_BY_AC(const int* analysisCodeId, const char* name, int nameLen, int* lbcTypeId, int* lbcClass,
                               int* lbcForm, int* globalBcFlag, int* cidFlag, int* graphSymbol, int* scalarOrVector,
                               int* nullVectorFlag, int* defaultColor, int* colorboxId, int* anchorStyle);
int DB_GET_ALL_ELEM_LBC_VAR_DEFNS(const int* lbcTypeId, const int* category, const int* elementDimensionality);
// Returns only the id and label. The type, category and dimensionality given to
// DB_GET_ALL_ELEM_LBC_VAR_DEFNS are not echoed, so a caller that needs them must keep them.
int DB_GET_NEXT_ELEM_LBC_VAR_DEFN(int* variableId, char* label, int labelLen);
int DB_GET_ALL_NODE_LBC_VAR_DEFNS(const int* lbcTypeId);
int DB_GET_NEXT_NODE_LBC_VAR_DEFN(int* variableId, char* label, int labelLen);
int DB_GET_ALL_APPL_REG_DEFNS(const int* lbcTypeId);
int DB_GET_NEXT_APPL_REG_DEFN(int* regionId, char* label, int labelLen);
int DB_CREATE_LBC_APP_REGION(const int* lbcId, const int* appRegionId, const int* entityType, const int* entityId,
                             const int* entitySubId);
int DB_CREATE_LBC_SV(const int* lbcId, const int* n, const int* variableIds, const float* values, const int* fieldIds,
                     const int* nullFlags, const float* scaleFactor);
// The four CREATE_FEM entries differ in which arrays they take: DV has both fieldIds and
// nullFlags, SV only nullFlags, DS only fieldIds, and SS neither. Changing a call from one to
// another therefore moves scaleFactor and everything after it.
int DB_CREATE_FEM_DV(const int* lbcId, const int* n, const int* variableIds, const int* entityTypes,
                     const int* entityIds, const int* entitySubIds, const float* values, const int* fieldIds,
                     const int* nullFlags, const float* scaleFactor, const int* nodePositions, const int* appRegionIds);
int DB_CREATE_FEM_SV(const int* lbcId, const int* n, const int* variableIds, const int* entityTypes,
                     const int* entityIds, const int* entitySubIds, const float* values, const int* nullFlags,
                     const float* scaleFactor, const int* nodePositions, const int* appRegionIds);
int DB_CREATE_FEM_DS(const int* lbcId, const int* n, const int* variableIds, const int* entityTypes,
                     const int* entityIds, const int* entitySubIds, const float* values, const int* fieldIds,
                     const float* scaleFactor, const int* nodePositions, const int* appRegionIds);
int DB_CREATE_FEM_SS(const int* lbcId, const int* n, const int* variableIds, const int* entityTypes,
                     const int* entityIds, const int* entitySubIds, const float* values, const float* scaleFactor,
                     const int* nodePositions, const int* appRegionIds);
int DB_GET_ALL_LBC_VAR_DEFNS(const int* lbcTypeId);
// Yields category and dimensionality pairs, not variable ids. Each pair, together with the type
// id, forms the key that DB_GET_ALL_ELEM_LBC_VAR_DEFNS or DB_GET_VALID_LBC_VAR_IDS needs to reach
// the variables.
int DB_GET_NEXT_LBC_VAR_DEFN(int* category, int* elementDimensionality);
int DB_GET_ALL_LBC_NAMES();
int DB_GET_NEXT_LBC_NAME(int* id, char* name, int nameLen, int* lbcTypeId);
// Capacity is read and count is written, so the caller states its array size and learns the number
// separately. All four bulk reads return fieldIds; only DV and DS add dynFieldIds, and only DV and
// SV add flags.
int DB_BULK_GET_LBC_DV(const int* lbcId, const int* capacity, int* count, int* variableIds, float* values,
                       int* fieldIds, int* dynFieldIds, int* flags, float* scaleFactors);
int DB_BULK_GET_LBC_SV(const int* lbcId, const int* capacity, int* count, int* variableIds, float* values,
                       int* fieldIds, int* flags, float* scaleFactors);
int DB_BULK_GET_LBC_DS(const int* lbcId, const int* capacity, int* count, int* variableIds, float* values,
                       int* fieldIds, int* dynFieldIds, float* scaleFactors);
int DB_BULK_GET_LBC_SS(const int* lbcId, const int* capacity, int* count, int* variableIds, float* values,
                       int* fieldIds, float* scaleFactors);
int DB_GET_LBC_DEFN_ID(const char* name, int nameLen, const char* optionName, int optionNameLen, int* lbcTypeId);
int DB_GET_LBC_TYPE_DEFN_BY_ID(const int* lbcTypeId, char* name, int nameLen, int* lbcClass, int* lbcForm,
                               int* globalBcFlag, int* cidFlag, int* graphSymbol, int* scalarOrVector,
                               int* nullVectorFlag, int* acCount, int* acIds, int* defaultColor, int* colorboxId,
                               int* anchorStyle);
// Returns the same fields as DB_GET_LBC_TYPE_DEFN_BY_ID with the key reversed: name is read and
// lbcTypeId is written.
int DB_GET_LBC_TYPE_DEFN(const char* name, int nameLen, int* lbcTypeId, int* lbcClass, int* lbcForm, int* globalBcFlag,
                         int* cidFlag, int* graphSymbol, int* scalarOrVector, int* nullVectorFlag, int* acCount,
                         int* acIds, int* defaultColor, int* colorboxId, int* anchorStyle);
int DB_GET_LBC(const int* id, char* name, int nameLen, int* lbcTypeId, int* category, int* targetElemDim0,
               int* cFrameId, int* dynamicFlag);
// The order differs from DB_GET_LBC: category comes before lbcTypeId, and dynamicFlag before
// cFrameId. DB_GET_NEXT_LBCS_NEW keeps the DB_GET_LBC order and also ends with modAcidFlag before
// equivFlag, so argument lists must not be copied between the three.
int DB_GET_LBC_NEW(const int* id, char* name, int nameLen, int* category, int* lbcTypeId, int* targetElemDim,
                   int* dynamicFlag, int* cFrameId, float* scaleFactor, int* allFem, int* appRegionCouple,
                   int* appRegionOrder, int* equivFlag, int* modAcidFlag);
int DB_GET_ALL_APPL_GEO_REGIONS(const int* lbcId);
int DB_GET_NEXT_APPL_GEO_REGION(int* appRegionId, int* entityType, int* entityId, int* entitySubId);
int DB_GET_ALL_FEM_DV_BY_ID(const int* lbcId);
int DB_GET_NEXT_FEM_DV_BY_ID(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                             int* fieldIds, int* nullFlags, float* scaleFactor, int* nodePosition, int* appRegionId);
int DB_GET_ALL_FEM_DATA_BY_LBC(const int* lbcId);
// Matches DB_GET_NEXT_FEM_DV_BY_ID in position and type, except that the sixth argument receives
// dynFieldIds instead of fieldIds. The compiler cannot tell the two apart.
int DB_GET_NEXT_FEM_DATA_BY_LBC(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                                int* dynFieldIds, int* nullFlags, float* scaleFactor, int* nodePosition,
                                int* appRegionId);
int DB_GET_ALL_FEM_SV_BY_ID(const int* lbcId);
int DB_GET_NEXT_FEM_SV_BY_ID(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                             int* nullFlags, float* scaleFactor, int* nodePosition, int* appRegionId);
int DB_GET_ALL_STATIC_FEM_DATA_BY_LBC(const int* lbcId);
int DB_GET_NEXT_STATIC_FEM_DATA_BY_LBC(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                                       int* nullFlags, float* scaleFactor, int* nodePosition, int* appRegionId);
// Last step of a narrowing lookup: DB_GET_VALID_CAT_BY_TYPE gives categories for a type,
// DB_GET_VALID_ELDIM_BY_TYPE_CAT gives dimensionalities for a category, and this gives the
// variable ids. It alone of the three returns a count.
int DB_GET_VALID_LBC_VAR_IDS(const int* lbcTypeId, const int* category, const int* elementDimensionality, int* count,
                             int* variableIds);
int DB_GET_VALID_ELDIM_BY_TYPE_CAT(const int* lbcTypeId, const int* category, int* dimensionalities);
int DB_GET_VALID_CAT_BY_TYPE(const int* lbcTypeId, int* categories);
int DB_GET_ALL_FEM_DS_BY_ID(const int* lbcId);
int DB_GET_NEXT_FEM_DS_BY_ID(int* variableId, int* entityType, int* entityId, int* entitySubId, float* value,
                             int* fieldId, float* scaleFactor, int* nodePosition, int* appRegionId);
int DB_GET_ALL_FEM_SS_BY_ID(const int* lbcId);
int DB_GET_NEXT_FEM_SS_BY_ID(int* variableId, int* entityType, int* entityId, int* entitySubId, float* value,
                             float* scaleFactor, int* nodePosition, int* appRegionId);
int DB_GET_ALL_LBC_TYPE_NAMES();
int DB_GET_NEXT_LBC_TYPE_NAME(int* lbcTypeId, char* name, int nameLen);
int DB_GET_ALL_LBC_NAMES_BY_TYPE(const int* lbcTypeId);
int DB_GET_NEXT_LBC_NAME_BY_TYPE(int* id, char* name, int nameLen);
// Because of the fixed buffer, a caller passing an 80-character variable still gets at most 32
// characters of name. DB_GET_LBC sizes its temporary from nameLen instead, so it is not held to
// that limit.
int DB_GET_LBC_NAME(const int* id, char* name, int nameLen);
int DB_GET_LBC_ID(const char* name, int nameLen, int* id);
int DB_COUNT_LBC_APPL_REGION_ENTITY(const int* lbcId, int* regionIds, int* counts);
int DB_COUNT_LBC_APP_REGION_ENTRIES(const int* lbcId, const int* appRegionId, int* count);
// Keyed by type id, unlike the region counts above it, which take a load/BC id.
int DB_COUNT_APPL_GEO_REGION(const int* lbcTypeId, int* count);
int DB_COUNT_LBC_FEM_DATA_FOR_ENTITY(const int* lbcId, const int* entityId, int* count);
int DB_GET_LBC_FEM_COUNT(const int* lbcId, int* count);
int DB_COUNT_LBC(int* count);
int DB_COUNT_LBC_TYPES(int* count);
int DB_MARKER_CREATE(const char* name, int nameLen, const int* unused1, const int* unused2, const int* count,
                     const int* entityTypes, const int* entityIds, const float* locations, const float* normals,
                     const int* vectorTypes, const int* anchorStyles, const int* faTypes, const int* entitySubIds,
                     int* markerId);
int DB_GET_MARKER_NAME(const int* markerId, char* name, int nameLen);
int DB_COUNT_MARKER_ENTITIES(const int* markerId, int* count);
// Neither takes a capacity nor returns a count, so DB_COUNT_MARKER_ENTITIES has to be called first
// to size the four arrays. Locations, vector types and anchor styles given to DB_MARKER_CREATE are
// not returned here.
int DB_GET_MARKER_ENTITIES(const int* markerId, int* entityTypes, int* entityIds, float* normals, int* entitySubIds);
int DB_GET_LBC_TYPE_ID(const int* id, int* lbcTypeId);
int DB_CREATE_LBC_NEW(const char* name, int nameLen, const int* category, const int* lbcTypeId,
                      const int* targetElemDim, const int* dynamicFlag, const int* cFrameId, const float* scaleFactor,
                      const int* reserved, const int* appRegionCouple, const int* appRegionOrder, const int* equivFlag,
                      const int* modAcidFlag, int* id);
// Takes the arguments of DB_CREATE_LBC_NEW plus noRetry, but scaleFactor points to a double
// instead of a float. A caller that passes untyped references must supply an 8-byte real here and
// a 4-byte one there.
int DB_LBC_WRITER(const char* name, int nameLen, const int* category, const int* lbcTypeId, const int* targetElemDim,
                  const int* dynamicFlag, const int* cFrameId, const double* scaleFactor, const int* reserved,
                  const int* appRegionCouple, const int* appRegionOrder, const int* equivFlag, const int* modAcidFlag,
                  int* id, const int* noRetry);
int DB_CREATE_LBC_INPUT_DATA(const int* lbcId, const int* variableId, const int* dataType, const int* scalarOrVector,
                             const int* dynamicFlag, const int* evalFlag, const int* integerValue,
                             const char* charValue, int charValueLen, const float* realValues, const int* fieldIds,
                             const int* dynFieldIds, const int* appRegionIds, const int* nodeId);
int DB_CREATE_BULK_LBC_APP_REGION_N(const int* lbcId, const int* appRegionId, const int* count, const int* entityTypes,
                                    const int* entityIds, const int* entitySubIds, const int* unread);
int DB_CREATE_LBC_FEM_DATA(const int* lbcId, const int* n, const int* entityTypes, const int* entityIds,
                           const int* entitySubIds, const int* nodePositions, const int* appRegionIds,
                           const int* rowCounts, const int* variableIds, const int* dataTypes,
                           const int* scalarOrVectors, const int* dynamicFlags, const int* integerValues,
                           const float* realValues, const int* dynFieldIds);
// Adds appRegionSetOrders, appRegionSets and femSets between appRegionIds and rowCounts; the rest
// matches DB_CREATE_LBC_FEM_DATA. In both, n goes with the entity arrays while rowCounts goes with
// the variable rows, so the two groups can differ in length.
int DB_CREATE_LBC_FEM_DATA_2REG(const int* lbcId, const int* n, const int* entityTypes, const int* entityIds,
                                const int* entitySubIds, const int* nodePositions, const int* appRegionIds,
                                const int* appRegionSetOrders, const int* appRegionSets, const int* femSets,
                                const int* rowCounts, const int* variableIds, const int* dataTypes,
                                const int* scalarOrVectors, const int* dynamicFlags, const int* integerValues,
                                const float* realValues, const int* dynFieldIds);
int DB_GET_LBC_INPUT_DATA(const int* lbcId, const int* variableId, int* dataType, int* scalarOrVector, int* dynamicFlag,
                          int* evalFlag, int* integerValue, char* charValue, int charValueLen, float* realValues,
                          int* fieldIds, int* dynFieldIds, int* appRegionIds, int* nodeId);
int DB_GET_ALL_LBC_INPUT_DATA(const int* lbcId);
// Writes variableId, which DB_GET_LBC_INPUT_DATA reads as a key; the remaining outputs come in the
// same order. Integer, character and real values have separate slots, with dataType returned
// beside them.
int DB_GET_NEXT_LBC_INPUT_DATA(int* variableId, int* dataType, int* scalarOrVector, int* dynamicFlag, int* evalFlag,
                               int* integerValue, char* charValue, int charValueLen, float* realValues, int* fieldIds,
                               int* dynFieldIds, int* appRegionIds, int* nodeId);
// Count is an output and no capacity is passed. DB_COUNT_LBC_APP_REGION_ENTRIES takes the same two
// keys and can supply a size for the five arrays beforehand.
int DB_GET_BULK_LBC_APP_REGION(const int* lbcId, const int* appRegionId, int* count, int* entityTypes, int* entityIds,
                               int* entitySubIds, int* sets, int* orders);
int DB_COUNT_LBC_FEM_DATA(const int* lbcId, int* femRegionCount, int* inputRowCount);
int DB_GET_ALL_LBCS_NEW();
int DB_GET_NEXT_LBCS_NEW(int* id, char* name, int nameLen, int* lbcTypeId, int* category, int* targetElemDim,
                         int* cFrameId, int* dynamicFlag, float* scaleFactor, int* allFem, int* appRegionCouple,
                         int* appRegionOrder, int* modAcidFlag, int* equivFlag);
// Two array sizes matter, one for regions and one for data rows, and DB_COUNT_LBC_FEM_DATA returns
// a count for each. Compared with DB_CREATE_LBC_FEM_DATA, fieldIds and nodeIds are added ahead of
// dynFieldIds.
int DB_GET_LBC_FEM_DATA(const int* lbcId, int* regionCount, int* entityTypes, int* entityIds, int* entitySubIds,
                        int* nodePositions, int* appRegionIds, int* dataCounts, int* variableIds, int* dataTypes,
                        int* scalarOrVectors, int* dynamicFlags, int* integerValues, float* realValues, int* fieldIds,
                        int* nodeIds, int* dynFieldIds);
int DB_GET_APP_REG_COUPLE(const int* id, int* appRegionCouple, int* appRegionOrder);
// Writes four strings, each with its own length by value right behind it. The lengths are
// independent, so every buffer must match the length given for it. DB_GET_LBC_DEFN_ID goes the
// other way, from name and option name to the type id.
int DB_GET_LBC_DEFN(const int* lbcTypeId, char* name, int nameLen, char* optionName, int optionNameLen, int* lbcClass,
                    int* lbcForm, int* globalBcFlag, int* cidFlag, int* scalarOrVector, int* nullVectorFlag,
                    int* defaultColor, int* colorboxId, int* numAppRegions, int* noDataFlag, char* inputDataForm,
                    int inputDataFormLen, char* appRegionForm, int appRegionFormLen, int* targetElemDisplay,
                    int* dynamicDataStdForm, int* acidMod, int* equivFlag);
int DB_GET_LBC_SELECT_DATATYPE(const int* lbcTypeId, const int* category, const int* elementDimensionality,
                               const int* appRegionId, char* geoSelectDatatype, int geoSelectDatatypeLen,
                               char* femSelectDatatype, int femSelectDatatypeLen);
int DB_NO_OP_BY_ID(const int* id);
