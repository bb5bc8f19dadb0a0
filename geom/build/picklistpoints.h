// Pick lists as the curve-through-points builders read them: the count of
// a list's entities with the messages for a blank or empty list, and the
// coordinates of the points it names. Every argument by reference; texts
// with their length.
#pragma once

// Message codes posted (type 4, application code 1000000).
constexpr int GEOM_MSG_LIST_EMPTY = 1000053;
constexpr int GEOM_MSG_ONE_POINT = 1000301;
constexpr int GEOM_MSG_NO_POINT = 1000303;

// The message for a blank pick list by kind code: 1 1000055, 3 1000056,
// 5 1000057, 7 1000058, 11 1000059, 12 1000060, 13 1000061, 16 1000072,
// any other 1000063.
int GeomBlankListMessage(int kind);

// count: the number of the list's entities of the class (-1 when the list
// cannot be evaluated). Result 0 when there is at least one, else 1: a
// blank list posts the kind's message, an empty one 1000053 naming the
// caller, a list that cannot be counted nothing of its own.
int LIST_COUNT_CHECKED(const int* kind, const int* cls, const char* pick, int pickLength, const char* caller,
                       int callerLength, int* count);

// Reads up to capacity points (3 reals each) of the list into points;
// capacity and count out: the number read. status 0; -1 when a point
// cannot be read or fewer than two are (message 1000303 for none, 1000301
// for one, naming the list); else the failing release of the evaluated
// list, which is released on every way out.
void PICK_LIST_GET_POINTS(const char* pick, int pickLength, int* capacity, float* points, int* count, int* status);
