// The part tags the solid-modeller session holds, in step with the
// database's transactions: parts received since the last commit are
// temporarily loaded until the next commit makes them committed, and an undo
// forgets them as the kernel's roll-back forgets the parts themselves.
#pragma once

#include <cstdint>

// Empties all three lists (database open).
void EdsPsPartTagReset();
// Empties the committed list and leaves the temporary lists.
void EdsPsPartTagFreeCommitted();
// Appends to the temporarily loaded (deleted) list; 0.
int EdsPsPartTagAddLoaded(int32_t tag);
int EdsPsPartTagAddDeleted(int32_t tag);
// Releases the temporarily loaded (deleted) list; 0.
int EdsPsPartTagFreeLoaded();
int EdsPsPartTagFreeDeleted();
// Inserts in ascending order, once; 1.
int EdsPsPartTagAddCommitted(int32_t tag);
// Removes from the committed list; 0.
int EdsPsPartTagRemoveCommitted(int32_t tag);
// Loaded tags join the committed list, deleted tags leave it, and both
// temporary lists empty; 0.
int EdsPsPartTagCommit();
// Empties both temporary lists.
void EdsPsPartTagForgetLoaded();
// Reading the committed list: from the start forward, from the end
// backward; 1 with the tag, 0 at the end. One read position.
int EdsPsPartTagFirst(int32_t* tag);
int EdsPsPartTagNext(int32_t* tag);
int EdsPsPartTagLast(int32_t* tag);
int EdsPsPartTagPrevious(int32_t* tag);
// The temporarily loaded tags, newest first, then the committed tags from
// the last: the first whose part name (SgmDbGetCadPartName) equals the name.
// 1 with the tag when found; 0 with tag 0 when none; the name query's
// status (negative) with the tag it failed for.
int EdsPsPartTagFindByName(const char* name, int32_t* tag);
// 1 when the part's name equals the name, 0 when not, or the query's status.
int EdsPsPartTagNameMatches(const char* name, const int32_t* tag);
// 1 with the part tag when the entity's instance or part is found (> 0).
int EdsPsEntityInPart(int32_t entity, int32_t* part);
// Prints the committed, loaded and deleted tags to standard output.
int EdsPsPartTagDump();

// Resets the CAD link's caches: the part-name tables, the handle search, the
// face-group flags, the conversion-factor cache, the model-tag table and the
// transmit-file table (whose files are deleted).
void SgmPsResetCaches();
