// Selected element types: the element-property catalogue entries of each
// analysis code, analysis type and element type, with the option codes,
// topologies and configurations that go together. Each of the nine arrays of
// a row is kept ascending (signed 16-bit) without repeated values.
#pragma once

class AggregateHandle;

// Attribute numbers of the selection query (arguments 4 to 12 and 13).
enum : int {
  SE_GEOMETRIC_OPTIONS = 4,
  SE_CONDENSE_OPTIONS = 5,
  SE_LAMINATE_OPTIONS = 6,
  SE_FORMULATION_OPTIONS = 7,
  SE_DOF_SETS = 8,
  SE_ELEMENT_TOPOLOGIES = 9,
  SE_MATERIAL_DIRECTIONALITIES = 10,
  SE_MATERIAL_LINEARITIES = 11,
  SE_CONFIGS = 12
};

// Helpers on one 16-bit array attribute of one row.
bool DbShortArrayContains(const AggregateHandle& array, int value);
int DbShortArrayInsert(int value, AggregateHandle& array);
bool DbShortArraysDiffer(const AggregateHandle& a, const AggregateHandle& b);
int DbShortArrayMerge(AggregateHandle& target, const AggregateHandle& source);

// Selects the rows matching the filters (ids > 0, option codes != 0) and
// collects the distinct values of attribute `collect` (4 to 12), ascending;
// the scan ends after a row that leaves exactly stopCount values. count and
// list may be null.
int DbQuerySelectedEtypes(int analysisCodeId, int analysisTypeId, int elementTypeId, int geometricOption,
                          int condenseOption, int laminateOption, int formulationOption, int dofSet,
                          int elementTopology, int materialDirectionality, int materialLinearity, int config,
                          int collect, int stopCount, int* count, int* list);
// The same with room for at most `capacity` values in list (below 0: no
// bound); count then gives the number written.
int DbQuerySelectedEtypesN(int analysisCodeId, int analysisTypeId, int elementTypeId, int geometricOption,
                           int condenseOption, int laminateOption, int formulationOption, int dofSet,
                           int elementTopology, int materialDirectionality, int materialLinearity, int config,
                           int collect, int stopCount, int capacity, int* count, int* list);

// Creates a row from nine lists (geometric, condense, laminate, formulation
// options, dof sets, topologies, directionalities, linearities, configs) and
// folds rows of the same key that differ from it in at most one array.
int DbCreateSelectedEtypeLists(int analysisCodeId, int analysisTypeId, int elementTypeId, const int* geometricOptions,
                               int nGeometric, const int* condenseOptions, int nCondense, const int* laminateOptions,
                               int nLaminate, const int* formulationOptions, int nFormulation, const int* dofSets,
                               int nDofSets, const int* elementTopologies, int nTopologies,
                               const int* materialDirectionalities, int nDirectionalities,
                               const int* materialLinearities, int nLinearities, const int* configs, int nConfigs);
int DbCreateSelectedEtype(int analysisTypeId, int analysisCodeId, int geometricOption, int condenseOption,
                          int formulationOption, int laminateOption, int elementTopology, int dofSet,
                          int materialLinearity, int materialDirectionality, int elementTypeId);
int DbCreateSelectedEtypeWc(int analysisTypeId, int analysisCodeId, int geometricOption, int condenseOption,
                            int formulationOption, int laminateOption, int elementTopology, int dofSet,
                            int materialLinearity, int materialDirectionality, int elementTypeId, int config);

// Prints every row to standard output.
void DbDumpSelectedElementType();
