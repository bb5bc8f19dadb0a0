// The variables and application regions of one LBC for an analysis-code
// interface, in one call: its data rows, the parameters of a contact LBC
// (kept as the text of a general field) and its regions restricted to the
// nodes and elements of the current group. The results live in buffers of
// this module (application id 17) until the free functions are called; a
// second call replaces the module's pointers without freeing the blocks of
// the first, which then belong to the caller.
#pragma once

#include <cstdint>

// One contact parameter (100 bytes).
struct DbiContactParam {
  std::int32_t id;
  std::int32_t intValue;
  float reals[3];
  char text[80];  // at most 79 characters and a terminating zero
};
static_assert(sizeof(DbiContactParam) == 100, "contact parameter records are 100 bytes");

// One LBC variable (108 bytes): from an LBC data row or a contact parameter.
struct DbiLbcVariable {
  std::int32_t id;  // the row's data type, or the parameter id
  std::int32_t intValue;
  float reals[3];
  char text[80];
  std::int32_t word25;  // the row's node id; 0 for a parameter
  std::int32_t word26;  // the row's first dynamic field id; 0 for a parameter
};
static_assert(sizeof(DbiLbcVariable) == 108, "LBC variable records are 108 bytes");

// One application-region entry (5 words).
struct DbiLbcRegionEntry {
  std::int32_t set;
  std::int32_t entityType;
  std::int32_t entityId;
  std::int32_t subId;
  std::int32_t word5;  // an FE region's node position; 0 for an application-region entity
};

// The next token of `text` up to the first "|" (the "|" removed with it);
// without a "|" the whole text is the token and `text` is left unchanged.
// token holds at least strlen(text) + 1 characters.
void findSubStr(char* text, char* token);

// The contact parameters of general field fieldId: *count parameters, the
// records and the value text of parameter 79 (empty when absent). 0, -1 for
// a text without its parentheses, or the failing read's status.
int DbiGetContactData(int fieldId, int* count, DbiContactParam** records, char** text79);
int DbiGetContactData2(int fieldId, int* count, DbiContactParam** records, char** text79, char** text613,
                       char** text615);
int DbiGetContactData3(int fieldId, int* count, DbiContactParam** records, char** text79, char** text613,
                       char** text615, char** text623);

// rec: general field id, parameter id, then the address of a caller
// variable record. 0; 1 when the field id is not positive, the text has no
// parameters or the parameter is absent; else the contact read's status.
struct DbiGenFieldVarRequest {
  int fieldId;
  int paramId;
  DbiLbcVariable* out;
};
int DbiGetLbcGenFieldVarValue(const DbiGenFieldVarRequest* rec);
// The integer value of parameter paramId of general field fieldId through
// DbiGetLbcGenFieldVarValue: 0 and *integerValue set, else its status.
int DbiReadLbcGenFieldVarInt(int fieldId, int paramId, int* integerValue);
// Installs DbiReadLbcGenFieldVarInt as the general-field variable reader of
// the load/BC marker tables.
void DbiInstallLbcGenFieldVarReader();

// groupNodes, groupElems: the sorted ids of the current group.
int DbiGetLbcVarAndAppData(int lbcId, int nNodes, const int* groupNodes, int nElems, const int* groupElems,
                           int* lbcType, int* nRegions, DbiLbcRegionEntry** regions, int* nVars, DbiLbcVariable** vars,
                           char** text79);
int DbiGetLbcVarAndAppDataNoText(int lbcId, int nNodes, const int* groupNodes, int nElems, const int* groupElems,
                                 int* lbcType, int* nRegions, DbiLbcRegionEntry** regions, int* nVars,
                                 DbiLbcVariable** vars);
int DbiGetLbcVarAndAppData2(int lbcId, int nNodes, const int* groupNodes, int nElems, const int* groupElems,
                            int* lbcType, int* nRegions, DbiLbcRegionEntry** regions, int* nVars, DbiLbcVariable** vars,
                            char** text79, char** text613, char** text615);
int DbiGetLbcVarAndAppData3(int lbcId, int nNodes, const int* groupNodes, int nElems, const int* groupElems,
                            int* lbcType, int* nRegions, DbiLbcRegionEntry** regions, int* nVars, DbiLbcVariable** vars,
                            char** text79, char** text613, char** text615, char** text623);

// Free the module's contact buffers (records and special strings), and
// with them the variable records, region entries and slideline scratch.
int DbiFreeContactData();
int DbiFreeLbcVarAndAppData();
