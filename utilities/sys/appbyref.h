// By-reference entries of the utilities for the upper-case routines: the
// failure reporter of the pick-list walks and two environment helpers.
#pragma once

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
