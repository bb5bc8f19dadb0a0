// Environment preferences: a process-wide list of named, typed values.
#pragma once

enum EnvPrefType { ENV_PREF_INT = 1, ENV_PREF_REAL = 2, ENV_PREF_LOGICAL = 3, ENV_PREF_STRING = 4 };

enum {
  ENV_PREF_NOT_FOUND = 12002001,
  ENV_PREF_WRONG_TYPE = 12002002,
  ENV_PREF_BUFFER_SHORT = 12002003,
  ENV_PREF_NOT_CREATED = 12002004
};

struct EnvPref {
  EnvPref* next;
  int type;
  union {
    int i;
    float r;
    char* s;  // text storage after the name
  } value;
  char name[1];
};

// Copies of the logical preferences "elements_mpcs_share_id_space" and
// "elements_mpcs_warn_if_ids_conflict", kept for the database layer.
extern int EnvPrefShareIdSpaceFlag;
extern int EnvPrefWarnIdConflictFlag;

EnvPref* EnvPrefFind(const char* name);
// Null when the name exists or no memory. A text starts as textLength blanks.
EnvPref* EnvPrefCreate(const char* name, int type, int textLength);
void EnvPrefDelete(const char* name);
void EnvPrefFreeAll();

int EnvPrefGetInt(const char* name, int* out);
int EnvPrefGetReal(const char* name, float* out);
int EnvPrefGetLogical(const char* name, int* out);
// Copies the text and its terminator; 12002003 when size cannot hold both.
int EnvPrefGetString(const char* name, int size, char* buffer);

int EnvPrefSetInt(const char* name, int value);
int EnvPrefSetReal(const char* name, float value);
int EnvPrefSetLogical(const char* name, int value);
int EnvPrefSetString(const char* name, const char* value);
