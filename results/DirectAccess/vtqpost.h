// The results server of the separate results product and its host
// services, absent from this program. Each entry writes "invalid call to stub <name>!" to
// standard error and returns the number of characters written; callers take
// their path for an unavailable service.
#pragma once

// The reporter of this family, for a name given by the caller.
int VtqStubReport(const char* name);

int VTQPostFree();
int VTQPostGetElemNodeResult();
int VTQPostGetElemResult();
int VTQPostGetNodeResult();
int VTQPostCloseServer();
int VTQPostGetElemAssoc();
int VTQPostGetElemConn();
int VTQPostGetElemTopo();
int VTQPostGetNodeAssoc();
int VTQPostGetOptLoopParam();
int VTQPostGetResultAttrCharacter();
int VTQPostGetResultAttrDouble();
int VTQPostGetResultAttrInteger();
int VTQPostGetResultAttrParam();
int VTQPostGetResultTypeParam();
int VTQPostGetSubCaseParam();
int VTQPostNumElem();
int VTQPostNumNode();
int VTQPostNumOptLoop();
int VTQPostNumResultType();
int VTQPostNumSubCase();
int VTQPostOpenServer();
int VTQPostSetElemGridType();
int VTQPostSetLoopIds();
int VTQPostSetViewGridRes();
int VTQ_DbgStr();
int VTQ_DbgInt();
int set_environment_var();
int get_virtual_memory();
int get_physical_memory();
int get_environment_var();
