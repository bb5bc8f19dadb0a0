/*
 * Gives a host the interpreter's string built-ins, either at once or through a registrar that
 * first checks whether one is missing.
 */
#include "bindings/strings/bltstrings.h"

#include "sm/interface/smblt.h"

namespace {

constexpr const char* kBltStringNames[] = {
    "string_to_lower_case",      "string_pattern",        "str_pattern", "sys_uneval_assign",
    "sys_evaluate_value_uneval", "sys_expand_dynamic_add"};

void bltStringsRegisterMissing() {
  for (const char* name : kBltStringNames) {
    if (!SmBltFind(name)) {
      // One call registers all of them, so the first gap ends the search.
      SmBltStringsRegister();
      return;
    }
  }
}

}  // namespace

void BltStringsRegisterRows() { SmBltStringsRegister(); }

void BltStringsRegister() { SmBltAddRegistrar(bltStringsRegisterMissing); }
