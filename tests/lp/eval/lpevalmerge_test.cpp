// The union and difference of evaluated pick lists against a set of keys
// kept by the test: random lists of several classes, sub-entities and sides,
// written as text, merged, and the tokens read back run by run.
#include "lp/eval/lpevalmerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "lp/eval/lpevalops.h"
#include "lp/eval/lpstore.h"
#include "tests/lp/eval/lptestlist.h"

namespace {

// row, class code, sub-entities, side, id: the order of the merged tokens.
using Key = std::tuple<int, int, int, int, int, int, int>;

// Row and code together name a class, since Curve and Surface share row 3 and Node and Element
// share row 4. Keys compare the row first and then the code, so merged tokens are expected in the
// order Curve, Surface, Node, Element.
struct ClassText {
  const char* name;
  int row, code;
};
// randomList draws an index from 0 to 3 into this table, so an added class is not drawn until that
// range grows too.
constexpr ClassText kClasses[] = {{"Curve", 3, 3}, {"Surface", 3, 5}, {"Node", 4, 1}, {"Element", 4, 2}};

// Writes one key as pick-list text: row 4, code 2, sub-entity 1, id 7 gives "Element 7.1", and row
// 3, code 5, side 2, id 3 gives "Surface 3 (Side 2)".
std::string keyText(const Key& k) {
  const auto [row, code, s0, s1, s2, side, id] = k;
  std::string t;
  for (const ClassText& c : kClasses)
    if (c.row == row && c.code == code) t = c.name;
  t += " " + std::to_string(id);
  for (int s : {s0, s1, s2}) {
    // A 0 ends the sub-entities, so a nonzero one behind a 0 would be dropped from the text.
    if (s == 0) break;
    t += "." + std::to_string(s);
  }
  if (side) t += " (Side " + std::to_string(side) + ")";
  return t;
}

// The keys of a merged token list "(Class a a:b a:b:s.n ( Side k ) ...)".
std::vector<Key> expandTokens(const std::string& text) {
  // Cuts off the outer parentheses; "()" leaves no tokens and so gives no keys. Splitting on
  // blanks works because the merged form sets inner parentheses apart, as in "( Side 1 )".
  std::istringstream in(text.substr(1, text.size() - 2));
  std::vector<std::string> tokens;
  for (std::string t; in >> t;) tokens.push_back(t);
  std::vector<Key> out;
  int row = 0, code = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    // A class name holds for every range up to the next name. The word Side never gets here,
    // because the branch for "(" skips it.
    if (std::isalpha(static_cast<unsigned char>(t[0]))) {
      for (const ClassText& c : kClasses)
        if (t == c.name) row = c.row, code = c.code;
      continue;
    }
    if (t == "(") {
      // ( Side k ): the side of the run just read.
      const int side = std::stoi(tokens[i + 2]);
      // Side -1 marks keys whose side is not known yet. Earlier runs were settled when the next
      // range began, so walking back from the end reaches just the run before this parenthesis.
      for (auto it = out.rbegin(); it != out.rend() && std::get<5>(*it) == -1; ++it) std::get<5>(*it) = side;
      // Moves from "(" to ")", and the loop's own increment then steps past it.
      i += 3;
      continue;
    }
    // A new range shows that the run before it had no side. In "3 3:4 ( Side 1 )" the first 3 gets
    // side 0 here, and 3:4 gets side 1 later.
    for (Key& k : out)
      if (std::get<5>(k) == -1) std::get<5>(k) = 0;
    std::string range = t, subs;
    // "5:6.2" splits into the range "5:6" and the sub-entities ".2", which apply to every id of
    // the range.
    if (const size_t dot = t.find('.'); dot != std::string::npos) range = t.substr(0, dot), subs = t.substr(dot);
    int sub[3] = {0, 0, 0};
    // p stands on the dot before the next number. For ".1.2" the first pass reads 1 and moves p to
    // 2; the second finds no further dot, reads 2 and puts p at the end.
    for (int k = 0, p = 0; k < 3 && p < static_cast<int>(subs.size()); ++k) {
      const size_t next = subs.find('.', static_cast<size_t>(p) + 1);
      sub[k] = std::stoi(subs.substr(static_cast<size_t>(p) + 1, next - p - 1));
      p = next == std::string::npos ? static_cast<int>(subs.size()) : static_cast<int>(next);
    }
    long long first = 0, last = 0, step = 1;
    // Two numbers leave the step at 1, and a single number is a run of one id.
    const int parts = std::sscanf(range.c_str(), "%lld:%lld:%lld", &first, &last, &step);
    if (parts == 1) last = first;
    EXPECT_GT(step, 0) << t;
    // A step of 0 would keep the loop below from ending, so the text is given up once the failure
    // is recorded.
    if (step <= 0) return out;
    // The last id need not be hit: 1:10:4 gives 1, 5 and 9. The 64-bit counter lets the final
    // addition pass the largest int without overflow.
    for (long long id = first; id <= last; id += step)
      out.emplace_back(row, code, sub[0], sub[1], sub[2], -1, static_cast<int>(id));
  }
  // No range follows the last run to settle it, so its open sides become 0 here.
  for (Key& k : out)
    if (std::get<5>(k) == -1) std::get<5>(k) = 0;
  return out;
}

