// Directive lines ("!!" at the start of a line): settings of the compiler
// and executor, libraries, search path, input and compilation into files.
#pragma once

// Runs the directive of the current line (the lexer's directive text) and
// ends the line.
void SmDirective();
// Frees the functions of that name held in the function table.
void SmClearMemoryFunction(const char* name);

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
