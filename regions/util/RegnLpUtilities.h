// Region list-processor utilities: pick-list text to region items (item
// type, id, sub-id) for a target, and region items to pick records and text.
#pragma once

class RegnIntList;
struct LpPickRecord;

// Class text of a target: buffer of at least 33 characters.
void RegnLpTargetClass(const char* targetName, int dimension, char* buffer);
// The same as a status: 0, or the status of the exception (displayed).
int RegnLpTargetClassC(const char* targetName, int dimension, char* buffer);
// Allowed sublist types of a target and their paired attributes ("Edge" and
// "Face" only).
void RegnLpValidTypes(const char* targetName, int dimension, RegnIntList* types, RegnIntList* attributes);
// Region item type of a sublist type and attribute.
int RegnLpItemType(int sublistType, int attribute);
void RegnLpCountMembers(const char* text, int* femCount, int* geoCount);
// Members of a pick list for a target; the arrays belong to the caller
// afterwards (null when there are no members).
void RegnLpGetMembers(const char* text, const char* targetName, int dimension, int* count, int* femOnly,
                      int** itemTypes, int** ids, int** subIds);
// One six-word record per item (subIds may be null); words not set by the
// item keep their values.
void RegnItemsToPickRecords(int count, const int* itemTypes, const int* ids, const int* subIds, LpPickRecord* records);
// One item as pick-list text of at most length characters; 0.
int RegnItemToPickText(int itemType, int id, int subId, int length, char* text);
