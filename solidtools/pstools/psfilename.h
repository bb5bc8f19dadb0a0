// File names as the solid-modeller tools write them.
#pragma once

// The base name of a path: after the last of "/", ":", "\", "]" and "~",
// and before the last "." of what remains (a name starting with "." gives
// ""); at most room - 1 characters into output.
void PsFileBaseName(const char* path, int room, char* output);
