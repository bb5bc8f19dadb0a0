// Function and general fields: their texts evaluated point by point through
// the interpreter, and the evaluation context a running expression may read.
#pragma once

constexpr int FLD_STS_GEN_NO_MEMORY = 30001401;
constexpr int FLD_STS_UNKNOWN_VARIABLE = 30001403;  // an apostrophe names none of the variables
constexpr int FLD_STS_EXPRESSION = 30001404;        // too long, no terms, or the interpreter failed
constexpr int FLD_STS_NO_SUCH_TERM = 30001046;      // unknown term id or variable code
// First value of a point without a value.
constexpr float FLD_SKIP_MARKER = -12345.6f;
// Longest expression handed to the interpreter.
constexpr int FLD_EXPR_MAX = 2047;

// Variable codes 1..23 and the names the texts use for them ('X, 'T, ...).
enum FldVariableCode : int {
  FLD_VAR_X = 1,
  FLD_VAR_Y = 2,
  FLD_VAR_Z = 3,
  FLD_VAR_R = 4,
  FLD_VAR_THETA = 5,
  FLD_VAR_PHI = 6,
  FLD_VAR_C1 = 7,
  FLD_VAR_C2 = 8,
  FLD_VAR_C3 = 9,
  FLD_VAR_TEMPERATURE = 10,
  FLD_VAR_STRAIN = 11,
  FLD_VAR_STRAIN_RATE = 12,
  FLD_VAR_TIME = 13,
  FLD_VAR_FREQUENCY = 14,
  FLD_VAR_RADIATION = 15,
  FLD_VAR_U = 16,
  FLD_VAR_V = 17,
  FLD_VAR_USER = 18,
  FLD_VAR_FREQ_RI = 19,
  FLD_VAR_FREQ_MPD = 20,
  FLD_VAR_FREQ_MPR = 21,
  FLD_VAR_B = 22,
  FLD_VAR_H = 23
};
constexpr int FLD_VAR_COUNT = 23;
// Name of a code, null outside 1..23.
const char* FldVariableName(int code);

// One point of a function field: components (1..3) texts evaluated with the
// point's values; codes[j] is read from values[positions[j] - 1] (1-based).
// A text of length 0 gives noText.
int FldEvalFunctionTexts(const int* codes, const int* positions, const int lengths[3], const char* const texts[3],
                         const float* values, int components, int n, float noText, float* results);
// All points: values[p * stride ...], results[p * components ...]. A point
// whose first value is FLD_SKIP_MARKER gets zeros.
int FldEvalFunctionPoints(const int* codes, const int* positions, int n, const int lengths[3],
                          const char* const texts[3], const float* values, int points, int components, int stride,
                          float* results);

// General field: its terms spliced into one expression, evaluated at each
// point; one result per point.
int GenFldEval(int fieldId, int nvar, const int* codes, int points, int stride, const float* values, float* results);

// Evaluation context: the entity being evaluated and per-point arrays
// (borrowed; the caller keeps them alive until the clear).
void FldSetEvalContext(int entityType, int entityId, int subId, const int* a1, const int* a2, const int* a3,
                       const int* a4);
void FldClearEvalContext();
void FldSetEvalMode(int pointIndex);
// 0 with the context's entity type, sub-id and the current point's entries;
// -1 when no context is set.
int FldGetEvalContext(int* entityType, int* subId, int* v1, int* v2, int* v3, int* v4);

// By-reference entries.
int FLD_GEN_EVAL(const int* fieldId, const int* nvar, const int* codes, const int* points, const int* stride,
                 const float* values, float* results);
int FLD_SET_EVAL_CONTEXT(const int* entityType, const int* entityId, const int* subId, const int* a1, const int* a2,
                         const int* a3, const int* a4);
int FLD_CLEAR_EVAL_CONTEXT();
int FLD_SET_EVAL_MODE(const int* pointIndex);
// Blank-padded texts of textLength characters each; the lengths are those
// to use. Evaluates all points with FldEvalFunctionPoints.
int FLD_EVAL_FUNCTION_TEXTS(const int* codes, const int* positions, const int* n, const int* lengths, const char* text1,
                            const char* text2, const char* text3, const float* values, const int* points,
                            const int* components, const int* stride, float* results, int textLength);
