// The incongruent-geometry lists the B-rep verification fills: a marker list
// of (2, curve id) pairs and a highlight list of (3, surface id) pairs, each
// with an enabled flag (a disabled list counts as empty), and the display
// segment they were shown in.
#pragma once

// Closes an open display segment, releases the enabled lists and disables
// both; 0.
int SgmIncongruentGeomCleanup();
// Cleans up, then empties and enables both lists; 0.
int SgmIncongruentGeomReset();
// Appends (kind, id); a disabled list is first reset.
int SgmIncongruentGeomAddMarker(int kind, int id);
int SgmIncongruentGeomAddHighlight(int kind, int id);
// When enabled and not empty: sorted and rebuilt without the pair and without
// any pair equal to the last kept; disabled when it ends up empty. 0.
int SgmIncongruentGeomRemoveMarker(int kind, int id);
int SgmIncongruentGeomRemoveHighlight(int kind, int id);
// Sorts the highlights and keeps the first pair and each pair whose id
// differs from the id of the pair before; 0.
int SgmIncongruentGeomCompactHighlights();
int SgmIncongruentGeomCountHighlights();
// The ids of the first min(n, count) highlight pairs; 0.
int SgmIncongruentGeomGetHighlightIds(int n, int* ids);
// The pairs of both lists in *total; 1 when either list is enabled, else 0.
int SgmIncongruentGeomPending(int* total);
// The pairs of a list as kind, id, kind, id, ... (empty when disabled).
int SgmIncongruentGeomMarkers(int n, int* pairs);

// ---- reading a list in order -------------------------------------------------
// Each list has a read position; a list that is changed, emptied or
// rebuilt reads from its start again.
enum SgmIncongruentList : int { SGM_INCONGRUENT_MARKERS = 0, SGM_INCONGRUENT_HIGHLIGHTS = 1 };
// The pairs of the list; 0 when it is disabled.
int SgmIncongruentGeomListCount(SgmIncongruentList list);
// 1 while the list is enabled, else 0.
int SgmIncongruentGeomListEnabled(SgmIncongruentList list);
// Sorts the list by kind, then id, and rewinds it.
void SgmIncongruentGeomSortList(SgmIncongruentList list);
// 1 with the pair at the read position, which moves on; 0 at the end or
// when the list is disabled.
int SgmIncongruentGeomNextPair(SgmIncongruentList list, int* kind, int* id);
void SgmIncongruentGeomRewindList(SgmIncongruentList list);

// ---- display segment ---------------------------------------------------------
// Opens a segment through the display hooks (sgmincongruentshow.h) and
// keeps its id; an open one is closed first.
void SgmIncongruentGeomOpenSegment();
// Closes an open segment (through the display hooks when its id is 0 or
// more); the id becomes -1.
void SgmIncongruentGeomCloseSegment();
// 1 while a segment is open, with its id.
int SgmIncongruentGeomSegment(int* id);
