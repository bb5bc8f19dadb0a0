// Extraction of the values of one stored result for the results utilities:
// the current result kept between requests, the derivation short names, the
// request record of a location, derivation, coordinate and averaging
// choices, entity positions, and the nodal and element extraction with the
// positions of the extreme values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "results/DataRegister/drop.h"
#include "results/util/resdbquery.h"

class DrDataObject;
class FEMEntityList;
struct SmValue;
struct ResUtlIdList;

constexpr int RESUTL_STS_ARRAY_TOO_SMALL = 4500001;
constexpr int RESUTL_STS_NO_MEMORY = 4500003;
constexpr int RESUTL_STS_NO_NODES = 4500004;
constexpr int RESUTL_STS_NO_ELEMENTS = 4500005;
constexpr int RESUTL_STS_BAD_ELEM_LOCATION = 4500008;
constexpr int RESUTL_STS_NO_FRAME = 4500015;
constexpr int RESUTL_STS_BAD_ENTITY_KIND = 4500016;
constexpr int RESUTL_STS_REQUEST_MISFIT = 4500017;
constexpr int RESUTL_STS_NO_LIST = 4500022;

// The derivation code of a name: the short names ("vonm", "xx", "mag", ...,
// and the empty name) compared in lower case without trailing blanks, any
// other name through the full derivation table, which sets *status.
int ResUtlGetDeriveCode(const char* name, int* status);

// The coerce record of a request. Empty or absent averaging method, domain
// and extrapolation take their defaults (method AverageDerive for Nodal and
// 4 otherwise; domain Element for method 4, else All; extrapolation
// ShapeFunc); the coordinate text is parsed only for derivations that need a
// coordinate system (else Default for method AverageDerive, AsIs otherwise).
// The first failing parse's status is returned.
int ResUtlBuildRequestOp(const char* location, const char* derivation, const char* coordinate, const char* avgMethod,
                         const char* avgDomain, const char* extrapolation, DrOpCoerce* record);

// Positions in the model entity index of node (kind 1) or element (kind 2)
// ids, -1 for an unknown id; 4500016 for another kind.
int ResUtlEntityPositions(int kind, int count, const int* ids, int* positions);

// Values of the entities at the positions into count rows of
// componentsPerValue floats (rows without values stay zero), and per
// component (at most 6) the 1-based request positions of the smallest and
// largest values (ties keep the earlier position).
void ResUtlExtractNodalValues(DrDataObject* object, int count, const int* positions, int componentsPerValue,
                              float* values, int* minPositions, int* maxPositions);
// Values per element point. fixedBlock: every element owns maxPoints x
// valuesPerPoint floats (zero-filled, longer elements cut); else the values
// are packed. Extreme arrays of 12: element positions in entries 1 to 6,
// their 1-based points in entries 7 to 12.
void ResUtlExtractElemValues(DrDataObject* object, int count, const int* positions, int maxPoints, int valuesPerPoint,
                             float* values, int* pointsPerElement, int* minPositions, int* maxPositions,
                             int fixedBlock);
// The points of the requested elements that have patterns.
int ResUtlCountElemPositions(DrDataObject* object, int count, const int* positions);

// ---- the current result ------------------------------------------------------------------

// "primary, secondary" of the stored result type of the id (each label
// without trailing blanks, at most 79 characters); empty when it cannot be
// read.
std::string ResUtlResultTypeName(int resultTypeId);
// Whether the current result is the one of the ids, complex form, angle and
// entity lists (equal lists, or none for both).
int ResUtlResultCacheMatches(const int ids[5], const char* form, float angle, const FEMEntityList* nodes = nullptr,
                             const FEMEntityList* elements = nullptr);
// The current result for a request, built (and kept) when the key differs.
DrDataObject* ResUtlGetResult(const int ids[5], const FEMEntityList* nodes, const FEMEntityList* elements,
                              const char* form, float angle, int* status);
