// The current group: the active group of the current viewport, with a
// one-id cache.
#pragma once

// 0 and *id set when the current viewport has an active group; 13000014 when
// the control record names no current viewport, 13000008 when the viewport
// has no active group, 13000007 after a reported database failure. The id
// is served from the cache once found.
int DbGetCurrentGroupId(int* id);
// Makes the group the active group of the current viewport; 13000008 when
// the group does not exist, 13000014 without a current viewport.
int DbSetCurrentGroup(int groupId);
// Name of the current group into a 32-character buffer.
int DbGetCurrentGroupName(char* name);
int DbSetCurrentGroupByName(const char* name);

// Empties the current-group cache (DbGetGroup without a record does this).
void dbGroupForgetCurrent();
