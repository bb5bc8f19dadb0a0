// Elements made over counted nodes whose record keys the node put noted: seeded models (shuffled,
// gapped and refused node ids; bars, triangles, quads, eight-node quads with missing mid-side nodes
// and hexahedra) come out as the plain puts make them in a database of their own (the same node
// keys in each element, counts and centres, and the cursor of the node index that the lookups the
// keys spare would have moved), with every key known or some left to be looked up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/fem/node/nodeidkeys.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "tests/db/fem/node/femtest.h"
#include "utilities/sys/utlcontinue.h"

namespace {

class FemKeyed : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    ASSERT_EQ(femtest::makeBar2Topology(), 0);
    ASSERT_EQ(femtest::makeTri3Topology(), 0);
    ASSERT_EQ(femtest::makeHex8Topology(9, "HEX8"), 0);
  }
  void restart() {
    TearDown();
    SetUp();
  }
};

constexpr int kWidth = 8;

// Node batches in the order they are put (a batch may repeat an id made before: the put refuses it
// there and the rest of the batch is put by a second call) and element rows over them.
struct Model {
  std::vector<std::vector<int>> batches;
  std::map<int, std::array<float, 3>> xyz;  // of the nodes made
  std::vector<int> elemIds, topologies, nodeIds, zeros;
};

