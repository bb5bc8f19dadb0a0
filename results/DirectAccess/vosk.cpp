/*
 * Stands in for a results interface with entries that do no work: each one hands its own name to a
 * shared reporter and returns the reporter's number. No entry takes arguments, keeps state or
 * depends on another having run, so connect, get, dump and free calls may come in any order. The
 * names are repeated by hand as string literals, and the literal is what appears in the message.
 */
#include "results/DirectAccess/vosk.h"

#include "utilities/sys/stubs.h"

// The single point through which the family reports, so a change of its behaviour for an
// unavailable service belongs here. The result is a message length that varies with the name;
// callers must not compare it with a fixed status.
int VoskStubReport(const char* name) { return UtlStubInvalidCall(name); }

// The empty parameter list means no parameters in C++, so a call that passes arguments does not
// compile against these declarations.
int VoskConnect() { return VoskStubReport("VoskConnect"); }
int VoskDisconnect() { return VoskStubReport("VoskDisconnect"); }
int VoskGetOpaqueData() { return VoskStubReport("VoskGetOpaqueData"); }
int VoskGetOption() { return VoskStubReport("VoskGetOption"); }
int VoskGetTol() { return VoskStubReport("VoskGetTol"); }
int VoskSetDraDebugFlag() { return VoskStubReport("VoskSetDraDebugFlag"); }
int VoskGetDraDebugFlag() { return VoskStubReport("VoskGetDraDebugFlag"); }
int VoskGetLoadCases() { return VoskStubReport("VoskGetLoadCases"); }
// The free entries release nothing and the get entries allocate nothing, so a skipped free after a
// get leaks no memory here.
int VoskFreeLoadCaseData() { return VoskStubReport("VoskFreeLoadCaseData"); }
int VoskDumpLoadCaseData() { return VoskStubReport("VoskDumpLoadCaseData"); }
int VoskGetResultCases() { return VoskStubReport("VoskGetResultCases"); }
int VoskFreeResultCaseData() { return VoskStubReport("VoskFreeResultCaseData"); }
int VoskDumpResultCaseData() { return VoskStubReport("VoskDumpResultCaseData"); }
int VoskGetResultTypes() { return VoskStubReport("VoskGetResultTypes"); }
int VoskFreeResultTypeData() { return VoskStubReport("VoskFreeResultTypeData"); }
int VoskDumpResultTypeData() { return VoskStubReport("VoskDumpResultTypeData"); }
int VoskGetAllResults() { return VoskStubReport("VoskGetAllResults"); }
int VoskFreeAllResultData() { return VoskStubReport("VoskFreeAllResultData"); }
int VoskDumpAllResultData() { return VoskStubReport("VoskDumpAllResultData"); }
int VoskGetElementPositions() { return VoskStubReport("VoskGetElementPositions"); }
int VoskFreeElementPositionsData() { return VoskStubReport("VoskFreeElementPositionsData"); }
int VoskDumpElementPositionsData() { return VoskStubReport("VoskDumpElementPositionsData"); }
int VoskGetLayerPositions() { return VoskStubReport("VoskGetLayerPositions"); }
int VoskFreeLayerPositionsData() { return VoskStubReport("VoskFreeLayerPositionsData"); }
int VoskDumpLayerPositionsData() { return VoskStubReport("VoskDumpLayerPositionsData"); }
int VoskGetListResults() { return VoskStubReport("VoskGetListResults"); }
int VoskFreeListResultData() { return VoskStubReport("VoskFreeListResultData"); }
int VoskDumpListResultData() { return VoskStubReport("VoskDumpListResultData"); }
int VoskGetGlobalVars() { return VoskStubReport("VoskGetGlobalVars"); }
int VoskFreeGlobalVarsData() { return VoskStubReport("VoskFreeGlobalVarsData"); }
int VoskDumpGlobalVarsData() { return VoskStubReport("VoskDumpGlobalVarsData"); }
int VoskGetCoords() { return VoskStubReport("VoskGetCoords"); }
int VoskFreeCoords() { return VoskStubReport("VoskFreeCoords"); }
int VoskDumpCoords() { return VoskStubReport("VoskDumpCoords"); }
int VoskGetGrids() { return VoskStubReport("VoskGetGrids"); }
int VoskFreeGrids() { return VoskStubReport("VoskFreeGrids"); }
int VoskDumpGrids() { return VoskStubReport("VoskDumpGrids"); }
int VoskGetElements() { return VoskStubReport("VoskGetElements"); }
int VoskFreeElements() { return VoskStubReport("VoskFreeElements"); }
int VoskDumpElements() { return VoskStubReport("VoskDumpElements"); }
int VoskGetGeometry() { return VoskStubReport("VoskGetGeometry"); }
int VoskFreeGeometry() { return VoskStubReport("VoskFreeGeometry"); }
int VoskDumpGeometry() { return VoskStubReport("VoskDumpGeometry"); }
// A new entry needs its declaration in the header, and its literal must be changed along with the
// function name when a line is copied.
int VoskGetGroups() { return VoskStubReport("VoskGetGroups"); }
