// By-reference entries of the utilities for the upper-case routines: the
// pick-list walks over the list processor's handles, their failure reporter
// and two environment helpers.
#pragma once

// Pick-list walks (every argument by address, texts with their length; the
// text is what the reports show). Class: a mask of sublist class bits. Done
// flag: owned by the caller, 0 while sublists remain; set when the list is
// exhausted or a step failed.
// Evaluates the text (handle 0 on failure); the status, reported as a
// failure of "LP_EVAL".
int APP_GET_HANDLE(const char* list, int listLength, const int* option, const int* show, int* handle);
// Number of sublists of the class, or -1 with *status set.
int APP_COUNT_LIST(const int* cls, const char* list, int listLength, const int* show, int* status);
// The next entity id of the class and the move past its sublist; 0 when the
// walk is done (status 0) or failed (status set, reported).
int APP_NEXT_ID(const int* handle, const int* cls, const char* list, int listLength, const int* show, int* done,
                int* status);
// Moves to the next sublist; the end of the list sets the done flag.
void APP_MOVE_PTR(const int* handle, const char* list, int listLength, const int* show, int* done, int* status);

// Posts why a list-processor call failed. With show set: the database's text
// of a class-13000000 status (message 16000102), or else the pick-list text
// (message 16000101). Unless another edition runs, also the status itself,
// the callee with the status (16000001) and the caller (16000002).
void AppReportError(const int* show, const char* list, int listLength, const char* callee, int calleeLength,
                    const char* caller, int callerLength, const int* status);

// UtlLoadVectorFlag; returns 0.
int UTL_LOAD_VECTOR_FLAG(int* flag);
// UtlUniqueTriples with the count by value: 0, or 1 when the work area could
// not be had.
int UTL_UNIQUE_TRIPLES(const int* count, int* kept, int* a, int* b, int* c);
