/*
 * Keeps named, typed values in one process-wide linked list that is searched from the head by
 * exact name. Each record is a single allocation holding the header, the name and, for a string,
 * its text. The getters share a lookup that fails on a missing name or a different type, while the
 * setters for numbers and logicals create a missing record first. Setting a string can replace the
 * record, so a pointer from EnvPrefFind must not be kept across such a call.
 */
#include "pref/env/env_pref.h"

#include <cstring>

#include "utilities/memory/mem.h"

// Both flags change only when EnvPrefSetLogical stores the matching name; deleting or freeing
// records leaves them as they are.
int EnvPrefShareIdSpaceFlag = 0;
int EnvPrefWarnIdConflictFlag = 0;

namespace {

EnvPref* envPrefHead = nullptr;

EnvPref* envPrefNew(const char* name, int type, int textLength) {
  size_t nameLen = std::strlen(name);
  // sizeof(EnvPref) already counts name[1], which covers the terminator. The name "tol" therefore
  // adds 3 bytes, and a text of 5 adds 6 more.
  size_t bytes = sizeof(EnvPref) + nameLen;
  if (type == ENV_PREF_STRING) bytes += static_cast<size_t>(textLength < 0 ? 0 : textLength) + 1;
  auto* p = static_cast<EnvPref*>(MemAlloc(MEM_APPL_POST, static_cast<unsigned>(bytes), __FILE__, __LINE__));
  if (!p) return nullptr;
  p->next = nullptr;
  p->type = type;
  std::memcpy(p->name, name, nameLen + 1);
  if (type == ENV_PREF_STRING) {
    // The text lies inside the record's own block, so one MemFree releases both and the text can't
    // grow in place.
    p->value.s = p->name + nameLen + 1;
    int n = textLength < 0 ? 0 : textLength;
    std::memset(p->value.s, ' ', static_cast<size_t>(n));
    p->value.s[n] = '\0';
  } else {
    p->value.i = 0;
  }
  return p;
}

void envPrefAppend(EnvPref* p) {
  EnvPref** link = &envPrefHead;
  while (*link) link = &(*link)->next;
  *link = p;
}

// Only takes the record out of the chain; the caller still has to free it.
void envPrefUnlink(EnvPref* p) {
  for (EnvPref** link = &envPrefHead; *link; link = &(*link)->next) {
    if (*link == p) {
      *link = p->next;
      return;
    }
  }
}

int envPrefGet(const char* name, int type, EnvPref** out) {
  EnvPref* p = EnvPrefFind(name);
  if (!p) return ENV_PREF_NOT_FOUND;
  if (p->type != type) return ENV_PREF_WRONG_TYPE;
  *out = p;
  return 0;
}

// A null name is never found and can't be created, so it ends as ENV_PREF_NOT_CREATED.
int envPrefForSet(const char* name, int type, EnvPref** out) {
  EnvPref* p = EnvPrefFind(name);
  if (!p) {
    p = EnvPrefCreate(name, type, 0);
    if (!p) return ENV_PREF_NOT_CREATED;
  } else if (p->type != type) {
    return ENV_PREF_WRONG_TYPE;
  }
  *out = p;
  return 0;
}

}  // namespace

EnvPref* EnvPrefFind(const char* name) {
  if (!name) return nullptr;
  for (EnvPref* p = envPrefHead; p; p = p->next)
    if (std::strcmp(p->name, name) == 0) return p;
  return nullptr;
}

EnvPref* EnvPrefCreate(const char* name, int type, int textLength) {
  // Refusing a known name keeps names unique, so EnvPrefFind may stop at its first match.
  if (!name || EnvPrefFind(name)) return nullptr;
  EnvPref* p = envPrefNew(name, type, textLength);
  if (p) envPrefAppend(p);
  return p;
}

void EnvPrefDelete(const char* name) {
  EnvPref* p = EnvPrefFind(name);
  if (!p) return;
  envPrefUnlink(p);
  MemFree(MEM_APPL_POST, p, __FILE__, __LINE__);
}

void EnvPrefFreeAll() {
  EnvPref* p = envPrefHead;
  envPrefHead = nullptr;
  while (p) {
    // The link has to be read before the record that holds it is freed.
    EnvPref* next = p->next;
    MemFree(MEM_APPL_POST, p, __FILE__, __LINE__);
    p = next;
  }
}

int EnvPrefGetInt(const char* name, int* out) {
  EnvPref* p;
  int st = envPrefGet(name, ENV_PREF_INT, &p);
  if (st == 0) *out = p->value.i;
  return st;
}

int EnvPrefGetReal(const char* name, float* out) {
  EnvPref* p;
  int st = envPrefGet(name, ENV_PREF_REAL, &p);
  if (st == 0) *out = p->value.r;
  return st;
}

int EnvPrefGetLogical(const char* name, int* out) {
  EnvPref* p;
  int st = envPrefGet(name, ENV_PREF_LOGICAL, &p);
  if (st == 0) *out = p->value.i;
  return st;
}

int EnvPrefGetString(const char* name, int size, char* buffer) {
  EnvPref* p;
  int st = envPrefGet(name, ENV_PREF_STRING, &p);
  if (st != 0) return st;
  size_t len = std::strlen(p->value.s);
  // The text "abc" needs a size of 4; with 3 the buffer stays untouched. Negative sizes are tested
  // first because the cast would make them huge.
  if (size < 0 || static_cast<size_t>(size) < len + 1) return ENV_PREF_BUFFER_SHORT;
  std::memcpy(buffer, p->value.s, len + 1);
  return 0;
}

int EnvPrefSetInt(const char* name, int value) {
  EnvPref* p;
  int st = envPrefForSet(name, ENV_PREF_INT, &p);
  if (st == 0) p->value.i = value;
  return st;
}

int EnvPrefSetReal(const char* name, float value) {
  EnvPref* p;
  int st = envPrefForSet(name, ENV_PREF_REAL, &p);
  if (st == 0) p->value.r = value;
  return st;
}

int EnvPrefSetLogical(const char* name, int value) {
  EnvPref* p;
  int st = envPrefForSet(name, ENV_PREF_LOGICAL, &p);
  if (st != 0) return st;
  p->value.i = value;
  if (std::strcmp(name, "elements_mpcs_share_id_space") == 0)
    EnvPrefShareIdSpaceFlag = value;
  else if (std::strcmp(name, "elements_mpcs_warn_if_ids_conflict") == 0)
    EnvPrefWarnIdConflictFlag = value;
  return 0;
}

int EnvPrefSetString(const char* name, const char* value) {
  if (!name) return ENV_PREF_NOT_CREATED;
  if (!value) value = "";
  int len = static_cast<int>(std::strlen(value));
  EnvPref* p = EnvPrefFind(name);
  if (p && p->type != ENV_PREF_STRING) return ENV_PREF_WRONG_TYPE;
  // Equal lengths are overwritten in place: "on" to "no" keeps the record, "on" to "off" replaces
  // it.
  if (!p || static_cast<int>(std::strlen(p->value.s)) != len) {
    // A new record of the right length goes to the end of the list; the old
    // one is dropped only once the new one exists.
    EnvPref* q = envPrefNew(name, ENV_PREF_STRING, len);
    if (!q) return ENV_PREF_NOT_CREATED;
    if (p) {
      envPrefUnlink(p);
      MemFree(MEM_APPL_POST, p, __FILE__, __LINE__);
    }
    envPrefAppend(q);
    p = q;
  }
  std::memcpy(p->value.s, value, static_cast<size_t>(len) + 1);
  return 0;
}
