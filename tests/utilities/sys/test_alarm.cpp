/*
 * Runs the alarm table in virtual time. TickUntil moves now by the armed interval and then runs
 * one tick by hand; FireA and FireB log a letter with that time, and the tests compare the log,
 * slots and statuses. The table outlives a test, so the fixture clears it before and after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utilities/sys/alarm.h"

namespace alarm_test {

// Virtual time of the ticks run by the test; the periods are long, so the
// timer thread stays asleep and every tick comes from UtlAlarmTickNow.
long now = 0;
std::vector<std::string> fired;
int FireA() {
  fired.push_back("A@" + std::to_string(now));
  return 0;
}
int FireB() {
  fired.push_back("B@" + std::to_string(now));
  return 1;
}
void Handler() {}

void TickUntil(long end) {
  // Stops when nothing is armed or the next tick lies past end; a tick exactly at end still runs.
  while (UtlAlarmArmedInterval() > 0 && now + UtlAlarmArmedInterval() <= end) {
    // Time moves before the tick because the routines stamp their entries with now.
    now += UtlAlarmArmedInterval();
    UtlAlarmTickNow();
  }
}

class Alarms : public ::testing::Test {
 protected:
  void SetUp() override {
    UtlAlarmClear();
    now = 0;
    fired.clear();
  }
  void TearDown() override { UtlAlarmClear(); }
};

TEST_F(Alarms, TimeOutsideRangeIsRefused) {
  // A value no slot has, to show that a refused alarm leaves the output alone.
  int slot = -7;
  EXPECT_EQ(UtlAlarmSetMs(FireA, 0, &slot), ALARM_BAD_TIME);
  EXPECT_EQ(UtlAlarmSetMs(FireA, 999999999, &slot), ALARM_BAD_TIME);
  EXPECT_EQ(UtlAlarmSet(FireA, -1, &slot), ALARM_BAD_TIME);
  EXPECT_EQ(slot, -7);
  EXPECT_EQ(UtlAlarmClear(), 0);
}

TEST_F(Alarms, SecondAlarmStartsAtTheNextTick) {
  const int k = 1000;  // ms per unit of the schedule
  ASSERT_EQ(UtlAlarmSetMs(FireA, 300 * k, nullptr), 0);
  ASSERT_EQ(UtlAlarmSetMs(FireB, 500 * k, nullptr), 0);
  // B is counted from the first tick at 300, not from 0, so it fires at 300 + 500 = 800 and then
  // at 1300.
  TickUntil(1500L * k);
  std::vector<std::string> expected;
  for (const char* e : {"A@300", "A@600", "B@800", "A@900", "A@1200", "B@1300", "A@1500"})
    expected.push_back(std::string(e, 2) + std::to_string(std::stol(e + 2) * k));
  EXPECT_EQ(fired, expected);
}

TEST_F(Alarms, FreedSlotIsReused) {
  int s1 = 0, s2 = 0, s3 = 0;
  ASSERT_EQ(UtlAlarmSet(FireA, 300, &s1), 0);
  ASSERT_EQ(UtlAlarmSet(FireA, 400, &s2), 0);
  EXPECT_EQ(s1, 1);
  EXPECT_EQ(s2, 2);
  EXPECT_EQ(UtlAlarmRemove(1), 0);
  EXPECT_EQ(UtlAlarmRemove(9), ALARM_NO_SLOT);
  ASSERT_EQ(UtlAlarmSet(FireA, 500, &s3), 0);
  // Slot 1 was freed while 2 is still taken, so the lowest free slot is given out.
  EXPECT_EQ(s3, 1);
  EXPECT_EQ(UtlAlarmClear(), 2);
}

TEST_F(Alarms, DeferredHandlerIsPendingUntilDispatched) {
  ASSERT_EQ(UtlAlarmSetDeferred(FireB, Handler, 300, nullptr), 0);
  ASSERT_EQ(UtlAlarmSetDeferred(FireA, Handler, 300, nullptr), 0);  // routine answers 0: never pending
  EXPECT_EQ(UtlAlarmDispatch(), 0);
  TickUntil(300000);
  TickUntil(600000);
  // Two periods went by without a dispatch, yet the handler counts once.
  EXPECT_EQ(UtlAlarmDispatch(), 1);
  EXPECT_EQ(UtlAlarmDispatch(), 0);
}

}  // namespace alarm_test
