// Start-up and global state of the command-language interpreter that the
// host program drives: the initialised flag, the token buffer, the secure
// option and the state the database close resets.
#pragma once

// Initialises the interpreter once; later calls return at once.
void SmInit();
int SmIsInitialised();
void SmSetInitialised(int flag);

// Secure option read at start-up: on by default, on with KVSSECURE set, off
// with KVSNOSECURE set (which wins).
int SmSecureOption();

// Token text buffer. A request at or above the capacity replaces the buffer
// by one of (characters / 100) x 100 + 100 bytes.
void SmTokenAlloc(int characters);
void SmTokenFree();
char* SmTokenText();
int SmTokenCapacity();

// Counter from which marker records are numbered; the database close resets
// it through SmResetState.
int* SmMarkerRecordCounter();
void SmResetState();

// Interrupts. SmAddInterrupt adds to the request counter and a second
// counter; the lexer aborts a compilation when the request counter exceeds
// the compile threshold (1), the executor a run when it reaches the run
// threshold (2); a second threshold of 0 switches the second test off.
typedef void (*SmInterruptCallback)();
void SmSetInterruptHook(SmInterruptCallback callback);
void SmClearInterruptHook();
void SmInterruptRequest();
void SmAddInterrupt(int requests, int second);
int* SmInterruptCounter();
int* SmInterruptSecondCounter();
int SmInterruptCompileThreshold();
int SmInterruptRunThreshold();
int SmInterruptSecondThreshold();
