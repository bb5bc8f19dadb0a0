// Per-table readers of the merge database: counts, smallest and largest ids
// and labels, walks and fetches by id, label or name of its coordinate
// frames and groups (schema tables, looked up in the merge database while
// the open database stays current) and of its in-memory relations (points,
// curves, surfaces, solids, planes, vectors, nodes, elements, MPCs); group
// members and MPC compounds. Rows carry the merge database's own ids. Walks
// and static records are module state: one walk of each table at a time, and
// a fetch overwrites the table's static record.
#pragma once

#include <cstdint>

#include "db/merge/dbmergeindex.h"

constexpr int PDM_MERGE_STS_NO_FRAME = 13000056;
constexpr int PDM_MERGE_STS_NO_GROUP = 13000008;
constexpr int PDM_MERGE_STS_NO_MEMORY = 13000210;

// ---- coordinate frames (walked in label order) ----------------------------------------
struct pdmMergeCoordFrameRecord {
  int32_t id;
  int32_t label;
  int32_t type;
  int16_t posted;
  double transform[16];
  int32_t refFrameId;        // 0 without a reference frame
  double refTransform[16];   // written only for a frame with a reference frame
  int32_t definingNodes[3];  // 0 where a slot is empty
};
int pdmMergeCountCoordFrames();
int pdmMergeMinCoordFrameId();
int pdmMergeMaxCoordFrameId();
int pdmMergeMinCoordFrameLabel();
int pdmMergeMaxCoordFrameLabel();
int pdmMergeFirstCoordFrame();
pdmMergeCoordFrameRecord* pdmMergeNextCoordFrame();
// 0, 13000056 (the record's label is -1) or 13000213 for an engine failure.
int pdmMergeGetCoordFrame(int id, pdmMergeCoordFrameRecord** record);
int pdmMergeGetCoordFrameByLabel(int label, pdmMergeCoordFrameRecord** record);

// ---- groups (walked in id order) -----------------------------------------------------------
struct pdmMergeGroupRecord {
  int32_t id;
  char name[32];  // no terminating NUL for a name of 32 characters or more
  float matrix[16];
  int32_t displayPropertyId;
  int32_t visibility;
  int32_t reserved1;
  int32_t iconicRepresentation;
  int32_t reserved2[2];
  int32_t crntScalar;
  int32_t crntResultVector;
  int32_t zero;
  int32_t crntNodeDeform;
  int32_t color;
  int32_t style;
  int32_t precision;
  int32_t vectorResultFlag;
  int32_t vectorLoadFlag;
  int32_t deformFlag;
  int32_t groupLabelFlag;
};
int pdmMergeCountGroups();
int pdmMergeMinGroupId();
int pdmMergeMaxGroupId();
int pdmMergeFirstGroup();
pdmMergeGroupRecord* pdmMergeNextGroup();
// The next group's name (at most 32 characters); 0, or 1 at the end.
int pdmMergeNextGroupName(char name[32]);
// 0, 13000008 (the record's id is -1) or 13000213 for an engine failure.
int pdmMergeGetGroup(int id, pdmMergeGroupRecord** record);
int pdmMergeGetGroupByName(const char* name, pdmMergeGroupRecord** record);

// ---- in-memory relations ----------------------------------------------------------------------
// Count: row count. Min/Max: smallest or largest id or label above 0, 0
// when there is none. First: starts the walk (labelled kinds in label order
// from label 0, the others in id order from id 0). Next: the stored record,
// null at the end. Get: 0, 13000213 or an addressing status.
#define PDM_MERGE_DECLARE_TABLE(X, Xs) \
  int pdmMergeCount##Xs();             \
  int pdmMergeMin##X##Id();            \
  int pdmMergeMax##X##Id();            \
  int pdmMergeFirst##X();              \
  const void* pdmMergeNext##X();       \
  int pdmMergeGet##X(int id, const void** record);
#define PDM_MERGE_DECLARE_LABELS(X) \
  int pdmMergeMin##X##Label();      \
  int pdmMergeMax##X##Label();      \
  int pdmMergeGet##X##ByLabel(int label, const void** record);
PDM_MERGE_DECLARE_TABLE(Point, Points)
PDM_MERGE_DECLARE_TABLE(Curve, Curves)
PDM_MERGE_DECLARE_TABLE(Surface, Surfaces)
PDM_MERGE_DECLARE_TABLE(Solid, Solids)
PDM_MERGE_DECLARE_TABLE(Plane, Planes)
PDM_MERGE_DECLARE_TABLE(Vector, Vectors)
PDM_MERGE_DECLARE_TABLE(Node, Nodes)
PDM_MERGE_DECLARE_TABLE(Element, Elements)
PDM_MERGE_DECLARE_LABELS(Point)
PDM_MERGE_DECLARE_LABELS(Curve)
PDM_MERGE_DECLARE_LABELS(Surface)
PDM_MERGE_DECLARE_LABELS(Solid)
PDM_MERGE_DECLARE_LABELS(Plane)
PDM_MERGE_DECLARE_LABELS(Vector)
#undef PDM_MERGE_DECLARE_TABLE
#undef PDM_MERGE_DECLARE_LABELS