Model makeModel(std::mt19937& rng) {
  Model m;
  const int nodes = 300 + static_cast<int>(rng() % 400);
  std::vector<int> ids;
  int id = 1 + static_cast<int>(rng() % 50);
  for (int k = 0; k < nodes; ++k) {
    ids.push_back(id);
    id += rng() % 5 == 0 ? 2 + static_cast<int>(rng() % 20) : 1;
  }
  // Runs of ids in order, a stretch shuffled.
  const std::size_t from = rng() % ids.size(), to = std::min(ids.size(), from + 1 + rng() % 100);
  std::shuffle(ids.begin() + static_cast<std::ptrdiff_t>(from), ids.begin() + static_cast<std::ptrdiff_t>(to), rng);
  std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
  for (const int n : ids) m.xyz[n] = {coord(rng), coord(rng), coord(rng)};
  for (std::size_t at = 0; at < ids.size();) {
    const std::size_t count = std::min(ids.size() - at, std::size_t{1} + rng() % 150);
    std::vector<int> batch(ids.begin() + static_cast<std::ptrdiff_t>(at),
                           ids.begin() + static_cast<std::ptrdiff_t>(at + count));
    // An id made before, put again in the middle of the batch.
    if (at > 0 && rng() % 2 == 0) {
      const auto where = static_cast<std::ptrdiff_t>(rng() % (batch.size() + 1));
      batch.insert(batch.begin() + where, ids[rng() % at]);
    }
    m.batches.push_back(batch);
    at += count;
  }
  // Topology code, slots and corners.
  const int kinds[5][3] = {{2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {8, 8, 4}, {9, 8, 8}};
  const int elements = 200 + static_cast<int>(rng() % 300);
  int elemId = 1 + static_cast<int>(rng() % 30);
  for (int e = 0; e < elements; ++e) {
    const int* kind = kinds[rng() % 5];
    m.elemIds.push_back(elemId);
    elemId += 1 + (rng() % 4 == 0 ? static_cast<int>(rng() % 9) : 0);
    m.topologies.push_back(kind[0]);
    m.zeros.push_back(0);
    // Mostly nodes near one another in the order made, now and then one named twice.
    const std::size_t base = rng() % ids.size();
    int row[kWidth] = {};
    for (int j = 0; j < kind[1]; ++j) {
      row[j] = ids[std::min(ids.size() - 1, base + rng() % 40)];
      if (j > 0 && rng() % 10 == 0) row[j] = row[j - 1];
      if (j >= kind[2] && rng() % 3 == 0) row[j] = 0;  // a missing mid-side node
    }
    m.nodeIds.insert(m.nodeIds.end(), row, row + kWidth);
  }
  return m;
}

// Puts the batches with DbFCreateNodes, or with DbFCreateNodesCounted (counts from uses, keys noted
// into keys unless the batch is one of those without), as the translator's puts do.
void putNodes(const Model& m, const std::map<int, int>* uses, DbNodeIdKeyTable* keys, unsigned skipMask) {
  for (std::size_t b = 0; b < m.batches.size(); ++b) {
    std::vector<int> ids = m.batches[b];
    for (std::size_t at = 0; at < ids.size();) {
      const int n = static_cast<int>(ids.size() - at);
      std::vector<int> frames(ids.size() - at, 0), counts;
      std::vector<float> xyz;
      for (std::size_t k = at; k < ids.size(); ++k) {
        const std::array<float, 3>& p = m.xyz.at(ids[k]);
        xyz.insert(xyz.end(), p.begin(), p.end());
        if (uses) counts.push_back(uses->count(ids[k]) ? uses->at(ids[k]) : 0);
      }
      DbNodeIdKeyTable* batchKeys = (skipMask >> (b % 32)) & 1u ? nullptr : keys;
      int dup = 0;
      const int st = uses ? DbFCreateNodesCounted(n, frames.data(), frames.data(), xyz.data(), counts.data(), 0,
                                                  &ids[at], &dup, batchKeys)
                          : DbFCreateNodes(n, frames.data(), frames.data(), xyz.data(), 0, &ids[at], &dup);
      if (st == 0) break;
      ASSERT_EQ(st, DB_STS_DUPLICATE);
      int position = 0;
      ASSERT_EQ(DbGetCreateNodesPosition(&position), 0);
      ASSERT_EQ(ids[at + static_cast<std::size_t>(position - 1)], dup);
      at += static_cast<std::size_t>(position);  // past the refused id
    }
  }
}

// What the database holds of the model's elements and nodes.
struct Result {
  std::vector<std::vector<RecordKey>> slots;  // per element its slots' record keys
  std::vector<std::array<float, 3>> centres;
  std::map<int, int> counts;  // per node its element count
  // The node "id" index's cursor, saved with the database.
  int32_t cursorPage = 0, cursorOffset = 0;
};

// Each slot's key is checked to name the record of the row's node (or none for an empty slot).
Result readResult(const Model& m) {
  Result r;
  for (std::size_t e = 0; e < m.elemIds.size(); ++e) {
    const int id = m.elemIds[e];
    const DbElemRecord* rec = nullptr;
    EXPECT_EQ(mDbGetElement(id, &rec), 0) << "element " << id;
    if (!rec) return r;
    const RecordKey* slots = nullptr;
    EXPECT_EQ(dbRecordRead(rec->nodes, rec->nodeCount, &slots), 0);
    r.slots.emplace_back(slots, slots + rec->nodeCount);
    for (int j = 0; j < rec->nodeCount; ++j) {
      const int want = m.nodeIds[e * kWidth + static_cast<std::size_t>(j)];
      const DbNodeRecord* node = nullptr;
      if (slots[j].page == 0)
        EXPECT_EQ(want, 0) << "element " << id << " slot " << j;
      else if (dbRecordRead(slots[j], 1, &node) == 0)
        EXPECT_EQ(node->id, want) << "element " << id << " slot " << j;
      else
        ADD_FAILURE() << "element " << id << " slot " << j << " names no record";
    }
    r.centres.push_back({rec->centre[0], rec->centre[1], rec->centre[2]});
  }
  const BTreeIndex& ids = dbRel(DB_REL_NODE)->index[DB_NODE_IX_ID];
  r.cursorPage = ids.cursorPage;
  r.cursorOffset = ids.cursorKeyOffset;
  for (const auto& [id, p] : m.xyz) {
    const DbNodeRecord* node = DbReadNodeRecordPtr(id);
    EXPECT_NE(node, nullptr) << "node " << id;
    if (node) r.counts[id] = node->elemCount;
  }
  return r;
}

}  // namespace

