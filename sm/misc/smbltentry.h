// A registered built-in as the registry holds it and the executor calls it.
#pragma once

#include "sm/interface/smblt.h"

constexpr int SM_BLT_NAME = 32;

struct SmBltEntry {
  char name[SM_BLT_NAME];  // NUL-padded to its full size
  SmBltFunction function;
  void* data;
};

// The argument position (0-based) at which the named built-in takes its
// argument unevaluated, or -1.
int SmBltUnevaluatedArgument(const char* name);
