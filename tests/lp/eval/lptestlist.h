// Helpers of the evaluation tests: the sublists of a store as texts.
#pragma once

#include <string>
#include <vector>

#include "lp/eval/lpstore.h"

namespace lptest {

// The text of every sublist from the head; the cursor ends at the end.
inline std::vector<std::string> sublistTexts(LpEvalStore* store) {
  std::vector<std::string> out;
  LpSublistReset(store);
  char buf[512];
  for (;;) {
    int length = 0;
    if (store->current && store->current->kind == LP_NODE_PAIR) {
      LpSublistFetch(store, sizeof buf, buf, &length);
      out.emplace_back(buf, static_cast<size_t>(length));
    }
    if (LpSublistNext(store) != 0) break;
  }
  return out;
}

}  // namespace lptest
