// Built-in registry: one chained hash table of entries keyed by name
// without regard to letter case.
#include "sm/interface/smblt.h"

#include <cctype>
#include <cstring>

#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smbltentry.h"
#include "sm/symfunc/smfunctab.h"
#include "utilities/hash/hash.h"
#include "utilities/strings/str.h"
#include "utilities/memory/mem.h"

// Changes whenever an entry is added or removed.
unsigned SmBltGenerationNumber = 0;

namespace {

// Null until SmBltInit and again after SmBltFreeAll. In that state lookups find nothing and
// SmBltRegisterEx refuses the name.
HashTable* smBltTable = nullptr;
// The registrars of the higher layers' built-ins, in the order added.
constexpr int smBltMaxRegistrars = 16;
SmBltRegistrar smBltRegistrars[smBltMaxRegistrars];
int smBltRegistrarCount = 0;

// An upper-case letter as its lower-case form; any other byte as it is.
inline int smBltFold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Sums the folded characters and multiplies by 19: "Ab" gives 19 * (97 + 98) = 3705, and so do
// "aB" and "BA". It must fold just as smBltCompare does, or two spellings of one name could land
// in different chains.
int smBltHash(const void* item) {
  const char* name = static_cast<const SmBltEntry*>(item)->name;
  unsigned sum = 0;
  for (; *name; ++name) sum += static_cast<unsigned>(smBltFold(static_cast<unsigned char>(*name)));
  return static_cast<int>(19u * sum);
}

// Zero means equal names. The loop ends at the first folded difference or at the NUL both names
// share, so neither is read past its end.
int smBltCompare(const void* a, const void* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(static_cast<const SmBltEntry*>(a)->name);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(static_cast<const SmBltEntry*>(b)->name);
  for (;; ++x, ++y) {
    const int cx = smBltFold(*x), cy = smBltFold(*y);
    if (cx != cy || cx == 0) return cx - cy;
  }
}

// Builds a whole entry as the key, since the hash and compare functions read their items as
// SmBltEntry. A name of 32 characters or more cannot have been registered and is turned away
// before the copy, as key.name holds 31 and the NUL.
SmBltEntry* smBltLookup(const char* name) {
  if (!smBltTable || !name || std::strlen(name) >= SM_BLT_NAME) return nullptr;
  SmBltEntry key{};
  std::memcpy(key.name, name, std::strlen(name) + 1);
  return static_cast<SmBltEntry*>(HashFind(smBltTable, &key));
}

}  // namespace

void SmBltInit() {
  if (smBltTable) return;
  smBltTable = HashCreate(smBltHash, smBltCompare, 1093, 0, "sm_blt");
  if (!smBltTable) {
    SmMsgCode(6, 7000043);
    return;
  }
  // The table must exist by now, because SmBltRegisterEx refuses names without it. The registrars
  // follow in the order they were added.
  SmBltSysRegister();
  for (int i = 0; i < smBltRegistrarCount; ++i) smBltRegistrars[i]();
}

// A registrar added before SmBltInit waits for it; one added later runs at once. The list outlives
// SmBltFreeAll, so the next SmBltInit runs it again. A registrar already in the list is ignored.
void SmBltAddRegistrar(SmBltRegistrar registrar) {
  if (!registrar) return;
  for (int i = 0; i < smBltRegistrarCount; ++i)
    if (smBltRegistrars[i] == registrar) return;
  if (smBltRegistrarCount == smBltMaxRegistrars) {
    SmMsgCode(6, 7000043);
    return;
  }
  smBltRegistrars[smBltRegistrarCount++] = registrar;
  if (smBltTable) registrar();
}

// The name is copied into the entry, but data is kept as a bare pointer and is not freed with the
// entry, so what it points to must last as long as the built-in uses it.
void SmBltRegisterEx(const char* name, SmBltFunction function, void* data) {
  if (!name) return;
  if (std::strlen(name) >= SM_BLT_NAME) {
    SmMsgCodeName(203, 7000024, name);
    return;
  }
  if (!smBltTable) {
    SmMsgCodeName(6, 7000043, name);
    return;
  }
  SmBltEntry* entry = static_cast<SmBltEntry*>(MEM_ALLOC(MEM_APPL_SM, sizeof(SmBltEntry)));
  if (!entry) {
    SmMsgCode(6, 7000065);
    return;
  }
  std::memset(entry, 0, sizeof *entry);
  std::memcpy(entry->name, name, std::strlen(name) + 1);
  entry->function = function;
  entry->data = data;
  const int added = HashAdd(smBltTable, entry);
  if (added == 0) {
    ++SmBltGenerationNumber;
    return;
  }
  // The table did not take the entry, so it still belongs to this function. The messages below use
  // the caller's name, not the freed copy.
  MEM_FREE(MEM_APPL_SM, entry);
  if (added == 1)
    SmMsgCodeName(203, 7000138, name);
  else
    SmMsgCodeName(6, 7000043, name);
}

void SmBltRegister(const char* name, SmBltFunction function) { SmBltRegisterEx(name, function, nullptr); }

SmBltFunction SmBltFind(const char* name) {
  const SmBltEntry* entry = smBltLookup(name);
  return entry ? entry->function : nullptr;
}

