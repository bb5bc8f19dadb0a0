// The group into which the structural-solver client's imported entities go:
// found or created by name and posted to the current viewport.
#pragma once

constexpr int DRA_STV_MSG_GROUP_NOT_CREATED = 4012035;

// " " asks for the current group (its lookup failure is reported as a
// failure of "GetGroupId" and returned). Any other name is looked up and,
// when absent, created (a failed creation raises 4012035 with the name) and
// looked up again; that lookup's failure is returned. Found, the group is
// posted to the current viewport when there is one; 0.
int GetGroupId(const char* name, int* id);
