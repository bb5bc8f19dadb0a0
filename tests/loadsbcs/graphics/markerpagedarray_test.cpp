// Marker records and the marker paged array in memory and in its scratch file.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "db/fa/lbc/marker.h"
#include "loadsbcs/graphics/LbcMarkerRecords.h"
#include "loadsbcs/graphics/MarkerPagedArray.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/memory/mem.h"

namespace {

using lbctest::LbcDbTest;

// Bytes of one record. setBudget takes bytes, so budgets are written as multiples of this, and
// scratch file sizes are compared with it: 500 * 108 bytes is room for 500 records.
constexpr long long kMpaRecord = 108;

// The id goes into the entity id, a coordinate and a conflict-resolution entry, so a record read
// at a wrong offset shows up in more than one field. Callers use ids above 0, because records
// never written read as zero.
MarkerEntityRecord mpaRecord(int id) {
  MarkerEntityRecord r;
  std::memset(&r, 0, sizeof r);
  r.lbcId = 3;
  r.entityType = 123;
  r.entityId = id;
  r.location[0] = static_cast<float>(id) * 0.5f;
  r.cFrame = -1;
  r.conflictResolution[4] = id;
  return r;
}

// Serial number in a scratch-file name "…/KV8Dump.<serial>.XXXXXX".
int mpaSerial(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  EXPECT_EQ(name.rfind("KV8Dump.", 0), 0u) << name;
  // The prefix has 8 characters; stoi stops at the dot that follows the digits.
  return std::stoi(name.substr(8));
}

TEST(MarkerPagedArray, PageSizeGrowsAsThreeQuarterPowerOrTakesTheBudget) {
  struct Case {
    int n;
    long long budget;
    int size;
  };
  // The budget is counted in records here, not in bytes. For 1000 records the computed size is
  // 160: a budget of 500 exceeds it and is taken, a budget of 100 is below it and changes nothing.
  for (const Case& c : {Case{10000, 0, 1010}, Case{100, 0, 33}, Case{1000, 0, 160}, Case{1000, 500, 500},
                        Case{1000, 100, 160}, Case{11500, 0, 1080}})
    EXPECT_EQ(MarkerPagedArray::pageSizeFor(c.n, c.budget), c.size) << c.n << " " << c.budget;
}

TEST(MarkerPagedArray, AllocateNothingOpensNoFile) {
  MarkerPagedArray a;
  EXPECT_TRUE(a.allocate(0));
  EXPECT_TRUE(a.isEmpty(0));
  EXPECT_FALSE(a.isEmpty(1));
  EXPECT_EQ(a.mode(), 'M');
  EXPECT_TRUE(a.fileName().empty());
  // A null first record makes the usual first()/next() loop run zero times on an empty array.
  EXPECT_EQ(a.first(), nullptr);
}

TEST(MarkerPagedArray, BudgetDecidesBetweenMemoryAndFile) {
  MarkerPagedArray memory;
  ASSERT_TRUE(memory.allocate(1000));
  EXPECT_EQ(memory.mode(), 'M');
  EXPECT_EQ(memory.count(), 1000);

  MarkerPagedArray file;
  // 1000 records need 108000 bytes and the budget is 54000, so the array goes to its file, with
  // pages of 500 records and therefore two pages.
  file.setBudget(500 * kMpaRecord);
  ASSERT_TRUE(file.allocate(1000));
  EXPECT_EQ(file.mode(), 'F');
  EXPECT_EQ(file.pageSize(), 500);
  EXPECT_EQ(file.pageCount(), 2);
  // The file has its full length right after allocate, before any record is written.
  EXPECT_EQ(std::filesystem::file_size(file.fileName()), static_cast<std::uintmax_t>(1000 * kMpaRecord));
}

// Writes by block and one by one, then walks the records, in both modes.
TEST(MarkerPagedArray, WrittenBlocksReadBackInBothModes) {
  // A budget of 0 sets no limit and keeps the 200 records in memory; 40 records' worth forces the
  // file.
  for (long long budget : {0LL, 40 * kMpaRecord}) {
    MarkerPagedArray a;
    a.setBudget(budget);
    ASSERT_TRUE(a.allocate(200));
    EXPECT_EQ(a.mode(), budget ? 'F' : 'M');
    std::vector<MarkerEntityRecord> block;
    for (int i = 0; i < 150; ++i) block.push_back(mpaRecord(i + 1));
    // The loaded page lies inside the block: it must show the new records.
    ASSERT_NE(a.at(60), nullptr);
    // The arguments are source, record count and first index: 150 records from index 10 fill 10 to
    // 159, so index 60 receives block[50], whose id is 51.
    ASSERT_TRUE(a.writeBlock(block.data(), 150, 10));
    EXPECT_EQ(a.at(60)->entityId, 51);
    const MarkerEntityRecord single = mpaRecord(999);
    ASSERT_TRUE(a.writeBlock(&single, 1, 199));
    // Two records from 199 would reach index 200, one past the end. The call is refused as a
    // whole: the walk below still finds 999 at index 199.
    EXPECT_FALSE(a.writeBlock(block.data(), 2, 199));
    EXPECT_FALSE(a.writeBlock(nullptr, 1, 0));
    int index = 0;
    for (MarkerEntityRecord* r = a.first(); r; r = a.next(), ++index) {
      // Index 10 holds id 1 and index 159 holds id 150, hence index - 9; whatever was not written
      // must still be zero.
      const int expected = index == 199 ? 999 : (index >= 10 && index < 160 ? index - 9 : 0);
      ASSERT_EQ(r->entityId, expected) << "budget " << budget << " record " << index;
      if (expected) {
        EXPECT_EQ(r->conflictResolution[4], expected);
      }
    }
    EXPECT_EQ(index, 200);
    // Outside the range: the record under the cursor.
    MarkerEntityRecord* current = a.at(5);
    EXPECT_EQ(a.at(200), current);
    EXPECT_EQ(a.at(-1), current);
  }
}

TEST(MarkerPagedArray, GrowInFileKeepsRecordsUnderTheNewPageSize) {
  MarkerPagedArray a;
  a.setBudget(100 * kMpaRecord);
  ASSERT_TRUE(a.allocate(10150));
  ASSERT_EQ(a.mode(), 'F');
  EXPECT_EQ(a.pageSize(), 1010);
  EXPECT_EQ(a.pageCount(), 11);
  // With pages of 1010 records, 1009 is the last of page 0 and 1010 the first of page 1. The
  // records are changed through the pointer alone, without a flush, so moving to another page, and
  // grow itself, must save the loaded page.
  for (int i : {0, 1009, 1010, 5000, 10149}) *a.at(i) = mpaRecord(i + 1);
  ASSERT_TRUE(a.grow(11500));
  EXPECT_EQ(a.count(), 11500);
  EXPECT_EQ(a.pageSize(), 1080);
  // The page count stays at 11, since 10150 / 1010 and 11500 / 1080 both round up to it; only the
  // page size shows that the paging changed.
  EXPECT_EQ(a.pageCount(), 11);
  // Both page bounds are inclusive, hence the + 1.
  for (int p = 0; p < a.pageCount(); ++p) EXPECT_LE(a.pageLast(p) - a.pageFirst(p) + 1, 1080);
  EXPECT_EQ(a.pageLast(a.pageCount() - 1), 11499);
  for (int i : {0, 1009, 1010, 5000, 10149}) EXPECT_EQ(a.at(i)->entityId, i + 1) << i;
  // The neighbour of a written record is still zero, which would fail if records had shifted when
  // the page size changed.
  EXPECT_EQ(a.at(1011)->entityId, 0);
  EXPECT_EQ(a.at(11499)->entityId, 0);
  EXPECT_EQ(std::filesystem::file_size(a.fileName()), static_cast<std::uintmax_t>(11500 * kMpaRecord));
}

TEST(MarkerPagedArray, GrowBeyondTheBudgetSpillsTheRecordsHeld) {
  MarkerPagedArray a;
  a.setBudget(50 * kMpaRecord);
  ASSERT_TRUE(a.allocate(40));
  ASSERT_EQ(a.mode(), 'M');
  for (int i = 0; i < 40; ++i) *a.at(i) = mpaRecord(i + 1);
  // 40 records fit the budget of 50, 60 do not: the array moves from memory to a file and must
  // carry the 40 records along, with the 20 new ones zero.
  ASSERT_TRUE(a.grow(60));
  EXPECT_EQ(a.mode(), 'F');
  EXPECT_EQ(a.pageSize(), 50);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(a.at(i)->entityId, i < 40 ? i + 1 : 0) << i;
  EXPECT_TRUE(a.grow(10));  // below the count: nothing
  EXPECT_EQ(a.count(), 60);
}

TEST(MarkerPagedArray, ClearInFileLeavesAnEmptyFileForTheNextGroup) {
  // The constructor argument selects the file from the start, with no budget set.
  MarkerPagedArray a('F');
  ASSERT_TRUE(a.allocate(30));
  *a.at(29) = mpaRecord(7);
  // Flushing puts the changed record into the file, so that clear has real content to drop.
  ASSERT_TRUE(a.flush());
  const std::string name = a.fileName();
  a.clear();
  EXPECT_TRUE(a.isEmpty(0));
  EXPECT_EQ(a.mode(), 'F');
  EXPECT_EQ(a.fileName(), name);
  // The file is cut to zero length but not removed; the next allocate extends the same file again.
  EXPECT_EQ(std::filesystem::file_size(name), 0u);
  ASSERT_TRUE(a.allocate(20));
  EXPECT_EQ(std::filesystem::file_size(name), static_cast<std::uintmax_t>(20 * kMpaRecord));
  for (MarkerEntityRecord* r = a.first(); r; r = a.next()) EXPECT_EQ(r->entityId, 0);
}

TEST(MarkerPagedArray, SpillingArraysUseSuccessiveSerialsAndRemoveTheirFiles) {
  std::string first;
  {
    MarkerPagedArray a('F');
    MarkerPagedArray b('F');
    ASSERT_TRUE(a.allocate(5));
    ASSERT_TRUE(b.allocate(5));
    EXPECT_NE(a.fileName(), b.fileName());
    // Serials are drawn in the order of the allocations, so a must allocate just before b for the
    // difference to be 1.
    EXPECT_EQ(mpaSerial(b.fileName()), mpaSerial(a.fileName()) + 1);
    // The name is copied because the array is destroyed at the end of this block, and its
    // destructor removes the file.
    first = a.fileName();
    EXPECT_TRUE(std::filesystem::exists(first));
  }
  EXPECT_FALSE(std::filesystem::exists(first));
}

TEST(MarkerRecords, ResolvedFormCopiesTheWorkingFields) {
  MarkerRecord w;
  // Clearing the whole record first gives the fields not set below a known value, which the check
  // of the reserved field relies on.
  std::memset(&w, 0, sizeof w);
  w.lbcId = 4;
  w.entityType = 153;
  w.entityId = 21;
  w.entitySubId = 3;
  w.location[2] = 1.5f;
  w.vector[1] = -2.0f;
  w.faType = 12;
  w.vectorType = 't';
  w.anchorStyle = 2;
  w.variableId = 9;
  w.useLocationFlag = 1;
  w.component = 4;
  // A label of 32 characters with no terminator written here; strlen gives 32 below only if the
  // resolved record has a zero byte right after them.
  std::memset(w.label, 'x', 32);
  w.labelStyle = 3;
  w.cFrame = 4;
  w.conflictResolutionFlag = 1;
  const int cr[5] = {7, 9, 1, 2, 0};
  std::memcpy(w.conflictResolution, cr, sizeof cr);
  w.markerIndex = 77;
  w.position = 5;
  const MarkerEntityRecord r = LbcMarkerEntityFromRecord(w);
  EXPECT_EQ(r.lbcId, 4);
  EXPECT_EQ(r.entityType, 153);
  EXPECT_EQ(r.entityId, 21);
  EXPECT_EQ(r.entitySubId, 3);
  EXPECT_EQ(r.location[2], 1.5f);
  // The working record's vector becomes the normal of the resolved one.
  EXPECT_EQ(r.normal[1], -2.0f);
  EXPECT_EQ(r.faType, 12);
  EXPECT_EQ(r.vectorType, 't');
  EXPECT_EQ(r.anchorStyle, 2);
  EXPECT_EQ(r.useLocationFlag, 1);
  EXPECT_EQ(r.labelStyle, 3);
  EXPECT_EQ(std::strlen(r.label), 32u);
  EXPECT_EQ(r.cFrame, 4);
  EXPECT_EQ(r.conflictResolutionFlag, 1);
  EXPECT_EQ(r.reserved, 0);
  EXPECT_EQ(r.conflictResolution[1], 9);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&r);
  std::int32_t word = 0;
  // Copying the bytes out reads bytes 84 to 87 without any assumption about alignment or type, so
  // a moved field is noticed even if its name still compiles.
  std::memcpy(&word, bytes + 84, 4);
  EXPECT_EQ(word, 4);  // cFrame at its fixed offset
}

