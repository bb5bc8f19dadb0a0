// Compiler of command-language statements and expressions into byte code.
#pragma once

// Statement at the current token: empty statements, expression statements.
void SmCompileStatement();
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