// The current result of the ids read as real values (no lists, form
// "Real", angle 0); release it with ResUtlReleaseResult.
DrDataObject* ResUtlGetRealResult(const int ids[5], int* status);
// Releases the current result; 0.
int ResUtlClearResult();
int ResUtlCClearResult();
// Deletes an object that is not the current result.
void ResUtlReleaseResult(DrDataObject* object);
// The request record applied to the object (a new object when the object is
// shared); on failure the object is released and null returned.
DrDataObject* ResUtlApplyNodalRequest(DrDataObject* object, const DrOpCoerce& record, int* status);
// The element form: with the averaging domain Target the object (one of
// the request's own when the given one is shared) gets a new list of the
// elements at the positions as its target list first.
DrDataObject* ResUtlApplyElemRequest(DrDataObject* object, int count, const int* positions, const DrOpCoerce& record,
                                     int* status);
// The list (taken over) set as the target list of the object, or of a copy
// of the request's own when the object is shared (the current result keeps
// its lists); the object is released then. Null and 4500003 when no copy
// can be made.
DrDataObject* ResUtlSetTargetList(DrDataObject* object, FEMEntityList* list, int* status);
// The values per entity that the named derivation gives for the object's
// components; 0 for an unknown name or a derivation the object refuses.
int ResUtlDeriveComponentCount(const DrDataObject* object, const char* name);
// The named complex form applied: an object without conjugate values takes
// only "Real" (4600605 for any other form).
DrDataObject* ResUtlApplyComplexForm(DrDataObject* object, const char* form, float angle, int* status);

// A new script array of the bounds (lower, upper pairs) in the cell; false when none is made.
bool ResUtlScriptArray(SmValue* cell, int dims, const int* bounds);
// The ids of a pick list of nodes (kind 1) or elements (kind 2), ids owned
// by the list (free it with ResUtlIdListFree also on failure), and their
// index positions (-1 for unknown nodes). 4500004 / 4500005 for a list
// without such ids; 4500005 for an element that is not in the model; the
// list processor's status.
int ResUtlParseEntities(int kind, const char* list, ResUtlIdList* entities, std::vector<int>* positions);
// The node and element lists of a nodal Target request: the nodes, and the
// elements of the nodes cut to the elements of the groups that the group
// targets ("GR" texts: the group name after their first three characters)
// name when one was added and the list is not empty. Statuses of the target
// types and the group lookups; 4500022 when a list cannot be made.
int ResUtlNodalTargetLists(int count, const int* nodeIds, int targetCount, const char* const* targetNames,
                           std::unique_ptr<FEMEntityList>* nodes, std::unique_ptr<FEMEntityList>* elements);
// The current result for the lists with the request record and the
// complex form applied; null (and the status) on failure with nothing left
// to release.
DrDataObject* ResUtlRequestResult(const int ids[5], const FEMEntityList* nodes, const FEMEntityList* elements,
                                  const DrOpCoerce& record, const char* complexForm, float angle, int* status);
// The element form over the elements at the positions: a Target request is
// built for the list of those elements (node and element list alike) and
// averages over them; any other request reads the whole result.
DrDataObject* ResUtlElemRequestResult(const int ids[5], int count, const int* positions, const DrOpCoerce& record,
                                      const char* complexForm, float angle, int* status);

// ---- plain-function forms over caller arrays ---------------------------------------------

// Nodal values of count node ids in rows of stride floats, with a has-data
// flag per node (1 when the node has values) and the extreme positions of
// 6 entries. 4500004 for no nodes, 4500001 when the stride is below the
// result's component count; statuses of the request and the register are
// passed on.
int ResUtlCExtractNodalResults2(const int ids[5], int count, const int* nodeIds, const char* derivation,
                                const char* coordinate, const char* avgMethod, const char* avgDomain,
                                const char* extrapolation, const char* complexForm, const float* angle, int stride,
                                int* dataType, int* hasData, float* values, int* minPositions, int* maxPositions);
