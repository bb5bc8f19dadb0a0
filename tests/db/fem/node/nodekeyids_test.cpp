// Node ids by record address: the table answers as the notes taken, and inside a scope the node and
// element reads give exactly the ids the database gives outside one, also after nodes are renumbered,
// merged, deleted and made, and after a commit or an undo.
#include "db/fem/node/nodekeyids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbheap.h"
#include "db/util/dbsession.h"
#include "tests/db/fem/node/femtest.h"

namespace {

constexpr int kNone = INT_MIN + 1;  // a probe that no note answers

// A note (find false) or a probe (find true) of record (page, offset): id noted, or the id expected
// (kNone: none).
struct KeyIdStep {
  bool find;
  int32_t page, offset, id;
};

struct KeyIdCase {
  const char* name;
  std::vector<KeyIdStep> steps;
};

KeyIdStep n(int32_t page, int32_t offset, int32_t id) { return {false, page, offset, id}; }
KeyIdStep f(int32_t page, int32_t offset, int32_t id) { return {true, page, offset, id}; }

}  // namespace

TEST(NodeKeyIdTable, HandTableAnswersAsNoted) {
  const std::vector<KeyIdCase> cases = {
      {"empty", {f(1, 8, kNone), f(0, 0, kNone)}},
      {"ids in step",
       {n(5, 8, 1), n(5, 72, 2), n(5, 136, 3), f(5, 8, 1), f(5, 72, 2), f(5, 136, 3), f(5, 200, kNone), f(5, 40, kNone),
        f(5, 0, kNone), f(4, 8, kNone), f(6, 8, kNone)}},
      {"ids with gaps, records in step",
       {n(5, 8, 10), n(5, 72, 20), n(5, 136, 30), n(5, 200, 41), f(5, 200, 41), f(5, 136, 30), f(5, 264, kNone)}},
      {"descending ids", {n(5, 8, 100), n(5, 72, 99), n(5, 136, 98), f(5, 136, 98), f(5, 8, 100), f(5, 72, 99)}},
      {"records out of order",
       {n(7, 136, 3), n(7, 8, 1), n(7, 72, 2), n(2, 8, 9), f(7, 8, 1), f(7, 72, 2), f(7, 136, 3), f(2, 8, 9),
        f(7, 100, kNone), f(3, 8, kNone)}},
      {"pages taken in turn",
       {n(3, 8, 1), n(4, 8, 2), n(3, 72, 3), n(4, 72, 4), f(3, 8, 1), f(4, 8, 2), f(3, 72, 3), f(4, 72, 4)}},
      {"runs that interleave",
       {n(5, 8, 1), n(5, 136, 2), n(5, 264, 3), n(5, 72, 10), n(5, 200, 11), f(5, 8, 1), f(5, 72, 10), f(5, 136, 2),
        f(5, 200, 11), f(5, 264, 3), f(5, 100, kNone), f(5, 328, kNone)}},
      {"noted twice alike", {n(5, 8, 1), n(5, 72, 2), n(5, 8, 1), f(5, 8, 1), f(5, 72, 2)}},
      {"one record, two ids", {n(5, 8, 1), n(5, 72, 2), n(5, 8, 7), f(5, 8, kNone), f(5, 72, 2)}},
      {"notes after probes",
       {n(5, 8, 1), f(5, 8, 1), n(5, 72, 2), f(5, 72, 2), n(5, 40, 5), f(5, 40, 5), f(5, 8, 1), n(9, 8, 3), f(9, 8, 3),
        f(5, 72, 2)}},
      {"steps that pass the id range",
       {n(1, 8, INT_MAX), n(1, 16, INT_MIN), n(1, 24, 0), f(1, 8, INT_MAX), f(1, 16, INT_MIN), f(1, 24, 0)}},
      {"a step that leaves its run", {n(5, 8, 1), n(5, 72, 2), n(5, 144, 3), f(5, 136, kNone), f(5, 144, 3)}},
  };
  for (const KeyIdCase& c : cases) {
    DbNodeKeyIdTable table;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const KeyIdStep& s = c.steps[i];
      if (!s.find) {
        table.note(RecordKey{s.page, s.offset}, s.id);
        continue;
      }
      int32_t id = -7;
      const bool found = table.find(RecordKey{s.page, s.offset}, &id);
      EXPECT_EQ(found, s.id != kNone) << c.name << " step " << i;
      if (found && s.id != kNone) {
        EXPECT_EQ(id, s.id) << c.name << " step " << i;
      }
    }
  }
}

