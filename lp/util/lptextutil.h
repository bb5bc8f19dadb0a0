// Pick-list text utilities: set operations on pick-list texts through pick
// records (text to records, a filter, records back to sorted compressed
// text). Result texts are allocated under application id 25 and belong to
// the caller; a successful call always gives a text (empty when nothing is
// left). The caller's previous result text is freed first.
#pragma once

// Allocation failure of the text utilities.
constexpr int LP_TEXTUTIL_NO_MEMORY = 2001082;

// The keyword followed by the ids that follow each of its occurrences.
int LpSubStrByKeyword(const char* text, const char* keyword, int caseFlag, char** out);
// The text's entities without duplicates, sorted and compressed.
int LpStrRemDupl(char** text);
// The entities of a that also occur in b.
int LpStrIntersect(const char* a, const char* b, char** out);
// The entities whose kind has its flag set: geometry vertex, edge, face and
// body; element shapes 1, 2, 3, 4, 5, 7, 8; nodes, MPCs and all others.
int LpSubStrByEntShape(const char* text, int vertex, int edge, int face, int body, int shape1, int shape2, int shape3,
                       int shape4, int shape5, int shape7, int shape8, int node, int mpc, int other, char** out);
// The entities of a found in b under the acceptance type: "exact",
// "parent", "id", "s_id", "ss_id" or "sss_id" (any case); -1 for another.
int LpStrSelIfExist(const char* a, const char* type, const char* b, char** out);
int LpStrSelIfExistSubEnt(const char* a, const char* b, char** out);
// Ids of one class (0 none, 3 geometry, 4 FEM) and subclass as pick-list
// text: in their order, or sorted and unique (ids is sorted in place).
int ArrInt1dToLpStr_AsIs(int entityClass, int subclass, int count, const int* ids, char** out);
int ArrInt1dToLpStr(int entityClass, int subclass, int count, int* ids, char** out);
// 1-based position of the wanted occurrence of pattern in text (wanted 0:
// the last); *count grows by each occurrence found; 0 when there is none.
int LpCountSubstring(const char* text, const char* pattern, int wanted, int* count);

// Command-language forms: the result text becomes the script string value
// of out; 0 or the failing status (reported with the function's name
// followed by KVS).
struct SmValue;
int LpSubStrByKeywordKVS(const char* text, const char* keyword, int caseFlag, SmValue* out);
int LpStrRemDuplKVS(const char* text, SmValue* out);
int LpStrIntersectKVS(const char* a, const char* b, SmValue* out);
int LpSubStrByEntShapeKVS(const char* text, int vertex, int edge, int face, int body, int shape1, int shape2,
                          int shape3, int shape4, int shape5, int shape7, int shape8, int node, int mpc, int other,
                          SmValue* out);
int LpStrSelIfExistKVS(const char* a, const char* type, const char* b, SmValue* out);
int ArrInt1dToLpStr_AsIsKVS(int entityClass, int subclass, int count, const int* ids, SmValue* out);
int ArrInt1dToLpStrKVS(int entityClass, int subclass, int count, int* ids, SmValue* out);
