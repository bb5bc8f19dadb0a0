// Planes and vectors (which have no topology), the global geometry
// tolerance, and small queries of the geometry services.
#pragma once

#include <cstdint>

constexpr int SGM_MSG_TOLERANCE_DERIVED = 38000083;
constexpr int SGM_MSG_TOLERANCE_GIVEN = 38000084;
constexpr int SGM_ASK_TOLERANCE_DERIVED = 38000081;
constexpr int SGM_ASK_TOLERANCE_GIVEN = 38000082;

// Writes a plane (point and normal) or a vector (base point and direction)
// with the label (> 0 wanted, 0 the next free one), or keeps an equal
// stored one (point within the geometry tolerance, direction within 2e-6):
// status 1000040 with its label and id. 1000064 when the label check
// refuses. No global transformation is applied.
void SgmDbWritePlane(const float point[3], const float normal[3], int* label, int* acceptAll, int* refuseAll,
                     int company, int* id, int* status);
void SgmDbWriteVector(const float point[3], const float direction[3], int* label, int* acceptAll, int* refuseAll,
                      int company, int* id, int* status);
// Bit 1 the label, bit 2 the data block (as many words as the stored one).
int SgmDbModifyPlane(int mode, int id, int label, const int32_t* data);
int SgmDbModifyVector(int mode, int id, int label, const int32_t* data);
// Point and normal of a plane, base and direction of a vector (six reals).
int BsBDbGetPlane(int id, float values[6]);
int SgmDbGetVector(int id, float values[6]);

// Changes the geometry tolerance (database preference 303): bit 1 the given
// tolerance, bit 2 the model size / 2000, both the larger. With ask set the
// user confirms unless a batch answer stands. The new tolerance (or the
// current one when nothing changed) goes to newTolerance. -1 for a mode
// with neither bit; 0 or the preference's status.
int SgmDbModifyGlobalTolerance(int mode, float tolerance, float modelSize, int ask, int* acceptAll, int* refuseAll,
                               float* newTolerance);
int SgmDbModifyGlobalToleranceD(int mode, double tolerance, double modelSize, int ask, int* acceptAll, int* refuseAll,
                                double* newTolerance);

// Name of the first CAD model (512 characters), emptied when there is none.
int SgmDbGetCadBodyName(char* name);
// Shortest curve length of the geometry tracking while it is active, else 0.
int SgmDbGetTrackedShortestLength(float* length);
// 1 for the open solid form 2011.
int SgmIsOpenSolidForm(int form);
// flag 1 for a solid of form 2011, else 0; 1 and the flag untouched when
// the solid cannot be read.
int SgmDbIsSolidOpen(int solidId, int* flag);
