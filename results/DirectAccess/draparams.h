// The job-parameter block of a results attachment: one record per parameter
// index, each carrying its own index and its value text.
#pragma once

#include <string>

constexpr int DRA_PARAM_COUNT = 44;       // indexes 0 to 43
constexpr int DRA_PARAM_VALUE_MAX = 257;  // longest value handed out
// A buffer that holds any value handed out, with its terminator.
constexpr int DRA_PARAM_VALUE_ROOM = DRA_PARAM_VALUE_MAX + 1;

struct DraParamRecord {
  int index = -1;  // the parameter index the record holds, -1 when empty
  std::string value;
};

struct DraJobParams {
  DraParamRecord records[DRA_PARAM_COUNT];
};

// Stores the value of parameter `index` (0 to 43) in its record; false for
// an index out of range.
bool DraParamsSetValue(DraJobParams* params, int index, const char* value);
// Copies the value of parameter `index` into value (DRA_PARAM_VALUE_ROOM
// bytes) and returns 0; an index outside 0..43 gives an empty value and 1; a
// record that does not carry that index, or a value longer than 257
// characters, gives an empty value and 2.
int DraParamsGetValue(const DraJobParams* params, int index, char* value);
