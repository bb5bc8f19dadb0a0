// A registered built-in as the registry holds it and the executor calls it.
#pragma once

#include <cstdint>

#include "sm/interface/smblt.h"

constexpr int SM_BLT_NAME = 32;

// A plain INTEGER or REAL value: its type and its bits.
struct SmBltNumber {
  int type;
  union {
    std::int32_t i;
    float r;
  };
};

// The form of a built-in the executor calls when every argument is a plain
// number: no argument cells and no call record. Answers false, with
// nothing done and nothing reported, where the registry form must run (a
// message is due or an argument it does not take).
typedef bool (*SmBltNumberFunction)(int argc, const SmBltNumber* argv, SmBltNumber* result);

struct SmBltEntry {
  char name[SM_BLT_NAME];  // NUL-padded to its full size
  SmBltFunction function;
  void* data;
  SmBltNumberFunction number;  // null when the built-in has no such form
};

// The argument position (0-based) at which the named built-in takes its
// argument unevaluated, or -1.
int SmBltUnevaluatedArgument(const char* name);

// Gives the registered built-in of that name its form for plain numbers;
// it is dropped with the registration.
void SmBltSetNumberForm(const char* name, SmBltNumberFunction number);
