// Paged LBC record array: both modes, walks, searches, in-memory and
// external sorts.
#include "db/fem/util/lbcrecarray.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int lbcTestWord(const void* record, int word) {
  int v;
  std::memcpy(&v, static_cast<const char*>(record) + 4 * word, sizeof v);
  return v;
}

void lbcTestSetWord(void* record, int word, int v) { std::memcpy(static_cast<char*>(record) + 4 * word, &v, sizeof v); }

// Orders by word 1, then word 2.
int lbcTestCompare(const void* a, const void* b) {
  for (int w : {1, 2}) {
    const int d = lbcTestWord(a, w) - lbcTestWord(b, w);
    if (d != 0) return d;
  }
  return 0;
}

// Runs a test in a directory of its own, so that scratch files other test processes make in the
// shared working directory at the same time take no serial number the test counts on.
class LbcTestPrivateDir {
 public:
  LbcTestPrivateDir() {
    const char* env = std::getenv("TMPDIR");
    std::string pattern = std::string(env && *env ? env : "/tmp") + "/lbcrecarrayXXXXXX";
    if (::getcwd(previous_, sizeof previous_) && ::mkdtemp(pattern.data()) && ::chdir(pattern.c_str()) == 0)
      dir_ = pattern;
  }
  ~LbcTestPrivateDir() {
    if (dir_.empty()) return;
    if (::chdir(previous_) == 0) ::rmdir(dir_.c_str());
  }
  LbcTestPrivateDir(const LbcTestPrivateDir&) = delete;
  LbcTestPrivateDir& operator=(const LbcTestPrivateDir&) = delete;
  bool ok() const { return !dir_.empty(); }

 private:
  char previous_[4096] = {};
  std::string dir_;
};

bool lbcTestExists(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Fills records 0..n-1 with key (i * 7919) % n in word 1 and i in word 2.
void lbcTestFill(LbcRecordArray& array, int n) {
  for (int i = 0; i < n; ++i) {
    char* r = array.at(i);
    ASSERT_NE(r, nullptr) << i;
    lbcTestSetWord(r, 1, static_cast<int>((static_cast<long long>(i) * 7919) % n));
    lbcTestSetWord(r, 2, i);
    lbcTestSetWord(r, 26, -i);
  }
}

// Walks the array from record 0; checks order and that every record is kept.
void lbcTestCheckSorted(LbcRecordArray& array, int n, bool ascending) {
  array.rewind(true);
  long long sum = 0;
  const char* r = array.current();
  int prev = lbcTestWord(r, 1);
  int seen = 0;
  for (; r; r = array.next(), ++seen) {
    const int key = lbcTestWord(r, 1);
    if (ascending)
      ASSERT_LE(prev, key) << seen;
    else
      ASSERT_GE(prev, key) << seen;
    ASSERT_EQ(lbcTestWord(r, 26), -lbcTestWord(r, 2)) << "record torn at " << seen;
    prev = key;
    sum += lbcTestWord(r, 2);
  }
  EXPECT_EQ(seen, n);
  EXPECT_EQ(sum, static_cast<long long>(n) * (n - 1) / 2);
  array.rewind(false);
}

TEST(LbcRecordArray, ScratchFilesAreNumberedAndRemoved) {
  LbcTestPrivateDir dir;
  ASSERT_TRUE(dir.ok());
  std::string first, second;
  {
    LbcRecordArray a('F', 3);
    LbcRecordArray b('F', 0);
    first = a.fileName();
    second = b.fileName();
    ASSERT_EQ(first.rfind("KV8Dump.", 0), 0u);
    const int n = std::stoi(first.substr(8));
    EXPECT_EQ(second, "KV8Dump." + std::to_string(n + 1));
    EXPECT_TRUE(lbcTestExists(first));
    EXPECT_EQ(a.mode(), 'F');
  }
  EXPECT_FALSE(lbcTestExists(first));
  EXPECT_FALSE(lbcTestExists(second));
  LbcRecordArray m('x', -4);
  EXPECT_EQ(m.mode(), 'M');
  EXPECT_EQ(m.capacity(), 0);
  EXPECT_STREQ(m.fileName(), "");
}

TEST(LbcRecordArray, AScratchNameThatExistsIsLeftAlone) {
  // The next two serial numbers' files exist (another process's scratch
  // files): the array takes a later number and leaves them as they were.
  LbcTestPrivateDir dir;
  ASSERT_TRUE(dir.ok());
  const int n = LbcNextSequenceNumber();
  const std::string taken[2] = {"KV8Dump." + std::to_string(n + 1), "KV8Dump." + std::to_string(n + 2)};
  for (const std::string& name : taken) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("keep", f);
    std::fclose(f);
  }
  {
    LbcRecordArray a('F', 3);
    EXPECT_NE(a.fileName(), taken[0]);
    EXPECT_NE(a.fileName(), taken[1]);
    EXPECT_TRUE(lbcTestExists(a.fileName()));
  }
  for (const std::string& name : taken) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    ASSERT_NE(f, nullptr) << name;
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, f), 4u) << name;
    std::fclose(f);
    EXPECT_STREQ(text, "keep") << name;
    std::remove(name.c_str());
  }
}