TEST(NodeKeyIdTable, SeededNotesAnswerAsAMapOfThem) {
  // Notes in runs (records in step, ids in step or not), single notes anywhere, notes again alike
  // and with another id, probes between them; the reference is a map of each record's ids.
  for (const unsigned seed : {3u, 17u, 2024u}) {
    std::mt19937 rng(seed);
    DbNodeKeyIdTable table;
    std::map<std::pair<int32_t, int32_t>, std::set<int32_t>> model;
    auto noteBoth = [&](int32_t page, int32_t offset, int32_t id) {
      table.note(RecordKey{page, offset}, id);
      model[{page, offset}].insert(id);
    };
    auto probe = [&](int32_t page, int32_t offset) {
      int32_t id = 0;
      const bool found = table.find(RecordKey{page, offset}, &id);
      const auto it = model.find({page, offset});
      const bool expect = it != model.end() && it->second.size() == 1;
      ASSERT_EQ(found, expect) << "seed " << seed << " record " << page << "," << offset;
      if (expect) {
        EXPECT_EQ(id, *it->second.begin()) << "seed " << seed << " record " << page << "," << offset;
      }
    };
    for (int round = 0; round < 400; ++round) {
      const int32_t page = 1 + static_cast<int32_t>(rng() % 12);
      switch (rng() % 5) {
        case 0:
        case 1: {
          // A run of records in step.
          const int32_t step = 8 * (1 + static_cast<int32_t>(rng() % 9));
          int32_t offset = 8 * static_cast<int32_t>(rng() % 2000);
          int32_t id = static_cast<int32_t>(rng() % 100000);
          const int32_t idStep = static_cast<int32_t>(rng() % 7) - 3;
          const int count = 1 + static_cast<int>(rng() % 60);
          const bool idsInStep = rng() % 3 != 0;
          for (int k = 0; k < count; ++k, offset += step)
            noteBoth(page, offset, idsInStep ? id + k * idStep : static_cast<int32_t>(rng() % 100000));
          break;
        }
        case 2: {
          const int32_t offset = 8 * static_cast<int32_t>(rng() % 2000);
          noteBoth(page, offset, static_cast<int32_t>(rng() % 100000));
          break;
        }
        case 3:
          // A record noted before, again with its id (or at times another), found before and after:
          // an answer given before the note does not outlast it.
          if (!model.empty()) {
            auto it = model.begin();
            std::advance(it, static_cast<long>(rng() % model.size()));
            const auto [notedPage, notedOffset] = it->first;
            probe(notedPage, notedOffset);
            noteBoth(notedPage, notedOffset,
                     rng() % 4 == 0 ? static_cast<int32_t>(rng() % 100000) : *it->second.begin());
            probe(notedPage, notedOffset);
          }
          break;
        default:
          for (int k = 0; k < 20; ++k) {
            const int32_t probed = 1 + static_cast<int32_t>(rng() % 12);
            probe(probed, 8 * static_cast<int32_t>(rng() % 2000));
          }
          break;
      }
    }
    for (const auto& [key, ids] : model) probe(key.first, key.second);
    for (int k = 0; k < 2000; ++k) {
      const int32_t probed = 1 + static_cast<int32_t>(rng() % 13);
      probe(probed, 4 * static_cast<int32_t>(rng() % 4000));
    }
    // Records made in step take few runs.
    DbNodeKeyIdTable inStep;
    for (int k = 0; k < 10000; ++k) inStep.note(RecordKey{1 + k / 2000, 8 + 64 * (k % 2000)}, 5 + 2 * k);
    int32_t id = 0;
    ASSERT_TRUE(inStep.find(RecordKey{3, 8 + 64 * 17}, &id));
    EXPECT_EQ(id, 5 + 2 * (2 * 2000 + 17));
    EXPECT_LE(inStep.runs(), 5u);
  }
}

