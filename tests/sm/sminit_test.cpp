// Interpreter start-up: token buffer sizes, the secure option and the
// once-only initialisation.
#include <gtest/gtest.h>

#include <cstdlib>

#include "sm/interface/sminit.h"

namespace {

// A request below the capacity keeps the buffer; one at or above it gets the next whole hundred
// above the request, so 80 gives 100, 150 gives 200 and 200 gives 300.
TEST(SmToken, BufferGrowsInWholeHundreds) {
  SmTokenFree();
  SmTokenAlloc(80);
  EXPECT_EQ(SmTokenCapacity(), 100);
  char* first = SmTokenText();
  ASSERT_NE(first, nullptr);
  // 99 is the largest request a capacity of 100 still holds, so even the pointer must be
  // unchanged.
  SmTokenAlloc(99);
  EXPECT_EQ(SmTokenCapacity(), 100);
  EXPECT_EQ(SmTokenText(), first);
  SmTokenAlloc(150);
  EXPECT_EQ(SmTokenCapacity(), 200);
  SmTokenAlloc(200);  // at the capacity: replaced
  EXPECT_EQ(SmTokenCapacity(), 300);
  SmTokenFree();
  EXPECT_EQ(SmTokenCapacity(), 0);
  EXPECT_EQ(SmTokenText(), nullptr);
}

TEST(SmStart, InitialisesOnceAndNoSecureWins) {
  setenv("KVSSECURE", "1", 1);
  setenv("KVSNOSECURE", "1", 1);
  // SmInit returns to the environment only while this flag is 0, so it is cleared after both
  // variables are set.
  SmSetInitialised(0);
  SmTokenFree();
  SmInit();
  EXPECT_EQ(SmIsInitialised(), 1);
  EXPECT_EQ(SmSecureOption(), 0);
  EXPECT_EQ(SmTokenCapacity(), 100);
  // A second call changes nothing.
  unsetenv("KVSNOSECURE");
  SmInit();
  EXPECT_EQ(SmSecureOption(), 0);
  // With the flag cleared SmInit reads the environment again, and now only KVSSECURE is left.
  SmSetInitialised(0);
  SmInit();
  EXPECT_EQ(SmSecureOption(), 1);
  unsetenv("KVSSECURE");
}

TEST(SmStart, ResetStateZeroesTheMarkerCounter) {
  *SmMarkerRecordCounter() = 12;
  SmResetState();
  EXPECT_EQ(*SmMarkerRecordCounter(), 0);
}

}  // namespace
