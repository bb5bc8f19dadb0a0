// Compiler of command-language statements and expressions into byte code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SmValue;

// The most levels a statement's text may nest (parentheses, calls, unary
// operators, blocks): deeper text is the compile error 7000144, which aborts
// the compilation.
constexpr int SM_COMPILE_MOST_NESTING = 256;
// Enters one nesting level: true, to be paired with SmCompileLeave; false
// (reported once, the compilation aborted) when the text nests deeper than
// the limit or the compilation is aborting.
bool SmCompileEnter();
void SmCompileLeave();
// Characters a string constant may hold: a longer one is the compile error
// 7000145 and is kept empty.
constexpr int SM_COMPILE_MOST_LITERAL = 1 << 20;

// Statement at the current token (dispatcher).
void SmCompileStatement();
// A function definition at FUNCTION: compiled and installed; 1 when the
// current token was FUNCTION.
int SmCompileFunction();
// 1 while a function definition is being compiled (from its FUNCTION line
// to its END FUNCTION or its failure), else 0.
int SmCompileInFunction();
// CLASS name ... END CLASS: CLASSWIDE declarations and member functions named
// class name "." member name; 1 when the current token was CLASS.
int SmCompileClass();
// An END keyword of another block (codes 11 to 17) inside a block body
// reports 7000010 naming the expected text and aborts the compilation;
// returns 1 then.
int SmCheckEndKeyword(const char* expected);

// Declarations. The scope is the keyword GLOBAL, LOCAL, STATIC or READONLY
// (0 for none); 0 when the current token is no type word.
int SmCompileDeclarationList(int scope);
// INTEGER 1, REAL 2, LOGICAL 3, STRING 4, WIDGET 5 (advancing past it), 0.
int SmTypeWord();
// Creates a symbol and its storage; its id, or -1.
int SmDeclare(const char* name, int storageClass, int type, int maxLen, int flags, int dims, const int* lower,
              const int* upper);
// Bounds record of dims dimensions (lower bounds 1 when null; 100000 a
// virtual array); 0, or -1 after 7000065.
int SmArrayDims(SmValue* symbol, int dims, const int* lower, const int* upper);
int SmParseSignedInt(int* value);
int SmElementSize(const SmValue* cell);
int SmBoundsSize(const SmValue* cell);
void SmStorageSize(SmValue* cell, bool* needsStorage, long long* bytes);
// Expression at the assignment level.
void SmCompileExpression();

void SmCompileAssignment();
void SmCompileLogical();
void SmCompileComparison();
void SmCompileConcat();
void SmCompileAdditive();
void SmCompileMultiplicative();
void SmCompilePower();
void SmCompileUnary();
void SmCompilePostfix();
void SmCompileArguments();
void SmCompileSubscripts();
// A bracketed constant such as [[1, 2], [3, 4]]: a hidden constant array;
// its id, or -1 after 7000007.
int SmCompileArrayConstant();
int SmDeclareConstant(int type, int width, int dims, const int* lengths, const std::int32_t* words,
                      const std::vector<std::string>* texts);
// The symbol most recently referenced by a primary.
SmValue* SmCompileCurrentSymbol();

// Folds the operator into the constant pushes before it; 1 when folded.
int SmFoldConstants(int opcode);

// Last constant push: kind (0 none, 1 integer, 2 real, 3 logical, 4 string)
// and its value; SmConstDrop removes it from the code and the ring.
int SmConstKind();
int SmConstInt();
int SmConstLogical();
float SmConstReal();
const char* SmConstText();
void SmConstDrop();
// While set, calls compile as recorded calls and "$" marks an argument to
// be recorded by its variable's name.
void SmCompileSetRecorded(int on);
