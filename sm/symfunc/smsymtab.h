// Symbol tables of the global scope: named global variables and the cells
// without a name (constants, temporaries, names met before a declaration)
// that live until the end of an immediate statement.
#pragma once

struct SmValue;
struct SmFunction;

constexpr int SM_SYMB_SECOND_BASE = 30000;
// The highest symbol index a cell holds: the main global array takes at
// most 30000 cells, the second one 2768, a function 32768; one more
// reports 7000117 (severity 104 at global level, 6 in a function) and the
// symbol is not made.
constexpr int SM_SYMB_MOST_INDEX = 32767;

// Sets up the tables once (later calls do nothing).
void SmSymbInitTables();
// Frees every global symbol and the arrays.
void SmSymbFinitTables();

// The record of the current scope: the global record, or the record of
// the function being compiled.
SmFunction* SmSymbCurrentRecord();
void SmSymbBeginGlobal();
// Function scope: names are created and found among the symbols of the
// function being compiled (indices from 0).
void SmSymbBeginFunction();
// Frees the function's symbols; unless aborted, an unused one that is not
// an argument reports 7000139.
void SmSymbEndFunction(int aborted);
int SmSymbInFunction();
int SmSymbCount();
SmValue** SmSymbCompileCells();

// The global variable of that name, whatever the scope, or null.
SmValue* SmSymbFindGlobal(const char* name);
// Frees the global variable of that name; 1 when there was one.
int SmSymbDeleteGlobal(const char* name);
// Sets the flag that definitions are pending deletion: the globals marked
// dead (class 13) are freed at the end of the outermost statement.
void SmSymbMarkPendingDelete();
// Removes the global of that name so that another of that name can be
// declared: freed at once when no script runs; while one runs, marked dead
// and pending deletion, keeping its place and data for the references the
// run holds, and no longer found by name. 0 when there is no such global.
int SmSymbReplaceGlobal(const char* name);
// The name of the first global variable held, or null when there is none.
const char* SmSymbFirstGlobalName();
// Changes whenever a global variable is created or removed.
int SmSymbGlobalGeneration();

// New cell in the global scope: a named cell of any class but 6 goes to the
// main array, others to the second array (indices from 30000). Null after
// 7000035 (duplicate name, severity 5) or 7000065.
SmValue* SmSymbCreate(const char* name, int type, int storageClass);
// Cell of that name (any letter case), or null.
SmValue* SmSymbFind(const char* name);
int SmSymbIndexOf(const char* name);
// Cell with that index in the global scope, or null.
SmValue* SmSymbGet(int index);
SmValue* SmSymbGetOf(const SmFunction* record, int index);
SmValue* SmSymbLast();
int SmSymbLastIndex();
void SmSymbSetLastIndex(int index);
// The storage class that declarations being compiled receive.
void SmSymbSetDeclScope(int storageClass);
int SmSymbDeclScope();
// Frees the cell found by name (SmSymbFind) or index (SmSymbGet) in the
// current scope; 1 when there was one.
int SmSymbFreeByName(const char* name);
int SmSymbFreeByIndex(int index);
// The global variables in turn: start with *cursor 0; null after the last.
SmValue* SmSymbNextGlobal(int* cursor);
// Enters an existing named cell (allocated by the caller, freed as a
// global) as a global variable: 0, or 1 after 7000035 (severity 5, a global
// of that name exists) or 7000043 (severity 6, no name or no room).
int SmSymbAddGlobal(SmValue* cell);

// End of an immediate statement: frees the second array's cells and, when
// definitions are pending deletion, the globals marked dead ("Deleting
// definition NAME" for each).
void SmSymbEndStatement();
// Removes a cell from its array (closing the gap); 1 when it was there.
int SmSymbUnlink(SmValue* cell);

// Clears the declared-in-record mark of every global, every symbol of the
// function being compiled and of the functions held, their static storage
// and every class variable.
void SmSymbClearMarks();
