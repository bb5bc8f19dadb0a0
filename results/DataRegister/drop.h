// Operation records of a results request: the kind codes, the fixed body of
// each kind, the name tables of the choices inside the bodies, coordinate
// specification texts, operand counts, result types and dumps.
#pragma once

#include <cstdio>

#include "results/DataRegister/drtypes.h"

enum DrOpKind {
  DR_OP_COERCE = 0,
  DR_OP_TRANSFORM = 1,
  DR_OP_CALC_KVS = 2,
  DR_OP_MATH_OP = 3,
  DR_OP_COMPLEX = 4,
  DR_OP_DERIVE = 5,
  DR_OP_COMBINE = 6,
  DR_OP_COMP_FLAGS = 7,
  DR_OP_TENSOR_TYPE = 8,
  DR_OP_LIST_SUM = 9,
  DR_OP_LIST_MINMAX = 10,
  DR_OP_LIST_INTERP = 11,
  DR_OP_LIST_MERGE = 12,
  DR_OP_LIST_HISTORY = 13,
  DR_OP_LIST_AVERAGE = 14,
  DR_OP_NONE = 15
};

// Record bodies, as stored (32-bit fields, little-endian).
struct DrOpCoerce {
  int dataLocation;
  DrCoordSpec coordSysData;
  int deriveType;
  int avgMethod;
  int avgDomain;
  int extrapMethod;
};
struct DrOpTransform {
  DrCoordSpec coordSysData;
};
struct DrOpCalcKVS {
  int length;
  char kvsFunction[256];
};
struct DrOpMathOp {
  int mathOp;
};
struct DrOpComplex {
  int complexForm;
  float complexAngle;  // degrees
};
struct DrOpDerive {
  int deriveType;
  DrCoordSpec coordSysData;
};
struct DrOpCombine {
  int dataType;
  DrCoordSpec coordSysData;
};
struct DrOpCompFlags {
  int flags;  // bits 0 to 5: components 1 to 6
};
// The form in which a list sum is handed out: the weights stay in their own
// record.
struct DrOpListSum {
  int nWeights;
  const float* weights;
};
struct DrOpListMinMax {
  int minMaxMethod;
  int deriveType;
};
struct DrOpListInterp {
  char gvName[80];
  float gvValue;
  int interpMethod;
  int extrapMethod;
};
struct DrOpListHistory {
  int sortFlag;
  char gvName[80];
};

static_assert(sizeof(DrOpCoerce) == 28 && sizeof(DrOpCalcKVS) == 260 && sizeof(DrOpListInterp) == 92 &&
              sizeof(DrOpListHistory) == 84);

// Name tables. A parser sets *status to 0 and returns the code of the first
// name whose leading characters (1 for complex forms and list extrapolation,
// 3 for min/max, 2 otherwise) match without regard to case, the table's
// default for an empty name, or the unknown code with the table's status.
int DrGetComplexForm(const char* name, int* status);       // default 0; unknown 5, 4600205
int DrGetAvgMethod(const char* name, int* status);         // default 4; unknown 5, 4600206
int DrGetAvgDomain(const char* name, int* status);         // default 6; unknown 7, 4600207
int DrGetExtrapMethod(const char* name, int* status);      // default 5; unknown 6, 4600208
int DrGetInterpMethod(const char* name, int* status);      // default 0; unknown 5, 4600211
int DrGetListExtrapMethod(const char* name, int* status);  // default 1; unknown 3, 4600212
// minimum set: "Algebraic" 0, "Absolute" 1; else 2 and 3. Unknown or empty:
// 4, 4600213.
int DrGetMinMaxMethod(int minimum, const char* name, int* status);
// No names: 0.
int DrGetTensorType(const char* name, int* status);
// Formatters: the full name, or with shortForm only the compared leading
// characters without a terminating NUL (the caller clears the buffer).
void DrComplexFormName(int code, int shortForm, char* buffer);
void DrAvgMethodName(int code, int shortForm, char* buffer);
void DrAvgDomainName(int code, int shortForm, char* buffer);
void DrExtrapMethodName(int code, int shortForm, char* buffer);
void DrInterpMethodName(int code, int shortForm, char* buffer);
void DrListExtrapMethodName(int code, int shortForm, char* buffer);
void DrMinMaxMethodName(int code, int shortForm, char* buffer);
void DrTensorTypeName(int code, int shortForm, char* buffer);

// A coordinate specification text: empty gives "AsIs" (12, 0); a name of the
// kind table (three leading characters, the last matching row wins); a frame
// pick list ("Coord"; frame 0 is "Global"); a results frame ("ResCoord",
// kind 6). A failing frame parse leaves kind 8, id 0 and returns its status.
int DrParseCoordSpec(const char* text, DrCoordSpec* spec);
// "Coord <id>", "ResCoord <frame>.<axis>" or the kind's name (room for 32).
void DrCoordSpecText(const DrCoordSpec& spec, char* buffer);

// Number of "$" in the text, and the numbers after each of them.
int DrCountOperandRefs(const char* text);
int DrGetOperandNumbers(const char* text, int* numbers);
// Body size of a kind (0 for codes that are no operation).
int DrOpRecordSize(int kind);
// Operands a record takes: "$" count of an expression, arity of a math
// operation, components of a combination, 1 for kinds 0, 1, 4, 5, 7, 8, 0
// for the list operations and other codes.
int DrOpOperandCount(int kind, const void* body);
// Kinds 9 to 14.
int DrIsListOperation(int kind);
// Every kind but a coerce with an averaging domain (not 6).
int DrOpInPlaceAllowed(int kind, const void* body);
// Scalar without ";", Vector with two, Tensor with five, else Unknown.
int DrExpressionResultType(const char* expression);
// The data type and location that applying the record gives the operand.
void DrOpResultType(int kind, const void* body, int* dataType, int* dataLocation);
// Text dump of one record.
void DrOpDump(std::FILE* out, int kind, const void* body);