// ---- MPCs ---------------------------------------------------------------------------------------
// An MPC with the addresses of its stored term, node-entry and sub-MPC
// records (arrays null when empty); allocated under application 7 and
// released with pdmMergeFreeMpc.
struct pdmMergeMpcRecord {
  const void* mpc;
  int32_t termCount;
  int32_t reserved;
  int32_t nodeCount;
  int32_t subMpcCount;
  const void** terms;
  const void** nodes;
  const void** subMpcs;
};
int pdmMergeCountMpcs();
int pdmMergeMinMpcId();
int pdmMergeMaxMpcId();
int pdmMergeFirstMpc();
// The next MPC's record (the caller releases it); null at the end or when it
// cannot be built.
pdmMergeMpcRecord* pdmMergeNextMpc();
// 0, 13000213 when absent, 13000210 when memory runs out.
int pdmMergeGetMpc(int id, pdmMergeMpcRecord** record);
void pdmMergeFreeMpc(pdmMergeMpcRecord* record);
// Records of one MPC in key order: first gives the scan's status, next the
// record (null at the end).
int pdmMergeFirstMpcTerm(int mpcId);
const void* pdmMergeNextMpcTerm();
int pdmMergeFirstMpcNode(int mpcId);
const void* pdmMergeNextMpcNode();
int pdmMergeFirstSubMpc(int mpcId);
const void* pdmMergeNextSubMpc();
int pdmMergeCountMpcTerms(int mpcId);
int pdmMergeCountMpcNodes(int mpcId);
int pdmMergeCountSubMpcs(int mpcId);

// ---- group members ---------------------------------------------------------------------------
struct pdmMergeGroupMember {
  int32_t type;  // 1 point, 2 curve, 3 surface, 4 solid, 174 plane, 175 vector, 123 node, 124 element, 161 MPC
  int32_t id;
  int32_t flag;  // the membership's flag for geometry, 1 for nodes, elements and MPCs
};
// 0; members of every kind, hidden ones included.
int pdmMergeCountGroupMembers(int groupId, int* count);
// 0; one entry per member (room for the count must be given): points,
// curves, surfaces, solids, planes, vectors, nodes, elements, MPCs, each in id
// order.
int pdmMergeGetGroupMembers(int groupId, pdmMergeGroupMember* members);
// Geometry members of a group in id order; the kind's not-found status
// (13000032, 13000097, 13000122, 13000098, 13000220, 13000107) at the end.
int pdmMergeFirstPointInGroup(int groupId, int* id, int* flag);
int pdmMergeNextPointInGroup(int* id, int* flag);
int pdmMergeFirstCurveInGroup(int groupId, int* id, int* flag);
int pdmMergeNextCurveInGroup(int* id, int* flag);
int pdmMergeFirstSurfaceInGroup(int groupId, int* id, int* flag);
int pdmMergeNextSurfaceInGroup(int* id, int* flag);
int pdmMergeFirstSolidInGroup(int groupId, int* id, int* flag);
int pdmMergeNextSolidInGroup(int* id, int* flag);
int pdmMergeFirstPlaneInGroup(int groupId, int* id, int* flag);
int pdmMergeNextPlaneInGroup(int* id, int* flag);
int pdmMergeFirstVectorInGroup(int groupId, int* id, int* flag);
int pdmMergeNextVectorInGroup(int* id, int* flag);
// Nodes and elements of a group, visible and hidden merged in id order, with
// the walk's state in the caller's descriptor; MPCs with a module walk.
// 13000213 at the end.
int pdmMergeFirstNodeInGroup(PdmMergeFetchDescriptor* walk, int groupId);
int pdmMergeNextNodeInGroup(PdmMergeFetchDescriptor* walk, int* id);
int pdmMergeFirstElemInGroup(PdmMergeFetchDescriptor* walk, int groupId);
int pdmMergeNextElemInGroup(PdmMergeFetchDescriptor* walk, int* id);
int pdmMergeFirstMpcInGroup(int groupId);
int pdmMergeNextMpcInGroup(int* id);
int pdmMergeCountNodesInGroup(int groupId, int* count);
int pdmMergeCountElemsInGroup(int groupId, int* count);
int pdmMergeCountMpcsInGroup(int groupId, int* count);

// ---- mesh records and hard geometry ----------------------------------------------------------
// Mesh seed of a curve: kind 5 with hard mesh (flag bit 0x10), kind 0 without
// a mesh record (numbers 0, ratio 1), else the record's kind 1 to 4 with its
// two numbers and ratio (kind 4: the address of its table instead of a
// ratio); count word and seed flag from the curve record. 0, 13000219 for
// another kind, or a reading status.
int pdmMergeGetCurveMesh(int curveId, int* numberA, int* numberB, int* kind, const void** table, float* ratio,
                         int* countWord, int* flag);
// Mesh record of a surface: 0, 13000213 without one, or a reading status.
int pdmMergeGetSurfaceMesh(int surfaceId, int* kind, int* valueC, int* valueB, int* flagsWord, float* size,
                           int* countWord);
// First mesh record of an entity; 0 or 13000213.
int pdmMergeFindMeshRecord(int type, int id, int* meshRecordId);
int pdmMergeGetMeshRecord(int meshRecordId, const void** record);
// Hard-geometry pairs of an entity: the two words naming the hard geometry
// and its 16 bytes of data; 0 or 13000213 at the end.
int pdmMergeFirstHardGeom(int type, int id, int* word1, int* word2, void* data);
int pdmMergeNextHardGeom(int* word1, int* word2, void* data);
