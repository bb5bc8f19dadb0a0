// Solid-modeller session services of the geometry database layer, as the
// database session uses them.
#pragma once

#include <cstdint>

// Registers the partition-delta callbacks below with the kernel and makes
// the delta table (SgmPsDeltaTable(1)); its result.
int SgmPsRegisterDeltaCallbacks();
// Registers the session's frustrum with the kernel.
void SgmPsRegisterFrustrum();
void SgmPsClearIntervalCache();
// Delta table: mode 1 makes it (1; 0 when it exists or memory fails), mode 2
// releases every delta and forgets the roll-back mark (1; 0 without a table).
int SgmPsDeltaTable(int mode);
// The partition-delta store the kernel writes its mark deltas to, in memory
// for the session: keys are 1-based slots. 565 for a bad key or a record in
// the wrong open or reading state, 901 when memory fails, 1082 for a read
// past the last chunk.
int SgmPsDeltaOpenForWrite(int mark, int* key);
int SgmPsDeltaOpenForRead(int key);
int SgmPsDeltaClose(int key);
int SgmPsDeltaWrite(int key, int nBytes, const char* bytes);
// A null buffer skips the bytes.
int SgmPsDeltaRead(int key, int nBytes, char* buffer);
int SgmPsDeltaDelete(int key);
// Roll-back mark of the modeller: replaced at every commit (a new mark
// commits the temporarily loaded part tags), used by undo (going back to it
// forgets them). The kernel's error codes.
int SgmPsSetRollbackMark();
int SgmPsHasRollbackMark();
int SgmPsRollbackToMark();

// Sets the mark to 0 without deleting it in the kernel.
void SgmPsForgetRollbackMark();

// Error pass-throughs: the argument unchanged. Kernel failures are passed on
// as statuses, not printed.
int SgmPsErrorPassThrough(int code);
int SgmPsFailCodePassThrough(int code);
// Asks the kernel for its last error (clearing it) and returns value.
int SgmPsClearLastError(int value);

// The curve's parameter interval, low then high (the older interface's
// enquiry, or the kernel's interval when an end lies beyond 1e6); the fail
// or error code.
int SgmPsCurveInterval(int curve, double interval[2]);
// Keeps the parameter inside the curve's interval and caches the interval:
// raised to low sets flag 1, lowered to high sets -1, else flag unchanged.
int SgmPsClampToCurveInterval(int curve, double* param, int* flag);
// The cached interval of the curve, when the last clamp was for it: 1.
int SgmPsCachedCurveInterval(int curve, double interval[2]);

// Thin kernel-call wrappers.
// The fin of a curve: 0; -1 with fin 0 on failure or when there is none.
int SgmPsCurveFin(int curve, int* fin);
// The edges of a curve (freed by the caller with the kernel's free call): 0;
// -1 with count 0 and no array on failure or when there are none.
int SgmPsCurveEdges(int curve, int* n, int** edges);
int SgmPsEdgeFaces(int edge, int* n, int** faces);
int SgmPsEdgeFins(int edge, int* n, int** fins);
// Count 0 to 2 and the non-null vertices in order into the caller's array.
int SgmPsEdgeVertices(int edge, int* n, int vertices[2]);
// The curve of an edge; the fail code.
int SgmPsEdgeCurve(int edge, int* curve);
// Whether the entity's curve closes (the enquiry's logical result); the fail code.
int SgmPsEntityGeomFlag(int entity, char* flag);
// The length of an edge, curve or list; the fail code.
int SgmPsEntityLength(int entity, double* length);
// The mass (second result list) of the entity; the fail code.
int SgmPsMassProperty(int entity, double* mass);
// Database open: clears the cached curve interval, registers the file
// frustrum and the partition-delta callbacks, starts the solid-modelling
// kernel (STAMOD with journal 0 and the application text "KORVIN") and sets
// interface parameters 2 to 0 and 6 to 2. The kernel's failure codes are not
// acted upon: 0.
int SgmPsStartModeller();
// Database close: stops the kernel, then finishes the delta bookkeeping;
// the kernel's failure code.
int SgmPsStopModeller();
// 1 while the kernel's older interface is started.
int SgmPsKernelStarted();

// Geometry processing mode of the session: stores mode and returns the mode
// before; -1 (or the mode in force) only returns it.
int SgmSetProcessingMode(int mode);

// Classifies normalised (u, v) of a CAD face blob (its face tag in the last
// header word; u and v exchanged when its orientation word is set) against
// the solid-modeller face: strictly inside the square (1e-10 to
// 0.9999999999) mapped by the blob's ranges (words 18 to 21), at or beyond
// its sides onto the side of the face's parameter box (a blob without
// ranges maps onto the box throughout). code 0 inside, -10 on the
// boundary, -20 outside, 1 otherwise. 0, or 38000003 for a blob that is
// not a CAD face, or the kernel's code (code 1).
int SgmPsFaceClassifyPoint(const int32_t* blob, double u, double v, int* code);
// By-reference entry: u and v read through their references; the target's
// result.
int SgmPsFaceClassifyPointF(const int32_t* blob, const double* u, const double* v, int* code);
