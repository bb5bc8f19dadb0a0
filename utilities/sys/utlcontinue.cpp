/*
 * Routes the interrupt polls to one replaceable hook, held in an atomic, and answers the
 * event-manager calls with fixed results.
 */
#include "utilities/sys/utlcontinue.h"

#include <atomic>

namespace {
std::atomic<UtlContinueHook> continueHook{nullptr};
}

int UtlContinueCheck() {
  // Loaded once, so the pointer tested is the one called even if another thread swaps the hook in
  // between.
  UtlContinueHook hook = continueHook.load();
  return hook ? (hook() ? 1 : 0) : 1;
}
int UTL_CONTINUE_CHECK() { return UtlContinueCheck(); }
int UtlContinueCheckQuiet() { return UtlContinueCheck(); }
int UtlContinueCheck2(int, int) { return UtlContinueCheck(); }
int UtlContinueCheck3() { return UtlContinueCheck(); }

UtlContinueHook UtlSetContinueHook(UtlContinueHook hook) { return continueHook.exchange(hook); }

int EmRegisterIdle(EmIdleRoutine, void*) { return 0; }
int EmScheduleDeferred(EmDeferredHandler) { return 0; }
int EmQueuedMessageSink(const char*) { return 0; }
void EmNotifyDatabaseChange() {}
int EmServiceZero1() { return 0; }
int EmServiceZero2() { return 0; }
