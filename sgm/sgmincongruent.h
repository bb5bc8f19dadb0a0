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
