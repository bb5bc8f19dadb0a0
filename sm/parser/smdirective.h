// Directive lines ("!!" at the start of a line): settings of the compiler
// and executor, libraries, search path, input and compilation into files.
#pragma once

// Runs the directive of the current line (the lexer's directive text) and
// ends the line.
void SmDirective();
// A directive line or a marker line at the current line is handled (the
// line then ends) and gives 1; any other line 0.
int SmCompileSpecialLine();
// Frees the functions of that name held in the function table.
void SmClearMemoryFunction(const char* name);
// Deletes the named global ("Cleared global %s", or "Did not find global
// %s" when there is none) or, without a name, every global variable
// ("Freeing global variable %s" for each); quiet writes nothing.
void SmClearGlobals(const char* name, int quiet);

// Settings changed by directives.
int SmDirOptionsWord();  // bit 1: WARNINGS
int SmDirDebugFlag();
struct SmIdebugSettings {
  int memoryTrace;
  int memVerify;  // 0 to 3, with bits 32 (allocator) and 64 (pickets)
  int fdump;
  int trace;
  int ftable;
  int picketGen;
  int picketCheck;
};
const SmIdebugSettings& SmDirIdebug();
// Memory verification off, with both of its bits (after a failed check).
void SmDirIdebugClearMemVerify();
