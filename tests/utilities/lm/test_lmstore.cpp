// The list manager's storage entries: first and appended blocks, slots found
// and split, items freed by address, all blocks of a type freed, and the
// ".lmrc" reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/utilities/isolate.h"
#include "utilities/lm/lm.h"
#include "utilities/lm/lmstore.h"

namespace lmstore_test {

class ListStore : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(LM_Init(), 0); }
  void TearDown() override {
    for (int l : lists) LM_KillList(l);
    for (int t : types) LM_RemoveType(t);
    EXPECT_EQ(LM_Exit(), 0);
  }
  int type(const char* name, int size, int gran) {
    int id = 0;
    EXPECT_EQ(LM_RegisterType(name, size, gran, 0, &id), 0);
    types.push_back(id);
    return id;
  }
  int list(int typeId) {
    int id = 0;
    EXPECT_EQ(LM_NewList(&id, typeId), 0);
    lists.push_back(id);
    return id;
  }
  static void storage(int t, int* blocks, long* freeBytes, long* usedBytes) {
    ASSERT_EQ(LM_TypeStorage(t, blocks, freeBytes, usedBytes), 0);
  }
  static std::vector<int> ids(int listId) {
    std::vector<int> out;
    void* data;
    int id;
    for (int step = 0; LM_Seek(listId, step, LM_HEAD, LM_MOVE_NONE, &data, &id, nullptr, nullptr) == 0; ++step)
      out.push_back(id);
    return out;
  }
  std::vector<int> types, lists;
};

// A variable-size type of nominal size 64 and granularity 10: its first
// block holds 10 x (64 + header) data bytes, one free chunk of that less
// one header; a second call adds nothing.
TEST_F(ListStore, FirstBlockOfAType) {
  const int t = type("Het64", -64, 10);
  int blocks = -1;
  long freeBytes = -1, used = -1;
  storage(t, &blocks, &freeBytes, &used);
  EXPECT_EQ(blocks, 0);
  ASSERT_EQ(lm__InitList(t), 0);
  ASSERT_EQ(lm__InitList(t), 0);
  storage(t, &blocks, &freeBytes, &used);
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(freeBytes, 10L * (64 + LM_HEADER_SIZE) - LM_HEADER_SIZE);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(lm__InitList(9999), LM_BAD_TYPE);
}

// A block appended by hand is used before a new one is made; a fixed-size
// block must have the type's item size.
TEST_F(ListStore, AppendedBlocksTakeTheFirstItems) {
  const int t = type("Hom16", 16, 4);
  const int l = list(t);
  EXPECT_EQ(lm__NewBlock(t, 3, 24), LM_BAD_SIZE);
  EXPECT_EQ(lm__NewBlock(t, 0, 16), LM_BAD_GRANULARITY);
  ASSERT_EQ(lm__NewBlock(t, 3, 16), 0);
  int blocks = 0;
  long freeBytes = 0, used = 0;
  storage(t, &blocks, &freeBytes, &used);
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(freeBytes, 48);
  void* data = nullptr;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(lm__Insert(t, l, 16, &data, nullptr, 0), 0);
  storage(t, &blocks, &freeBytes, &used);
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(freeBytes, 0);
  EXPECT_EQ(used, 48);
  ASSERT_EQ(lm__Insert(t, l, 16, &data, nullptr, 0), 0);  // a granularity block of 4
  storage(t, &blocks, &freeBytes, &used);
  EXPECT_EQ(blocks, 2);
  EXPECT_EQ(freeBytes, 48);
  EXPECT_EQ(used, 64);
}

// Inserting links after the current item or in front of the head, and
// refuses a list of another type and an oversize fixed-size item.
TEST_F(ListStore, InsertLinksAtHeadOrAfterCurrent) {
  const int t = type("Hom8", 8, 5), other = type("Other8", 8, 5);
  const int l = list(t);
  void* data = nullptr;
  int id = 0;
  EXPECT_EQ(lm__Insert(other, l, 8, &data, &id, 0), LM_BAD_LIST);
  EXPECT_EQ(lm__Insert(t, l, 16, &data, &id, 0), LM_BAD_SIZE);
  EXPECT_EQ(lm__Insert(t, l, 8, nullptr, &id, 0), LM_NULL_OUTPUT);
  ASSERT_EQ(lm__Insert(t, l, 8, &data, &id, 0), 0);  // 1
  ASSERT_EQ(lm__Insert(t, l, 8, &data, &id, 0), 0);  // 2 after 1
  ASSERT_EQ(lm__Insert(t, l, 8, &data, &id, 1), 0);  // 3 at the head
  ASSERT_EQ(lm__Insert(t, l, 4, &data, &id, 0), 0);  // 4 after 3, the current item
  EXPECT_EQ(id, 4);
  EXPECT_EQ(ids(l), (std::vector<int>{3, 4, 1, 2}));
}

