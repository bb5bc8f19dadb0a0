// Result histories: the values of one result (primary, secondary and layer
// ids fixed) over several result cases, step by step, with the steps at
// which each entity reaches its extremes. Values come in one block per step,
// in step order; the extraction of each step is that of one result case.
#pragma once

struct SmValue;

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
// As above with targets: with the averaging domain Target each step is
// averaged over the elements of the nodes cut to the group targets, as
// ResUtlCExtractNodalResults3 does.
int ResUtlCExtractNodalHistory3(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                                int count, const int* nodeIds, const char* derivation, const char* coordinate,
                                const char* avgMethod, const char* avgDomain, const char* extrapolation,
                                const char* complexForm, const float* angle, int stride, int targetCount,
                                const char* const* targetNames, int* dataType, int* hasData, float* values,
                                int* minimumSteps, int* maximumSteps);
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

// Script forms. Nodal: the nodes of a pick list over the steps; the data
// type and node count of the first step, new script arrays of the node ids
// (1 .. count), the values (steps, nodes[, components]) and the steps of
// each node's minimum and maximum (nodes[, components]). 4500004 for a list
// without nodes, 4500017 for no steps, 4500003 when an array cannot be
// made; the first failing step stops the history with its status.
int ResUtlExtractNodalHist(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                           const char* list, const char* derivation, const char* coordinate, const char* avgMethod,
                           const char* avgDomain, const char* extrapolation, const char* complexForm, float angle,
                           int* dataType, int* count, SmValue* nodeIds, SmValue* values, SmValue* minimumSteps,
                           SmValue* maximumSteps);
// The same with targets read as ResUtlCExtractNodalResults3 does; the
// node and element lists are made once for all steps.
int ResUtlExtractNodalHistTargets(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                                  const char* list, const char* derivation, const char* coordinate,
                                  const char* avgMethod, const char* avgDomain, const char* extrapolation,
                                  const char* complexForm, float angle, int targetCount, const char* const* targetNames,
                                  int* dataType, int* count, SmValue* nodeIds, SmValue* values, SmValue* minimumSteps,
                                  SmValue* maximumSteps);
// Element: the elements of a pick list at a location letter over the
// steps; data type, location code and count of the first step, new script
// arrays of the element ids and points per element (1 .. count, the points
// of the first step), the values (steps, points[, components]) in the
// points of the first step (a later step's extra points are dropped, its
// missing ones stay zero) and the (step, point) pairs of each element's
// extremes (elements, 2[, components]). 4500008 for a bad letter, 4500005
// for a list without elements, an unknown element or a first step without
// points.
int ResUtlExtractElemHist(int steps, const int* loadCaseIds, const int* resultCaseIds, const int common[3],
                          const char* list, const char* derivation, const char* location, const char* coordinate,
                          const char* avgMethod, const char* avgDomain, const char* extrapolation,
                          const char* complexForm, float angle, int* dataType, int* locationCode, int* count,
                          SmValue* elemIds, SmValue* pointsPerElement, SmValue* values, SmValue* minimum,
                          SmValue* maximum);
