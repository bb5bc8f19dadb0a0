// Roll-in of the in-memory database at open and undo: the page table and the relation table read
// from the saved root record against the tables the session held when it saved them.
#include <cstring>
#include <random>
#include <vector>

#include "tests/db/util/imdb/imdbTestUtil.h"

using imdbtest::ImdbSession;

namespace {

// The saved fields of a page table entry.
struct SavedEntry {
  // The dirty flag is not part of the comparison; the open test checks separately that it is 0.
  int32_t size, used, link, cachePage;
  bool operator==(const SavedEntry&) const = default;
};

// Copies the values, because a reopen or an undo replaces the contents of the table they are
// compared with.
std::vector<SavedEntry> savedEntries() {
  std::vector<SavedEntry> out;
  const DbPageTable& t = dbPageTable();
  for (int32_t i = 0; i < t.count; ++i)
    out.push_back({t.entries[i].size, t.entries[i].used, t.entries[i].link, t.entries[i].cachePage});
  return out;
}

// Every relation as a fresh process holds it: positions of the saving process are not kept.
std::vector<Relation> relationsAsRead() {
  std::vector<Relation> out(DB_RELATION_COUNT);
  for (int r = 0; r < DB_RELATION_COUNT; ++r) {
    // Copied as raw bytes, padding included, since expectRelationsEqual compares with memcmp.
    std::memcpy(static_cast<void*>(&out[r]), dbRel(r), sizeof(Relation));
    // The cursor and last insert page only describe where the running process was working. They
    // are set to -1 on both sides of a comparison so that they cannot cause a difference.
    for (BTreeIndex& ix : out[r].index) {
      ix.cursorPage = -1;
      ix.lastInsertPage = -1;
    }
  }
  return out;
}

void expectRelationsEqual(const std::vector<Relation>& want) {
  const std::vector<Relation> got = relationsAsRead();
  for (int r = 0; r < DB_RELATION_COUNT; ++r)
    EXPECT_EQ(std::memcmp(&got[r], &want[r], sizeof(Relation)), 0) << "relation " << r;
}

// The "lbc" key starts with lbc although the record starts with the id. The integer at offset 8
// belongs to no key, so writing it by hand lets the open test see that record contents are kept
// beyond what the insertion fills in.
int insertMarker(int32_t id, int32_t lbc) {
  const int32_t lbcKey[2] = {lbc, id};
  const void* keys[2] = {&id, lbcKey};
  char* record = nullptr;
  int st = dbRelInsertRow(DB_REL_LBC_MARKER, keys, reinterpret_cast<void**>(&record), 0);
  if (st == 0) std::memcpy(record + 8, &lbc, 4);
  return st;
}

// Marker records and index pages, the pages' used bytes drawn from rng: a table of a few hundred
// pages, or one of more than 8192 (whose entries take more than 256 KB).
void fillDatabase(std::mt19937& rng, bool large, std::vector<std::pair<int32_t, int32_t>>& markers) {
  std::uniform_int_distribution<int32_t> gap(1, 500), lbcs(1, 1 << 20);
  const int count = std::uniform_int_distribution<int>(200, 3000)(rng);
  // Continues behind the last marker of the earlier rounds. With a gap of at least 1 the ids rise
  // strictly and no insertion meets a duplicate.
  int32_t id = markers.empty() ? 0 : markers.back().first;
  for (int k = 0; k < count; ++k) {
    id += gap(rng);
    const int32_t lbc = lbcs(rng);
    ASSERT_EQ(insertMarker(id, lbc), 0) << id;
    markers.emplace_back(id, lbc);
  }
  const int pages =
      large ? std::uniform_int_distribution<int>(8300, 8900)(rng) : std::uniform_int_distribution<int>(50, 600)(rng);
  std::uniform_int_distribution<int32_t> used(0, DB_INDEX_PAGE_SIZE);
  for (int p = 0; p < pages; ++p) {
    RecordKey k;
    ASSERT_EQ(dbAllocIndexPage(&k), 0);
    // Set directly in the page table: these pages belong to no index, they only give the saved
    // entries varied contents.
    dbPageTable().entries[k.page].used = used(rng);
  }
}

class ImdbRollIn : public ImdbSession {};

TEST_F(ImdbRollIn, OpenReadsTheSavedPageTableRelationsAndRecords) {
  std::vector<std::pair<int32_t, int32_t>> markers;
  // The rounds build on each other, as neither the database nor the marker list is emptied. Even
  // seeds make the large table.
  for (unsigned seed : {11u, 12u, 13u, 14u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    fillDatabase(rng, seed % 2 == 0, markers);
    ASSERT_EQ(DbCommit(), 0);
    // Taken after the commit and before the reopen, so that the snapshot holds the state that was
    // saved.
    const std::vector<SavedEntry> entries = savedEntries();
    const std::vector<Relation> relations = relationsAsRead();
    reopen();
    EXPECT_EQ(savedEntries(), entries);
    EXPECT_EQ(dbPageTable().capacity % DB_PAGE_TABLE_STEP, 0);
    EXPECT_GE(dbPageTable().capacity, dbPageTable().count);
    for (int32_t i = 0; i < dbPageTable().count; ++i) {
      const PageTableEntry& e = dbPageTable().entries[i];
      EXPECT_EQ(e.dirty, 0);
    }
    expectRelationsEqual(relations);
    // Includes the markers of all earlier rounds, which have then been through several reopens.
    for (const auto& [id, lbc] : markers) {
      RecordKey key;
      ASSERT_EQ(bTreeFetch(&dbRel(DB_REL_LBC_MARKER)->index[0], &id, &key), 0) << id;
      char* record = nullptr;
      ASSERT_EQ(dbAddressForRead(key, &record), 0);
      int32_t saved[3];
      std::memcpy(saved, record, sizeof saved);
      EXPECT_EQ(saved[0], id);
      EXPECT_EQ(saved[1], lbc);
      EXPECT_EQ(saved[2], lbc);
    }

    // Pages taken after the open get entries of their own, from the zero entry on.
    const int32_t before = dbPageTable().count;
    // More than two growth steps of the table, with page numbers that must continue from the old
    // count without a gap.
    for (int p = 0; p < 2 * DB_PAGE_TABLE_STEP + 3; ++p) {
      RecordKey k;
      ASSERT_EQ(dbAllocIndexPage(&k), 0);
      EXPECT_EQ(k.page, before + p);
    }
    ASSERT_EQ(DbCommit(), 0);
    const std::vector<SavedEntry> grown = savedEntries();
    reopen();
    EXPECT_EQ(savedEntries(), grown);
  }
}

TEST_F(ImdbRollIn, UndoOfAGrownTableRestoresTheSavedOne) {
  std::vector<std::pair<int32_t, int32_t>> markers;
  for (unsigned seed : {21u, 22u, 23u, 24u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    fillDatabase(rng, seed % 2 == 1, markers);
    ASSERT_EQ(DbCommit(), 0);
    // The undo is tried on a table that was itself read from the root record, not on the one that
    // grew while filling.
    reopen();
    const std::vector<SavedEntry> entries = savedEntries();
    const std::vector<Relation> relations = relationsAsRead();

    // Pages past the table's capacity with bytes in every field, then the undo.
    const int32_t more = std::uniform_int_distribution<int32_t>(DB_PAGE_TABLE_STEP, 4 * DB_PAGE_TABLE_STEP)(rng);
    for (int32_t p = 0; p < more; ++p) {
      RecordKey k;
      ASSERT_EQ(dbAllocIndexPage(&k), 0);
      // Neither value is ever zero: used runs from 1 to the page size and link starts at 1.
      // Anything the undo left behind would therefore stand out.
      dbPageTable().entries[k.page].used = 1 + p % DB_INDEX_PAGE_SIZE;
      dbPageTable().entries[k.page].link = p + 1;
    }
    ASSERT_EQ(pdmUndoReload(), 0);
    EXPECT_EQ(savedEntries(), entries);
    expectRelationsEqual(relations);

    // The page taken next follows the saved ones.
    RecordKey k;
    ASSERT_EQ(dbAllocIndexPage(&k), 0);
    // The saved entries are numbered from 0, so their count is the next free page. The pages taken
    // before the undo no longer count.
    EXPECT_EQ(k.page, static_cast<int32_t>(entries.size()));
    ASSERT_EQ(DbCommit(), 0);
  }
}

TEST_F(ImdbRollIn, RootWithAnImpossibleIndexCountLeavesTheTablesAsTheyWere) {
  std::mt19937 rng(31);
  std::vector<std::pair<int32_t, int32_t>> markers;
  fillDatabase(rng, false, markers);
  ASSERT_EQ(DbCommit(), 0);
  for (unsigned seed : {41u, 42u, 43u, 44u}) {
    SCOPED_TRACE(seed);
    std::mt19937 pick(seed);
    const std::vector<SavedEntry> entries = savedEntries();
    const std::vector<Relation> relations = relationsAsRead();
    char* root = nullptr;
    // The root record is altered in the heap cache, where the reload reads it; nothing is
    // committed in between.
    ASSERT_EQ(dbHeapCache()->addrForWrite(pdmRootPage(), &root), kdfOk);
    int32_t count;
    std::memcpy(&count, root, 4);
    const int r = std::uniform_int_distribution<int>(0, DB_RELATION_COUNT - 1)(pick);
    // Skips the 8 bytes at the start, 28 bytes for each page entry, two heap descriptors and the r
    // relations before this one. With 100 entries the descriptors would start at 8 + 2800 = 2808.
    // The saved relation has indexCount at the same offset as the structure in memory.
    char* indexCount = root + 8 + 28 * static_cast<int64_t>(count) + 2 * DB_HEAP_DESCRIPTOR_SAVED_BYTES +
                       static_cast<int64_t>(r) * DB_RELATION_SAVED_BYTES + offsetof(Relation, indexCount);
    int32_t kept;
    std::memcpy(&kept, indexCount, 4);
    // Either -1 to -1000 or 1 to 1000 above the maximum, so the count is out of range on one side
    // or the other.
    const int32_t bad = pick() % 2 ? -1 - static_cast<int32_t>(pick() % 1000)
                                   : DB_RELATION_MAX_INDEXES + 1 + static_cast<int32_t>(pick() % 1000);
    std::memcpy(indexCount, &bad, 4);
    EXPECT_EQ(pdmUndoReload(), DB_STS_PDM_ROOT_UNREADABLE) << "relation " << r;
    // The refused reload must not have replaced part of the tables, whichever relation holds the
    // bad count.
    EXPECT_EQ(savedEntries(), entries);
    expectRelationsEqual(relations);
    // With the old count put back the same root record is readable again, which shows that the
    // count alone caused the refusal and leaves the next round a good root.
    std::memcpy(indexCount, &kept, 4);
    ASSERT_EQ(pdmUndoReload(), 0);
    expectRelationsEqual(relations);
  }
}

}  // namespace
