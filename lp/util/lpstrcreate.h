// Pick-list string creator: pick records to compressed pick-list text.
#pragma once

struct LpPickRecord;

// Writes the records (sorted when sort is non-zero) as pick-list text into
// buffer, at most room characters and a NUL; 0, 14000146 when the room is too
// small, or 14000001.
int LpPicklistStringCreator(const LpPickRecord* records, int count, int sort, int room, char* buffer, int* length);

struct SmValue;

constexpr int LP_STS_TEXT_ROOM_TOO_SMALL = 14000199;
constexpr int LP_STS_NOT_GROWABLE_STRING = 14000201;

// The creator's text into a script string value of the growable kind
// (14000201 for another value), the buffer doubled until the text fits.
int LpPicklistStringCreatorV(const LpPickRecord* records, int count, int sort, SmValue* value);
int LpPicklistStringCreatorV2(const LpPickRecord* records, int count, int sort, SmValue* value);
// The geometry keyword of the class code followed by the compressed ids:
// into a buffer of size bytes (14000199 when it is too small), or into a
// growable script string value.
int LpGeometryText(int classCode, int count, const int* ids, int size, char* buffer);
int LpGeometryTextV(int classCode, int count, const int* ids, SmValue* value);