namespace {

// A model of the test: per node its id, per element the node ids of its four slots.
struct NodeKeyModel {
  std::vector<int> nodes;
  std::map<int, std::vector<int>> elements;
};

class NodeKeyIds : public femtest::FemSession {
 protected:
  // Nodes of distinct ids taken at random from [base, base + 5 * count) (gaps), made in shuffled
  // order, every fifth with frames; elements of four of them at random, ids from elemBase up in
  // shuffled order. Committed.
  NodeKeyModel makeModel(std::mt19937& rng, int base, int count, int elemBase, int elems) {
    NodeKeyModel m;
    std::vector<int> pool(5 * static_cast<std::size_t>(count));
    std::iota(pool.begin(), pool.end(), base);
    std::shuffle(pool.begin(), pool.end(), rng);
    m.nodes.assign(pool.begin(), pool.begin() + count);
    std::vector<int> ref(static_cast<std::size_t>(count)), an(ref.size());
    std::vector<float> xyz(3 * static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
      ref[k] = k % 5 == 0 ? 2 : 0;
      an[k] = k % 5 == 0 ? 3 : 0;
      for (int c = 0; c < 3; ++c) xyz[3 * k + c] = static_cast<float>(rng() % 1000) * 0.5f;
    }
    int existing = 0;
    EXPECT_EQ(DbFCreateNodes(count, ref.data(), an.data(), xyz.data(), 0, m.nodes.data(), &existing), 0);
    std::vector<int> eids(static_cast<std::size_t>(elems));
    std::iota(eids.begin(), eids.end(), elemBase);
    std::shuffle(eids.begin(), eids.end(), rng);
    std::vector<int> topo(eids.size(), 4), zeros(eids.size(), 0), conn;
    for (int e = 0; e < elems; ++e) {
      std::vector<int> row;
      while (row.size() < 4) {
        const int node = m.nodes[rng() % m.nodes.size()];
        if (std::find(row.begin(), row.end(), node) == row.end()) row.push_back(node);
      }
      m.elements[eids[e]] = row;
      conn.insert(conn.end(), row.begin(), row.end());
    }
    EXPECT_EQ(DbFCreateElems(elems, 4, topo.data(), zeros.data(), zeros.data(), conn.data(), 0, eids.data(), &existing),
              0);
    EXPECT_EQ(DbCommit(), 0);
    return m;
  }