// As above with targets: when the averaging domain is Target, the request
// goes with a node list of the nodes and an element list of the elements of
// those nodes, cut to the elements of the groups that the group targets
// ("GR" texts: the group name after their first three characters) name when
// one was added and the list is not empty. Statuses of the target types and
// the group lookups stop the request; 4500022 when a list cannot be made.
int ResUtlCExtractNodalResults3(const int ids[5], int count, const int* nodeIds, const char* derivation,
                                const char* coordinate, const char* avgMethod, const char* avgDomain,
                                const char* extrapolation, const char* complexForm, const float* angle, int stride,
                                int targetCount, const char* const* targetNames, int* dataType, int* hasData,
                                float* values, int* minPositions, int* maxPositions);
// As above in the frame of an id (-99 as is, 0 global; 4500015 for a
// missing frame) with the default averaging and the real values.
int ResUtlCExtractNodalResults(const int ids[5], int count, const int* nodeIds, const char* derivation, int frameId,
                               int stride, int* dataType, int* hasData, float* values, int* minPositions,
                               int* maxPositions);
// Element values at a location letter ("A" or "" element, "C" centroid, "N"
// element nodes; 4500008 for others) in a block of maxPoints x stride floats
// per element, with the points per element, the results-table location code
// and extreme arrays of 12. 4500005 for no elements or an element that is
// not in the model; 4500001 when the stride is below the component count.
int ResUtlCExtractElemResults2(const int ids[5], int count, const int* elemIds, const char* derivation,
                               const char* location, const char* coordinate, const char* avgMethod,
                               const char* avgDomain, const char* extrapolation, const char* complexForm,
                               const float* angle, int maxPoints, int stride, int* dataType, int* locationCode,
                               int* pointsPerElement, float* values, int* minPositions, int* maxPositions);
int ResUtlCExtractElemResults(const int ids[5], int count, const int* elemIds, const char* derivation,
                              const char* location, int frameId, int maxPoints, int stride, int* dataType,
                              int* locationCode, int* pointsPerElement, float* values, int* minPositions,
                              int* maxPositions);
// The coordinate-system code of each entity's values in the real current
// result: the frame id for a frame, -1 IJK, -2 material, -3 bisector, 0 for
// global, other systems, entities without values and a kind that is not the
// result's. 4500016 for a kind other than 1 (nodes) or 2 (elements), 4500004
// / 4500005 for no entities.
int ResUtlCGetResultsCids(const int ids[5], int kind, int count, const int* entityIds, int* codes);
// The element position ids of each element's values in the real current
// result, one row of rowWidth per element (zero-filled, 0 positions for an
// element without values). 4500005 for no elements or an element not in
// the model, 4500017 for a nodal result, 4500001 for a row too short.
int ResUtlCExtractElemPosIds(const int ids[5], int count, int rowWidth, const int* elemIds, int* positionsPerElement,
                             int* positionIds);
// The description of the real current result: its three labels into three
// 80-character fields of titles, the number of value sets (nodes, or element
// points over all elements), data type + 1, entity kind (1 nodal, 2
// element-based), the results-table location code, whether any values are
// in a system other than global, and per component the positions (in the
// order of the result's entities) of the minimum and maximum with, for
// element-based results, their points in entries 7 to 12.
int ResUtlCGetResultInfo(const int ids[5], char* titles, int* valueSets, int* dataType, int* entityKind,
                         int* locationCode, int* localSystems, int* minPositions, int* maxPositions);
// The same with the three titles into three buffers of titleLength
// characters each (zero-filled, cut to the length; a null buffer is
// skipped).
int ResUtlGetResultInfo(const int ids[5], char* const titles[3], int titleLength, int* valueSets, int* dataType,
                        int* entityKind, int* locationCode, int* localSystems, int* minPositions, int* maxPositions);

