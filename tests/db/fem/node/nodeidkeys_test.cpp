// Record keys by node id: over seeded id orders (increasing, gapped, shuffled) and record layouts
// (pages filled at a stride, with holes), the table gives back every key it was given, or nothing
// once its runs are used up, and nothing for an id it was not given.
#include "db/fem/node/nodeidkeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

bool sameKey(RecordKey a, RecordKey b) { return a.page == b.page && a.offset == b.offset; }
bool unknown(RecordKey k) { return k.page == 0 && k.offset == 0; }

enum class IdOrder { kConsecutive, kGapped, kShuffled };

struct Notes {
  std::vector<int32_t> ids;
  std::vector<RecordKey> keys;  // by position in ids, in the order made
  std::set<int32_t> given;
  int pages = 0, holes = 0;
};

// Ids in the given order, and records made for them one after another: 64 bytes apart in pages of
// 8 KB, with now and then a hole (another record) between two, and now and then a page skipped.
Notes makeNotes(std::mt19937& rng, IdOrder order) {
  Notes n;
  const int count = 2000 + static_cast<int>(rng() % 3000);
  int32_t id = 1 + static_cast<int32_t>(rng() % 1000);
  for (int i = 0; i < count; ++i) {
    n.ids.push_back(id);
    int32_t step = 1;
    if (order != IdOrder::kConsecutive && rng() % 4 == 0) step += static_cast<int32_t>(rng() % 50);
    id += step;
  }
  if (order == IdOrder::kShuffled) std::shuffle(n.ids.begin(), n.ids.end(), rng);
  int32_t page = 1 + static_cast<int32_t>(rng() % 5), offset = 16;
  n.pages = 1;
  for (int i = 0; i < count; ++i) {
    if (rng() % 50 == 0) {
      offset += 8 * (1 + static_cast<int32_t>(rng() % 10));
      ++n.holes;
    }
    if (offset + 64 > 8192) {
      page += 1 + static_cast<int32_t>(rng() % 2);
      offset = 16;
      ++n.pages;
    }
    n.keys.push_back(RecordKey{page, offset});
    offset += 64;
  }
  n.given.insert(n.ids.begin(), n.ids.end());
  return n;
}

// Ids the table was not given: around and between those it was.
std::vector<int32_t> probesNotGiven(const Notes& n) {
  std::vector<int32_t> probes = {0, -1, INT_MIN, INT_MAX};
  const int32_t lo = *n.given.begin(), hi = *n.given.rbegin();
  for (int32_t id = lo - 3; id <= hi + 3; ++id)
    if (!n.given.count(id)) probes.push_back(id);
  return probes;
}

}  // namespace

TEST(NodeIdKeys, GivesEveryKeyItWasGivenAndNoneForOtherIds) {
  const struct {
    const char* name;
    IdOrder order;
  } orders[] = {{"consecutive", IdOrder::kConsecutive}, {"gapped", IdOrder::kGapped}, {"shuffled", IdOrder::kShuffled}};
  for (unsigned seed : {5u, 19u, 404u, 2027u})
    for (const auto& o : orders) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << o.name);
      std::mt19937 rng(seed);
      const Notes n = makeNotes(rng, o.order);
      const std::vector<int32_t> notGiven = probesNotGiven(n);
      // Room for a run an id, and room for a few.
      for (const std::size_t cap : {n.ids.size(), std::size_t{5}}) {
        SCOPED_TRACE(testing::Message() << "at most " << cap << " runs");
        const bool roomy = cap == n.ids.size();
        DbNodeIdKeyTable table(cap);
        // Asked half-way and at the end: the notes taken so far answer, also after the answers.
        const std::size_t half = n.ids.size() / 2;
        int known = 0;
        for (std::size_t i = 0; i < n.ids.size(); ++i) {
          table.note(n.ids[i], n.keys[i]);
          if (i + 1 != half && i + 1 != n.ids.size()) continue;
          known = 0;
          for (std::size_t j = 0; j <= i; ++j) {
            const RecordKey got = table.find(n.ids[j]);
            if (roomy || !unknown(got)) {
              ASSERT_TRUE(sameKey(got, n.keys[j])) << "id " << n.ids[j] << " gave " << got.page << "/" << got.offset;
              ++known;
            }
          }
          for (const int32_t id : notGiven) ASSERT_TRUE(unknown(table.find(id))) << "id " << id;
        }
        EXPECT_LE(table.runs(), cap);
        EXPECT_GT(known, 0);
        if (!roomy) {
          EXPECT_LT(known, static_cast<int>(n.ids.size()));
        }
        // Consecutive ids of records at one stride take a run per page and per hole at most.
        if (roomy && o.order == IdOrder::kConsecutive) {
          EXPECT_LE(table.runs(), static_cast<std::size_t>(n.pages + n.holes));
        }
      }
    }
}

TEST(NodeIdKeys, AnIdNotedAtTwoKeysAndEmptyNotesGiveNothing) {
  DbNodeIdKeyTable table;
  for (int32_t id = 1; id <= 10; ++id) table.note(id, RecordKey{3, 64 * id});
  table.note(0, RecordKey{3, 704});  // no node has id 0
  table.note(12, RecordKey{0, 0});   // nor record key (0, 0)
  table.note(-4, RecordKey{3, 768});
  table.note(20, RecordKey{4, 16});
  table.note(5, RecordKey{9, 16});  // node 5 again, elsewhere
  for (int32_t id = -5; id <= 22; ++id) {
    const RecordKey got = table.find(id);
    // Node 5's run goes with it: the ids it held are not known, whatever else.
    if (id == 20)
      EXPECT_TRUE(sameKey(got, RecordKey{4, 16}));
    else if (id >= 1 && id <= 10 && !unknown(got))
      EXPECT_TRUE(id != 5 && sameKey(got, RecordKey{3, 64 * id})) << "id " << id;
    else
      EXPECT_TRUE(unknown(got)) << "id " << id;
  }
  EXPECT_TRUE(unknown(table.find(5)));
  table.clear();
  EXPECT_TRUE(table.empty());
  EXPECT_TRUE(unknown(table.find(20)));
}
