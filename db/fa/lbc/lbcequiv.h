// The LBC side of node equivalencing: the options chosen for the input rows
// of each LBC, the merge of FE-defined fields over the equivalenced node
// pairs that lie in the LBC's regions, and the marks of the pairs that touch
// an LBC region for the node-state merge.
#pragma once

// What DbEquivLbcNodeAttrAndVals does. The equivalence options of the three
// row kinds: 0 and 1 skip a row, 2 and 4 (scalars also 3) merge its fields.
struct DbEquivLbcOptions {
  int quiet = 0;       // 1: no closing per-LBC messages; region nodes limited to the pairs
  int attributes = 0;  // merge the FE-defined fields of the input rows
  int mode = 0;        // 1: mark the pairs touching LBC regions, then merge node states
  int displacementOption = 0;
  int vectorOption = 0;
  int scalarOption = 0;
};

// pairCount pairs (oldNodeIds[i], newNodeIds[i]). 0; 1 for an invalid option
// or an LBC count that changed during the call; 13000210 when memory runs
// out; else the status of a failing database call. Messages go to standard
// output.
int DbEquivLbcNodeAttrAndVals(int pairCount, const int* oldNodeIds, const int* newNodeIds,
                              const DbEquivLbcOptions& options);

// The LBC merge of node equivalencing: DbEquivLbcNodeAttrAndVals over the
// pairs (retained[i], removed[i]) with the attributes flag, the node-state
// pass and the options 1 for the three row kinds.
int DbEquivNodeLbcs(int n, const int* retained, const int* removed);

// Services of the loads and boundary conditions evaluation that node
// equivalencing calls. Absent, no LBC is of displacement type, a node lies in
// an LBC's regions when it is a node entity of them or a node of their
// geometry (associated with it or of an element on it), and the two merges change
// nothing and succeed.
struct DbLbcEquivHooks {
  // Display type of the variables of an LBC type (1: displacement).
  int (*displayType)(int lbcTypeId, int category, int targetElemDim, int* displayType);
  // flags[i] 1 when nodeIds[i] lies in the LBC's application regions, else 0.
  int (*nodesInAppRegion)(int lbcId, int nodeCount, const int* nodeIds, int* flags);
  // Merges the values of an FE-defined field for the pairs; inRegion holds
  // the flags of the old then of the new nodes. 13000095 when the merge
  // cannot be done.
  int (*mergeFieldValues)(int fieldId, int lbcId, int pairCount, const int* oldNodeIds, const int* newNodeIds,
                          const int* inRegion, int option);
  // marks[2i], marks[2i+1]: the old, the new node of pair i lies in an LBC
  // region.
  int (*mergeNodeStates)(int pairCount, const int* oldNodeIds, const int* newNodeIds, const int* marks);
};
// Replaces the non-null entries.
void DbSetLbcEquivHooks(const DbLbcEquivHooks& hooks);
// Puts the absent-layer entries back.
void DbResetLbcEquivHooks();
