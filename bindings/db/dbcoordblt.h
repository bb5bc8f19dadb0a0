// Coordinate-frame bindings: the script built-ins registered by
// DbCoordBltRegister and the by-reference entries of the frame functions.
// Frames are named by label unless an argument says id.
#pragma once

// Registers the 25 coordinate-frame built-ins by script name.
void DbCoordBltRegister();

int DB_COUNT_COORDINATE_FRAME(int* count);
int DB_GET_COORD_FRAME_LABEL(const int* id, int* label);
int DB_CREATE_COORD(int* label, const int* type, const float* origin, const float* axes, int* nextLabel);
int DB_CREATE_COORD_DBL(int* label, const int* type, const double* origin, const double* axes, int* nextLabel);
int DB_GET_COORD(const int* label, int* id, int* type, float* origin, float* axes);
int DB_GET_COORD_DBL(const int* label, int* id, int* type, double* origin, double* axes);
// 1 when the frame with that id exists, else 0.
int DB_CHECK_COORD_FRAME_EXIST(const int* id);
int DB_DELETE_COORD(const int* label);
int DB_UPDATE_COORD(const int* label, const int* type, const float* origin, const float* axes);
int DB_UPDATE_COORD_DBL(const int* label, const int* type, const double* origin, const double* axes);
int DB_POST_COORD(const int* label);
int DB_GET_NEXT_COORD_LABEL(int* label);
int DB_UNPOST_COORD(const int* label);
int DB_GET_CURRENT_COORD(int* label);
int DB_SET_CURRENT_COORD(const int* label);
int DB_GET_ALL_POSTED_COORD();
int DB_GET_NEXT_POSTED_COORD(int* id);
int DB_GET_ALL_COORD_FRAME_IDS();
int DB_GET_NEXT_COORD_FRAME_IDS(int* id);
int DB_GET_MAX_COORD_LABEL(int* label);
// Every frame that an LBC, a node or a property value uses, into the list-manager list.
int DB_LIST_USED_COORD_FRAMES(const int* listId);
int DB_SET_COORD_REF_NODES(const int* id, const int* nodes);
int DB_SET_COORD_REF_COORD(const int* id, const int* refId, const float* matrix);
int DB_SET_COORD_REF_COORD_DBL(const int* id, const int* refId, const double* matrix);
int DB_GET_COORD_REF_NODES(const int* id, int* nodes);
int DB_GET_COORD_REF_COORD(const int* id, int* refId, float* matrix);
int DB_GET_COORD_REF_COORD_DBL(const int* id, int* refId, double* matrix);
int DB_COUNT_REF_COORD_FRAMES(const int* id, int* count);
int DB_GET_REF_COORD_FRAMES(const int* id, const int* capacity, int* ids);
