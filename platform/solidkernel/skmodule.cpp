// The kernel module's table of entry points, the one symbol the front looks up.
#include "platform/solidkernel/skentries.h"
#include "platform/solidkernel/skimpl.h"

namespace {

SkKernelEntries makeEntries() {
  SkKernelEntries k;
  k.adopt = sk::adoptSession;
#define SK_ENTRY_FILL_R(result, name, params, args) k.name = &::name;
#define SK_ENTRY_FILL(name, params, args) k.name = &::name;
  SK_SESSION_ENTRIES(SK_ENTRY_FILL_R)
  SK_STATUS_ENTRIES(SK_ENTRY_FILL)
  SK_FAIL_CODE_ENTRIES(SK_ENTRY_FILL)
#undef SK_ENTRY_FILL_R
#undef SK_ENTRY_FILL
  return k;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const SkKernelEntries krvSolidKernelEntries = makeEntries();
