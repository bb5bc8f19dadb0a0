// The multi-datablock merge reader of the structural-solver client: several
// output datablocks read side by side in SORT1 form for one key list, one
// combined record per key hit (the first datablock's values, their sum or
// their mean), and the keyed reads the results reader drives through it.
#pragma once

struct DraStvDatablock;
struct DraStvServerRecord;

enum : int { DRA_STV_MERGE_FIRST = 1, DRA_STV_MERGE_SUM = 2, DRA_STV_MERGE_MEAN = 3 };
constexpr int DRA_STV_MERGE_BUFFER = 5500;
constexpr int DRA_STV_MERGE_ENTRY = 100;
constexpr int DRA_STV_NO_SERVER_DATA = 400002;

// keyInfo: load-case key, second key word, two unused words, and with six
// words TCODE and element type. 0 (flag set), 1 for a load case without a
// qualifier form, a key width above 2 or no memory, or the status of a
// subindex read. The error words are cleared.
int DraStvMergeOpen(DraStvServerRecord* server, DraStvDatablock* const* records, int count, const int* keyInfo,
                    int infoWords, const int* keys, int keyCount, int keyWidth, int mode, int* flag, const char* form,
                    int one, int* errorA, int* errorB);
// As the open; then the second word of every key pair becomes 0.
int DraStvMergeOpenPairs(DraStvServerRecord* server, DraStvDatablock* const* records, int count, const int* keyInfo,
                         int infoWords, const int* keys, int keyCount, int keyWidth, int mode, int* flag,
                         const char* form, int one, int* errorA, int* errorB);
// 0 on the next key that a datablock holds; 400003 at the end.
int DraStvMergeNextKey(int* errorA, int* errorB);
int DraStvMergeRecordSize(int* words, int* errorA, int* errorB);
// The combined record (key words first); 1 for an entry above 100 words.
int DraStvMergeRead(int* record, int* errorA, int* errorB);
int DraStvMergeCurrentHandle(int* handle, int* flag);
int DraStvMergeCurrentRow(int* row, int* flag);
int DraStvMergeClose(int* errorA, int* errorB);

// 1 for load-case kinds 1, 4, 6 and 7; 2 for 2, 3 and 5; else -99.
int DraStvQualifierForm(int loadCaseKey);

// ---- Keyed reads of the results reader ----
int DraStvKeyedOpen(DraStvDatablock* const* records, int count, int loadCaseKey, int secondWord, int keyCount,
                    const int* keys, int keyWidth, int mode, int* flag);
// Keys of element type 184 get 1 as their second word first.
int DraStvKeyedOpenPairs(DraStvDatablock* const* records, int count, int loadCaseKey, int secondWord, int ident,
                         int keyCount, int* keys, int keyWidth, int mode, int* flag);
int DraStvKeyedNext();
int DraStvKeyedRecordSize();
int DraStvKeyedRead(int* record);
int DraStvKeyedClose();
// The ident attributes of the merge's current record and a copy of its
// datablock record; 400002 when no output datablock has its handle.
int DraStvCurrentMergeIdent(int* elementType, int* stressStrain, int* vonOct, int* tableCode, int* approach,
                            int* numericForm, int* analysisFlag, DraStvDatablock* record);
