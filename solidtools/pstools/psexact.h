// Exact conversion of a CAD face (form 1010) into a trimmed surface (form
// 1002): the face's untrimmed surface as the parent and its boundary loops,
// taken from the kernel's trimmed-surface output, as cubic Hermite segments
// in the parent's parameter square.
#pragma once

#include <cstdint>
#include <vector>

// Statuses of the boundary extraction.
constexpr int PS_EXACT_NOT_CAD_FACE = 21;
constexpr int PS_EXACT_TRIM_FAILED = 26;
constexpr int PS_EXACT_NO_LOOP = 27;
constexpr int PS_EXACT_NO_EDGE = 28;
constexpr int PS_EXACT_EDGE_REFUSED = 30;
constexpr int PS_EXACT_EDGES_APART = 31;
constexpr int PS_EXACT_LOOP_OPEN = 32;
// The face's surface could not be obtained.
constexpr int PS_EXACT_NO_SURFACE = 2;

// The boundary of a face as the trimmed-surface builder takes it.
struct PsFaceBoundary {
  int nLoops = 0;
  std::vector<int> segmentsPerLoop;
  std::vector<int> edgesPerLoop;
  // Segments of edge j of loop i at j * nLoops + i (0 past a loop's edges).
  std::vector<int> segmentMatrix;
  // Twelve values a segment, loop after loop and edge after edge, u and v
  // normalised to the outer loop's box.
  std::vector<float> segments;
  // The outer loop's box in the surface's own parameters: u min, u max,
  // v min, v max; moved by 2 pi in a periodic direction where it straddles 0
  // while the face's own range lies beyond it.
  double box[4] = {0, 0, 0, 0};
};

// Whether the surface of the blob's kernel tag (a surface, else a face's
// surface) is periodic in u and in v (1 each): 0, 13000022 for a blob that
// is not CAD-linked, or the kernel's status (both flags 0).
int SgmPsFaceSurfPeriodic(const int32_t* blob, int* periodicU, int* periodicV);

// The face's boundary: 0; 21 not form 1010; 26 the trimming loops could not
// be read; 27, 28 a loop or its edges missing; 30 an edge the Hermite
// conversion refuses (rational edges among them); 31 an edge that does not
// start within 0.01 (normalised) of the previous one's end; 32 a loop that
// does not close within 0.05, or an outer box without extent.
int PSFace2TrimSfOtsBoundary(int mode, const int32_t* face, PsFaceBoundary* boundary);

// The trimming summary of a surface blob. Offsets count words from 1.
// Returns 0; 1 (loop count 0, box 0 1 0 1) for a blob that is no surface
// form (1001 to 1050); 2 for a surface without trimming data (loop data
// offset and parent offset 1).
int SgmBlobGetTrimInfo(const int32_t* blob, int* nLoops, int* loopOffset, double box[4], int* parentOffset);

// 1 for a CAD face blob of form 1010, 2 for form 1035, else 0.
int SgmBlobCadFormKind(const int32_t* blob);

// The face converted into a trimmed-surface blob in a new block (MEM_ALLOC,
// application 15) that the caller frees: 0; the boundary's status; 2 when
// the face's surface cannot be obtained or the builder fails. *out is null
// on failure.
int PSFace2TrimSfExact(const int32_t* face, int32_t** out);
// The exact conversion that the face driver tries first: a face bounded by
// one loop of four edges becomes the four-sided surface over its boundary
// (a window of the face's surface, or the surface mapped through the Coons
// patch of the four edges) when that can be built, any other face (and a
// four-sided one whose surface is refused) the trimmed surface above. 0;
// 1 when the boundary cannot be extracted; 2 when the surface cannot be
// obtained or built. *out as above.
int PSFace2TrimSfOtsExact(const int32_t* face, int32_t** out);

// Fills the general-surface image's conversions (sgm/toolkit/sgmfaceimage.h):
// the exact conversion above, the fit conversion (psfit.h) and the refit of
// a trimmed surface (SurfaceRefit without messages).
void PsRegisterFaceImageHooks();
