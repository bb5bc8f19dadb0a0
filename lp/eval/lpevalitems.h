// Building blocks of the class evaluators of the Evaluate verbs: attribute
// lookups in a sublist and new attribute items made in the evaluation store.
#pragma once

#include <initializer_list>

struct LpEvalStore;
struct LpNode;

// Text of a string atom, or null.
const char* LpItemText(const LpNode* n);
// The item (Name value ...) of a sublist whose name is the attribute's
// keyword (row 6), or null.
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
// Appends (Error (Name status)); the status of the append.
int LpItemError(LpEvalStore* store, LpNode* sublist, int attribute, int status);
// A replacement sublist (Class item ...) of a class of keyword row 3.
int LpItemReplacement(LpEvalStore* store, int geometryClass, std::initializer_list<LpNode*> items, LpNode** out);
// Replaces the first value of an attribute item by a new string atom.
int LpItemSetFirstValue(LpEvalStore* store, LpNode* item, const char* text);
