// The bTree class and its C functions over the memory page store, index sets
// over the index heap, and the load/sub-case name trees.
#include <cstring>
#include <vector>

#include "db/util/btree/bTree.h"
#include "db/util/btree/bTreeUtil.h"
#include "tests/db/util/imdb/imdbTestUtil.h"

namespace {

// Exercises B-trees on two page stores. The plain tests build trees in the memory store and follow
// their pages from the first insert through growth and splitting to reuse after release. The
// fixture tests need an open database session: one fills an index set on the index heap, the other
// checks how long the load and sub-case name trees live. A root page of -1 stands for a tree
// without pages, which is how several checks recognise an empty one.
int compareInt(const void* a, const void* b) {
  // Copied with memcpy because a key inside a page need not be aligned for an int32_t.
  int32_t x, y;
  std::memcpy(&x, a, 4);
  std::memcpy(&y, b, 4);
  // Compared rather than subtracted, since a difference such as INT32_MIN - 1 would overflow.
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Creating a tree takes no page from the store; the first insert does that. The page count must
// therefore be the same before, during and after. Destroying a null tree is allowed, but creating
// one needs somewhere to put the pointer.
TEST(ImdbBTree, CtorAndDestroyWithoutEntriesAllocateNoPage) {
  const int32_t before = bTreeMemoryStorePagesInUse();
  bTree* tree = nullptr;
  ASSERT_EQ(bTree_ctor(&tree, 4, 4, compareInt), 0);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->pageStore, BTREE_STORE_MEMORY);
  EXPECT_EQ(tree->rootPage, -1);
  EXPECT_EQ(tree->cursorPage, -1);
  EXPECT_EQ(tree->lastInsertPage, -1);
  EXPECT_EQ(tree->rightmostLeaf, -1);
  EXPECT_EQ(bTreeMemoryStorePagesInUse(), before);
  bTree_destroy(tree);
  bTree_destroy(nullptr);
  EXPECT_EQ(bTreeMemoryStorePagesInUse(), before);
  EXPECT_EQ(bTree_ctor(nullptr, 4, 4, compareInt), BTREE_STS_BAD_ARGUMENT);
}

TEST(ImdbBTree, SmallTreeGrowsItsPageBeforeSplitting) {
  bTree* tree = nullptr;
  ASSERT_EQ(bTree_ctor(&tree, 4, 4, compareInt), 0);
  int32_t v = 1;
  ASSERT_EQ(bTree_insert(tree, &v, &v), 0);
  EXPECT_EQ(bTreeMemoryStorePageSize(tree->rootPage), 128);
  for (v = 2; v <= 15; ++v) ASSERT_EQ(bTree_insert(tree, &v, &v), 0);  // 4 + 15 * 8 = 124 bytes
  EXPECT_EQ(bTreeMemoryStorePageSize(tree->rootPage), 128);
  // The loop left v at 16. A sixteenth entry needs 4 + 16 * 8 = 132 bytes, more than the 128 of
  // the page, so the page doubles.
  ASSERT_EQ(bTree_insert(tree, &v, &v), 0);
  EXPECT_EQ(bTreeMemoryStorePageSize(tree->rootPage), 256);
  // 2000 entries of 8 bytes cannot fit in one page of 1024 bytes, so the tree has split by the end
  // of this loop.
  for (v = 17; v <= 2000; ++v) ASSERT_EQ(tree->insert(&v, &v), 0);
  EXPECT_EQ(bTreeMemoryStorePageSize(tree->rootPage), 1024);
  int32_t key = 0, data = 0;
  ASSERT_EQ(bTree_fetch(tree, &(v = 1234), &data), 0);
  EXPECT_EQ(data, 1234);
  ASSERT_EQ(bTree_last(tree, &key, &data), 0);
  EXPECT_EQ(key, 2000);
  // The search is strict: above 1999 comes 2000, not 1999 itself.
  ASSERT_EQ(bTree_search(tree, BTREE_SEARCH_ABOVE, &(v = 1999), &key, nullptr), 0);
  EXPECT_EQ(key, 2000);
  const int32_t ten = 10;
  ASSERT_EQ(bTree_modify(tree, &ten, &(v = -10)), 0);
  ASSERT_EQ(tree->fetch(&ten, &data), 0);
  EXPECT_EQ(data, -10);
  ASSERT_EQ(bTree_delete(tree, &ten), 0);
  EXPECT_EQ(bTree_fetch(tree, &ten, &data), BTREE_STS_NO_RECORD);
  BTreeWalk walk;
  // Seeking the deleted key reports no record but still places the walk, so the next step gives
  // 11, the first key after the gap.
  ASSERT_EQ(bTree_walkSeek(tree, &walk, &ten), BTREE_STS_NO_RECORD);
  void *kp = nullptr, *dp = nullptr;
  ASSERT_EQ(bTree_walkNext(&walk, &kp, &dp), 0);
  EXPECT_EQ(*static_cast<int32_t*>(kp), 11);
  // Starts at 1 for key 11, already read. Keys 11 to 2000 make 1990.
  int n = 1;
  while (bTree_walkNext(&walk, &kp, &dp) == 0) ++n;
  EXPECT_EQ(n, 1990);
  ASSERT_EQ(bTree_clear(tree), 0);
  EXPECT_EQ(tree->rootPage, -1);
  EXPECT_EQ(bTree_first(tree, &key, &data), BTREE_STS_NO_RECORD);
  bTree_destroy(tree);
}

TEST(ImdbBTree, FreedPagesAreReusedMostRecentFirst) {
  bTree* a = nullptr;
  bTree* b = nullptr;
  ASSERT_EQ(bTree_ctor(&a, 4, 0, compareInt), 0);
  ASSERT_EQ(bTree_ctor(&b, 4, 0, compareInt), 0);
  int32_t v = 1;
  ASSERT_EQ(bTree_insert(a, &v, nullptr), 0);
  ASSERT_EQ(bTree_insert(b, &v, nullptr), 0);
  const int32_t pageA = a->rootPage, pageB = b->rootPage;
  const int32_t tableCount = bTreeMemoryStoreTableCount();
  // The order matters: a's page is freed first and b's last, so c, the first to insert, gets b's
  // page and d gets a's. The unchanged table count shows that no new page was added.
  bTree_destroy(a);
  bTree_destroy(b);
  bTree* c = nullptr;
  bTree* d = nullptr;
  ASSERT_EQ(bTree_ctor(&c, 4, 0, compareInt), 0);
  ASSERT_EQ(bTree_ctor(&d, 4, 0, compareInt), 0);
  ASSERT_EQ(bTree_insert(c, &v, nullptr), 0);
  ASSERT_EQ(bTree_insert(d, &v, nullptr), 0);
  EXPECT_EQ(c->rootPage, pageB);
  EXPECT_EQ(d->rootPage, pageA);
  EXPECT_EQ(bTreeMemoryStoreTableCount(), tableCount);
  delete c;
  delete d;
}

TEST(ImdbBTree, ObjectsMadeWithNewWork) {
  bTree* tree = new bTree(8, 0, dbRelCompareForKeyType(DB_KEY_INT2));
  for (int32_t i = 0; i < 100; ++i) {
    // Pairs sort by the first number, then the second. The order starts (0, 0), (0, 10), (0, 20),
    // although (1, 1) was inserted second.
    const int32_t k[2] = {i % 10, i};
    ASSERT_EQ(tree->insert(k, nullptr), 0);
  }
  int32_t first[2];
  ASSERT_EQ(tree->first(first, nullptr), 0);
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(first[1], 0);
  // The position belongs to the memory store, not to the tree, so it is copied right after first()
  // and before another call can move it.
  BTreePosition pos = *bTreeMemoryStore()->currentPosition();
  int32_t next[2];
  ASSERT_EQ(tree->next(&pos, next, nullptr), 0);
  EXPECT_EQ(next[1], 10);
  delete tree;
}

class ImdbIndexSet : public imdbtest::ImdbSession {};

TEST_F(ImdbIndexSet, SetsHoldEightIndexesOfTheIndexHeap) {
  BTreeIndexSet* set = nullptr;
  ASSERT_EQ(bTreeUtilCreate(&set), 0);
  BTreeIndex* ix[8];
  for (int i = 0; i < 8; ++i) ASSERT_EQ(bTreeUtilAddIndex(set, &ix[i], 4, 8, compareInt), 0);
  EXPECT_EQ(set->indexCount, 8);
  BTreeIndex* ninth = nullptr;
  // A full set refuses a ninth index and leaves both the caller's pointer and the count as they
  // were.
  EXPECT_EQ(bTreeUtilAddIndex(set, &ninth, 4, 8, compareInt), 13000002);
  EXPECT_EQ(ninth, nullptr);
  EXPECT_EQ(set->indexCount, 8);
  EXPECT_EQ(ix[3]->pageStore, BTREE_STORE_INDEX_HEAP);
  EXPECT_EQ(ix[3]->rootPage, -1);
  // Taken after the indexes were added, as they own no pages yet; the growth seen later comes from
  // the inserts.
  const int32_t pagesBefore = dbPageTable().count;
  for (int32_t i = 0; i < 3000; ++i) {
    // The 8-byte data size given when the index was added has room for this record key, and equal
    // fields let the fetch of 1777 be checked by its offset.
    RecordKey rk{i, i};
    ASSERT_EQ(bTreeInsert(ix[3], &i, &rk), 0);
  }
  RecordKey rk;
  const int32_t probe = 1777;
  ASSERT_EQ(bTreeFetch(ix[3], &probe, &rk), 0);
  EXPECT_EQ(rk.offset, 1777);
  EXPECT_GT(dbPageTable().count, pagesBefore);
  ASSERT_EQ(bTreeUtilDestroy(set), 0);
  // Its pages went back to the index heap's free list.
  EXPECT_NE(dbHeapDescriptors()[1].index[0].rootPage, -1);
  EXPECT_EQ(bTreeUtilReleaseIndex(nullptr), 0);
}

TEST_F(ImdbIndexSet, NameTreesLiveUntilReleased) {
  // The reference stays valid throughout, while an undo or a close resets the members behind it.
  LoadSubcaseNameTrees& trees = pdmLoadSubcaseNameTrees();
  ASSERT_EQ(pdmLoadSubcaseNameTreesCreate(), 0);
  ASSERT_EQ(trees.loaded, 1);
  char key[PDM_NAME_KEY_BYTES] = {};
  const int32_t lc = 3, sc = 1, suffix = 2;
  std::memcpy(key, &lc, 4);
  // Just the first 32 bytes of the title go into the key, with no terminating zero. The key is the
  // load case at 0, the title at 4 and the sub-case at 36.
  std::memcpy(key + 4, "A title that is longer than thirty-two characters", 32);
  std::memcpy(key + 36, &sc, 4);
  ASSERT_EQ(bTree_insert(trees.byCase, key, &suffix), 0);
  char probe[PDM_NAME_KEY_BYTES];
  std::memcpy(probe, key, sizeof probe);
  int32_t found = 0;
  ASSERT_EQ(bTree_fetch(trees.byCase, probe, &found), 0);
  EXPECT_EQ(found, 2);
  // An undo drops them.
  ASSERT_EQ(dbUndo(), 0);
  EXPECT_EQ(trees.loaded, 0);
  EXPECT_EQ(trees.byCase, nullptr);
  // Called when the undo has already dropped the trees, so a release with nothing loaded must
  // leave them ready to be created again.
  LoadSubcaseNameRelease();
  ASSERT_EQ(pdmLoadSubcaseNameTreesCreate(), 0);
  // Closing the database drops the trees just as the undo did.
  ASSERT_EQ(DbCloseDatabase(), 0);
  EXPECT_EQ(trees.loaded, 0);
}

}  // namespace
