// Number arrays read in place: the stored bytes of an array, from a cached row and from a row
// streamed by a cursor.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/kdb/kdb_numberview.h"
#include "tests/platform/kdb/test_kdb_fixture.h"

namespace {

template <class T>
std::vector<T> kdbNumberViewOf(const InstanceHandle& h, const Attribute& a, KdbResult* status = nullptr) {
  const void* data = nullptr;
  std::size_t bytes = 0;
  const KdbResult r = kdbViewNumbers(h, a, data, bytes);
  if (status) *status = r;
  std::vector<T> out(bytes / sizeof(T));
  if (bytes > 0) std::memcpy(out.data(), data, bytes);
  return out;
}

}  // namespace

TEST_F(KdbTest, NumberArraysAreViewedInPlace) {
  const std::int32_t ids[3] = {7, -1, 70000};
  const float values[3] = {0.5f, -2.0f, 3.25f};
  const double wide[2] = {1.5, 2.5};
  KdbRef<ResultsDataBulk> row;
  ASSERT_TRUE(db->insertDeferred(row, ResultsDataBulk::entity).isOk());
  ASSERT_TRUE(row.setNumbers(ResultsDataBulk::a_ids, 3, ids, KdbKind::I32).isOk());
  ASSERT_TRUE(row.setNumbers(ResultsDataBulk::a_values, 2, wide, KdbKind::F64).isOk());  // stored as F32
  ASSERT_TRUE(row.setNumbers(ResultsDataBulk::a_cidTypes, 0, nullptr, KdbKind::I8).isOk());
  // The unwritten row is viewed from the handle's own values.
  EXPECT_EQ(kdbNumberViewOf<std::int32_t>(row, ResultsDataBulk::a_ids), (std::vector<std::int32_t>{7, -1, 70000}));
  EXPECT_EQ(kdbNumberViewOf<float>(row, ResultsDataBulk::a_values), (std::vector<float>{1.5f, 2.5f}));
  ASSERT_TRUE(row.setNumbers(ResultsDataBulk::a_values, 3, values, KdbKind::F32).isOk());
  ASSERT_TRUE(row.update().isOk());
  ASSERT_TRUE(db->commit().isOk());
  reopen();

  BaseIter it;
  ASSERT_TRUE(db->getAll(it, ResultsDataBulk::entity).isOk());
  KdbRef<ResultsDataBulk> back;
  ASSERT_TRUE(it.next(back).isOk());
  EXPECT_EQ(kdbNumberViewOf<std::int32_t>(back, ResultsDataBulk::a_ids), (std::vector<std::int32_t>{7, -1, 70000}));
  EXPECT_EQ(kdbNumberViewOf<float>(back, ResultsDataBulk::a_values), (std::vector<float>{0.5f, -2.0f, 3.25f}));
  // Absent and empty arrays are both no bytes.
  KdbResult st;
  EXPECT_TRUE(kdbNumberViewOf<std::int32_t>(back, ResultsDataBulk::a_cids, &st).empty());
  EXPECT_TRUE(st.isOk());
  EXPECT_TRUE(kdbNumberViewOf<std::int8_t>(back, ResultsDataBulk::a_cidTypes, &st).empty());
  EXPECT_TRUE(st.isOk());
  // Attributes that are no number arrays are refused.
  kdbNumberViewOf<std::int16_t>(back, ResultsDataBulk::a_resultClass, &st);
  EXPECT_EQ(st.value(), kdbNotSupported);
  it.empty();

  KdbRef<ResultsDataBulk> none;
  kdbNumberViewOf<std::int32_t>(none, ResultsDataBulk::a_ids, &st);
  EXPECT_FALSE(st.isOk());
}