TEST_F(FemKeyed, KeyedPutsGiveWhatThePlainPutsGive) {
  struct Case {
    const char* name;
    int keys;           // 0: none given; 1: a table with room; 2: one of three runs; 3: one id noted twice
    unsigned skipMask;  // batches put without noting their keys
    bool lookups;       // whether the elements' put looks nodes up
  };
  const Case cases[] = {
      {"every key noted", 1, 0u, false},
      {"no table", 0, 0u, true},
      {"a table of three runs", 2, 0u, true},
      {"some batches without keys", 1, 0x2Au, true},
      {"one id noted at a second key", 3, 0u, true},
  };
  for (unsigned seed : {7u, 31u, 977u, 60013u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const Model m = makeModel(rng);
    const int n = static_cast<int>(m.elemIds.size());
    // Each element counts once on each distinct node it names.
    std::map<int, int> uses;
    for (int e = 0; e < n; ++e) {
      std::vector<int> row(m.nodeIds.begin() + e * kWidth, m.nodeIds.begin() + (e + 1) * kWidth);
      std::sort(row.begin(), row.end());
      row.erase(std::unique(row.begin(), row.end()), row.end());
      for (const int id : row)
        if (id != 0) ++uses[id];
    }

    restart();
    putNodes(m, nullptr, nullptr, 0u);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<int> elemIds = m.elemIds;
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(n, kWidth, m.topologies.data(), m.zeros.data(), m.zeros.data(), m.nodeIds.data(), 0,
                             elemIds.data(), &conflict),
              0);
    const Result plain = readResult(m);
    ASSERT_EQ(plain.slots.size(), m.elemIds.size());

    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      restart();
      DbNodeIdKeyTable keys(c.keys == 2 ? 3 : DbNodeIdKeyTable::kDefaultRuns);
      putNodes(m, &uses, c.keys ? &keys : nullptr, c.skipMask);
      ASSERT_FALSE(HasFatalFailure());
      // A node the first element names, noted again at a key that is not its record's.
      if (c.keys == 3) keys.note(m.nodeIds[0], RecordKey{1 << 20, 8});
      // Every node named is placed: the coordinates it was made at, its uses counted already.
      std::vector<DbElemNodePlace> places(m.nodeIds.size(), DbElemNodePlace{});
      for (std::size_t s = 0; s < places.size(); ++s)
        if (m.nodeIds[s] != 0) {
          const std::array<float, 3>& p = m.xyz.at(m.nodeIds[s]);
          places[s] = DbElemNodePlace{{p[0], p[1], p[2]}, 1};
        }
      elemIds = m.elemIds;
      const int64_t before = DbElemNodeLookups();
      ASSERT_EQ(DbFCreateElemsPlaced(n, kWidth, m.topologies.data(), m.zeros.data(), m.zeros.data(), m.nodeIds.data(),
                                     places.data(), 0, elemIds.data(), &conflict, c.keys ? &keys : nullptr),
                0);
      EXPECT_EQ(DbElemNodeLookups() > before, c.lookups);
      ASSERT_EQ(DbFCreateElemsPlacedEnd(c.keys ? &keys : nullptr), 0);
      const Result keyed = readResult(m);
      EXPECT_EQ(keyed.cursorPage, plain.cursorPage);
      EXPECT_EQ(keyed.cursorOffset, plain.cursorOffset);
      ASSERT_EQ(keyed.slots.size(), plain.slots.size());
      for (std::size_t e = 0; e < plain.slots.size(); ++e) {
        ASSERT_EQ(keyed.slots[e].size(), plain.slots[e].size()) << "element " << m.elemIds[e];
        for (std::size_t j = 0; j < plain.slots[e].size(); ++j) {
          ASSERT_EQ(keyed.slots[e][j].page, plain.slots[e][j].page) << "element " << m.elemIds[e] << " slot " << j;
          ASSERT_EQ(keyed.slots[e][j].offset, plain.slots[e][j].offset) << "element " << m.elemIds[e] << " slot " << j;
        }
        for (int d = 0; d < 3; ++d) ASSERT_EQ(keyed.centres[e][d], plain.centres[e][d]) << "element " << m.elemIds[e];
      }
      EXPECT_EQ(keyed.counts, plain.counts);
    }
  }
}

namespace {

int keyedStop() { return 0; }

}  // namespace

