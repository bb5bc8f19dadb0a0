// Results access of the nonlinear solver product, absent from this program. Each entry writes "invalid call to stub
// <name>!" to standard error and returns the number of characters written; callers take their path for an unavailable
// service.
#pragma once

// The reporter of this family, for a name given by the caller.
int VoskStubReport(const char* name);

int VoskConnect();
int VoskDisconnect();
int VoskGetOpaqueData();
int VoskGetOption();
int VoskGetTol();
int VoskSetDraDebugFlag();
int VoskGetDraDebugFlag();
int VoskGetLoadCases();
int VoskFreeLoadCaseData();
int VoskDumpLoadCaseData();
int VoskGetResultCases();
int VoskFreeResultCaseData();
int VoskDumpResultCaseData();
int VoskGetResultTypes();
int VoskFreeResultTypeData();
int VoskDumpResultTypeData();
int VoskGetAllResults();
int VoskFreeAllResultData();
int VoskDumpAllResultData();
int VoskGetElementPositions();
int VoskFreeElementPositionsData();
int VoskDumpElementPositionsData();
int VoskGetLayerPositions();
int VoskFreeLayerPositionsData();
int VoskDumpLayerPositionsData();
int VoskGetListResults();
int VoskFreeListResultData();
int VoskDumpListResultData();
int VoskGetGlobalVars();
int VoskFreeGlobalVarsData();
int VoskDumpGlobalVarsData();
int VoskGetCoords();
int VoskFreeCoords();
int VoskDumpCoords();
int VoskGetGrids();
int VoskFreeGrids();
int VoskDumpGrids();
int VoskGetElements();
int VoskFreeElements();
int VoskDumpElements();
int VoskGetGeometry();
int VoskFreeGeometry();
int VoskDumpGeometry();
int VoskGetGroups();
