// The element types that an analysis code and analysis type offer, and their
// summary of four element counts (one AnalysisElements row per pair).
#pragma once

// Appends the element types (names are not read); stops at a missing type
// with an alert. A missing code or type creates nothing (13000006).
int DbFCreateAnalysisElements(int analysisCodeId, int analysisTypeId, int n, const int* elementTypeIds,
                              char** elementTypeNames);
// Empties every slot that refers to one of the types; the list keeps its length.
int DbFDeleteAnalysisElements(int analysisCodeId, int analysisTypeId, int n, const int* elementTypeIds);
// At most `capacity` non-null types in list order; ids and names may be null
// (names: caller buffers). 13000006 when there is none.
int DbGetAnalysisElements(int analysisCodeId, int analysisTypeId, int capacity, int* count, int* elementTypeIds,
                          char** elementTypeNames);
int DbFGetAnalysisElements(int analysisCodeId, int analysisTypeId, int capacity, int* count, int* elementTypeIds);
int DbFCreateAnlElmSummary(int analysisCodeId, int analysisTypeId, const int counts[4]);
// 13000006 for no summary (or a cleared one); counts untouched then.
int DbFGetAnlElmSummary(int analysisCodeId, int analysisTypeId, int counts[4]);
int DbFDeleteAnlElmSummary(int analysisCodeId, int analysisTypeId);
