// Entry points of services this program is built without (graphics,
// viewports, results display, some geometry). The reporting ones write a line
// saying they should not have been called and return the number of characters
// written, so that callers treating a non-zero result as a failure take their
// failure path; the others do nothing or return 0.
#pragma once

// Writes "Invalid call to stub <name>!" to standard error.
int UtlStubReport(const char* name);
// Reporters of the stubs of other subsystems. Each returns the number of
// characters written.
// "invalid call to stub <name>!" on standard error.
int UtlStubInvalidCall(const char* name);
// "!!! <name> stub: we should never come here !!!" and `tail` (may be empty)
// before the end of line, on standard output.
int UtlStubNeverComeHere(const char* name, const char* tail);
// The list-directed record "Invalid call to stub function: <name>( ) " on
// standard output.
int UtlStubListDirected(const char* name);
void FIX_UVW_ON_CLOSED_GEOM();
void ConnDisplayPreModify();
void ConnDisplayPostModify();
// List operations of element lists given as text: this program decodes no
// list text, so a text names no ids (count 0, status 0) and nothing is
// written.
int LpListIdCount(int classCode, const char* text, int flag, int* status);
int LpListIdGet(int classCode, const char* text, int count, int flag, int* ids);

int SgmEvalPrimitiveSurface();
int SgmTransformTranslate_v1();
int SgmEvalPrimitiveSolid();
int GaDisplayAutosubdivconstSet();
int GaViewportCurrentGet();
int GaViewportGroupPost();
int GaGroupLoadVectorGet();
int GaGroupCurrentGet();
int GaViewportNgroupsGet();
int DbGetCurrentViewportBN();
int GaGroupCurrentSet();
int GaViewportCurrentSet();
int GaViewportGroupsUnpost();
int GaGroupVectorLoadGet();
int UtlWinntGetIniFile();
// The settings-file lookup by name: the same report, the path untouched.
int UtlWinntGetIniFile(const char* name, char* path);
int GetPrivateProfileString();
int ResDspUnpostRDMTools();
int resUpdateResultsForm();
int ResDspToolUnpost();
int ResDspDeformationCreate();
int ResDspDeformPost();
int ResDspFringeCreate();
int ResDspFringePost();
int MsgToDraMonitorResForm();
int GM_c2pViewportFitView();
// The display record of a viewport and the operation that hands a value to
// it: this program draws nothing, so no viewport has a display record
// (*record null) and both answer 0.
int ViewportDisplayRecordQuery(int viewportId, void** record);
int ViewportDisplayOperation(void* record, int value);

// Nothing is posted, so there is nothing to unpost: 0.
int DataRegisterValidate();
void GetElemFaceEdge();
// The uses of edges in the loops of a face (face id, the two values of the
// loop-count query; loop data, edge ids and senses out, one word a loop):
// writes none of its outputs and answers as UtlStubInvalidCall.
int SGM_PDES_DB_GET_EDGE_USE(const int* faceId, const int* loopValue1, const int* loopValue2, int* loopData,
                             int* edgeIds, int* senses);
