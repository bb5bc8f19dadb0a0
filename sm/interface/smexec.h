// Running text through the interpreter from host code.
#pragma once

struct SmValue;

// Compiles and runs the text as statements, one after another, until its end.
// result (may be null) receives the value the statements produce; its data
// type stays 0 when they produce none or fail. Failures are reported through
// the interpreter's messages.
void SmExecString(const char* text, SmValue* result);
