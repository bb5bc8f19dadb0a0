// A face of the solid modeller (a CAD face blob, form 1010) as an untrimmed
// surface blob of its own: form 1035, still evaluated through the kernel,
// or an exact sphere for a face on a sphere; optionally refitted into an
// ordinary surface.
#pragma once

#include <cstdint>

constexpr int PS_DISASM_NO_OUTPUT = 38000003;
constexpr int PS_DISASM_BUFFER_SHORT = 38000001;
constexpr int PS_DISASM_NOT_CAD_FACE = 38000468;
constexpr int PS_DISASM_REFIT_FAILED = 38002500;
constexpr int PS_DISASM_NO_MEMORY = 1000025;
constexpr int PS_DISASM_CURVE_PROJECTION = 38000450;
// Frame code of the blobs built here (header word 2).
constexpr int32_t PS_DISASM_FRAME_CODE = 52054;

// The untrimmed surface of the face blob in a new block (MEM_ALLOC,
// application 15) that the caller frees: header of form 1035 with the face
// blob's placement, ranges (words 18 to 21) and word 25, closure flags in
// words 22 and 23, the area estimate in word 26, the face's kernel tag in the
// last header word, the next free model tag id after the header and 0 flags;
// a face on a sphere becomes the 28-word sphere of the whole parameter box.
// tolerance 0 or less takes the geometry tolerance (real preference 303,
// else 0.005); the refit (SurfaceRefit, with refit non-zero) works to 0.2
// times it.
// status: 0; 1000025 without an output pointer or memory; the status of the
// model tag entity or the highest model tag id; a kernel status of the
// sphere query; 38002500 when the sphere or the refit fails.
void SgmDisassembleParasolidSurf(const int32_t* face, float tolerance, int refit, int32_t** out, int* status);

// A form-1035 blob whose kernel tag names a face on a sphere (or a sphere
// surface itself) is replaced in place by the sphere blob (28 words, u from
// 0 to 2 pi, v from -pi/2 to pi/2, the blob's placement); other surfaces are
// left alone. 0, the kernel's status, or 38002500.
int SgmPsSphereSurfaceBlob(int32_t* blob);

// SgmDisassembleParasolidSurf with the refit, its result copied into the
// caller's buffer of capacity words: its status, or 38000001 (the buffer
// untouched) when the result is longer than the buffer.
void SgmDisassembleParasolidSurfCopy(const int32_t* face, int capacity, float tolerance, int32_t* buffer, int* status);

// A surface blob holding a form-1035 part anywhere in it is refitted (to
// half the tolerance) into a new block (MEM_ALLOC, application 15) for the
// caller; a blob without one is its own result (*out = surface). 0,
// 38000003 without an output pointer, the walk's status, 38002500 when the
// refit fails, 1000025 without memory.
int SgmPsRefitCadSurface(const int32_t* surface, double tolerance, const int32_t** out);

// A curve on a surface (form 110) whose surface holds a form-1035 part is
// carried over to that surface's refit (SgmPsRefitCadSurface): the curve is
// projected onto the refitted surface between its end points within half
// the tolerance and fitted there as a new curve on the refitted surface
// (header word 2 52054, no placement) in a new block (MEM_ALLOC,
// application 15) for the caller. Another curve is its own result (*out =
// curve); a curve whose surface needs no refit leaves *out null. 0,
// 38000003 without an output pointer or with an embedded surface outside
// the blob, the surface refit's status, 38000450 when the curve cannot be
// evaluated, projected or fitted, 1000025 without memory.
int SgmPsRefitCurveOnCadSurface(const int32_t* curve, double tolerance, const int32_t** out);

// The CAD face written into the database as an ordinary surface: the face's
// untrimmed surface refitted (SgmDisassembleParasolidSurf with the refit)
// and stored as a new surface (write answers into ids 0 to 3); unless
// surfaceOnly, each edge curve of the face stored again (answers in ids 4
// to 7) and, when that gives a new curve, tied to the curve blob's model
// tag (word 22). A write that keeps an equal entity is shown as message
// 1000040 and counts as done; any other failure is shown as the message of
// its status and left in status: 38000468 for a blob that is not form 1010
// or a face the kernel cannot give its surface, else the failing service's.
void SgmDbDisassembleParasolidFace(const int32_t* face, float tolerance, int surfaceOnly, int ids[8], int* status);
