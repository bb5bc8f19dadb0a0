// Material orientation angles, material ids and ply angles of lists of
// elements, taken from the property regions the elements belong to; the
// default analysis ids and the dimension of an element type. By-reference
// convention: every argument by address, arrays passed by their element 1,
// the status as the result.
#pragma once

// Single-precision pi / 180 (bits 0x3C8EFA35).
constexpr float EP_DEGRAD = 0.0174532924f;
constexpr int EP_ORIENTATION_WORD = 20;
constexpr int EP_MSG_AMBIGUOUS_PLY = 29005010;

// ANGLES(i): the material orientation angle (radians, in the element's axes)
// of element ELEMS(i) from word 20 of its region: a real angle in degrees, a
// vector (in its frame's components when it names one, taken at the first
// node), a coordinate frame (its x axis at the element centre) or a field of
// angles or vectors at the element centres. Elements of a region without
// the word get 0. 0 (also for NELEM <= 0, nothing written); -1 when some
// element's angle cannot be formed; a failing read's status (ANGLES then
// unwritten).
int EP_GET_ANGLES_FOR_ELEMS(const int* NELEM, const int* ELEMS, float* ANGLES);
// PAIRS(2, NPAIRS): (element, material) for every material each element's
// region references, grouped by ascending region. -1 when more than MAXPAIRS
// pairs are needed (the pairs of earlier regions stay); the region read's
// status; else the status of the last region's material fetch.
int EP_GET_MIDS_FOR_ELEMS(const int* NELEM, const int* ELEMS, const int* MAXPAIRS, int* NPAIRS, int* PAIRS);
// ANGLES(i): the orientation (radians) of ply or layer PLY of the laminate
// material of element ELEMS(i)'s region, 0 where none. A ply number found as
// a global ply id is taken as one, and warning 29005010 is posted once when
// it is also a layer id.
int EP_GET_PLY_ANGLES_FOR_ELEMS(const int* NELEM, const int* PLY, const int* ELEMS, float* ANGLES);

// Workers of the three above. TABLE holds one row per element (element id,
// region id, then for the angles the angle's bits); WORK as many words.
int EP_GET_ANGLES_FOR_ELEMS_1(const int* NELEM, int* TABLE, int* WORK);
int EP_GET_MIDS_FOR_ELEMS_1(const int* NELEM, int* TABLE, int* WORK, const int* MAXPAIRS, int* NPAIRS, int* PAIRS);
int EP_GET_PLY_ANGLES_FOR_ELEMS_1(const int* NREGN, const int* PLY, const int* REGIONS, float* RANGLES);

// Analysis type id and analysis code id of the database's default analysis
// code; the first failing status.
int EpGetDefaultAnalysisIds(int* TYPEID, int* CODEID);
// DIM: dimension of the first topology possible for the element type under
// the analysis type and code; 3 when the topology list cannot be read or is
// empty.
int EpGetElemTypeDimension(const int* ELEMTYPE, const int* ANALTYPE, const int* ANALCODE, int* DIM);
