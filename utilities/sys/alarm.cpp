/*
 * Runs periodic alarms from one background thread that sleeps until the nearest expiry and then
 * counts down a list of records. A recursive lock guards the shared state, and alarm routines run
 * with it held, so a slow routine delays other callers. A tick only marks a deferred handler as
 * pending; UtlAlarmDispatch, reached through the idle hook, schedules it later. Slot numbers are
 * positions in the list, so removing an alarm keeps its record.
 */
#include "utilities/sys/alarm.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "utilities/memory/mem.h"

namespace {

struct UtlAlarmRec {
  UtlAlarmRec* next;
  UtlAlarmRoutine routine;
  EmDeferredHandler handler;
  int pending;
  int period;     // 0: free slot
  int remaining;  // -1: countdown not started
};

// Shared by the timer thread and the callers; never destroyed, so that a
// thread still sleeping at process exit finds it intact.
struct AlarmState {
  std::recursive_mutex lock;
  // The _any form is required because std::condition_variable works only with a lock on a plain
  // std::mutex.
  std::condition_variable_any wake;
  UtlAlarmRec* head = nullptr;
  // Interval being counted down, in milliseconds: -1 initially, 0 when nothing is armed.
  int armed = -1;
  int sleepMs = 0;
  bool stop = false;
  bool started = false;
  bool dispatcherRegistered = false;
  std::thread thread;
};

AlarmState& state() {
  static AlarmState* s = new AlarmState;
  return *s;
}

int idleDispatch(void*) { return UtlAlarmDispatch(); }

void timerThread() {
  AlarmState& s = state();
  std::unique_lock<std::recursive_mutex> guard(s.lock);
  while (!s.stop) {
    // A tick leaves 0 here when no alarm is counting, and the 100 ms pause keeps the thread from
    // spinning.
    if (s.sleepMs <= 0) s.sleepMs = 100;
    const int ms = s.sleepMs;
    // The wait releases the lock, so other threads can add or remove alarms meanwhile.
    s.wake.wait_for(guard, std::chrono::milliseconds(ms), [&] { return s.stop; });
    if (s.stop) break;
    UtlAlarmTickNow();
  }
}

// Caller holds the lock.
void arm(int ms) {
  AlarmState& s = state();
  // A running thread uses the new time from its next wait on; the current wait is not shortened.
  if (s.started) {
    s.sleepMs = ms;
  } else if (ms != 0) {
    s.sleepMs = ms;
    s.started = true;
    s.stop = false;
    s.thread = std::thread(timerThread);
  }
}

}  // namespace

int UtlAlarmAdd(int milliseconds, UtlAlarmRoutine routine, EmDeferredHandler handler, int* slot) {
  if (milliseconds < 1 || milliseconds > 999999998) return ALARM_BAD_TIME;
  AlarmState& s = state();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  int number = 1;
  UtlAlarmRec** link = &s.head;
  // Takes the first free record, so after slot 2 of three is removed the next alarm becomes slot
  // 2.
  while (*link && (*link)->period != 0) {
    link = &(*link)->next;
    ++number;
  }
  UtlAlarmRec* rec = *link;
  if (!rec) {
    rec = static_cast<UtlAlarmRec*>(MEM_ALLOC(MEM_APPL_UTILS, sizeof(UtlAlarmRec)));
    if (!rec) return ALARM_NO_MEMORY;
    rec->next = nullptr;
    *link = rec;
  }
  rec->routine = routine;
  rec->handler = handler;
  rec->pending = 0;
  rec->remaining = -1;
  rec->period = milliseconds;
  // The countdown starts at once only when nothing is armed; otherwise remaining stays -1 until
  // the next tick. If A with 5000 ms starts at 0 and B with 1000 ms is added at 2000, B starts at
  // 5000 and first expires at 6000.
  if (s.armed <= 0) {
    rec->remaining = milliseconds;
    s.armed = milliseconds;
    arm(milliseconds);
  }
  if (slot) *slot = number;
  return 0;
}