// A node batch undone when the run is interrupted takes back its nodes and every key noted: the
// elements then put over the nodes of an earlier batch look them up, and their counts (the cells
// around each node of a strip of quads) and centres (the cells' middles) come out as worked by hand.
TEST_F(FemKeyed, AnUndoneNodeBatchForgetsTheKeysNoted) {
  constexpr int kColumns = 50;  // quads of a strip over nodes 1..51 and 52..102, spacing 1
  std::vector<int> ids(2 * (kColumns + 1)), frames(ids.size(), 0), counts(ids.size());
  std::vector<float> xyz;
  for (int k = 0; k < static_cast<int>(ids.size()); ++k) {
    ids[k] = k + 1;
    const int c = k % (kColumns + 1);
    counts[k] = (c > 0) + (c < kColumns);
    xyz.insert(xyz.end(), {static_cast<float>(c), static_cast<float>(k / (kColumns + 1)), 0.0f});
  }
  DbNodeIdKeyTable keys;
  int dup = 0;
  ASSERT_EQ(DbFCreateNodesCounted(static_cast<int>(ids.size()), frames.data(), frames.data(), xyz.data(), counts.data(),
                                  0, ids.data(), &dup, &keys),
            0);
  ASSERT_FALSE(keys.empty());
  // A batch long enough to be asked whether to go on, told to stop.
  const int more = 20000;
  std::vector<int> moreIds(more), moreFrames(more, 0), moreCounts(more, 0);
  std::vector<float> moreXyz(3 * static_cast<std::size_t>(more), 0.0f);
  for (int k = 0; k < more; ++k) moreIds[k] = 1000 + k;
  const UtlContinueHook previous = UtlSetContinueHook(keyedStop);
  const int st = DbFCreateNodesCounted(more, moreFrames.data(), moreFrames.data(), moreXyz.data(), moreCounts.data(), 0,
                                       moreIds.data(), &dup, &keys);
  (void)UtlSetContinueHook(previous);
  ASSERT_EQ(st, DB_STS_FEM_INTERRUPTED);
  EXPECT_EQ(DbReadNodeRecordPtr(1000), nullptr);
  EXPECT_TRUE(keys.empty());

  std::vector<int> elemIds, topologies, nodeIds, zeros;
  std::vector<DbElemNodePlace> places;
  for (int c = 0; c < kColumns; ++c) {
    elemIds.push_back(c + 1);
    topologies.push_back(4);
    zeros.push_back(0);
    const int quad[4] = {c + 1, c + 2, c + kColumns + 3, c + kColumns + 2};
    for (int j = 0; j < kWidth; ++j) {
      nodeIds.push_back(j < 4 ? quad[j] : 0);
      const int k = j < 4 ? quad[j] - 1 : -1;
      places.push_back(k < 0 ? DbElemNodePlace{} : DbElemNodePlace{{xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]}, 1});
    }
  }
  const int64_t before = DbElemNodeLookups();
  int conflict = 0;
  ASSERT_EQ(DbFCreateElemsPlaced(kColumns, kWidth, topologies.data(), zeros.data(), zeros.data(), nodeIds.data(),
                                 places.data(), 0, elemIds.data(), &conflict, &keys),
            0);
  ASSERT_EQ(DbFCreateElemsPlacedEnd(&keys), 0);
  EXPECT_EQ(DbElemNodeLookups() - before, static_cast<int64_t>(ids.size()));
  for (int k = 0; k < static_cast<int>(ids.size()); ++k) {
    const DbNodeRecord* node = DbReadNodeRecordPtr(ids[k]);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->elemCount, counts[k]) << "node " << ids[k];
  }
  for (int c = 0; c < kColumns; ++c) {
    const DbElemRecord* rec = nullptr;
    ASSERT_EQ(mDbGetElement(c + 1, &rec), 0);
    EXPECT_FLOAT_EQ(rec->centre[0], static_cast<float>(c) + 0.5f);
    EXPECT_FLOAT_EQ(rec->centre[1], 0.5f);
    EXPECT_EQ(rec->centre[2], 0.0f);
    int slots[kWidth] = {};
    ASSERT_EQ(DbFGetNodesForElems(1, kWidth, &elemIds[c], slots), 0);
    for (int j = 0; j < kWidth; ++j) EXPECT_EQ(slots[j], nodeIds[c * kWidth + j]) << "element " << c + 1;
  }
}