  // The node rows of the listed elements, read in batches of `batch`.
  static std::vector<int> elementRows(const std::vector<int>& ids, int batch) {
    std::vector<int> rows(4 * ids.size(), -1);
    for (std::size_t first = 0; first < ids.size(); first += static_cast<std::size_t>(batch)) {
      const int count = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(batch), ids.size() - first));
      EXPECT_EQ(DbFGetNodesForElems(count, 4, ids.data() + first, rows.data() + 4 * first), 0);
    }
    return rows;
  }

  // Frames and coordinates of the listed nodes, read in batches of `batch`.
  struct NodeRows {
    std::vector<int> ref, an;
    std::vector<float> xyz;
    bool operator==(const NodeRows&) const = default;
  };
  static NodeRows nodeRows(const std::vector<int>& ids, int batch) {
    NodeRows r{std::vector<int>(ids.size()), std::vector<int>(ids.size()), std::vector<float>(3 * ids.size())};
    for (std::size_t first = 0; first < ids.size(); first += static_cast<std::size_t>(batch)) {
      const int count = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(batch), ids.size() - first));
      EXPECT_EQ(
          DbFGetNodes(count, ids.data() + first, r.ref.data() + first, r.an.data() + first, r.xyz.data() + 3 * first),
          0);
    }
    return r;
  }

  static std::vector<int> modelRows(const NodeKeyModel& m, const std::vector<int>& elementIds) {
    std::vector<int> rows;
    for (int e : elementIds) rows.insert(rows.end(), m.elements.at(e).begin(), m.elements.at(e).end());
    return rows;
  }

  static std::vector<int> sortedNodes(const NodeKeyModel& m) {
    std::vector<int> ids = m.nodes;
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  static std::vector<int> elementIds(const NodeKeyModel& m) {
    std::vector<int> ids;
    for (const auto& kv : m.elements) ids.push_back(kv.first);
    return ids;
  }
};

}  // namespace

TEST_F(NodeKeyIds, ReadsInsideTheScopeGiveTheIdsOfTheDatabase) {
  int base = 1;
  for (const unsigned seed : {3u, 17u, 2024u}) {
    std::mt19937 rng(seed);
    const NodeKeyModel m = makeModel(rng, base, 3000, base, 4000);
    base += 100000;
    const std::vector<int> nodes = sortedNodes(m), elements = elementIds(m);
    // Outside a scope: the database's own reads, which hold the model's ids.
    ASSERT_FALSE(dbNodeKeyIdsOpen());
    const NodeRows nodesOutside = nodeRows(nodes, 700);
    const std::vector<int> rowsOutside = elementRows(elements, 500);
    ASSERT_EQ(rowsOutside, modelRows(m, elements)) << "seed " << seed;

    const DbNodeKeyIdsStats before = dbNodeKeyIdsStats();
    const int64_t drops = dbHeapStats().pageDrops;
    {
      DbNodeKeyIdsScope scope;
      ASSERT_TRUE(dbNodeKeyIdsOpen());
      // The nodes as the writer reads them, then the elements: every node id from the notes.
      EXPECT_EQ(nodeRows(nodes, 700), nodesOutside) << "seed " << seed;
      EXPECT_EQ(elementRows(elements, 500), rowsOutside) << "seed " << seed;
      const DbNodeKeyIdsStats inside = dbNodeKeyIdsStats();
      EXPECT_EQ(inside.noted - before.noted, static_cast<int64_t>(nodes.size())) << "seed " << seed;
      EXPECT_EQ(inside.answered - before.answered, static_cast<int64_t>(rowsOutside.size())) << "seed " << seed;
      EXPECT_EQ(inside.read, before.read) << "seed " << seed;
      EXPECT_GT(dbHeapStats().pageDrops, drops) << "seed " << seed;
      // Elements in shuffled order, and read again: the same rows.
      std::vector<int> shuffled = elements;
      std::shuffle(shuffled.begin(), shuffled.end(), rng);
      EXPECT_EQ(elementRows(shuffled, 333), modelRows(m, shuffled)) << "seed " << seed;
      EXPECT_EQ(elementRows(elements, 4000), rowsOutside) << "seed " << seed;
    }
    EXPECT_FALSE(dbNodeKeyIdsOpen());
    EXPECT_EQ(dbNodeKeyIdsStats().runs, 0u);
    // The pages given back read back as they were.
    EXPECT_EQ(elementRows(elements, 500), rowsOutside) << "seed " << seed;
    EXPECT_EQ(nodeRows(nodes, 700), nodesOutside) << "seed " << seed;
  }
}

