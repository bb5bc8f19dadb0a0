// The surface-property built-ins over handle cells (data type 7), called
// with cells the host makes: the unit plane's property block read through
// the handle against its closed form, released once through a copy of the
// handle, and handles of other kinds or unknown blocks refused.
#include "bindings/sgm/sgmsrfprpblt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "sgm/sgmsurface.h"
#include "sm/interface/smblt.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/memory/membase.h"

namespace sgmsrfprpblt_test {

// A scalar cell of the type that the script may assign.
SmValue scalarCell(int type, std::int32_t value) {
  SmValue c;
  SmSymbInit(&c);
  c.storageClass = SM_CLASS_LOCAL;
  c.dataType = static_cast<std::uint8_t>(type);
  c.value.i = value;
  return c;
}

class SgmSrfPrpBlt : public ::testing::Test {
 protected:
  void SetUp() override {
    SmInit();
    if (!SmBltFind("sgm_gen_srf_prp")) SgmBltSrfPrpRegisterRows();
    SmMsgFirstClear();
    blob_ = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
    bounds_[0] = 1;
    bounds_[1] = 1;
    bounds_[2] = static_cast<std::int32_t>(blob_.size());
    SmSymbInit(&args_[0]);
    args_[0].storageClass = SM_CLASS_LOCAL;
    args_[0].dataType = SM_TYPE_REAL;
    args_[0].bounds = bounds_;
    args_[0].value.p = blob_.data();
    args_[1] = scalarCell(SM_TYPE_HANDLE7, -9);
    args_[2] = scalarCell(SM_TYPE_INTEGER, -9);
    SmSymbInit(&result_);
  }
  void TearDown() override { SmMsgFirstClear(); }
  std::vector<int32_t> blob_;
  std::int32_t bounds_[3] = {};
  SmValue args_[3];
  SmValue result_;
};

TEST_F(SgmSrfPrpBlt, BothBuiltinsAreRegistered) {
  EXPECT_NE(SmBltFind("sgm_gen_srf_prp"), nullptr);
  EXPECT_NE(SmBltFind("sgm_mem_release"), nullptr);
}

// The block of the plane (u, v) -> (u, v, 0) on the unit square: an 11 x 11
// grid whose point (u index 1, v index 2) is (0.1, 0.2, 0) with dP/du =
// (1, 0, 0); released once, the second release and a made-up handle free
// nothing.
TEST_F(SgmSrfPrpBlt, PropertyBlockThroughAHandleCell) {
  SmBltSgmGenSrfPrp(3, args_, &result_);
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  EXPECT_EQ(args_[2].value.i, 0);
  const std::int32_t handle = args_[1].value.i;
  ASSERT_GT(handle, 0);
  EXPECT_EQ(result_.dataType & SM_TYPE_MASK, SM_TYPE_NONE) << "no value";
  const int32_t* rec = SgmBltSrfPrpRecord(handle);
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec[3], 11);
  ASSERT_EQ(rec[4], 11);
  const int32_t* g = rec + 5 + 22 + 9 * (2 * 11 + 1);
  float p[4];
  std::memcpy(p, g, sizeof p);
  EXPECT_FLOAT_EQ(p[0], 0.1f);
  EXPECT_FLOAT_EQ(p[1], 0.2f);
  EXPECT_FLOAT_EQ(p[2], 0.0f);
  EXPECT_FLOAT_EQ(p[3], 1.0f);

  SmBltSgmMemRelease(1, &args_[1], &result_);
  EXPECT_EQ(args_[1].value.i, handle) << "the script's cell keeps its value";
  EXPECT_EQ(SgmBltSrfPrpRecord(handle), nullptr) << "released";
  SmBltSgmMemRelease(1, &args_[1], &result_);
  SmValue madeUp = scalarCell(SM_TYPE_HANDLE7, handle + 64);
  SmBltSgmMemRelease(1, &madeUp, &result_);
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
}

// An integer where the handle belongs, an array of handles, or a blob that
// does not hold its own length: refused before anything is made.
TEST_F(SgmSrfPrpBlt, OtherKindsAndShortBlobsAreRefused) {
  args_[1] = scalarCell(SM_TYPE_INTEGER, 0);
  SmBltSgmGenSrfPrp(3, args_, &result_);
  EXPECT_EQ(SmMsgFirstCode(), 7000019);
  EXPECT_EQ(args_[2].value.i, -9);
  SmMsgFirstClear();

  std::int32_t words[2] = {0, 0}, handleBounds[3] = {1, 1, 2};
  SmValue handles = scalarCell(SM_TYPE_HANDLE7, 0);
  handles.bounds = handleBounds;
  handles.value.p = words;
  SmBltSgmMemRelease(1, &handles, &result_);
  EXPECT_EQ(SmMsgFirstCode(), 7000019);
  SmMsgFirstClear();

  args_[1] = scalarCell(SM_TYPE_HANDLE7, -9);
  bounds_[2] = 4;
  SmBltSgmGenSrfPrp(3, args_, &result_);
  EXPECT_EQ(SmMsgFirstCode(), 7000005);
  EXPECT_EQ(args_[1].value.i, -9);
  SmMsgFirstClear();

  SmBltSgmMemRelease(2, args_, &result_);
  EXPECT_EQ(SmMsgFirstCode(), 7000018);
}

}  // namespace sgmsrfprpblt_test