TEST_F(LbcDbTest, MarkerTablesTakeResolvedRecords) {
  int empty = -1;
  // A table without rows is valid: count 0 with a null row pointer still yields a positive id.
  ASSERT_EQ(DbCreateMarkerTable("LBC Vectors", 0, nullptr, &empty), 0);
  EXPECT_GT(empty, 0);
  std::vector<DbMarkerEntityRecord> rows;
  for (int id : {5, 6}) {
    MarkerEntityRecord r = mpaRecord(id);
    std::strcpy(r.label, "12.5");
    // Record 5 keeps the -1 from mpaRecord, record 6 gets a real frame, which comes back as
    // cFrameId after the conversion for the database.
    if (id == 6) r.cFrame = 4;
    rows.push_back(LbcMarkerEntityForDb(r));
  }
  int markerId = -1;
  ASSERT_EQ(DbCreateMarkerTable("LBC Vectors", 2, rows.data(), &markerId), 0);
  char name[64] = {};
  int count = 0;
  DbMarkerEntityRecord* back = nullptr;
  ASSERT_EQ(DbGetMarkerEntities(markerId, name, &count, &back), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(name, "LBC Vectors");
  EXPECT_EQ(back[0].entityId, 5);
  EXPECT_STREQ(back[1].label, "12.5");
  EXPECT_EQ(back[1].cFrameId, 4);
  EXPECT_EQ(back[1].conflictResolution[4], 6);
  // The rows were allocated by the database call and belong to the caller, who frees them under
  // the same memory category.
  MemFree(MEM_APPL_DB, back, __FILE__, __LINE__);
}

}  // namespace
