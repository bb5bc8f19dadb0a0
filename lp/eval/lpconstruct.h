// Construct operations of evaluation expressions: new points, curves,
// surfaces, solids, vectors, axes and planes built in the evaluation store
// from the entities named by the arguments. Nothing is written to the
// database; the result is a list whose first item is the new sublist, with
// the ids of the argument entities it was built from.
#pragma once

struct LpEvalStore;
struct LpNode;

// Runs the construction of keyword row 2 with the given code on the list of
// arguments; on success *result is the new sublist list. 14000044 for a
// code without a construction here.
int LpConstruct(LpEvalStore* store, int construction, LpNode* arguments, LpNode** result);
