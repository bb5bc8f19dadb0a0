// Output built-ins and the two format interpreters.
#pragma once

struct SmValue;

// Writes a text as output lines of at most 80 characters.
void SmIoWriteLines(const char* text);
// count counts the format cell and the values. With a target, text fills
// it up to capacity - 1 characters; without, lines go to the line function.
void SmIoFormatPrintf(int count, SmValue* cells, char* target, int capacity, void (*line)(const char*));
void SmIoFormatEdit(int count, SmValue* cells, char* target, int capacity, void (*line)(const char*));

void SmBltIoWrite(int argc, SmValue* argv, SmValue* result);
void SmBltIoWriteLine(int argc, SmValue* argv, SmValue* result);
void SmBltIoWriteC(int argc, SmValue* argv, SmValue* result);
void SmBltIoWriteF(int argc, SmValue* argv, SmValue* result);
void SmBltIoFormatC(int argc, SmValue* argv, SmValue* result);
void SmBltIoFormatF(int argc, SmValue* argv, SmValue* result);
