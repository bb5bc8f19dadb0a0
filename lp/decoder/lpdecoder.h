// Pick-list decoder: scans and parses pick-list text (Node 1:100:2 Element 5
// Surface 3.2(U 0.5) [1.5 2 0]) into a doubly linked chain of decoder nodes,
// one per picked label or range, without evaluating anything.
#pragma once

// Status codes of the list processor's decoder.
constexpr int LP_STS_NOT_A_PICKLIST = 14000298;
constexpr int LP_STS_DECODER_NO_MEMORY = 14000299;

// Decoder classes beside keyword rows 3 and 4: generic element names (row 12)
// and connector kinds (row 14), folded into Element and Connector at the end.
constexpr int LP_DECODER_CLASS_GENERIC_ELEMENT = 12;
constexpr int LP_DECODER_CLASS_CONNECTOR_KIND = 14;

struct LpDecoderNode {
  int classRow;  // keyword row: 3 geometry, 4 FEM (12, 14 while decoding)
  int subclass;  // code in that row
  int from;
  int to;
  int step;
  int topology[3];  // numbers after ".", in order
  int side;
  int nodeCount;  // digits after a generic element keyword
  float x, y, z;  // point immediate
  float u, v;     // (U ...) and (V ...) qualifiers; -999.0 when not given
  LpDecoderNode* previous;
  LpDecoderNode* next;
};

// 0, 14000298 (not a pick list; the chain holds the nodes built before the
// error), 14000299 (node allocation failed) or the back-quote expansion's
// status. A null or empty text gives 0 and no chain.
int LpPicklistDecoder(const char* text, LpDecoderNode** first, int* count);
// Frees the chain from first along next; null is accepted.
void LpPicklistDecoderCleanUp(LpDecoderNode* first);
