// One position per element, and the text of a message code as a C string.
#pragma once

// By-reference entry of ELEM_EVAL_POINTS (elemevalpoints.h): the chosen
// node of each element, or the weighted combination of its nodes by kind.
int EP_ELEMENT_POSITIONS(const int* nodes, const int* n, const int* m, const float* points, const int* choice,
                         const int* unused, const int* kind, const float* weights, const int* nodeCount,
                         float* positions);

// The text of the code, at most 80 characters, terminated, into buffer (81
// bytes); its length.
int MsgTextOfCode(int code, char* buffer);