// A chunk too small to split is taken whole; a larger one is split and the
// rest stays free; an oversize request gets a block of its own.
TEST_F(ListStore, VariableChunksTakenWholeOrSplit) {
  const int t = type("HetSplit", -64, 10);
  const int l = list(t);
  ASSERT_EQ(lm__NewBlock(t, 1, 104), 0);  // one free chunk of 104 bytes
  void* data = nullptr;
  int size = 0;
  ASSERT_EQ(lm__Insert(t, l, 64, &data, nullptr, 0), 0);
  ASSERT_EQ(LM_Seek(l, 0, LM_CURRENT, LM_MOVE_NONE, &data, nullptr, nullptr, &size), 0);
  EXPECT_EQ(size, 104);  // 104 < 64 + header: the whole chunk
  ASSERT_EQ(lm__NewBlock(t, 1, 112), 0);
  ASSERT_EQ(lm__Insert(t, l, 56, &data, nullptr, 0), 0);
  ASSERT_EQ(LM_Seek(l, 0, LM_CURRENT, LM_MOVE_NONE, &data, nullptr, nullptr, &size), 0);
  EXPECT_EQ(size, 56);
  int blocks = 0;
  long freeBytes = 0, used = 0;
  storage(t, &blocks, &freeBytes, &used);
  EXPECT_EQ(blocks, 2);
  EXPECT_EQ(freeBytes, 112 - 56 - LM_HEADER_SIZE);
  EXPECT_EQ(used, 104 + 56);
  ASSERT_EQ(lm__Insert(t, l, 2000, &data, nullptr, 0), 0);
  storage(t, &blocks, &freeBytes, &used);
  EXPECT_EQ(blocks, 3);
  EXPECT_EQ(freeBytes, 8);  // the 2000-byte block is full
}

// Deleting by data address: only a live item of the list; the current item
// moves as the mode says; the freed slot is the next one taken.
TEST_F(ListStore, DeleteByAddressReusesTheSlot) {
  const int t = type("HomDel", 8, 10);
  const int l = list(t), l2 = list(t);
  std::vector<void*> at(4);
  for (auto& p : at) ASSERT_EQ(lm__Insert(t, l, 8, &p, nullptr, 0), 0);
  void* elsewhere = nullptr;
  ASSERT_EQ(lm__Insert(t, l2, 8, &elsewhere, nullptr, 0), 0);
  EXPECT_EQ(lm__Delete(t, l, elsewhere, LM_DELETE_NEXT), LM_NOT_AN_ITEM);
  EXPECT_EQ(lm__Delete(t, l, at[1], 99), LM_BAD_MODE);
  void* data = nullptr;
  int id = 0;
  ASSERT_EQ(LM_Seek(l, 1, LM_HEAD, LM_MOVE_CURRENT, &data, &id, nullptr, nullptr), 0);
  ASSERT_EQ(lm__Delete(t, l, at[1], LM_DELETE_PREV), 0);
  ASSERT_EQ(LM_Seek(l, 0, LM_CURRENT, LM_MOVE_NONE, &data, &id, nullptr, nullptr), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(lm__Delete(t, l, at[1], LM_DELETE_NEXT), LM_NOT_AN_ITEM);  // freed already
  ASSERT_EQ(lm__Insert(t, l, 8, &data, &id, 0), 0);
  EXPECT_EQ(data, at[1]);
  EXPECT_EQ(id, 6);
  EXPECT_EQ(ids(l), (std::vector<int>{1, 6, 3, 4}));
}

// Freeing every block of a type gives the counts and leaves its lists empty
// and usable.
TEST_F(ListStore, AllBlocksFreed) {
  const int t = type("HomAll", 8, 3);
  const int l = list(t), l2 = list(t);
  void* data = nullptr;
  for (int i = 0; i < 4; ++i) ASSERT_EQ(lm__Insert(t, l, 8, &data, nullptr, 0), 0);
  ASSERT_EQ(lm__Insert(t, l2, 8, &data, nullptr, 0), 0);
  ASSERT_EQ(LM_LabelItem(l2, 7, LM_LABEL_NEW), 0);
  int blocks = 0, items = 0;
  ASSERT_EQ(lm__DeleteAllBlocks(t, &blocks, &items), 0);
  EXPECT_EQ(blocks, 2);
  EXPECT_EQ(items, 5);
  long freeBytes = -1, used = -1;
  storage(t, &blocks, &freeBytes, &used);
  EXPECT_EQ(blocks, 0);
  EXPECT_EQ(freeBytes, 0);
  EXPECT_EQ(used, 0);
  int count = -1;
  ASSERT_EQ(LM_QueryList(l, nullptr, &count, nullptr), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(LM_IsEmpty(l2), 0);
  EXPECT_EQ(LM_SeekByLabel(l2, 7, 0, LM_SEARCH_NTH, LM_MOVE_NONE, &data, nullptr, nullptr), LM_EMPTY);
  int id = 0;
  ASSERT_EQ(lm__Insert(t, l, 8, &data, &id, 0), 0);
  EXPECT_EQ(id, 6);
  EXPECT_EQ(ids(l), std::vector<int>{6});
}

}  // namespace lmstore_test

namespace lmstore_rc_test {

// The reader counts the lines that set something; the first word must be
// exactly "LM", granularities must be positive, and the rest of an overlong
// line is not read as a line of its own. Its switches last for the process,
// so it runs in a child.
TEST(ListStoreRc, LinesThatTakeEffect) {
  const std::string dir = IsolateTmpDir() + "/lmstoreXXXXXX";
  std::string d = dir;
  ASSERT_NE(mkdtemp(d.data()), nullptr);
  {
    std::ofstream rc(d + "/.lmrc");
    std::string longLine = "LM GRAN LH 5";
    longLine.resize(79, ' ');
    longLine += "LM GC HOM 0";
    rc << "lm GRAN CB 20\n"
          "LM GRAN CB 0\n"
          "LM GRAN TYPE 7\n"
          "LM GC HET 0\n"
          "LM GC\n"
       << longLine << "\n";
  }
  const IsolatedRun r = RunIsolated({}, [&d] {
    const int none = lm__ReadRc();
    if (chdir(d.c_str()) != 0) return;
    std::printf("%d %d\n", none, lm__ReadRc());
  });
  EXPECT_EQ(r.out, "0 3\n");
  std::remove((d + "/.lmrc").c_str());
  rmdir(d.c_str());
}

}  // namespace lmstore_rc_test
