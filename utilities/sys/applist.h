// The list processor's handle operations as the layers below it reach them:
// the list processor installs its services at start-up, and the by-reference
// entries forward to them. Without services every entry answers
// APP_LIST_STS_ABSENT and evaluates nothing.
#pragma once

// Status of every entry while no list processor is installed.
constexpr int APP_LIST_STS_ABSENT = 14000001;

// Operations on evaluated pick lists held under integer handles.
struct AppListServices {
  // Evaluates the text in an evaluation mode; the handle of the evaluated
  // list, 0 on failure.
  int (*eval)(const char* text, int option, int* handle);
  // Releases the list of a handle (a handle naming nothing is accepted).
  int (*cleanup)(int handle);
  // Moves to the next sublist: 0, or the end-of-list statuses.
  int (*sublistNext)(int handle);
  // 0 when the current sublist's class bit is in the mask.
  int (*sublistType)(int handle, int mask, int* type);
  // Number of sublists whose class bit is in the mask.
  int (*sublistCount)(int handle, int mask, int* count);
  // The value of an attribute of the current sublist in a value type.
  int (*sublistAttributeGet)(int handle, int code, int type, int size, void* buffer, int* length);
  // Pick records (six integers each: class, kind, id, three sub-entity
  // positions) as compressed pick-list text, sorted when sort is set; the
  // text is allocated under application id 11.
  int (*picklistToString)(const int* records, int count, int sort, char** text, int* length);
  // Replaces an allocated pick-list text (application id 25) by its
  // entities without duplicates, sorted and compressed.
  int (*strRemDupl)(char** text);
  // The keyword followed by the compressed ids: at most room characters
  // into buffer (nothing without one); the length the whole text needs.
  int (*idsToText)(const char* keyword, int count, const int* ids, int room, char* buffer);
};

// Installs the services (null removes them); the table must outlive its use.
void AppSetListServices(const AppListServices* services);

// The pick-list text services; APP_LIST_STS_ABSENT without services (the
// text is then left as it was).
int AppPicklistToString(const int* records, int count, int sort, char** text, int* length);
int AppStrRemDupl(char** text);
// The length the text needs; -1 without services.
int AppIdsToText(const char* keyword, int count, const int* ids, int room, char* buffer);

// By-reference entries: every argument by address, texts with their length.
int LP_EVAL(const char* text, int textLength, const int* option, int* handle);
int LP_EVAL_CLEANUP(const int* handle);
int LP_SUBLIST_NEXT(const int* handle);
int LP_SUBLIST_TYPE(const int* handle, const int* mask, int* type);
int LP_SUBLIST_COUNT(const int* handle, const int* mask, int* count);
int LP_SUBLIST_ATTRIBUTE_GET(const int* handle, const int* code, const int* type, const int* size, void* buffer,
                             int* length);
