// Facets of a CAD face collected into the caller's arrays: a triangle entry
// is six integers (three side flags, then the 1-based numbers of its three
// vertices), a vertex entry six single-precision reals (position, then the
// normal, of unit length unless shorter than 1e-6). The arrays come from the
// tracked allocator (application 4) and grow by 500 triangles at a time.
#pragma once

#include <cstdint>

// The facet-collection callbacks of the frustrum's graphical-output slots.
// Open: the triangle count and both write positions go back to the start.
void SgmPsFacetOpenSegment(int* ifail);
void SgmPsFacetCloseSegment(int* ifail);
// One segment: type 2018 is ignored; otherwise one triangle whose side flags
// are 1 for null tags 3, 4 and 2 (in this order), and whose geometry holds
// three positions then three normals, placed by the blob of the collection.
// Fail code 1 when the placement fails.
void SgmPsFacetSegmentOutput(const int* segmentType, const int* nTags, const int* tags, const int* nGeom,
                             const double* geometry, const int* unused1, const int* unused2, int* ifail);

// Facets the CAD face of the blob within the chord tolerance (and an angle
// derived from it): the triangle count, 3 times it as the vertex count and
// the capacities as grown. 1 when the blob has no kernel tag, -1 when the tag
// is not a face, the enquiry's fail code or the kernel's error.
int SgmPsRenderFaceFacets(int unused, const int32_t* blob, double chordTol, int* vertexCapacity, int* triangleCapacity,
                          int* nVertices, int* nTriangles, float** vertices, int** triangles);
// The angle SgmPsRenderFaceFacets derives from a chord tolerance.
double SgmPsFacetAngle(double chordTol);
