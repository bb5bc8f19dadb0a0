// Results created from values: computed nodal or element values stored as a
// new result type (created by "Result_Utilities") of an existing result case
// and layer. The id record is (load case id, result case id, primary id,
// secondary id, layer id); on success the primary and secondary ids of the
// new result type are written into ids[2] and ids[3].
//
// Data types: 1 scalar (1 value per set), 2 vector (3), 3 tensor (6); other
// types store nothing. A frame id of 0 stores vectors and tensors in the
// global system (kind 0, frame 0), a positive id in that user frame (kind 3),
// a negative one as kind 1 with frame 0.
#pragma once

#include <map>
#include <vector>

constexpr int RESUTL_STS_NO_LAYER = 4500007;

int ResUtlCreateNodalResult(int ids[5], const char* primary, const char* secondary, int count, const int* nodeIds,
                            const char* frameText, int dataType, const float* values);
int ResUtlCCreateNodalResult(int ids[5], const char* primary, const char* secondary, int count, const int* nodeIds,
                             int frameId, int dataType, const float* values);
// Location letter "c" (one set per element, at its centroid) or "n" (the
// given number of sets per element at its first nodes, in node order);
// other letters give 4500008.
int ResUtlCreateElemResult(int ids[5], const char* primary, const char* secondary, int count, const int* elemIds,
                           const char* frameText, int dataType, const char* location, const int* setsPerElement,
                           const float* values);
int ResUtlCCreateElemResult(int ids[5], const char* primary, const char* secondary, int count, const int* elemIds,
                            int frameId, int valuesPerSet, int dataType, const char* location,
                            const int* setsPerElement, const float* values);
int ResUtlCreateElemResultWorker(int ids[5], const char* primary, const char* secondary, int count, const int* elemIds,
                                 int frameId, int dataType, const char* location, const int* setsPerElement,
                                 const float* values);
// Element positions made during one creation, by element topology: the
// centroid's position, and one position per node of the topology's node
// layout (at most 64).
struct ResUtlElemPositionCache {
  std::map<int, std::vector<int>> centroids;
  std::map<int, std::vector<int>> nodes;
};
// The centroid position of the element's topology: created (or found equal
// in the database) the first time the topology is met, then taken from the
// cache. Statuses of the element and topology queries and of the creation.
int ResUtlElemCentroidPosition(ResUtlElemPositionCache* cache, int elementId, int* position);
// The first `sets` node positions of the element's topology, made for all
// its nodes the first time the topology is met; 4500017 when sets is below 1
// or above the topology's node count.
int ResUtlElemNodePositions(ResUtlElemPositionCache* cache, int elementId, int sets, int* positions);
// Bracket the saving of values: the second writes the buffered result rows.
int ResDbBeginBulkWrite();
int ResDbEndBulkWrite();
// The four parametric values of each node of the layout of (shape, node
// count) into buffer; the layout's status.
int ResUtlCopyNodeLayout(int shape, int nodeCount, float* buffer);
