// Possible-option queries over the selected element types, each answered
// from a cache of its option kind while its arguments stay the same. Every
// query takes its filters, then a count out and a list out (either may be
// null); a list out needs room for as many values as the collected kind's
// catalogue table has rows. An analysis code of 0 empties the kind's cache,
// returns 0 and leaves the outs alone. The caches do not notice database
// changes; the session empties them at close and undo.
#pragma once

// Empties every cache; returns 0.
int DbClearSelectedEtypeCache();

// e, t, c: element type id, analysis type id, analysis code id.
int DbBulkGetPossibleGeoOpts(int e, int t, int c, int condenseOption, int formulationOption, int laminateOption,
                             int dofSet, int materialLinearity, int materialDirectionality, int* count, int* list);
int DbBulkGetPossibleGeoOpts1(int e, int t, int c, int* count, int* list);
int DbBulkGetPossibleCondOpts(int e, int t, int c, int geometricOption, int formulationOption, int laminateOption,
                              int dofSet, int materialLinearity, int materialDirectionality, int* count, int* list);
int DbBulkGetPossibleCondOpts1(int e, int t, int c, int* count, int* list);
int DbBulkGetPossibleCondOpts2(int e, int t, int c, int geometricOption, int* count, int* list);
int DbBulkGetPossibleLamOpts(int e, int t, int c, int geometricOption, int formulationOption, int condenseOption,
                             int dofSet, int materialLinearity, int materialDirectionality, int* count, int* list);
int DbBulkGetPossibleLamOpts1(int e, int t, int c, int* count, int* list);
int DbBulkGetPossibleLamOpts2(int e, int t, int c, int geometricOption, int condenseOption, int* count, int* list);
int DbBulkGetPossibleFormOpts(int e, int t, int c, int geometricOption, int condenseOption, int laminateOption,
                              int dofSet, int materialLinearity, int materialDirectionality, int* count, int* list);
int DbBulkGetPossibleFormOpts1(int e, int t, int c, int* count, int* list);
int DbBulkGetPossibleFormOpts2(int e, int t, int c, int geometricOption, int condenseOption, int laminateOption,
                               int* count, int* list);
int DbBulkGetPossibleDofSets(int e, int t, int c, int condenseOption, int geometricOption, int formulationOption,
                             int laminateOption, int materialLinearity, int materialDirectionality, int* count,
                             int* list);
int DbBulkGetPossibleDofSets1(int e, int t, int c, int* count, int* list);
int DbBulkGetPossibleDofSets2(int e, int t, int c, int condenseOption, int geometricOption, int formulationOption,
                              int laminateOption, int* count, int* list);
int DbBulkGetPossibleMatlDirs(int e, int t, int c, int geometricOption, int formulationOption, int laminateOption,
                              int dofSet, int condenseOption, int materialLinearity, int* count, int* list);
int DbBulkGetPossibleMatlLins(int e, int t, int c, int geometricOption, int formulationOption, int laminateOption,
                              int dofSet, int condenseOption, int materialDirectionality, int* count, int* list);
int DbBulkGetSelectedEtops(int e, int t, int c, int geometricOption, int formulationOption, int laminateOption,
                           int dofSet, int materialLinearity, int materialDirectionality, int condenseOption,
                           int* count, int* list);
int DbBulkGetSelectedEtopsMat(int e, int t, int c, int geometricOption, int formulationOption, int laminateOption,
                              int dofSet, int condenseOption, int* count, int* list);
int DbBulkGetPossibleEtops(int e, int t, int c, int* count, int* list);

// Distinct element topologies of the rows of an analysis code and type.
int DbCountEtopForACode(int analysisCodeId, int analysisTypeId, int* count);
// The same topologies, ascending, at most expectedCount of them; 13000112
// when there is none, 13000072 when their number is not expectedCount.
int DbGetEtopForACode(int analysisCodeId, int analysisTypeId, int expectedCount, int* list);
// Element topologies that fit the options of a property region (its own
// cache); 13000112 when none fits. An unknown region returns the lookup's
// SQL code (100). Region id 0 empties the cache and returns 0.
int DbBulkFindEtopForRegion(int regionId, int* count, int* list);
// Configuration codes of the first matching row; 13000128 when none. The
// list receives at most one value.
int DbGetElemConfigNtl(int analysisTypeId, int analysisCodeId, int geometricOption, int condenseOption,
                       int formulationOption, int laminateOption, int elementTopology, int dofSet,
                       int materialLinearity, int materialDirectionality, int* list);
