// Current database parameters and their replacement in expression texts.
#pragma once

constexpr int PARAM_STS_NO_MEMORY = 58001001;
// The replaced text does not fit the output buffer.
constexpr int PARAM_STS_TOO_LONG = 30001404;
// Longest parameter name and token (the buffers hold one more byte).
constexpr int PARAM_NAME_MAX = 31;

// Reloads the current parameters from the database. The names and values
// handed out stay owned here until the next call. Status.
int ParamCurrentGet(int* count, char*** names, float** values);

// Replaces, left to right, every token equal to one of the names (exact,
// case matters) by its value written with "%G". *tokens counts the tokens,
// *replacements the replaced ones. out holds outSize bytes and is always
// terminated; 0, or PARAM_STS_TOO_LONG when the result was cut.
int ParamSubstitute(const char* text, int count, char* const* names, const float* values, char* out, int outSize,
                    int* tokens, int* replacements);

// The text with the current parameters replaced (copied unchanged when there
// are none). Status of the database read, or PARAM_STS_TOO_LONG.
int ParamExpandString(const char* text, char* out, int outSize);

// By-reference form on blank-padded texts: the text's first textLength
// characters are expanded into out (outLength characters, blank-padded).
int PARAM_EXPAND_STRING(const char* text, char* out, int textLength, int outLength);
