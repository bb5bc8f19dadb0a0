// A FEM field evaluated at points over the elements of a group, with the
// element data, the point weights and the nodal values held in blocks of
// the word-indexed memory pool.
#pragma once

struct FldElemData;

constexpr int FLD_STS_GROUP_TOPOLOGY = 30001414;

// Points of three values each (dimension 3, else 30001423); a group with
// elements (else 30001435); kind 1 scalar or 3 vector (else 30001413).
// option, frame and nvar as for the located evaluation; results get kind
// values per point. 30001416 when a pool block cannot be had, 30001414
// when the elements' topology cannot be read, 8107002 when interrupted.
int FLD_EVAL_GROUP_ELEMS(const int* groupId, const int* fieldId, const int* points, const int* dimension,
                         const int* kind, const float* xyz, const int* option, const int* frame, const int* nvar,
                         float* results);

// Reads the ids and topology of the group's count elements, slots node slots
// each, into the caller's arrays and gives them to elems. 0, the status of
// the id read, badTopology when the topology cannot be read or an element
// has more nodes than slots, or 8107002 when interrupted.
int FldReadGroupElems(int groupId, int count, int slots, int* ids, int* shapes, int* nodeCounts, int* nodeIds,
                      int badTopology, FldElemData* elems);
