// Unevaluated values: a cell whose type byte has SM_TYPE_UNEVALUATED set
// holds, behind its value pointer, its previous value pointer and a text
// with back-quoted expressions that is expanded each time it is read.
#pragma once

struct SmValue;

// A text without a back-quote is assigned as it reads; an element reference
// receives the expansion at once; any other variable keeps the text
// unevaluated. 7000065 (severity 103) when memory runs out.
void SmUnevalAssign(SmValue* cell, const char* text);
// SmUnevalAssign with the unevaluated text of the source (its plain value
// is copied when it is not unevaluated).
void SmUnevalAssignCell(SmValue* cell, SmValue* source);
// For an unevaluated cell a temporary cell (on the global temporaries list)
// holding the expansion; any other cell as it is. Null after 7000065.
SmValue* SmUnevalValue(SmValue* cell);
// Replaces the text by its expansion in the cell itself.
void SmUnevalResolve(SmValue* cell);
// Restores the previous value of the cell itself (not of a cell it refers
// to) without evaluating the text.
void SmUnevalDrop(SmValue* cell);
// The text of an unevaluated cell, or null.
const char* SmUnevalText(const SmValue* cell);

// Built-ins: sys_uneval_assign (variable, text) stores the text unevaluated
// when it holds a back-quote; sys_evaluate_value_uneval (variable, text)
// expands the back-quoted parts now and assigns the result (the text itself
// when the expansion fails).
void SmBltUnevalAssign(int argc, SmValue* argv, SmValue* result);
void SmBltEvaluateValueUneval(int argc, SmValue* argv, SmValue* result);
