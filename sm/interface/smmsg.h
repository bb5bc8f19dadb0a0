// Interpreter messages: one reporter for the compiler, the executor and the
// built-ins, with its counters, the last and first-significant message and
// the abort flags that stop a compilation or an execution.
#pragma once

// Severities: 1, 101, 201 warnings (compile, run, system); 2 and 4 compile
// errors that skip to the end of the statement; 6 fatal for the compilation;
// other 2..99 compile errors; 104 fatal for the execution; other 102..199
// run-time errors; 200 and above system messages.
void SmMsgReport(int severity, int code);
void SmMsgCode(int severity, int code);
void SmMsgCodeToken(int severity, int code);
void SmMsgCodeName(int severity, int code, const char* name);
void SmMsgCodeText(int severity, int code, const char* text);
// The text followed by the I/O error number's own text (SmIoErrorText).
void SmMsgCodeIoError(int severity, int code, int error, const char* text);
void SmMsgCodeInt(int severity, int code, int n);
void SmMsgCodeInts(int severity, int code, int first, int second);

// The code of the last message SmMsgCode reported (0 while it reports). The
// caller may clear it, run text and read it to learn of a failure.
int* SmMsgCodeWord();

void SmMsgLastClear();
int SmMsgLastCode();
int SmMsgLastSeverity();
const char* SmMsgLastText();

// First significant message: code and up to 100 characters of text.
int SmMsgFirstCode();
const char* SmMsgFirstText();
void SmMsgFirstClear();

// 0 compile + run-time + other errors; 1 compile errors; 2 run-time errors;
// 3 other severities; -2 warnings of severity 1 and 201; -1 all warnings;
// -3 warnings of severity 101; any other kind 0.
int SmGetErrCounts(int kind);

void SmMsgSetWarnings(int enabled);

// Compile and execution state kept by the reporter.
int SmMsgCompileErrors();  // compile errors since the last SmAbortEnd
int SmMsgCompileAbort();
void SmMsgSetCompileAbort(int flag);
int SmMsgExecAbort();
// The flag SmMsgExecAbort answers, for loops that test it often.
const int* SmMsgExecAbortFlag();
void SmMsgSetExecAbort(int flag);
int SmMsgRunErrors();  // run-time errors since the last SmAbortEnd
void SmMsgSetCompiling(int flag);
// Parse-check mode: warnings, output, counting and the compile-phase abort
// logic are off; the first significant message is still kept.
void SmMsgSetParseCheck(int flag);
int SmMsgParseCheck();

// Writes the call traceback; mode bit 0 selects standard output.
void SmTraceback(int mode);
void SmTracebackMsg();
// Ends a compilation or execution: reports and clears the abort flags and
// the error counts that the limits are checked against.
void SmAbortEnd();
