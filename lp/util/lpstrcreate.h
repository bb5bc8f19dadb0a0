// Pick-list string creator: pick records to compressed pick-list text.
#pragma once

struct LpPickRecord;

// Writes the records (sorted when sort is non-zero) as pick-list text into
// buffer, at most room characters and a NUL; 0, 14000146 when the room is too
// small, or 14000001.
int LpPicklistStringCreator(const LpPickRecord* records, int count, int sort, int room, char* buffer, int* length);
