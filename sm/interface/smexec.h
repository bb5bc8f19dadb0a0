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

// Runs text as SmExecString does after expanding its back-quoted
// expressions (the text as given when the expansion fails).
void SmExecText(const char* text, SmValue* result);
void SmExecTextNoResult(const char* text);
// Compiles and runs the statements and function definitions of a script
// file; -1 when it cannot be read (reported).
int SmExecFile(const char* path);

// Host argument of SmCallScript; an array ends with a null pointer.
struct SmCallArg {
  void* pointer;     // the value, the first element, the text, or a ready cell (type 6)
  int type;          // 1 INTEGER, 2 REAL, 3 LOGICAL, 4 STRING, 5 WIDGET, 6 a ready cell
  int byReference;   // > 0: a scalar the script may assign
  int elementCount;  // > 0: a one-dimensional array 1 to this count
  int maxLength;     // declared maximum length of a STRING
};
struct SmCallResult {
  void* pointer;  // receives the result's data (may be null)
  int type;       // the result's data type, 0 when there is none
};
// Calls a script function or built-in with host values.
void SmCallScript(const char* name, const SmCallArg* args, SmCallResult* result);

// Compiles text without running it: 0 when it compiled, else the code of
// the first significant message, whose text goes into buffer (size + 1
// bytes; "Invalid" when the text was not checked). Empty text: 7000126.
int SmParseCheck(const char* text, int size, char* buffer);
