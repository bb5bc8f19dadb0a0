// Result display settings of groups (node deformation, result scalar, result
// vector, current marker), marker posting on groups and the rows that tie
// LBC ids to a marker.
#pragma once

// Information-message attribute codes of the single-group setters.
constexpr int DB_GRP_ATTR_NODE_DEFORM = 139;
constexpr int DB_GRP_ATTR_RESULT_VECTOR = 140;
constexpr int DB_GRP_ATTR_SCALAR = 159;

// Sets the settings of each listed group: a value below 0 leaves a setting
// unchanged, marker 0 sets the marker to null. 13000008 when some id is not a
// group (every other group is updated); 13000253 for a missing marker (stops
// at that group); another failing engine result is returned as its value.
int DbUpdateGroupsResultDisplay(const int* groupIds, int count, int nodeDeform, int scalar, int markerId,
                                int resultVector);

int DbSetGroupNodeDeform(int groupId, int value);
int DbClearGroupNodeDeform(int groupId);
int DbSetGroupScalar(int groupId, int value);
int DbClearGroupScalar(int groupId);
int DbSetGroupResultVector(int groupId, int value);
int DbClearGroupResultVector(int groupId);
int DbSetGroupMarker(int groupId, int markerId);
int DbClearGroupMarker(int groupId);

// The marker becomes the current marker of every listed group.
int DbBulkPostLoadVector(int count, const int* groupIds, int markerId);
int DbBulkPostLbcMarker(int count, const int* groupIds, int markerId);
// Posts the marker on each listed group whose current marker has a name other
// than markerName; the status of the last group's last step.
int DbBulkPostMarkerExceptNamed(int count, const int* groupIds, int markerId, const char* markerName);

// Sets to null the current marker of every group that shows the marker.
int DbGroupResetCurrentMarker(int markerId);

// One LbcMarkerInMarker row per LBC id, inserted from the last id to the
// first. 13000213 for a missing marker; 13000004 for a row that exists (the
// rows inserted before it stay).
int DbInsertLbcMarkerInMarker(int markerId, int count, const int* lbcIds);
