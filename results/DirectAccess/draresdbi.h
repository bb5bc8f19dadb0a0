// The results database interface: by-reference routines that make the
// records results are stored under (load cases, global variables, element
// positions, section positions, layers and result types). Every argument is
// by reference; a text is a blank-filled field followed by its length.
#pragma once

// Finds the load case of the name (upper-cased and left-justified), or
// creates it with the type, description, dynamic load-case name and map
// variable; an existing load case takes the description when it differs.
// `source` names the program the results come from. *id receives the load
// case; 0 or the database's status.
int DBI_RES_CREATE_LOAD_CASE(const char* name, int nameLen, const char* description, int descriptionLen,
                             const int* type, const char* dynamicName, int dynamicLen, const float* mapVariable,
                             const char* source, int sourceLen, int* id);
// *count variables of the result case: labels (80-character fields of the
// text), numerical forms, coordinate system types and frames given once for
// all, the creator's name, six values per variable and the new ids.
int DBI_RES_CREATE_GLOBAL_VARIABLES(const int* count, const int* resultCaseId, const char* labels, int labelsLen,
                                    const int* numericalForm, const int* coordSysType, const int* cid,
                                    const char* createdBy, int createdByLen, const float* values, int* ids);
// *count element positions of one coordinate type, four coordinates each.
int DBI_RES_CREATE_ELEM_POSITIONS(const int* count, const int* coordinateType, const float* coordinates, int* ids);
// *count section positions of one coordinate type: labels in 80-character
// fields of the text, two coordinates each.
int DBI_RES_CREATE_SECT_POS(const int* count, const char* labels, int labelsLen, const int* coordinateType,
                            const float* coordinates, int* ids);
// *count layers of one section position, numbered from *layerNumber on.
int DBI_RES_CREATE_LAYERS(const int* count, const int* sectionPositionId, const int* layerNumber, int* ids);
// *count result types (found when their names exist): primary and
// secondary names in 80-character fields of the texts, one data type and
// numerical form for all, the creator's name and unit type.
int DBI_RES_CREATE_RES_TYPES(const int* count, const char* primary, int primaryLen, const char* secondary,
                             int secondaryLen, const int* dataType, const int* numericalForm, const char* createdBy,
                             int createdByLen, const int* unitType, int* ids);
