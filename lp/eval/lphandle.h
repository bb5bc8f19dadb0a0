// Handle table and handle API: evaluated pick lists (and the utilities'
// unique-id hash tables) are held under integer handles numbered from 101,
// never reused in a run; the handle API looks a handle up and forwards to the
// evaluation store's operations.
#pragma once

typedef int LpListHandle;

constexpr int LP_HANDLE_FIRST = 101;

// ---- handle table ---------------------------------------------------------------------------
// Appends the pointer (null included) and returns its handle.
LpListHandle LpHandleTableAdd(void* object);
// The handle of the first slot holding the pointer; -1 for a null pointer not
// in the table; otherwise the pointer is appended.
LpListHandle LpHandleTableFindOrAdd(void* object);
// The object of a handle; null when out of range or released.
void* LpHandleTableGet(LpListHandle handle);
// 0 after emptying the slot; 1 when the handle is out of range.
int LpHandleTableRelease(LpListHandle handle);
// Removes every slot: the next handle is 101 again.
void LpHandleTableClear();
// Slots in the table, released ones included.
int LpHandleTableLength();
// Makes the unique-id hash tables of the utilities take their handles from
// this table; called once at start-up.
void LpRegisterHandleTable();
// Installs the handle API as the list services of the layers below
// (utilities/sys/applist.h); called once at start-up.
void LpRegisterAppListServices();

// ---- handle API ------------------------------------------------------------------------------
// Each operation on a handle that names nothing does nothing and returns 0.
int LpEvalToHandle(const char* text, int mode, LpListHandle* handle);
int LpEvalToHandle2(const char* text, int mode, LpListHandle* handle);
// 100 for a null text, 101 for a null handle out; otherwise LpEvalToHandle.
int LpEvalToHandleChecked(const char* text, int mode, LpListHandle* handle);
// 1 for a null text, 2 for a null handle out; otherwise LpEvalToHandle.
int LpEvalToHandleKVS(const char* text, int mode, LpListHandle* handle);
// An empty evaluation store under a new handle; 14000001 and handle 0 when
// it cannot be made.
int LpEvalUtilToHandle(LpListHandle* handle);
int LpHandleCleanup(LpListHandle handle);
int LpHandlePrintList(LpListHandle handle);
int LpHandlePrintSublist(LpListHandle handle);
int LpHandleSublistNext(LpListHandle handle);
int LpHandleSublistReset(LpListHandle handle);
int LpHandleSublistType(LpListHandle handle, int mask, int* type);
int LpHandleSublistCount(LpListHandle handle, int mask, int* count);
int LpHandleSublistFetch(LpListHandle handle, int size, char* buffer, int* length);
int LpHandleSublistAttributeGet(LpListHandle handle, int code, int type, int size, void* buffer, int* length);
int LpHandleSublistAttributeGetInt(LpListHandle handle, int code, int* value);
int LpHandleSublistAttributeGetFloat(LpListHandle handle, int code, float* value);
int LpHandleSublistAttributeGetString(LpListHandle handle, int code, int size, char* buffer, int* length);
int LpHandleSublistAttributeGetIntArray(LpListHandle handle, int code, int size, int* buffer, int* length);
int LpHandleSublistAttributeGetFloatArray(LpListHandle handle, int code, int size, float* buffer, int* length);
struct LpEvalStore;
LpEvalStore* LpHandleGet(LpListHandle handle);
