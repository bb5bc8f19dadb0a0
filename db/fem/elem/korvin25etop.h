// Conversion of an older (shape, node count) element description into an
// element topology code; arguments by reference.
#pragma once

// 0 and the code when the pair is known, 1 (code untouched) otherwise.
int FEM_GET_KORVIN25_ETOP(const int* shape, const int* nodeCount, int* code);
