// Three reals from the value text of a load/BC: a number, or a vector
// "<x y z>" whose components are separated by blanks or commas.
#pragma once

// reals: a number gives (value, 0, 0); a vector gives its components, the
// missing ones 0. 0; 26005001 when the text is neither (reals are then 0).
int LbcValueTextToReals(const char* text, float reals[3]);