// Returns at least n keys and at most n + 5, since a run of up to six is appended whole. Ids can
// repeat, come in falling order and go beyond idRange: start 40 with step 3 reaches 55 in six ids.
std::vector<Key> randomList(std::mt19937& rng, int n, int idRange) {
  std::vector<Key> keys;
  std::uniform_int_distribution<int> cls(0, 3), id(1, idRange), sub(0, 2), side(0, 2), run(1, 6), pick(0, 9);
  while (static_cast<int>(keys.size()) < n) {
    const ClassText& c = kClasses[cls(rng)];
    // Sub-entities are drawn just for Element and sides just for Curve and Surface; 0 stands for
    // none.
    const int s = c.code == 2 && c.row == 4 ? sub(rng) : 0;
    const int sd = c.row == 3 ? side(rng) : 0;
    // Mostly short progressions, up or down, with an occasional stray id.
    const int start = id(rng), step = pick(rng) < 5 ? 1 : (pick(rng) < 5 ? 3 : -2), len = run(rng);
    for (int k = 0; k < len; ++k) {
      const int v = start + k * step;
      // A falling run can go below 1: start 3 with step -2 gives 3, 1, -1, and the last is
      // dropped. The start itself is at least 1, so each pass adds a key and the outer loop ends.
      if (v >= 1) keys.emplace_back(c.row, c.code, s, 0, 0, sd, v);
    }
  }
  return keys;
}

// Repeats the class name for each key, as in "(Node 1 Node 2)", so finding the runs is left to the
// merge.
std::string listText(const std::vector<Key>& keys) {
  std::string t = "(";
  for (const Key& k : keys) t += (t.size() > 1 ? " " : "") + keyText(k);
  return t + ")";
}

// The merged keys of the lists (mode 10 Add, 11 Delete) and the status.
std::vector<Key> mergeByText(const std::vector<std::vector<Key>>& lists, int mode) {
  std::string text;
  for (const auto& l : lists) text += listText(l) + " ";
  LpEvalStore* store = nullptr;
  EXPECT_EQ(LpEval(text.c_str(), mode, &store), 0);
  // The texts are copied out before the store is cleaned up.
  const std::vector<std::string> result = lptest::sublistTexts(store);
  LpEvalCleanup(store);
  EXPECT_EQ(result.size(), 1u);
  return result.empty() ? std::vector<Key>{} : expandTokens(result[0]);
}

// The sets supply the expected keys sorted and without duplicates. Comparing them as vectors
// therefore also checks the order of the merged tokens and that no key is written twice.
TEST(LpEvalMerge, UnionAndDifferenceMatchASetOfKeys) {
  std::mt19937 rng(62);
  for (int round = 0; round < 40; ++round) {
    const int listCount = 2 + round % 3;
    std::vector<std::vector<Key>> lists;
    // Gives 5 to 64 as the requested size: round 9, list 1 has (63 + 13) % 60 = 16, so 21 keys.
    // Ids start within 1 to 40, which makes overlaps between lists common.
    for (int i = 0; i < listCount; ++i) lists.push_back(randomList(rng, 5 + (round * 7 + i * 13) % 60, 40));
    std::set<Key> all, difference(lists[0].begin(), lists[0].end());
    for (const auto& l : lists) all.insert(l.begin(), l.end());
    // Delete takes every later list away from the first one, so list 0 alone seeds the difference.
    for (size_t i = 1; i < lists.size(); ++i)
      for (const Key& k : lists[i]) difference.erase(k);
    EXPECT_EQ(mergeByText(lists, 10), std::vector<Key>(all.begin(), all.end())) << "round " << round;
    EXPECT_EQ(mergeByText(lists, 11), std::vector<Key>(difference.begin(), difference.end())) << "round " << round;
  }
}

