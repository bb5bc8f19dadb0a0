/*
 * Answers the calls of a results server and a few host services without doing their work: each
 * entry passes its own name to one reporter and returns what that yields. Nothing is stored
 * between calls, so opening the server first or closing it last makes no difference.
 */
#include "results/DirectAccess/vtqpost.h"

#include "utilities/sys/stubs.h"

// Shared by the whole family, including the entries without the VTQPost prefix, so their reports
// stay uniform.
int VtqStubReport(const char* name) { return UtlStubInvalidCall(name); }

int VTQPostFree() { return VtqStubReport("VTQPostFree"); }
int VTQPostGetElemNodeResult() { return VtqStubReport("VTQPostGetElemNodeResult"); }
int VTQPostGetElemResult() { return VtqStubReport("VTQPostGetElemResult"); }
int VTQPostGetNodeResult() { return VtqStubReport("VTQPostGetNodeResult"); }
int VTQPostCloseServer() { return VtqStubReport("VTQPostCloseServer"); }
int VTQPostGetElemAssoc() { return VtqStubReport("VTQPostGetElemAssoc"); }
int VTQPostGetElemConn() { return VtqStubReport("VTQPostGetElemConn"); }
int VTQPostGetElemTopo() { return VtqStubReport("VTQPostGetElemTopo"); }
int VTQPostGetNodeAssoc() { return VtqStubReport("VTQPostGetNodeAssoc"); }
int VTQPostGetOptLoopParam() { return VtqStubReport("VTQPostGetOptLoopParam"); }
int VTQPostGetResultAttrCharacter() { return VtqStubReport("VTQPostGetResultAttrCharacter"); }
int VTQPostGetResultAttrDouble() { return VtqStubReport("VTQPostGetResultAttrDouble"); }
int VTQPostGetResultAttrInteger() { return VtqStubReport("VTQPostGetResultAttrInteger"); }
int VTQPostGetResultAttrParam() { return VtqStubReport("VTQPostGetResultAttrParam"); }
int VTQPostGetResultTypeParam() { return VtqStubReport("VTQPostGetResultTypeParam"); }
int VTQPostGetSubCaseParam() { return VtqStubReport("VTQPostGetSubCaseParam"); }
// The counting entries also return the length of the message, so the number is not a count of
// elements, nodes, loops, result types or subcases and must not size an array or bound a loop.
int VTQPostNumElem() { return VtqStubReport("VTQPostNumElem"); }
int VTQPostNumNode() { return VtqStubReport("VTQPostNumNode"); }
int VTQPostNumOptLoop() { return VtqStubReport("VTQPostNumOptLoop"); }
int VTQPostNumResultType() { return VtqStubReport("VTQPostNumResultType"); }
int VTQPostNumSubCase() { return VtqStubReport("VTQPostNumSubCase"); }
int VTQPostOpenServer() { return VtqStubReport("VTQPostOpenServer"); }
int VTQPostSetElemGridType() { return VtqStubReport("VTQPostSetElemGridType"); }
int VTQPostSetLoopIds() { return VtqStubReport("VTQPostSetLoopIds"); }
int VTQPostSetViewGridRes() { return VtqStubReport("VTQPostSetViewGridRes"); }
int VTQ_DbgStr() { return VtqStubReport("VTQ_DbgStr"); }
int VTQ_DbgInt() { return VtqStubReport("VTQ_DbgInt"); }
// These last entries have plain global names without a family prefix, so another function of the
// same name and empty parameter list would clash at link time. The environment is neither read nor
// changed.
int set_environment_var() { return VtqStubReport("set_environment_var"); }
int get_virtual_memory() { return VtqStubReport("get_virtual_memory"); }
int get_physical_memory() { return VtqStubReport("get_physical_memory"); }
int get_environment_var() { return VtqStubReport("get_environment_var"); }