void* SmBltFindData(const char* name) {
  const SmBltEntry* entry = smBltLookup(name);
  return entry ? entry->data : nullptr;
}

// Returns 0 when removed, 1 for an unknown name, otherwise what HashDelete gave. The entry is also
// the key for HashDelete, so it may be freed only after that call has succeeded.
int SmBltUnregister(const char* name) {
  SmBltEntry* entry = smBltLookup(name);
  if (!entry) return 1;
  const int status = HashDelete(smBltTable, entry);
  if (status == 0) {
    ++SmBltGenerationNumber;
    MEM_FREE(MEM_APPL_SM, entry);
  }
  return status;
}

// Pointers from SmBltEntryFind are dead after this call. The generation number rises by one for
// the whole table, not once per entry.
void SmBltFreeAll() {
  if (!smBltTable) return;
  HashCursor cursor{};
  // Collect first: the table must not change under the cursor.
  int count = 0;
  while (HashNext(smBltTable, &cursor)) ++count;
  if (count > 0) {
    void** entries = static_cast<void**>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(count * sizeof(void*))));
    if (entries) {
      // The counting pass used up the cursor, so the pass that fills the array needs a fresh one.
      cursor = HashCursor{};
      for (int i = 0; i < count; ++i) entries[i] = HashNext(smBltTable, &cursor);
      for (int i = 0; i < count; ++i) MEM_FREE(MEM_APPL_SM, entries[i]);
      MEM_FREE(MEM_APPL_SM, entries);
    }
  }
  HashDestroy(smBltTable);
  smBltTable = nullptr;
  ++SmBltGenerationNumber;
}

// The visitor must not register or unregister names, as that would change the table under the
// cursor.
void SmBltWalk(void (*visit)(const char* name, void* context), void* context) {
  if (!smBltTable) return;
  HashCursor cursor{};
  while (const void* item = HashNext(smBltTable, &cursor)) visit(static_cast<const SmBltEntry*>(item)->name, context);
}

// Position 0 is a real argument, so no match has to be -1. For ui_wid_get the 2 means its third
// argument.
int SmBltUnevaluatedArgument(const char* name) {
  if (StrCmpNoCase(name, "sys_uneval_assign") == 0 || StrCmpNoCase(name, "sys_evaluate_value_uneval") == 0) return 0;
  if (StrCmpNoCase(name, "ui_wid_get") == 0 || StrCmpNoCase(name, "ui_wid_get_vstring") == 0) return 2;
  if (StrCmpNoCase(name, "ui_wid_get_value_uneval") == 0) return 1;
  return -1;
}

SmBltEntry* SmBltEntryFind(const char* name) { return smBltLookup(name); }

void SmBltSetNumberForm(const char* name, SmBltNumberFunction number) {
  if (SmBltEntry* entry = smBltLookup(name)) entry->number = number;
}

// The return value tells whether the name was found: 1 if not, 0 once the built-in has been
// called, whatever it did with the result.
int SmBltInvoke(const char* name, int argc, SmValue* cells, SmValue* result) {
  SmBltEntry* entry = smBltLookup(name);
  if (!entry) return 1;
  SmBltInvokeEntry(entry, argc, cells, result);
  return 0;
}

namespace {

// 1 when the library or object file of the context holds the function,
// read from its directory; the context is closed again.
bool smBltLibraryHolds(SmLibrary* lib, const char* name) {
  // A context that was open on entry stays open for its user; only one opened here is closed. A
  // failed open counts as not found.
  const bool wasOpen = (lib->flags & SM_LIB_OPEN) != 0;
  if (!wasOpen && SmLibOpen(lib) != 0) return false;
  const bool found = SmLibFindFunction(lib, name) >= 0;
  if (!wasOpen) SmLibClose(lib);
  return found;
}

}  // namespace

// Returns 1 for a built-in, 2 for a function SmFuncFind knows, 3 for one in a library context and
// 0 for none. The first match wins, so a built-in hides a library function of the same name.
int SmFuncExists(const char* name, int mode) {
  if (!name || !*name) return 0;
  if (smBltLookup(name)) return 1;
  if (SmFuncFind(name)) return 2;
  SmLibrary* temporary = SmLibTemporary();
  // Index -1 stands for the temporary context, which is searched ahead of the list; without one
  // the loop starts at 0.
  for (int i = temporary ? -1 : 0; i < SmLibSearchCount(); ++i) {
    SmLibrary* lib = i < 0 ? temporary : SmLibSearchEntry(i);
    if (SmLibLookup(name, lib) >= 0) {
      SmLibClose(lib);
      return 3;
    }
  }
  if (mode != 2) return 0;
  // A search that trusts no cached directory: the files are read again.
  if (temporary && smBltLibraryHolds(temporary, name)) return 3;
  SmLibrary own;
  // This context is set up under the function's own name and tried before the search list.
  SmLibInit(&own, name, 0);
  if (smBltLibraryHolds(&own, name)) return 3;
  for (int i = 0; i < SmLibSearchCount(); ++i)
    if (smBltLibraryHolds(SmLibSearchEntry(i), name)) return 3;
  return 0;
}
