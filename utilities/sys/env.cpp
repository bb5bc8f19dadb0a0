/*
 * Gathers independent helpers: reading an environment variable into a caller's buffer, removing
 * repeated integer triples in place, and deciding a vector load flag from database preferences.
 * The preferences come through reader functions that UtlSetDbPrefReaders stores beforehand.
 */
#include "utilities/sys/env.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/os.h"

#include "utilities/memory/mem.h"

int UtlGetEnv(const char* name, int size, char* buffer) {
  bool found = false;
  // A null or empty name counts as not set.
  std::string v = (name && *name) ? os::getEnv(name, &found) : std::string();
  // Without a usable buffer the call just tells whether the variable exists.
  if (size < 1 || !buffer) return found ? 0 : UTL_ENV_NOT_SET;
  if (!found) {
    buffer[0] = '\0';
    return UTL_ENV_NOT_SET;
  }
  size_t n = v.size();
  // A longer value is cut to size - 1 characters and still returns 0.
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buffer, v.data(), n);
  buffer[n] = '\0';
  return 0;
}

namespace {
struct EnvTriple {
  int a, b, c, pos;
};
const char envTriplesFailed[] = "UtlUniqueTriples: no memory";
}  // namespace

const void* UtlUniqueTriples(int count, int* countOut, int* a, int* b, int* c) {
  *countOut = count;
  if (count <= 1) return nullptr;
  auto* w = static_cast<EnvTriple*>(
      MemAlloc(MEM_APPL_UTILS, static_cast<unsigned>(count) * sizeof(EnvTriple), __FILE__, __LINE__));
  // The arrays are still untouched here, so a failure leaves them whole with *countOut equal to
  // count.
  if (!w) return envTriplesFailed;
  for (int i = 0; i < count; ++i) {
    // Positions start at 1 because a removed entry is marked by its sign, and 0 has none.
    w[i] = {a[i], b[i], c[i], i + 1};
    a[i] = b[i] = c[i] = 0;
  }
  std::sort(w, w + count, [](const EnvTriple& x, const EnvTriple& y) {
    if (x.b != y.b) return x.b < y.b;
    if (x.c != y.c) return x.c < y.c;
    if (x.a != y.a) return x.a < y.a;
    // Among equal triples the earliest position sorts first, so the first occurrence is the one
    // kept.
    return x.pos < y.pos;
  });
  for (int i = 1; i < count; ++i) {
    const EnvTriple& p = w[i - 1];
    // Compare with the previous entry of the same triple, removed or not.
    if (w[i].a == p.a && w[i].b == p.b && w[i].c == p.c) w[i].pos = -w[i].pos;
  }
  // A removed entry keeps its position negated so the sort back still works.
  std::sort(w, w + count, [](const EnvTriple& x, const EnvTriple& y) { return std::abs(x.pos) < std::abs(y.pos); });
  // Packs the kept triples to the front in their first order; the rest stay 0 from the clearing
  // above. (1,2,3), (4,5,6), (1,2,3) end with positions 1, 2, -3, so two are kept and the third
  // place holds zeros.
  int n = 0;
  for (int i = 0; i < count; ++i) {
    if (w[i].pos < 0) continue;
    a[n] = w[i].a;
    b[n] = w[i].b;
    c[n] = w[i].c;
    ++n;
  }
  *countOut = n;
  MemFree(MEM_APPL_UTILS, w, __FILE__, __LINE__);
  return nullptr;
}

namespace {

struct EnvDbPrefReaders {
  UtlDbPrefReader intPref = nullptr;
  UtlDbPrefReader logicalPref = nullptr;
};

EnvDbPrefReaders& envDbPrefReaders() {
  static EnvDbPrefReaders readers;
  return readers;
}

}  // namespace

void UtlSetDbPrefReaders(UtlDbPrefReader intPref, UtlDbPrefReader logicalPref) {
  envDbPrefReaders().intPref = intPref;
  envDbPrefReaders().logicalPref = logicalPref;
}

void UtlLoadVectorFlag(int* out) {
  *out = 1;
  const EnvDbPrefReaders& readers = envDbPrefReaders();
  int mode = 0;
  // Without a reader, or when it fails, the default 1 stands.
  if (!readers.intPref || readers.intPref(501, &mode) != 0) return;
  if (mode == 1) {
    int shown = 1;
    // In mode 1 the flag becomes 0 just when the logical preference is read successfully as 0.
    if (readers.logicalPref && readers.logicalPref(404, &shown) == 0 && shown == 0) *out = 0;
    return;
  }
  int flag = 1;
  if (GaGroupVectorLoadGet(&flag) == 0) *out = flag;
}

int GaGroupVectorLoadGet(int*) {
  return std::printf("!!!GaGroupVectorLoadGet stub: Stub should never be executed !!!\n");
}
