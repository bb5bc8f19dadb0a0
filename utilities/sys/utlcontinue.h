// Interrupt polls of long loops and the event-manager hooks. This program has
// no user interface: without an installed answer the polls say "continue" and
// the hooks do nothing.
#pragma once

constexpr int UTL_STS_INTERRUPTED = 8107002;

// 1: go on; 0 asks the caller to stop (loops end early, the process runner
// ends its child).
int UtlContinueCheck();
int UTL_CONTINUE_CHECK();
int UtlContinueCheckQuiet();
int UtlContinueCheck2(int a, int b);
int UtlContinueCheck3();

// An environment with an event loop answers the polls through this routine
// (null: always continue). Returns the previous one.
typedef int (*UtlContinueHook)();
UtlContinueHook UtlSetContinueHook(UtlContinueHook hook);

// Event-manager hooks.
typedef void (*EmDeferredHandler)();
typedef int (*EmIdleRoutine)(void* data);
int EmRegisterIdle(EmIdleRoutine routine, void* data);  // returns 0
int EmScheduleDeferred(EmDeferredHandler handler);      // returns 0
int EmQueuedMessageSink(const char* text);              // returns 0
void EmNotifyDatabaseChange();                          // after a commit and after a close
int EmServiceZero1();                                   // returns 0
int EmServiceZero2();                                   // returns 0
