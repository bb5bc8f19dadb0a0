// Evaluate operations of evaluation expressions.
#pragma once

struct LpEvalStore;
struct LpNode;

constexpr int LP_STS_TOKEN_NOT_ATOM = 14000214;

// Evaluate Token: classifies each atom of the arguments as Integer, Float,
// Null, Field, Material or String and appends (Type (Value text)) to the
// result at the store's current place.
int LpEvalOpToken(LpEvalStore* store, LpNode* arguments, LpNode** result);

constexpr int LP_STS_PICKLIST_NO_ARGUMENT = 14000139;
constexpr int LP_STS_PICKLIST_ATOM_ARGUMENT = 14000140;
constexpr int LP_STS_PICKLIST_TOO_SHORT = 14000141;
constexpr int LP_STS_PICKLIST_NO_OPERATION = 14000142;
constexpr int LP_STS_PICKLIST_BAD_OPERATION = 14000143;
constexpr int LP_STS_ENUMERATE_BAD_SUBLIST = 14000144;
constexpr int LP_STS_MERGE_BAD_CLASS = 14000218;
constexpr int LP_STS_ATOI_OVERFLOW = 14000304;
constexpr int LP_STS_MERGE_NOT_A_LIST = 14000307;

// Evaluate PickList: (pick list, operation keyword of row 10). Enumerate
// gives one (class value) list per sublist; Normalize and Add the union of
// the pick lists, Delete the first minus the others, as one list of
// compressed pick-list tokens.
int LpEvalOpPickList(LpEvalStore* store, LpNode* arguments, LpNode** result);
// Evaluate Id (1), Label (2), GeometryDefinition (3) or Location (11) of
// each sublist of arguments, appending it (or its replacement) to the
// result: nodes, elements, MPCs and connectors, coordinate frames (Coord,
// c.k as an Axis), Axis, PointImmediate, VectorImmediate (with an optional
// frame label) and ScreenPick. A class without an evaluator for the
// operation stops it with the operation's status for that class (Id
// 14000162 to 14000169, Label 14000181 to 14000188, Location 14000151,
// GeometryDefinition 14000019). An expression among the arguments (Evaluate
// or Construct) is run first and its sublists take its place. An evaluator
// that makes a new sublist stops the operation with its failure: the
// immediates and ScreenPick always, frames and finite elements under
// GeometryDefinition and Location when they handed one back. Every other
// failure stays in its sublist as an Error attribute, the sublist stays in
// the result and the operation goes on.
int LpEvalOpEntities(LpEvalStore* store, int attribute, LpNode* arguments, LpNode** result);

// Decimal text to a 32-bit integer: blanks before a sign, the sign, digits;
// 14000304 beyond 2147483646.
int LpAtoi(const char* text, int* value);
