/*
 * Keeps the interpreter's global state in one static record and builds the interpreter around it.
 * SmInit allocates the token buffer, settles the secure option, creates the symbol tables and the
 * built-in registry, then gives the message and string utilities their callbacks. The initialised
 * flag is set last, so SmIsInitialised still answers 0 while these steps run. The counter
 * functions return pointers into the record, through which callers change the shared state
 * directly.
 */
#include "sm/interface/sminit.h"

#include "sm/interface/smblt.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymtab.h"

#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/strings/strutil.h"
#include "utilities/sys/env.h"

namespace {

struct SmStartState {
  int initialised = 0;
  int secure = 1;
  char* tokenBuffer = nullptr;
  int tokenCapacity = 0;
  char* tokenText = nullptr;
  int markerRecordCounter = 0;
  SmInterruptCallback interruptCallback = nullptr;
  int interrupts = 0;
  int secondInterrupts = 0;
  int compileThreshold = 1;
  int runThreshold = 2;
  int secondThreshold = 0;
};

SmStartState& smState() {
  static SmStartState state;
  return state;
}

// The length is zeroed first, so it holds 0 if the symbol layer leaves it unset.
char* smStringStorage(SmValue* cell, int* length) {
  int count = 0;
  char* storage = nullptr;
  *length = 0;
  return SmSymbGetStrPtr(cell, 0, length, &count, &storage);
}

bool smEnvSet(const char* name) {
  char value[5];
  return UtlGetEnv(name, sizeof value, value) == 0;
}

}  // namespace

void SmInit() {
  SmStartState& s = smState();
  if (s.initialised) return;
  SmTokenAlloc(80);
  s.secure = 1;
  if (smEnvSet("KVSSECURE")) s.secure = 1;
  // Tested second so that it overrides KVSSECURE when both are set.
  if (smEnvSet("KVSNOSECURE")) s.secure = 0;
  SmSymbInitTables();
  SmBltInit();
  static const MsgScriptServices services{SmIsInitialised, nullptr, nullptr};
  MsgSetScriptServices(&services);
  static const StrSymbServices strings{SmVirtStrAllocate, smStringStorage};
  StrSetSymbServices(&strings);
  SmSetInterruptHook(SmInterruptRequest);
  SmSetInitialised(1);
}

int SmIsInitialised() { return smState().initialised; }

void SmSetInitialised(int flag) { smState().initialised = flag; }

int SmSecureOption() { return smState().secure; }

// The new size is always above the request, which leaves room for a terminator: 80 gives 100
// bytes, 100 gives 200. The old text is not carried over, and pointers taken from SmTokenText
// before a replacement become invalid.
void SmTokenAlloc(int characters) {
  SmStartState& s = smState();
  if (characters >= s.tokenCapacity) {
    const int bytes = (characters / 100) * 100 + 100;
    char* fresh = static_cast<char*>(MemAlloc(MEM_APPL_SM, static_cast<unsigned>(bytes), __FILE__, __LINE__));
    // The old buffer is freed only after the new one exists, so a failed allocation leaves the
    // buffer, capacity and token text as they were.
    if (!fresh) {
      (void)MsgToUser(7000065, 4, nullptr, nullptr, 0, nullptr);
      return;
    }
    fresh[0] = '\0';
    if (s.tokenBuffer) MemFree(MEM_APPL_SM, s.tokenBuffer, __FILE__, __LINE__);
    s.tokenBuffer = fresh;
    s.tokenCapacity = bytes;
  }
  s.tokenText = s.tokenBuffer;
}

void SmTokenFree() {
  SmStartState& s = smState();
  if (s.tokenBuffer) MemFree(MEM_APPL_SM, s.tokenBuffer, __FILE__, __LINE__);
  s.tokenBuffer = nullptr;
  s.tokenText = nullptr;
  s.tokenCapacity = 0;
}

char* SmTokenText() { return smState().tokenText; }

int SmTokenCapacity() { return smState().tokenCapacity; }

int* SmMarkerRecordCounter() { return &smState().markerRecordCounter; }

void SmResetState() { smState().markerRecordCounter = 0; }

// The platform registers no interrupt handler in this system: the callback
// is remembered and the counters are raised through SmAddInterrupt.
void SmSetInterruptHook(SmInterruptCallback callback) { smState().interruptCallback = callback; }
void SmClearInterruptHook() { smState().interruptCallback = nullptr; }
// Each request adds 1 to the first counter: one stays within both thresholds, while a second
// exceeds the compile threshold of 1 and reaches the run threshold of 2.
void SmInterruptRequest() { SmAddInterrupt(1, 0); }

void SmAddInterrupt(int requests, int second) {
  smState().interrupts += requests;
  smState().secondInterrupts += second;
}

int* SmInterruptCounter() { return &smState().interrupts; }
int* SmInterruptSecondCounter() { return &smState().secondInterrupts; }
int SmInterruptCompileThreshold() { return smState().compileThreshold; }
int SmInterruptRunThreshold() { return smState().runThreshold; }
int SmInterruptSecondThreshold() { return smState().secondThreshold; }
