// Evaluation of one field at a list of points: the definition read, the
// variables placed within each point, and the dispatch by definition kind.
#pragma once

class cAppField;

constexpr int FLD_STS_BAD_DEFINITION = 30001402;  // definition type that cannot be evaluated here
constexpr int FLD_STS_TABLE_NO_MEMORY = 30001401;
constexpr int FLD_STS_BAD_VARIABLES = 30001438;  // bad variable codes or missing entity
constexpr int FLD_STS_COMPLEX_ATTRS = 30001900;
constexpr int FLD_STS_FEM_DIMENSION = 30001423;  // FEM field: points of other than 3 values
constexpr int FLD_STS_FEM_EMPTY_GROUP = 30001435;
constexpr int FLD_STS_FEM_COMPONENTS = 30001413;
constexpr int FLD_STS_FEM_NO_ELEMENT_FORM = 30001418;
constexpr int FLD_STS_NO_PARAMETRIC_MAP = 30001431;
// Messages posted before FLD_STS_BAD_VARIABLES.
constexpr int FLD_MSG_NOT_PARAMETRIC = 30001443;
constexpr int FLD_MSG_NOT_SPATIAL = 30001442;
constexpr int FLD_MSG_NO_ENTITY = 30001061;

// Values of field |*fieldId| at *points points of *stride values each:
// *components results per point (a general field: the first of them, the
// others 0). *dynValue: the time or frequency of a dynamic table. A negative
// id declares the points of a parametric field parametric already.
int FldEvalValues(const int* fieldId, const int* points, const int* stride, const int* components, const float* values,
                  const float* dynValue, float* results);
// The twin for load/BC tables: points used as given, no interrupt checks.
int FldEvalValuesLbc(const int* fieldId, const int* points, const int* stride, const int* components,
                     const float* values, const float* dynValue, float* results);
int FLD_EVAL_LBC_VALUES(const int* fieldId, const int* points, const int* stride, const int* components,
                        const float* values, float* results);
int FLD_EVAL_LBC_VALUES_DYN(const int* fieldId, const int* points, const int* stride, const int* components,
                            const float* values, const float* dynValue, float* results);

// Complex flag, form and dynamic variable code of a one-variable field.
int FLD_GET_FIELD_COMPLEX_FORM(const int* fieldId, int* complexFlag, int* form, int* dynamicCode);

// Points (triples) given globally into frame *frameId's own coordinates
// (cylindrical and spherical ones with angles in radians).
int FLD_POINTS_TO_FRAME(const int* frameId, int* frameType, const int* count, float* points);

// FEM field over a group: checks its arguments, then returns 30001418
// (points are not located in the group's elements here).
int FLD_EVAL_FEM_FIELD(const int* groupId, const int* resultIds, const int* points, const int* stride,
                       const int* components, const float* values, const int* option, float* results, const int* cid,
                       const int* nvar);

// The general evaluator of the database's field-value entry: n points of m
// values, k results each.
int FldEvalGeneral(int fieldId, int n, int m, int k, const float* variables, float dynamicValue, float* out);
// Installs FldEvalGeneral as that evaluator.
void FldInstallEvaluator();

// By-reference entries of the general evaluator: at dynamic value 0, and at
// the given one.
int DbFGetFieldValuesF(const int* fieldId, const int* n, const int* m, const int* k, const float* variables,
                       float* out);
int DbFGetFieldValuesDynF(const int* fieldId, const int* n, const int* m, const int* k, const float* variables,
                          const float* dynamicValue, float* out);

// The points at which a discrete FEM field holds values: the field's
// definition is read into *record; for at most *count of its entries the
// entry's values (values per entry of its type, first step) go to values and
// the position of its location to xyz (three reals an entry): a node, the
// element's node at the entry's node position, or the element's centre;
// null reals when the entity is gone. *countOut: entries written. A field of
// another definition type returns 30001402.
int FldEvalPointsF(const int* fieldId, const int* count, int* countOut, cAppField* record, float* values, float* xyz);
// Plain entry: id and count by value.
int FldEvalPointsC(int fieldId, int count, int* countOut, cAppField* record, float* values, float* xyz);