// The location of an element position or node: with mode 1 the four
// parametric values of element position `position` (> 0) or of node
// -position (0-based) of the element's layout; with mode 0 the point's
// coordinates (the node's, or the element's shape functions at the
// position's parametric values over its node coordinates) and a fourth
// value 0; any other mode writes nothing. 4500005 for an element not in the
// model (asked unless mode is non-zero and position > 0), 4500008 (the four
// values zeroed) for a position that does not exist or a node outside the
// layout.
int ResUtlGetElemPosLoc(int elemId, int mode, int position, float location[4]);
int ResUtlCGetElemPosLoc(int elemId, int mode, int position, float location[4]);

// The entities of the real current result as pick-list text: one record per
// entity of its list (class 4, kind 1 for a node list and 2 for any other,
// the id) written by the list processor's pick-list text service. 4500009 for an empty list; the
// status of getting the result or of the list processor.
int ResUtlGetResultEntities(const int ids[5], std::string* text);

// ---- script forms ---------------------------------------------------------------------------

// Nodal values of the nodes of a pick list for a script: the data type (1
// scalar, 2 vector, 3 tensor), the node count, a new real array of the
// values (1 .. count, and 1 .. components when there are several) and a new
// integer array of the node ids (1 .. count), with the extreme positions of
// 6 entries. 4500004 for a list without nodes, 4500003 when an array cannot
// be made; the target form reads its targets as ResUtlCExtractNodalResults3
// does.
int ResUtlExtractNodal(const int ids[5], const char* list, const char* derivation, const char* coordinate,
                       const char* avgMethod, const char* avgDomain, const char* extrapolation, const char* complexForm,
                       float angle, int* dataType, int* count, SmValue* nodeIds, SmValue* values, int* minPositions,
                       int* maxPositions);
int ResUtlExtractNodalTargets(const int ids[5], const char* list, const char* derivation, const char* coordinate,
                              const char* avgMethod, const char* avgDomain, const char* extrapolation,
                              const char* complexForm, float angle, int targetCount, const char* const* targetNames,
                              int* dataType, int* count, SmValue* nodeIds, SmValue* values, int* minPositions,
                              int* maxPositions);
// Element values of the elements of a pick list at a location letter: the
// data type, the results-table location code, the element count, new
// script arrays of the element ids and points per element (1 .. count) and
// of the values packed over the elements' points (1 .. points, and 1 ..
// components when there are several), with extreme arrays of 12. 4500008
// for a bad letter, 4500005 for a list without elements, an element not in
// the model or no element values; 4500003 when an array cannot be made.
// With the averaging domain Target the values are averaged over the listed
// elements only.
int ResUtlExtractElem(const int ids[5], const char* list, const char* derivation, const char* location,
                      const char* coordinate, const char* avgMethod, const char* avgDomain, const char* extrapolation,
                      const char* complexForm, float angle, int* dataType, int* locationCode, int* count,
                      SmValue* elemIds, SmValue* pointsPerElement, SmValue* values, int* minPositions,
                      int* maxPositions);
// The same into three new arrays (tag 14) that the caller frees, made
// through the scratch script arrays "ids_ptr", "nres_ptr" and "res_ptr";
// the three are null on any failure.
int ResUtlExtractElemToArrays(const int ids[5], const char* list, const char* derivation, const char* location,
                              const char* coordinate, const char* avgMethod, const char* avgDomain,
                              const char* extrapolation, const char* complexForm, float angle, int* dataType,
                              int* locationCode, int* count, int** elemIds, int** pointsPerElement, float** values,
                              int* minPositions, int* maxPositions);
// The element ids of a pick list, the number of value positions of each in
// the real current result and their element position ids appended in
// order (an array with room for the result's value sets, zero past the
// last). 4500005 as for element values, 4500017 for a nodal result.
int ResUtlExtractElemPosIds(const int ids[5], const char* list, int* count, SmValue* elemIds,
                            SmValue* positionsPerElement, SmValue* positionIds);
// ResUtlCGetResultsCids into a new script array of the count.
int ResUtlGetResultsCids(const int ids[5], int kind, int count, const int* entityIds, SmValue* codes);
// The data type of the result (load case, result case, primary and
// secondary ids).
int ResUtlCGetResultType(const int ids[4], int* dataType);
