// Evaluate PickList: enumeration of sublists and the merge of pick lists
// (union and difference of their entity keys) written back as compressed
// pick-list tokens.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpevalops.h"
#include "lp/eval/lpstore.h"

namespace {

// Entity key of a sublist: row, class code, id, sub-entities, side.
struct LpMergeKey {
  int row, code, id, sub[3], side;
};

bool lpMergeSameClass(const LpMergeKey& a, const LpMergeKey& b) {
  return a.row == b.row && a.code == b.code && a.sub[0] == b.sub[0] && a.sub[1] == b.sub[1] && a.sub[2] == b.sub[2] &&
         a.side == b.side;
}

bool lpMergeLess(const LpMergeKey& a, const LpMergeKey& b) {
  const int x[7] = {a.row, a.code, a.sub[0], a.sub[1], a.sub[2], a.side, a.id};
  const int y[7] = {b.row, b.code, b.sub[0], b.sub[1], b.sub[2], b.side, b.id};
  return std::lexicographical_compare(x, x + 7, y, y + 7);
}

bool lpMergeEqual(const LpMergeKey& a, const LpMergeKey& b) { return lpMergeSameClass(a, b) && a.id == b.id; }

// A run: the ids first, first + step, ... last of one key.
struct LpMergeRun {
  LpMergeKey key;  // id unused
  int first, last, step;
};

const LpNode* lpPickItem(const LpNode* list, int index) {
  for (; list && list->kind == LP_NODE_PAIR; list = list->next, --index)
    if (index == 0) return static_cast<const LpNode*>(list->value);
  return nullptr;
}

const char* lpPickText(const LpNode* n) {
  return n && n->kind == LP_NODE_ATOM && n->type == LP_ATOM_STRING ? static_cast<const char*>(n->value) : nullptr;
}

// First value text of an attribute item (Name value ...).
const char* lpPickFirstValue(const LpNode* item) { return lpPickText(lpPickItem(item, 1)); }

int lpPickAttributeCode(const LpNode* item) {
  const char* name = lpPickText(lpPickItem(item, 0));
  return name ? LpKeywordCode(name, LP_ROW_ATTRIBUTE) : 0;
}

int lpMergeSublistKey(const LpNode* sublist, LpMergeKey* key) {
  *key = LpMergeKey{0, 0, 0, {0, 0, 0}, 0};
  const char* cls = sublist && sublist->kind == LP_NODE_PAIR ? lpPickText(lpPickItem(sublist, 0)) : nullptr;
  if (!cls || !*cls) return LP_STS_MERGE_BAD_CLASS;
  const int geo = LpKeywordCode(cls, LP_ROW_GEOMETRY);
  if ((geo >= 1 && geo <= 8) || geo == LP_GEO_COORD) {
    key->row = LP_ROW_GEOMETRY, key->code = geo;
  } else if (int fem = LpKeywordCode(cls, LP_ROW_FEM)) {
    key->row = LP_ROW_FEM, key->code = fem;
  } else {
    return LP_STS_MERGE_BAD_CLASS;
  }
  const char* text = lpPickFirstValue(lpPickItem(sublist, 1));
  if (!text) text = "";
  if (int st = LpAtoi(text, &key->id)) return st;
  const char* p = text;
  while (*p == ' ') ++p;
  if (*p == '+' || *p == '-') ++p;
  while (*p >= '0' && *p <= '9') ++p;
  for (int k = 0; k < 3 && *p == '.'; ++k) {
    if (int st = LpAtoi(p + 1, &key->sub[k])) return st;
    ++p;
    while (*p && *p != '.') ++p;
  }
  for (const LpNode* l = sublist->next; l && l->kind == LP_NODE_PAIR; l = l->next) {
    const auto* item = static_cast<const LpNode*>(l->value);
    if (item && item->kind == LP_NODE_PAIR && lpPickAttributeCode(item) == 41) {
      const char* side = lpPickFirstValue(item);
      if (int st = LpAtoi(side ? side : "", &key->side)) return st;
      break;
    }
  }
  return 0;
}

// Run accumulator: keys in, runs out.
class LpMergeAccumulator {
 public:
  explicit LpMergeAccumulator(std::vector<LpMergeRun>* out) : out_(out) {}

  void add(const LpMergeKey& k) {
    if (n_ == 0) return start(k);
    if (!lpMergeSameClass(k, key_)) {
      flush();
      return start(k);
    }
    if (n_ == 1) {
      if (k.id != s_) {
        p_ = k.id, m_ = k.id - s_, n_ = 2;
      } else {
        emit(s_, s_, 1);
      }
      return;
    }
    if (static_cast<long long>(k.id) == static_cast<long long>(p_) + m_) {
      p_ = k.id, ++n_;
      return;
    }
    if (n_ == 2) {
      emit(s_, s_, 1);
      if (k.id == p_) {
        emit(p_, p_, 1);
        s_ = p_, n_ = 1;
      } else {
        m_ = k.id - p_, s_ = p_, p_ = k.id;
      }
      return;
    }
    emit(s_, p_, m_);
    start(k);
  }

