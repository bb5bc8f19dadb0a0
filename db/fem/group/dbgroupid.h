// Groups looked up by name.
#pragma once

// *id (when given) is set to 0, then to the id of the group of that name.
// 0 when found, 13000008 when there is no such group, 13000004, or 13000007
// after a reported database failure.
int DbFGetGroupId(const char* name, int* id);
