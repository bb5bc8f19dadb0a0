// The FEM card classes in the order in which the deck registers their
// prototypes (the order of the deck's passes).
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

struct CZepCardEntry {
  const char* keyword;  // 8 characters, blanks included
  CZepCard* (*create)();
};

extern const CZepCardEntry zepCardTable[];
extern const int zepCardTableSize;
