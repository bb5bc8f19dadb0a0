// The solid-modeller tools' part of the database session: part tags,
// transmit files and the CAD link's caches kept in step with open, commit,
// undo and close.
#pragma once

#include "sgm/sgmparttag.h"
#include "sgm/sgmxmt.h"

// Registers with the database session: part tags and the CAD link's caches
// reset at open, the registered transmit files written at commit and close,
// deleted and the caches reset at undo; and fills the evaluators' table of
// solid-modeller derivatives (PsRegisterEvalHooks).
void EdsPsRegisterDbSessionHooks();
