// The front of the solid-modelling kernel: every call of solidkernel.h goes
// through the table of the kernel module, which is loaded on the first call
// that needs it. Until then the front keeps the session itself: start and
// stop, interface parameters, the delta callbacks and the frustrum, marks
// (of a session without entities) with their deltas, and the last error, as
// the module keeps them; the module takes that session over when it loads.
// A program that links the module has its table from the start.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/solidkernel/skentries.h"

#ifndef KRV_SK_MODULE_NAME
#define KRV_SK_MODULE_NAME "libkrvsolidkernel.so"
#endif
#ifndef KRV_SK_MODULE_INSTALL_DIR
#define KRV_SK_MODULE_INSTALL_DIR "../lib/krv7zep"
#endif

namespace {

// The session as the front keeps it while no module is loaded.
struct Shell {
  bool started = false;
  // Indexed directly by parameter number. SEINTP accepts 1 to 20, so element 0 stays 0.
  int params[21] = {};
  int lastError = 0;
  // The next mark's tag. Going back to a mark or deleting one does not lower it, so a tag is not
  // reused before the session is started or stopped again.
  int nextTag = 1;
  // Tags rise as they are handed out, so key order is also creation order. shellMarkGoto relies on
  // this to find the later marks.
  std::map<int, int> marks;  // mark -> key of its delta, 0 when it has none
  SkDeltaCallbacks delta;
  bool haveDelta = false;
  SkFrustrum frustrum;
  bool haveFrustrum = false;
};

Shell& shell() {
  static Shell s;
  return s;
}

// Records the code as the last error and returns it, so a caller can record and return in one
// statement. SK_ERR_NONE leaves an earlier error in place.
int fail(int code) {
  if (code != SK_ERR_NONE) shell().lastError = code;
  return code;
}

// With a null ifail nothing is recorded either, since fail is reached only through the assignment.
void setFail(int* ifail, int code) {
  if (ifail) *ifail = fail(code);
}

// Goes from null to a table and is not set back. The release store pairs with the acquire loads,
// so a thread that sees the pointer also sees what was done before it was published.
std::atomic<const SkKernelEntries*> gKernel{nullptr};

// Accepts a table only when its size equals this build's struct and it can adopt a session. With
// another layout, calls would go through the wrong slots.
const SkKernelEntries* checked(void* symbol) {
  const auto* k = static_cast<const SkKernelEntries*>(symbol);
  return k && k->size == static_cast<int>(sizeof(SkKernelEntries)) && k->adopt ? k : nullptr;
}

// The module's table when the program links the module itself.
const SkKernelEntries* linkedKernel() {
  // Searches the global symbol scope once and keeps the answer, null included. A module opened
  // later with RTLD_LOCAL does not appear there.
  static const SkKernelEntries* const k = checked(dlsym(RTLD_DEFAULT, SK_KERNEL_ENTRIES_SYMBOL));
  return k;
}

// The table of the module in use, or null while the front keeps the session.
const SkKernelEntries* active() {
  // Does not load anything. A linked table needs no handOver, because the entry points look for it
  // before they touch the shell, so the shell is still empty.
  if (const SkKernelEntries* k = gKernel.load(std::memory_order_acquire)) return k;
  if (const SkKernelEntries* k = linkedKernel()) {
    gKernel.store(k, std::memory_order_release);
    return k;
  }
  return nullptr;
}

// The directory of the running program, with its separator.
std::string programDir() {
  std::vector<char> buf(4096);
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  std::string path(buf.data(), static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The front's session handed to the module.
int handOver(const SkKernelEntries* k) {
  // The seed points into vectors local to this call, so its mark and key arrays are valid only
  // while adopt runs. The two arrays run in parallel, in ascending order of mark.
  const Shell& s = shell();
  std::vector<int> marks, keys;
  for (const auto& [mark, key] : s.marks) {
    marks.push_back(mark);
    keys.push_back(key);
  }
  SkSessionSeed seed;
  seed.started = s.started ? 1 : 0;
  std::copy(std::begin(s.params), std::end(s.params), std::begin(seed.params));
  seed.lastError = s.lastError;
  seed.nextTag = s.nextTag;
  seed.nMarks = static_cast<int>(marks.size());
  seed.marks = marks.data();
  seed.keys = keys.data();
  seed.delta = s.delta;
  seed.haveDelta = s.haveDelta ? 1 : 0;
  seed.frustrum = s.frustrum;
  seed.haveFrustrum = s.haveFrustrum ? 1 : 0;
  return k->adopt(&seed);
}

// Loads the module beside the program, from the program's installation or
// through the library search path, once; null (with a message on standard
// error, once) when none loads.
const SkKernelEntries* kernel() {
  // Fast path without the lock. Past it, one thread at a time tries the candidates, and a total
  // failure is remembered so that later calls return null without searching or printing again.
  if (const SkKernelEntries* k = active()) return k;
  static std::mutex m;
  static bool failed = false;
  std::lock_guard<std::mutex> lock(m);
  // Another thread may have loaded the module while this one waited for the lock. Loading again
  // would hand the session over twice.
  if (const SkKernelEntries* k = gKernel.load(std::memory_order_acquire)) return k;
  if (failed) return nullptr;
  const std::string dir = programDir();
  std::vector<std::string> candidates;
  if (!dir.empty()) {
    candidates.push_back(dir + KRV_SK_MODULE_NAME);
    // For a program in /opt/app/bin/ the default macros give
    // /opt/app/bin/../lib/krv7zep/libkrvsolidkernel.so.
    candidates.push_back(dir + KRV_SK_MODULE_INSTALL_DIR "/" KRV_SK_MODULE_NAME);
  }
  // A name without a slash makes dlopen use the library search path, so this entry must stay a
  // bare name.
  candidates.emplace_back(KRV_SK_MODULE_NAME);
  std::string why;
  for (const std::string& path : candidates) {
    // RTLD_NOW makes unresolved symbols fail here, where the next candidate can still be tried,
    // instead of in the middle of a later kernel call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      if (const char* e = dlerror()) why = e;
      continue;
    }
    const SkKernelEntries* k = checked(dlsym(handle, SK_KERNEL_ENTRIES_SYMBOL));
    if (!k) {
      why = path + ": not a kernel module of this program";
      dlclose(handle);
      continue;
    }
    if (handOver(k) != SK_ERR_NONE) {
      why = path + ": the module refused the session";
      continue;
    }
    // Published only after adopt has succeeded. Earlier, another thread could call into a module
    // that does not yet hold the session.
    gKernel.store(k, std::memory_order_release);
    return k;
  }
  failed = true;
  std::string where;
  // Leaves out the last candidate, the bare name, which the message prints separately. The
  // trailing comma and space of each path lead into the word "and" of the format.
  for (std::size_t i = 0; i + 1 < candidates.size(); ++i) where += candidates[i] + ", ";
  std::fprintf(stderr,
               "The solid-modelling kernel could not be loaded: %s (looked for as %sand as %s on the library "
               "search path)\n",
               why.c_str(), where.c_str(), KRV_SK_MODULE_NAME);
  return nullptr;
}

// ---- The session while no module is loaded ----------------------------------------

int writeDelta(int mark, int* key) {
  const SkDeltaCallbacks& cb = shell().delta;
  // For mark 4 the record is 4, 5, 0. readDelta checks exactly these three values.
  const int rec[3] = {mark, mark + 1, 0};  // the mark, the next tag, no live tags
  *key = 0;
  // Key 0 stands for "no delta" in the marks map, so a store that hands out 0 counts as failed.
  if (cb.openForWrite(mark, key) || *key == 0) return SK_ERR_DELTA;
  const int wrc = cb.write(*key, static_cast<int>(sizeof rec), reinterpret_cast<const char*>(rec));
  const int crc = cb.close(*key);
  // The delta is closed even after a failed write, and then removed, so no partial record stays in
  // the store.
  if (wrc || crc) {
    (void)cb.remove(*key);
    return SK_ERR_DELTA;
  }
  return SK_ERR_NONE;
}

int readDelta(int mark, int key) {
  const SkDeltaCallbacks& cb = shell().delta;
  if (cb.openForRead(key)) return SK_ERR_DELTA;
  // Starts with values that cannot pass the check below, in case the read reports success without
  // filling the array.
  int got[3] = {0, 0, -1};
  const int rrc = cb.read(key, static_cast<int>(sizeof got), reinterpret_cast<char*>(got));
  const int crc = cb.close(key);
  return rrc || crc || got[0] != mark || got[1] != mark + 1 || got[2] != 0 ? SK_ERR_DELTA : SK_ERR_NONE;
}

int dropDelta(int key) {
  const Shell& s = shell();
  return key && s.haveDelta && s.delta.remove(key) ? SK_ERR_DELTA : SK_ERR_NONE;
}

bool anyDelta() {
  for (const auto& entry : shell().marks)
    if (entry.second) return true;
  return false;
}

// The delta is written before the tag is taken and the mark is entered, so a failed write leaves
// nextTag and the marks unchanged.
int shellMarkCreate(int* mark) {
  Shell& s = shell();
  if (!s.started) return fail(SK_ERR_NOT_STARTED);
  if (!mark) return fail(SK_ERR_BAD_ARGUMENT);
  const int tag = s.nextTag;
  int key = 0;
  if (s.haveDelta)
    if (int rc = writeDelta(tag, &key)) return fail(rc);
  *mark = s.nextTag++;
  s.marks.emplace(*mark, key);
  return SK_ERR_NONE;
}

// Keeps the target mark and discards those after it: with marks 1, 2 and 3, going to 1 erases 2
// and 3, and the next mark is 4. The target's delta is checked first, so an unreadable one changes
// nothing.
int shellMarkGoto(int mark) {
  Shell& s = shell();
  if (!s.started) return fail(SK_ERR_NOT_STARTED);
  const auto it = s.marks.find(mark);
  if (it == s.marks.end()) return fail(SK_ERR_BAD_MARK);
  if (it->second && s.haveDelta)
    if (int rc = readDelta(mark, it->second)) return fail(rc);
  int rc = SK_ERR_NONE;
  // A delta that cannot be removed does not stop the loop. The later marks are erased all the same
  // and the error is returned at the end.
  for (auto later = std::next(it); later != s.marks.end(); ++later)
    if (int d = dropDelta(later->second)) rc = d;
  s.marks.erase(std::next(it), s.marks.end());
  return rc ? fail(rc) : SK_ERR_NONE;
}

// The mark is gone even when removing its delta fails. The key is copied first because erase
// invalidates the iterator.
int shellMarkDelete(int mark) {
  Shell& s = shell();
  if (!s.started) return fail(SK_ERR_NOT_STARTED);
  const auto it = s.marks.find(mark);
  if (it == s.marks.end()) return fail(SK_ERR_BAD_MARK);
  const int key = it->second;
  s.marks.erase(it);
  return dropDelta(key) ? fail(SK_ERR_DELTA) : SK_ERR_NONE;
}

SkFrustrumFn shellSlot(int i) {
  const Shell& s = shell();
  if (!s.haveFrustrum || i < 0 || i >= 27) return nullptr;
  return s.frustrum.slots[i];
}

}  // namespace

// ---- Calls the front answers while no module is loaded -----------------------------

int PK_ERROR_ask_last(int* code) {
  // Reading the error also clears it. A null argument is reported without being recorded, so the
  // stored error survives.
  if (const SkKernelEntries* k = active()) return k->PK_ERROR_ask_last(code);
  if (!code) return SK_ERR_BAD_ARGUMENT;
  *code = std::exchange(shell().lastError, 0);
  return SK_ERR_NONE;
}

void PK_MEMORY_free(void* array) {
  if (const SkKernelEntries* k = active()) return k->PK_MEMORY_free(array);
  std::free(array);
}

int PK_MARK_create(int* mark) {
  if (const SkKernelEntries* k = active()) return k->PK_MARK_create(mark);
  return shellMarkCreate(mark);
}

int PK_MARK_goto(int mark) {
  if (const SkKernelEntries* k = active()) return k->PK_MARK_goto(mark);
  return shellMarkGoto(mark);
}

int PK_MARK_delete(int mark) {
  if (const SkKernelEntries* k = active()) return k->PK_MARK_delete(mark);
  return shellMarkDelete(mark);
}

int PK_DELTA_register_callbacks(const SkDeltaCallbacks* callbacks) {
  if (const SkKernelEntries* k = active()) return k->PK_DELTA_register_callbacks(callbacks);
  if (!callbacks) return fail(SK_ERR_BAD_ARGUMENT);
  const SkDeltaCallbacks& c = *callbacks;
  // All six callbacks or none: a partial set is refused, and a set of six nulls unregisters the
  // store.
  const int given = !!c.openForWrite + !!c.openForRead + !!c.close + !!c.write + !!c.read + !!c.remove;
  if (given != 0 && given != 6) return fail(SK_ERR_BAD_ARGUMENT);
  Shell& s = shell();
  // Keys belong to the store that issued them, so the callbacks cannot change while a mark still
  // holds one.
  if (s.started && anyDelta()) return fail(SK_ERR_STARTED);  // deltas in the old store
  s.delta = c;
  s.haveDelta = given == 6;
  return SK_ERR_NONE;
}

int SkDeltaCallbacksRegistered() {
  if (const SkKernelEntries* k = active()) return k->SkDeltaCallbacksRegistered();
  return shell().haveDelta ? 1 : 0;
}

int PK_SESSION_register_frustrum(const SkFrustrum* frustrum) {
  if (const SkKernelEntries* k = active()) return k->PK_SESSION_register_frustrum(frustrum);
  if (!frustrum) return fail(SK_ERR_BAD_ARGUMENT);
  Shell& s = shell();
  if (s.started) return fail(SK_ERR_STARTED);
  s.frustrum = *frustrum;
  s.haveFrustrum = true;
  return SK_ERR_NONE;
}

int SkFrustrumRegistered() {
  if (const SkKernelEntries* k = active()) return k->SkFrustrumRegistered();
  return shell().haveFrustrum ? 1 : 0;
}

SkFrustrumFn SkFrustrumSlot(int i) {
  if (const SkKernelEntries* k = active()) return k->SkFrustrumSlot(i);
  return shellSlot(i);
}

void STAMOD(const int* journal, const char* appText, const int* appTextLen, int* ifail) {
  if (const SkKernelEntries* k = active()) return k->STAMOD(journal, appText, appTextLen, ifail);
  Shell& s = shell();
  if (s.started) return setFail(ifail, SK_ERR_STARTED);
  // The frustrum starts first, and a code other than 0 from it leaves the session not started. The
  // delta callbacks and the frustrum registered earlier stay in force.
  if (const auto start = reinterpret_cast<SkFrustrumSessionFn>(shellSlot(SK_FRU_START))) {
    int code = 0;
    start(&code);
    if (code) return setFail(ifail, code);
  }
  s.started = true;
  std::fill(std::begin(s.params), std::end(s.params), 0);
  s.lastError = 0;
  s.nextTag = 1;
  s.marks.clear();
  if (ifail) *ifail = 0;
}

void STOMOD(int* ifail) {
  if (const SkKernelEntries* k = active()) return k->STOMOD(ifail);
  Shell& s = shell();
  if (!s.started) return setFail(ifail, SK_ERR_NOT_STARTED);
  int rc = SK_ERR_NONE;
  for (const auto& entry : s.marks)
    if (int d = dropDelta(entry.second)) rc = d;
  // Fetched before the reset below, which also clears the frustrum. The deltas are dropped earlier
  // still, while their callbacks are registered.
  const SkFrustrumSessionFn stop = reinterpret_cast<SkFrustrumSessionFn>(shellSlot(SK_FRU_STOP));
  // Drops both registrations too, so they must be made again before the next start if they are
  // wanted.
  s = Shell{};
  if (stop) {
    int code = 0;
    stop(&code);
    // An error from dropping deltas takes precedence over the frustrum's stop code.
    if (code && !rc) rc = code;
  }
  if (rc) return setFail(ifail, rc);
  if (ifail) *ifail = 0;
}

void SEINTP(const int* param, const int* ivalue, const double* rvalue, int* ifail) {
  if (const SkKernelEntries* k = active()) return k->SEINTP(param, ivalue, rvalue, ifail);
  Shell& s = shell();
  if (!s.started) return setFail(ifail, SK_ERR_NOT_STARTED);
  if (!param || !ivalue || *param < 1 || *param > 20) return setFail(ifail, SK_ERR_BAD_ARGUMENT);
  s.params[*param] = *ivalue;
  if (ifail) *ifail = 0;
}

int SkSessionStarted() {
  if (const SkKernelEntries* k = active()) return k->SkSessionStarted();
  return shell().started ? 1 : 0;
}

int SkInterfaceParameter(int param) {
  if (const SkKernelEntries* k = active()) return k->SkInterfaceParameter(param);
  return param >= 1 && param <= 20 ? shell().params[param] : 0;
}

// ---- Calls that need the module -------------------------------------------------------

#define SK_FRONT_STATUS(name, params, args)                       \
  int name params {                                               \
    if (const SkKernelEntries* k = kernel()) return k->name args; \
    return fail(SK_ERR_NO_KERNEL);                                \
  }
// Defines one function per entry of the list. These go through kernel() rather than active(), so
// the first of them to be called loads the module and moves the front's session into it. Without a
// module they record and return SK_ERR_NO_KERNEL.
SK_STATUS_ENTRIES(SK_FRONT_STATUS)
#undef SK_FRONT_STATUS

#define SK_FRONT_FAIL_CODE(name, params, args)                    \
  void name params {                                              \
    if (const SkKernelEntries* k = kernel()) return k->name args; \
    setFail(ifail, SK_ERR_NO_KERNEL);                             \
  }
SK_FAIL_CODE_ENTRIES(SK_FRONT_FAIL_CODE)
#undef SK_FRONT_FAIL_CODE
