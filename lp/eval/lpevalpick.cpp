// Evaluate PickList: enumeration of sublists and the merge of pick lists
// (union and difference of their entity keys) written back as compressed
// pick-list tokens.
#include <algorithm>
#include <climits>
#include <functional>
#include <new>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpevalmerge.h"
#include "lp/eval/lpevalops.h"
#include "lp/eval/lpstore.h"

namespace {

// Entity key of a sublist: row, class code, id, sub-entities, side.
struct LpMergeKey {
  // The row says which keyword table the code belongs to. An unused sub-entity or side is 0: the
  // id text "5.2.1" gives id 5 and sub {2, 1, 0}.
  int row, code, id, sub[3], side;
};

// The id is left out on purpose: keys that agree here can share a run.
bool lpMergeSameClass(const LpMergeKey& a, const LpMergeKey& b) {
  return a.row == b.row && a.code == b.code && a.sub[0] == b.sub[0] && a.sub[1] == b.sub[1] && a.sub[2] == b.sub[2] &&
         a.side == b.side;
}

// Order of the class parts of two keys: row, class, sub-entities, side.
int lpMergeClassOrder(const LpMergeKey& a, const LpMergeKey& b) {
  // Must compare the same fields as lpMergeSameClass, so that 0 here and true there mean the same
  // thing.
  const int x[6] = {a.row, a.code, a.sub[0], a.sub[1], a.sub[2], a.side};
  const int y[6] = {b.row, b.code, b.sub[0], b.sub[1], b.sub[2], b.side};
  for (int i = 0; i < 6; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

// The id counts last, which keeps the ids of one class together. The cursors hand out keys in this
// order and the union and difference rely on it.
int lpMergeKeyOrder(const LpMergeKey& a, const LpMergeKey& b) {
  if (int c = lpMergeClassOrder(a, b)) return c;
  return a.id == b.id ? 0 : (a.id < b.id ? -1 : 1);
}

// Counts from 0 and gives null past the end or for a non-list, so calls can be nested without
// checks between them.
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
  // Geometry codes outside this set are not rejected at once; the name still gets a try as a
  // finite-element class.
  if ((geo >= 1 && geo <= 8) || geo == LP_GEO_COORD) {
    key->row = LP_ROW_GEOMETRY, key->code = geo;
  } else if (int fem = LpKeywordCode(cls, LP_ROW_FEM)) {
    key->row = LP_ROW_FEM, key->code = fem;
  } else {
    return LP_STS_MERGE_BAD_CLASS;
  }
  // The id comes from the first attribute whatever its name; a missing text reads as id 0.
  const char* text = lpPickFirstValue(lpPickItem(sublist, 1));
  if (!text) text = "";
  if (int st = LpAtoi(text, &key->id)) return st;
  // LpAtoi does not report where it stopped, so blanks, sign and digits are skipped again to reach
  // the first dot.
  const char* p = text;
  while (*p == ' ') ++p;
  if (*p == '+' || *p == '-') ++p;
  while (*p >= '0' && *p <= '9') ++p;
  // For "12.3.4" the first pass stores 3 and moves to ".4", the second stores 4. Parts after the
  // third are ignored.
  for (int k = 0; k < 3 && *p == '.'; ++k) {
    if (int st = LpAtoi(p + 1, &key->sub[k])) return st;
    ++p;
    while (*p && *p != '.') ++p;
  }
  // The side may stand at any place among the attributes; the first one found counts.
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

// A pick list is a list of sublists; a list whose first element is a
// sublist of its own (its first item an atom) is one pick list, otherwise a
// list of pick lists.
bool lpPickIsOnePickList(const LpNode* list) {
  // In ((Node (Id 5))) the first element starts with an atom, so this is one pick list; in (((Node
  // (Id 5)))) it starts with a pair, so the outer list holds pick lists.
  const LpNode* first = lpPickItem(list, 0);
  const LpNode* head = first && first->kind == LP_NODE_PAIR ? static_cast<const LpNode*>(first->value) : nullptr;
  return head && head->kind == LP_NODE_ATOM;
}

// The new pair's next is not set here, so the list is complete only after lpPickCloseList.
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

// With nothing appended, the nil atom itself becomes the list.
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

// ---- runs, the accumulator and the cursor -------------------------------------------------

// A run: the ids first, first + step, ... last of one key (its id unused).
struct LpMergeRun {
  LpMergeKey key;
  // The step is negative for descending input: 9, 7, 5 is stored as first 9, last 5, step -2. A
  // single id has first equal to last and step 1.
  int first, last, step;
};
using LpMergeChain = std::vector<LpMergeRun>;

// Run accumulator: keys in, runs appended to the chain.
class LpMergeAccumulator {
 public:
  explicit LpMergeAccumulator(LpMergeChain* out) : out_(out) {}

  // Holds back the ids of the progression in hand until one breaks it. For 1, 2, 3, 7 the third id
  // fits the step 1, the 7 does not, so 1 to 3 goes out as one run and 7 starts the next. The last
  // ids reach the chain only through flush.
  void add(const LpMergeKey& k) {
    if (n_ == 0) return start(k);
    if (!lpMergeSameClass(k, key_)) {
      flush();
      return start(k);
    }
    if (n_ == 1) {
      if (k.id != s_) {
        p_ = k.id, m_ = static_cast<long long>(k.id) - s_, n_ = 2;
      } else {
        // A repeated id is written out and stays pending as well, so 5, 5 gives two runs and a
        // single pick list keeps its repeats.
        emit(s_, s_, 1);
      }
      return;
    }
    // Computed in 64 bits, since the latest id plus the step can leave the int range.
    if (static_cast<long long>(k.id) == static_cast<long long>(p_) + m_) {
      p_ = k.id, ++n_;
      return;
    }
    // Two ids are no proof of a progression, so only the first goes out and the second may open a
    // better one: 1, 5, 6, 7 gives 1 and then 5 to 7.
    if (n_ == 2) {
      emit(s_, s_, 1);
      if (k.id == p_) {
        emit(p_, p_, 1);
        // The repeat of the second id becomes the only pending one; a progression of step 0 is
        // never formed.
        s_ = p_, n_ = 1;
      } else {
        // The order matters: the step and the new start both need the old p_ before it is
        // replaced. The count stays 2.
        m_ = static_cast<long long>(k.id) - p_, s_ = p_, p_ = k.id;
      }
      return;
    }
    emit(s_, p_, m_);
    start(k);
  }

  void flush() {
    if (n_ == 1) emit(s_, s_, 1);
    if (n_ >= 2) emit(s_, p_, m_);
    // Clearing the count makes a second flush harmless and lets the accumulator be used again.
    n_ = 0;
  }

 private:
  void start(const LpMergeKey& k) { key_ = k, s_ = k.id, n_ = 1; }
  // A step beyond 32 bits (ids of opposite signs far apart) is written as
  // two single ids.
  void emit(int first, int last, long long step) {
    // Such a run holds exactly two ids, since a third would lie outside the int range; writing the
    // two ends therefore loses nothing.
    if (step > INT_MAX || step < INT_MIN) {
      out_->push_back({key_, first, first, 1});
      out_->push_back({key_, last, last, 1});
      return;
    }
    out_->push_back({key_, first, last, static_cast<int>(step)});
  }

  // Not owned; the chain must outlive the accumulator.
  LpMergeChain* out_;
  LpMergeKey key_{};
  // s_ is the first pending id, p_ the latest and n_ their number. p_ and m_ have a meaning only
  // from two pending ids on; start leaves them stale.
  int s_ = 0, p_ = 0, n_ = 0;
  long long m_ = 1;
};

// Every key of a pick list through the accumulator into the chain.
int lpMergeListToChain(const LpNode* pickList, LpMergeChain* chain) {
  // Keys go in as the list has them, unsorted, so this step alone keeps order and repeats.
  LpMergeAccumulator acc(chain);
  for (const LpNode* l = pickList; l && l->kind == LP_NODE_PAIR; l = l->next) {
    LpMergeKey k;
    if (int st = lpMergeSublistKey(static_cast<const LpNode*>(l->value), &k)) return st;
    acc.add(k);
  }
  acc.flush();
  return 0;
}

// The % operator takes the sign of a, so -3 % 5 is -3; shifting it to 2 puts -3 and 2 in the same
// residue class.
long long lpMergeFloorMod(long long a, long long m) {
  const long long r = a % m;
  return r < 0 ? r + m : r;
}

// A copy of a chain that hands out its keys in ascending order without
// repeats. The runs are normalised (positive step, first the smallest id,
// last on the progression), sorted, and neighbours of one key, step and
// residue that overlap or touch are joined. Keys come from a k-way merge of
// the runs of one group whose windows open as the ids reach their first
// ids, so runs that lie apart cost nothing beyond their own ids.
struct LpMergeCursorMemory {};

class LpMergeCursor {
 public:
  // The handler turns an allocation failure of the constructor into a type of its own, which lets
  // LpaEvalMerge tell a cursor failure (14000306) from a run failure (14000305).
  explicit LpMergeCursor(const LpMergeChain& chain) try : runs_() { build(chain); } catch (const std::bad_alloc&) {
    throw LpMergeCursorMemory{};
  }

  void build(const LpMergeChain& chain) {
    runs_.reserve(chain.size());
    for (const LpMergeRun& r : chain) {
      Run n{r.key, r.first, r.last, r.step};
      // A single id gets step 1, which avoids a division by zero below and lets it join
      // neighbouring runs of step 1.
      if (n.first == n.last || n.step == 0) n.step = 1;
      // Turns a descending run around: 9 to 5 by -2 gets step 2, count 2 and smallest id 5, so it
      // becomes 5 to 9. The last id must be set before first is overwritten.
      if (n.step < 0) {
        n.step = -n.step;
        const long long count = (n.first - n.last) / n.step;
        const long long smallest = n.first - n.step * count;
        n.last = n.first;
        n.first = smallest;
      }
      // Rounds the end down to an id the run really reaches: 1 to 10 by 4 ends at 9.
      n.last = n.first + n.step * ((n.last - n.first) / n.step);
      if (n.last < n.first) n.last = n.first;
      runs_.push_back(n);
    }
    // Places runs that could be joined side by side, with the lower start and then the longer run
    // first, so one pass over neighbours is enough.
    std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
      if (int c = lpMergeClassOrder(a.key, b.key)) return c < 0;
      if (a.step != b.step) return a.step < b.step;
      const long long ra = lpMergeFloorMod(a.first, a.step), rb = lpMergeFloorMod(b.first, b.step);
      if (ra != rb) return ra < rb;
      if (a.first != b.first) return a.first < b.first;
      return a.last > b.last;
    });
    size_t kept = 0;
    for (size_t i = 0; i < runs_.size(); ++i) {
      if (kept > 0) {
        Run& a = runs_[kept - 1];
        const Run& b = runs_[i];
        // Runs also join when the second starts one step after the first ends: 1 to 5 and 7 to 9,
        // both by 2, become 1 to 9 by 2. Runs of different steps stay apart and their common ids
        // are dropped in next.
        if (lpMergeSameClass(a.key, b.key) && a.step == b.step &&
            lpMergeFloorMod(a.first, a.step) == lpMergeFloorMod(b.first, b.step) && b.first >= a.first &&
            b.first <= a.last + a.step) {
          // The second run may lie wholly inside the first, hence the larger end.
          a.last = std::max(a.last, b.last);
          continue;
        }
      }
      runs_[kept++] = runs_[i];
    }
    runs_.resize(kept);
    // Sorted again without regard to step, because next opens the runs of a class by their first
    // id.
    std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
      if (int c = lpMergeClassOrder(a.key, b.key)) return c < 0;
      if (a.first != b.first) return a.first < b.first;
      return a.last > b.last;
    });
  }

  // 0 with the next key, -1 when every key was handed out.
  int next(LpMergeKey* key) {
    for (;;) {
      // An empty heap means a new class or a gap in the same one. Runs still unopened in the same
      // class start above every id already handed out, so forgetting the previous id lets no
      // repeat through.
      if (heap_.empty()) {
        if (nextRun_ >= runs_.size()) return -1;
        group_ = nextRun_;
        havePrevious_ = false;
        push(nextRun_++);
      }
      // Runs of the group that start no later than the smallest pending id
      // join the window.
      while (nextRun_ < runs_.size() && lpMergeSameClass(runs_[nextRun_].key, runs_[group_].key) &&
             runs_[nextRun_].first <= heap_.front().first)
        push(nextRun_++);
      // std::greater makes the heap front the smallest id; pop_heap moves it to the back, where it
      // is taken off.
      std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
      Pending top = heap_.back();
      heap_.pop_back();
      const Run& run = runs_[top.run];
      // The run goes back with its next id, so each open run has at most one entry in the heap.
      if (top.first + run.step <= run.last) {
        heap_.push_back({top.first + run.step, top.run});
        std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
      }
      // Ids leave the heap in ascending order, so equal ones are neighbours and one remembered id
      // is enough. Runs 1 to 5 by 2 and 3 to 4 yield 1, 3, 3, 4, 5, and the second 3 is dropped
      // here.
      if (havePrevious_ && top.first == previous_) continue;
      havePrevious_ = true;
      previous_ = top.first;
      *key = run.key;
      key->id = static_cast<int>(top.first);
      return 0;
    }
  }

 private:
  struct Run {
    LpMergeKey key;
    // Wider than the ids, so that first + step cannot overflow near the end of the int range.
    long long first, last, step;
  };
  struct Pending {
    long long first;
    size_t run;
    bool operator>(const Pending& o) const { return first != o.first ? first > o.first : run > o.run; }
  };
  void push(size_t i) {
    heap_.push_back({runs_[i].first, i});
    std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
  }

  std::vector<Run> runs_;
  std::vector<Pending> heap_;
  // nextRun_ is the first run not yet opened; group_ is the run whose key tells which class the
  // heap is working on.
  size_t nextRun_ = 0, group_ = 0;
  bool havePrevious_ = false;
  long long previous_ = 0;
};

