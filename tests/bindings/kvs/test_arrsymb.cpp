// Storing C arrays into virtual script arrays.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sm/interface/smvalue.h"
#include "bindings/kvs/arrsymb.h"

namespace {

// A virtual one-dimensional array cell of the given type and class.
struct ArrSymbCell {
  // The first word starts as SM_VIRTUAL_DIMS alone, meaning no dimension is allocated. After a
  // store it reads SM_VIRTUAL_DIMS + 1, with the lower and upper bounds in the next two words.
  std::int32_t bounds[9] = {SM_VIRTUAL_DIMS};
  SmValue v;
  // v.bounds points into this same object, so a copied cell would still use the bounds of the one
  // it was copied from.
  ArrSymbCell(int type, int storageClass) {
    SmSymbInit(&v);
    v.storageClass = static_cast<std::uint8_t>(storageClass);
    v.dataType = static_cast<std::uint8_t>(type);
    v.bounds = bounds;
  }
  ~ArrSymbCell() { SmVirtualFree(&v, 1); }
  // Valid only after an allocation, since the length comes from the bounds: lower -1 and upper 0
  // give 0 - (-1) + 1 = 2 words.
  std::vector<std::int32_t> words() const {
    const auto* d = static_cast<const std::int32_t*>(v.value.p);
    return std::vector<std::int32_t>(d, d + (bounds[2] - bounds[1] + 1));
  }
};

// Gives the bit pattern of a float, so that real cells can be compared word for word with the same
// integer vectors.
std::int32_t arrSymbBits(float f) {
  std::int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

TEST(ArrToSymb, StoresValuesWithTheirBounds) {
  const int ints[] = {4, -5, 6};
  const float flts[] = {1.5f, -2.25f, 3.0f};
  const double dbls[] = {1.5, -2.25, 3.0};
  struct Case {
    int which;  // 0 int, 1 float, 2 double
    // A count of zero or less still leaves one zero element: n = -3 with lower 7 ends at upper 7.
    // Otherwise the upper bound is lower + n - 1.
    int n, lower;
    std::vector<std::int32_t> expected;
    int expectedUpper;
  } cases[] = {
      {0, 3, 1, {4, -5, 6}, 3},
      {0, 2, -1, {4, -5}, 0},
      {0, 0, 1, {0}, 1},
      {0, -3, 7, {0}, 7},
      {1, 3, 0, {arrSymbBits(1.5f), arrSymbBits(-2.25f), arrSymbBits(3.0f)}, 2},
      {2, 3, 1, {arrSymbBits(1.5f), arrSymbBits(-2.25f), arrSymbBits(3.0f)}, 3},
      {2, 0, 5, {0}, 5},
  };
  for (const Case& c : cases) {
    // Doubles go into a REAL cell and are narrowed to float. The values used are exact in both
    // types, so their bits can be compared.
    ArrSymbCell cell(c.which == 0 ? SM_TYPE_INTEGER : SM_TYPE_REAL, SM_CLASS_GLOBAL);
    // A previous value is replaced.
    const int old[2] = {1, 9};
    ASSERT_EQ(SmVirtualAllocate(&cell.v, 1, old), 0);
    // No store is expected to return -9, so a case that matches none of the branches fails the
    // assertion.
    int status = -9;
    if (c.which == 0) status = ArrInt1dToSymb(c.n, ints, c.lower, &cell.v);
    if (c.which == 1) status = ArrFlt1dToSymb(c.n, flts, c.lower, &cell.v);
    if (c.which == 2) status = ArrDbl1dToSymb(c.n, dbls, c.lower, &cell.v);
    ASSERT_EQ(status, 0) << c.which << " " << c.n;
    EXPECT_EQ(cell.bounds[0], SM_VIRTUAL_DIMS + 1);
    EXPECT_EQ(cell.bounds[1], c.lower);
    EXPECT_EQ(cell.bounds[2], c.expectedUpper);
    EXPECT_EQ(cell.words(), c.expected);
  }
}

TEST(ArrToSymb, RefusesCellsItCannotWrite) {
  const int ints[] = {1};
  const float flts[] = {1};
  const double dbls[] = {1};
  struct Case {
    int which, type, storageClass;
    bool virtualCell;
    int status;
    // The double case expects a message naming ArrFlt1dToSymb, because the double store reports
    // the failure of the float store beneath it.
    const char* text;
  } cases[] = {
      {0, SM_TYPE_REAL, SM_CLASS_GLOBAL, true, -1, "it isn't a virtual INTEGER array"},
      {1, SM_TYPE_INTEGER, SM_CLASS_GLOBAL, true, -1, "it isn't a virtual REAL array"},
      {2, SM_TYPE_STRING, SM_CLASS_GLOBAL, true, -1, "status!=0 for ArrFlt1dToSymb()"},
      {0, SM_TYPE_INTEGER, SM_CLASS_CONSTANT, true, -1, "The virtual array can't be written to"},
      {1, SM_TYPE_REAL, SM_CLASS_GLOBAL, false, -1, "status!=0 for SmVirtualFree()"},
  };
  for (const Case& c : cases) {
    ArrSymbCell cell(c.type, c.storageClass);
    std::int32_t fixed[3] = {1, 1, 1};
    if (!c.virtualCell) cell.v.bounds = fixed;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = 0;
    if (c.which == 0) status = ArrInt1dToSymb(1, ints, 1, &cell.v);
    if (c.which == 1) status = ArrFlt1dToSymb(1, flts, 1, &cell.v);
    if (c.which == 2) status = ArrDbl1dToSymb(1, dbls, 1, &cell.v);
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_NE(said.find(c.text), std::string::npos) << said;
    // The destructor frees through v.bounds, and the local array fixed is destroyed before cell,
    // so the pointer has to go back to the cell's own bounds first.
    cell.v.bounds = cell.bounds;
  }
}

}  // namespace
