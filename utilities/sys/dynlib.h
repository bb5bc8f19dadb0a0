// Dynamic libraries loaded by name, with a table of the loaded ones. A library
// that exports "SlApiInit" is handed UtlDynLibGetServices right after loading
// and may fetch tables of the system's own routines through it.
#pragma once

enum {
  DYNLIB_LOADING = 8116001,      // loading the library from the path shown
  DYNLIB_UNLOADING = 8116002,    // unloading the library of the path shown
  DYNLIB_ALREADY = 8116003,      // already loaded (status 0)
  DYNLIB_NOT_LOADED = 8116004,   // the library is not loaded
  DYNLIB_LOAD_FAILED = 8116005,  // could not be loaded, or its SlApiInit failed
  DYNLIB_NOT_FOUND = 8116008,    // no library file was found for the name
  DYNLIB_NO_TABLE = 8116009      // the table or record could not be made
};

// Finds the library with UtlFindFile ("O" and at most 10 option letters; a
// name whose file is missing is tried again with the shared-library suffix),
// loads it and runs its SlApiInit. Options holding S or s report nothing.
int UtlDynLibLoad(const char* name, const char* options);
// The address of the library's export, or null.
void* UtlDynLibSymbol(const char* name, const char* routine);
int UtlDynLibUnload(const char* name, const char* options);
// Routing of the reports: 0 text output, anything else the message form.
void UtlDynLibSetMode(int mode);

// The callback given to SlApiInit: 0 with *table set for service types 2, 3,
// 4, 6, 8, 12, 13 and for 11 with version >= 1; 1 for type 11 below version 1;
// 2 above 13; 3 for the others.
typedef void* UtlServiceEntry;
int UtlDynLibGetServices(int version, int type, UtlServiceEntry** table);
typedef int (*UtlServiceCallback)(int version, int type, UtlServiceEntry** table);

// Owners of the routines of the service tables register them at start-up.
// 0, or -1 for a type or position outside the tables.
int UtlDynLibSetService(int type, int position, UtlServiceEntry routine);
// Number of entries of a service type's table (0 for a type without one).
int UtlDynLibServiceSize(int type);
