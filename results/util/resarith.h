// Arithmetic on extracted result values: element-by-element operators and
// functions of two value arrays, dot and cross products of vector arrays, and
// vectors or tensors re-expressed from one coordinate frame in another. All
// values are single precision.
#pragma once

constexpr int RESUTL_STS_FRAME_NOT_RECTANGULAR = 4500018;

// Validates the model entity index and creates the coordinate-system,
// pattern and object registers on first use; the index's status.
int ResUtlInitRegister();

// result[i] = f(A, B) for the operator (compared in lower case): "+", "-",
// "*", "/", "^", "<", ">", "sind", "cosd", "asind", "acosr", "asinr", "acosd",
// "sinr", "cosr", "tand", "atand", "tanr", "atanr", "atan2d", "atan2r",
// "sqrt", "ln", "log", "exp", "abs". An array of one value pairs with every
// value of the other. The capacity must be at least the larger count and
// differing counts need a count of 1 (4500001, nothing written). An unknown
// operator gives 4500017 with nothing written; a value outside an operator's
// domain is 0 and the call returns 4500017, the other values computed.
int ResUtlCalcResults(int countA, const float* a, const char* op, int countB, const float* b, int capacity,
                      float* result);
int ResUtlCCalcResults(int countA, const float* a, const char* op, int countB, const float* b, float* result);
// count three-component vectors: a . b into result[count]; a x b into
// result[3 count].
int ResUtlDotResults(int count, const float* a, const float* b, float* result);
int ResUtlCrossResults(int count, const float* a, const float* b, float* result);
int ResUtlCDotResults(int count, const float* a, const float* b, float* result);
int ResUtlCCrossResults(int count, const float* a, const float* b, float* result);
// count vectors (components 3) or tensors (6, xx yy zz xy yz zx) from frame
// `from` into frame `to` (0 the global frame). 4500001 when inputSize is
// below count x components; 4500015 when a frame does not exist; 4500017
// for other component counts; 4500018 for a frame that is not rectangular.
// Nothing is written on failure; values and result may be the same array.
int ResUtlTransformResults(int count, int components, int inputSize, const float* values, int from, int to,
                           float* result);
int ResUtlCTransformResults(int count, int components, const float* values, int from, int to, float* result);
// The values of each node (valuesPerNode 3 or 6, else 4500017), given in the
// global frame, re-expressed in place in the frame at the node's location;
// nodes outside the model keep their values. 4500015 when the frame does
// not exist.
int ResUtlTransformNodalResults(int count, const int* nodeIds, int frameId, int valuesPerNode, float* values);

// The geometry keyword of the class code followed by the compressed ids, as
// a text of *size characters blank-padded after its last character. On a
// failure the text is left as it was and, with *report non-zero, the status
// is shown as an error message; the list processor's status in *status
// (14000001 without the list processor).
void ResUtlGeometryText(const int* classCode, const int* count, const int* ids, const int* size, char* text,
                        const int* report, int* status);
