// Building blocks of the class evaluators of the Evaluate verbs: attribute
// lookups in a sublist and new attribute items made in the evaluation store.
#pragma once

#include <initializer_list>

struct LpEvalStore;
struct LpNode;

// Text of a string atom, or null.
const char* LpItemText(const LpNode* n);
// The item (Name value ...) of a sublist whose name is exactly the
// attribute's keyword (row 6), case included, or null.
LpNode* LpItemFind(LpNode* sublist, int attribute);
// Text of the first value of an attribute item, or null.
const char* LpItemFirstValue(const LpNode* item);
// A list of the items in store, ended by a nil atom.
int LpItemList(LpEvalStore* store, std::initializer_list<LpNode*> items, LpNode** list);
// A string atom holding the keyword text of code in row.
int LpItemKeyword(LpEvalStore* store, int code, int row, LpNode** atom);
// (Name block) with a data block of n 32-bit words.
int LpItemBlock(LpEvalStore* store, int attribute, const void* words, int n, LpNode** item);
// (Name text) and (Name integer-text).
int LpItemTextValue(LpEvalStore* store, int attribute, const char* text, LpNode** item);
int LpItemIntValue(LpEvalStore* store, int attribute, int value, LpNode** item);
// Appends an item at the end of a sublist.
int LpItemAppend(LpEvalStore* store, LpNode* sublist, LpNode* item);
// Appends (Error (Name status)) with the attribute's keyword as Name; the
// status of the append.
int LpItemError(LpEvalStore* store, LpNode* sublist, int attribute, int status);

// ---- operations shared by the evaluators ----------------------------------------------------
constexpr int LP_STS_APPEND_TO_ATOM = 14000016;
constexpr int LP_STS_APPEND_UNTERMINATED = 14000017;
constexpr int LP_STS_TAG_NOT_FOUND = 14000052;

// Appends (Error (name status)) to the sublist and returns status unchanged,
// whether or not the append succeeded.
int LpaEvalError(LpEvalStore* store, const char* name, int status, LpNode* sublist);
// Appends list at the end of target: a nil target takes over the list's
// first pair; 14000016 for any other atom, 14000017 when the target's last
// pair does not end in nil.
int LpaAPPEND(LpEvalStore* store, LpNode* target, LpNode* list);
// The name atom of the first attribute of the sublist named exactly name
// (case included); 14000052 and null when there is none.
int LpaSearchForTag(LpEvalStore* store, const char* name, LpNode* sublist, LpNode** nameCell);
// Cells go back with the whole store: 0, or -1 for a store without a heap.
int LpaReturnNode(LpEvalStore* store);
// A replacement sublist (Class item ...) of a class of keyword row 3.
int LpItemReplacement(LpEvalStore* store, int geometryClass, std::initializer_list<LpNode*> items, LpNode** out);
// Replaces the first value of an attribute item by a new string atom.
int LpItemSetFirstValue(LpEvalStore* store, LpNode* item, const char* text);