// Union: every key of either cursor once. Difference: the keys of a that b
// does not hold.
void lpMergeUnion(LpMergeCursor& a, LpMergeCursor& b, LpMergeAccumulator& acc) {
  // Works only on cursors that ascend without repeats. With a = 1, 2 and b = 2, 3 the 1 is added,
  // the equal 2 only advances a, and the rest of b then adds 2 and 3.
  LpMergeKey ka{}, kb{};
  int sa = a.next(&ka), sb = b.next(&kb);
  while (sa == 0 && sb == 0) {
    const int c = lpMergeKeyOrder(ka, kb);
    if (c == 0) {
      sa = a.next(&ka);  // b hands the key out
    } else if (c < 0) {
      acc.add(ka);
      sa = a.next(&ka);
    } else {
      acc.add(kb);
      sb = b.next(&kb);
    }
  }
  // At most one of these two loops has anything left to do.
  for (; sa == 0; sa = a.next(&ka)) acc.add(ka);
  for (; sb == 0; sb = b.next(&kb)) acc.add(kb);
  acc.flush();
}

// Walks both cursors in step. With a = 1, 2, 3 and b = 2 the 1 is added, the 2 skipped, b then
// runs out and the final loop adds 3. What b has left when a ends is of no interest.
void lpMergeDifference(LpMergeCursor& a, LpMergeCursor& b, LpMergeAccumulator& acc) {
  LpMergeKey ka{}, kb{};
  int sa = a.next(&ka), sb = b.next(&kb);
  while (sa == 0 && sb == 0) {
    const int c = lpMergeKeyOrder(ka, kb);
    if (c < 0) {
      acc.add(ka);
      sa = a.next(&ka);
    } else if (c == 0) {
      // Only a moves on; b falls behind and is advanced by the next comparison.
      sa = a.next(&ka);
    } else {
      sb = b.next(&kb);
    }
  }
  for (; sa == 0; sa = a.next(&ka)) acc.add(ka);
  acc.flush();
}

