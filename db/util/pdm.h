// Persistent in-memory database as seen by the session: roll-in at open,
// roll-out at commit, reload at undo, release at close.
//
// Saved form: one PersistentMemory record per page (key = page id) naming
// the cache page of its content, and a root record (key -1) whose cache page
// holds, as little-endian 32-bit words: page count N, transaction counter,
// N page-table entries of 7 words (mapped flag, size, used, stored, dirty,
// link, cache page), the two heap descriptors (868 bytes each) and the 43
// relation descriptors (3508 bytes each). Compare-function fields are saved
// as 0 and bound again from the key types on load.
#pragma once

#include <cstdint>

class bTree;

// Size of the root record for a page table of `pageCount` entries.
constexpr int64_t pdmRootBytes(int64_t pageCount) { return 152588 + 28 * pageCount; }

// Roll-in at open; 0 or a status.
int pdmOpen();
// Roll-out of the changed pages and the root record.
void dbCommit();
// Gives a database without saved in-memory data an empty in-memory database;
// 0 or 13000211.
int dbMemoryDbInit();
// Maps the highest page with a size and used bytes for writing; 0 or the
// mapping's status.
int dbMapLastUsedPage();
// Release at close, in this order; both return 0.
int pdmCloseSave();
int pdmClose();

// After the roll-out of a commit: unlock the pages held in memory and let
// every page be read again from the cache; 0 or the engine's result.
int pdmReleasePages();
// Before the engine rollback of an undo: unlock the pages and mark the dirty
// cache pages written; 0 or the engine's result.
int pdmUndoPrepare();
// After the engine rollback of an undo: reload the root record; 0,
// 13000211 or 13000212.
int pdmUndoReload();

// Copies the page count to the page count at transaction start.
void pdmMarkTransactionStart();
int32_t pdmPageCountAtTransactionStart();
// Empties the entity heap's fill region.
void pdmClearFillRegion();
// Cache page of the root record, -1 before the first roll-out or roll-in.
int pdmRootPage();

// CAD model purge flag of the delete cascades (set by default).
void dbSetCadModelPurgeFlag();
int dbCadModelPurgeFlag();
// Id of the CAD model whose name starts with `name` (24 bytes); 0 found,
// 13000213 when none, or the walk's status.
int pdmFindCadModelByName(const char* name, int* id);

// Load/sub-case name trees: kept in memory only. byCase is keyed by (load
// case id, 32-character title, sub case id), byName by (title, load case id,
// sub case id); both hold a 32-bit integer.
constexpr int32_t PDM_NAME_TITLE_BYTES = 32;
constexpr int32_t PDM_NAME_KEY_BYTES = 40;
struct LoadSubcaseNameTrees {
  bTree* byCase;
  bTree* byName;
  int loaded;
};
LoadSubcaseNameTrees& pdmLoadSubcaseNameTrees();
// Creates both trees (when not loaded) and sets the loaded flag; 0 or 13000211.
int pdmLoadSubcaseNameTreesCreate();
// Forget them at open (releasing any left over) and release them (undo, close).
void pdmNameTreesNotLoaded();
void LoadSubcaseNameRelease();
