// Resolution of a group's marker table entity by entity on the FEM data
// stored for its loads/BCs: at every FEM entity only the loads/BCs of the
// winning precedence are drawn, their markers made from the stored data and
// merged at once, so that the working storage follows the busiest entity.
#pragma once

#include <vector>

#include "db/fa/lbc/lbcrecords.h"
#include "loadsbcs/graphics/LbcDisplayRecords.h"
#include "loadsbcs/graphics/LbcResolveMarkers.h"

class LbcDisplayObject;
class MarkerPagedArray;

// Largest sizes the working storage reached in one call.
struct LbeResolveStats {
  int entities = 0;        // entities with records of cached loads/BCs
  int slotCapacity = 0;    // resolved set
  int itemCapacity = 0;    // entity items
  int markerCapacity = 0;  // working markers of one load/BC
  int outputCapacity = 0;  // marker-entity records of one entity
};

// Node count of the entity of a FEM region record: the element topology's
// for elements, faces and edges, 1 for other entities. 0 or -1 (reported).
int LbeEntityNodeCount(const DbLbcFemRegionRecord* record, int* count);
// Topology, node count, sub-entity code (1018 for edges of a load/BC whose
// normal-direction check is set) and the evaluation locations with their
// normals of the record's entity, for the object's category and first
// frame; normals reversed for type 500 under analysis code 20 with the
// check set. 0 or -1 (reported).
int LbeEntitySetup(const DbLbcFemRegionRecord* record, LbeEntitySetupRecord* setup, const LbcDisplayObject* object);
// Working markers of one load/BC at one entity from the FEM data of the
// given FEM regions: the stored values of every evaluated row's variable
// per region (the j-th region at location j), then the row loop at the
// entity. values is the kept value buffer. 0 or a status.
int LBE_LbcCreateFemMTable(const LbcDisplayObject* object, const LbeEntitySetupRecord* entity, const int* femRegionIds,
                           int regionCount, std::vector<float>& values, int* markerCount, int* capacity,
                           MarkerRecord** markers);
// Appends k records at start + storedSoFar, growing the array (and, for
// load-case type 2, the factor fields) to 1.5 x the need, 64 at least;
// without records only sizes them to *capacity. False when the array
// refuses.
bool LbeAppendMarkers(int* capacity, int k, int start, int storedSoFar, int loadCaseType, MarkerPagedArray& array,
                      const MarkerEntityRecord* records, const int* recordFields, std::vector<int>* factorFields);
// Destroys the hash when present and creates a new one of 64 buckets. 0 or
// -1 (reported).
int LbeResetMergeHash(HashUnique** hash);

// The path for a group whose loads/BCs all have stored FEM data (their
// display objects in the display cache). Modes 3 and 4 append the records
// to the paged array from start; modes 1 and 2 add them to the "LBC
// Vectors" table *tableId (created when 0). *stored: records kept. 0 or -1.
int LBE_LbcResolveMTable(const LbcGroupResolveInput& input, int start, int* stored, int* tableId,
                         std::vector<int>* factorFields, MarkerPagedArray& array, LbeResolveStats* stats = nullptr);
