// Running text through the interpreter from host code.
#pragma once

struct SmValue;

// Compiles and runs the text as statements, one after another, until its
// end; the interpreter is initialised first when it is not yet. result (may
// be null) receives the value of the last expression statement that ran;
// the cell then owns its data (free it with SmSymbFree). Its data type stays
// 0 when the statements produce none or fail. Failures are reported through
// the interpreter's messages.
void SmExecString(const char* text, SmValue* result);

// One step of the top-level loop over the current input: 1 when the caller
// is to stop reading, else 0.
int SmExecStatement(SmValue* result);
// Compiles the statement at the current token in global scope and, in mode
// 0, runs it.
void SmExecImmediate(int mode, SmValue* result);
