// File names as the solid-modeller tools write them.
#pragma once

// The base name of a path: after the last of "/", ":", "\", "]" and "~",
// and before the last "." of what remains (a name starting with "." gives
// ""); at most room - 1 characters into output.
void PsFileBaseName(const char* path, int room, char* output);

// In place: the name cut at its last ".", then everything up to and
// including its last directory character ("/", ":", "\", "]", "~") dropped.
void PsStripExtensionAndDirectory(char* name);
// In place: the name cut where "-ps" or "_new__TKV_P_version_xmt" last
// begins (the part loader's and the transmit files' suffixes), then its
// directory part dropped; the part name of either kind of saved file.
void PsStripTransmitSuffix(char* name);
