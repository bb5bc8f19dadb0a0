// Display of the incongruent-geometry lists: markers at the incongruent
// curves (and any other entity of the marker list) and highlights of the
// incongruent surfaces with their vertices. The drawing goes through a
// table of display hooks that the layer owning the graphics fills; without
// it every entry answers as an absent display does (no segment, nothing
// drawn), so showing only reads the preferences, positions and topology.
#pragma once

// Integer preferences of the display and the values used when a read fails.
constexpr int SGM_PREF_INCONGRUENT_ANNOUNCE = 505;  // default 1
constexpr int SGM_PREF_MARKER_TYPE = 514;           // default 10
constexpr int SGM_PREF_MARKER_TYPE_SHARED = 515;    // default 10
constexpr int SGM_PREF_MARKER_COLOUR_SHARED = 504;  // default 5
constexpr int SGM_PREF_MARKER_COLOUR = 516;         // default 5
constexpr int SGM_PREF_MARKER_SIZE = 517;           // default 16

struct SgmIncongruentDisplayHooks {
  // A new display segment's id; negative when there is no display.
  int (*openSegment)();
  void (*closeSegment)(int segment);
  // Names the entity (kind 2 curve, 3 surface, 4 solid) about to be marked.
  void (*announce)(int kind, int id, int mode);
  void (*marker)(const float position[3], int type, int colour, int size);
  // Highlights an entity (kind 1 point ... 4 solid).
  void (*highlight)(int kind, int id);
};

// Installs the hooks (a null table or null entries restore the absent
// display's answers).
void SgmIncongruentSetDisplayHooks(const SgmIncongruentDisplayHooks* hooks);
const SgmIncongruentDisplayHooks& SgmIncongruentDisplay();

// Shows both lists under processing mode 2 (the mode before is restored):
// the marker list, sorted, one marker per distinct pair in a display segment
// of its own; the highlight list, sorted, one highlight per distinct pair
// followed by the entity's non-zero vertices. Both lists are rewound after.
// The status of the last position or topology read (0 when all succeeded).
int SgmIncongruentGeomShow();