int UtlAlarmSetMs(UtlAlarmRoutine routine, int milliseconds, int* slot) {
  return UtlAlarmAdd(milliseconds, routine, nullptr, slot);
}

int UtlAlarmSet(UtlAlarmRoutine routine, int seconds, int* slot) {
  const long long ms = static_cast<long long>(seconds) * 1000;
  // The wider type prevents overflow, and values out of range become 0, which UtlAlarmAdd refuses
  // with ALARM_BAD_TIME. The longest accepted time is 999999 seconds.
  return UtlAlarmAdd(ms > 999999999 || ms < 0 ? 0 : static_cast<int>(ms), routine, nullptr, slot);
}

int UtlAlarmSetDeferred(UtlAlarmRoutine routine, EmDeferredHandler handler, int seconds, int* slot) {
  const long long ms = static_cast<long long>(seconds) * 1000;
  const int status = UtlAlarmAdd(ms > 999999999 || ms < 0 ? 0 : static_cast<int>(ms), routine, handler, slot);
  if (status == 0) {
    AlarmState& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!s.dispatcherRegistered) {
      s.dispatcherRegistered = true;
      EmRegisterIdle(idleDispatch, nullptr);
    }
  }
  return status;
}

int UtlAlarmRemove(int slot) {
  AlarmState& s = state();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  int number = 1;
  for (UtlAlarmRec* r = s.head; r; r = r->next, ++number)
    if (number == slot) {
      // Unlinking the record would renumber the later slots. A leftover pending mark is ignored
      // while the period is 0 and cleared on reuse.
      r->period = 0;
      return 0;
    }
  return ALARM_NO_SLOT;
}

int UtlAlarmClear() {
  AlarmState& s = state();
  std::thread thread;
  int count = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.armed = 0;
    s.stop = true;
    s.wake.notify_all();
    while (s.head) {
      UtlAlarmRec* r = s.head;
      s.head = r->next;
      MEM_FREE(MEM_APPL_UTILS, r);
      ++count;
    }
    thread = std::move(s.thread);
    s.started = false;
  }
  // Joined only after the lock is released, because the timer thread must take it again to leave
  // its wait.
  if (thread.joinable()) {
    if (thread.get_id() == std::this_thread::get_id())
      thread.detach();  // cleared from an alarm routine: the loop sees the stop flag
    else
      thread.join();
  }
  // The count includes records whose alarms had already been removed.
  return count;
}

void UtlAlarmTickNow() {
  AlarmState& s = state();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (s.started) s.sleepMs = 0;
  // Time is counted by the armed interval and not measured, so late wake-ups are not made up.
  const int elapsed = s.armed;
  for (UtlAlarmRec* r = s.head; r; r = r->next) {
    if (r->period <= 0 || r->remaining <= 0) continue;
    const bool due = r->remaining <= elapsed;
    r->remaining -= elapsed;
    if (due) {
      // A missing routine counts as result 1, so an alarm with only a handler still marks it
      // pending.
      const int result = r->routine ? r->routine() : 1;
      r->remaining = r->period;
      if (result == 1 && r->handler) r->pending = 1;
    }
  }
  // Reset only after the routines have run: an alarm added by one of them sees an armed timer,
  // keeps remaining at -1 and is started by the loop below.
  s.armed = 0;
  int next = 0;
  for (UtlAlarmRec* r = s.head; r; r = r->next) {
    if (r->period <= 0) continue;
    if (r->remaining == -1) r->remaining = r->period;
    if (r->remaining > 0 && (next == 0 || r->remaining < next)) next = r->remaining;
  }
  if (next > 0) {
    s.armed = next;
    arm(next);
  }
}

int UtlAlarmDispatch() {
  AlarmState& s = state();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  int handed = 0;
  for (UtlAlarmRec* r = s.head; r; r = r->next)
    if (r->period > 0 && r->pending) {
      // pending is a flag, so several expiries before a dispatch schedule the handler once.
      r->pending = 0;
      EmScheduleDeferred(r->handler);
      ++handed;
    }
  return handed;
}

int UtlAlarmArmedInterval() {
  AlarmState& s = state();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  return s.armed;
}
