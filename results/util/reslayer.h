// Layer positions of the results tables by label: "Layer <n> At <section>",
// "Layer <n>", "At <section>" or "(NON-LAYERED)", found through a cached
// table of labels (rebuilt after layer positions are created) or created.
#pragma once

constexpr int RES_UTL_STS_NO_LAYER = 4600111;

// The attributes of a layer position: 1 when it cannot be read (0, 0,
// "Unknown"); a section that cannot be read gives "Unknown!", none "".
int ResUtlGetLayerAttrs(int layerId, int* layerNumber, int* sectionId, char label[81]);
// The label of a layer position (room for 101); 1 when it cannot be read.
int ResUtlGetLayerLabel(int layerId, char* output);
// The layer position of a label: 0, or -1 and 4600111 when none has it.
int ResUtlFindLayerId(const char* label, int* layerId);
int ResUtlLookupLayerLabel(const char* label);
void ResUtlFreeLayerTable();
// Builds the label table from the stored layer positions.
void ResUtlBuildLayerTable();
// Creates a layer position (and, for section 0, a section position of the
// label) and commits; 0, or 1 with id -1 on failure.
int ResUtlCreateLayerPosition(int layerNumber, int sectionId, const char* label, int* layerId);