// Side and sub-entities sort ahead of the id. That is why Surface 3 without a side comes before
// 3:4 on side 1, and why Element 5.1 comes before the joined run 5:6.2.
TEST(LpEvalMerge, RunsOfEveryShapeCombine) {
  struct Case {
    const char* text;
    int mode;
    const char* tokens;
  } cases[] = {
      // Descending runs are turned round; overlapping runs of one step join.
      {"(Node 9 7 5 3) (Node 4)", 10, "(Node 3:5 7 9)"},
      {"(Node 1:20:3) (Node 4:40:3)", 10, "(Node 1:40:3)"},
      // Runs of different steps and residues interleave.
      {"(Node 1:30:3) (Node 2:30:3) (Node 3:30:3)", 10, "(Node 1:30)"},
      {"(Node 1:12) (Node 2:12:2)", 11, "(Node 1:11:2)"},
      {"(Node 5) (Node 5) (Node 5)", 10, "(Node 5)"},
      {"(Node 1:4) (Node 1:4)", 11, "()"},
      {"(Node 1:3) (Element 1:3)", 11, "(Node 1:3)"},
      // Sides and sub-entities keep keys apart.
      {"(Surface 3 (Side 1)) (Surface 3) (Surface 4 (Side 1))", 10, "(Surface 3 3:4 ( Side 1 ))"},
      {"(Element 5.2 Element 5.1) (Element 6.2)", 10, "(Element 5.1 5:6.2)"},
      // Large ids stay exact.
      {"(Node 2147483640 2147483646) (Node 2147483643)", 10, "(Node 2147483640:2147483646:3)"},
  };
  for (const Case& c : cases) {
    LpEvalStore* store = nullptr;
    ASSERT_EQ(LpEval(c.text, c.mode, &store), 0) << c.text;
    EXPECT_EQ(lptest::sublistTexts(store), std::vector<std::string>{c.tokens}) << c.text;
    LpEvalCleanup(store);
  }
}

TEST(LpEvalMerge, EntriesGiveOneTokenListOrAStatus) {
  LpEvalStore* s = LpEvalUtil();
  LpNode* lists = nullptr;
  ASSERT_EQ(LpEvalParseText(s, "(((Node (Id 4)) (Node (Id 2))) ((Node (Id 3))))", &lists), 0);
  LpNode* out = nullptr;
  // Reads the first sublist of a result. Each of its cells must hold an atom with text, which is
  // true of flat merged tokens but not of sublists such as (Node (Id 4)).
  const auto atoms = [](const LpNode* list) {
    std::vector<std::string> texts;
    for (const LpNode* l = static_cast<const LpNode*>(list->value); l && l->kind == LP_NODE_PAIR; l = l->next)
      texts.emplace_back(static_cast<const char*>(static_cast<const LpNode*>(l->value)->value));
    return texts;
  };
  ASSERT_EQ(LpaEvalPicklistAdd(s, lists, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(LpListLength(out), 1);
  EXPECT_EQ(atoms(out), (std::vector<std::string>{"Node", "2:4"}));
  // The same parsed lists serve both operations, so Add must leave its input intact. Here 3 is not
  // in the first list, and 2 and 4 both remain.
  ASSERT_EQ(LpaEvalPicklistDelete(s, lists, &out), 0);
  EXPECT_EQ(LpListLength(out), 1);
  EXPECT_EQ(atoms(out), (std::vector<std::string>{"Node", "2", "4"}));
  LpNode* atom = nullptr;
  ASSERT_EQ(LpStoreNewStringAtom(s, "x", 1, &atom), 0);
  // A non-null value beforehand lets the check below show that a refusal clears the output.
  out = atom;
  EXPECT_EQ(LpaEvalPicklistNormalize(s, atom, &out), LP_STS_MERGE_NOT_A_LIST);
  EXPECT_EQ(out, nullptr);
  LpNode* bad = nullptr;
  // The unknown class stands in the second list, so the refusal comes although the first list is
  // good.
  ASSERT_EQ(LpEvalParseText(s, "(((Node (Id 1))) ((Frob (Id 2))))", &bad), 0);
  out = atom;
  EXPECT_EQ(LpaEvalMerge(s, bad, &out, LP_MERGE_UNION), 14000218);
  EXPECT_EQ(out, nullptr);
  LpEvalCleanup(s);
}

}  // namespace
