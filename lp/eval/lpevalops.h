// Evaluate operations of evaluation expressions.
#pragma once

struct LpEvalStore;
struct LpNode;

constexpr int LP_STS_TOKEN_NOT_ATOM = 14000214;

// Evaluate Token: classifies each atom of the arguments as Integer, Float,
// Null, Field, Material or String and appends (Type (Value text)) to the
// result at the store's current place.
int LpEvalOpToken(LpEvalStore* store, LpNode* arguments, LpNode** result);
