// The finite-element model of an attached solver database as the
// structural-solver client keeps it: the grids of GEOM1 with their frames
// and coordinates, the elements of GEOM2 with their nodes and the element
// positions of their nodes, the keyed-record stream that reads both, and
// the model queries of the results reader.
#pragma once

#include <vector>

struct DraListNode;
struct DraStvDatablock;

struct DraStvGridRecord {
  int id;
  int analysisFrame;
  int referenceFrame;
  double xyz[3];
};

struct DraStvElementRecord {
  int id;
  int kind;
  int nodeCount;
  int nodes[20];
  int positions[20];  // element-position id of each node, 0 for a node id <= 0
};

struct DraStvModelRecord {
  std::vector<DraStvGridRecord> grids;  // ascending id
  bool elementsBuilt = false;
  std::vector<DraStvElementRecord> elements;  // ascending id
  std::vector<int> elementPositions;          // distinct ids, newest first
};

// ---- Keyed-record stream of an input datablock ----
constexpr int DRA_STV_STREAM_WORDS = 50000;
struct DraStvIfpStream {
  DraStvDatablock* datablock = nullptr;
  int keyWords = 0;
  const int* keys = nullptr;  // (key value, record type) pairs
  int hasData = 0;
  int inProgress = 0;
  int consumed = 0;
  int requestSize = 0;
  int remaining = 0;
  int words = 0;
  int damaged = 0;  // a record whose length leaves its header or the batch
  std::vector<int> buffer;
  int readPosition = 0;
};
// Sets up the stream over `keyWords` words of `keys` and reads the first
// batch; 0, or 2 when the buffer cannot be had.
int DraStvIfpStreamStart(DraStvIfpStream* stream, DraStvDatablock* datablock, const int* keys, int keyWords);
// 0 with the next record's data (after its 4-word header) and type;
// 400003 at the end of the records; 4 for a damaged record.
int DraStvIfpStreamNext(DraStvIfpStream* stream, int* dataWords, const int** data, int* recordType);

// ---- Model read of the current database ----
// 0 when GEOM1 and GEOM2 were both found, 1 otherwise.
int DraStvReadModelGeometry();
int DraStvReadGrids(DraStvDatablock* geom1);
// Builds the element table once (result type 0 at the model read); later
// calls associate every element position of the model with the result type.
int DraStvReadElements(int resultType);
int DraStvAssocElemPositions(int resultType);
void DraStvFreeModel();
DraStvModelRecord* DraStvCurrentModel();

// ---- Queries ----
int DraStvModelCounts(int* gridCount, int* elementCount);
int DraStvModelIds(int* gridIds, int* elementIds);
// frame 0, code -1 without a grid table; (frame, 3), (0, 1) for a negative
// analysis frame, (0, 3) for a grid the table does not hold.
void DraStvGridAnalysisFrame(int gridId, int* frame, int* code);
int DraStvFindElement(int elementId, DraStvElementRecord* element);
// 0 when the grid is in the table, else 1.
int DraStvGridExists(int gridId);

// ---- Element kinds of the import ----
// 0 with the kind, or 1 (kind 0) for a record type that is not an element.
int DraStvElementKind(int recordType, int* kind);
// The 20 node word positions of a kind (zeros after the last node).
int DraStvElementNodeWords(int kind, int* words);
// 0 with the coordinate type and natural coordinates of node `node` (from 1)
// of the kind; 1 when the table has no such row.
int DraStvElementNodeLocation(int kind, int node, int* coordType, float* coords);
// The element-position id of the node's location, 0 without a row.
int DraStvElementNodePosition(int kind, int node);
int DraStvCountElementKeys(const int* keys, int keyWords, int* count);

// The whole model as one node group: names of 32 characters, and per group
// the node ids, reference and analysis frames (-3 stored as 0) and x, y, z.
struct DraStvNodeGroup {
  int count = 0;
  std::vector<char> names;  // count x 32
  struct Group {
    int nodeCount = 0;
    std::vector<int> ids, referenceFrames, analysisFrames;
    std::vector<float> xyz;
  };
  std::vector<Group> groups;
};
// 0, or 2 (the group freed) when no memory is left.
int DraStvModelNodeGroup(DraStvNodeGroup* group);
void DraStvFreeNodeGroup(DraStvNodeGroup* group);
void DraStvDumpNodeGroup(const DraStvNodeGroup* group);

// Whole-model element group: per group the accepted elements' ids and
// topology codes, the largest node count and their nodes one after another.
struct DraStvElementGroup {
  int count = 0;
  std::vector<char> names;  // count x 32
  struct Group {
    int elementCount = 0;
    int maxNodes = 0;
    std::vector<int> ids, topologies, nodes;
  };
  std::vector<Group> groups;
};

// One group " Superelement" of the elements whose nodes are grids of the
// model and whose kind and node count give a topology; 0, or 2 with the
// group freed.
int DraStvModelElementGroup(DraStvElementGroup* group);
void DraStvFreeElementGroup(DraStvElementGroup* group);
void DraStvDumpElementGroup(const DraStvElementGroup* group);

void DraStvDumpElement(const DraStvElementRecord* element);
void DraStvDumpElements();
