// Which geometry entities exist: ids of every entity of a relation, of a
// form, of a form and company of origin, and of the kinds of a group, with
// the import statistics of a group by form.
#pragma once

#include <cstdint>

// An id list: the array holds at least the relation's count.
struct SgmIdList {
  int count;
  int* ids;
};

// Every id of the relation in ascending order; 0.
int SgmDbCollectPointIds(SgmIdList* list);
int SgmDbCollectCurveIds(SgmIdList* list);
int SgmDbCollectSurfaceIds(SgmIdList* list);
int SgmDbCollectIds(SgmIdList* list);  // solids
int SgmDbCollectPlaneIds(SgmIdList* list);
int SgmDbCollectVectorIds(SgmIdList* list);
// The running count of the solid relation; 0.
int SgmDbGetSolidCount(int* count);

// Solids with a positive label in ascending id order.
int SgmDbGetSolidIds(int* ids, int* count);
// Entities of the form's kind (form <= 100 point, 101-121 curve, 1001-1050
// surface, else solid) with that form word and a positive label.
int SgmDbGetTypeEntityNum(int form, int* count);
// Entities of the form's kind with that company and form words, labels not
// looked at.
int SgmDbGetNumEntityTypes(int company, int form, int* count);
// Ids of the entities with that form word and a positive label (10 point, 20
// plane, 30 vector, curves, surfaces, solids); 38000003 for another form
// above 100.
int SgmDbGetEntityByType(int form, int* ids, int* count);

// Kinds of the group routines: 1-4, 174, 175 geometry; 123 node, 124
// element, 161 MPC, 179 connector.
// At most n entities of the kind in the group with their labels (geometry),
// or the n ids sorted ascending (nodes, elements, MPCs, connectors).
int SgmDbGetGroupEntities(int group, int kind, int n, int* ids, int* labels);
int SgmDbGetGroupEntitiesByName(const char* name, int kind, int n, int* ids, int* labels);
int SgmDbCountGroupEntities(int group, int kind, int* count);
int SgmDbCountGroupEntitiesByName(const char* name, int kind, int* count);
// The group's solids with a positive label, ascending.
void SgmDbGetSolIdsInGrp(int group, int* ids, int* count, int* status);

// Counts of the group's curves, surfaces and solids by form, one slot a form.
struct SgmIgesGroupCounts {
  int slot[50];
};
// The slot of a form, -1 for a form without one.
int SgmIgesSlotOfForm(int form);
int SgmDbCountIgesInGroup(int group, SgmIgesGroupCounts* counts);
// Ids of the group's curves (forms 101-121), surfaces (1001-1050) or planes
// (20) of the form with a positive label; count 0 for other forms.
int SgmDbGetIgesInGroup(int group, int form, int* ids, int* count);
