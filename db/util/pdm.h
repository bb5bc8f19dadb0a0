// Persistent in-memory database as seen by the session: roll-in at open,
// roll-out at commit, reload at undo, release at close.
#pragma once

// Roll-in at open; 0 or a status.
int pdmOpen();
// Roll-out of the changed pages and the root record.
void dbCommit();
// Release at close, in this order; both return 0.
int pdmCloseSave();
int pdmClose();

// After the roll-out of a commit: unlock the pages held in memory and let
// every page be read again from the cache; 0 or the engine's result.
int pdmReleasePages();
// Before the engine rollback of an undo: empty the record-address cache,
// unlock the pages and mark the dirty cache pages written; 0 or the
// engine's result.
int pdmUndoPrepare();
// After the engine rollback of an undo: reload the root record; 0,
// 13000211 or 13000212.
int pdmUndoReload();

// Copies the page count to the page count at transaction start.
void pdmMarkTransactionStart();
// Empties the entity heap's fill region.
void pdmClearFillRegion();
// Load/sub-case name trees: forget them (open) and release them (undo).
void pdmNameTreesNotLoaded();
void LoadSubcaseNameRelease();
// CAD model purge flag of the delete cascades.
void dbSetCadModelPurgeFlag();
// Id of the CAD model whose name starts with `name` (24 bytes); 0 found,
// 13000213 when none, or the walk's status.
int pdmFindCadModelByName(const char* name, int* id);
