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
// frame label) and ScreenPick. A class without an evaluator under the
// operation stops the verb with the operation's status for it (Id 14000161
// to 14000169, Label 14000180 to 14000188, Location 14000150/14000151,
// GeometryDefinition 14000018/14000019). An argument that is an atom starts
// an expression, whose result list takes the place of the rest.
// Id and Label answer 0 whatever the evaluators found (failures stay in the
// sublists as Error attributes); GeometryDefinition and Location stop at a
// failure that came with a replacement and otherwise answer the first
// failure after evaluating every sublist.
int LpEvalOpEntities(LpEvalStore* store, int attribute, LpNode* arguments, LpNode** result);

// Decimal text to a 32-bit integer: blanks before a sign, the sign, digits;
// 14000304 beyond 2147483646.
int LpAtoi(const char* text, int* value);