TEST_F(NodeKeyIds, NodesChangedInsideTheScopeAreReadFromTheDatabase) {
  int base = 1;
  for (const unsigned seed : {3u, 17u, 2024u}) {
    std::mt19937 rng(seed);
    NodeKeyModel m = makeModel(rng, base, 1500, base, 2000);
    // Nodes no element uses, to be deleted.
    std::vector<int> spare(200);
    std::iota(spare.begin(), spare.end(), base + 50000);
    {
      std::vector<int> frames(spare.size(), 0);
      std::vector<float> xyz(3 * spare.size(), 1.0f);
      int existing = 0;
      ASSERT_EQ(DbFCreateNodes(static_cast<int>(spare.size()), frames.data(), frames.data(), xyz.data(), 0,
                               spare.data(), &existing),
                0);
      ASSERT_EQ(DbCommit(), 0);
    }
    const std::vector<int> elements = elementIds(m);
    std::vector<int> notedNodes = sortedNodes(m);
    notedNodes.insert(notedNodes.end(), spare.begin(), spare.end());
    std::sort(notedNodes.begin(), notedNodes.end());

    std::vector<int> rowsInside;
    {
      DbNodeKeyIdsScope scope;
      (void)nodeRows(notedNodes, 400);
      // Renumbered: a third of the nodes move to fresh ids, their records staying where they are.
      std::vector<int> oldIds, newIds;
      std::map<int, int> renamed;
      for (std::size_t k = 0; k < m.nodes.size(); k += 3) {
        oldIds.push_back(m.nodes[k]);
        newIds.push_back(base + 80000 + static_cast<int>(k));
        renamed[m.nodes[k]] = newIds.back();
      }
      ASSERT_EQ(DbFRenumberNodes(static_cast<int>(oldIds.size()), oldIds.data(), newIds.data()), 0);
      for (int& node : m.nodes)
        if (renamed.count(node)) node = renamed[node];
      for (auto& [e, row] : m.elements)
        for (int& node : row)
          if (renamed.count(node)) node = renamed[node];
      // Merged: some nodes onto others (their records deleted, the elements' slots moved).
      std::vector<int> removed, retained;
      for (std::size_t k = 1; k + 1 < m.nodes.size(); k += 11) {
        removed.push_back(m.nodes[k]);
        retained.push_back(m.nodes[k + 1]);
      }
      ASSERT_EQ(DbFEquivNodes(static_cast<int>(removed.size()), removed.data(), retained.data()), 0);
      for (std::size_t i = 0; i < removed.size(); ++i) {
        for (auto& [e, row] : m.elements)
          for (int& node : row)
            if (node == removed[i]) node = retained[i];
        m.nodes.erase(std::find(m.nodes.begin(), m.nodes.end(), removed[i]));
      }
      // Deleted and made: the spare nodes go; new nodes (perhaps where they were) and elements of them.
      ASSERT_EQ(DbFDeleteNodes(static_cast<int>(spare.size()), spare.data()), 0);
      std::vector<int> made(300), frames(made.size(), 0);
      std::iota(made.begin(), made.end(), base + 60000);
      std::vector<float> xyz(3 * made.size(), 2.0f);
      int existing = 0;
      ASSERT_EQ(DbFCreateNodes(static_cast<int>(made.size()), frames.data(), frames.data(), xyz.data(), 0, made.data(),
                               &existing),
                0);
      std::vector<int> eids(75), topo(eids.size(), 4), zeros(eids.size(), 0);
      std::iota(eids.begin(), eids.end(), base + 70000);
      ASSERT_EQ(DbFCreateElems(static_cast<int>(eids.size()), 4, topo.data(), zeros.data(), zeros.data(), made.data(),
                               0, eids.data(), &existing),
                0);
      for (std::size_t e = 0; e < eids.size(); ++e)
        m.elements[eids[e]] = {made.begin() + 4 * e, made.begin() + 4 * e + 4};
      m.nodes.insert(m.nodes.end(), made.begin(), made.end());
      const std::vector<int> all = elementIds(m);
      rowsInside = elementRows(all, 300);
      EXPECT_EQ(rowsInside, modelRows(m, all)) << "seed " << seed;
      // Committed inside the scope: the notes of the last unit answer no more.
      ASSERT_EQ(DbCommit(), 0);
      EXPECT_EQ(elementRows(all, 300), rowsInside) << "seed " << seed;
      (void)nodeRows(sortedNodes(m), 400);
      EXPECT_EQ(elementRows(all, 300), rowsInside) << "seed " << seed;
    }
    const std::vector<int> all = elementIds(m);
    EXPECT_EQ(elementRows(all, 300), rowsInside) << "seed " << seed;
    base += 100000;
  }
}