// The tokens of one run after those of the runs before it.
int lpMergeEmitRun(LpEvalStore* store, const LpMergeRun& r, int* prevRow, int* prevCode, LpNode** head, LpNode** tail) {
  // The class keyword is written only when row or code changes; runs that differ just in
  // sub-entity or side follow under the same keyword.
  if (r.key.row != *prevRow || r.key.code != *prevCode) {
    const char* kw = LpKeywordText(r.key.code, r.key.row);
    if (int st = lpPickAppendAtom(store, kw ? kw : "", head, tail)) return st;
    *prevRow = r.key.row, *prevCode = r.key.code;
  }
  std::string token = std::to_string(r.first);
  if (r.first != r.last) {
    // Two plain ids are written as two tokens, 4 and 9, rather than 4:9:5. With a sub-entity or a
    // side they stay one token, so that the suffix is written once for both.
    const bool two = static_cast<long long>(r.first) + r.step == r.last;
    if (two && r.key.sub[0] == 0 && r.key.side == 0) {
      if (int st = lpPickAppendAtom(store, token, head, tail)) return st;
      token = std::to_string(r.last);
    } else {
      token += ":" + std::to_string(r.last);
      // Step 1 is implied: 1 to 3 gives 1:3, while 1 to 9 by 2 gives 1:9:2.
      if (r.step != 1) token += ":" + std::to_string(r.step);
    }
  }
  // Stops at the first zero, so a sub-entity after a gap is not written.
  for (int k = 0; k < 3 && r.key.sub[k] != 0; ++k) token += "." + std::to_string(r.key.sub[k]);
  if (int st = lpPickAppendAtom(store, token, head, tail)) return st;
  if (r.key.side >= 1) {
    // The side follows its id as four separate atoms, the brackets included.
    for (const std::string& t : {std::string("("), std::string(LpKeywordText(41, LP_ROW_ATTRIBUTE)),
                                 std::to_string(r.key.side), std::string(")")})
      if (int st = lpPickAppendAtom(store, t, head, tail)) return st;
  }
  return 0;
}

