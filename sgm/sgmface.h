// Edge uses of a face as its topology record lists them.
#pragma once

#include <cstdint>

// One face's edge uses: count entries of edge (curve) id, loop id and
// orientation, in stored order.
struct SgmFaceEdgeUses {
  int faceId;
  int count;  // room of the arrays
  int* edgeIds;
  int* loopIds;
  int* orientations;
};

// Number of edge uses of a face; the status of the surface lookup.
int SgmDbGetNumEdgesFace(int faceId, int* count);
// The same for the face whose id is the first word after the surface
// blob's header.
int SgmBlobGetNumEdgesFace(const int32_t* blob, int* count);
// Fills at most query->count edge uses; the status of the surface lookup.
int SgmDbGetFaceEdgeUses(SgmFaceEdgeUses* query);
