/*
 * Forwards element positions unchanged to ELEM_EVAL_POINTS, and turns the text of a message code
 * into a terminated string.
 */
#include "solidtools/pstools/pselempos.h"

#include "solidtools/pstools/elemevalpoints.h"
#include "utilities/message/message.h"

namespace {
constexpr int kWidth = 80;
}

int EP_ELEMENT_POSITIONS(const int* nodes, const int* n, const int* m, const float* points, const int* choice,
                         const int* unused, const int* kind, const float* weights, const int* nodeCount,
                         float* positions) {
  return ELEM_EVAL_POINTS(nodes, n, m, points, choice, unused, kind, weights, nodeCount, positions);
}

int MsgTextOfCode(int code, char* buffer) {
  int length = MsgGetString(code, kWidth, buffer);
  // The length is held within 0 to 80 before it serves as an index: 95 becomes 80, so the
  // terminator lands in the 81st byte.
  if (length > kWidth) length = kWidth;
  if (length < 0) length = 0;
  buffer[length] = '\0';
  return length;
}
