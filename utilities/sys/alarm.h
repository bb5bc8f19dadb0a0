// Alarms: routines called periodically by a timer thread that starts with the
// first armed alarm. Slots are numbered from 1 and reused once freed.
#pragma once

#include "utilities/sys/utlcontinue.h"

enum {
  ALARM_BAD_TIME = 8110001,   // time outside 1..999999998 ms
  ALARM_NO_MEMORY = 8110002,  // no memory for an alarm record
  ALARM_NO_SLOT = 8110003     // no such alarm slot
};

// An alarm routine; an alarm whose routine returns 1 and that has a deferred
// handler becomes pending until UtlAlarmDispatch hands the handler on.
typedef int (*UtlAlarmRoutine)();

int UtlAlarmSetMs(UtlAlarmRoutine routine, int milliseconds, int* slot);
int UtlAlarmSet(UtlAlarmRoutine routine, int seconds, int* slot);
int UtlAlarmSetDeferred(UtlAlarmRoutine routine, EmDeferredHandler handler, int seconds, int* slot);
int UtlAlarmAdd(int milliseconds, UtlAlarmRoutine routine, EmDeferredHandler handler, int* slot);
int UtlAlarmRemove(int slot);
// Disarms the timer, stops its thread and frees every record; returns how
// many records there were. Alarms may be set again afterwards.
int UtlAlarmClear();
// One tick on the calling thread: the armed interval counts as elapsed.
void UtlAlarmTickNow();
// Hands the deferred handlers of pending alarms to EmScheduleDeferred;
// returns how many.
int UtlAlarmDispatch();
// The armed interval in milliseconds (0 or less: nothing armed).
int UtlAlarmArmedInterval();
