// The numbering tables: ids held by id where dense and searched where sparse, with the same
// numbers, dofs and answers for unknown ids either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "trans/krv7zep/writer/numbering.h"

namespace {

struct NumberingCase {
  const char* name;
  std::vector<int32_t> ids;
  bool dense;
  std::vector<int32_t> unknown;  // ids the table must not hold
};

const std::vector<NumberingCase>& numberingCases() {
  static const std::vector<NumberingCase> cases = {
      {"contiguous", {1, 2, 3, 4, 5, 6}, true, {0, 7, -1, 1000}},
      {"contiguous from a large id", {900001, 900002, 900003}, true, {900000, 900004, 1}},
      {"gaps", {10, 12, 13, 17, 20, 21, 40}, true, {9, 11, 14, 19, 22, 39, 41}},
      {"sparse", {1, 1000, 50000, 2000000}, false, {0, 2, 999, 1001, 49999, 2000001}},
      {"negative and large", {-5, 3, 2147483647}, false, {-6, 0, 4, 2147483646}},
      {"not ascending", {5, 3, 4}, false, {1, 2, 6}},
      {"duplicates", {3, 3, 4}, false, {2, 5}},
      {"one id", {42}, true, {41, 43}},
  };
  return cases;
}

// The ids given as an array or one by one from a walk of them.
void addNumberingIds(NumberingTable& table, const std::vector<int32_t>& ids, bool walked) {
  if (walked)
    table.addIdsFrom([&ids](auto f) {
      for (int32_t id : ids) f(id);
    });
  else
    table.addIds(static_cast<int>(ids.size()), ids.data());
}

TEST(NumberingTable, NumbersEveryIdAndNoUnknownOne) {
  for (bool walked : {false, true})
    for (const NumberingCase& c : numberingCases()) {
      SCOPED_TRACE(walked ? "walked" : "array");
      NodeTable table(static_cast<int>(c.ids.size()));
      addNumberingIds(table, c.ids, walked);
      EXPECT_EQ(table.isDense(), c.dense) << c.name;
      if (c.name == std::string("not ascending")) continue;  // found by search: ascending ids only
      EXPECT_EQ(table.count(), static_cast<int>(c.ids.size())) << c.name;
      for (int32_t id : c.ids) {
        EXPECT_TRUE(table.contains(id)) << c.name << " " << id;
        EXPECT_EQ(table.number(id), 0) << c.name << " " << id;
        int32_t count = 0, code = 0;
        EXPECT_EQ(table.dofs(id, count, code), 0) << c.name << " " << id;
        EXPECT_EQ(count, 6) << c.name << " " << id;
      }
      int32_t next = 7;
      for (int32_t id : c.ids) table.setNumber(id, next++);
      next = 7;
      for (size_t i = 0; i < c.ids.size(); ++i, ++next) {
        // Of equal ids the last number given holds.
        if (i + 1 == c.ids.size() || c.ids[i + 1] != c.ids[i]) {
          EXPECT_EQ(table.number(c.ids[i]), next) << c.name;
        }
      }
      for (int32_t id : c.unknown) {
        EXPECT_FALSE(table.contains(id)) << c.name << " " << id;
        EXPECT_EQ(table.number(id), 0) << c.name << " " << id;
        table.setNumber(id, 99);
        EXPECT_EQ(table.number(id), 0) << c.name << " " << id;
      }
    }
}

TEST(NumberingTable, IdsBeyondTheCapacityAreDropped) {
  const std::vector<int32_t> ids = {1, 2, 3, 4, 5};
  ElementTable walked(3);
  addNumberingIds(walked, ids, true);
  EXPECT_EQ(walked.count(), 3);
  EXPECT_TRUE(walked.contains(3));
  EXPECT_FALSE(walked.contains(4));

  ElementTable table(3);
  table.addIds(5, ids.data());
  EXPECT_EQ(table.count(), 3);
  EXPECT_TRUE(table.contains(3));
  EXPECT_FALSE(table.contains(4));
  table.addIds(1, ids.data() + 4);
  EXPECT_EQ(table.count(), 3);
  EXPECT_FALSE(table.contains(5));

  ElementTable none(0);
  none.addIds(5, ids.data());
  EXPECT_EQ(none.count(), 0);
  EXPECT_FALSE(none.contains(1));
  EXPECT_EQ(none.number(1), 0);
}

// Ids taken in a second call go into a searched table that keeps the numbers and dofs given.
TEST(NumberingTable, SecondCallKeepsWhatTheFirstIdsHold) {
  const std::vector<int32_t> first = {10, 11, 13}, second = {50, 90};
  NodeTable table(10);
  table.addIds(3, first.data());
  ASSERT_TRUE(table.isDense());
  table.setNumber(11, 4);
  table.setNumber(13, 5);
  EXPECT_EQ(table.raiseDofs(13, 3, 123), 0);
  table.addIds(2, second.data());
  EXPECT_FALSE(table.isDense());
  EXPECT_EQ(table.count(), 5);
  EXPECT_EQ(table.number(10), 0);
  EXPECT_EQ(table.number(11), 4);
  EXPECT_EQ(table.number(13), 5);
  EXPECT_FALSE(table.contains(12));
  EXPECT_TRUE(table.contains(90));
  int32_t count = 0, code = 0;
  ASSERT_EQ(table.dofs(13, count, code), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(code, 123);
  ASSERT_EQ(table.dofs(50, count, code), 0);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(table.countUnnumbered(), 3);
}

TEST(NodeTable, DofsRiseOnlyAndUnknownIdsFail) {
  for (const NumberingCase& c : numberingCases()) {
    if (c.name == std::string("not ascending") || c.name == std::string("duplicates")) continue;
    NodeTable table(static_cast<int>(c.ids.size()));
    table.addIds(static_cast<int>(c.ids.size()), c.ids.data());
    const int32_t id = c.ids.back();
    int32_t count = 0, code = 0;
    ASSERT_EQ(table.dofs(id, count, code), 0) << c.name;
    EXPECT_EQ(count, 6) << c.name;  // unset
    EXPECT_EQ(code, -1) << c.name;
    EXPECT_EQ(table.raiseDofs(id, 3, 123), 0);
    EXPECT_EQ(table.raiseDofs(id, 2, 12), 0);  // lower: kept
    table.dofs(id, count, code);
    EXPECT_EQ(count, 3) << c.name;
    EXPECT_EQ(code, 123) << c.name;
    EXPECT_EQ(table.setDofs(id, 6, 123456), 0);
    table.dofs(id, count, code);
    EXPECT_EQ(count, 6) << c.name;
    EXPECT_EQ(code, 123456) << c.name;
    for (int32_t unknown : c.unknown) {
      EXPECT_EQ(table.raiseDofs(unknown, 6, 123456), -1) << c.name << " " << unknown;
      EXPECT_EQ(table.dofs(unknown, count, code), -1) << c.name << " " << unknown;
      EXPECT_TRUE(table.isNumberedOrAbsent(unknown)) << c.name << " " << unknown;
    }
    EXPECT_FALSE(table.isNumberedOrAbsent(id)) << c.name;
    EXPECT_EQ(table.countUnnumbered(), static_cast<int>(c.ids.size())) << c.name;
    table.setNumber(id, 1);
    EXPECT_TRUE(table.isNumberedOrAbsent(id)) << c.name;
    EXPECT_EQ(table.countUnnumbered(), static_cast<int>(c.ids.size()) - 1) << c.name;
  }
}

// One pair given to many nodes, then other ids taken and a second pair given to some: every
// node keeps the pair it was given, in either order of the two.
TEST(NodeTable, OnePairForManyNodesThenASecond) {
  for (bool secondFirst : {false, true}) {
    SCOPED_TRACE(secondFirst ? "second pair given before ids are taken" : "second pair given after");
    std::vector<int32_t> ids;
    for (int32_t id = 1; id <= 300; ++id) ids.push_back(id * 2);
    NodeTable table(400);
    table.addIds(static_cast<int>(ids.size()), ids.data());
    std::map<int32_t, std::pair<int32_t, int32_t>> expected;
    for (int32_t id : ids) expected[id] = {6, -1};
    for (int32_t id : ids)
      if (id % 3 != 0) {
        ASSERT_EQ(table.setDofs(id, 6, 123456), 0);
        expected[id] = {6, 123456};
      }
    auto giveSecond = [&] {
      for (int32_t id : {4, 8, 9, 600})
        if (expected.count(id)) {
          ASSERT_EQ(table.raiseDofs(id, 7, 1234567), 0);
          expected[id] = {7, 1234567};
        }
    };
    const std::vector<int32_t> later = {601, 700, 777};
    if (secondFirst) giveSecond();
    table.addIds(static_cast<int>(later.size()), later.data());
    for (int32_t id : later) expected[id] = {6, -1};
    if (!secondFirst) giveSecond();
    for (const auto& [id, pair] : expected) {
      int32_t count = 0, code = 0;
      ASSERT_EQ(table.dofs(id, count, code), 0) << id;
      EXPECT_EQ(count, pair.first) << id;
      EXPECT_EQ(code, pair.second) << id;
    }
  }
}

// More distinct (count, code) pairs than a byte can index: every node keeps its own.
TEST(NodeTable, ManyDistinctDofPairsAreKept) {
  std::vector<int32_t> ids;
  for (int32_t id = 1; id <= 600; ++id) ids.push_back(id);
  for (bool dense : {true, false}) {
    std::vector<int32_t> given = ids;
    if (!dense)
      for (int32_t& id : given) id *= 1000;
    NodeTable table(static_cast<int>(given.size()) + 1);
    table.addIds(static_cast<int>(given.size()), given.data());
    ASSERT_EQ(table.isDense(), dense);
    for (size_t i = 0; i < given.size(); ++i)
      ASSERT_EQ(table.raiseDofs(given[i], static_cast<int32_t>(i % 7), static_cast<int32_t>(1000 + i)), 0);
    const int32_t later = given.back() + 5000;
    table.addIds(1, &later);
    ASSERT_TRUE(table.contains(later));
    for (size_t i = 0; i < given.size(); ++i) {
      int32_t count = 0, code = 0;
      ASSERT_EQ(table.dofs(given[i], count, code), 0);
      EXPECT_EQ(count, static_cast<int32_t>(i % 7)) << i;
      EXPECT_EQ(code, 1000 + static_cast<int32_t>(i)) << i;
    }
  }
}

// Numbers given in any order: rising runs, jumps, rewrites, zeros and ids taken later. Every
// table answers as a plain map of the number last given to each id it holds.
TEST(NumberingTable, NumbersAnswerAsAMapOfTheLastGiven) {
  struct Layout {
    const char* name;
    std::vector<int32_t> ids;
  };
  std::vector<Layout> layouts = {{"full", {}}, {"gaps", {}}, {"sparse", {}}};
  for (int32_t id = 1; id <= 2000; ++id) layouts[0].ids.push_back(id);
  for (int32_t id = 1; id <= 3000; ++id)
    if (id % 3 != 0) layouts[1].ids.push_back(id);
  for (int32_t i = 0; i < 2000; ++i) layouts[2].ids.push_back(i * 1000 + 7);

  using Ops = std::vector<std::pair<size_t, int32_t>>;  // (index of the id, number)
  const std::vector<std::pair<const char*, std::function<Ops(size_t)>>> sequences = {
      {"one rising run",
       [](size_t n) {
         Ops ops;
         for (size_t i = 0; i < n; ++i) ops.push_back({i, static_cast<int32_t>(i + 1)});
         return ops;
       }},
      {"runs with jumps and gaps",
       [](size_t n) {
         Ops ops;
         for (size_t i = 0; i < n; ++i)
           if (i % 97 < 90) ops.push_back({i, static_cast<int32_t>(i + 1 + (i / 97) * 5)});
         return ops;
       }},
      {"rewrites and zeros after a run",
       [](size_t n) {
         Ops ops;
         for (size_t i = 0; i < n; ++i) ops.push_back({i, static_cast<int32_t>(i + 1)});
         ops.push_back({n / 2, static_cast<int32_t>(n / 2 + 1)});  // the number it has
         ops.push_back({n / 3, 0});
         ops.push_back({n / 4, -7});
         ops.push_back({n - 1, 1});
         return ops;
       }},
      {"runs of two",
       [](size_t n) {
         Ops ops;
         for (size_t i = 0; i < n; ++i) ops.push_back({i, static_cast<int32_t>((i / 2) * 10 + i % 2 + 1)});
         return ops;
       }},
      {"descending",
       [](size_t n) {
         Ops ops;
         for (size_t i = n; i-- > 0;) ops.push_back({i, static_cast<int32_t>(n - i)});
         return ops;
       }},
      {"shuffled",
       [](size_t n) {
         Ops ops;
         std::vector<size_t> order(n);
         for (size_t i = 0; i < n; ++i) order[i] = i;
         std::shuffle(order.begin(), order.end(), std::mt19937(7));
         for (size_t i = 0; i < n; ++i) ops.push_back({order[i], static_cast<int32_t>(i + 1)});
         return ops;
       }},
      {"in the order of a plate's elements",
       [](size_t n) {
         // Corners a, a + 1, a + w + 1, a + w of the quads of a grid w slots wide, each slot
         // numbered when first met: runs begin and grow out of slot order.
         Ops ops;
         const size_t w = 40;
         std::vector<bool> met(n, false);
         int32_t next = 1;
         for (size_t row = 0; (row + 1) * w < n; ++row)
           for (size_t col = 0; col + 1 < w; ++col) {
             const size_t a = row * w + col;
             for (size_t corner : {a, a + 1, a + w + 1, a + w})
               if (corner < n && !met[corner]) {
                 met[corner] = true;
                 ops.push_back({corner, next++});
               }
           }
         for (size_t i = 0; i < n; ++i)
           if (!met[i]) ops.push_back({i, next++});
         return ops;
       }},
      {"runs joined from both sides",
       [](size_t n) {
         // Each block of 64 slots: its ends first, then its middle from the front or from the
         // back, whose last slot joins the two runs; the numbers held given once more.
         Ops ops;
         for (size_t first = 0; first < n; first += 64) {
           const size_t last = std::min(n, first + 64);
           auto give = [&ops](size_t i) { ops.push_back({i, static_cast<int32_t>(i + 1)}); };
           for (size_t i = first; i < last; ++i)
             if (i - first < 21 || i - first >= 40) give(i);
           if ((first / 64) % 2 == 0)
             for (size_t i = first + 21; i < std::min(last, first + 40); ++i) give(i);
           else
             for (size_t i = std::min(last, first + 40); i-- > first + 21;) give(i);
         }
         for (size_t i = 0; i < n; i += 5) ops.push_back({i, static_cast<int32_t>(i + 1)});
         return ops;
       }},
      {"blocks numbered backwards",
       [](size_t n) {
         // Rising runs given from the last block to the first: each run goes before the others.
         Ops ops;
         const size_t block = 7;
         for (size_t first = (n - 1) / block * block;; first -= block) {
           for (size_t i = first; i < std::min(n, first + block); ++i)
             ops.push_back({i, static_cast<int32_t>(i + 1 + (first / block) % 3)});
           if (first == 0) break;
         }
         return ops;
       }},
      {"random",
       [](size_t n) {
         Ops ops;
         std::mt19937 random(11);
         for (size_t k = 0; k < 3 * n; ++k) ops.push_back({random() % n, static_cast<int32_t>(random() % 9) - 2});
         return ops;
       }},
  };

  for (const Layout& layout : layouts) {
    for (const auto& [sequence, make] : sequences) {
      const std::string where = std::string(layout.name) + " / " + sequence;
      const std::vector<int32_t>& ids = layout.ids;
      NodeTable table(static_cast<int>(ids.size()) + 10);
      table.addIds(static_cast<int>(ids.size()), ids.data());
      std::map<int32_t, int32_t> expected;
      for (int32_t id : ids) expected[id] = 0;
      auto check = [&](const std::string& stage) {
        int unnumbered = 0;
        for (const auto& [id, number] : expected) {
          ASSERT_EQ(table.number(id), number) << where << ", " << stage << ": id " << id;
          ASSERT_EQ(table.isNumberedOrAbsent(id), number != 0) << where << ", " << stage << ": id " << id;
          if (number == 0) ++unnumbered;
        }
        EXPECT_EQ(table.countUnnumbered(), unnumbered) << where << ", " << stage;
        for (int32_t unknown : {0, ids.front() - 1, ids.back() + 1, ids.back() + 2000}) {
          EXPECT_EQ(table.number(unknown), 0) << where << ", " << stage << ": id " << unknown;
          table.setNumber(unknown, 5);
          EXPECT_EQ(table.number(unknown), 0) << where << ", " << stage << ": id " << unknown;
        }
      };
      for (const auto& [at, number] : make(ids.size())) {
        table.setNumber(ids[at], number);
        expected[ids[at]] = number;
        // Looked up between the numbers given, as the writers do.
        ASSERT_EQ(table.number(ids[at]), number) << where << ": id " << ids[at];
      }
      check("numbered");

      // Ids taken later keep what the first ones hold and take numbers of their own.
      const std::vector<int32_t> later = {ids.back() + 3, ids.back() + 500};
      table.addIds(2, later.data());
      for (int32_t id : later) expected[id] = 0;
      check("ids taken later");
      table.setNumber(later[1], 42);
      expected[later[1]] = 42;
      check("later ids numbered");
    }
  }
}

// Tables of hundreds of thousands of ids (whose runs take more room than the heap's blocks):
// numbers given in the order of a plate's elements of a random width, on ids with or without gaps,
// then rewritten at random places. Every id answers as a plain table of the number last given.
TEST(NumberingTable, LargeTablesAnswerAsAPlainTableOfTheLastGiven) {
  for (unsigned seed : {61u, 62u, 63u, 64u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const std::size_t n = 350000 + rng() % 50000;
    std::vector<int32_t> ids;
    for (int32_t id = 1; ids.size() < n; ++id)
      if (seed % 2 == 0 || id % 7 != 3) ids.push_back(id);
    NodeTable table(static_cast<int>(n));
    table.addIds(static_cast<int>(n), ids.data());
    std::vector<int32_t> want(n, 0);
    auto give = [&](std::size_t at, int32_t number) {
      table.setNumber(ids[at], number);
      want[at] = number;
    };
    const std::size_t w = 200 + rng() % 800;
    int32_t next = 1;
    for (std::size_t row = 0; (row + 1) * w < n; ++row)
      for (std::size_t col = 0; col + 1 < w; ++col) {
        const std::size_t a = row * w + col;
        for (std::size_t corner : {a, a + 1, a + w + 1, a + w})
          if (corner < n && want[corner] == 0) give(corner, next++);
      }
    for (std::size_t at = 0; at < n; ++at) ASSERT_EQ(table.number(ids[at]), want[at]) << "plate order, id " << ids[at];
    for (std::size_t k = 0; k < n / 10; ++k) {
      const std::size_t at = rng() % n;
      give(at, static_cast<int32_t>(rng() % 1000000) - 10);
    }
    int unnumbered = 0;
    for (std::size_t at = 0; at < n; ++at) {
      ASSERT_EQ(table.number(ids[at]), want[at]) << "rewritten, id " << ids[at];
      if (want[at] == 0) ++unnumbered;
    }
    EXPECT_EQ(table.countUnnumbered(), unnumbered);
  }
}

}  // namespace
