// Helpers of the evaluation tests: the sublists of a store as texts and the
// values of a sublist's attribute items.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "lp/eval/lpevalitems.h"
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

// The first value of an attribute item as text; empty without one.
inline std::string itemValue(LpNode* s, int attribute) {
  const char* v = LpItemFirstValue(LpItemFind(s, attribute));
  return v ? v : "";
}

// The words of an attribute item's array value as reals; empty without one.
inline std::vector<float> itemReals(LpNode* s, int attribute) {
  LpNode* item = LpItemFind(s, attribute);
  if (!item || !item->next) return {};
  const auto* atom = static_cast<const LpNode*>(item->next->value);
  if (!atom || atom->kind != LP_NODE_ATOM || atom->type != LP_ATOM_ARRAY) return {};
  const auto* array = static_cast<const LpArrayValue*>(atom->value);
  std::vector<float> out(static_cast<size_t>(array->bytes / 4));
  std::memcpy(out.data(), array->words, out.size() * 4);
  return out;
}

}  // namespace lptest