// The pick lists of the argument: one pick list (its first element a
// sublist) or a list of pick lists.
std::vector<const LpNode*> lpMergeLists(const LpNode* argument) {
  // For a pair argument the result holds at least one list, which lpMergeDriver relies on when it
  // reads lists[0].
  std::vector<const LpNode*> lists;
  if (lpPickIsOnePickList(argument)) {
    lists.push_back(argument);
  } else {
    for (const LpNode* l = argument; l && l->kind == LP_NODE_PAIR; l = l->next)
      lists.push_back(static_cast<const LpNode*>(l->value));
  }
  return lists;
}

int lpMergeDriver(LpEvalStore* store, const LpNode* argument, LpNode** out, LpMergeOperation op) {
  *out = nullptr;
  if (!argument || argument->kind != LP_NODE_PAIR) return LP_STS_MERGE_NOT_A_LIST;
  const std::vector<const LpNode*> lists = lpMergeLists(argument);
  LpMergeChain chain;
  // With a single list the loop below does not run, so its runs go to the tokens without sorting
  // or removal of repeats.
  if (int st = lpMergeListToChain(lists[0], &chain)) return st;
  // The result so far is the left operand each time, so a difference takes away the second list,
  // then the third, and so on.
  for (size_t i = 1; i < lists.size(); ++i) {
    LpMergeChain other;
    if (int st = lpMergeListToChain(lists[i], &other)) return st;
    LpMergeCursor a(chain), b(other);
    // The cursors hold their own copies. Swapping with an empty vector releases the memory at once
    // and leaves chain empty to receive the result.
    LpMergeChain().swap(chain);
    LpMergeChain().swap(other);
    LpMergeAccumulator acc(&chain);
    if (op == LP_MERGE_DIFFERENCE)
      lpMergeDifference(a, b, acc);
    else
      lpMergeUnion(a, b, acc);
  }
  LpNode *head = nullptr, *tail = nullptr;
  // No row is -1, so the first run always writes its class keyword.
  int prevRow = -1, prevCode = -1;
  for (const LpMergeRun& r : chain)
    if (int st = lpMergeEmitRun(store, r, &prevRow, &prevCode, &head, &tail)) return st;
  if (int st = lpPickCloseList(store, &head, tail)) return st;
  // The token list is wrapped as the only element of an outer list, the form LpEvalOpPickList
  // hands to LpaEXTEND.
  LpNode* pair = nullptr;
  if (int st = LpaGetNewNode(store, &pair)) return st;
  LpNode* nil = nullptr;
  if (int st = LpNewNilNode(store, &nil)) return st;
  pair->value = head;
  pair->next = nil;
  *out = pair;
  return 0;
}

}  // namespace

