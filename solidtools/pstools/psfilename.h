// File names as the solid-modeller tools write them.
#pragma once

// The base name of a path, without its directories and its extension (the
// text from the last "." of the last component): at most room - 1
// characters into output.
void PsFileBaseName(const char* path, int room, char* output);