TEST_F(NodeKeyIds, AnUndoInsideTheScopeGivesTheIdsOfTheLastCommit) {
  int base = 1;
  for (const unsigned seed : {3u, 17u, 2024u}) {
    std::mt19937 rng(seed);
    const NodeKeyModel m = makeModel(rng, base, 1200, base, 1500);
    const std::vector<int> elements = elementIds(m), nodes = sortedNodes(m);
    {
      DbNodeKeyIdsScope scope;
      (void)nodeRows(nodes, 400);
      EXPECT_EQ(elementRows(elements, 250), modelRows(m, elements)) << "seed " << seed;
      // Renumbered, read, undone: first the new ids, then the committed ones again.
      std::vector<int> oldIds, newIds;
      for (std::size_t k = 0; k < nodes.size(); k += 2) {
        oldIds.push_back(nodes[k]);
        newIds.push_back(base + 90000 + static_cast<int>(k));
      }
      ASSERT_EQ(DbFRenumberNodes(static_cast<int>(oldIds.size()), oldIds.data(), newIds.data()), 0);
      NodeKeyModel renamed = m;
      for (auto& [e, row] : renamed.elements)
        for (int& node : row)
          if (const auto it = std::lower_bound(oldIds.begin(), oldIds.end(), node); it != oldIds.end() && *it == node)
            node = newIds[static_cast<std::size_t>(it - oldIds.begin())];
      EXPECT_EQ(elementRows(elements, 250), modelRows(renamed, elements)) << "seed " << seed;
      ASSERT_EQ(dbUndo(), 0);
      EXPECT_EQ(elementRows(elements, 250), modelRows(m, elements)) << "seed " << seed;
      (void)nodeRows(nodes, 400);
      EXPECT_EQ(elementRows(elements, 250), modelRows(m, elements)) << "seed " << seed;
    }
    EXPECT_EQ(elementRows(elements, 250), modelRows(m, elements)) << "seed " << seed;
    base += 100000;
  }
}

TEST_F(NodeKeyIds, OutsideAScopeNothingIsNoted) {
  std::mt19937 rng(11);
  const NodeKeyModel m = makeModel(rng, 1, 500, 1, 600);
  const DbNodeKeyIdsStats before = dbNodeKeyIdsStats();
  const int64_t drops = dbHeapStats().pageDrops;
  (void)nodeRows(sortedNodes(m), 100);
  EXPECT_EQ(elementRows(elementIds(m), 100), modelRows(m, elementIds(m)));
  const DbNodeKeyIdsStats after = dbNodeKeyIdsStats();
  EXPECT_EQ(after.noted, before.noted);
  EXPECT_EQ(after.answered, before.answered);
  EXPECT_EQ(after.read, before.read);
  EXPECT_EQ(dbHeapStats().pageDrops, drops);
  // Notes taken in a scope are forgotten when it closes, nested scopes included.
  {
    DbNodeKeyIdsScope outer;
    {
      DbNodeKeyIdsScope inner;
      (void)nodeRows(sortedNodes(m), 100);
    }
    EXPECT_TRUE(dbNodeKeyIdsOpen());
    EXPECT_GT(dbNodeKeyIdsStats().runs, 0u);
  }
  EXPECT_EQ(dbNodeKeyIdsStats().runs, 0u);
}
