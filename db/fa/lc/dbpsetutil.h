// Shared steps of the parameter-set access functions.
#pragma once

#include <string>

class InstanceHandle;
class BaseIter;
class KdbResult;

// The values of one ParamSet row as its value type carries them: integer
// -1 and real 0.0 unless carried; hasText for every type but 1 and 3.
struct DbPsetValues {
  std::string name;
  int type = 0;
  int integer = -1;
  float real = 0.0f;
  std::string text;
  bool hasText = false;
};

// Reads the row (engine exceptions pass through).
void dbPsetRead(const InstanceHandle& row, DbPsetValues& v);
// Starts a walk over the entries of one set, in name order.
KdbResult dbPsetWalk(BaseIter& it, int setId);