  void flush() {
    if (n_ == 1) emit(s_, s_, 1);
    if (n_ >= 2) emit(s_, p_, m_);
    n_ = 0;
  }

 private:
  void start(const LpMergeKey& k) { key_ = k, s_ = k.id, n_ = 1; }
  void emit(int first, int last, int step) { out_->push_back({key_, first, last, step}); }

  std::vector<LpMergeRun>* out_;
  LpMergeKey key_{};
  int s_ = 0, p_ = 0, m_ = 1, n_ = 0;
};

int lpMergeKeys(const LpNode* pickList, std::vector<LpMergeKey>* keys) {
  for (const LpNode* l = pickList; l && l->kind == LP_NODE_PAIR; l = l->next) {
    LpMergeKey k;
    if (int st = lpMergeSublistKey(static_cast<const LpNode*>(l->value), &k)) return st;
    keys->push_back(k);
  }
  return 0;
}

void lpMergeSortUnique(std::vector<LpMergeKey>* keys) {
  std::sort(keys->begin(), keys->end(), lpMergeLess);
  keys->erase(std::unique(keys->begin(), keys->end(), lpMergeEqual), keys->end());
}

// A pick list is a list of sublists; a list whose first element is a
// sublist of its own (its first item an atom) is one pick list, otherwise a
// list of pick lists.
bool lpPickIsOnePickList(const LpNode* list) {
  const LpNode* first = lpPickItem(list, 0);
  const LpNode* head = first && first->kind == LP_NODE_PAIR ? static_cast<const LpNode*>(first->value) : nullptr;
  return head && head->kind == LP_NODE_ATOM;
}

int lpPickAppendAtom(LpEvalStore* store, const std::string& text, LpNode** head, LpNode** tail) {
  LpNode* atom = nullptr;
  if (int st = LpStoreNewStringAtom(store, text.c_str(), static_cast<int>(text.size()), &atom)) return st;
  LpNode* pair = nullptr;
  if (int st = LpaGetNewNode(store, &pair)) return st;
  pair->value = atom;
  if (*tail)
    (*tail)->next = pair;
  else
    *head = pair;
  *tail = pair;
  return 0;
}

int lpPickCloseList(LpEvalStore* store, LpNode** head, LpNode* tail) {
  LpNode* nil = nullptr;
  if (int st = LpNewNilNode(store, &nil)) return st;
  if (tail)
    tail->next = nil;
  else
    *head = nil;
  return 0;
}

int lpPickAppendResult(LpEvalStore* store, LpNode* item) {
  LpNode* pair = nullptr;
  if (int st = LpaGetNewNode(store, &pair)) return st;
  LpNode* nil = nullptr;
  if (int st = LpNewNilNode(store, &nil)) return st;
  pair->value = item;
  pair->next = nil;
  LpaEXTEND(store, pair);
  return 0;
}

int lpPickMerge(LpEvalStore* store, const LpNode* argument, bool difference) {
  if (!argument || argument->kind != LP_NODE_PAIR) return LP_STS_MERGE_NOT_A_LIST;
  std::vector<const LpNode*> lists;
  if (lpPickIsOnePickList(argument)) {
    lists.push_back(argument);
  } else {
    for (const LpNode* l = argument; l && l->kind == LP_NODE_PAIR; l = l->next)
      lists.push_back(static_cast<const LpNode*>(l->value));
  }
  std::vector<LpMergeKey> keys;
  if (int st = lpMergeKeys(lists[0], &keys)) return st;
  if (lists.size() > 1) {
    lpMergeSortUnique(&keys);
    for (size_t i = 1; i < lists.size(); ++i) {
      std::vector<LpMergeKey> other, combined;
      if (int st = lpMergeKeys(lists[i], &other)) return st;
      lpMergeSortUnique(&other);
      if (difference)
        std::set_difference(keys.begin(), keys.end(), other.begin(), other.end(), std::back_inserter(combined),
                            lpMergeLess);
      else
        std::set_union(keys.begin(), keys.end(), other.begin(), other.end(), std::back_inserter(combined), lpMergeLess);
      keys.swap(combined);
    }
  }
  std::vector<LpMergeRun> runs;
  LpMergeAccumulator acc(&runs);
  for (const LpMergeKey& k : keys) acc.add(k);
  acc.flush();

  LpNode *head = nullptr, *tail = nullptr;
  int prevRow = -1, prevCode = -1;
  for (const LpMergeRun& r : runs) {
    if (r.key.row != prevRow || r.key.code != prevCode) {
      const char* kw = LpKeywordText(r.key.code, r.key.row);
      if (int st = lpPickAppendAtom(store, kw ? kw : "", &head, &tail)) return st;
      prevRow = r.key.row, prevCode = r.key.code;
    }
    std::string token = std::to_string(r.first);
    if (r.first != r.last) {
      const bool two = static_cast<long long>(r.first) + r.step == r.last;
      if (two && r.key.sub[0] == 0 && r.key.side == 0) {
        if (int st = lpPickAppendAtom(store, token, &head, &tail)) return st;
        token = std::to_string(r.last);
      } else {
        token += ":" + std::to_string(r.last);
        if (r.step != 1) token += ":" + std::to_string(r.step);
      }
    }
    for (int k = 0; k < 3 && r.key.sub[k] != 0; ++k) token += "." + std::to_string(r.key.sub[k]);
    if (int st = lpPickAppendAtom(store, token, &head, &tail)) return st;
    if (r.key.side >= 1) {
      for (const std::string& t : {std::string("("), std::string(LpKeywordText(41, LP_ROW_ATTRIBUTE)),
                                   std::to_string(r.key.side), std::string(")")})
        if (int st = lpPickAppendAtom(store, t, &head, &tail)) return st;
    }
  }
  if (int st = lpPickCloseList(store, &head, tail)) return st;
  return lpPickAppendResult(store, head);
}

int lpPickEnumerate(LpEvalStore* store, const LpNode* pickList) {
  for (const LpNode* l = pickList; l && l->kind == LP_NODE_PAIR; l = l->next) {
    const auto* sub = static_cast<const LpNode*>(l->value);
    if (!sub || LpListLength(sub) < 2) return LP_STS_ENUMERATE_BAD_SUBLIST;
    const char* cls = lpPickText(lpPickItem(sub, 0));
    if (!cls || !*cls) return LP_STS_ENUMERATE_BAD_SUBLIST;
    std::string clsText = cls, value;
    const LpNode* first = lpPickItem(sub, 1);
    int geo = 0;
    if (int fem = LpKeywordCode(cls, LP_ROW_FEM)) {
      const char* v = lpPickFirstValue(first);
      value = v ? v : "";
      if (first && first->kind == LP_NODE_PAIR && lpPickAttributeCode(first) == 2)
        clsText = LpKeywordText(fem, LP_ROW_FEM);
    } else if ((geo = LpKeywordCode(cls, LP_ROW_GEOMETRY)) != 0) {
      if (geo == LP_GEO_POINT_IMMEDIATE || geo == LP_GEO_SCREEN_PICK || geo == LP_GEO_VECTOR_IMMEDIATE) {
        for (int i = 1; i <= 3; ++i)
          if (const char* t = lpPickText(lpPickItem(sub, i))) value += (value.empty() ? "" : " ") + std::string(t);
      } else {
        const char* v = lpPickFirstValue(first);
        value = v ? v : "";
      }
    } else {
      return LP_STS_ENUMERATE_BAD_SUBLIST;
    }
    LpNode *head = nullptr, *tail = nullptr;
    if (int st = lpPickAppendAtom(store, clsText, &head, &tail)) return st;
    if (int st = lpPickAppendAtom(store, value, &head, &tail)) return st;
    // Qualifiers travel along: Side of a curve; u, v and Side of a surface.
    std::vector<int> copied;
    if (geo == LP_GEO_CURVE) copied = {41};
    if (geo == LP_GEO_SURFACE) copied = {28, 29, 41};
    for (int code : copied) {
      for (const LpNode* a = sub->next; a && a->kind == LP_NODE_PAIR; a = a->next) {
        const auto* item = static_cast<const LpNode*>(a->value);
        if (item && item->kind == LP_NODE_PAIR && lpPickAttributeCode(item) == code) {
          LpNode* pair = nullptr;
          if (int st = LpaGetNewNode(store, &pair)) return st;
          pair->value = const_cast<LpNode*>(item);
          tail->next = pair;
          tail = pair;
          break;
        }
      }
    }
    if (int st = lpPickCloseList(store, &head, tail)) return st;
    if (int st = lpPickAppendResult(store, head)) return st;
  }
  return 0;
}

}  // namespace

