// Lookups over the selected element types and the option catalogues: the
// first selected element type of a topology and configuration, the walks over
// the catalogue names, the catalogue counts, and element types by the
// dimensionality of their topologies.
#pragma once

// Outs keep their values when nothing matches (status 0).
int DbFGetSelectedEtypeWc(int analysisTypeId, int analysisCodeId, int config, int elementTopology, int* elementTypeId,
                          int* geometricOption, int* condenseOption, int* formulationOption, int* laminateOption,
                          int* dofSet);

// Catalogue walks in ascending code (dof sets: id). Start: 0. Next: 0 with
// the name (32-byte buffer) and code, 13000117 at the end, 13000085 when no
// walk is started.
int DbGetAllGeoOptCodeNames();
int DbGetNextGeoOptCodeNames(char* name, int* code);
int DbGetAllCondOptCodeNames();
int DbGetNextCondOptCodeNames(char* name, int* code);
int DbGetAllFormOptCodeNames();
int DbGetNextFormOptCodeNames(char* name, int* code);
int DbGetAllLamOptCodeNames();
int DbGetNextLamOptCodeNames(char* name, int* code);
int DbGetAllDofSetNames();
int DbGetNextDofSetNames(char* name, int* id);
// Rows of the geometric, condense, laminate, formulation option, dof set and
// element topology catalogues.
int DbFCountOpt(int* geometric, int* condense, int* laminate, int* formulation, int* dofSets, int* topologies);

// counts[i]: element types of the code and type with a topology of
// dimensionality i. Analysis code 0 resets the cached state. 13000090 or
// 13000091 for a missing code or type.
int DbFCountEtype(int analysisCodeId, int analysisTypeId, int counts[4]);
// Starts the walk over the element types of one dimensionality (0 to 3;
// 13000261 otherwise).
int DbGetAllElemDefn(int analysisCodeId, int analysisTypeId, int dimensionality);
// 13000117 at the end. `name` must hold the whole element type name.
int DbGetNextElemDefn(int* elementTypeId, char* name);
