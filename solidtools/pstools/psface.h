// Face queries of the solid-modelling kernel with one error discipline: a
// failing kernel call's status is returned after the kernel's last error was
// cleared; the older interface's failure codes are passed through. The loops
// of a face come outer loop first; parameter boxes of faces on spheres are
// clamped to the poles (PsFaceGetUvBox, pskernel.h).
#pragma once

#include <vector>

// The face's loops (an array the caller releases with PK_MEMORY_free), the
// first outer loop swapped to the front; 0 or the kernel's status.
int PsFaceAskLoopsOuterFirst(int face, int* n, int** loops);
// By-reference entry: the face read through its reference; the target's
// result.
int PsFaceAskLoopsOuterFirstF(const int* face, int* n, int** loops);
// The oriented surface; with `reversed` given, it is set to 1 when the face's
// normal opposes its surface (left alone otherwise).
int PsFaceAskOrientedSurfFlag(int face, int* surf, int* orientation, int* reversed);
int PsFaceAskOrientedSurf(int face, int* surf, int* orientation);
int PsFaceAskShells(int face, int shells[2]);
int PsFaceAskEdges(int face, int* n, int** edges);
// The number of vertices of the face.
int PsFaceAskVertices(int face, int* n);

// One record a vertex: x, y, z and the face parameters u, v of the vertex.
struct PsFaceVertexRecord {
  double x, y, z, u, v;
};
// The vertices of the face with their face parameters; the status of the
// vertex query. A vertex whose point or face parameters cannot be found keeps
// zeros there.
int PsFaceVertexParams(int face, std::vector<PsFaceVertexRecord>* records);

// Whether the face's surface closes on itself across its parameter box in u
// and in v: the box's ends, at the middle of the other parameter, lie within
// the tolerance (divided by the model's scale preference when that is not 1),
// or, for a tolerance of 0 or less, coincide for the kernel. 1 for face 0,
// -1 when an end cannot be evaluated, else the box's or coincidence status.
int PsFaceClosedUV(int face, double tolerance, int* closedU, int* closedV);

// The amount (volume, area or length) of an entity: -1 when the kernel has
// none; the kernel's failure code.
int PsEntityMassAmount(int entity, double* amount);
int PsEntityLength(int entity, double* length);
// The box (x, y, z low, then high) of an entity; the kernel's failure code.
int PsEntityBox(int entity, double box[6]);
// The face's surface, sense, class, ranges, periodic flags and loop count
// (OUTSFA); its failure code.
int PsFaceOutputSurface(int face, int* surf, int* sense, int* surfClass, double uRange[2], double vRange[2],
                        int* uPeriodic, int* vPeriodic, int* nLoops);

// The assembly cache: every sub-assembly of an assembly tree when it is
// found, and every assembly without sub-assemblies once more; bodies never.
// 0, a kernel status, or -1 when the cache cannot grow.
int PsCacheTagList(int tag);
const std::vector<int>& PsCachedTags();
void PsCacheTagListFree();

// The value printed with eight significant digits and read back.
double PsRoundFloat(float value);
