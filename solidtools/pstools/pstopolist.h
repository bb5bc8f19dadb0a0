// Blocks of the geometry readers, the point writer that reuses a point
// already standing within a tolerance, and the readers of points and labels
// from an evaluated pick list, one sublist after the other.
#pragma once

#include <cstdint>

#include "db/util/btree/bTreePageStore.h"

// Zero-filled blocks of 40, 68, 68 and 56 bytes (application 7): null with
// status 1000025 when memory is exhausted. Freed with AsmDbFreeMemory.
void* AsmDbAllocBlock40(int* status);
void* AsmDbAllocBlock68(int* status);
void* AsmDbAllocBlock68B(int* status);
void* AsmDbAllocBlock56(int* status);

// Point ids with a meaning of their own on input to AsmDbWriteGrid: both
// become 0; -53 asks for 1000040 when a stored point is reused in replace
// mode, -511 for id -1 and 1000040 when the point found is hidden.
constexpr int ASM_GRID_ID_REPORT_REUSE = -53;
constexpr int ASM_GRID_ID_NO_HIDDEN = -511;
constexpr int ASM_GRID_KIND_COINCIDENT = 2;

// Stores the point (placed by the global transformation unless replacing)
// as a point with the id (0: the next free one), unless a point stands
// within the tolerance: a stored point (label 0 or more) is reused (in
// replace mode, or when the duplicate check keeps it: status 1000040) or
// duplicated when the check asks for it; a hidden point (negative label)
// is given the id and reused. An existing point of the id is replaced when
// the existence check allows it (1000064, nothing written, when not). The
// point written or reused joins the current group. id and key give the
// point; kind is 2 when a coincident point was found. status 0, 1000040, or
// the failing status (reported).
void AsmDbWriteGrid(const float xyz[3], float tolerance, int replace, int* id, int* acceptAll, int* refuseAll,
                    int* duplicateAll, int* refuseDuplicateAll, int word2, int* kind, RecordKey* key, int* status);

// Pick-list readers (every argument by reference, the caller's name with
// its length), in the list processor's attribute codes. The label of the
// current sublist, its Value (attribute 29: the list evaluated as tokens, so
// that the text 25 gives 25; a negative one reported with message 1000232
// and taken as 0), then the list moves on; the end of the list sets done.
// With done set the label is 0.
void ASM_U_LP_GET_ENTITY_LABEL(const int* handle, const char* caller, int callerLength, int* done, const int* show,
                               int* label, int* status);
// The coordinates of the next point or node sublist of the list evaluated
// for geometry definitions (mode 6): its GeometryDefinition (attribute 3,
// three reals; a node becomes a point that carries it). Sublists of other
// classes are reported (message 1000054, "Point") and passed over. The
// first call evaluates the pick string into the handle. A point sublist
// without coordinates (status 14000013) but with an Id or Label is reported
// with message 1000001 and that number and gives status -1; another failure
// of the read is reported and returned. The end of the list sets done with
// status 0.
void ASM_U_LP_GET_POINTS(const char* caller, int callerLength, const char* pick, int pickLength, int* first,
                         const int* show, int* done, int* handle, float point[3], int* status);
// After one created entity: the list moves on unless done is set or the
// creation failed (neither 0 nor 1000040, which sets done and keeps the
// status); the end of the list sets done with status 0.
void ASM_U_LP_END_GEOMETRY_CREATION(int* status, const int* handle, const char* caller, int callerLength,
                                    const int* show, int* done);
