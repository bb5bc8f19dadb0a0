// The geometry services' part of the database session.
#pragma once

// Registers with the session: the modeller's start at open, roll-back mark
// at commit, roll-back at undo, incongruent-geometry reset and stop at close,
// the CAD geometry update at open; the modeller-face evaluator to the
// surface dispatcher;
// hands the CAD-tag removal, hard-geometry query, blob walk, topology
// references and face orientation check to the database layers.
void SgmRegisterDbSessionHooks();
