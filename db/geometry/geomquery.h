// Small queries of curve and surface records for scripts and the geometry
// code: origin and form of the stored geometry, running counts, the
// surface's mesh flag bit and the surfaces at a point.
#pragma once

// Company of origin (blob word 2) and form (blob word 0) of the stored
// geometry; 0 or the record read's status (outputs then unchanged).
int DbGetCurveCooAndType(int curveId, int* company, int* form);
int DbGetSurfaceCooAndType(int surfaceId, int* company, int* form);
// The running count of curves (surfaces) the relation keeps; 0.
int DbCountCurve(int* count);
int DbCountSurface(int* count);
int DbCountPoint(int* count);
int DbCountSolid(int* count);
int DbCountPlane(int* count);
int DbCountVector(int* count);
// Bit 2 of the surface record's flags; 0 when the record cannot be read.
int DbSurfaceFlagBit(int surfaceId);
// Distinct surfaces bounded by the curves of the point, in the order first
// met: *n holds the room and receives the count; 13000093 when they do not fit.
int DbGetPointSurfaceIds(int pointId, int* n, int* ids);
int DbGetPointCooAndType(int pointId, int* company, int* form);
int DbGetSolidCooAndType(int solidId, int* company, int* form);
int DbGetPlaneCooAndType(int planeId, int* company, int* form);
int DbGetVectorCooAndType(int vectorId, int* company, int* form);
