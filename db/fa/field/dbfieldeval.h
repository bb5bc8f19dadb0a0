// Field evaluation: one entry for every kind of field. Discrete FEM fields
// are evaluated here; function, table and general fields go to the general
// evaluator, which the field-evaluation library installs.
#pragma once

constexpr int FLD_STS_NO_MEMORY = 30001401;
constexpr int FLD_STS_BAD_COMPONENTS = 30001413;  // field type not 0..2, or k differs from its values per point
constexpr int FLD_STS_EVAL_FAILED = 30001431;     // no general evaluator, or no usable steps
constexpr int FLD_STS_ENTITY_MISMATCH = 30001432;
constexpr int FLD_STS_NO_GEOMETRY = 30001433;
// Posted once per evaluation with the number of partly covered points.
constexpr int FLD_MSG_PARTLY_COVERED = 30001437;

// General evaluator: n points of m variable values each, k values per point
// written to out; status.
using DbFieldGeneralEvaluator = int (*)(int fieldId, int n, int m, int k, const float* variables, float dynamicValue,
                                        float* out);
// Installs the general evaluator (null removes it); returns the previous one.
DbFieldGeneralEvaluator DbFieldSetGeneralEvaluator(DbFieldGeneralEvaluator evaluator);

// Context of the evaluation in progress (for nested evaluations); fieldId 0
// when none.
struct DbFieldEvalContext {
  int fieldId;
  int n;
  int entityType;
  const int* entityIds;
  const int* faces;
  const int* edges;
  const int* nodePositions;
};
const DbFieldEvalContext& DbFieldGetEvalContext();

// The null real (bit pattern 0x7FFFFFFF) written for points without data.
float DbFieldNullReal();
bool DbFieldIsNullReal(float value);

// Values of a field at n points: out[i*k .. i*k+k-1]. entityType 123 node,
// 124 element, other: coordinates only. faces, edges and node positions may
// be null (all 0).
int GetFieldValues25(int fieldId, int n, int m, int k, const float* variables, int entityType, const int* entityIds,
                     const int* faces, const int* edges, const int* nodePositions, float* out);
// The same at a time or frequency value.
int GetFieldValues25Dyn(int fieldId, int n, int m, int k, const float* variables, int entityType, const int* entityIds,
                        const int* faces, const int* edges, const int* nodePositions, float dynamicValue, float* out);
// By-reference forms.
int GET_FIELD_VALUES_25(const int* fieldId, const int* n, const int* m, const int* k, const float* variables,
                        const int* entityType, const int* entityIds, const int* faces, const int* edges,
                        const int* nodePositions, float* out);
int GET_FIELD_VALUES_25_DYN(const int* fieldId, const int* n, const int* m, const int* k, const float* variables,
                            const int* entityType, const int* entityIds, const int* faces, const int* edges,
                            const int* nodePositions, const float* dynamicValue, float* out);
// The general evaluator alone.
int DbFGetFieldValues(int fieldId, int n, int m, int k, const float* variables, float* out);
int DbFGetFieldValuesDyn(int fieldId, int n, int m, int k, const float* variables, float dynamicValue, float* out);
