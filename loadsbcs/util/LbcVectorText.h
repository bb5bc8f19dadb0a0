// The text of a vector value of a load/BC: three components (a component
// "~" is null) or the name of a vector field, read through the list
// processor.
#pragma once

// Not the text of a vector.
constexpr int LBC_STS_NOT_A_VECTOR = 26005001;
// A field that is not a spatial vector field.
constexpr int LBC_STS_FIELD_NOT_VECTOR = 26005004;

// Parses the first `length` characters of text: a field name sets the three
// field ids to the field and the flags to 0; "<x, y, z>" or a list of up to
// three components sets the reals and, per component given, flag 0 (-1 for a
// component "~" or not given). Reals and field ids start at 0, flags at -1.
// 0, LBC_STS_NOT_A_VECTOR, LBC_STS_FIELD_NOT_VECTOR or the status of a
// service called.
int LbcParseVectorText(const char* text, int length, int fieldIds[3], int flags[3], float reals[3]);
