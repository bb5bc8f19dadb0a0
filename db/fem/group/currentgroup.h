// The current group: the active group of the current viewport.
#pragma once

// 0 and *id set when the current viewport has an active group; 13000014 when
// the control record names no current viewport, 13000008 when the viewport
// has no active group, 13000007 after a reported database failure.
int DbGetCurrentGroupId(int* id);
