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
// Bracket the saving of values: the second writes the buffered result rows.
int ResDbBeginBulkWrite();
int ResDbEndBulkWrite();
// The four parametric values of each node of the layout of (shape, node
// count) into buffer; the layout's status.
int ResUtlCopyNodeLayout(int shape, int nodeCount, float* buffer);
