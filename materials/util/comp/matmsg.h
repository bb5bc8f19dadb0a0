// Messages of the material utilities (application class 28000000).
#pragma once

#include <initializer_list>
#include <string>

constexpr int MAT_MSG_APPL = 28000000;
constexpr int MAT_STS_NO_MEMORY = 13000210;

// Posts a message with its text arguments (null texts are passed as ""),
// integer and real arguments; returns the answer (1 means yes for a query).
int MatPost(int code, int type, std::initializer_list<const char*> texts = {}, const int* ints = nullptr,
            const float* reals = nullptr);

// A name read into a fixed buffer, without trailing blanks and at most 31
// characters long; a leading "m:" is kept.
std::string MatTrimName(const char* name, int length = 32);
