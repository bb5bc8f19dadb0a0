// Id list allocated by its producer (tracked allocator, application 7) and
// freed by its consumer with DbIdFree.
#pragma once

#include <cstdint>

struct DbIdList {
  int32_t count;
  int32_t* ids;  // null when count is 0
};

// Frees the ids and empties the list; a second call does nothing. Returns 0.
int DbIdFree(DbIdList* list);
