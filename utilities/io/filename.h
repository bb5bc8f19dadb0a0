// File names: joining directory, base name and extension, "~" expansion,
// numbered versions (name.01, name.02, ...), existence checks, and finding
// files on PATH, the script search path and the current directory.
//
// Option letters (any case, any order): V version suffix, N the file may be
// new, O the file may be old, E an existing path must not be a directory;
// UtlFindFile adds Z (search PATH), P (search the script path) and R (retry
// with ".cmd" and ".exe"), which act only together with O.
#pragma once

enum {
  FILE_NAME_TOO_LONG = 20002,     // directory and base name exceed 400 characters
  FILE_ALREADY_EXISTS = 8103001,  // the file exists and O is not given
  FILE_NOT_FOUND = 8103002,       // the file does not exist and N is not given
  FILE_TOO_MANY_VERSIONS = 8103003,
  FILE_DELETE_FAILED = 8103007,
  FILE_IS_A_DIRECTORY = 8103011  // E is given and the path is a directory
};

// Builds directory + "/" + base (+ "." + extension) into result (size bytes,
// "~" expanded) and checks it against the options. Returns a status above.
int FileBuildName(const char* directory, const char* base, const char* extension, const char* options, int size,
                  char* result);
// "~" or "~/rest": the home directory ($HOME, else $HOMEDRIVE$HOMEPATH);
// "~user/rest" gives rest. Other names are copied. result is terminated
// within size.
void FileExpandHome(const char* name, int size, char* result);

int FileExists(const char* name);       // 1 when anything exists at the name
int FileIsFile(const char* name);       // 1 when it exists and is not a directory
int FileIsDirectory(const char* name);  // 1 for an existing directory
// 1 when path is a directory; otherwise its last component is cut off in
// place (keeping the last "/") and 1 when what remains is a directory.
int FileDirExists(char* path);

// Highest numbered version of name among the files of its directory: 1 when
// the plain name or a version exists (*version 0 for the plain name only),
// else 0. *twoDigit is 1 when that version is written with a leading zero.
int FileHighestVersion(const char* name, int* version, int* twoDigit);
// Appends "." and the version (with a leading "0" when twoDigit) to name,
// unless version < 1 or name already ends with a version or a point.
void FileAppendVersion(int version, int twoDigit, int size, char* name);

// Finds a file by the options; result receives the name found. A failure is
// recorded with UtlSetError (the name as its text) and returned.
int UtlFindFile(const char* name, const char* options, int size, char* result);

// The index-th entry (from 0) of PATH (read once, split at ":"); empty when
// there is none.
void UtlPathEntry(int index, int size, char* result);
// index + 1 with the entry: index 0 the current directory (""), 1..count the
// script path entries; -1 outside that range. Builds the script path when a
// rebuild is pending.
int UtlGetPathEntry(int index, int size, char* result);
// Appends a script path entry: non-empty, not beginning with a blank, at most
// 255 characters and not yet present. 0 when added, -1 when refused.
int UtlAddPathEntry(const char* text);
// 1 empties the script path; 2 (or any mode while a rebuild is pending)
// rebuilds it from KV8_INITIAL_PATH, the home directory and KV8_HOME.
void UtlInitScriptPath(int mode);
// KV8_HOME, at most size - 2 characters ("" when unset).
void UtlGetHome(int size, char* result);
