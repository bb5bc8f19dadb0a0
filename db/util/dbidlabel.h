// Id and label services by kind word ("node", "element", "mpc", "curve",
// "point", "solid", "surface", "plane", "vector", "connector"): next free and
// latest id or label, existence, lists of new ids, and the count of labelled
// geometry entities.
#pragma once

#include <cstdint>

// Refused candidate of DbAssignNewIds (type 2, class 13000000).
constexpr int DB_MSG_ID_REFUSED = 13000235;

// Word comparison: trailing blanks ignored, the shorter length compared
// without regard to case, then the difference of the lengths; 0: same word.
int dbKindWordCompare(const char* text, const char* word);

// Next free id or label; 0 for an unknown word, a failure or a negative answer.
int DbGetNextIdLabel(const char* word, int32_t* next);
// Latest id or label; 0 for an unknown word, a negative answer, or when the
// latest one no longer exists.
int DbGetLatestIdLabel(const char* word, int32_t* latest);
// 0 when an entity of the kind with that id (label) exists; else non-zero
// (1 for an unknown word).
int DbVerifyEntityExists(const char* word, int32_t number);
// Fills ids[0..wanted-1] with new ids: the given ids from index
// (position - base) first, checked, then ascending by step (1 with
// deriveStep, or the difference of the last two given ids). 0, or 1 on bad
// arguments, an unknown word or a negative id.
int DbAssignNewIds(const char* word, int checkExisting, int givenCount, const int32_t* givenIds, int position, int base,
                   int deriveStep, int step, int wanted, int32_t* ids);
// Entries of the "label" index of points (1), curves (2), surfaces (3),
// solids (4), planes (174) or vectors (175); 13000022 for another type.
int SgmDbCountLabeledEntity(int type, int32_t* count);
