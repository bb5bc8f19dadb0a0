// Group resolution shared by node and element creation.
#pragma once

#include <cstdint>

struct BTreeIndex;

// Active group of the current viewport (0 when it has none). The control
// information step treats a missing row as a warning; the viewport step maps
// its SQL code with the given texts (not found: 13000014). An engine
// exception ends the lookup with status 0 and the group found so far.
int dbFemCurrentGroup(int32_t* group, const char* viewportAbortText, const char* viewportAlertText);
// Looks a group up by id: 0 with *group set (0 when the lookup gave none),
// 13000008 when it does not exist, 13000004, or 13000007 after a reported
// failure. reportNotFound: a missing group is also reported as a warning.
int dbFemLookupGroup(int32_t groupId, int32_t* group, int reportNotFound);

// The largest key (group, id) of a group's member index, read once: a batch creating entities of
// ascending ids appends their memberships rather than searching for their places.
class FemMemberTail {
 public:
  explicit FemMemberTail(BTreeIndex* members);
  // True when (group, id) sorts after every key of the index; it is then taken as the largest
  // (the caller appends it).
  bool appends(int32_t group, int32_t id);

 private:
  bool m_empty = true;
  int32_t m_group = 0;
  int32_t m_id = 0;
};
