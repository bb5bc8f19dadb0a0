// Result histories: the values of one result (primary, secondary and layer
// ids fixed) over several result cases, step by step, with the steps at
// which each entity reaches its extremes. Values come in one block per step,
// in step order; the extraction of each step is that of one result case.
#pragma once

// The first step of the minimum and of the maximum of each entity and
// component over the steps (1-based; ties keep the earlier step). values
// holds steps x entities rows of stride floats; the outputs entities x
// components entries.
void ResUtlHistoryExtremes(int entities, int components, int stride, int steps, const float* values, int* minimumSteps,
                           int* maximumSteps);
// Per element and component the (step, point) pair of the minimum and of
// the maximum over all steps and all points of the element (1-based,
// starting with step 1, point 1). values: steps blocks of the elements'
// points (totalPoints rows of stride floats each); outputs (elements, 2,
// components): entry [e][0][c] the step, [e][1][c] the point.
void ResUtlElemHistoryExtremes(int elements, int components, int stride, int steps, int totalPoints,
                               const int* pointsPerElement, const float* values, int* minimum, int* maximum);

// Nodal history: values (steps x count x stride), has-data flags of the
// first step, and per node and component (count x components of the
// result) the steps of the minimum and maximum.
int ResUtlCExtractNodalHistory2(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                                int count, const int* nodeIds, const char* derivation, const char* coordinate,
                                const char* avgMethod, const char* avgDomain, const char* extrapolation,
                                const char* complexForm, const float* angle, int stride, int* dataType, int* hasData,
                                float* values, int* minimumSteps, int* maximumSteps);
// As above in the frame of an id (-99 as is).
int ResUtlCExtractNodalHistory(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                               int count, const int* nodeIds, const char* derivation, int frameId, int stride,
                               int* dataType, int* hasData, float* values, int* minimumSteps, int* maximumSteps);
// Element history: values (steps x count x maxPoints x stride); the extreme
// arrays (12 entries, as for one result case) of the last step.
int ResUtlCExtractElemHistory2(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                               int count, const int* elemIds, const char* derivation, const char* location,
                               const char* coordinate, const char* avgMethod, const char* avgDomain,
                               const char* extrapolation, const char* complexForm, const float* angle, int maxPoints,
                               int stride, int* dataType, int* locationCode, int* pointsPerElement, float* values,
                               int* minimum, int* maximum);
int ResUtlCExtractElemHistory(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                              int count, const int* elemIds, const char* derivation, const char* location, int frameId,
                              int maxPoints, int stride, int* dataType, int* locationCode, int* pointsPerElement,
                              float* values, int* minimum, int* maximum);
