// The operations of Evaluate PickList on decoded pick lists: enumeration of
// their sublists, and their union (Normalize, Add) or difference (Delete)
// as sets of entity keys (row, class, id, sub-entities, side), written back
// as one list of compressed pick-list tokens. Keys are gathered into runs
// of ids; the union and difference stream the runs' ids in key order, so
// the cost grows with the number of ids, not with their product.
#pragma once

struct LpEvalStore;
struct LpNode;

constexpr int LP_STS_MERGE_NO_RUN_MEMORY = 14000305;
constexpr int LP_STS_MERGE_NO_CURSOR_MEMORY = 14000306;

enum LpMergeOperation : int { LP_MERGE_UNION = 0, LP_MERGE_DIFFERENCE = 1 };

// Appends one (class value) list per sublist to the result: a finite-element
// class with the first value of its first attribute (its canonical name when
// that attribute is a Label), PointImmediate, ScreenPick and VectorImmediate
// with the texts of their next one to three elements, other geometry with
// its first value; a Curve carries its Side attribute along, a Surface its
// u, v and Side. 14000144 at a sublist it cannot read (the pairs before it
// stay).
int LpaEvalPicklistEnumerate(LpEvalStore* store, const LpNode* pickList);
// lists: one pick list, or a list of pick lists. On success *out is a list
// with one element, the token list; on failure it is null. 14000307 for an
// argument that is no list, 14000218 for a sublist without a usable class,
// 14000304 for an id beyond 32 bits, 14000305 (14000306) when the runs (a
// cursor) cannot be allocated. A single pick list keeps its order; several
// give their keys in ascending order without repeats.
int LpaEvalMerge(LpEvalStore* store, const LpNode* lists, LpNode** out, LpMergeOperation op);
int LpaEvalPicklistNormalize(LpEvalStore* store, const LpNode* lists, LpNode** out);
int LpaEvalPicklistAdd(LpEvalStore* store, const LpNode* lists, LpNode** out);
// The first pick list minus the others.
int LpaEvalPicklistDelete(LpEvalStore* store, const LpNode* lists, LpNode** out);