int LpAtoi(const char* text, int* value) {
  *value = 0;
  const char* p = text;
  bool negative = false;
  if (!(*p >= '0' && *p <= '9')) {
    while (*p == ' ') ++p;
    if (*p != '+' && *p != '-') return 0;
    negative = *p == '-';
    ++p;
  }
  int v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const int digit = *p - '0';
    if (v > 214748364 || (v == 214748364 && digit >= 7)) return LP_STS_ATOI_OVERFLOW;
    v = v * 10 + digit;
  }
  *value = negative ? -v : v;
  return 0;
}

int LpEvalOpPickList(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  (void)result;
  if (!arguments || arguments->kind != LP_NODE_PAIR) return LP_STS_PICKLIST_NO_ARGUMENT;
  const auto* list = static_cast<const LpNode*>(arguments->value);
  if (!list || list->kind != LP_NODE_PAIR) return LP_STS_PICKLIST_ATOM_ARGUMENT;
  if (LpListLength(arguments) < 2) return LP_STS_PICKLIST_TOO_SHORT;
  const char* op = lpPickText(lpPickItem(arguments, 1));
  if (!op) return LP_STS_PICKLIST_NO_OPERATION;
  switch (LpKeywordCode(op, LP_ROW_PICKLIST_OP)) {
    case 1:
      return lpPickEnumerate(store, list);
    case 2:
    case 3:
      return lpPickMerge(store, list, false);
    case 4:
      return lpPickMerge(store, list, true);
    default:
      return LP_STS_PICKLIST_BAD_OPERATION;
  }
}