int LpaEvalPicklistEnumerate(LpEvalStore* store, const LpNode* pickList) {
  for (const LpNode* l = pickList; l && l->kind == LP_NODE_PAIR; l = l->next) {
    const auto* sub = static_cast<const LpNode*>(l->value);
    if (!sub || LpListLength(sub) < 2) return LP_STS_ENUMERATE_BAD_SUBLIST;
    const char* cls = lpPickText(lpPickItem(sub, 0));
    if (!cls || !*cls) return LP_STS_ENUMERATE_BAD_SUBLIST;
    std::string clsText = cls, value;
    const LpNode* first = lpPickItem(sub, 1);
    int geo = 0;
    // Finite-element names are tried first here, whereas lpMergeSublistKey tries geometry first.
    if (int fem = LpKeywordCode(cls, LP_ROW_FEM)) {
      const char* v = lpPickFirstValue(first);
      value = v ? v : "";
      // Attribute 2 is the Label; only then is the class name as written replaced by the keyword
      // text.
      if (first && first->kind == LP_NODE_PAIR && lpPickAttributeCode(first) == 2)
        clsText = LpKeywordText(fem, LP_ROW_FEM);
    } else if ((geo = LpKeywordCode(cls, LP_ROW_GEOMETRY)) != 0) {
      if (geo == LP_GEO_POINT_IMMEDIATE || geo == LP_GEO_SCREEN_PICK || geo == LP_GEO_VECTOR_IMMEDIATE) {
        // These classes hold their values as bare atoms rather than in an attribute, so up to
        // three texts are joined with blanks. An element that is no string is left out.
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
    // The outer loop runs over the codes, so the qualifiers come out in this fixed order whatever
    // their order in the sublist; only the first of each is taken.
    for (int code : copied) {
      for (const LpNode* a = sub->next; a && a->kind == LP_NODE_PAIR; a = a->next) {
        const auto* item = static_cast<const LpNode*>(a->value);
        if (item && item->kind == LP_NODE_PAIR && lpPickAttributeCode(item) == code) {
          LpNode* pair = nullptr;
          if (int st = LpaGetNewNode(store, &pair)) return st;
          // The item is shared with the input sublist, not copied, so a later change to it shows
          // in both.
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

int LpaEvalMerge(LpEvalStore* store, const LpNode* lists, LpNode** out, LpMergeOperation op) {
  // Allocation failures inside the merge arrive as exceptions and are turned into status codes
  // here, with the result reset to null.
  try {
    return lpMergeDriver(store, lists, out, op);
  } catch (const LpMergeCursorMemory&) {
    *out = nullptr;
    return LP_STS_MERGE_NO_CURSOR_MEMORY;
  } catch (const std::bad_alloc&) {
    *out = nullptr;
    return LP_STS_MERGE_NO_RUN_MEMORY;
  }
}

// The same union as Add: one list comes back compressed in its own order, several are merged.
int LpaEvalPicklistNormalize(LpEvalStore* store, const LpNode* lists, LpNode** out) {
  return LpaEvalMerge(store, lists, out, LP_MERGE_UNION);
}

int LpaEvalPicklistAdd(LpEvalStore* store, const LpNode* lists, LpNode** out) {
  return LpaEvalMerge(store, lists, out, LP_MERGE_UNION);
}

int LpaEvalPicklistDelete(LpEvalStore* store, const LpNode* lists, LpNode** out) {
  return LpaEvalMerge(store, lists, out, LP_MERGE_DIFFERENCE);
}

int LpAtoi(const char* text, int* value) {
  *value = 0;
  const char* p = text;
  bool negative = false;
  // Blanks are skipped only in front of a sign: " -12" gives -12, but " 12" gives 0 with status 0.
  if (!(*p >= '0' && *p <= '9')) {
    while (*p == ' ') ++p;
    if (*p != '+' && *p != '-') return 0;
    negative = *p == '-';
    ++p;
  }
  int v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const int digit = *p - '0';
    // Tested before the multiplication, so v cannot overflow: after 214748364 a digit 6 is
    // accepted and a 7 refused. On refusal the value stays 0.
    if (v > 214748364 || (v == 214748364 && digit >= 7)) return LP_STS_ATOI_OVERFLOW;
    v = v * 10 + digit;
  }
  *value = negative ? -v : v;
  return 0;
}

int LpEvalOpPickList(LpEvalStore* store, LpNode* arguments, LpNode** result) {
  (void)result;
  // The checks run from the outside in, so each kind of malformed argument gets its own status
  // before any work starts.
  if (!arguments || arguments->kind != LP_NODE_PAIR) return LP_STS_PICKLIST_NO_ARGUMENT;
  const auto* list = static_cast<const LpNode*>(arguments->value);
  if (!list || list->kind != LP_NODE_PAIR) return LP_STS_PICKLIST_ATOM_ARGUMENT;
  if (LpListLength(arguments) < 2) return LP_STS_PICKLIST_TOO_SHORT;
  const char* op = lpPickText(lpPickItem(arguments, 1));
  if (!op) return LP_STS_PICKLIST_NO_OPERATION;
  const int code = LpKeywordCode(op, LP_ROW_PICKLIST_OP);
  switch (code) {
    case 1:
      // Enumerate appends its lists to the result itself; the other operations return a token list
      // that is appended below.
      return LpaEvalPicklistEnumerate(store, list);
    case 2:
    case 3:
    case 4: {
      LpNode* tokens = nullptr;
      const int st = code == 2   ? LpaEvalPicklistNormalize(store, list, &tokens)
                     : code == 3 ? LpaEvalPicklistAdd(store, list, &tokens)
                                 : LpaEvalPicklistDelete(store, list, &tokens);
      // Added only on success, so a failed merge leaves the result without tokens.
      if (st == 0) LpaEXTEND(store, tokens);
      return st;
    }
    default:
      return LP_STS_PICKLIST_BAD_OPERATION;
  }
}
