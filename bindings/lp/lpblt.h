// Built-ins and by-reference entries of the list processor: pick-list texts
// evaluated to list handles and walked sublist by sublist, pick-list texts
// filtered, joined and built from ids or entity records, and screen picks
// counted and listed.
#pragma once

#include "utilities/memory/membase.h"

struct SmValue;

// Evaluated-list built-ins (20): lp_eval, lp_eval_cleanup, lp_print_list,
// lp_sublist_next, lp_sublist_attribute_get_int, ..._float, ..._string,
// ..._inta, ..._floata, lp_sublist_type, lp_print_sublist, lp_sublist_reset,
// lp_sublist_fetch, lp_sublist_count, lp_keyword, lp_keyword_text,
// lp_geometry_text, lp_picklist_string_creator, ..._v,
// lp_sublist_attribute_get.
void LpBltEvalListRegister();
// Screen-pick built-ins (2): screen_picked_entities_count and _get.
void LpBltScreenPickRegister();
// Pick-list utility built-ins (7): lp_sub_str_by_keyword,
// list_rem_duplicate, list_intersect, list_filter_by_ent_shape,
// list_filter_by_presence, arr_int_1d_to_lp_str_as_is, arr_int_1d_to_lp_str.
void LpBltPicklistUtilRegister();
// The three tables above, in that order.
void LpBltRegisterAll();
// Adds LpBltRegisterAll to the interpreter's built-in registry.
void LpBltRegister();

// By-reference entries: every argument by address, a text followed by its
// length; each returns the routine's status (LP_KEYWORD: the code). The
// evaluation, release, next, type, count and attribute entries live with
// the layers below (utilities/sys/applist.h).
int LP_PRINT_LIST(const int* handle);
int LP_PRINT_SUBLIST(const int* handle);
int LP_SUBLIST_RESET(const int* handle);
int LP_SUBLIST_ATTRIBUTE_GET_INT(const int* handle, const int* code, int* value);
int LP_SUBLIST_ATTRIBUTE_GET_FLOAT(const int* handle, const int* code, float* value);
int LP_SUBLIST_ATTRIBUTE_GET_STRING(const int* handle, const int* code, const int* size, char* text, int textLength,
                                    int* length);
int LP_SUBLIST_FETCH(const int* handle, const int* size, char* text, int textLength, int* length);
int LP_KEYWORD(const char* text, int textLength, const int* row);
int SGM_GET_TABLE_ROW_TEXT(const int* code, const int* row, char* text, int textLength);
int LP_GEOMETRY_TEXT(const int* classCode, const int* count, const int* ids, const int* size, char* text,
                     int textLength);
int LP_GEOMETRY_TEXT_V(const int* classCode, const int* count, const int* ids, SmValue* const* value);
int LP_PICKLIST_STRING_CREATOR(const int* records, const int* count, const int* sort, const int* size, char* text,
                               int textLength, int* length);
int LP_PICKLIST_STRING_CREATOR_V(const int* records, const int* count, const int* sort, SmValue* const* value);
int LP_PICKLIST_DECODER_WO_LKUP(const char* text, int textLength, const void* base, int* count, MemWordIndex* index);
int LP_PICKLIST_DECODER_WO_LKUP_PREFIXED(const char* keyword, int keywordLength, const char* text, int textLength,
                                         const void* base, int* count, MemWordIndex* index);
int LP_PICKLIST_DECODER_W_LKUP(const char* text, int textLength, const void* base, int* count, MemWordIndex* index);
