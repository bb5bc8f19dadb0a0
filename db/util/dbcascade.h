// Delete cascades of the in-memory relations: the after-delete triggers of
// points, curves, surfaces, solids, CAD models, CAD model tags and mesh
// controls, the CAD model purge switch and the built-in cascades.
#pragma once

// Triggers (record address mapped for reading); 0 or a status that stops
// the calling relation operation.
int dbPointDeleteCascade(void* record);
int dbCurveDeleteCascade(void* record);
int dbSurfaceDeleteCascade(void* record);
int dbSolidDeleteCascade(void* record);
int dbCadModelDeleteCascade(void* record);
int dbCadModelTagDeleteCascade(void* record);
int dbMeshControlDeleteCascade(void* record);

// CAD model purge: while enabled, removing the last geometry entity deletes
// every CAD model. The session enables it at open, at every unit of work
// and after an undo.
void dbEnableCadModelPurge();
void dbDisableCadModelPurge();
// 1 while the purge is enabled.
int dbCadModelPurgeActive();

// Runs the clean-up of unassociated geometry; a non-zero status is printed
// to standard output and returned.
int DbBuiltinCascades();
