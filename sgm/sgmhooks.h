// The geometry services' part of the database session.
#pragma once

// Registers with the session: the modeller's start at open, roll-back mark
// at commit, roll-back at undo, incongruent-geometry reset and stop at close,
// the CAD geometry update at open; hands the CAD-tag removal, hard-geometry
// query, blob walk, topology references and face orientation check to the
// database layers, and the surface form evaluators below to the dispatcher.
void SgmRegisterDbSessionHooks();
// The database-layer part of that: CAD-tag removal, hard-geometry query,
// blob walk, topology references, face orientation check and the distance
// of a point from a surface.
void SgmRegisterGeomServiceHooks();

// Hands the surface dispatcher the evaluators of modeller faces and
// composite trim surfaces.
void SgmRegisterSurfaceFormHooks();