TEST(LbcRecordArray, AccessOutsideTheRecords) {
  for (char mode : {'M', 'F'}) {
    LbcRecordArray a(mode, 5);
    char* third = a.at(2);
    ASSERT_NE(third, nullptr);
    lbcTestSetWord(third, 1, 42);
    char* past = a.at(5);
    if (mode == 'M')
      EXPECT_EQ(past, nullptr);
    else
      EXPECT_EQ(past, third);
    EXPECT_EQ(a.index(), 2) << mode;
    EXPECT_EQ(lbcTestWord(a.at(2), 1), 42) << mode;
    a.rewind(false);
    EXPECT_EQ(a.index(), 0);
    EXPECT_EQ(lbcTestWord(a.next(), 1), 0) << mode;  // record 1
    EXPECT_EQ(a.index(), 1);
    EXPECT_EQ(lbcTestWord(a.next(), 1), 42) << mode;
    EXPECT_EQ(a.index(), 2);
    a.at(4);
    EXPECT_EQ(a.next(), nullptr);
  }
}

TEST(LbcRecordArray, SortsInBothModesAndDirections) {
  struct Case {
    char mode;
    int capacity;
    int pageSize;  // 0: the array's own
    bool ascending;
  };
  const Case cases[] = {
      {'M', 1000, 0, true},  {'M', 1000, 0, false},  {'F', 1000, 0, true},
      {'F', 1000, 0, false}, {'F', 1000, 100, true},  // ten runs of equal length
      {'F', 997, 64, true},                           // a short last run
      {'F', 5000, 16, true},                          // more runs than a page holds
  };
  for (const Case& c : cases) {
    LbcRecordArray a(c.mode, 0);
    if (c.pageSize > 0) a.setMemoryLimit(static_cast<long long>(c.pageSize) * LBC_RECORD_BYTES);
    ASSERT_TRUE(a.grow(c.capacity));
    if (c.pageSize > 0) {
      ASSERT_EQ(a.pageSize(), c.pageSize);
    }
    lbcTestFill(a, c.capacity);
    ASSERT_TRUE(a.sort(c.capacity, &lbcTestCompare, c.ascending));
    lbcTestCheckSorted(a, c.capacity, c.ascending);
    if (a.mode() == 'F') {
      for (int r = 0; r < 400; ++r)
        EXPECT_FALSE(lbcTestExists(std::string(a.fileName()) + ".inp." + std::to_string(r)));
    }
  }
}

TEST(LbcRecordArray, SortsOnlyTheFirstRecords) {
  LbcRecordArray a('F', 50);
  for (int i = 0; i < 50; ++i) lbcTestSetWord(a.at(i), 1, 50 - i);
  ASSERT_TRUE(a.sort(20, &lbcTestCompare, true));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(lbcTestWord(a.at(i), 1), 31 + i);
  for (int i = 20; i < 50; ++i) EXPECT_EQ(lbcTestWord(a.at(i), 1), 50 - i);
}

TEST(LbcRecordArray, Search) {
  for (char mode : {'M', 'F'}) {
    LbcRecordArray a(mode, 0);
    a.setMemoryLimit(mode == 'F' ? 8 * LBC_RECORD_BYTES : 0);
    ASSERT_TRUE(a.grow(60));
    for (int i = 0; i < 60; ++i) {
      lbcTestSetWord(a.at(i), 1, 3 * i);
      lbcTestSetWord(a.at(i), 5, i + 1000);
    }
    char key[LBC_RECORD_BYTES] = {};
    for (int i : {0, 7, 8, 33, 59}) {
      lbcTestSetWord(key, 1, 3 * i);
      const char* hit = a.search(60, key, &lbcTestCompare);
      ASSERT_NE(hit, nullptr) << mode << i;
      EXPECT_EQ(lbcTestWord(hit, 5), i + 1000);
      EXPECT_EQ(a.index(), i);
      EXPECT_EQ(a.current(), hit);
    }
    // Absent keys, and keys beyond the searched count.
    for (int k : {1, -3, 500, 3 * 50}) {
      lbcTestSetWord(key, 1, k);
      EXPECT_EQ(a.search(k == 150 ? 40 : 60, key, &lbcTestCompare), nullptr) << mode << k;
      EXPECT_EQ(a.current(), nullptr);
    }
    // A search does not spoil records when the array is written again.
    lbcTestSetWord(key, 1, 3 * 20);
    ASSERT_NE(a.search(21, key, &lbcTestCompare), nullptr);
    a.rewind(false);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(lbcTestWord(a.at(i), 5), i + 1000) << mode << i;
  }
}

TEST(LbcRecordArray, GrowthSwitchesToFileAndKeepsRecords) {
  LbcRecordArray a('M', 10);
  for (int i = 0; i < 10; ++i) lbcTestSetWord(a.at(i), 3, i * i);
  a.setMemoryLimit(100 * LBC_RECORD_BYTES);
  ASSERT_TRUE(a.grow(50));
  EXPECT_EQ(a.mode(), 'M');
  ASSERT_TRUE(a.grow(500));
  EXPECT_EQ(a.mode(), 'F');
  const std::string name = a.fileName();
  EXPECT_TRUE(lbcTestExists(name));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lbcTestWord(a.at(i), 3), i * i);
  for (int i = 10; i < 500; ++i) ASSERT_EQ(lbcTestWord(a.at(i), 3), 0) << i;
  EXPECT_EQ(LbcRecordPageSize(1000000), 1001 * 31);
  EXPECT_EQ(LbcRecordPageSize(0), 1);
}

TEST(LbcRecordArray, HoldsRecordsOverManyPagesInAFile) {
  // 18 pages of 5,389 records and a short last one of 3,001: 19 sort runs, merged in chunks of
  // 283. A million records is timed by BM_LbcArrayFillSortWalk (bench_interlib).
  const int n = 100003;
  LbcRecordArray a('F', n);
  ASSERT_EQ(a.pageSize(), 5389);
  ASSERT_EQ(a.pageCount(), 19);
  lbcTestFill(a, n);
  ASSERT_TRUE(a.sort(n, &lbcTestCompare, true));
  lbcTestCheckSorted(a, n, true);
}

}  // namespace
